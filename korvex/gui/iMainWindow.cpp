#include "iMainWindow.h"
#include "ControlPanel.h"
#include "Program.h"
#include "iControlPanelEditor.h"
#include "iObjectBrowser.h"
#include "iProgramEditor.h"
#include "iPropertyEditor.h"
#include "iToolBoxDock.h"
#include "taMisc.h"
#include "taProject.h"
#include "taRootBase.h"
#include "taiMisc.h"
#include "taiQt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>

iMainWindow::iMainWindow(taRootBase* root, QWidget* parent) : QMainWindow(parent), root_(root) {
  setObjectName("iMainWindow");
  setWindowTitle(toQ(taMisc::app_name + " " + taMisc::version));
  setWindowIcon(QApplication::windowIcon());
  resize(1280, 800);
  QStyle* st = style();

  // the centre: the selected object's panel, and the program editor for programs
  tabs_ = new QTabWidget(this);
  editor_ = new iPropertyEditor(tabs_);
  prog_editor_ = new iProgramEditor(tabs_);
  prog_editor_->hide();   // a tab only while a program is edited
  panel_editor_ = new iControlPanelEditor(tabs_);
  panel_editor_->hide();  // a tab only while a control panel is selected
  tabs_->addTab(editor_, "Properties");
  setCentralWidget(tabs_);

  auto* bdock = new QDockWidget("Browser", this);
  bdock->setObjectName("BrowserDock");
  browser_ = new iObjectBrowser(bdock);
  bdock->setWidget(browser_);
  addDockWidget(Qt::LeftDockWidgetArea, bdock);
  toolbox_ = new iToolBoxDock(this);
  toolbox_->SetProgramEditor(prog_editor_);
  addDockWidget(Qt::RightDockWidgetArea, toolbox_);
  resizeDocks({bdock, toolbox_}, {360, 150}, Qt::Horizontal);

  // actions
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
  connect(a_apply, &QAction::triggered, editor_, [this] { editor_->Apply(); });
  auto* a_revert = new QAction(st->standardIcon(QStyle::SP_BrowserReload), "&Revert", this);
  connect(a_revert, &QAction::triggered, editor_, &iPropertyEditor::Revert);
  auto* a_about = new QAction("&About", this);
  connect(a_about, &QAction::triggered, this, &iMainWindow::helpAbout);

  QMenu* m_file = menuBar()->addMenu("&File");
  m_file->addAction(a_open);
  m_file->addAction(a_save);
  m_file->addAction(a_saveas);
  m_file->addAction(a_close);
  m_file->addSeparator();
  m_file->addAction(a_quit);
  QMenu* m_edit = menuBar()->addMenu("&Edit");
  m_edit->addAction(a_apply);
  m_edit->addAction(a_revert);
  QMenu* m_view = menuBar()->addMenu("&View");
  m_view->addAction(bdock->toggleViewAction());
  m_view->addAction(toolbox_->toggleViewAction());
  QMenu* m_help = menuBar()->addMenu("&Help");
  m_help->addAction(a_about);

  QToolBar* tb = addToolBar("Main");
  tb->setObjectName("MainToolBar");
  tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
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
}

void iMainWindow::EditObject(taBase* obj) {
  editor_->SetObject(obj);
  auto* prog = dynamic_cast<Program*>(obj);
  const int pi = tabs_->indexOf(prog_editor_);
  if (prog) {
    prog_editor_->SetProgram(prog);
    if (pi < 0) tabs_->addTab(prog_editor_, "Program");
  } else if (pi >= 0) {
    tabs_->removeTab(pi);
    prog_editor_->hide();
    prog_editor_->SetProgram(nullptr);
  }
  // an object chosen while a view's tab is in front: its panel comes forward
  if (QWidget* cur = tabs_->currentWidget(); obj && cur != editor_ && cur != prog_editor_)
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
  status_obj_->setText(obj ? toQ(obj->GetPathNames()) : QString());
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
  SelectObject(prj);
  statusBar()->showMessage(toQ("Opened " + fname), 5000);
  return true;
}

bool iMainWindow::SaveProject(taProject* prj, const taString& fname) {
  if (!prj) return false;
  taString f = fname.empty() ? prj->file_name : fname;
  if (f.empty()) return false;
  taMisc::Busy(true);
  const bool ok = prj->SaveAs(f);
  taMisc::Busy(false);
  if (ok) {
    prj->file_name = f;
    statusBar()->showMessage(toQ("Saved " + f), 5000);
  }
  return ok;
}

void iMainWindow::fileOpen() {
  QString f = QFileDialog::getOpenFileName(this, "Open Project", QString(), "Projects (*.proj *.proj.gz);;All files (*)");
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
  QString f = QFileDialog::getSaveFileName(this, "Save Project As", toQ(prj->file_name), "Projects (*.proj *.proj.gz)");
  if (!f.isEmpty()) SaveProject(prj, fromQ(f));
}

void iMainWindow::fileClose() {
  taProject* prj = CurrentProject();
  if (!prj) return;
  if (!taMisc::Confirm("Close the project " + prj->GetDisplayName() + "? Changes not saved are lost.")) return;
  editor_->SetObject(nullptr);
  prog_editor_->SetProgram(nullptr);
  root_->projects.RemoveEl_(prj);
}

void iMainWindow::helpAbout() { root_->About(); }

void iMainWindow::closeEvent(QCloseEvent* e) {
  if (root_->projects.size > 0 && !taMisc::Confirm("Quit " + taMisc::app_name + "? Projects not saved are lost.")) {
    e->ignore();
    return;
  }
  e->accept();
}
