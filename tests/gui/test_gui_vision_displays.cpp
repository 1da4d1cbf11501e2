// Filter displays of the vision objects open their view on the table they fill.
#include "gui_fixture.h"

#include "DataTable.h"
#include "DoGFilter.h"
#include "DoGRegionSpec.h"
#include "GaborFilter.h"
#include "taProject.h"

namespace {
// Fills a new analysis table through each display method of two filters and a region spec, then
// checks that the table got rows and that a graph or grid view of it, whichever the case names,
// can be found.
struct DisplayFixture : guitest::RootFixture {};
}  // namespace

TEST_F(DisplayFixture, KernelAndSpacingDisplaysOpenTheirViews) {
  struct Case { const char* what; bool graph; std::function<void(DataTable*)> show; };
  DoGFilter dog;
  dog.half_size = 3;
  dog.on_sigma = 1.0f;
  dog.off_sigma = 2.0f;
  dog.UpdateAfterEdit();
  GaborFilter gabor;
  DoGRegionSpec region;
  region.UpdateAfterEdit();
  const Case cases[] = {
      {"dog graph", true, [&](DataTable* t) { dog.GraphFilter(t); }},
      {"dog grid", false, [&](DataTable* t) { dog.GridFilter(t); }},
      {"gabor grid", false, [&](DataTable* t) { gabor.GridFilter(t); }},
      {"spacing", false, [&](DataTable* t) { region.PlotSpacing(t); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a table of its own, so rows or a view left by one display cannot satisfy the
    // checks of the next.
    DataTable* t = prj->GetNewAnalysisDataTable(c.what, false);
    ASSERT_NE(t, nullptr);
    c.show(t);
    EXPECT_GT(t->rows, 0);
    EXPECT_NE(c.graph ? t->FindGraphView() : t->FindGridView(), nullptr);
  }
}
