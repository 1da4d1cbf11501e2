// Views kept with their project: a network view, a grid and a graph saved and reopened come
// back as tabs with their settings; a view made before the window opened becomes a tab; a
// frame picked in the browser comes to the front.
#include "gui_fixture.h"

#include <QLabel>
#include <QTabWidget>
#include <QtTest/QtTest>

#include "DataTable.h"
#include "GraphTableView.h"
#include "GridTableView.h"
#include "NetView.h"
#include "Network.h"
#include "ProjectBase.h"
#include "T3Panel.h"
#include "TypeDef.h"
#include "DumpFile.h"
#include "taFiler.h"
#include "iT3Panel.h"
#include "taMsgSink.h"

#include <filesystem>
#include <unistd.h>

namespace {

using guitest::FindView;

struct SavedViewsTest : guitest::WindowFixture {
  bool IsTab(T3DataView* v) {
    T3Panel* fr = v ? v->GetFrame() : nullptr;
    return fr && fr->widget() && win->centerTabs()->indexOf(fr->widget()) >= 0;
  }
};

TEST_F(SavedViewsTest, ANetworkViewGridAndGraphComeBackWithTheirSettings) {
  auto* lp = static_cast<ProjectBase*>(win->NewProject(TypeDef::FindGlobalTypeName("LeabraProject"), "Kept", true));
  ASSERT_NE(lp, nullptr);
  auto* in = static_cast<DataTable*>(lp->data.FindLeafName_("StdInputData"));
  auto* epc = static_cast<DataTable*>(lp->data.FindLeafName_("EpochOutputData"));
  in->EnforceRows(2);
  ASSERT_NE(in->FindMakeGridView(), nullptr);
  ASSERT_NE(epc->FindMakeGraphView(), nullptr);
  auto* nv = FindView<NetView>(lp);
  auto* grid = FindView<GridTableView>(lp);
  auto* graph = FindView<GraphTableView>(lp);
  ASSERT_TRUE(nv && grid && graph);
  nv->net_text = false;
  grid->view_rows = 7;
  graph->line_width = 3.0f;

  const std::filesystem::path f = std::filesystem::path(::testing::TempDir()) / ("kept_" + std::to_string(getpid()) + ".proj");
  ASSERT_TRUE(win->SaveProject(lp, taString(f.string().c_str())));
  win->EditObject(nullptr);
  root->projects.RemoveEl(lp);
  QApplication::processEvents();

  taMsgCapture cap;
  ASSERT_TRUE(win->OpenProject(taString(f.string().c_str())));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  EXPECT_EQ(cap.warnings(), 0) << cap.Last();
  auto* again = static_cast<ProjectBase*>(root->projects.FastEl(root->projects.size - 1));
  nv = FindView<NetView>(again);
  grid = FindView<GridTableView>(again);
  graph = FindView<GraphTableView>(again);
  ASSERT_TRUE(nv && grid && graph);
  // bound to the reopened project's objects, built, with the settings they had
  EXPECT_EQ(nv->data(), again->networks.Leaf(0));
  EXPECT_EQ(grid->data(), again->data.FindLeafName_("StdInputData"));
  EXPECT_EQ(graph->data(), again->data.FindLeafName_("EpochOutputData"));
  EXPECT_FALSE(nv->net_text);
  EXPECT_EQ(grid->view_rows, 7);
  EXPECT_EQ(graph->line_width, 3.0f);
  EXPECT_GT(nv->children.size, 0);   // its layer views made again
  for (T3DataView* v : std::vector<T3DataView*>{nv, grid, graph}) EXPECT_TRUE(IsTab(v)) << v->GetTypeDef()->name;
  win->centerTabs()->setCurrentWidget(nv->GetFrame()->widget());
  QTest::qWait(80);
  // the network view's panel keeps its labels whole (it scrolls when it is narrow)
  int labels = 0;
  for (QLabel* l : nv->GetFrame()->widget()->findChildren<QLabel*>()) {
    if (!l->isVisible() || l->text().isEmpty()) continue;
    ++labels;
    EXPECT_GE(l->width(), l->minimumSizeHint().width()) << l->text().toStdString();
  }
  EXPECT_GT(labels, 10);
  EXPECT_TRUE(win->grab().save(QString::fromStdString(guitest::shot_dir + "/reopened_views.png")));

  // a file whose view names data that is not there (by a path of a megabyte): the view is
  // dropped with a warning that quotes the path's start and length
  std::string text;
  taString err;
  ASSERT_TRUE(taFiler::ReadFile(taString(f.string().c_str()), text, &err));
  const size_t at = text.find("data_path = \".networks");
  ASSERT_NE(at, std::string::npos) << text.substr(0, 400);
  text.replace(at, 23, "data_path = \".nowhere" + std::string(1 << 20, 'q'));
  auto* broken = static_cast<ProjectBase*>(root->projects.New(1, again->GetTypeDef()));
  {
    taMsgCapture bad;
    ASSERT_TRUE(DumpFile::LoadText(taString(text), broken, "broken.proj"));
    EXPECT_EQ(bad.errors(), 0) << bad.Last();
    EXPECT_EQ(bad.warnings(), 1) << bad.Last();
    EXPECT_TRUE(bad.Last().contains("was dropped")) << bad.Last().left(300);
    EXPECT_TRUE(bad.Last().contains("\".nowhereqqq")) << bad.Last().left(300);
    EXPECT_TRUE(bad.Last().contains("characters)")) << bad.Last().left(300);
    EXPECT_LT(bad.Last().length(), 400);
  }
  EXPECT_EQ(FindView<NetView>(broken), nullptr);
  EXPECT_NE(FindView<GraphTableView>(broken), nullptr);
  std::filesystem::remove(f);
}

TEST_F(SavedViewsTest, AViewMadeBeforeTheWindowIsATabAndAPickedFrameComesForward) {
  auto* dt = static_cast<DataTable*>(prj->data.New(1, DataTable::StatTypeDef()));
  dt->SetName("Made");
  dt->FindMakeCol("x", taBase::VT_FLOAT);
  dt->EnforceRows(3);
  // as a start-up script makes it: no window to show it in yet
  taiMisc::main_window = nullptr;
  ASSERT_NE(dt->FindMakeGridView(), nullptr);
  taiMisc::main_window = win;
  auto* grid = FindView<GridTableView>(prj);
  ASSERT_NE(grid, nullptr);
  EXPECT_FALSE(IsTab(grid));
  win->ShowFrames();
  EXPECT_TRUE(IsTab(grid));
  EXPECT_NE(win->centerTabs()->currentWidget(), grid->GetFrame()->widget());   // the panel stays in front
  ASSERT_TRUE(win->SelectObject(grid->GetFrame()));
  EXPECT_EQ(win->centerTabs()->currentWidget(), grid->GetFrame()->widget());
}

}  // namespace
