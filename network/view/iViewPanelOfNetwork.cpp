/*
 * Builds the control panel of a network view and keeps its controls and the view in step. A user's
 * change goes through ApplyNow, which asks for an asynchronous apply; GetValue_impl copies the
 * controls into the view and sets flags for the work due, and UpdatePanel_impl does that work and
 * then loads the controls from the view. The updating counter is above zero while code fills the
 * controls, so that their signals are not taken for user input. Variable choice, history steps and
 * spec highlighting skip the apply and call the view directly.
 */
#include "iViewPanelOfNetwork.h"
#include "NetView.h"
#include "Network.h"
#include "BaseSpec.h"
#include "BaseSpec_Group.h"
#include "Layer.h"
#include "T3ExaminerViewer.h"
#include "iHColorScaleBar.h"
#include "iMethodButtonMgr.h"
#include "ColorScaleSpec.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <cstdlib>
#include <functional>

namespace {
QString Q(const taString& s) { return QString::fromStdString(s.str()); }
taString S(const QString& s) { return taString(s.toStdString()); }
QString Num(float v) { return QString::asprintf("%g", v); }
// Reads as much of the text as forms a number: "0.5x" gives 0.5, and an empty field or plain words
// give 0. No error is reported, so a caller that can't use 0 must set its own limit.
float ToFloat(const QLineEdit* f) { return (float)std::strtod(f->text().toStdString().c_str(), nullptr); }
// Base 0 lets the prefix choose the base, so "0x10" reads as 16 and "010" as 8. Text without a
// number gives 0.
int ToInt(const QLineEdit* f) { return (int)std::strtol(f->text().toStdString().c_str(), nullptr, 0); }
// Lists the values of an enum nested in owner. If owner has no enum of that name the combo box
// stays empty, and GetEnum then returns 0 for it.
void FillEnum(QComboBox* cb, TypeDef* owner, const char* enum_name) {
  owner->Fill();   // the nested enums register with the members
  TypeDef* et = nullptr;
  for (TypeDef* t : owner->sub_types)
    if (t->name == enum_name) et = t;
  if (!et) return;
  et->FillEnumVals();
  // the short label where the value has one (the row has little room), the name as tooltip
  for (const EnumDef& e : et->enum_vals) {
    taString label = e.name;
    for (const taString& o : e.opts)
      if (o.startsWith("LABEL_")) label = o.after("LABEL_");
    // The enum's number is stored with the row, and SetEnum and GetEnum work by that number. The
    // order of the rows and gaps between the values therefore don't matter.
    cb->addItem(Q(label), e.enum_no);
    cb->setItemData(cb->count() - 1, Q(e.name + ": " + e.desc), Qt::ToolTipRole);
  }
}
// A value that has no row gives index -1 and leaves the current choice as it was.
void SetEnum(QComboBox* cb, int v) {
  int i = cb->findData(v);
  if (i >= 0) cb->setCurrentIndex(i);
}
int GetEnum(const QComboBox* cb) { return cb->currentData().toInt(); }
// a label over its control, in one column of a row
template <class W> W* Cell(QGridLayout* g, int col, const char* label, W* w, const char* tip) {
  auto* l = new QLabel(label);
  if (tip && *tip) {
    l->setToolTip(tip);
    w->setToolTip(tip);
  }
  // The grid is already part of the panel's layout when this runs, so adding the label and the
  // control also makes them children of the panel's widget, which then deletes them.
  g->addWidget(l, 0, col, Qt::AlignBottom);
  g->addWidget(w, 1, col);
  return w;
}
}  // namespace

// The viewer's signals are connected here and nowhere else in the panel; if the view has no viewer
// yet, its buttons and keys don't reach this panel.
iViewPanelOfNetwork::iViewPanelOfNetwork(NetView* nv) : iViewPanel(nv) {
  if (T3ExaminerViewer* vw = nv->GetViewer()) {
    connect(vw, &T3ExaminerViewer::dynbuttonActivated, this, &iViewPanelOfNetwork::dynbuttonActivated);
    connect(vw, &T3ExaminerViewer::unTrappedKeyPressEvent, this, &iViewPanelOfNetwork::unTrappedKeyPressEvent);
  }
}

// The view holds a pointer back to its panel. It is cleared here so that the view is not left
// pointing at a destroyed widget.
iViewPanelOfNetwork::~iViewPanelOfNetwork() {
  if (NetView* nv = getNetView()) nv->nvp = nullptr;
}

// The constructor accepts nothing but a NetView, which is what makes this unchecked cast valid.
NetView* iViewPanelOfNetwork::getNetView() const { return static_cast<NetView*>(dv_); }

// The common end of the check boxes, combo boxes, fields and colour bar. While updating is above
// zero the change came from the panel's own filling, and applying it would write half-loaded
// controls back into the view.
void iViewPanelOfNetwork::ApplyNow() {
  if (updating > 0) return;
  Changed();
  Apply_Async();
}

void iViewPanelOfNetwork::InitPanel_impl() {
  NetView* nv = getNetView();
  if (!nv) return;
  if (chkDisplay) {   // made before: only what follows the network is listed again
    FillSpecs();
    GetVars();
    return;
  }
  TypeDef* nvt = NetView::StatTypeDef();
  auto* w = new QWidget(this);
  auto* top = new QVBoxLayout(w);
  top->setContentsMargins(2, 2, 2, 2);
  auto row = [&]() {
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(0);
    top->addLayout(g);
    return g;
  };
  auto check = [&](const char* nm) {
    auto* c = new QCheckBox;
    c->setObjectName(nm);
    // The clicked signal comes from the user and not from setChecked, so loading the box in
    // UpdatePanel_impl doesn't start an apply. The toggled signal would fire in both cases.
    connect(c, &QCheckBox::clicked, this, [this] { ApplyNow(); });
    return c;
  };
  auto combo = [&](const char* nm) {
    auto* c = new QComboBox;
    c->setObjectName(nm);
    // As with clicked above, activated is sent for a user's choice and not for setCurrentIndex. It
    // is also sent when the user picks the row that was already current.
    connect(c, QOverload<int>::of(&QComboBox::activated), this, [this] { ApplyNow(); });
    return c;
  };
  auto field = [&](const char* nm) {
    auto* f = new QLineEdit;
    f->setObjectName(nm);
    f->setMaximumWidth(60);
    // Sent on Enter or when the field loses focus, not at each key, so a number typed halfway is
    // not applied. Calling setText doesn't send it.
    connect(f, &QLineEdit::editingFinished, this, [this] { ApplyNow(); });
    return f;
  };

  QGridLayout* r1 = row();
  // This pointer also tells whether the controls exist: InitPanel_impl tests it to avoid making
  // them twice, and UpdatePanel_impl to return before there is anything to fill.
  chkDisplay = Cell(r1, 0, "Display", check("chkDisplay"), "");
  cmbLayLayout = Cell(r1, 1, "2/3D:", combo("cmbLayLayout"),
                      "Use 2D or 3D layout of layers (2D is big flat plane, 3D is stacked layer planes)");
  FillEnum(cmbLayLayout, nvt, "LayerLayout");
  chkLayMove = Cell(r1, 2, "Lay\nMv", check("chkLayMove"),
                    "Turn on the layer moving controls when in the manipulation mode (red arrow) of viewer -- these can sometimes interfere with viewing weights, so you can turn them off here (but then you won't be able to move layers around in the GUI)");
  chkNetText = Cell(r1, 3, "Net\nTxt", check("chkNetText"),
                    "Turn on the network text display at the base of the network, showing the current state of various counters and stats");
  cmbUnitText = Cell(r1, 4, "Unit:\nText", combo("cmbUnitText"), "What text to display for each unit (values, names)");
  FillEnum(cmbUnitText, nvt, "UnitTextDisplay");
  cmbDispMode = Cell(r1, 5, "Style", combo("cmbDispMode"),
                     "How to display unit values.  3d Block (default) is optimized\n for maximum speed.");
  FillEnum(cmbDispMode, nvt, "UnitDisplayMode");
  cmbPrjnDisp = Cell(r1, 6, "Prjn\nDisp", combo("cmbPrjnDisp"),
                     "How to display projections between layers:\nL_R_F: Left = sender, Right = receiver, all arrows at the Front of the layer\nL_R_B: Left = sender, Right = receiver, all arrows at the Back of the layer\nB_F: Back = sender, Front = receiver, all arrows in the middle of the layer");
  // This enum belongs to NetViewParams, not to the view's own type, so it must be looked up there
  // for FillEnum to find it.
  FillEnum(cmbPrjnDisp, NetViewParams::StatTypeDef(), "PrjnDisp");
  // The empty column after the last control takes the spare width and keeps the controls packed to
  // the left. A control added to the row needs this index moved up by one; the other rows do the
  // same.
  r1->setColumnStretch(7, 1);

  QGridLayout* r2 = row();
  cmbConType = Cell(r2, 0, "Con\nType:", combo("cmbConType"), "Display only selected types of connections?");
  FillEnum(cmbConType, nvt, "ConType");
  chkShowIconified = Cell(r2, 1, "Show\nIcon", check("chkShowIconified"),
                          "Show iconified layers -- if this is off, then iconified layers are not displayed at all -- otherwise they are displayed with their name and optional iconified value, but projections are not displayed in any case");
  fldPrjnWdth = Cell(r2, 2, "Prjn\nWdth", field("fldPrjnWdth"),
                     "Width of projection lines -- .002 is default (very thin!) -- increase if editing projections so they are easier to select.");
  fldUnitTrans = Cell(r2, 3, "Trans\nparency", field("fldUnitTrans"),
                      "Unit maximum transparency level: 0 = all units opaque; 1 = inactive units are completely invisible.\n .6 = default; transparency is inversely related to value magnitude.");
  fldUnitFont = Cell(r2, 4, "Font\nSize", field("fldUnitFont"),
                     "Unit text font size (as a proportion of entire network display). .02 is default.");
  fldLayFont = Cell(r2, 5, "Layer\nFont Sz", field("fldLayFont"),
                    "Layer name font size (as a proportion of entire network display). .04 is default.");
  fldMinLayFont = Cell(r2, 6, "Min Sz", field("fldMinLayFont"),
                       "Minimum layer name font size (as a proportion of entire network display) -- prevents font from shrinking too small for small layers. .01 is default.");
  chkXYSquare = Cell(r2, 7, "XY\nSquare", check("chkXYSquare"),
                     "Make the X and Y size of network the same, so that unit cubes are always square (but can waste a certain amount of display space).");
  chkLayGp = Cell(r2, 8, "Lay\nGp", check("chkLayGp"), "Display boxes around layer groups.");
  r2->setColumnStretch(9, 1);

  QGridLayout* r3 = row();
  chkSnapBord = Cell(r3, 0, "Snap\nBord", check("chkSnapBord"),
                     "Whether to display unit snapshot value snap as a border around units");
  fldSnapBordWdth = Cell(r3, 1, "Bord\nWdth", field("fldSnapBordWdth"), "Width of snap border lines");
  fldUnitSpacing = Cell(r3, 2, "Unit\nSpace", field("fldUnitSpacing"),
                        "Spacing between units, as a proportion of the total width of the unit box");
  chkWtLines = Cell(r3, 3, "wt\nLines", check("chkWtLines"),
                    "Whether to display connection weight values as colored lines, with color and transparency varying as a function of magnitude");
  chkWtLineSwt = Cell(r3, 4, "s.wt", check("chkWtLineSwt"),
                      "Display the sending weights out of the unit instead of the receiving weights into it");
  fldWtLineWdth = Cell(r3, 5, "Wdth", field("fldWtLineWdth"),
                       "Width of weight lines -- 0 = thinnest lines (-1 = no lines, redundant with turning wt_lines off)");
  fldWtLineThr = Cell(r3, 6, "Thr", field("fldWtLineThr"),
                      "Threshold for displaying weight lines: weight magnitudes below this value are not shown -- if a layer to project onto is selected (Wt Prjn) then if this value is < 0, intermediate units in the weight projection that are below the K un threshold will be zeroed.");
  // Left empty here: UpdatePanel_impl fills it with the network's layers at each refresh.
  cmbWtPrjnLay = Cell(r3, 7, "Wt\nPrjn", combo("cmbWtPrjnLay"),
                      "Layer to project weight values onto, from currently selected unit in view -- values are visible on all units in the wt_prjn unit variable if this setting is non-null -- setting this value causes expensive weight projection computation for every update");
  fldWtPrjnKUn = Cell(r3, 8, "K un", field("fldWtPrjnKUn"),
                      "Number of top K strongest units to propagate weight projection values through to other layers -- smaller numbers produce more selective and often interpretable results, though they are somewhat less representative.");
  fldWtPrjnKGp = Cell(r3, 9, "K gp", field("fldWtPrjnKGp"),
                      "Number of top K strongest unit groups (where groups are present) to propagate weight projection values through to other layers (-1 or 0 to turn off this feature) -- smaller numbers produce more selective and often interpretable results, though they are somewhat less representative.");
  r3->setColumnStretch(10, 1);

  auto* r4 = new QHBoxLayout;
  top->addLayout(r4);
  cbar_auto = check("cbar_auto");
  cbar_auto->setText("Auto\nScale");
  cbar_auto->setToolTip("Automatically scale min and max values of colorscale based on values of variable being displayed");
  r4->addWidget(cbar_auto);
  butScaleDefault = new QPushButton("Defaults");
  butScaleDefault->setObjectName("butScaleDefault");
  connect(butScaleDefault, &QPushButton::pressed, this, &iViewPanelOfNetwork::butScaleDefault_pressed);
  r4->addWidget(butScaleDefault);
  // The bar works on the view's own scale object, not on a copy. That is why GetValue_impl takes
  // the minimum and maximum from nv->scale and asks the panel just for the automatic setting.
  cbar = new iHColorScaleBar(&nv->scale);
  cbar->setObjectName("cbar");
  connect(cbar, &iColorScaleBar::scaleValueChanged, this, [this] { ApplyNow(); });
  r4->addWidget(cbar, 1);
  butSetColor = new QPushButton("Colors");
  butSetColor->setObjectName("butSetColor");
  connect(butSetColor, &QPushButton::pressed, this, &iViewPanelOfNetwork::butSetColor_pressed);
  r4->addWidget(butSetColor);

  auto* tb = new QToolBar;
  tb->setObjectName("histToolBar");
  top->addWidget(tb);
  chkHistSave = check("chkHistSave");
  chkHistSave->setText("Hist: Save");
  chkHistSave->setToolTip("Save display value history, which can then be replayed using VCR-style buttons in this toolbar -- value to the right is number of steps to save");
  tb->addWidget(chkHistSave);
  fldHistMax = field("fldHistMax");
  tb->addWidget(fldHistMax);
  // Adds a toolbar action and ties it to a member function without arguments. Qt drops the checked
  // argument of triggered, so the slots don't have to take it.
  auto act = [&](const char* txt, const char* tip, void (iViewPanelOfNetwork::*slot)()) {
    QAction* a = tb->addAction(txt);
    a->setToolTip(tip);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  actBack_All = act("|<", "Back all the way to first saved history of display values", &iViewPanelOfNetwork::hist_back_all);
  actBack_F = act("<<", "Back ff steps in history of display values (edit field on far right to change ff steps to take)", &iViewPanelOfNetwork::hist_back_f);
  actBack = act("<", "Back one step in history of display values", &iViewPanelOfNetwork::hist_back);
  actFwd = act(">", "Forward one step in history of display values", &iViewPanelOfNetwork::hist_fwd);
  actFwd_F = act(">>", "Forward ff steps in history of display values (edit field on far right to change ff steps to take)", &iViewPanelOfNetwork::hist_fwd_f);
  actFwd_All = act(">|", "Forward all the way to current display values (will now track current values as they come in)", &iViewPanelOfNetwork::hist_fwd_all);
  auto* hl = new QLabel("Hist, Pos:");
  hl->setToolTip("number of stored display states in the history buffer right now, and current position relative to the last update (pos numbers = further back in time)");
  tb->addWidget(hl);
  // This text stands until UpdatePanel_impl writes the real numbers.
  lblHistPos = new QLabel("100, 100");
  lblHistPos->setObjectName("lblHistPos");
  lblHistPos->setToolTip("number of steps back in history currently viewing");
  tb->addWidget(lblHistPos);
  auto* fl = new QLabel("ff:");
  fl->setToolTip("number of steps to take when going fast-forward or fast-back through history");
  tb->addWidget(fl);
  fldHistFF = field("fldHistFF");
  tb->addWidget(fldHistFF);
  actMovie = act("Movie",
                 "record individual frames of the netview display from current position through to the end of the history buffer, as movie frames -- uses default 640x480 size with images saved as movie_img_xxx.png -- join the numbered frames into a movie with any video encoder that reads numbered PNG images",
                 &iViewPanelOfNetwork::hist_movie);

  tw = new QTabWidget;
  top->addWidget(tw, 1);
  lvDisplayValues = new QTreeWidget;
  lvDisplayValues->setObjectName("lvDisplayValues");
  lvDisplayValues->setHeaderLabels({"Value", "Description"});
  lvDisplayValues->setSelectionMode(QAbstractItemView::SingleSelection);
  lvDisplayValues->setSortingEnabled(false);
  lvDisplayValues->setRootIsDecorated(false);
  connect(lvDisplayValues, &QTreeWidget::itemSelectionChanged, this, &iViewPanelOfNetwork::lvDisplayValues_selectionChanged);
  tw->addTab(lvDisplayValues, "Unit Display Values");
  tvSpecs = new QTreeWidget;
  tvSpecs->setObjectName("tvSpecs");
  tvSpecs->setHeaderLabels({"Spec", "Description"});
  tvSpecs->setSortingEnabled(false);
  // Both a click and a move with the arrow keys change the current item, so either one highlights
  // the spec. The previous item is not needed, since m_cur_spec remembers the last choice.
  connect(tvSpecs, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
    if (updating == 0) tvSpecs_ItemSelected(cur);   // not while the tree is filled again
  });
  tw->addTab(tvSpecs, "Spec Explorer");
  FillSpecs();

  setCentralWidget(w);
  auto* bl = new QHBoxLayout;
  top->addLayout(bl);
  MakeButtons(bl);
  GetVars();
}

// Clearing the tree and setting its current item both send currentItemChanged. With updating
// raised the handler ignores them, so m_cur_spec survives the refill and can be looked for in the
// new rows. If the spec is no longer listed, no row is made current here.
void iViewPanelOfNetwork::FillSpecs() {
  ++updating;
  FillSpecs_impl();
  // the highlighted spec stays chosen in the new rows
  for (QTreeWidgetItemIterator it(tvSpecs); *it; ++it)
    if (m_cur_spec.ptr() && (*it)->data(0, Qt::UserRole).value<void*>() == static_cast<taBase*>(m_cur_spec.ptr())) {
      tvSpecs->setCurrentItem(*it);
      break;
    }
  --updating;
}

// Makes the rows from nothing, so item pointers from before this call are dead afterwards. Without
// a network the tree stays empty, without even its root.
void iViewPanelOfNetwork::FillSpecs_impl() {
  tvSpecs->clear();
  NetView* nv = getNetView();
  Network* net = nv ? nv->net() : nullptr;
  if (!net) return;
  // groups and specs, each spec with its child specs below it
  std::function<void(QTreeWidgetItem*, BaseSpec_Group*)> add_group = [&](QTreeWidgetItem* par, BaseSpec_Group* g) {
    for (int i = 0; i < g->size; ++i) {
      BaseSpec* sp = g->FastEl(i);
      auto* it = new QTreeWidgetItem(par, {Q(sp->name), Q(sp->GetTypeDef()->desc)});
      // The cast to taBase* before the void* matters: SpecItemObj casts the stored address back to
      // taBase*, and a BaseSpec address need not be the same one if the class has several bases.
      it->setData(0, Qt::UserRole, QVariant::fromValue((void*)static_cast<taBase*>(sp)));
      // The children of a spec form a group of their own, so the same function lists them to
      // whatever depth they go.
      add_group(it, &sp->children);
    }
    for (int i = 0; i < g->gp.size; ++i) {
      auto* sub = static_cast<BaseSpec_Group*>(g->gp.FastEl(i));
      auto* it = new QTreeWidgetItem(par, {Q(sub->name), ""});
      // Group rows carry their object too, so SpecItemObj can return them, although choosing one
      // highlights no spec.
      it->setData(0, Qt::UserRole, QVariant::fromValue((void*)static_cast<taBase*>(sub)));
      add_group(it, sub);
    }
  };
  auto* root = new QTreeWidgetItem(tvSpecs, {"specs", ""});
  root->setData(0, Qt::UserRole, QVariant::fromValue((void*)static_cast<taBase*>(&net->specs)));
  add_group(root, &net->specs);
  tvSpecs->expandItem(root);
}

// Makes one row for each variable of the view, in the view's order. The name in column 0 is the
// key: selection and refresh match rows to variables by that text, so it must stay exactly the
// name in membs.
void iViewPanelOfNetwork::GetVars() {
  NetView* nv = getNetView();
  if (!nv) return;
  ++updating;
  lvDisplayValues->clear();
  for (int i = 0; i < nv->membs.size; ++i)
    new QTreeWidgetItem(lvDisplayValues, {Q(nv->membs[i]), Q(nv->membDesc(i))});
  lvDisplayValues->resizeColumnToContents(0);
  --updating;
}

// Does the work GetValue_impl asked for, then loads the controls from the view. The build and the
// render come first, so a setting they change in the view is shown with its new value.
void iViewPanelOfNetwork::UpdatePanel_impl() {
  NetView* nv = getNetView();
  if (!nv || !chkDisplay) return;
  ++updating;
  // The flag is cleared before the work starts, so a request made during the build stays set for
  // the next update. The old display is reset before the new one is built, and the render below
  // then draws the new parts.
  if (req_full_build) {
    req_full_build = false;
    nv->Reset();
    nv->BuildAll();
  }
  if (req_full_render) {
    req_full_render = false;
    nv->Render();
  }
  chkDisplay->setChecked(nv->display);
  SetEnum(cmbLayLayout, nv->lay_layout);
  chkLayMove->setChecked(nv->lay_mv);
  chkNetText->setChecked(nv->net_text);
  SetEnum(cmbUnitText, nv->unit_text_disp);
  SetEnum(cmbDispMode, nv->unit_disp_mode);
  SetEnum(cmbPrjnDisp, nv->view_params.prjn_disp);
  SetEnum(cmbConType, nv->con_type);
  chkShowIconified->setChecked(nv->show_iconified);
  fldPrjnWdth->setText(Num(nv->view_params.prjn_width));
  fldUnitTrans->setText(Num(nv->view_params.unit_trans));
  fldUnitFont->setText(Num(nv->font_sizes.unit));
  fldLayFont->setText(Num(nv->font_sizes.layer));
  fldMinLayFont->setText(Num(nv->font_sizes.layer_min));
  chkXYSquare->setChecked(nv->view_params.xy_square);
  chkLayGp->setChecked(nv->view_params.show_laygp);
  chkSnapBord->setChecked(nv->snap_bord_disp);
  fldSnapBordWdth->setText(Num(nv->snap_bord_width));
  fldUnitSpacing->setText(Num(nv->view_params.unit_spacing));
  chkWtLines->setChecked(nv->wt_line_disp);
  chkWtLineSwt->setChecked(nv->wt_line_swt);
  fldWtLineWdth->setText(Num(nv->wt_line_width));
  fldWtLineThr->setText(Num(nv->wt_line_thr));
  fldWtPrjnKUn->setText(Num(nv->wt_prjn_k_un));
  fldWtPrjnKGp->setText(Num(nv->wt_prjn_k_gp));
  // The list is made again each time, so its layer pointers follow the network. The first item
  // added to an empty combo box becomes current, so "NULL" stays chosen unless a layer below
  // matches the view's choice.
  cmbWtPrjnLay->clear();
  cmbWtPrjnLay->addItem("NULL", QVariant::fromValue((void*)nullptr));
  if (Network* net = nv->net()) {
    for (int i = 0; i < net->layers.leaves; ++i) {
      Layer* l = net->layers.Leaf(i);
      cmbWtPrjnLay->addItem(Q(l->name), QVariant::fromValue((void*)l));
      if (l == nv->wt_prjn_lay.ptr()) cmbWtPrjnLay->setCurrentIndex(cmbWtPrjnLay->count() - 1);
    }
  }
  chkHistSave->setChecked(nv->hist_save);
  fldHistMax->setText(QString::asprintf("%d", nv->hist_max));
  fldHistFF->setText(QString::asprintf("%d", nv->hist_ff));
  const int len = nv->histLength();
  // With 20 stored steps and hist_idx at 5 the label reads "20, 15"; with hist_idx at 0 both
  // numbers are 20.
  lblHistPos->setText(QString::asprintf("%d, %d  ", len, len - nv->hist_idx));
  // GetVars replaces the rows and with them the selection, so it has to come before the loop that
  // marks the selected ones.
  if (lvDisplayValues->topLevelItemCount() != nv->membs.size) GetVars();
  for (int i = 0; i < lvDisplayValues->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = lvDisplayValues->topLevelItem(i);
    // Each change here sends itemSelectionChanged. Without the raised updating counter its handler
    // would reset cur_unit_vals while this loop is still reading it.
    it->setSelected(nv->cur_unit_vals.FindEl(S(it->text(0))) >= 0);
  }
  // tvSpecs_ItemSelected passes a spec to the view when the choice has changed, and returns early
  // when it has not. In the second case the highlight is sent again here, after any build or
  // render above; a changed choice is not sent twice.
  BaseSpec* was = m_cur_spec.ptr();
  tvSpecs_ItemSelected(tvSpecs->currentItem());
  if (m_cur_spec.ptr() == was && was) nv->SetHighlightSpec(was);
  // Still inside the guarded part: should the bar signal a change while it takes the new values,
  // ApplyNow ignores it.
  cbar->UpdateScaleValues();
  cbar_auto->setChecked(nv->scale.auto_scale);
  --updating;
}

// Copies the controls into the view without drawing anything. A render is requested for any
// change, and a full build for the few settings that change which parts the display is made of.
void iViewPanelOfNetwork::GetValue_impl() {
  NetView* nv = getNetView();
  if (!nv) return;
  req_full_render = true;
  req_full_build = false;
  // Both old values must be read before the assignments below overwrite them, since the test for a
  // full build compares old with new.
  const int old_mode = nv->unit_disp_mode;
  const bool old_icon = nv->show_iconified;
  nv->display = chkDisplay->isChecked();
  nv->lay_layout = (NetView::LayerLayout)GetEnum(cmbLayLayout);
  nv->lay_mv = chkLayMove->isChecked();
  nv->net_text = chkNetText->isChecked();
  nv->unit_text_disp = (NetView::UnitTextDisplay)GetEnum(cmbUnitText);
  nv->unit_disp_mode = (NetView::UnitDisplayMode)GetEnum(cmbDispMode);
  nv->view_params.prjn_disp = (NetViewParams::PrjnDisp)GetEnum(cmbPrjnDisp);
  nv->con_type = (NetView::ConType)GetEnum(cmbConType);
  nv->show_iconified = chkShowIconified->isChecked();
  nv->view_params.prjn_width = ToFloat(fldPrjnWdth);
  nv->view_params.unit_trans = ToFloat(fldUnitTrans);
  nv->font_sizes.unit = ToFloat(fldUnitFont);
  nv->font_sizes.layer = ToFloat(fldLayFont);
  nv->font_sizes.layer_min = ToFloat(fldMinLayFont);
  nv->view_params.xy_square = chkXYSquare->isChecked();
  nv->view_params.show_laygp = chkLayGp->isChecked();
  nv->snap_bord_disp = chkSnapBord->isChecked();
  nv->snap_bord_width = ToFloat(fldSnapBordWdth);
  nv->view_params.unit_spacing = ToFloat(fldUnitSpacing);
  nv->wt_line_disp = chkWtLines->isChecked();
  nv->wt_line_swt = chkWtLineSwt->isChecked();
  nv->wt_line_width = ToFloat(fldWtLineWdth);
  nv->wt_line_thr = ToFloat(fldWtLineThr);
  nv->wt_prjn_k_un = ToFloat(fldWtPrjnKUn);
  nv->wt_prjn_k_gp = ToFloat(fldWtPrjnKGp);
  nv->hist_save = chkHistSave->isChecked();
  // The limits also catch unusable text, which ToInt reads as 0: an empty history size becomes 1,
  // and an empty fast step, or a typed 1, becomes 2.
  nv->hist_max = std::max(1, ToInt(fldHistMax));
  nv->hist_ff = std::max(2, ToInt(fldHistFF));
  // The display mode decides which kind of nodes the units get, and the iconified setting which
  // layers appear, so drawing the existing parts again would not be enough.
  if (nv->unit_disp_mode != old_mode || nv->show_iconified != old_icon) req_full_build = true;
  // the list holds the layers of when it was filled: a chosen one must still be the network's
  Layer* chosen = static_cast<Layer*>(cmbWtPrjnLay->currentData().value<void*>());
  // The stored pointer is compared and not followed, because its layer may have been deleted since
  // the list was filled. A pointer that matches no layer, as well as the "NULL" row, leaves lay
  // null and turns the projection choice off.
  Layer* lay = nullptr;
  if (Network* net = nv->net())
    for (int i = 0; i < net->layers.leaves && !lay; ++i)
      if (net->layers.Leaf(i) == chosen) lay = chosen;
  nv->wt_prjn_lay = lay;
  nv->SetScaleData(cbar_auto->isChecked(), nv->scale.min, nv->scale.max, false);
}

// The method is found by name in the type information and run through the button manager; if the
// type has no such method, nothing happens.
void iViewPanelOfNetwork::CopyFrom_impl() {
  NetView* nv = getNetView();
  if (!nv) return;
  if (const MethodDef* md = nv->GetTypeDef()->FindMethodName("CopyFromView")) iMethodButtonMgr::CallMethod(this, nv, md);
}

// Refreshes just the colour bar and its check box, for use after the shown variable changes. It
// avoids a full panel update, which could also build or render the view.
void iViewPanelOfNetwork::ColorScaleFromData() {
  if (!getNetView() || !cbar) return;
  ++updating;
  cbar->UpdateScaleValues();
  cbar_auto->setChecked(getNetView()->scale.auto_scale);
  --updating;
}

// Takes the new selection as the view's variables. The first one sets the displayed variable and
// the viewer's mode; with nothing selected that step is skipped, and the display is still updated
// with an empty list.
void iViewPanelOfNetwork::lvDisplayValues_selectionChanged() {
  NetView* nv = getNetView();
  if (updating > 0 || !nv) return;
  nv->cur_unit_vals.Reset();
  for (QTreeWidgetItem* it : lvDisplayValues->selectedItems()) nv->cur_unit_vals.Add(S(it->text(0)));
  if (nv->cur_unit_vals.size > 0) {
    int midx = nv->membs.FindEl(nv->cur_unit_vals[0]);
    if (midx >= 0) {
      nv->setUnitDispMd(midx);
      nv->UpdateViewerModeForMd(midx);
    }
  }
  ColorScaleFromData();
  nv->UpdateDisplay(false);
}

// The button's text serves as the variable's name. If the number gives no button, the view is left
// as it was; if the name is not among the view's variables, it is still put in cur_unit_vals, but
// the displayed variable and the button's checked state don't change.
void iViewPanelOfNetwork::dynbuttonActivated(int but_no) {
  NetView* nv = getNetView();
  T3ExaminerViewer* vw = nv ? nv->GetViewer() : nullptr;
  QAbstractButton* b = vw ? vw->getDynButton(but_no) : nullptr;
  if (!b) return;
  nv->ClearCaption();
  nv->cur_unit_vals.Reset();
  nv->cur_unit_vals.Add(S(b->text()));
  int midx = nv->membs.FindEl(nv->cur_unit_vals[0]);
  if (midx >= 0) {
    nv->setUnitDispMd(midx);
    nv->UpdateViewerModeForMd(midx);
    vw->setDynButtonChecked(but_no, true, true);
  }
  ColorScaleFromData();
  nv->UpdateDisplay(true);
}

void iViewPanelOfNetwork::unTrappedKeyPressEvent(QKeyEvent* e) {
  if (NetView* nv = getNetView()) nv->unTrappedKeyPressEvent(e);
}

void iViewPanelOfNetwork::viewWin_NotifySignal(T3DataView* picked, int op) {
  if (NetView* nv = getNetView()) nv->viewWin_NotifySignal(picked, op);
}

void iViewPanelOfNetwork::butScaleDefault_pressed() {
  NetView* nv = getNetView();
  if (updating > 0 || !nv) return;
  nv->SetScaleDefault();
  nv->UpdateDisplay(true);
}

void iViewPanelOfNetwork::butSetColor_pressed() {
  NetView* nv = getNetView();
  if (updating > 0 || !nv) return;
  if (const MethodDef* md = nv->GetTypeDef()->FindMethodName("SetColorSpec")) iMethodButtonMgr::CallMethod(this, nv, md);
  // Brings the colour bar and the other controls in line with the view after the method has run.
  UpdatePanel();
}

// Defines a history slot with the shared guard. The call is pasted in as written, so it must use
// the name nv for the view; commas inside its parentheses don't split the macro argument.
#define HIST_SLOT(slot, call)                 \
  void iViewPanelOfNetwork::slot() {          \
    NetView* nv = getNetView();               \
    if (updating > 0 || !nv) return;          \
    call;                                     \
  }
// The picture size and the file prefix of the movie slot are also spelled out in the tooltip of
// the Movie action, so the two have to be changed together.
HIST_SLOT(hist_back_all, nv->HistBackAll())
HIST_SLOT(hist_back_f, nv->HistBackF())
HIST_SLOT(hist_back, nv->HistBack1())
HIST_SLOT(hist_fwd, nv->HistFwd1())
HIST_SLOT(hist_fwd_f, nv->HistFwdF())
HIST_SLOT(hist_fwd_all, nv->HistFwdAll())
HIST_SLOT(hist_movie, nv->HistMovie(640, 480, "movie_img_"))
#undef HIST_SLOT

BaseSpec* iViewPanelOfNetwork::highlightedSpec() const { return m_cur_spec.ptr(); }

// Returns the object behind a row, or null if it is no longer part of the network. The row may
// outlive its spec, so the stored address is just compared with the specs that exist now, and is
// handed out after a match.
taBase* iViewPanelOfNetwork::SpecItemObj(QTreeWidgetItem* item) const {
  NetView* nv = getNetView();
  Network* net = nv ? nv->net() : nullptr;
  if (!item || !net) return nullptr;
  auto* obj = static_cast<taBase*>(item->data(0, Qt::UserRole).value<void*>());
  // The search below tests the members of a group and not the group itself, so the root has to be
  // checked separately.
  if (obj == &net->specs) return obj;
  // A std::function because the lambda calls itself. It walks specs, their children and subgroups
  // just as FillSpecs_impl does; a kind of row added there must be searched here too, or it would
  // count as gone.
  std::function<bool(BaseSpec_Group*)> in = [&](BaseSpec_Group* g) {
    for (int i = 0; i < g->size; ++i)
      if (g->FastEl(i) == obj || in(&g->FastEl(i)->children)) return true;
    for (int i = 0; i < g->gp.size; ++i)
      if (g->gp.FastEl(i) == obj || in(static_cast<BaseSpec_Group*>(g->gp.FastEl(i)))) return true;
    return false;
  };
  return in(&net->specs) ? obj : nullptr;
}

void iViewPanelOfNetwork::tvSpecs_ItemSelected(QTreeWidgetItem* item) {
  // The cast gives null for a group row, the root, no row or a deleted spec. Any of these clears
  // the highlight if a spec was chosen before.
  BaseSpec* spec = dynamic_cast<BaseSpec*>(SpecItemObj(item));
  if (spec == m_cur_spec.ptr()) return;
  // Stored before the view is told, so if the view calls back with the same spec, the comparison
  // above ends the loop.
  m_cur_spec = spec;
  if (NetView* nv = getNetView()) nv->SetHighlightSpec(spec);
}

// Sets the highlight from code instead of from the tree. With force the view is told again even
// when the spec is the current one; null clears the highlight.
void iViewPanelOfNetwork::setHighlightSpec(BaseSpec* spec, bool force) {
  if (spec == m_cur_spec.ptr() && !force) return;
  m_cur_spec = spec;
  if (NetView* nv = getNetView()) nv->SetHighlightSpec(spec);
}
