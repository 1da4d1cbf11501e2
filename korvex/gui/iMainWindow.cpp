#include "iMainWindow.h"
#include "ControlPanel.h"
#include "DataTable.h"
#include "Program.h"
#include "iControlPanelEditor.h"
#include "iDataTablePanel.h"
#include "iMessagePane.h"
#include "iObjectBrowser.h"
#include "iProgramEditor.h"
#include "iProgramPanel.h"
#include "T3Panel.h"
#include "iT3Panel.h"
#include "iTrainedStateSave.h"
#include "iPropertyEditor.h"
#include "iToolBoxDock.h"
#include "taFiler.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "taProject.h"
#include "taRootBase.h"
#include "taWizard.h"
#include "TypeDef.h"
#include "taiMisc.h"
#include "taiQt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <map>
#include <sstream>
namespace {
iMainWindow* g_undo_window = nullptr;   // the window whose Edit menu follows the histories

// a step as the menu names it: the wizards' records carry a note after " -- " that is not
// for the user ("Wizard::StdNetwork after -- actually saves network specifically"); an '&'
// of it is shown, not taken for a shortcut mark
QString MenuStepText(const taString& t) {
  return toQ(t.contains(" -- ") ? t.before(" -- ") : t).replace('&', "&&");
}
}

iMainWindow::~iMainWindow() {
  if (g_undo_window == this) {
    g_undo_window = nullptr;
    taUndoMgr::changed_hook = nullptr;
  }
}

iMainWindow::iMainWindow(taRootBase* root, QWidget* parent) : QMainWindow(parent), root_(root) {
  setObjectName("iMainWindow");
  setWindowTitle(toQ(taMisc::app_name + " " + taMisc::version));
  setWindowIcon(QApplication::windowIcon());
  resize(1280, 800);
  QStyle* st = style();

  // the centre: the selected object's panel, and the program editor for programs
  tabs_ = new QTabWidget(this);
  editor_ = new iPropertyEditor(tabs_);
  prog_panel_ = new iProgramPanel(tabs_);
  prog_panel_->hide();   // a tab only while a program is edited
  prog_editor_ = prog_panel_->tree();
  panel_editor_ = new iControlPanelEditor(tabs_);
  panel_editor_->hide();  // a tab only while a control panel is selected
  data_panel_ = new iDataTablePanel(tabs_);
  data_panel_->hide();    // a tab only while a data table is selected
  tabs_->addTab(editor_, "Properties");
  setCentralWidget(tabs_);

  auto* bdock = new QDockWidget("Browser", this);
  bdock->setObjectName("BrowserDock");
  browser_ = new iObjectBrowser(bdock);
  bdock->setWidget(browser_);
  addDockWidget(Qt::LeftDockWidgetArea, bdock);
  toolbox_ = new iToolBoxDock(this);
  toolbox_->SetProgramEditor(prog_editor_);
  prog_panel_->SetToolBox(toolbox_);
  addDockWidget(Qt::RightDockWidgetArea, toolbox_);
  resizeDocks({bdock, toolbox_}, {360, 150}, Qt::Horizontal);
  auto* mdock = new QDockWidget("Messages", this);
  mdock->setObjectName("MessageDock");
  messages_ = new iMessagePane(mdock);
  mdock->setWidget(messages_);
  addDockWidget(Qt::BottomDockWidgetArea, mdock);
  resizeDocks({mdock}, {130}, Qt::Vertical);

  // actions
  auto* a_new = new QAction(st->standardIcon(QStyle::SP_FileIcon), "&New Project...", this);
  a_new->setShortcut(QKeySequence::New);
  connect(a_new, &QAction::triggered, this, &iMainWindow::fileNewProject);
  auto* a_open = new QAction(st->standardIcon(QStyle::SP_DialogOpenButton), "&Open Project...", this);
  a_open->setShortcut(QKeySequence::Open);
  connect(a_open, &QAction::triggered, this, &iMainWindow::fileOpen);
  auto* a_save = new QAction(st->standardIcon(QStyle::SP_DialogSaveButton), "&Save Project", this);
  a_save->setShortcut(QKeySequence::Save);
  connect(a_save, &QAction::triggered, this, &iMainWindow::fileSave);
  auto* a_saveas = new QAction("Save Project &As...", this);
  a_saveas->setShortcut(QKeySequence::SaveAs);
  connect(a_saveas, &QAction::triggered, this, &iMainWindow::fileSaveAs);
  auto* a_close = new QAction(st->standardIcon(QStyle::SP_DialogCloseButton), "&Close Project", this);
  connect(a_close, &QAction::triggered, this, &iMainWindow::fileClose);
  auto* a_quit = new QAction("&Quit", this);
  a_quit->setShortcut(QKeySequence::Quit);
  connect(a_quit, &QAction::triggered, this, &QWidget::close);
  auto* a_apply = new QAction(st->standardIcon(QStyle::SP_DialogApplyButton), "&Apply", this);
  a_apply->setShortcut(QKeySequence(int(Qt::CTRL) | int(Qt::Key_Return)));
  // applies the panel in front: on a program's tab its element's and variables' edits
  connect(a_apply, &QAction::triggered, editor_, [this] {
    if (tabs_->currentWidget() == prog_panel_) prog_panel_->ApplyEdits();
    else editor_->Apply();
  });
  auto* a_revert = new QAction(st->standardIcon(QStyle::SP_BrowserReload), "&Revert", this);
  connect(a_revert, &QAction::triggered, editor_, &iPropertyEditor::Revert);
  auto* a_ref = new QAction(st->standardIcon(QStyle::SP_DialogHelpButton), "Script &Reference", this);
  a_ref->setShortcut(QKeySequence::HelpContents);
  connect(a_ref, &QAction::triggered, this, &iMainWindow::helpReference);
  a_undo_ = new QAction(st->standardIcon(QStyle::SP_ArrowBack), "&Undo", this);
  a_undo_->setShortcut(QKeySequence("Ctrl+Z"));
  connect(a_undo_, &QAction::triggered, this, &iMainWindow::editUndo);
  a_redo_ = new QAction(st->standardIcon(QStyle::SP_ArrowForward), "&Redo", this);
  a_redo_->setShortcut(QKeySequence("Ctrl+Shift+Z"));
  connect(a_redo_, &QAction::triggered, this, &iMainWindow::editRedo);
  auto* a_about = new QAction("&About", this);
  connect(a_about, &QAction::triggered, this, &iMainWindow::helpAbout);

  QMenu* m_file = menuBar()->addMenu("&File");
  m_file->addAction(a_new);
  m_file->addAction(a_open);
  m_file->addAction(a_save);
  m_file->addAction(a_saveas);
  m_file->addAction(a_close);
  m_file->addSeparator();
  m_file->addAction(a_quit);
  QMenu* m_edit = menuBar()->addMenu("&Edit");
  m_edit->addAction(a_undo_);
  m_edit->addAction(a_redo_);
  m_edit->addSeparator();
  m_edit->addAction(a_apply);
  m_edit->addAction(a_revert);
  QMenu* m_view = menuBar()->addMenu("&View");
  m_view->addAction(bdock->toggleViewAction());
  m_view->addAction(toolbox_->toggleViewAction());
  m_view->addAction(mdock->toggleViewAction());
  QMenu* m_help = menuBar()->addMenu("&Help");
  m_help->addAction(a_ref);
  m_help->addAction(a_about);

  QToolBar* tb = addToolBar("Main");
  tb->setObjectName("MainToolBar");
  tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tb->addAction(a_new);
  tb->addAction(a_open);
  tb->addAction(a_save);
  tb->addSeparator();
  tb->addAction(a_apply);
  tb->addAction(a_revert);

  status_obj_ = new QLabel(this);
  statusBar()->addPermanentWidget(status_obj_);
  statusBar()->showMessage("Ready");

  connect(browser_, &iObjectBrowser::objectSelected, this, &iMainWindow::EditObject);
  browser_->SetRoot(root_);
  g_undo_window = this;
  taUndoMgr::changed_hook = [](taUndoMgr*) {
    // after the change has settled: a step may be recorded in the middle of an edit
    if (g_undo_window) QMetaObject::invokeMethod(g_undo_window, &iMainWindow::UpdateUndoActions, Qt::QueuedConnection);
  };
  UpdateUndoActions();
}

void iMainWindow::UpdateUndoActions() {
  taProject* prj = CurrentProject();
  taUndoMgr* um = prj ? &prj->undo_mgr : nullptr;
  const bool can_undo = um && um->UndoAvailable(), can_redo = um && um->RedoAvailable();
  a_undo_->setEnabled(can_undo);
  a_undo_->setText(can_undo ? "&Undo " + MenuStepText(um->UndoText()) : QString("&Undo"));
  a_redo_->setEnabled(can_redo);
  a_redo_->setText(can_redo ? "&Redo " + MenuStepText(um->RedoText()) : QString("&Redo"));
  UpdateTitle();   // (a rename, another current project)
}

void iMainWindow::editUndo() {
  if (taProject* prj = CurrentProject()) {
    // edits not yet applied would be written over the undone state by a later Apply
    editor_->Revert();
    prj->undo_mgr.Undo();
    editor_->Revert();   // the panel's object may lie inside what was loaded: shown anew
  }
  UpdateUndoActions();
}

void iMainWindow::editRedo() {
  if (taProject* prj = CurrentProject()) {
    editor_->Revert();
    prj->undo_mgr.Redo();
    editor_->Revert();
  }
  UpdateUndoActions();
}

void iMainWindow::EditObject(taBase* obj) {
  editor_->SetObject(obj);
  auto* prog = dynamic_cast<Program*>(obj);
  // a part of a program (a variable, an element) keeps its program's tab, behind its own
  // properties
  auto* owner_prog = prog || !obj ? prog : static_cast<Program*>(obj->GetOwner(Program::StatTypeDef()));
  const int pi = tabs_->indexOf(prog_panel_);
  if (owner_prog) {
    prog_panel_->SetProgram(owner_prog);
    if (pi < 0) tabs_->insertTab(0, prog_panel_, "Program");
  } else if (pi >= 0) {
    tabs_->removeTab(pi);
    prog_panel_->hide();
    prog_panel_->SetProgram(nullptr);
  }
  // an object chosen while a view's tab is in front: its panel comes forward (a program's
  // own panel, with its variables and run buttons)
  if (prog) tabs_->setCurrentWidget(prog_panel_);
  else if (QWidget* cur = tabs_->currentWidget(); obj && cur != editor_)
    tabs_->setCurrentWidget(editor_);
  auto* panel = dynamic_cast<ControlPanel*>(obj);
  const int ci = tabs_->indexOf(panel_editor_);
  if (panel) {
    panel_editor_->SetPanel(panel);
    if (ci < 0) tabs_->insertTab(0, panel_editor_, "Control Panel");
    tabs_->setCurrentWidget(panel_editor_);
  } else if (ci >= 0) {
    tabs_->removeTab(ci);
    panel_editor_->hide();
    panel_editor_->SetPanel(nullptr);
  }
  auto* table = dynamic_cast<DataTable*>(obj);
  const int di = tabs_->indexOf(data_panel_);
  data_panel_->SetTable(table);
  if (table) {
    if (di < 0) tabs_->insertTab(0, data_panel_, "Data");
    tabs_->setCurrentWidget(data_panel_);
  } else if (di >= 0) {
    tabs_->removeTab(di);
    data_panel_->hide();
  }
  status_obj_->setText(obj ? toQ(obj->GetPathNames()) : QString());
  // a frame picked in the browser (or one of its views) comes to the front
  if (auto* dv = dynamic_cast<taDataView*>(obj)) {
    if (auto* fr = dynamic_cast<T3Panel*>(dv->GetFrameView())) {
      if (!fr->widget()) fr->ShowFrame();
      if (fr->widget() && tabs_->indexOf(fr->widget()) >= 0) tabs_->setCurrentWidget(fr->widget());
    }
  }
  UpdateUndoActions();   // another project may now be the current one
}

void iMainWindow::UpdateTitle() {
  taProject* prj = CurrentProject();
  taString t;
  if (prj) {
    t = prj->GetDisplayName();
    if (!prj->file_name.empty()) t += " (" + fromQ(QFileInfo(toQ(prj->file_name)).fileName()) + ")";
    t += " - ";
  }
  setWindowTitle(toQ(t + taMisc::app_name + " " + taMisc::version));
}

QString iMainWindow::DistinctTabText(QTabWidget* tabs, QWidget* w, const QString& name) {
  auto taken = [&](const QString& t) {
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i) != w && tabs->tabText(i) == t) return true;
    return false;
  };
  QString t = name;
  for (int k = 2; taken(t); ++k) t = name + QString(" (%1)").arg(k);
  return t;
}

taString iMainWindow::SaveAsProposal(taProject* prj) {
  if (!prj) return taString();
  const QString dir = prj->file_name.empty() ? taiMisc::FileFolder() : QFileInfo(toQ(prj->file_name)).absolutePath();
  taString nm = prj->GetDisplayName();
  if (nm.empty()) nm = "project";
  return fromQ(dir + "/" + toQ(nm) + ".proj");
}

void iMainWindow::ShowFrames() {
  std::vector<DataView_List*> lists{T3Panel::FramesOf(nullptr)};
  for (int i = 0; i < root_->projects.size; ++i)
    lists.push_back(T3Panel::FramesOf(static_cast<taProject*>(root_->projects.FastEl(i))));
  QWidget* cur = tabs_->currentWidget();
  for (DataView_List* l : lists)
    for (int i = 0; i < l->size; ++i)
      if (auto* fr = dynamic_cast<T3Panel*>(l->FastEl_(i)); fr && !fr->widget()) fr->ShowFrame();
  if (cur) tabs_->setCurrentWidget(cur);
}

bool iMainWindow::SelectObject(taBase* obj) {
  if (!browser_->SelectObject(obj)) return false;
  EditObject(obj);
  return true;
}

void iMainWindow::BrowserAction(taBase* obj, const taString& fun) {
  if (fun == "BrowserSelectMe") SelectObject(obj);
  else if (fun == "BrowserExpandAll") browser_->ExpandAll(obj);
}

taProject* iMainWindow::CurrentProject() const {
  taBase* sel = browser_->SelectedObject();
  if (sel) {
    if (auto* p = dynamic_cast<taProject*>(sel)) return p;
    if (auto* p = static_cast<taProject*>(sel->GetOwner(taProject::StatTypeDef()))) return p;
  }
  return root_->projects.size > 0 ? static_cast<taProject*>(root_->projects.FastEl(0)) : nullptr;
}

bool iMainWindow::OpenProject(const taString& fname) {
  taMisc::Busy(true);
  taProject* prj = root_->LoadProject(fname);
  taMisc::Busy(false);
  if (!prj) return false;
  ShowFrames();
  SelectObject(prj);
  // as it stands once opened and shown (the views' own settling too)
  MarkClean(prj);
  QPointer<iMainWindow> self(this);
  QTimer::singleShot(0, this, [self, prj] {
    if (self && self->root_->projects.FindEl_(prj) >= 0) MarkClean(prj);
  });
  taMisc::Info("Opened", fname);   // the status bar and the messages
  return true;
}

bool iMainWindow::SaveProject(taProject* prj, const taString& fname) {
  if (!prj) return false;
  taString f = fname.empty() ? prj->file_name : fname;
  if (f.empty()) return false;
  iTrainedStateSave ask(this, prj, f);   // trained weights the save would leave out
  if (!ask.Ask()) {
    taMisc::Info("Not saved:", f);
    return false;
  }
  taMisc::Busy(true);
  const bool ok = ask.Save();
  taMisc::Busy(false);
  if (ok) {
    prj->file_name = f;
    MarkClean(prj);
    taMisc::Info("Saved", f);
    UpdateTitle();
  }
  return ok;
}

std::vector<TypeDef*> iMainWindow::ProjectTypes() const {
  std::vector<TypeDef*> fams, plain;
  TypeDef* base = root_->projects.el_base;
  if (!base) return fams;
  std::vector<TypeDef*> todo{base};
  while (!todo.empty()) {
    TypeDef* td = todo.back();
    todo.pop_back();
    for (TypeDef* c : td->children) todo.push_back(c);
    // a virtual base ("do not create one of these") is no project to make (the type's own
    // option: its subclasses are)
    if (td->IsAbstract() || td->options.Has("VIRT_BASE")) continue;
    (td == base ? plain : fams).push_back(td);
  }
  std::sort(fams.begin(), fams.end(), [](TypeDef* a, TypeDef* b) { return a->name < b->name; });
  fams.insert(fams.end(), plain.begin(), plain.end());
  return fams;
}

taProject* iMainWindow::NewProject(TypeDef* td, const taString& name, bool std_setup) {
  if (!td || !td->InheritsFrom(root_->projects.el_base)) {
    taMisc::Error("New Project:", td ? td->name : taString("no type"), "is not a project type of",
                  root_->projects.el_base->name);
    return nullptr;
  }
  auto* prj = static_cast<taProject*>(root_->projects.New(1, td));
  if (!prj) {
    taMisc::Error("New Project: cannot make a project of type", td->name);
    return nullptr;
  }
  if (!name.empty()) prj->SetName(name);
  taWizard* wiz = prj->wizards.size > 0 ? prj->wizards.FastEl(0) : nullptr;
  if (std_setup && wiz && wiz->HasStdSetup()) {
    taMisc::Busy(true);
    const bool ok = wiz->StdSetup();
    taMisc::Busy(false);
    if (!ok) taMisc::Warning("New Project:", prj->GetDisplayName(),
                             "was made, but its standard set-up stopped (see the messages above)");
  }
  SelectObject(prj);
  taMisc::Info("New project", prj->GetDisplayName());
  return prj;
}

void iMainWindow::fileNewProject() {
  QDialog dlg(this);
  dlg.setWindowTitle("New Project");
  auto* lay = new QVBoxLayout(&dlg);
  lay->addWidget(new QLabel("Project type:", &dlg));
  auto* types = new QListWidget(&dlg);
  types->setObjectName("ProjectTypes");
  const std::vector<TypeDef*> tds = ProjectTypes();
  for (TypeDef* td : tds) {
    taString d = td->desc.trim();
    auto* it = new QListWidgetItem(toQ(td->name + (d.empty() ? taString() : "  --  " + d)), types);
    it->setData(Qt::UserRole, toQ(td->name));
  }
  types->setCurrentRow(0);
  types->setMinimumWidth(560);
  lay->addWidget(types);
  auto* form = new QFormLayout;
  auto* name = new QLineEdit(&dlg);
  name->setObjectName("ProjectName");
  name->setPlaceholderText("(default name)");
  form->addRow("Name:", name);
  lay->addLayout(form);
  auto* std_setup = new QCheckBox("Standard network (Input, Hidden, Output), data tables and programs", &dlg);
  std_setup->setObjectName("StdSetup");
  std_setup->setChecked(true);
  lay->addWidget(std_setup);
  auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  connect(bb, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  connect(types, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
  lay->addWidget(bb);
  // only a family's project has a wizard with standard programs (asked of a wizard of the
  // type a project of that type makes: both unlinked, so nothing else is made)
  auto has_setup = [&tds](int row) {
    if (row < 0 || row >= (int)tds.size() || !tds[row]->factory) return false;
    taBase* p = tds[row]->factory();
    taBase::Ref(p);
    TypeDef* wt = static_cast<taProject*>(p)->wizards.el_typ;
    taBase::unRefDone(p);
    if (!wt || !wt->factory) return false;
    taBase* w = wt->factory();
    taBase::Ref(w);
    const bool has = static_cast<taWizard*>(w)->HasStdSetup();
    taBase::unRefDone(w);
    return has;
  };
  auto update = [&] {
    std_setup->setEnabled(has_setup(types->currentRow()));
    bb->button(QDialogButtonBox::Ok)->setEnabled(types->currentRow() >= 0);
  };
  connect(types, &QListWidget::currentRowChanged, &dlg, update);
  update();
  if (dlg.exec() != QDialog::Accepted || types->currentRow() < 0) return;
  TypeDef* td = tds[types->currentRow()];
  NewProject(td, fromQ(name->text().trimmed()), std_setup->isEnabled() && std_setup->isChecked());
}

void iMainWindow::fileOpen() {
  QString f = taiMisc::GetOpenFileName(this, "Open Project", QString(), "Projects (*.proj *.proj.gz);;All files (*)");
  if (!f.isEmpty()) OpenProject(fromQ(f));
}

void iMainWindow::fileSave() {
  taProject* prj = CurrentProject();
  if (!prj) return;
  if (prj->file_name.empty()) fileSaveAs();
  else SaveProject(prj);
}

void iMainWindow::fileSaveAs() {
  taProject* prj = CurrentProject();
  if (!prj) return;
  // the project's name, in the folder of its file (else the current folder)
  QString f = taiMisc::GetSaveFileName(this, "Save Project As", toQ(SaveAsProposal(prj)), "Projects (*.proj *.proj.gz)");
  if (!f.isEmpty()) SaveProject(prj, fromQ(f));
}

namespace {
// the saved form of each project when it was opened or saved here: its length and hash
struct CleanMark {
  size_t len = 0, hash = 0;
  taString file;
};
std::map<const taProject*, CleanMark>& CleanMarks() {
  static std::map<const taProject*, CleanMark> m;
  return m;
}
bool SavedForm(taProject* prj, std::string& out) {
  taMsgCapture quiet;   // what a save would report is not news here
  std::ostringstream now;
  if (!prj->Save_strm(now)) return false;
  out = now.str();
  return true;
}
}  // namespace

void iMainWindow::MarkClean(taProject* prj) {
  std::string now;
  if (!prj || prj->file_name.empty() || !SavedForm(prj, now)) return;
  CleanMarks()[prj] = {now.size(), std::hash<std::string>()(now), prj->file_name};
}

void iMainWindow::MarkOpenedClean() {
  for (int i = 0; i < root_->projects.size; ++i) {
    auto* prj = static_cast<taProject*>(root_->projects.FastEl(i));
    if (!prj->file_name.empty() && !CleanMarks().count(prj)) MarkClean(prj);
  }
}

bool iMainWindow::IsUnsaved(taProject* prj) {
  if (!prj) return false;
  if (prj->file_name.empty()) return true;
  auto it = CleanMarks().find(prj);
  if (it != CleanMarks().end() && it->second.file == prj->file_name) {
    std::string now;
    return !SavedForm(prj, now) || now.size() != it->second.len || std::hash<std::string>()(now) != it->second.hash;
  }
  std::string on_disk;
  taString err;
  if (!taFiler::ReadFile(prj->file_name, on_disk, &err)) return true;
  // the check writes the project as a save would: what that save would report is not news
  taMsgCapture quiet;
  std::ostringstream now;
  if (!prj->Save_strm(now)) return true;
  return now.str() != on_disk;
}

void iMainWindow::fileClose() {
  taProject* prj = CurrentProject();
  if (!prj) return;
  if (IsUnsaved(prj) &&
      !taMisc::Confirm("Close the project " + prj->GetDisplayName() + "? Changes not saved are lost."))
    return;
  editor_->SetObject(nullptr);
  prog_panel_->SetProgram(nullptr);
  data_panel_->SetTable(nullptr);
  CleanMarks().erase(prj);
  root_->projects.RemoveEl_(prj);
  UpdateTitle();
}

void iMainWindow::helpAbout() { root_->About(); }

taString iMainWindow::ReferenceDir() {
  std::vector<taString> dirs{taMisc::app_dir + "/docs/reference"};
#ifdef KORVEX_REFERENCE_DIR
  dirs.push_back(KORVEX_REFERENCE_DIR);   // a build tree: the pages of its sources
#endif
  for (const taString& d : dirs)
    if (QFileInfo(toQ(d) + "/README.md").isFile()) return d;
  return taString();
}

void iMainWindow::helpReference() {
  const taString dir = ReferenceDir();
  if (dir.empty()) {
    taMisc::Error("Script Reference: the reference pages are not installed (looked in", taMisc::app_dir + "/docs/reference)");
    return;
  }
  auto* dlg = findChild<QDialog*>("ReferenceWindow");
  QTextBrowser* text = nullptr;
  if (!dlg) {
    dlg = new QDialog(this);
    dlg->setObjectName("ReferenceWindow");
    dlg->setWindowTitle("Script Reference");
    dlg->resize(900, 700);
    auto* lay = new QVBoxLayout(dlg);
    auto* bar = new QHBoxLayout;
    auto* back = new QPushButton("Back", dlg);
    auto* home = new QPushButton("Contents", dlg);
    bar->addWidget(back);
    bar->addWidget(home);
    bar->addStretch(1);
    lay->addLayout(bar);
    text = new QTextBrowser(dlg);
    text->setObjectName("ReferenceText");
    text->setOpenLinks(true);
    lay->addWidget(text, 1);
    connect(back, &QPushButton::clicked, text, &QTextBrowser::backward);
    connect(home, &QPushButton::clicked, text, [text, dir] {
      text->setSource(QUrl::fromLocalFile(toQ(dir) + "/README.md"), QTextDocument::MarkdownResource);
    });
  } else {
    text = dlg->findChild<QTextBrowser*>("ReferenceText");
  }
  // the page of the selected object's type when it has one, else the contents
  QString page = toQ(dir) + "/README.md";
  if (taBase* sel = browser_->SelectedObject()) {
    const QString own = toQ(dir) + "/" + toQ(sel->GetTypeDef()->name) + ".md";
    if (QFileInfo(own).isFile()) page = own;
  }
  text->setSource(QUrl::fromLocalFile(page), QTextDocument::MarkdownResource);
  dlg->show();
  dlg->raise();
}

void iMainWindow::closeEvent(QCloseEvent* e) {
  taString unsaved;
  for (int i = 0; i < root_->projects.size; ++i) {
    auto* prj = static_cast<taProject*>(root_->projects.FastEl(i));
    if (IsUnsaved(prj)) unsaved += (unsaved.empty() ? "" : ", ") + prj->GetDisplayName();
  }
  if (!unsaved.empty() &&
      !taMisc::Confirm("Quit " + taMisc::app_name + "? Changes not saved are lost (" + unsaved + ").")) {
    e->ignore();
    return;
  }
  e->accept();
}
