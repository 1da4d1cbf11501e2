#include "GraphTableView.h"
#include "T3GraphText.h"
#include "T3Node.h"
#include "T3NodeParent.h"
#include "T3Panel.h"
#include "T3Misc.h"
#include "DataTable.h"
#include "DataCol.h"

#include <Inventor/nodes/SoSeparator.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {
// line colours, distinct on white and in print
const iColor kLineColors[] = {{215, 25, 28}, {44, 123, 182}, {26, 150, 65}, {152, 78, 163},
                              {255, 127, 0}, {0, 170, 170}, {166, 86, 40}, {90, 90, 90}};

bool Flag(const DataCol* c, const char* key) { return c->HasUserData(key) && c->GetUserDataAsBool(key); }

bool IsScalarNum(const DataCol* c) { return c->isNumeric() && !c->isMatrix(); }

// the range of a column's values over the rows (NaN skipped), false when it has none
bool ColRange(const DataCol* c, int rows, double& lo, double& hi) {
  bool any = false;
  for (int r = 0; r < rows; ++r) {
    double v = c->GetValAsDouble(r);
    if (!std::isfinite(v)) continue;
    if (!any) lo = hi = v;
    else { lo = std::min(lo, v); hi = std::max(hi, v); }
    any = true;
  }
  return any;
}

void FixedRange(const DataCol* c, double& lo, double& hi) {
  if (c->HasUserData("MIN")) lo = c->GetUserData("MIN").toDouble();
  if (c->HasUserData("MAX")) hi = c->GetUserData("MAX").toDouble();
}

void Widen(double& lo, double& hi) {
  if (hi > lo) return;
  double d = std::fabs(lo) > 0 ? std::fabs(lo) * 0.1 : 0.5;
  lo -= d;
  hi += d;
}
}  // namespace

void GraphTableView::Initialize() {
  width = 1.6f;
  height = 1.0f;
  depth = 1.0f;
  line_width = 2.0f;
  max_plots = 8;
  point_rows = 60;
  font_size = 0.05f;
}

DataCol* GraphTableView::XCol() const {
  DataTable* dt = dataTable();
  if (!dt) return nullptr;
  for (DataCol* c : dt->data)
    if (IsScalarNum(c) && Flag(c, "X_AXIS")) return c;
  for (const char* nm : {"epoch", "Epoch"})
    if (DataCol* c = dt->FindColName(nm); c && IsScalarNum(c)) return c;
  for (DataCol* c : dt->data)
    if (IsScalarNum(c) && c->valtype == VT_INT && !Flag(c, "Z_AXIS")) return c;
  return nullptr;
}

DataCol* GraphTableView::ZCol() const {
  DataTable* dt = dataTable();
  if (!dt) return nullptr;
  for (DataCol* c : dt->data)
    if (IsScalarNum(c) && Flag(c, "Z_AXIS")) return c;
  return nullptr;
}

std::vector<DataCol*> GraphTableView::PlotCols() const {
  std::vector<DataCol*> out;
  DataTable* dt = dataTable();
  if (!dt) return out;
  std::map<int, DataCol*> chosen;
  for (DataCol* c : dt->data) {
    if (!IsScalarNum(c)) continue;
    for (int n = 1; n <= 64; ++n)
      if (Flag(c, ("PLOT_" + taString(n)).chars())) {
        chosen.emplace(n, c);
        break;
      }
  }
  if (!chosen.empty()) {
    for (auto& [n, c] : chosen) out.push_back(c);
    return out;
  }
  DataCol* x = XCol();
  DataCol* z = ZCol();
  for (DataCol* c : dt->data) {
    if (!IsScalarNum(c) || c == x || c == z) continue;
    if ((int)out.size() >= max_plots) break;
    out.push_back(c);
  }
  return out;
}

float GraphTableView::DataToViewX(float x) const {
  return x_max_ > x_min_ ? (float)((x - x_min_) / (x_max_ - x_min_)) * width : 0.0f;
}
float GraphTableView::DataToViewY(float y) const {
  return y_max_ > y_min_ ? (float)((y - y_min_) / (y_max_ - y_min_)) * height : 0.0f;
}

void GraphTableView::Draw(SoSeparator* sep) {
  T3Panel* fr = GetFrame();
  const iColor fg = fr ? fr->GetTextColor() : iColor(0, 0, 0);
  DataTable* dt = dataTable();
  if (!dt) {
    T3GraphText::AddText(sep, "(no table)", 0, 0, 0, font_size, T3GraphText::LEFT, fg);
    return;
  }
  const int rows = dt->rows;
  DataCol* xc = XCol();
  DataCol* zc = ZCol();
  std::vector<DataCol*> plots = PlotCols();

  // ranges
  double xlo = 0, xhi = std::max(1, rows - 1);
  if (xc && !ColRange(xc, rows, xlo, xhi)) { xlo = 0; xhi = 1; }
  if (xc) FixedRange(xc, xlo, xhi);
  Widen(xlo, xhi);
  double ylo = 0, yhi = 1;
  bool any = false;
  for (DataCol* c : plots) {
    double lo, hi;
    if (!ColRange(c, rows, lo, hi)) continue;
    if (!any) { ylo = lo; yhi = hi; }
    else { ylo = std::min(ylo, lo); yhi = std::max(yhi, hi); }
    any = true;
  }
  bool y_fixed = !plots.empty() && (plots[0]->HasUserData("MIN") || plots[0]->HasUserData("MAX"));
  if (!plots.empty()) FixedRange(plots[0], ylo, yhi);
  Widen(ylo, yhi);
  if (!y_fixed) {   // out to round numbers, so the top line is a labelled tick
    std::vector<double> t = T3GraphText::NiceTicks(ylo, yhi, 5);
    if (t.size() > 1) {
      double st = t[1] - t[0];
      ylo = std::floor(ylo / st + 1e-9) * st;
      yhi = std::ceil(yhi / st - 1e-9) * st;
    }
  }
  double zlo = 0, zhi = 1;
  if (zc && ColRange(zc, rows, zlo, zhi)) FixedRange(zc, zlo, zhi);
  x_min_ = (float)xlo; x_max_ = (float)xhi; y_min_ = (float)ylo; y_max_ = (float)yhi;
  auto zpos = [&](double z) { return zhi > zlo ? (float)(-(z - zlo) / (zhi - zlo) * depth) : 0.0f; };

  // axes, ticks, grid labels
  const float fs = font_size, tick = fs * 0.4f;
  T3GraphText::AddLines(sep, {0, height, 0, 0, 0, 0, width, 0, 0}, fg, 1.5f);
  std::vector<double> xt = T3GraphText::NiceTicks(xlo, xhi, 6);
  double xstep = xt.size() > 1 ? xt[1] - xt[0] : 1.0;
  for (double v : xt) {
    float x = DataToViewX((float)v);
    T3GraphText::AddLines(sep, {x, 0, 0, x, -tick, 0}, fg, 1.0f);
    T3GraphText::AddText(sep, T3GraphText::TickLabel(v, xstep), x, -tick - fs * 1.1f, 0, fs,
                         T3GraphText::CENTER, fg);
  }
  std::vector<double> yt = T3GraphText::NiceTicks(ylo, yhi, 5);
  double ystep = yt.size() > 1 ? yt[1] - yt[0] : 1.0;
  const iColor grid_col(220, 220, 220);
  for (double v : yt) {
    float y = DataToViewY((float)v);
    T3GraphText::AddLines(sep, {-tick, y, 0, 0, y, 0}, fg, 1.0f);
    if (y > 0.0f) T3GraphText::AddLines(sep, {0, y, -0.001f, width, y, -0.001f}, grid_col, 1.0f);
    T3GraphText::AddText(sep, T3GraphText::TickLabel(v, ystep), -tick * 2, y - fs * 0.35f, 0, fs,
                         T3GraphText::RIGHT, fg);
  }
  T3GraphText::AddText(sep, xc ? xc->name : taString("row"), width / 2, -tick - fs * 2.6f, 0, fs,
                       T3GraphText::CENTER, fg);
  T3GraphText::AddText(sep, dt->name, width / 2, height + fs * 0.8f, 0, fs * 1.2f,
                       T3GraphText::CENTER, fg);

  // lines (a break at a missing value, and per z value with a z axis)
  for (size_t p = 0; p < plots.size(); ++p) {
    const iColor col = kLineColors[p % (sizeof kLineColors / sizeof kLineColors[0])];
    DataCol* c = plots[p];
    std::vector<float> pts;
    std::vector<float> marks;
    double cur_z = 0;
    auto flush = [&] {
      if (pts.size() >= 6) T3GraphText::AddLines(sep, pts, col, line_width);
      else if (pts.size() == 3) marks.insert(marks.end(), pts.begin(), pts.end());
      pts.clear();
    };
    for (int r = 0; r < rows; ++r) {
      double y = c->GetValAsDouble(r);
      double x = xc ? xc->GetValAsDouble(r) : r;
      double z = zc ? zc->GetValAsDouble(r) : 0.0;
      if (zc && r > 0 && z != cur_z) flush();
      cur_z = z;
      if (!std::isfinite(y) || !std::isfinite(x)) {
        flush();
        continue;
      }
      // values beyond a fixed range are drawn at its edge
      double yc = std::min(std::max(y, ylo), yhi);
      float px = DataToViewX((float)x), py = DataToViewY((float)yc), pz = zpos(z);
      pts.insert(pts.end(), {px, py, pz});
      if (rows <= point_rows) marks.insert(marks.end(), {px, py, pz});
    }
    flush();
    T3GraphText::AddPoints(sep, marks, col, line_width + 4.0f);
    // legend entry
    float ly = height - fs * 1.6f * (float)p - fs * 0.5f;
    float lx = width + fs * 1.0f;
    T3GraphText::AddLines(sep, {lx, ly + fs * 0.35f, 0, lx + fs * 1.5f, ly + fs * 0.35f, 0}, col,
                          line_width + 1.0f);
    T3GraphText::AddText(sep, c->name, lx + fs * 2.0f, ly, 0, fs, T3GraphText::LEFT, fg);
  }
  if (plots.empty())
    T3GraphText::AddText(sep, "(no numeric column to plot)", width / 2, height / 2, 0, fs,
                         T3GraphText::CENTER, fg);
}

TA_TYPE_REG(GraphTableView, T3TableView, "a line graph of a table's columns against one column", "") {
  reg.Member(&GraphTableView::width, "width", "MIN_0.01", "width of the plot area (view units)");
  reg.Member(&GraphTableView::height, "height", "MIN_0.01", "height of the plot area (view units)");
  reg.Member(&GraphTableView::depth, "depth", "", "depth of the z axis (view units)");
  reg.Member(&GraphTableView::line_width, "line_width", "MIN_0.5", "width of the lines (pixels)");
  reg.Member(&GraphTableView::max_plots, "max_plots", "MIN_1", "columns plotted when none is chosen (PLOT_n)");
  reg.Member(&GraphTableView::point_rows, "point_rows", "", "rows up to which the points are marked");
  reg.Member(&GraphTableView::font_size, "font_size", "MIN_0.001", "height of the labels (view units)");
}
