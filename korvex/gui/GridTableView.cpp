/*
 * Turns the last rows of a data table into Coin nodes, and redoes the whole layout at each Draw.
 * Column places and the row height are worked out first in text units, and one scaling transform,
 * added before the other nodes, fits the result to its box. The colour range must be settled
 * before the cells, since the blocks and the bar take their colours from it. Texts and lines go
 * straight into the scene, while block corners and colours are gathered and become a single face
 * set at the end. BlockGrid and BlockPos have to agree on the arrangement of a matrix cell.
 */
#include "GridTableView.h"
#include "T3GraphText.h"
#include "T3Node.h"
#include "T3NodeParent.h"
#include "T3Panel.h"
#include "T3Misc.h"
#include "DataTable.h"
#include "DataCol.h"

#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoFaceSet.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Text is not measured: widths are estimated from the character count, so a column name of 10
// characters takes 10 * 0.42 + 0.4 = 4.6 text units.
constexpr float kCharW = 0.42f;    // width of a character, text units
constexpr float kFont = 0.62f;     // text height, text units
constexpr float kHeader = 1.2f;    // header line
constexpr float kPad = 0.4f;

bool Flag(const taBase* o, const char* key) { return o->HasUserData(key) && o->GetUserDataAsBool(key); }

// A cell with three dimensions needs at least three planes to count as a picture; with fewer it is
// drawn as ordinary coloured blocks, even when flagged.
bool IsImageCol(const DataCol* c) {
  return c->isMatrix() && c->isNumeric() && Flag(c, "IMAGE") &&
         (c->cell_dims() == 2 || (c->cell_dims() == 3 && c->GetCellGeom(2) >= 3));
}

// where element k of a cell lies in its block grid (x right, y up), and the grid's size
void BlockGrid(const MatrixGeom& g, bool image, int& gx, int& gy) {
  const int n = g.dims();
  if (image) { gx = g.dim(0); gy = g.dim(1); return; }
  if (n <= 1) { gx = std::max(1, g.dim(0)); gy = 1; return; }
  if (n == 2) { gx = g.dim(0); gy = g.dim(1); return; }
  // The planes stand side by side with one empty column between them: a 4 x 3 x 2 cell gives 4 * 2
  // + 1 = 9 by 3.
  if (n == 3) { gx = g.dim(0) * g.dim(2) + g.dim(2) - 1; gy = g.dim(1); return; }
  if (n == 4) {
    // The inner matrices form an outer grid with a gap of one block both ways: 2 x 3 x 4 x 5 gives
    // 4 * 3 - 1 = 11 by 5 * 4 - 1 = 19.
    gx = g.dim(2) * (g.dim(0) + 1) - 1;
    gy = g.dim(3) * (g.dim(1) + 1) - 1;
    return;
  }
  // Above four dimensions no gaps are made; everything is stacked in lines of the first dimension.
  gx = g.dim(0);
  gy = g.Product() / std::max(1, g.dim(0));
}
void BlockPos(const MatrixGeom& g, int k, int& bx, int& by) {
  const int n = g.dims();
  const int d0 = std::max(1, g.dim(0)), d1 = std::max(1, g.dim(1));
  if (n <= 1) { bx = k; by = 0; return; }
  if (n == 2 || n > 4) { bx = k % d0; by = k / d0; return; }
  int x = k % d0, y = (k / d0) % d1, rest = k / (d0 * d1);
  if (n == 3) { bx = x + rest * (d0 + 1); by = y; return; }
  const int d2 = std::max(1, g.dim(2));
  bx = x + (rest % d2) * (d0 + 1);
  by = y + (rest / d2) * (d1 + 1);
}

// Four significant digits keep numbers short: 0.123456 becomes 0.1235 and 1234567 becomes
// 1.235e+06.
taString NumText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return taString(buf);
}
}  // namespace

void GridTableView::Initialize() {
  view_rows = 10;
  width = 0.0f;
  mat_max_blocks = 10;
  colorscale.auto_scale = true;
}

// The table's N_ROWS goes before view_rows, and a value below 1 counts as 1. The result never
// exceeds the rows there are: 20 asked of a table with 7 gives 7, and an empty table gives 0.
int GridTableView::ShownRows() const {
  DataTable* dt = dataTable();
  if (!dt) return 0;
  int n = dt->HasUserData("N_ROWS") ? dt->GetUserData("N_ROWS").toInt() : view_rows;
  if (n < 1) n = 1;
  return std::min(n, dt->rows);
}

// With 25 rows of which 10 show, the top one is row 15. Draw computes the same value for itself.
int GridTableView::FirstShownRow() const {
  DataTable* dt = dataTable();
  return dt ? dt->rows - ShownRows() : 0;
}

void GridTableView::Draw(SoSeparator* sep) {
  T3Panel* fr = GetFrame();
  const iColor fg = fr ? fr->GetTextColor() : iColor(0, 0, 0);
  DataTable* dt = dataTable();
  // This message is added before any scaling, so its size is in view units, unlike the texts
  // further down.
  if (!dt) {
    T3GraphText::AddText(sep, "(no table)", 0, 0, 0, 0.05f, T3GraphText::LEFT, fg);
    return;
  }
  const int nrows = ShownRows();
  first_row_ = dt->rows - nrows;
  const int ncols = dt->cols();

  // layout, in text units
  lay_.assign(ncols, ColLayout());
  float x = 0.0f, mat_h = 1.0f;
  bool any_mat = false;
  for (int c = 0; c < ncols; ++c) {
    DataCol* dc = dt->data.FastEl(c);
    ColLayout& L = lay_[c];
    L.x = x;
    float name_w = dc->name.length() * kCharW + kPad;
    if (dc->isMatrix()) {
      BlockGrid(dc->cell_geom, IsImageCol(dc), L.gx, L.gy);
      L.gx = std::max(1, L.gx);
      L.gy = std::max(1, L.gy);
      // The smallest of three limits: one text line per block, the permitted height, and a width
      // of 2.5 times that height. With mat_max_blocks 10, a 100 x 20 cell gets min(1, 0.5, 0.25) =
      // 0.25 and is 25 wide and 5 high.
      L.bs = std::min({1.0f, (float)mat_max_blocks / L.gy, 2.5f * mat_max_blocks / L.gx});
      L.w = std::max(L.gx * L.bs + kPad, name_w);
      // All rows share one height, so the tallest matrix cell of any column sets it; without
      // matrices it stays one text line.
      mat_h = std::max(mat_h, L.gy * L.bs);
      any_mat = any_mat || dc->isNumeric();
    } else {
      int chars;
      if (dc->HasUserData("WIDTH")) {
        chars = dc->GetUserData("WIDTH").toInt();
      } else {
        // Numbers get a fixed width, but text columns are measured over the shown rows only, from
        // 4 up to 24 characters, so their width can change as rows scroll by.
        chars = dc->isNumeric() ? 7 : 4;
        for (int r = first_row_; r < dt->rows && !dc->isNumeric(); ++r)
          chars = std::max(chars, std::min(24, dc->GetValAsString(r).length()));
      }
      L.w = std::max(std::max(chars, 1) * kCharW + kPad, name_w);
    }
    x += L.w;
  }
  // a table without columns yet (a monitor makes them at Init) says so in its header line
  const taString note = ncols == 0 ? dt->name + ": no columns" : taString();
  if (ncols == 0) x = note.length() * kCharW + kPad;
  // The lower bound keeps the division by total_w below well defined when there is next to nothing
  // to show.
  const float total_w = std::max(x, 1.0f);
  row_h_ = mat_h + 0.3f;
  const float bar_h = any_mat ? 1.6f : 0.0f;
  const float total_h = kHeader + nrows * row_h_ + bar_h;
  top_ = total_h;
  // the grid fits a box 1 high (and WIDTH wide, when given), from its lower left corner
  float box_w = dt->HasUserData("WIDTH") ? dt->GetUserData("WIDTH").toFloat() : width;
  // Height decides first, and a given box width can only shrink the grid further: 10 text rows are
  // 1.2 + 10 * 1.3 = 14.2 high, a scale of about 0.07, but a total width of 20 in a box 1 wide
  // lowers it to 0.05.
  scale_ = 1.0f / total_h;
  if (box_w > 0.0f) scale_ = std::min(scale_, box_w / total_w);
  auto* xf = new SoTransform;
  xf->scaleFactor.setValue(scale_, scale_, scale_);
  sep->addChild(xf);

  // colour range
  if (dt->HasUserData("SCALE_MIN") || dt->HasUserData("SCALE_MAX")) {
    // One of the two keys is enough to switch off the automatic range; the end not given keeps the
    // value the colour scale already holds.
    float mn = dt->HasUserData("SCALE_MIN") ? dt->GetUserData("SCALE_MIN").toFloat() : colorscale.min;
    float mx = dt->HasUserData("SCALE_MAX") ? dt->GetUserData("SCALE_MAX").toFloat() : colorscale.max;
    colorscale.SetMinMax(mn, mx);
  } else if (colorscale.auto_scale) {
    bool first = true;
    for (int c = 0; c < ncols; ++c) {
      DataCol* dc = dt->data.FastEl(c);
      // Images carry their own colours, so their values must not stretch the range of the other
      // matrices.
      if (!dc->isMatrix() || !dc->isNumeric() || IsImageCol(dc)) continue;
      const int cs = dc->cell_size();
      for (int r = first_row_; r < dt->rows; ++r)
        for (int k = 0; k < cs; ++k) {
          float v = dc->GetValAsFloatM(r, k);
          // A NaN or infinite value is passed over, else it would spoil the range for all the
          // blocks.
          if (!std::isfinite(v)) continue;
          if (first) colorscale.SetMinMax(v, v);
          else colorscale.UpdateMinMax(v);
          first = false;
        }
    }
    // No finite value was found, for instance with no rows or only images, so a plain range stands
    // in. Otherwise a range reaching both sides of 0 is made symmetric, while one such as 2 to 5
    // stays as it is.
    if (first) colorscale.SetMinMax(-1.0f, 1.0f);
    else if (colorscale.min < 0.0f && colorscale.max > 0.0f) colorscale.SymRange();
    // Equal ends would leave no range to spread the colours over: if all values are 3, it becomes
    // 2 to 4.
    if (!(colorscale.max > colorscale.min)) colorscale.SetMinMax(colorscale.min - 1.0f, colorscale.max + 1.0f);
  }
  const float block_ht = dt->HasUserData("BLOCK_HEIGHT") ? dt->GetUserData("BLOCK_HEIGHT").toFloat() : 0.0f;
  const float gap_pct = dt->HasUserData("BLOCK_SPACE") ? dt->GetUserData("BLOCK_SPACE").toFloat() : 8.0f;
  const bool val_text = Flag(dt, "MAT_VAL_TEXT");

  // header and grid lines
  const iColor line_col(170, 170, 170);
  // y points up, so the header is at the top and the rows are counted downwards from this line.
  const float y_head = total_h - kHeader;
  for (int c = 0; c < ncols; ++c)
    T3GraphText::AddText(sep, dt->data.FastEl(c)->name, lay_[c].x + kPad / 2, y_head + 0.35f, 0,
                         kFont, T3GraphText::LEFT, fg);
  if (ncols == 0) T3GraphText::AddText(sep, note, kPad / 2, y_head + 0.35f, 0, kFont, T3GraphText::LEFT, fg);
  const float y_bot = y_head - nrows * row_h_;
  T3GraphText::AddLines(sep, {0, total_h, 0, total_w, total_h, 0, total_w, y_bot, 0, 0, y_bot, 0}, line_col, 1.0f, true);
  for (int i = 0; i <= nrows; ++i) {
    float y = y_head - i * row_h_;
    T3GraphText::AddLines(sep, {0, y, 0, total_w, y, 0}, line_col, 1.0f);
  }
  // Starts at the second column because the outline already draws the left edge.
  for (int c = 1; c < ncols; ++c)
    T3GraphText::AddLines(sep, {lay_[c].x, total_h, 0, lay_[c].x, y_bot, 0}, line_col, 1.0f);

  // cells
  int nface = 0;   // all blocks go into one face set with a colour per face
  // Each face adds four points here and one colour to cols, in the same order. The face set built
  // at the end relies on that, so neither may be added without the other.
  std::vector<SbVec3f> pts;
  std::vector<SbColor> cols;
  for (int i = 0; i < nrows; ++i) {
    const int r = first_row_ + i;
    const float ry1 = y_head - i * row_h_, ry0 = ry1 - row_h_;
    for (int c = 0; c < ncols; ++c) {
      DataCol* dc = dt->data.FastEl(c);
      const ColLayout& L = lay_[c];
      if (!dc->isMatrix()) {
        taString txt = dc->isNumeric() ? NumText(dc->GetValAsDouble(r)) : dc->GetValAsString(r);
        // Uses the final column width, so a column widened by a long name also has room for longer
        // texts.
        int maxc = std::max(1, (int)((L.w - kPad) / kCharW));
        if (txt.length() > maxc) txt = txt.before(maxc);
        float ty = ry0 + row_h_ / 2 - kFont * 0.35f;
        if (dc->isNumeric()) T3GraphText::AddText(sep, txt, L.x + L.w - kPad / 2, ty, 0, kFont, T3GraphText::RIGHT, fg);
        else T3GraphText::AddText(sep, txt, L.x + kPad / 2, ty, 0, kFont, T3GraphText::LEFT, fg);
        continue;
      }
      const bool image = IsImageCol(dc);
      const float bx0 = L.x + (L.w - L.gx * L.bs) / 2;
      const float by0 = ry0 + (row_h_ - L.gy * L.bs) / 2;
      // The gap is split over both sides of a block, hence 200: at the default 8 percent each side
      // gives up 0.04 of the block size. The limit of 90 leaves a block at least a tenth of its
      // width.
      const float gap = L.bs * std::min(std::max(gap_pct, 0.0f), 90.0f) / 200.0f;
      const int nel = image ? L.gx * L.gy : dc->cell_size();
      // Elements in one colour plane. In a 16 x 8 colour image it is 128, so pixel 5 takes red,
      // green and blue from elements 5, 133 and 261.
      const int plane = dc->GetCellGeom(0) * dc->GetCellGeom(1);
      int max_len = 1;   // a text matrix: one text size for the whole cell, the longest fitting
      if (!dc->isNumeric())
        for (int k = 0; k < nel; ++k) max_len = std::max(max_len, dc->GetValAsStringM(r, k).length());
      // The last limit lets the longest text fill 90 percent of a block by the estimated character
      // width: 5 characters in a block of size 1 give about 0.27.
      const float txt_sz = std::min({kFont, L.bs * 0.6f, 0.9f * L.bs * kFont / (max_len * kCharW)});
      for (int k = 0; k < nel; ++k) {
        int px, py;
        if (image) { px = k % L.gx; py = k / L.gx; }
        else BlockPos(dc->cell_geom, k, px, py);
        const float x0 = bx0 + px * L.bs, y0 = by0 + py * L.bs;
        if (!dc->isNumeric()) {   // a text matrix: its values in the block places
          T3GraphText::AddText(sep, dc->GetValAsStringM(r, k), x0 + L.bs / 2,
                               y0 + (L.bs - txt_sz) / 2 + txt_sz * 0.15f, 0, txt_sz,
                               T3GraphText::CENTER, fg);
          continue;
        }
        SbColor col;
        float z = 0.0f;
        if (image) {
          if (dc->cell_dims() == 3) {
            col.setValue(dc->GetValAsFloatM(r, k), dc->GetValAsFloatM(r, k + plane), dc->GetValAsFloatM(r, k + 2 * plane));
          } else {
            float g = dc->GetValAsFloatM(r, k);
            col.setValue(g, g, g);
          }
          // Picture values outside 0 to 1 are cut off at the nearest end.
          for (int j = 0; j < 3; ++j) col[j] = std::min(std::max(col[j], 0.0f), 1.0f);
        } else {
          float v = dc->GetValAsFloatM(r, k), sc;
          iColor ic = colorscale.GetColor(v, sc);
          col.setValue(ic.redf(), ic.greenf(), ic.bluef());
          // sc is filled in by GetColor just above, so that call has to come first.
          z = block_ht * sc * L.bs;
          // Cells above 64 elements get no numbers: 8 x 8 still does, 9 x 8 does not. The text
          // lies slightly in front of its block so that the face does not cover it.
          if (val_text && nel <= 64)
            T3GraphText::AddText(sep, NumText(v), x0 + L.bs / 2, y0 + L.bs * 0.35f, z + 0.01f,
                                 std::min(kFont, L.bs * 0.35f), T3GraphText::CENTER,
                                 colorscale.GetContrastColor(v));
        }
        // Pixels of an image touch each other, with no gap.
        const float g = image ? 0.0f : gap;
        // The corners run counterclockwise from the lower left, as seen from the front.
        pts.push_back(SbVec3f(x0 + g, y0 + g, z));
        pts.push_back(SbVec3f(x0 + L.bs - g, y0 + g, z));
        pts.push_back(SbVec3f(x0 + L.bs - g, y0 + L.bs - g, z));
        pts.push_back(SbVec3f(x0 + g, y0 + L.bs - g, z));
        cols.push_back(col);
        ++nface;
      }
    }
  }

  // the colour bar with its range
  if (any_mat) {
    const int n = colorscale.GetChunks();
    // The bar is centred and at most 12 wide: a grid 30 wide gets a bar of 12 starting at 9. It
    // lies within the 1.6 that bar_h reserved under the rows.
    const float bw = std::min(total_w * 0.6f, 12.0f), bx = (total_w - bw) / 2, by = 0.3f, bh = 0.6f;
    for (int i = 0; i < n; ++i) {
      iColor ic = colorscale.GetColorIdx(i);
      // Each slice ends where the next begins, so the bar has no seams.
      float x0 = bx + bw * i / n, x1 = bx + bw * (i + 1) / n;
      pts.push_back(SbVec3f(x0, by, 0));
      pts.push_back(SbVec3f(x1, by, 0));
      pts.push_back(SbVec3f(x1, by + bh, 0));
      pts.push_back(SbVec3f(x0, by + bh, 0));
      cols.push_back(SbColor(ic.redf(), ic.greenf(), ic.bluef()));
      ++nface;
    }
    T3GraphText::AddText(sep, NumText(colorscale.min), bx - 0.3f, by + 0.05f, 0, kFont, T3GraphText::RIGHT, fg);
    T3GraphText::AddText(sep, NumText(colorscale.max), bx + bw + 0.3f, by + 0.05f, 0, kFont, T3GraphText::LEFT, fg);
  }
  if (nface > 0) {
    // A separator of its own keeps the colours and the per-face binding from reaching nodes added
    // later.
    auto* bsep = new SoSeparator;
    auto* co = new SoCoordinate3;
    auto* bc = new SoBaseColor;
    auto* mb = new SoMaterialBinding;
    mb->value = SoMaterialBinding::PER_FACE;
    auto* fs = new SoFaceSet;
    co->point.setValues(0, (int)pts.size(), pts.data());
    bc->rgb.setValues(0, (int)cols.size(), cols.data());
    // The field must have its full length before startEditing, which hands out a pointer to the
    // existing values; finishEditing then announces the change.
    fs->numVertices.setNum(nface);
    int32_t* nv = fs->numVertices.startEditing();
    for (int i = 0; i < nface; ++i) nv[i] = 4;
    fs->numVertices.finishEditing();
    bsep->addChild(bc);
    bsep->addChild(mb);
    bsep->addChild(co);
    bsep->addChild(fs);
    sep->addChild(bsep);
  }
}

TA_TYPE_REG(GridTableView, T3TableView, "a table as a grid: texts, and matrix cells as coloured blocks", "") {
  reg.Member(&GridTableView::view_rows, "view_rows", "MIN_1", "rows shown when the table does not say (N_ROWS)");
  reg.Member(&GridTableView::width, "width", "MIN_0", "width of the box the grid fits in (height 1) when the table does not say (WIDTH); 0: as wide as its content");
  // Draw reads no user data for this one, so the member alone sets the limit.
  reg.Member(&GridTableView::mat_max_blocks, "mat_max_blocks", "MIN_1", "a matrix cell is at most this many text lines high");
  reg.Member(&GridTableView::colorscale, "colorscale", "", "colours of matrix values");
}
