// What the window calls things: the title names the current project and its file; no two tabs share a name; Save As
// proposes the project's name in its folder; an edit's undo step names the object and the
// members it changed; a project just opened is clean.
#include "gui_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest/QtTest>

#include "Layer.h"
#include "Network.h"
#include "Program.h"
#include "ProjectBase.h"
#include "T3Panel.h"
#include "TypeDef.h"
#include "iMainWindow.h"
#include "iProgramPanel.h"
#include "iPropertyEditor.h"
#include "taMsgSink.h"
#include "taiWidget.h"
#include "iDataTablePanel.h"
#include "iMethodButtonMgr.h"
#include "ProgVar.h"

#include <QFontMetrics>
#include <QTableView>
#include <QTemporaryDir>

#include <filesystem>
#include <unistd.h>

namespace {
struct WindowTextsTest : guitest::LeabraProjectFixture {
  std::filesystem::path TempFile(const char* nm) {
    return std::filesystem::path(::testing::TempDir()) / (std::string(nm) + "_" + std::to_string(getpid()) + ".proj");
  }
};
}  // namespace

TEST_F(WindowTextsTest, TitleTabsAndSaveAsNameWhatTheUserHas) {
  // the title: the current project, then its file once saved
  ASSERT_TRUE(win->SelectObject(lp));
  EXPECT_TRUE(win->windowTitle().startsWith("Build - ")) << win->windowTitle().toStdString();
  const std::filesystem::path f = TempFile("titled");
  ASSERT_TRUE(win->SaveProject(lp, taString(f.string().c_str())));
  EXPECT_TRUE(win->windowTitle().startsWith(QString::fromStdString("Build (" + f.filename().string() + ") - ")))
      << win->windowTitle().toStdString();

  // Save As: the project's name in the folder of its file; without a file, in the current folder
  lp->SetName("Renamed");
  EXPECT_EQ(iMainWindow::SaveAsProposal(lp), taString((f.parent_path() / "Renamed.proj").string().c_str()));
  auto* fresh = static_cast<ProjectBase*>(win->NewProject(TypeDef::FindGlobalTypeName("BpProject"), "Fresh", false));
  ASSERT_NE(fresh, nullptr);
  // (the folder of the last file chosen, the working folder at first)
  const std::filesystem::path folder = taiMisc::FileFolder().toStdString();
  EXPECT_EQ(iMainWindow::SaveAsProposal(fresh), taString((folder / "Fresh.proj").string().c_str()));
  QString proposed;
  guitest::WhenModal("Save Project As", [&proposed](QWidget* dlg) {
    auto* fd = qobject_cast<QFileDialog*>(dlg);
    if (fd && !fd->selectedFiles().isEmpty()) proposed = fd->selectedFiles().first();
    dlg->close();
  });
  win->fileSaveAs();
  EXPECT_EQ(proposed.toStdString(), (folder / "Fresh.proj").string());

  // frames of one name (in two projects): two tab names
  ASSERT_NE(T3Panel::NewFrame(lp, "Views"), nullptr);
  ASSERT_NE(T3Panel::NewFrame(fresh, "Views"), nullptr);
  win->ShowFrames();
  QTabWidget* tabs = win->centerTabs();
  std::vector<QString> names;
  for (int i = 0; i < tabs->count(); ++i) names.push_back(tabs->tabText(i));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Views (2)"), names.end());
  std::filesystem::remove(f);
}

TEST_F(WindowTextsTest, AnEditsUndoStepNamesTheObjectAndItsMembers) {
  Layer* hid = net->FindLayer("Hidden");
  ASSERT_NE(hid, nullptr);
  ASSERT_TRUE(win->SelectObject(hid));
  QApplication::processEvents();
  ASSERT_TRUE(win->SelectObject(hid));
  iPropertyEditor* ed = win->editor();
  ASSERT_EQ(ed->Base(), hid);
  taiWidget* desc = ed->MemberWidget("desc");
  ASSERT_NE(desc, nullptr);
  const taString d = "the middle layer";
  desc->GetImage(&d);
  ed->Changed(desc);
  ASSERT_TRUE(ed->Apply());
  QApplication::processEvents();
  EXPECT_EQ(win->undoAction()->text().toStdString(), "&Undo Hidden: desc");

  // a program's variables
  auto* train = static_cast<Program*>(lp->programs.FindLeafName_("LeabraTrain"));
  ASSERT_TRUE(win->SelectObject(train));
  QApplication::processEvents();
  iProgramPanel* pp = win->programPanel();
  auto* max_ep = qobject_cast<QLineEdit*>(pp->VarEditor("max_epoch"));
  ASSERT_NE(max_ep, nullptr);
  max_ep->setText("7");
  emit max_ep->textEdited("7");
  ASSERT_TRUE(pp->Apply());
  QApplication::processEvents();
  EXPECT_EQ(win->undoAction()->text().toStdString(), "&Undo LeabraTrain: max_epoch");

  // many members: the first three, then "..."
  EXPECT_EQ(iPropertyEditor::UndoStepText("Hidden", {"a", "b", "c", "d"}), taString("Hidden: a, b, c, ..."));
}

TEST_F(WindowTextsTest, AProjectJustOpenedIsClean) {
  const std::filesystem::path f = TempFile("reopened");
  ASSERT_TRUE(win->SaveProject(lp, taString(f.string().c_str())));
  win->fileClose();
  QApplication::processEvents();
  ASSERT_EQ(root->projects.size, 1);   // the fixture's own
  ASSERT_TRUE(win->OpenProject(taString(f.string().c_str())));
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  auto* p = static_cast<taProject*>(root->projects.FastEl(root->projects.size - 1));
  EXPECT_FALSE(iMainWindow::IsUnsaved(p));
  // and a change after it is one
  p->desc = "changed";
  EXPECT_TRUE(iMainWindow::IsUnsaved(p));
  std::filesystem::remove(f);
}

// a variable or an element of a program, picked in the browser, keeps the program's tab
TEST_F(WindowTextsTest, TheProgramTabStaysWhileAPartOfItsProgramIsSelected) {
  auto* train = static_cast<Program*>(lp->programs.FindLeafName_("LeabraTrain"));
  ASSERT_NE(train, nullptr);
  ASSERT_TRUE(win->SelectObject(train));
  QTabWidget* tabs = win->centerTabs();
  ASSERT_GE(tabs->indexOf(win->programPanel()), 0);
  QApplication::processEvents();
  win->EditObject(train->vars.FastEl(0));   // as the browser does for a variable picked in it
  QApplication::processEvents();
  EXPECT_GE(tabs->indexOf(win->programPanel()), 0);
  EXPECT_EQ(win->programPanel()->program(), train);
  EXPECT_EQ(win->editor()->Base(), train->vars.FastEl(0));   // its own properties in front
  EXPECT_EQ(tabs->currentWidget(), win->editor());
  ASSERT_TRUE(win->SelectObject(net));
  QApplication::processEvents();
  EXPECT_LT(tabs->indexOf(win->programPanel()), 0);   // nothing of a program: no program tab
}

// file boxes start in the folder of the file last chosen, also for a method's file argument
TEST_F(WindowTextsTest, FileBoxesStartInTheFolderLastUsed) {
  QTemporaryDir dir;
  const QString chosen = dir.filePath("patterns.tsv");
  QString started;
  DataTable* dt = static_cast<DataTable*>(lp->data.FindLeafName_("StdInputData"));
  std::vector<Variant> args;
  taiMisc::FileChosen(chosen);
  guitest::WhenModal("ImportData", [&](QWidget* w) {
    started = qobject_cast<QFileDialog*>(w)->directory().absolutePath();
    static_cast<QDialog*>(w)->reject();
  });
  EXPECT_FALSE(iMethodButtonMgr::AskArgs(win, dt, dt->GetTypeDef()->FindMethodName("ImportData"), args));
  EXPECT_EQ(started, QFileInfo(chosen).absolutePath());
  auto* fresh = static_cast<ProjectBase*>(win->NewProject(TypeDef::FindGlobalTypeName("BpProject"), "Fresh", false));
  EXPECT_EQ(iMainWindow::SaveAsProposal(fresh), taString(QDir(dir.path()).filePath("Fresh.proj").toStdString()));
}

// a table's panel: its settings without the table's internals, its grid's numbers whole
TEST_F(WindowTextsTest, TheTablePanelHidesInternalsAndShowsNumbersWhole) {
  DataTable* dt = static_cast<DataTable*>(lp->data.FindLeafName_("StdInputData"));
  guitest::FillTask(dt, 19.574138f, 1.0f);
  QApplication::processEvents();   // the wizard's own selections first
  ASSERT_TRUE(win->SelectObject(dt));
  QApplication::processEvents();
  for (const char* m : {"data_flags", "rd_itr", "wr_itr"}) EXPECT_EQ(win->editor()->MemberWidget(m), nullptr) << m;
  QTableView* grid = win->dataPanel()->view();
  const QFontMetrics fm(grid->font());
  const int gc = win->dataPanel()->gridColumnOf("Input_5");
  ASSERT_GE(gc, 0);
  const QString text = grid->model()->data(grid->model()->index(0, gc)).toString();
  EXPECT_TRUE(text.startsWith("19.574")) << text.toStdString();
  EXPECT_GE(grid->columnWidth(gc), fm.horizontalAdvance(text) + 6);
  // a width the user set stays
  grid->setColumnWidth(gc, 300);
  dt->SetValAsFloatM(2.5f, "Input", 1, 1);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(grid->columnWidth(gc), 300);
  win->grab().save(QString::fromStdString(guitest::shot_dir + "/table_panel_numbers.png"));
}
