/*
 * Draws a table's columns as a line graph and keeps the view's panel told of changes. Each render
 * picks the x, z and line columns afresh from the view's choices or the table's user data, then
 * settles the axis ranges, then emits axes, lines and legend into the scene node. The ranges are
 * stored in members on the way, because the data-to-view mapping used for the ticks reads them. At
 * the end, a text of the choices and column names is compared with that of the last render, and a
 * signal goes out when they differ.
 */
#include "GraphTableView.h"
#include "T3GraphText.h"
#include "T3Node.h"
#include "T3NodeParent.h"
#include "T3Panel.h"
#include "T3Misc.h"
#include "DataTable.h"
#include "DataCol.h"
#include "iT3Panel.h"
#include "iViewPanelOfGraphTable.h"

#include <QTabWidget>

#include <Inventor/nodes/SoSeparator.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {
// A key that is absent counts as false, the same as one set to false.
bool Flag(const DataCol* c, const char* key) { return c->HasUserData(key) && c->GetUserDataAsBool(key); }

bool IsScalarNum(const DataCol* c) { return c->isNumeric() && !c->isMatrix(); }

// element cell of a row's value (a scalar column has the one, cell 0)
double CellVal(const DataCol* c, int row, int cell) {
  // A negative flat index means the row has no such element; it becomes NaN, which ColRange skips
  // and Draw treats as a break in the line.
  const int i = c->FlatIdx(row, cell);
  return i < 0 ? std::nan("") : c->AR()->SafeElAsDouble_Flat(i);
}

// the range of a column's values over the rows, every element of a matrix cell (NaN
// skipped), false when it has none
bool ColRange(const DataCol* c, int rows, double& lo, double& hi, int cells = 1) {
  bool any = false;
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < cells; ++k) {
      const double v = CellVal(c, r, k);
      if (!std::isfinite(v)) continue;
      // The first finite value sets both ends, so lo and hi stay untouched when there is none, and
      // callers must test the result before reading them.
      if (!any) lo = hi = v;
      else { lo = std::min(lo, v); hi = std::max(hi, v); }
      any = true;
    }
  return any;
}

// each end of lo..hi: the view's fixed end, else the column's "MIN" / "MAX", else the data;
// a view range whose min is not below its max fixes nothing, nor does an end that is no
// number (a file may hold anything)
void FixEnds(const GraphAxisBase& ax, const DataCol* c, double& lo, double& hi, bool& lo_fix, bool& hi_fix) {
  // Each end is judged alone, so a NaN min leaves a good max in force. When both are finite but
  // min is not below max, both are dropped and the column's MIN and MAX get their turn.
  const bool fmin = ax.fix_min && std::isfinite(ax.min), fmax = ax.fix_max && std::isfinite(ax.max);
  const bool bad = fmin && fmax && !(ax.min < ax.max);
  lo_fix = hi_fix = false;
  // Leaves v and its flag alone when there is no column (x is the row number, or no line is
  // drawn), no such key, or no finite number behind it.
  auto user = [&](const char* key, double& v, bool& fix) {
    if (!c || !c->HasUserData(key)) return;
    const double u = c->GetUserData(key).toDouble();
    if (std::isfinite(u)) { v = u; fix = true; }
  };
  if (fmin && !bad) { lo = ax.min; lo_fix = true; }
  else user("MIN", lo, lo_fix);
  if (fmax && !bad) { hi = ax.max; hi_fix = true; }
  else user("MAX", hi, hi_fix);
}

// an empty or reversed range opens up, moving the ends that are not fixed
void Widen(double& lo, double& hi, bool lo_fix, bool hi_fix) {
  // A usable range passes through unchanged. Otherwise the opening is a tenth of the end's size,
  // or 0.5 at zero: with lo fixed at 10 and hi at 4, d is 1 and hi becomes 12.
  if (hi > lo) return;
  double d = std::fabs(lo) > 0 ? std::fabs(lo) * 0.1 : 0.5;
  if (lo_fix && !hi_fix) { hi = lo + 2 * d; return; }
  if (hi_fix && !lo_fix) {
    d = std::fabs(hi) > 0 ? std::fabs(hi) * 0.1 : 0.5;
    lo = hi - 2 * d;
    return;
  }
  // Reached with both ends free or both fixed, and both move: 5..5 becomes 4.5..5.5. The result is
  // never empty for ordinary values, which the divisions by the span in Draw depend on.
  const double mid = (lo + hi) / 2;
  lo = mid - d;
  hi = mid + d;
}

// the part of the segment (x0, y0)-(x1, y1) inside the box, in place; false when none is
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double xmin, double xmax, double ymin, double ymax) {
  // Liang-Barsky clipping: the segment is x0 + t * dx, y0 + t * dy for t in 0..1, and each box
  // side narrows t0..t1. For x from -1 to 3 in a box 0..2, the left side gives t0 = 1/4 and the
  // right side t1 = 3/4, so x runs from 0 to 2.
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
  double t0 = 0.0, t1 = 1.0;
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side: either wholly outside it, or not limited by it. Handling it here also
    // avoids dividing by zero.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // Negative p means the segment enters across this side, so it can only raise t0; positive p
    // means it leaves, and can only lower t1. Once the two cross, nothing is left inside.
    if (p[i] < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  // The new start is held apart until x1 and y1 are computed from the old one. With t0 still 0 the
  // start comes back exactly as given, which Draw uses to tell that a line did not enter here.
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  x1 = x0 + t1 * dx;
  y1 = y0 + t1 * dy;
  x0 = ax;
  y0 = ay;
  return true;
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
  // Gives each plot its own standard colour, so lines differ before anyone picks colours.
  for (int n = 0; n < kPlots; ++n) {
    iColor c = GraphPlotView::DefaultColor(n);
    Plot(n)->color.Set(c.redf(), c.greenf(), c.bluef());
  }
}

GraphPlotView* GraphTableView::Plot(int n) {
  // The order here ties index n to plot_(n+1). Another plot needs a member, an entry here, a
  // larger kPlots and its own registration below.
  GraphPlotView* p[kPlots] = {&plot_1, &plot_2, &plot_3, &plot_4, &plot_5, &plot_6, &plot_7, &plot_8};
  return n >= 0 && n < kPlots ? p[n] : nullptr;
}
// The cast is only for sharing the lookup: the other overload changes nothing and just returns an
// address.
const GraphPlotView* GraphTableView::Plot(int n) const { return const_cast<GraphTableView*>(this)->Plot(n); }

bool GraphTableView::PlotsChosen() const {
  for (int n = 0; n < kPlots; ++n)
    if (!Plot(n)->col_name.empty()) return true;
  return false;
}

taString GraphTableView::ChoicesText() const {
  taString s;
  auto range = [&](const GraphAxisBase& a) {
    s += taString(a.fix_min) + " " + taString(a.min) + " " + taString(a.fix_max) + " " + taString(a.max) + ";";
  };
  // Every choice that should refresh the panel has to be in this text, since Draw notices changes
  // by comparing it.
  s += x_axis.col_name + " " + taString(x_axis.row_num) + ";";
  range(x_axis);
  range(y_axis);
  for (int n = 0; n < kPlots; ++n) {
    const GraphPlotView* p = Plot(n);
    s += p->col_name + " " + taString(p->on) + " " + taString(p->color.r) + " " + taString(p->color.g) + " " +
         taString(p->color.b) + " " + taString((int)p->line_style) + ";";
  }
  return s;
}

std::vector<DataCol*> GraphTableView::AxisCols() const {
  std::vector<DataCol*> out;
  if (DataTable* dt = dataTable())
    for (DataCol* c : dt->data)
      if (IsScalarNum(c)) out.push_back(c);
  return out;
}

std::vector<DataCol*> GraphTableView::PlotableCols() const {
  std::vector<DataCol*> out;
  if (DataTable* dt = dataTable())
    for (DataCol* c : dt->data)
      if (c->isNumeric()) out.push_back(c);
  return out;
}

int GraphTableView::CellLines(const DataCol* c) {
  // ColRange and the drawing loop both take their element count from here, so elements past the
  // limit neither show nor stretch the y range.
  return c->isMatrix() ? std::min(c->cell_size(), kMaxCellLines) : 1;
}

DataCol* GraphTableView::XCol() const {
  DataTable* dt = dataTable();
  if (!dt || x_axis.row_num) return nullptr;
  // A chosen column that is gone or holds no single number per row does not end the search; the
  // table's own rules below are tried next.
  if (!x_axis.col_name.empty())
    if (DataCol* c = dt->FindColName(x_axis.col_name); c && IsScalarNum(c)) return c;
  for (DataCol* c : dt->data)
    if (IsScalarNum(c) && Flag(c, "X_AXIS")) return c;
  for (const char* nm : {"epoch", "Epoch"})
    if (DataCol* c = dt->FindColName(nm); c && IsScalarNum(c)) return c;
  // The z column is passed over, as an int column that groups the rows would otherwise become x as
  // well.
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

std::vector<GraphTableView::Line> GraphTableView::Lines() const {
  std::vector<Line> out;
  DataTable* dt = dataTable();
  if (!dt) return out;
  // One named column is enough to switch off the table's rules, even if that column is missing or
  // its line is off; the result may then be empty.
  if (PlotsChosen()) {   // the view's own: a line whose column is not (or no more) there is left out
    for (int n = 0; n < kPlots; ++n) {
      const GraphPlotView* pv = Plot(n);
      if (!pv->on || pv->col_name.empty()) continue;
      if (DataCol* c = dt->FindColName(pv->col_name); c && c->isNumeric()) out.push_back({c, pv});
    }
    return out;
  }
  std::vector<DataCol*> cols;
  std::map<int, DataCol*> marked;
  for (DataCol* c : dt->data) {
    if (!c->isNumeric()) continue;
    // A column is taken once, at its lowest n. The map sorts by n, and emplace keeps the first
    // column in table order when two claim the same n.
    for (int n = 1; n <= 64; ++n)
      if (Flag(c, ("PLOT_" + taString(n)).chars())) {
        marked.emplace(n, c);
        break;
      }
  }
  if (!marked.empty()) {
    for (auto& m : marked) cols.push_back(m.second);
  } else {
    DataCol* x = XCol();
    DataCol* z = ZCol();
    for (DataCol* c : dt->data) {
      if (!c->isNumeric() || c == x || c == z) continue;
      // The cap applies only to this fallback; columns marked PLOT_n are all drawn.
      if ((int)cols.size() >= max_plots) break;
      cols.push_back(c);
    }
  }
  // Settings go by position, not by the n of the mark: a lone PLOT_3 column is drawn with plot_1.
  // Past eight they repeat, so the ninth line has plot_1 again.
  for (size_t i = 0; i < cols.size(); ++i) out.push_back({cols[i], Plot((int)(i % kPlots))});
  return out;
}

std::vector<DataCol*> GraphTableView::PlotCols() const {
  std::vector<DataCol*> out;
  for (const Line& l : Lines()) out.push_back(l.col);
  return out;
}

float GraphTableView::DataToViewX(float x) const {
  // Before the first render the range is the members' initial 0..1. With a range of 0..20 and a
  // width of 1.6, x = 5 lands at 0.4.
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
  std::vector<Line> lines = Lines();

  // ranges
  double xlo = 0, xhi = std::max(1, rows - 1);
  // A column without a finite value still needs a range to draw axes for, hence 0..1.
  if (xc && !ColRange(xc, rows, xlo, xhi)) { xlo = 0; xhi = 1; }
  bool xlo_fix, xhi_fix;
  FixEnds(x_axis, xc, xlo, xhi, xlo_fix, xhi_fix);
  Widen(xlo, xhi, xlo_fix, xhi_fix);
  double ylo = 0, yhi = 1;
  bool any = false;
  for (const Line& l : lines) {
    double lo, hi;
    // lo and hi are unset when this fails, so the column must be skipped before they are merged.
    if (!ColRange(l.col, rows, lo, hi, CellLines(l.col))) continue;
    if (!any) { ylo = lo; yhi = hi; }
    else { ylo = std::min(ylo, lo); yhi = std::max(yhi, hi); }
    any = true;
  }
  bool ylo_fix, yhi_fix;
  // The lines share one y axis, so only the first line's column can supply MIN and MAX.
  FixEnds(y_axis, lines.empty() ? nullptr : lines[0].col, ylo, yhi, ylo_fix, yhi_fix);
  Widen(ylo, yhi, ylo_fix, yhi_fix);
  if (!ylo_fix || !yhi_fix) {   // the free ends out to round numbers, so they are labelled ticks
    std::vector<double> t = T3GraphText::NiceTicks(ylo, yhi, 5);
    if (t.size() > 1) {
      double st = t[1] - t[0];
      // With a step of 0.2, 0.13..0.87 opens to 0..1. The 1e-9 keeps an end already on a tick in
      // place: 0.6 / 0.2 computes to just under 3, and floor alone would move it a whole step
      // down.
      if (!ylo_fix) ylo = std::floor(ylo / st + 1e-9) * st;
      if (!yhi_fix) yhi = std::ceil(yhi / st - 1e-9) * st;
    }
  }
  double zlo = 0, zhi = 1;
  if (zc && ColRange(zc, rows, zlo, zhi)) {
    if (zc->HasUserData("MIN")) zlo = zc->GetUserData("MIN").toDouble();
    if (zc->HasUserData("MAX")) zhi = zc->GetUserData("MAX").toDouble();
  }
  // Must come before the ticks, which are placed through DataToViewX and DataToViewY.
  x_min_ = (float)xlo; x_max_ = (float)xhi; y_min_ = (float)ylo; y_max_ = (float)yhi;
  // The lowest z lies in the plane of the axes and the highest at -depth; a single z value stays
  // at 0.
  auto zpos = [&](double z) { return zhi > zlo ? (float)(-(z - zlo) / (zhi - zlo) * depth) : 0.0f; };

  // axes, ticks, grid labels
  const float fs = font_size, tick = fs * 0.4f;
  T3GraphText::AddLines(sep, {0, height, 0, 0, 0, 0, width, 0, 0}, fg, 1.5f);
  std::vector<double> xt = T3GraphText::NiceTicks(xlo, xhi, 6);
  // The step goes to TickLabel with each value; with fewer than two ticks there is none to
  // measure, so 1 stands in.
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
    // Slightly behind the plane of the axes, so grid lines do not fight with data lines at z = 0.
    // The one at y = 0 is left out because the x axis is there.
    if (y > 0.0f) T3GraphText::AddLines(sep, {0, y, -0.001f, width, y, -0.001f}, grid_col, 1.0f);
    T3GraphText::AddText(sep, T3GraphText::TickLabel(v, ystep), -tick * 2, y - fs * 0.35f, 0, fs,
                         T3GraphText::RIGHT, fg);
  }
  T3GraphText::AddText(sep, xc ? xc->name : taString("row"), width / 2, -tick - fs * 2.6f, 0, fs,
                       T3GraphText::CENTER, fg);
  T3GraphText::AddText(sep, dt->name, width / 2, height + fs * 0.8f, 0, fs * 1.2f,
                       T3GraphText::CENTER, fg);

  // lines: broken at a missing value and per z value with a z axis, clipped to the plot
  // area (a fixed range cuts them where they leave it)
  const double x_span = xhi - xlo, y_span = yhi - ylo;
  // Rounding can put a point at the very end of the range a hair outside; without this slack it
  // would lose its mark or be clipped.
  const double ex = width * 1e-6, ey = height * 1e-6;   // the ends themselves are inside
  for (size_t p = 0; p < lines.size(); ++p) {
    const iColor col(lines[p].pv->color);
    const unsigned short pat = GraphPlotView::LinePattern(lines[p].pv->line_style);
    DataCol* c = lines[p].col;
    const int cells = CellLines(c);
    std::vector<float> strip;
    std::vector<float> marks;
    auto flush = [&] {
      // Six floats are two points, the least that makes a line. A single point left between breaks
      // would vanish, so it becomes a mark, unless the table is short enough that the row loop has
      // marked it already.
      if (strip.size() >= 6) T3GraphText::AddLines(sep, strip, col, line_width, false, pat);
      else if (strip.size() == 3 && rows > point_rows) marks.insert(marks.end(), strip.begin(), strip.end());
      strip.clear();
    };
    // a matrix column draws one line per element of its cell, each in the column's colour
    for (int k = 0; k < cells; ++k) {
      double cur_z = 0, px = 0, py = 0;
      bool have_prev = false;
      for (int r = 0; r < rows; ++r) {
        double y = CellVal(c, r, k);
        double x = xc ? xc->GetValAsDouble(r) : r;
        double z = zc ? zc->GetValAsDouble(r) : 0.0;
        // Only neighbouring rows are compared, so rows of one z value must be adjacent to be
        // joined. The first row has no earlier z to differ from.
        if (zc && r > 0 && z != cur_z) {
          flush();
          have_prev = false;
        }
        // Set before the missing value check, so a row without a value still counts as the start
        // of its z group.
        cur_z = z;
        if (!std::isfinite(y) || !std::isfinite(x)) {
          flush();
          have_prev = false;
          continue;
        }
        // Worked out in double from the local range rather than through DataToViewX, whose stored
        // ends are floats.
        const double vx = (x - xlo) / x_span * width, vy = (y - ylo) / y_span * height;
        const float pz = zpos(z);
        const bool inside = vx >= -ex && vx <= width + ex && vy >= -ey && vy <= height + ey;
        if (inside && rows <= point_rows) marks.insert(marks.end(), {(float)vx, (float)vy, pz});
        // The first point after a break has no segment yet. If it lies outside, the strip stays
        // empty and the next segment starts it where it enters the area.
        if (!have_prev) {
          if (inside) strip = {(float)vx, (float)vy, pz};
        } else {
          double a0 = px, b0 = py, a1 = vx, b1 = vy;
          if (ClipSegment(a0, b0, a1, b1, -ex, width + ex, -ey, height + ey)) {
            // A start moved by the clipping means the line came in from outside, so it must not be
            // joined to what was drawn before. Otherwise the strip already ends at this point and
            // only the new end is added.
            if (strip.empty() || a0 != px || b0 != py) {   // comes into the area here
              flush();
              strip = {(float)a0, (float)b0, pz};
            }
            strip.insert(strip.end(), {(float)a1, (float)b1, pz});
            if (a1 != vx || b1 != vy) flush();   // and leaves it
          } else {
            flush();
          }
        }
        // The unclipped point is kept, so the next segment has its true slope even when this one
        // lies outside.
        px = vx;
        py = vy;
        have_prev = true;
      }
      // Ends this element's line, or the next element's first point would be joined to it.
      flush();
    }
    T3GraphText::AddPoints(sep, marks, col, line_width + 4.0f);
    // legend entry
    float ly = height - fs * 1.6f * (float)p - fs * 0.5f;
    float lx = width + fs * 1.0f;
    T3GraphText::AddLines(sep, {lx, ly + fs * 0.35f, 0, lx + fs * 1.5f, ly + fs * 0.35f, 0}, col,
                          line_width + 1.0f, false, pat);
    // A matrix column's legend tells how many lines it has: " (8)" when all are drawn, " (first
    // 256 of 1024)" when the limit cuts them.
    taString lab = c->name;
    if (c->isMatrix())
      lab += cells < c->cell_size() ? " (first " + taString(cells) + " of " + taString(c->cell_size()) + ")"
                                    : " (" + taString(cells) + ")";
    T3GraphText::AddText(sep, lab, lx + fs * 2.0f, ly, 0, fs, T3GraphText::LEFT, fg);
  }
  if (lines.empty())
    T3GraphText::AddText(sep, "(no numeric column to plot)", width / 2, height / 2, 0, fs,
                         T3GraphText::CENTER, fg);

  // the panel lists the table's columns and shows the choices: it hears when they changed
  // (columns made by a monitor's Init, choices put back by an undo)
  taString seen = ChoicesText();
  // The [] mark makes a column that turns into a matrix count as a change, though its name is the
  // same.
  for (DataCol* ac : PlotableCols()) seen += ac->name + (ac->isMatrix() ? "[]\n" : "\n");
  if (seen != seen_) {
    // Stored before the signal, so a render set off by a listener finds nothing new and does not
    // signal again.
    seen_ = seen;
    SigEmitUpdated();
  }
}

void GraphTableView::OnWindowBind_impl(iT3Panel* vw) {
  if (!vw) return;
  bool have = false;
  // Binding again to the same window must not add a second panel, so the tabs are searched for one
  // that already shows this view. Panels of other graph views do not count.
  for (int i = 0; i < vw->panelTabs()->count() && !have; ++i)
    if (auto* p = qobject_cast<iViewPanelOfGraphTable*>(vw->panelTabs()->widget(i))) have = p->getDataView() == this;
  if (!have) {
    auto* pan = new iViewPanelOfGraphTable(this);
    pan->InitPanel();
    vw->RegisterPanel(pan);
  }
  inherited::OnWindowBind_impl(vw);
}

TA_TYPE_REG(GraphTableView, T3TableView, "a line graph of a table's columns against one column", "") {
  // The axis and plot settings are registered HIDDEN, as they are chosen in the view's own panel.
  reg.Member(&GraphTableView::x_axis, "x_axis", "HIDDEN", "the x column (or the row number) and the x range");
  reg.Member(&GraphTableView::y_axis, "y_axis", "HIDDEN", "the y range, shared by the lines");
  const char* plot_help = "a plotted line: its column, on or off, colour and line style";
  reg.Member(&GraphTableView::plot_1, "plot_1", "HIDDEN", plot_help);
  reg.Member(&GraphTableView::plot_2, "plot_2", "HIDDEN", plot_help);
  reg.Member(&GraphTableView::plot_3, "plot_3", "HIDDEN", plot_help);
  reg.Member(&GraphTableView::plot_4, "plot_4", "HIDDEN", plot_help);
  reg.Member(&GraphTableView::plot_5, "plot_5", "HIDDEN", plot_help);
  reg.Member(&GraphTableView::plot_6, "plot_6", "HIDDEN", plot_help);
  reg.Member(&GraphTableView::plot_7, "plot_7", "HIDDEN", plot_help);
  reg.Member(&GraphTableView::plot_8, "plot_8", "HIDDEN", plot_help);
  reg.Member(&GraphTableView::width, "width", "MIN_0.01", "width of the plot area (view units)");
  reg.Member(&GraphTableView::height, "height", "MIN_0.01", "height of the plot area (view units)");
  reg.Member(&GraphTableView::depth, "depth", "", "depth of the z axis (view units)");
  reg.Member(&GraphTableView::line_width, "line_width", "MIN_0.5", "width of the lines (pixels)");
  reg.Member(&GraphTableView::max_plots, "max_plots", "MIN_1", "lines drawn when neither the view nor the table chooses them (plot_n, PLOT_n)");
  reg.Member(&GraphTableView::point_rows, "point_rows", "", "rows up to which the points are marked");
  reg.Member(&GraphTableView::font_size, "font_size", "MIN_0.001", "height of the labels (view units)");
}
