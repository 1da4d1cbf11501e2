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
  EXPECT_EQ(iMainWindow::SaveAsProposal(fresh),
            taString((std::filesystem::current_path() / "Fresh.proj").string().c_str()));
  QString proposed;
  guitest::WhenModal("Save Project As", [&proposed](QWidget* dlg) {
    auto* fd = qobject_cast<QFileDialog*>(dlg);
    if (fd && !fd->selectedFiles().isEmpty()) proposed = fd->selectedFiles().first();
    dlg->close();
  });
  win->fileSaveAs();
  EXPECT_EQ(proposed.toStdString(), (std::filesystem::current_path() / "Fresh.proj").string());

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
