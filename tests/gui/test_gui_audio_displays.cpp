// The auditory processor's filter displays open their view on the table they fill.
#include "gui_fixture.h"

#include "AuditoryProc.h"
#include "DataTable.h"
#include "taProject.h"

namespace {
struct AudioDisplayFixture : guitest::RootFixture {};
}  // namespace

TEST_F(AudioDisplayFixture, MelFiltersAndGaborsOpenTheirViews) {
  AuditoryProc ap;
  ap.name = "aud";
  DataTable* mel = prj->GetNewAnalysisDataTable("mel", false);
  ap.PlotMelFilters(mel);
  EXPECT_EQ(mel->rows, 201);
  EXPECT_NE(mel->FindGraphView(), nullptr);
  DataTable* gab = prj->GetNewAnalysisDataTable("gabors", false);
  ap.GridGaborFilters(gab, 2);
  EXPECT_EQ(gab->rows, 7);
  EXPECT_NE(gab->FindGridView(), nullptr);
}
