// The graph view's panel in the window: the x axis and the plotted lines chosen there change
// what is drawn (checked on offscreen images) and come back with the reopened project; a
// range fixed there clips the axis; line colours and styles. And the grid of a table
// without rows shows its column headers.
#include "gui_fixture.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QtTest>

#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/actions/SoSearchAction.h>

#include "AuditoryProc.h"
#include "DataTable.h"
#include "GraphTableView.h"
#include "GridTableView.h"
#include "T3Node.h"
#include "T3ExaminerViewer.h"
#include "T3Panel.h"
#include "iDialogSink.h"
#include "iMessagePane.h"
#include "iT3Panel.h"
#include "iViewPanelOfGraphTable.h"
#include "taMsgSink.h"

#include <filesystem>
#include <unistd.h>

namespace {

using guitest::FindView;

// rows r = 0..9: epoch r, sse 0.5 r (rising), err 4.5 - 0.5 r (falling), sq r * r
DataTable* CurveTable(taProject* prj) {
  auto* dt = static_cast<DataTable*>(prj->data.New(1, DataTable::StatTypeDef()));
  dt->SetName("Curve");
  dt->FindMakeCol("epoch", taBase::VT_INT);
  for (const char* c : {"sse", "err", "sq"}) dt->FindMakeCol(c, taBase::VT_FLOAT);
  for (int r = 0; r < 10; ++r) {
    dt->AddBlankRow();
    dt->SetValAsInt(r, "epoch", -1);
    dt->SetValAsFloat(0.5f * r, "sse", -1);
    dt->SetValAsFloat(4.5f - 0.5f * r, "err", -1);
    dt->SetValAsFloat((float)(r * r), "sq", -1);
  }
  return dt;
}

bool Near(QRgb p, const iColor& c, int tol = 50) {
  return std::abs(qRed(p) - c.red()) <= tol && std::abs(qGreen(p) - c.green()) <= tol &&
         std::abs(qBlue(p) - c.blue()) <= tol;
}

struct GraphPanelTest : guitest::WindowFixture {
  // a flat camera on the plot area (0..1.6 x 0..1) with room for the labels
  static constexpr int W = 800, H = 600;
  static constexpr float cx = 0.9f, cy = 0.45f, ch = 1.5f;
  static void AimCamera(T3Panel* fr) {
    fr->camera_set = true;
    fr->camera_pos.Set(cx, cy, 5.0f);
    fr->camera_height = ch;
  }
  static QPoint ViewPixel(float vx, float vy) {
    float half_h = ch / 2, half_w = half_h * W / H;
    return QPoint((int)std::lround((vx - (cx - half_w)) / (2 * half_w) * W),
                  (int)std::lround(((cy + half_h) - vy) / (2 * half_h) * H));
  }
  static QPoint DataPixel(const GraphTableView* gv, float x, float y) {
    return ViewPixel(gv->DataToViewX(x), gv->DataToViewY(y));
  }
  // a pixel of that colour within 2 pixels of p
  static bool ColorNear(const QImage& img, QPoint p, const iColor& c) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        int x = p.x() + dx, y = p.y() + dy;
        if (x >= 0 && y >= 0 && x < img.width() && y < img.height() && Near(img.pixel(x, y), c)) return true;
      }
    return false;
  }
  // pixels of that colour in the rectangle
  static int CountNear(const QImage& img, QRect r, const iColor& c) {
    int n = 0;
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += Near(img.pixel(x, y), c, 30);
    return n;
  }
  static iColor LineColor(const GraphTableView* gv, int n) { return iColor(gv->Plot(n)->color); }
  static iViewPanelOfGraphTable* PanelOf(GraphTableView* gv) {
    T3Panel* fr = gv ? gv->GetFrame() : nullptr;
    return fr && fr->widget() ? fr->widget()->findChild<iViewPanelOfGraphTable*>() : nullptr;
  }
  QImage Shot(GraphTableView* gv, const char* nm) {
    QApplication::processEvents();
    QImage img = gv->GetFrame()->GetImage(W, H);
    img.save(QString::fromStdString(guitest::shot_dir + "/" + nm));
    return img;
  }
  void Settle() {
    QTest::qWait(30);
    QApplication::processEvents();
  }
  static void Choose(QComboBox* cb, const QString& text) {
    int i = cb->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    cb->setCurrentIndex(i);
    emit cb->activated(i);
  }
};

TEST_F(GraphPanelTest, TheXAxisAndLinesChosenInThePanelAreDrawnAndComeBackWithTheProject) {
  DataTable* dt = CurveTable(prj);
  auto* gv = static_cast<GraphTableView*>(dt->FindMakeGraphView());
  ASSERT_TRUE(gv);
  AimCamera(gv->GetFrame());
  win->centerTabs()->setCurrentWidget(gv->GetFrame()->widget());
  iViewPanelOfGraphTable* pan = PanelOf(gv);
  ASSERT_TRUE(pan);
  Settle();
  // the panel shows what the table's user data chose: epoch on x, the other columns plotted
  EXPECT_EQ(pan->cmbXCol->currentText(), "epoch");
  const char* auto_cols[] = {"sse", "err", "sq", "(none)"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pan->plots[i].col->currentText(), auto_cols[i]);
    EXPECT_EQ(pan->plots[i].on->isChecked(), i < 3);
  }
  EXPECT_FALSE(gv->PlotsChosen());
  const iColor red = LineColor(gv, 0), blue = LineColor(gv, 1);
  QImage before = Shot(gv, "graph_panel_auto.png");
  EXPECT_TRUE(ColorNear(before, DataPixel(gv, 6, 3.0f), red));    // sse rising
  EXPECT_TRUE(ColorNear(before, DataPixel(gv, 2, 3.5f), blue));   // err falling

  // switching sse off and leaving out sq: the view plots the err line alone
  pan->plots[0].on->click();
  Choose(pan->plots[2].col, "(none)");
  Settle();
  EXPECT_TRUE(gv->PlotsChosen());
  EXPECT_EQ(gv->plot_1.col_name, "sse");
  EXPECT_FALSE(gv->plot_1.on);
  EXPECT_EQ(gv->plot_2.col_name, "err");
  EXPECT_TRUE(gv->plot_2.on);
  EXPECT_EQ(gv->plot_3.col_name, "");
  ASSERT_EQ(gv->PlotCols().size(), 1u);
  EXPECT_EQ(gv->PlotCols()[0]->name, "err");
  QImage one = Shot(gv, "graph_panel_err_only.png");
  EXPECT_FALSE(ColorNear(one, DataPixel(gv, 6, 3.0f), red));
  EXPECT_TRUE(ColorNear(one, DataPixel(gv, 2, 3.5f), blue));

  // sq on the x axis: the err line's points move to x = r * r
  Choose(pan->cmbXCol, "sq");
  Settle();
  EXPECT_EQ(gv->x_axis.col_name, "sq");
  EXPECT_EQ(gv->XCol()->name, "sq");
  EXPECT_FLOAT_EQ(gv->XMax(), 81.0f);
  QImage moved = Shot(gv, "graph_panel_x_sq.png");
  EXPECT_TRUE(ColorNear(moved, DataPixel(gv, 25, 2.0f), blue));   // row 5 now at x = 25 ...
  EXPECT_FALSE(ColorNear(moved, ViewPixel(gv->width * 5 / 9, gv->DataToViewY(2.0f)), blue));   // ... not at 5/9

  // the row number: the x axis runs 0..9 again, labelled "row"
  Choose(pan->cmbXCol, "(row number)");
  Settle();
  EXPECT_TRUE(gv->x_axis.row_num);
  EXPECT_EQ(gv->XCol(), nullptr);
  EXPECT_FLOAT_EQ(gv->XMax(), 9.0f);
  Choose(pan->cmbXCol, "sq");
  Settle();

  // kept with the project: the reopened view draws the same and its panel shows the choices
  const std::filesystem::path f = std::filesystem::path(::testing::TempDir()) / ("graph_panel_" + std::to_string(getpid()) + ".proj");
  ASSERT_TRUE(win->SaveProject(prj, taString(f.string().c_str())));
  win->EditObject(nullptr);
  root->projects.RemoveEl(prj);
  prj = nullptr;
  QApplication::processEvents();
  taMsgCapture cap;
  ASSERT_TRUE(win->OpenProject(taString(f.string().c_str())));
  std::filesystem::remove(f);
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  auto* again = static_cast<taProject*>(root->projects.FastEl(root->projects.size - 1));
  gv = FindView<GraphTableView>(again);
  ASSERT_TRUE(gv);
  EXPECT_EQ(gv->x_axis.col_name, "sq");
  EXPECT_FALSE(gv->x_axis.row_num);
  EXPECT_FALSE(gv->plot_1.on);
  ASSERT_EQ(gv->PlotCols().size(), 1u);
  EXPECT_EQ(gv->PlotCols()[0]->name, "err");
  win->centerTabs()->setCurrentWidget(gv->GetFrame()->widget());
  Settle();
  pan = PanelOf(gv);
  ASSERT_TRUE(pan);
  EXPECT_EQ(pan->cmbXCol->currentText(), "sq");
  EXPECT_FALSE(pan->plots[0].on->isChecked());
  EXPECT_EQ(pan->plots[1].col->currentText(), "err");
  QImage reopened = Shot(gv, "graph_panel_reopened.png");
  EXPECT_TRUE(ColorNear(reopened, DataPixel(gv, 25, 2.0f), blue));
  EXPECT_FALSE(ColorNear(reopened, DataPixel(gv, 36, 3.0f), red));
  gv->GetFrame()->widget()->viewer()->viewAll();
  Settle();
  EXPECT_TRUE(win->grab().save(QString::fromStdString(guitest::shot_dir + "/graph_panel_window.png")));
}

TEST_F(GraphPanelTest, ARangeFixedInThePanelClipsTheAxisAndBadRangesAreRefused) {
  DataTable* dt = CurveTable(prj);
  auto* gv = static_cast<GraphTableView*>(dt->FindMakeGraphView());
  AimCamera(gv->GetFrame());
  iViewPanelOfGraphTable* pan = PanelOf(gv);
  ASSERT_TRUE(pan);
  Choose(pan->plots[1].col, "(none)");   // sse alone
  Choose(pan->plots[2].col, "(none)");
  Settle();
  ASSERT_EQ(gv->PlotCols().size(), 1u);
  const iColor red = LineColor(gv, 0);
  EXPECT_FLOAT_EQ(gv->YMax(), 5.0f);   // 4.5 out to the next tick

  // fixing the end starts from where it is drawn; a typed value applies with Return
  EXPECT_TRUE(pan->y_range.max->text().isEmpty());
  EXPECT_FALSE(pan->y_range.max->isEnabled());
  pan->y_range.fix_max->click();
  EXPECT_EQ(pan->y_range.max->text(), "5");
  Settle();
  EXPECT_TRUE(gv->y_axis.fix_max);
  pan->y_range.max->setText("2");
  emit pan->y_range.max->textEdited("2");
  emit pan->y_range.max->returnPressed();
  Settle();
  EXPECT_FLOAT_EQ(gv->y_axis.max, 2.0f);
  EXPECT_FLOAT_EQ(gv->YMax(), 2.0f);
  EXPECT_FLOAT_EQ(gv->YMin(), 0.0f);
  QImage img = Shot(gv, "graph_panel_y_clipped.png");
  EXPECT_TRUE(ColorNear(img, DataPixel(gv, 2, 1.0f), red));   // below the top: drawn
  EXPECT_TRUE(ColorNear(img, DataPixel(gv, 4, 2.0f), red));   // it leaves the area at the top
  // beyond it nothing: not above the area, nor flattened along its top edge
  const QPoint top_left = ViewPixel(0, gv->height), top_right = ViewPixel(gv->width, gv->height);
  EXPECT_EQ(CountNear(img, QRect(QPoint(top_left.x(), 0), QPoint(top_right.x(), top_left.y() - 5)), red), 0);   // past the end's mark
  EXPECT_FALSE(ColorNear(img, DataPixel(gv, 7, 2.0f), red));

  // an x range: the line starts at the left edge, nothing of it left of the axis
  pan->x_range.fix_min->click();
  pan->x_range.min->setText("3");
  pan->x_range.fix_max->click();
  pan->x_range.max->setText("6");
  emit pan->x_range.max->returnPressed();
  Settle();
  EXPECT_TRUE(gv->x_axis.fix_min && gv->x_axis.fix_max);
  EXPECT_FLOAT_EQ(gv->XMin(), 3.0f);
  EXPECT_FLOAT_EQ(gv->XMax(), 6.0f);
  img = Shot(gv, "graph_panel_x_clipped.png");
  EXPECT_TRUE(ColorNear(img, DataPixel(gv, 3.5f, 1.75f), red));
  const QPoint origin = ViewPixel(0, 0);
  EXPECT_EQ(CountNear(img, QRect(QPoint(0, 0), QPoint(origin.x() - 5, H - 1)), red), 0);

  // bad ends are refused with a message, and the axis keeps its range
  struct Bad { const char* min; const char* max; const char* says; } bad[] = {
      {"abc", "2", "the y axis's min \"abc\" is not a number"},
      {"3", "1", "the y axis's min 3 is not below its max 1"},
      {"1", "1", "is not below its max"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.min);
    taMsgCapture cap;
    if (!pan->y_range.fix_min->isChecked()) pan->y_range.fix_min->click();
    pan->y_range.min->setText(b.min);
    pan->y_range.max->setText(b.max);
    pan->Apply();
    EXPECT_TRUE(cap.Contains(b.says)) << cap.Last();
    EXPECT_FALSE(gv->y_axis.fix_min);
    EXPECT_FLOAT_EQ(gv->y_axis.max, 2.0f);
  }
  // unfixed, the end follows the data again
  pan->Revert();
  pan->y_range.fix_max->click();
  Settle();
  EXPECT_FALSE(gv->y_axis.fix_max);
  EXPECT_FLOAT_EQ(gv->YMax(), 5.0f);
  // each apply that changed the view is an undo step (the refused ones were none)
  EXPECT_EQ(prj->undo_mgr.UndoText(), "Graph Settings");
  ASSERT_TRUE(prj->undo_mgr.Undo());
  Settle();
  EXPECT_TRUE(gv->y_axis.fix_max);
  EXPECT_FLOAT_EQ(gv->y_axis.max, 2.0f);
  EXPECT_TRUE(pan->y_range.fix_max->isChecked());
  EXPECT_FLOAT_EQ(gv->YMax(), 2.0f);
  // an end that is no number (as a damaged file may hold) fixes nothing
  gv->y_axis.max = std::nanf("");
  gv->x_axis.min = INFINITY;
  gv->UpdateAfterEdit();
  Settle();
  ASSERT_FALSE(Shot(gv, "graph_panel_nan_range.png").isNull());
  EXPECT_FLOAT_EQ(gv->YMax(), 5.0f);
  EXPECT_FLOAT_EQ(gv->XMin(), 0.0f);
}

TEST_F(GraphPanelTest, ALinesColourAndStyleAreSetInThePanel) {
  DataTable* dt = CurveTable(prj);
  int idx;
  dt->FindMakeColName("flat", idx, taBase::VT_FLOAT);   // 1 all along: a horizontal line
  for (int r = 0; r < dt->rows; ++r) dt->SetValAsFloat(1.0f, "flat", r);
  auto* gv = static_cast<GraphTableView*>(dt->FindMakeGraphView());
  AimCamera(gv->GetFrame());
  iViewPanelOfGraphTable* pan = PanelOf(gv);
  ASSERT_TRUE(pan);
  for (int i : {1, 2, 3}) Choose(pan->plots[i].col, "(none)");
  Choose(pan->plots[0].col, "flat");
  Settle();
  ASSERT_EQ(gv->PlotCols().size(), 1u);
  EXPECT_EQ(gv->PlotCols()[0]->name, "flat");
  // the colour through the button's dialog
  guitest::WhenModal("Line 1 Colour", [](QWidget* w) {
    auto* dlg = qobject_cast<QColorDialog*>(w);
    ASSERT_TRUE(dlg);
    dlg->setCurrentColor(QColor(0, 160, 0));
    dlg->accept();
  });
  pan->plots[0].color->click();
  Settle();
  EXPECT_NEAR(gv->plot_1.color.g, 160 / 255.0f, 1e-3f);
  EXPECT_FLOAT_EQ(gv->plot_1.color.r, 0.0f);
  const iColor green(0, 160, 0);
  const QPoint a = DataPixel(gv, 1, 1.0f), b = DataPixel(gv, 8, 1.0f);
  auto along = [&](const QImage& img) { return CountNear(img, QRect(QPoint(a.x(), a.y() - 2), QPoint(b.x(), b.y() + 2)), green); };
  const int solid = along(Shot(gv, "graph_panel_green.png"));
  EXPECT_GT(solid, (b.x() - a.x()) * 3 / 2);   // the whole run, two pixels thick
  // dashed and dotted lines leave gaps along the same run
  for (const char* style : {"dashed", "dotted"}) {
    SCOPED_TRACE(style);
    Choose(pan->plots[0].style, style);
    Settle();
    EXPECT_EQ(gv->plot_1.line_style, style == std::string("dashed") ? GraphPlotView::DASHED : GraphPlotView::DOTTED);
    const int n = along(Shot(gv, (std::string("graph_panel_") + style + ".png").c_str()));
    EXPECT_GT(n, solid / 5);
    EXPECT_LT(n, solid * 3 / 4);
  }
  // a colour change while the lines follow the table keeps them following it
  for (int i : {0, 1, 2, 3}) Choose(pan->plots[i].col, "(none)");
  Settle();
  EXPECT_FALSE(gv->PlotsChosen());
  pan->setPlotColor(1, QColor(0, 0, 0));
  Settle();
  EXPECT_FALSE(gv->PlotsChosen());
  EXPECT_EQ(gv->PlotCols().size(), 4u);
  EXPECT_FLOAT_EQ(gv->plot_2.color.b, 0.0f);
}

TEST_F(GraphPanelTest, ColumnsATableGetsLaterShowInThePanelAndAreDrawn) {
  // as the standard epoch table: its columns come at the first Init, after the view was made
  auto* dt = static_cast<DataTable*>(prj->data.New(1, DataTable::StatTypeDef()));
  dt->SetName("EpochOut");
  auto* gv = static_cast<GraphTableView*>(dt->FindMakeGraphView());
  iViewPanelOfGraphTable* pan = PanelOf(gv);
  ASSERT_TRUE(pan);
  Settle();
  EXPECT_EQ(pan->cmbXCol->count(), 1);   // the row number only
  EXPECT_EQ(pan->plots[0].col->currentText(), "(none)");
  pan->y_range.fix_min->click();   // an apply before the columns come chooses no columns
  Settle();
  EXPECT_FALSE(gv->x_axis.chosen());
  EXPECT_FALSE(gv->PlotsChosen());
  dt->StructUpdate(true);
  dt->FindMakeCol("epoch", taBase::VT_INT);
  dt->FindMakeCol("avg_sse", taBase::VT_FLOAT);
  dt->StructUpdate(false);
  dt->AddBlankRow();
  Settle();
  ASSERT_FALSE(gv->GetFrame()->GetImage(200, 150).isNull());
  EXPECT_EQ(pan->cmbXCol->count(), 3);
  EXPECT_EQ(pan->cmbXCol->currentText(), "epoch");
  EXPECT_EQ(pan->plots[0].col->currentText(), "avg_sse");
  EXPECT_TRUE(pan->plots[0].on->isChecked());
  ASSERT_EQ(gv->PlotCols().size(), 1u);
}

// the mel filter bank's plot: one row per transform bin, the filters' weights in one matrix
// cell a row; each element of the cell is a line over the bins, so the filters are triangles
TEST_F(GraphPanelTest, AMatrixColumnDrawsALinePerElementOfItsCell) {
  AuditoryProc ap;
  ap.name = "aud";
  DataTable* mel = prj->GetNewAnalysisDataTable("mel", false);
  ap.PlotMelFilters(mel);
  const int n = ap.mel_fbank.n_filters;
  ASSERT_EQ(mel->rows, 201);
  auto* gv = static_cast<GraphTableView*>(mel->FindGraphView());
  ASSERT_TRUE(gv);
  win->centerTabs()->setCurrentWidget(gv->GetFrame()->widget());
  Settle();
  Shot(gv, "graph_mel_filters_frame.png");   // as the frame's own camera shows it, legend and all
  AimCamera(gv->GetFrame());
  ASSERT_EQ(gv->PlotCols().size(), 1u);
  EXPECT_EQ(gv->PlotCols()[0]->name, "Filters");
  EXPECT_EQ(GraphTableView::CellLines(gv->PlotCols()[0]), n);
  ASSERT_NE(gv->XCol(), nullptr);
  EXPECT_EQ(gv->XCol()->name, "Bin");
  const QImage img = Shot(gv, "graph_mel_filters.png");
  EXPECT_FLOAT_EQ(gv->YMin(), 0.0f);
  EXPECT_FLOAT_EQ(gv->YMax(), 1.0f);
  const iColor red = LineColor(gv, 0);
  // every filter peaks (weight 1) at its centre bin; halfway between two centres of the
  // wide upper filters the two lines cross at about 0.5, and nothing is drawn near the top
  for (int j = 0; j < n; ++j) {
    SCOPED_TRACE(j);
    EXPECT_TRUE(ColorNear(img, DataPixel(gv, (float)ap.mel_pts_bin.el[j + 1], 1.0f), red));
  }
  for (int j = n - 8; j < n - 1; ++j) {
    SCOPED_TRACE(j);
    const float mid = 0.5f * (ap.mel_pts_bin.el[j + 1] + ap.mel_pts_bin.el[j + 2]);
    EXPECT_FALSE(ColorNear(img, DataPixel(gv, mid, 0.95f), red));
    EXPECT_TRUE(ColorNear(img, DataPixel(gv, mid, 0.5f), red));
  }
  // the panel offers the matrix column for a line, not for the x axis, and drawing it from
  // the panel's own choice gives the same triangles
  iViewPanelOfGraphTable* pan = PanelOf(gv);
  ASSERT_TRUE(pan);
  EXPECT_EQ(pan->plots[0].col->currentText(), "Filters");
  EXPECT_LT(pan->cmbXCol->findText("Filters"), 0);
  pan->plots[0].on->click();   // the line off: the panel's choice, nothing drawn
  Settle();
  EXPECT_EQ(gv->plot_1.col_name, "Filters");
  EXPECT_TRUE(gv->PlotCols().empty());
  EXPECT_FALSE(ColorNear(Shot(gv, "graph_mel_filters_off.png"), DataPixel(gv, (float)ap.mel_pts_bin.el[n], 1.0f), red));
  pan->plots[0].on->click();
  Settle();
  ASSERT_EQ(gv->PlotCols().size(), 1u);
  const QImage chosen = Shot(gv, "graph_mel_filters_chosen.png");
  EXPECT_TRUE(ColorNear(chosen, DataPixel(gv, (float)ap.mel_pts_bin.el[n], 1.0f), red));
}

// the texts of a view's scene
std::vector<std::string> SceneTexts(T3DataView* v) {
  std::vector<std::string> out;
  SoSearchAction sa;
  sa.setType(SoAsciiText::getClassTypeId());
  sa.setInterest(SoSearchAction::ALL);
  sa.apply(v->node_so());
  for (int i = 0; i < sa.getPaths().getLength(); ++i) {
    auto* t = static_cast<SoAsciiText*>(sa.getPaths()[i]->getTail());
    for (int k = 0; k < t->string.getNum(); ++k) out.push_back(t->string[k].getString());
  }
  return out;
}

TEST_F(GraphPanelTest, AGridOfATableWithoutRowsShowsItsHeaders) {
  auto* dt = static_cast<DataTable*>(prj->data.New(1, DataTable::StatTypeDef()));
  dt->SetName("EpochOut");
  auto* gv = static_cast<GridTableView*>(dt->FindMakeGridView());
  ASSERT_TRUE(gv);
  T3Panel* fr = gv->GetFrame();
  // no columns yet (a monitor makes them at Init): the grid says so rather than a blank box
  QImage none = fr->GetImage(400, 200);
  ASSERT_FALSE(none.isNull());
  none.save(QString::fromStdString(guitest::shot_dir + "/grid_no_columns.png"));
  std::vector<std::string> texts = SceneTexts(gv);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "EpochOut: no columns"), texts.end());
  dt->FindMakeCol("epoch", taBase::VT_INT);
  dt->FindMakeCol("sse", taBase::VT_FLOAT);
  int idx;
  dt->FindMakeColName("act", idx, taBase::VT_FLOAT, 2, 3, 3);
  QImage img = fr->GetImage(600, 300);
  img.save(QString::fromStdString(guitest::shot_dir + "/grid_no_rows.png"));
  texts = SceneTexts(gv);
  for (const char* c : {"epoch", "sse", "act"}) EXPECT_NE(std::find(texts.begin(), texts.end(), c), texts.end()) << c;
  int dark = 0;   // the header's letters
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) dark += qGray(img.pixel(x, y)) < 100;
  EXPECT_GT(dark, 200);
}

}  // namespace

// the view's Snapshot: one box proposes a new file in the folder last used and the size
// that frames the plot; the picture holds the plot edge to edge, and the message pane says
// where it went
TEST_F(GraphPanelTest, SnapshotProposesANameAndASizeFramesThePlotAndSaysWhereItWrote) {
  DataTable* dt = CurveTable(prj);
  auto* gv = static_cast<GraphTableView*>(dt->FindMakeGraphView());
  ASSERT_TRUE(gv);
  T3Panel* fr = gv->GetFrame();
  win->centerTabs()->setCurrentWidget(fr->widget());
  Settle();
  QTemporaryDir dir;
  taiMisc::FileChosen(dir.filePath("earlier.proj"));
  T3ExaminerViewer* vw = fr->widget()->viewer();
  const QSize view = vw->renderSize();
  ASSERT_GT(view.height(), view.width() / 2) << "the view is not the tall one the plot leaves half empty";
  QToolButton* snap = nullptr;
  for (QToolButton* b : vw->findChildren<QToolButton*>())
    if (b->text() == "Snapshot") snap = b;
  ASSERT_TRUE(snap);
  const iColor bg = fr->GetBgColor();
  iDialogSink sink;   // as in a session: reports reach the message pane
  taMsgSink* prev = taMisc::GetMsgSink();
  taMisc::SetMsgSink(&sink);
  struct Case { const char* what; const char* file; bool view_size; };
  const Case cases[] = {
      {"the proposal taken", "Curve_Graph.png", false},
      {"the next one is numbered, at the view's size", "Curve_Graph_2.png", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int lines_before = win->messages()->count();
    QSize asked;
    int modals = 0;
    guitest::WhenModal("Snapshot", [&](QWidget* w) {
      ++modals;
      auto* file = w->findChild<QLineEdit*>("file");
      auto* wb = w->findChild<QSpinBox*>("width");
      auto* hb = w->findChild<QSpinBox*>("height");
      ASSERT_TRUE(file && wb && hb);
      EXPECT_EQ(file->text(), dir.filePath(c.file));
      // the view's width, and the height of the plot at that width
      EXPECT_EQ(wb->value(), view.width());
      EXPECT_LT(hb->value(), view.height() * 3 / 4);
      EXPECT_GT(hb->value(), view.width() / 3);
      if (!c.view_size) w->grab().save(QString::fromStdString(guitest::shot_dir + "/graph_snapshot_box.png"));
      if (c.view_size) w->findChild<QPushButton*>("view_size")->click();
      asked = QSize(wb->value(), hb->value());
      w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    snap->click();
    QApplication::processEvents();
    EXPECT_EQ(modals, 1) << "one box asks for the file and the size";
    QImage img(dir.filePath(c.file));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), asked);
    if (c.view_size) {
      EXPECT_EQ(asked, view);
    }
    img.save(QString::fromStdString(guitest::shot_dir + "/graph_snapshot_" + std::to_string(&c - cases) + ".png"));
    // the plot's extent: up to a small margin on every side when its own size was taken
    int x0 = img.width(), x1 = -1, y0 = img.height(), y1 = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (!Near(img.pixel(x, y), bg, 12)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_GT(x1, x0);
    EXPECT_GT(x0, 0);   // nothing cut at the edges
    EXPECT_GT(y0, 0);
    EXPECT_LT(x1, img.width() - 1);
    EXPECT_LT(y1, img.height() - 1);
    EXPECT_GT(x1 - x0, img.width() * 85 / 100);
    if (!c.view_size) {
      EXPECT_GT(y1 - y0, img.height() * 85 / 100);
    }
    const QString pane = win->messages()->text();
    EXPECT_GT(win->messages()->count(), lines_before);
    EXPECT_TRUE(pane.contains("was written to " + dir.filePath(c.file))) << pane.toStdString();
  }
  taMisc::SetMsgSink(prev);
}
