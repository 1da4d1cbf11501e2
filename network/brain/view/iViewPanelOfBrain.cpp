/*
 * Connects the controls of the brain view's panel with the view, which holds the real settings. A
 * changed slice, plane or transparency control calls the view's setter at once; the view answers
 * through an Emit slot, which mirrors the value into the widgets and then signals it. The other
 * settings travel in bulk: GetValue_impl copies them from the widgets to the view, and
 * UpdatePanel_impl copies the view's state back and runs a pending full render. The counter
 * updating marks changes made by the panel itself, and req_full_render carries the wish for a full
 * render from one step to the next.
 */
#include "iViewPanelOfBrain.h"
#include "BrainAtlasRegexpPopulator.h"
#include "BrainView.h"
#include "Network.h"
#include "T3ExaminerViewer.h"
#include "iHColorScaleBar.h"
#include "iMethodButtonMgr.h"
#include "taBrainAtlas.h"
#include "taMisc.h"
#include "taiMisc.h"
#include "taiWidgetFieldRegexp.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExp>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Q and S convert between the two string types by way of std::string, which Qt reads and writes as
// UTF-8.
QString Q(const taString& s) { return QString::fromStdString(s.str()); }
taString S(const QString& s) { return taString(s.toStdString()); }
constexpr int kSmallSpacing = 3, kGroupSpacing = 8;
const char* kMatchAll = ".*/.*/.*/.*/.*";
}  // namespace

// Build has to come before the connections, because the slots they reach use the widgets it
// creates. StateChanged is the panel's own signal: EmitStateChanged raises it and
// UpdateViewFromState answers it.
iViewPanelOfBrain::iViewPanelOfBrain(BrainView* bv) : iViewPanel(bv), atlas_populator(new BrainAtlasRegexpPopulator) {
  Build();
  if (T3ExaminerViewer* vw = bv ? bv->GetViewer() : nullptr)
    connect(vw, &T3ExaminerViewer::dynbuttonActivated, this, &iViewPanelOfBrain::dynbuttonActivated);
  connect(this, &iViewPanelOfBrain::StateChanged, this, &iViewPanelOfBrain::UpdateViewFromState);
}

iViewPanelOfBrain::~iViewPanelOfBrain() {
  // Clears the view's pointer to this panel, which would otherwise dangle.
  if (BrainView* bv = getBrainView()) bv->panel = nullptr;
}

BrainView* iViewPanelOfBrain::getBrainView() const { return static_cast<BrainView*>(dv_); }

void iViewPanelOfBrain::Build() {
  BrainView* bv = getBrainView();
  // Without a view the slice controls get the range 1 to 1; UpdateWidgetLimits sets the real
  // limits once there is one.
  const int M = bv ? bv->MaxSlices() : 1;
  auto* widg = new QWidget;
  auto* layOuter = new QVBoxLayout(widg);
  layOuter->setSpacing(2);
  layOuter->setContentsMargins(2, 2, 2, 2);
  auto* layTop = new QVBoxLayout;
  layTop->setSpacing(2);
  layTop->setContentsMargins(0, 0, 0, 0);
  layOuter->addLayout(layTop);
  auto label = [&](QHBoxLayout* row, const char* text, const char* tip, bool spaced) {
    if (spaced) row->addSpacing(kGroupSpacing);
    QLabel* l = taiMisc::NewLabel(text, widg, 2);
    if (tip) l->setToolTip(tip);
    row->addWidget(l);
    return l;
  };
  // The helpers set range and value before the caller connects the widget, so the starting values
  // are not sent to the view as if the user had chosen them.
  auto spin = [&](QHBoxLayout* row, const char* name, int lo, int hi, int val, const char* suffix) {
    auto* sb = new QSpinBox(widg);
    sb->setObjectName(name);
    sb->setRange(lo, hi);
    sb->setValue(val);
    if (suffix) sb->setSuffix(suffix);
    row->addWidget(sb);
    return sb;
  };
  auto slider = [&](QHBoxLayout* row, const char* name, int lo, int hi, int val, bool ticks) {
    row->addSpacing(kSmallSpacing);
    auto* sl = new QSlider(Qt::Horizontal, widg);
    sl->setObjectName(name);
    sl->setRange(lo, hi);
    sl->setValue(val);
    sl->setMinimumWidth(80);
    sl->setTickPosition(ticks ? QSlider::TicksBelow : QSlider::NoTicks);
    row->addWidget(sl);
    return sl;
  };
  auto check = [&](QHBoxLayout* row, const char* name) {
    auto* c = new QCheckBox(widg);
    c->setObjectName(name);
    row->addWidget(c);
    return c;
  };
  auto button = [&](QHBoxLayout* row, const char* name, const char* text) {
    auto* b = new QPushButton(text, widg);
    b->setObjectName(name);
    b->setFixedHeight(taiMisc::button_height(1));
    b->setMaximumWidth(taiMisc::maxButtonWidth(0) / 2);
    row->addWidget(b);
    return b;
  };

  // The slice and transparency controls: a label, a box and its slider a row, the labels in
  // one column, so that the panel is as narrow as its longest row (in one row each, the
  // panel beside the view cut them off)
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(kSmallSpacing);
  grid->setVerticalSpacing(2);
  grid->setColumnStretch(2, 1);
  layTop->addLayout(grid);
  // Adds a row below the last one: the label goes in column 0, and the returned layout spans
  // columns 1 and 2, where column 2 takes the spare width.
  auto row = [&](const char* text, const char* tip) {
    const int at = grid->rowCount();
    QLabel* l = taiMisc::NewLabel(text, widg, 2);
    if (tip) l->setToolTip(tip);
    grid->addWidget(l, at, 0);
    auto* r = new QHBoxLayout;
    r->setSpacing(2);
    grid->addLayout(r, at, 1, 1, 2);
    return r;
  };
  auto* r1 = row("View\nPlane:", "Which of the anatomical planes to view.");
  cmbViewPlane = new QComboBox(widg);
  cmbViewPlane->setObjectName("cmbViewPlane");
  // The order matters: the index of the entry is the plane number handed to SetViewPlane, and
  // EmitViewPlaneChanged selects the entry by that same number, so 0 is AXIAL and 2 is CORONAL.
  cmbViewPlane->addItems({"AXIAL", "SAGITTAL", "CORONAL"});
  cmbViewPlane->setCurrentIndex(0);
  r1->addWidget(cmbViewPlane);
  connect(cmbViewPlane, SIGNAL(currentIndexChanged(int)), this, SLOT(SetViewPlane(int)));
  label(r1, "Lock\n#Slices:", "Lock slice sliders to maintain number of slices.", true);
  chkLockSlices = check(r1, "chkLockSlices");
  connect(chkLockSlices, SIGNAL(stateChanged(int)), this, SLOT(SetLockSlices(int)));
  r1->addStretch();
  auto* r1s = row("Starting\nSlice:", "The starting slice number to view.");
  sbSliceStart = spin(r1s, "sbSliceStart", 1, M, 1, nullptr);
  slSliceStart = slider(r1s, "slSliceStart", 1, M, 1, true);
  // The box and the slider call the same slot and are not connected to each other. They stay equal
  // because the view's answer sets both: dragging the slider to 12 calls SetSliceStart(12), and
  // EmitSliceStartChanged(12) then moves the box as well.
  for (QObject* w : {(QObject*)sbSliceStart, (QObject*)slSliceStart})
    connect(w, SIGNAL(valueChanged(int)), this, SLOT(SetSliceStart(int)));
  auto* r1e = row("Ending\nSlice:", "The ending slice number to view.");
  sbSliceEnd = spin(r1e, "sbSliceEnd", 1, M, M, nullptr);
  slSliceEnd = slider(r1e, "slSliceEnd", 1, M, M, false);
  for (QObject* w : {(QObject*)sbSliceEnd, (QObject*)slSliceEnd})
    connect(w, SIGNAL(valueChanged(int)), this, SLOT(SetSliceEnd(int)));

  // transparencies
  auto* r2 = row("Unit Values\nTransparency:", "The transparency value of unit values.");
  sbUnitTrans = spin(r2, "sbUnitTrans", 1, 100, 60, "%");
  slUnitTrans = slider(r2, "slUnitTrans", 1, 100, 60, false);
  auto* r2s = row("Slice\nTransparency:", "The transparency value of brain slices.");
  sbSliceTrans = spin(r2s, "sbSliceTrans", 1, 100, 90, "%");
  slSliceTrans = slider(r2s, "slSliceTrans", 1, 100, 90, false);
  for (QObject* w : {(QObject*)sbUnitTrans, (QObject*)slUnitTrans})
    connect(w, SIGNAL(valueChanged(int)), this, SLOT(SetUnitValuesTransparency(int)));
  for (QObject* w : {(QObject*)sbSliceTrans, (QObject*)slSliceTrans})
    connect(w, SIGNAL(valueChanged(int)), this, SLOT(SetSliceTransparency(int)));
  // the view's changes come back through the Emit* slots, which mirror them (Mirror)

  Network* nt = bv ? bv->net() : nullptr;
  // The field's rep() is the line edit, used for its text and the Return key, while GetRep() is
  // the whole widget, which is placed in the row and hidden when there is no atlas.
  auto regexp_field = [&](QHBoxLayout* r) {
    auto* f = new taiWidgetFieldRegexp(TypeOf<taString>(), nullptr, nullptr, widg, 0, atlas_populator.get(), false);
    f->setParent(this);   // the panel owns the field (its widget belongs to the panel's layout)
    f->SetFieldOwner(nt);
    f->rep()->setMinimumWidth(f->rep()->fontMetrics().averageCharWidth() * 16);
    r->addWidget(f->GetRep(), 1);
    return f;
  };
  // the atlas tint and the atlas squares, in the same columns
  auto* r3 = row("Color brain:", nullptr);
  chkColorBrain = check(r3, "chkColorBrain");
  chkColorBrain->setEnabled(false);
  connect(chkColorBrain, SIGNAL(stateChanged(int)), this, SLOT(SetColorBrain(int)));
  lblColorBrainRegexp = label(r3, "Areas (regexp):",
                              "Select brain areas using a regular expression (wild card) to color according to their color in the atlas -- use the full regexp .*/.*/.*/.*/.* to color all areas.",
                              true);
  fldColorBrainRegexp = regexp_field(r3);
  // The expression is handed over when Return is pressed; typing alone does not call the slot, so
  // a half-typed expression does not redraw the brain.
  connect(fldColorBrainRegexp->rep(), SIGNAL(returnPressed()), this, SLOT(ColorBrainRegexpEdited()));

  auto* r4 = row("View atlas:", nullptr);
  chkViewAtlas = check(r4, "chkViewAtlas");
  chkViewAtlas->setEnabled(false);
  connect(chkViewAtlas, SIGNAL(stateChanged(int)), this, SLOT(SetViewAtlas(int)));
  lblViewAtlasRegexp = label(r4, "Atlas label (rexgexp)",
                             "Select brain areas to draw in opaque square regions -- the same as the display of unit values -- using a regular expression (wild card) -- works best with a small number of areas, and do NOT select all .*/.*/.*/.*/.* -- very slow",
                             true);
  fldViewAtlasRegexp = regexp_field(r4);
  connect(fldViewAtlasRegexp->rep(), SIGNAL(returnPressed()), this, SLOT(ViewAtlasRegexpEdited()));

  // row 5: text, dragger, auto scale
  auto* r5 = new QHBoxLayout;
  layTop->addLayout(r5);
  chkNetText = check(r5, "chkNetText");
  chkNetText->setText("Net\nTxt");
  chkNetText->setToolTip("Turn on the network text display at the base of the network, showing the current state of various counters and stats");
  // This uses clicked rather than stateChanged because setChecked does not emit it:
  // UpdatePanel_impl can set the box without starting another apply. The same holds for the next
  // two boxes.
  connect(chkNetText, SIGNAL(clicked(bool)), this, SLOT(Apply_Async()));
  r5->addSpacing(kSmallSpacing);
  chkManip = check(r5, "chkManip");
  chkManip->setText("Manip");
  chkManip->setToolTip("Turn on the manipulation (moving, scaling, rotating the brain view) controls when in the manipulation mode (red arrow) of viewer");
  connect(chkManip, SIGNAL(clicked(bool)), this, SLOT(Apply_Async()));
  r5->addSpacing(kSmallSpacing);
  chkAutoScale = check(r5, "chkAutoScale");
  chkAutoScale->setText("Auto\nScale");
  chkAutoScale->setToolTip("Automatically scale min and max values of colorscale based on values of variable being displayed");
  connect(chkAutoScale, SIGNAL(clicked(bool)), this, SLOT(Apply_Async()));
  r5->addStretch();
  // the volume and the atlas are files of the user's: any NIfTI volume in the atlas's space
  auto* r6 = new QHBoxLayout;
  layTop->addLayout(r6);
  butVolume = button(r6, "butVolume", "Volume...");
  butVolume->setToolTip("Choose the brain volume (a NIfTI file) whose slices are shown -- any volume in the space of the network's atlas");
  connect(butVolume, SIGNAL(clicked()), this, SLOT(butVolume_pressed()));
  r6->addSpacing(kSmallSpacing);
  butAtlas = button(r6, "butAtlas", "Atlas...");
  butAtlas->setToolTip("Choose the brain atlas (an atlas .xml file beside its label volume) whose areas the layers are mapped onto");
  connect(butAtlas, SIGNAL(clicked()), this, SLOT(butAtlas_pressed()));
  r6->addSpacing(kSmallSpacing);
  butEditAtlas = button(r6, "butEditAtlas", "Edit Atlas");
  connect(butEditAtlas, SIGNAL(pressed()), this, SLOT(butEditAtlas_pressed()));
  r6->addSpacing(kGroupSpacing);
  butScaleDefault = button(r6, "butScaleDefault", "Defaults");
  butScaleDefault->setToolTip("The colour scale's default range");
  connect(butScaleDefault, SIGNAL(pressed()), this, SLOT(butScaleDefault_pressed()));
  r6->addSpacing(kSmallSpacing);
  butSetColor = button(r6, "butSetColor", "Colors");
  butSetColor->setToolTip("Choose the colour scale");
  connect(butSetColor, SIGNAL(pressed()), this, SLOT(butSetColor_pressed()));
  r6->addStretch();

  // the colour scale
  auto* layScale = new QVBoxLayout;
  layScale->setSpacing(2);
  layScale->setContentsMargins(0, 0, 0, 0);
  layOuter->addLayout(layScale);
  // the bar on a row of its own, its buttons with the files' (above): the panel stays as
  // narrow as its rows
  cbar = new iHColorScaleBar(bv ? &bv->scale : nullptr, widg);
  cbar->setObjectName("cbar");
  layScale->addWidget(cbar);
  connect(cbar, SIGNAL(scaleValueChanged()), this, SLOT(Changed()));

  setCentralWidget(widg);
  tabDisplay = new QTabWidget(this);
  tabDisplay->setObjectName("tabDisplay");
  lvDisplayValues = new QTreeWidget;
  lvDisplayValues->setObjectName("lvDisplayValues");
  lvDisplayValues->setRootIsDecorated(false);
  lvDisplayValues->setHeaderLabels({"Value", "Description"});
  lvDisplayValues->setSortingEnabled(false);
  lvDisplayValues->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(lvDisplayValues, SIGNAL(itemSelectionChanged()), this, SLOT(lvDisplayValues_selectionChanged()));
  tabDisplay->addTab(lvDisplayValues, "Unit Display Values");
  lay_->addWidget(tabDisplay);
  built_ = true;
}

// ---------------------------------------------------------------- apply and refresh

void iViewPanelOfBrain::InitPanel_impl() { GetVars(); }

// Once a full render is pending, further state changes add nothing, since that render covers them,
// and a smaller change cannot cancel it. UpdatePanel_impl clears the flag when it takes up the
// request.
void iViewPanelOfBrain::UpdateViewFromState(int state) {
  if (req_full_render) return;
  req_full_render = (state & BrainView::MAJOR) != 0;
  Apply_Async();
}

void iViewPanelOfBrain::UpdateWidgetLimits() {
  BrainView* bv = getBrainView();
  if (!bv) return;
  const int M = bv->MaxSlices(), n = bv->NumSlices();
  const bool locked = bv->NumSlicesAreLocked();
  // A counter rather than a flag, because these methods nest: Mirror and GetValue_impl call this
  // one, and UpdatePanel_impl calls Mirror. Slots that test updating stay quiet until the
  // outermost caller has finished.
  ++updating;
  // a range that clamps a widget's value must not send the clamped value to the view
  const QSignalBlocker b1(sbSliceStart), b2(slSliceStart), b3(sbSliceEnd), b4(slSliceEnd);
  // With the number of slices locked, both ends move together, so each range leaves room for the
  // other end. With M = 100 and n = 10 the start runs from 1 to 90 and the end from 11 to 100;
  // unlocked, both run from 1 to 100.
  sbSliceStart->setRange(1, locked ? M - n : M);
  slSliceStart->setRange(1, locked ? M - n : M);
  sbSliceEnd->setRange(locked ? n + 1 : 1, M);
  slSliceEnd->setRange(locked ? n + 1 : 1, M);
  --updating;
}

// The view's value shown in its widgets, which follow the view and never change it: their
// limits first (a value beyond the old ones would be clamped), then the value, with their
// signals blocked.
void iViewPanelOfBrain::Mirror(std::initializer_list<QWidget*> widgets, int value, bool slices) {
  // The slice limits depend on the view's current slice count and lock, so they are taken from the
  // view again before a slice value is set.
  if (slices) UpdateWidgetLimits();
  ++updating;
  for (QWidget* w : widgets) {
    const QSignalBlocker block(w);
    // The value is a number for a box or slider and an entry's index for a combo box. Another kind
    // of widget is left as it is, which is why UpdatePanel_impl sets the lock check box itself.
    if (auto* sb = qobject_cast<QSpinBox*>(w)) sb->setValue(value);
    else if (auto* sl = qobject_cast<QSlider*>(w)) sl->setValue(value);
    else if (auto* cb = qobject_cast<QComboBox*>(w)) cb->setCurrentIndex(value);
  }
  --updating;
}

// Copies the settings that wait for an apply from the widgets to the view. Plane, slice range,
// lock and slice transparency are not read here, because their slots have already passed them on.
void iViewPanelOfBrain::GetValue_impl() {
  BrainView* bv = getBrainView();
  if (!bv) return;
  UpdateWidgetLimits();
  // The widgets count in percent and the view in fractions: 60 becomes 0.6.
  bv->view_params.unit_trans = sbUnitTrans->value() / 100.0f;
  // The comparison has to come before the assignment below, which would make the two equal.
  // Switching the network text on or off needs a full render, not just an update.
  if (chkNetText->isChecked() != bv->net_text) req_full_render = true;
  bv->net_text = chkNetText->isChecked();
  bv->lay_mv = chkManip->isChecked();
  bv->color_brain_regexp = S(fldColorBrainRegexp->text());
  bv->brain_area_regexp = S(fldViewAtlasRegexp->text());
  // With a full render pending the lighter update is left out, as UpdatePanel_impl will draw
  // everything anyway.
  if (!req_full_render) bv->AsyncRenderUpdate();
  bv->SetScaleData(chkAutoScale->isChecked(), bv->scale.min, bv->scale.max, false);
}

void iViewPanelOfBrain::UpdatePanel_impl() {
  iViewPanel::UpdatePanel_impl();
  BrainView* bv = getBrainView();
  if (!bv) return;
  ++updating;
  if (req_full_render) {
    // The flag is cleared before Render, because the render comes back into this method through
    // InitDisplay; the nested call then finds no request and does not start a second render.
    req_full_render = false;
    // inside the view's own render (its InitDisplay refreshes the panel) the render is on
    if (!bv->inRender()) bv->Render();
  }
  Mirror({sbUnitTrans, slUnitTrans}, (int)(bv->view_params.unit_trans * 100), false);
  {
    // The box's stateChanged signal leads to SetLockSlices, so without the blocker showing the
    // view's lock would set it in the view again.
    const QSignalBlocker block(chkLockSlices);
    chkLockSlices->setChecked(bv->NumSlicesAreLocked());
  }
  chkManip->setChecked(bv->lay_mv);
  chkNetText->setChecked(bv->net_text);
  Network* nt = bv->net();
  // The atlas controls follow the network's atlas: without a network or an atlas the two check
  // boxes are disabled and unticked and the expression fields are hidden.
  const bool atlas = nt && nt->brain_atlas.ptr();
  chkColorBrain->setEnabled(atlas);
  chkViewAtlas->setEnabled(atlas);
  chkColorBrain->setChecked(atlas && bv->color_brain);
  chkViewAtlas->setChecked(atlas && bv->show_atlas);
  fldColorBrainRegexp->GetRep()->setVisible(atlas);
  fldViewAtlasRegexp->GetRep()->setVisible(atlas);
  fldColorBrainRegexp->rep()->setText(Q(bv->color_brain_regexp));
  fldViewAtlasRegexp->rep()->setText(Q(bv->brain_area_regexp));
  // Selects the rows whose name is among the view's current variables. Each setSelected can raise
  // itemSelectionChanged, whose slot returns while updating is above 0; otherwise it would reset
  // the very list being read here.
  for (int i = 0; i < lvDisplayValues->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = lvDisplayValues->topLevelItem(i);
    it->setSelected(bv->cur_unit_vals.FindEl(S(it->text(0))) >= 0);
  }
  --updating;
  ColorScaleFromData();
}

void iViewPanelOfBrain::CopyFrom_impl() {
  BrainView* bv = getBrainView();
  if (!bv) return;
  // The method is looked up by name in the view's type information, so the string must match the
  // method's name exactly. If it is not found, nothing happens.
  if (const MethodDef* md = bv->GetTypeDef()->FindMethodName("CopyFromView")) iMethodButtonMgr::CallMethod(this, bv, md);
}

void iViewPanelOfBrain::ColorScaleFromData() {
  BrainView* bv = getBrainView();
  if (!bv) return;
  ++updating;
  // The values go from the view to the bar here, never back, and updating is raised so that slots
  // testing it do not take the refresh for a user's change.
  cbar->UpdateScaleValues();
  chkAutoScale->setChecked(bv->scale.auto_scale);
  --updating;
}

// ---------------------------------------------------------------- variables

void iViewPanelOfBrain::GetVars() {
  BrainView* bv = getBrainView();
  if (!bv) return;
  ++updating;
  // Clearing the list can change the selection, which would empty the view's current variables if
  // updating were not raised. The names put in column 0 are also the keys by which the selection
  // is matched to membs later.
  lvDisplayValues->clear();
  for (int i = 0; i < bv->membs.size; ++i) {
    MemberDef* md = bv->membs.FastEl(i);
    auto* it = new QTreeWidgetItem(lvDisplayValues);
    it->setText(0, Q(md->name));
    it->setText(1, Q(md->desc));
  }
  lvDisplayValues->resizeColumnToContents(0);
  --updating;
}

void iViewPanelOfBrain::lvDisplayValues_selectionChanged() {
  BrainView* bv = getBrainView();
  if (updating > 0 || !bv) return;
  // The current variables are rebuilt from the selection, which holds at most one row. An empty
  // selection leaves the list empty and the view's display member as it was.
  bv->cur_unit_vals.Reset();
  for (QTreeWidgetItem* it : lvDisplayValues->selectedItems()) bv->cur_unit_vals.Add(S(it->text(0)));
  if (bv->cur_unit_vals.size > 0) {
    for (int i = 0; i < bv->membs.size; ++i)
      if (bv->membs.FastEl(i)->name == bv->cur_unit_vals[0]) {
        bv->setUnitDispMd(bv->membs.FastEl(i));
        bv->UpdateViewerModeForMd(bv->membs.FastEl(i));
      }
  }
  // Comes after setUnitDispMd, so that the bar shows the scale as it stands for the newly chosen
  // variable.
  ColorScaleFromData();
  bv->UpdateDisplay(false);
}

void iViewPanelOfBrain::dynbuttonActivated(int but_no) {
  BrainView* bv = getBrainView();
  T3ExaminerViewer* vw = bv ? bv->GetViewer() : nullptr;
  if (!vw) return;
  QAbstractButton* b = vw->getDynButton(but_no);
  if (!b) return;
  bv->cur_unit_vals.Reset();
  // The button's text serves as the variable's name, so it has to equal the name of one of membs
  // for the display to switch. The rest follows the same path as a selection in the list, and the
  // button is also marked as checked.
  bv->cur_unit_vals.Add(S(b->text()));
  for (int i = 0; i < bv->membs.size; ++i)
    if (bv->membs.FastEl(i)->name == bv->cur_unit_vals[0]) {
      bv->setUnitDispMd(bv->membs.FastEl(i));
      bv->UpdateViewerModeForMd(bv->membs.FastEl(i));
      vw->setDynButtonChecked(but_no, true, true);
    }
  ColorScaleFromData();
  bv->UpdateDisplay(true);
}

void iViewPanelOfBrain::viewWin_NotifySignal(void* src, int op) {
  if (BrainView* bv = getBrainView()) bv->viewWin_NotifySignal(src, op);
}

// ---------------------------------------------------------------- regexp fields

void iViewPanelOfBrain::ColorBrainRegexpEdited() {
  BrainView* bv = getBrainView();
  if (!bv) return;
  const QString text = fldColorBrainRegexp->text();
  // The expression is compiled only to test its syntax; the view receives the text. If the syntax
  // is wrong the view's setter is not called, and the box cannot be ticked until a valid
  // expression is entered.
  QRegExp re(text, Qt::CaseSensitive, QRegExp::RegExp);
  if (re.isValid()) {
    bv->SetColorBrainRegexp(S(text));
    chkColorBrain->setCheckable(true);
  } else {
    chkColorBrain->setCheckable(false);
  }
}

void iViewPanelOfBrain::ViewAtlasRegexpEdited() {
  BrainView* bv = getBrainView();
  if (!bv) return;
  const QString text = fldViewAtlasRegexp->text();
  QRegExp re(text, Qt::CaseSensitive, QRegExp::RegExp);
  if (!re.isValid()) {
    chkViewAtlas->setCheckable(false);
    return;
  }
  // The check compares the text itself, after the syntax test and before the view is told, so a
  // refused expression does not start the slow drawing of squares from here.
  if (text == kMatchAll) {
    taMisc::Warning("You cannot set the match-all regular expression .*/.*/.*/.*/.* -- fills in the whole brain with squares and takes forever.");
    chkViewAtlas->setCheckable(false);
    return;
  }
  bv->SetViewAtlasRegexp(S(text));
  chkViewAtlas->setCheckable(true);
}

// ---------------------------------------------------------------- buttons

void iViewPanelOfBrain::butScaleDefault_pressed() {
  BrainView* bv = getBrainView();
  if (updating > 0 || !bv) return;
  bv->SetScaleDefault();
  bv->UpdateDisplay(true);
}

void iViewPanelOfBrain::butEditAtlas_pressed() {
  BrainView* bv = getBrainView();
  if (updating > 0 || !bv) return;
  Network* nt = bv->net();
  if (!nt || !nt->brain_atlas.ptr()) return;
  nt->brain_atlas->EditAtlas();
  // The editor is modal, so this line runs after it has closed and the display picks up what was
  // applied there.
  bv->UpdateDisplay(true);
}

QString iViewPanelOfBrain::ChooseFile(const QString& caption, const QString& start, const QString& filter) {
  return taiMisc::GetOpenFileName(this, caption, start, filter);
}

void iViewPanelOfBrain::butVolume_pressed() {
  BrainView* bv = getBrainView();
  if (updating > 0 || !bv) return;
  const taString cur = bv->DataName();
  // The view reports "NULL" when it has no volume. The chooser then gets no starting folder;
  // otherwise it opens in the folder of the current file.
  const QString f = ChooseFile("Choose a brain volume", cur == "NULL" ? QString() : QFileInfo(Q(cur)).absolutePath(),
                               "NIfTI volumes (*.nii *.nii.gz *.hdr *.hdr.gz);;All files (*)");
  if (f.isEmpty()) return;
  bv->SetDataName(S(f));   // what it cannot read it says
  // The name tells whether the view took the file: if it still reports another one, the choice was
  // refused and no render is scheduled.
  if (bv->DataName() == S(f)) bv->ScheduleRender(true);
}

void iViewPanelOfBrain::butAtlas_pressed() {
  BrainView* bv = getBrainView();
  if (updating > 0 || !bv || !bv->net()) return;
  taBrainAtlas* cur = bv->net()->brain_atlas.ptr();
  const QString f = ChooseFile("Choose a brain atlas", cur ? QFileInfo(Q(cur->filepath)).absolutePath() : QString(),
                               "Brain atlases (*.xml);;All files (*)");
  if (f.isEmpty()) return;
  // The panel is refreshed only if the view accepted the file; the refresh enables the atlas
  // controls when the network had no atlas before.
  if (bv->SetAtlasFile(S(f))) UpdatePanel();
}

void iViewPanelOfBrain::butSetColor_pressed() {
  BrainView* bv = getBrainView();
  if (updating > 0 || !bv) return;
  if (const MethodDef* md = bv->GetTypeDef()->FindMethodName("SetColorSpec")) iMethodButtonMgr::CallMethod(this, bv, md);
}

// ---------------------------------------------------------------- view setters and signals

#define FWD_INT(slot)                                            \
  void iViewPanelOfBrain::slot(int v) {                          \
    if (BrainView* bv = getBrainView()) bv->slot(v);             \
  }
// These slots pass the value straight to the view without testing updating, so Mirror has to block
// the widgets' signals or each mirrored value would be sent back. For the check boxes the value is
// Qt's check state, so ticked arrives as 2, not 1.
FWD_INT(SetViewPlane)
FWD_INT(SetSliceStart)
FWD_INT(SetSliceEnd)
FWD_INT(SetLockSlices)
FWD_INT(SetSliceSpacing)
FWD_INT(SetSliceTransparency)
FWD_INT(SetUnitValuesTransparency)
FWD_INT(SetColorBrain)
FWD_INT(SetViewAtlas)
#undef FWD_INT

void iViewPanelOfBrain::SetDataName(const QString& n) {
  if (BrainView* bv = getBrainView()) bv->SetDataName(S(n));
}
void iViewPanelOfBrain::SetDimensions(const taVector3i& d) {
  if (BrainView* bv = getBrainView()) bv->SetDimensions(d);
}
void iViewPanelOfBrain::SetColorBrainRegexp(const QString& re) {
  if (BrainView* bv = getBrainView()) bv->SetColorBrainRegexp(S(re));
}
void iViewPanelOfBrain::SetViewAtlasRegexp(const QString& re) {
  // Passes the text on as it is; the syntax and match-all tests belong to ViewAtlasRegexpEdited.
  if (BrainView* bv = getBrainView()) bv->SetViewAtlasRegexp(S(re));
}

void iViewPanelOfBrain::EmitDataNameChanged(const taString& n) { emit DataNameChanged(Q(n)); }
void iViewPanelOfBrain::EmitDimensionsChanged(const taVector3i& d) { emit DimensionsChanged(d); }
void iViewPanelOfBrain::EmitViewPlaneChanged(int p) {
  // The widgets are set before the signal goes out, so whoever listens finds the panel already
  // showing the new value. The other Emit slots that mirror keep the same order.
  Mirror({cmbViewPlane}, p, false);
  emit ViewPlaneChanged(p);
}
void iViewPanelOfBrain::EmitNumSlicesChanged(int n) { emit NumSlicesChanged(n); }
void iViewPanelOfBrain::EmitSliceStartChanged(int s) {
  // The last argument asks for new limits first: with locked slices the allowed range shifts with
  // the slice count, and a value outside the old range would be clamped.
  Mirror({sbSliceStart, slSliceStart}, s, true);
  emit SliceStartChanged(s);
}
void iViewPanelOfBrain::EmitSliceEndChanged(int e) {
  Mirror({sbSliceEnd, slSliceEnd}, e, true);
  emit SliceEndChanged(e);
}
void iViewPanelOfBrain::EmitSliceSpacingChanged(int s) { emit SliceSpacingChanged(s); }
void iViewPanelOfBrain::EmitSliceTransparencyChanged(int t) {
  Mirror({sbSliceTrans, slSliceTrans}, t, false);
  emit SliceTransparencyChanged(t);
}
void iViewPanelOfBrain::EmitUnitValuesTransparencyChanged(int t) {
  Mirror({sbUnitTrans, slUnitTrans}, t, false);
  emit UnitValuesTransparencyChanged(t);
}
// Besides informing listeners, this starts the panel's own reaction: UpdateViewFromState notes
// whether a full render is needed and schedules an apply.
void iViewPanelOfBrain::EmitStateChanged(int s) { emit StateChanged(s); }
void iViewPanelOfBrain::EmitColorBrainAreaRegexpChanged(const taString& re) { emit BrainColorRegexpChanged(Q(re)); }
void iViewPanelOfBrain::EmitViewAtlasRegexpChanged(const taString& re) { emit ViewAtlasRegexpChanged(Q(re)); }
