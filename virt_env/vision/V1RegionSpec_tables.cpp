// V1RegionSpec: the stage outputs in the region's data table (columns made at Init, cells of
// the last row written after every step) and the kernel, stencil and spacing displays (grid
// views of tables; a point outside a stencil cell is not drawn).
#include "FilterDisplayTable.h"
#include "V1RegionSpec.h"
#include "taMath_float.h"
#include "taMatrixPtr.h"

#include <algorithm>

namespace {
// A dimension the matrix does not have reads as 0, so the shape checks below fail cleanly on an
// unmade output instead of asking for a missing dimension.
inline int D(const taMatrix& m, int i) { return m.dims() > i ? m.dim(i) : 0; }
// the float cell of the last row of a column, or null
inline float_Matrix* LastCell(DataCol* col, taMatrixPtr& held) {
  if (!col) return nullptr;
  // Row -1 is the last row. The caller owns held, which keeps the cell's matrix referenced while
  // the raw pointer is in use, so held must live as long as the pointer does.
  held = col->GetValAsMatrix(-1);
  // The cast also gives null when the column's cells are not float, so callers need only one null
  // test for no column, no row and wrong type.
  return dynamic_cast<float_Matrix*>(held ? held.ptr() : nullptr);
}
}  // namespace

DataTable* V1RegionSpec::OutTable_(DataTable* given, const char* fun) {
  // The region's own data_table wins, and the table passed in is used only when none is set.
  DataTable* dt = data_table.ptr() ? data_table.ptr() : given;
  TestError(!dt, fun, "the region has no data table -- set data_table");
  return dt;
}

bool V1RegionSpec::FourDimToTable_(DataTable* dt, float_Matrix* out, const taString& sufx, bool fmt_only, const char* fun) {
  // TestError hands back its condition, which lets it report and steer the return at once. The
  // null test comes first because the shape test reads through the pointer.
  if (TestError(!out || out->dims() != 4, fun, "the output", name + sufx, "is not made -- run Init first")) return false;
  int idx;
  DataCol* col = dt->FindMakeColName(name + sufx, idx, VT_FLOAT, 4, D(*out, 0), D(*out, 1), D(*out, 2), D(*out, 3));
  if (TestError(!col, fun, "could not make the column", name + sufx)) return false;
  // Making the column needs no row, so a format-only call ends here and works on an empty table.
  if (fmt_only) return true;
  return !TestError(!col->SetValAsMatrix(out, -1), fun, "the table has no row to write", name + sufx, "into");
}

// rows r0 .. r0 + n - 1 of a 4-D output into their own column
bool V1RegionSpec::RowsToTable_(DataTable* dt, float_Matrix* out, int r0, int n, const taString& sufx, bool fmt_only,
                                const char* fun) {
  // The output must reach row r0 + n - 1. With r0 = 1 and n = 2 it needs at least 3 rows in its
  // second dimension.
  if (TestError(!out || out->dims() != 4 || D(*out, 1) < r0 + n, fun, "the output for", name + sufx,
                "does not have its rows -- run Init first"))
    return false;
  const int A = D(*out, 0), X = D(*out, 2), Y = D(*out, 3);
  int idx;
  DataCol* col = dt->FindMakeColName(name + sufx, idx, VT_FLOAT, 4, A, n, X, Y);
  if (TestError(!col, fun, "could not make the column", name + sufx)) return false;
  if (fmt_only) return true;
  taMatrixPtr held;
  // Only part of the output is wanted, so the values are written straight into the cell rather
  // than handing over the whole matrix as FourDimToTable_ does.
  float_Matrix* cell = LastCell(col, held);
  if (TestError(!cell, fun, "the table has no row to write", name + sufx, "into")) return false;
  // Source row r0 + r lands in cell row r: with r0 = 2 and n = 3, rows 2, 3 and 4 become 0, 1 and
  // 2. The first index runs innermost because it varies fastest in storage.
  for (int y = 0; y < Y; ++y)
    for (int x = 0; x < X; ++x)
      for (int r = 0; r < n; ++r)
        for (int i = 0; i < A; ++i) cell->FastEl4d(i, r, x, y) = out->FastEl4d(i, r0 + r, x, y);
  return true;
}

bool V1RegionSpec::InitDataTable() {
  inherited::InitDataTable();
  DataTable* dt = data_table.ptr();
  if (!dt) return false;
  // These conditions mirror those in OutputsToTable_, so that what is laid out at Init is what
  // each step writes. A new stage has to be added in both places.
  if (OutSaveOk(v1s_save)) V1SOutputToTable(dt, true);
  if (square_group.on && OutSaveOk(sg_save)) V1SqGpOutputToTable(dt, true);
  if (v1c_specs.on && OutSaveOk(v1c_save)) V1COutputToTable(dt, true);
  if (si_specs.on && OutSaveOk(si_save)) SIOutputToTable(dt, true);
  if (opt_filters != OF_NONE && OutSaveOk(opt_save)) OptOutputToTable(dt, true);
  return true;
}

bool V1RegionSpec::OutputsToTable_() {
  DataTable* dt = data_table.ptr();
  // Having nowhere to save, or being told not to, counts as success because there is nothing to
  // do.
  if (!dt || save_mode == NONE_SAVE) return true;
  bool ok = true;
  // The call stands before "&& ok" in each of these lines, so a failure in one stage is remembered
  // without keeping the later stages from being written.
  if (OutSaveOk(v1s_save)) ok = V1SOutputToTable(dt, false) && ok;
  if (square_group.on && OutSaveOk(sg_save)) ok = V1SqGpOutputToTable(dt, false) && ok;
  if (v1c_specs.on && OutSaveOk(v1c_save)) ok = V1COutputToTable(dt, false) && ok;
  if (si_specs.on && OutSaveOk(si_save)) ok = SIOutputToTable(dt, false) && ok;
  if (opt_filters != OF_NONE && OutSaveOk(opt_save)) ok = OptOutputToTable(dt, false) && ok;
  return ok;
}

bool V1RegionSpec::V1SOutputToTable(DataTable* table, bool fmt_only) {
  DataTable* dt = OutTable_(table, "V1SOutputToTable");
  if (!dt) return false;
  // Left-eye motion outputs are saved only with two eyes and when motion is not restricted to the
  // right one.
  const bool bino = Binocular(), left_mot = bino && !v1s_motion.r_only;
  bool ok = V1SOutputToTable_impl(dt, &v1s_out_r, "_r", fmt_only);
  if (bino) ok = V1SOutputToTable_impl(dt, &v1s_out_l, "_l", fmt_only) && ok;
  ok = FourDimToTable_(dt, &v1pi_out_r, "_v1pi_r", fmt_only, "V1SOutputToTable") && ok;
  if (bino) ok = FourDimToTable_(dt, &v1pi_out_l, "_v1pi_l", fmt_only, "V1SOutputToTable") && ok;
  if (motion_frames > 1) {
    ok = V1MOutputToTable_impl(dt, &v1m_out_r, &v1m_maxout_r, &v1m_hist_r, &v1m_circ_r, "_r", fmt_only) && ok;
    if (left_mot) ok = V1MOutputToTable_impl(dt, &v1m_out_l, &v1m_maxout_l, &v1m_hist_l, &v1m_circ_l, "_l", fmt_only) && ok;
  }
  return ok;
}

bool V1RegionSpec::V1SOutputToTable_impl(DataTable* table, float_Matrix* out, const taString& col_sufx, bool fmt_only) {
  // In separate mode, rows 0 and 1 go to the "_v1s_bw" column and the other P - 2 rows to
  // "_v1s_clr". With P = 5 the second column holds source rows 2 to 4. A monochrome region keeps a
  // single column even when the flag is set.
  if ((v1s_save & SEP_MATRIX) && region.color == VisRegionParams::COLOR) {
    const int P = D(*out, 1);
    return RowsToTable_(table, out, 0, 2, "_v1s_bw" + col_sufx, fmt_only, "V1SOutputToTable") &&
           RowsToTable_(table, out, 2, P - 2, "_v1s_clr" + col_sufx, fmt_only, "V1SOutputToTable");
  }
  return FourDimToTable_(table, out, "_v1s" + col_sufx, fmt_only, "V1SOutputToTable");
}

bool V1RegionSpec::V1MOutputToTable_impl(DataTable* table, float_Matrix* out, float_Matrix* maxout, float_Matrix* hist,
                                         CircMatrix* circ, const taString& col_sufx, bool fmt_only) {
  bool ok = FourDimToTable_(table, out, "_v1m" + col_sufx, fmt_only, "V1MOutputToTable") &&
            FourDimToTable_(table, maxout, "_v1m_max" + col_sufx, fmt_only, "V1MOutputToTable");
  // The frame history is extra output for SAVE_DEBUG only. If either main column failed, the
  // history is not attempted.
  if (!ok || !(v1s_save & SAVE_DEBUG) || !hist || !circ) return ok;
  // the frames are copied from the history's storage (frame f is the f-th block of A*P*Sx*Sy)
  if (TestError(hist->dims() != 5, "V1MOutputToTable", "the motion history is not made -- run Init first")) return false;
  // Limited to the frames the circular index currently holds, so no slot outside its length is
  // looked up.
  const int n = std::min(motion_frames, circ->length);
  const int A = D(*hist, 0), P = D(*hist, 1), X = D(*hist, 2), Y = D(*hist, 3), fsz = A * P * X * Y;
  for (int k = 0; k < n; ++k) {
    const taString nm = name + "_v1m_hist" + col_sufx + "_m" + taString::format("%d", k);
    int idx;
    DataCol* col = table->FindMakeColName(nm, idx, VT_FLOAT, 4, A, P, X, Y);
    if (TestError(!col, "V1MOutputToTable", "could not make the column", nm)) return false;
    if (fmt_only) continue;
    taMatrixPtr held;
    float_Matrix* cell = LastCell(col, held);
    // The size test guards the raw copy below, which would run past the end of a cell of another
    // shape.
    if (TestError(!cell || cell->size != fsz, "V1MOutputToTable", "the table has no row to write", nm, "into"))
      return false;
    // CircIdx turns the logical frame k into its storage slot. With A = 4, P = 5 and X = Y = 10,
    // fsz is 2000 and slot 2 starts at element 4000. Widening to size_t before multiplying keeps
    // the offset from overflowing an int.
    const float* src = hist->el + std::size_t(circ->CircIdx(k)) * fsz;
    std::copy(src, src + fsz, cell->el);
  }
  return ok;
}

bool V1RegionSpec::V1SqGpOutputToTable(DataTable* table, bool fmt_only) {
  DataTable* dt = OutTable_(table, "V1SqGpOutputToTable");
  if (!dt) return false;
  const bool bino = Binocular(), left_mot = bino && !v1s_motion.r_only;
  // The outputs that apply are collected first, so one loop can write them all under the same
  // error handling. The eye and motion tests match those in V1SOutputToTable.
  std::vector<std::pair<float_Matrix*, const char*>> cols = {{&v1s_sg_out_r, "_v1s_sg_r"}};
  if (bino) cols.push_back({&v1s_sg_out_l, "_v1s_sg_l"});
  cols.push_back({&v1pi_sg_out_r, "_v1pi_sg_r"});
  if (bino) cols.push_back({&v1pi_sg_out_l, "_v1pi_sg_l"});
  if (motion_frames > 1) {
    cols.push_back({&v1m_sg_out_r, "_v1m_sg_r"});
    cols.push_back({&v1m_sg_maxout_r, "_v1m_max_sg_r"});
    if (left_mot) {
      cols.push_back({&v1m_sg_out_l, "_v1m_sg_l"});
      cols.push_back({&v1m_sg_maxout_l, "_v1m_max_sg_l"});
    }
  }
  bool ok = true;
  for (auto& [m, sfx] : cols) ok = FourDimToTable_(dt, m, sfx, fmt_only, "V1SqGpOutputToTable") && ok;
  return ok;
}

bool V1RegionSpec::V1COutputToTable(DataTable* table, bool fmt_only) {
  DataTable* dt = OutTable_(table, "V1COutputToTable");
  if (!dt) return false;
  bool ok = V1COutputToTable_impl(dt, &v1c_out_r, "_r", fmt_only);
  if (Binocular()) ok = V1COutputToTable_impl(dt, &v1c_out_l, "_l", fmt_only) && ok;
  return ok;
}

bool V1RegionSpec::V1COutputToTable_impl(DataTable* table, float_Matrix* out, const taString& col_sufx, bool fmt_only) {
  // Row 0 goes to the "_v1ls" column and rows 1 and 2 to "_v1es". The split needs end_stop on;
  // otherwise the output stays whole in "_v1c".
  if ((v1c_save & SEP_MATRIX) && v1c_specs.end_stop)
    return RowsToTable_(table, out, 0, 1, "_v1ls" + col_sufx, fmt_only, "V1COutputToTable") &&
           RowsToTable_(table, out, 1, 2, "_v1es" + col_sufx, fmt_only, "V1COutputToTable");
  return FourDimToTable_(table, out, "_v1c" + col_sufx, fmt_only, "V1COutputToTable");
}

bool V1RegionSpec::SIOutputToTable(DataTable* table, bool fmt_only) {
  DataTable* dt = OutTable_(table, "SIOutputToTable");
  if (!dt) return false;
  const bool bino = Binocular();
  // Ties each switch to its right and left outputs and their column suffixes, so a further kind
  // needs just one more entry here.
  struct Kind { bool on; float_Matrix *r, *l; const char *sr, *sl; };
  const Kind kinds[3] = {{si_specs.v1s, &si_v1s_out_r, &si_v1s_out_l, "_si_v1s_r", "_si_v1s_l"},
                         {si_specs.v1pi, &si_v1pi_out_r, &si_v1pi_out_l, "_si_v1pi_r", "_si_v1pi_l"},
                         {si_specs.v1c, &si_v1c_out_r, &si_v1c_out_l, "_si_v1c_r", "_si_v1c_l"}};
  bool ok = true;
  for (const Kind& k : kinds) {
    if (!k.on) continue;
    ok = FourDimToTable_(dt, k.r, k.sr, fmt_only, "SIOutputToTable") && ok;
    if (bino) ok = FourDimToTable_(dt, k.l, k.sl, fmt_only, "SIOutputToTable") && ok;
  }
  return ok;
}

bool V1RegionSpec::OptOutputToTable(DataTable* table, bool fmt_only) {
  DataTable* dt = OutTable_(table, "OptOutputToTable");
  // Without the ENERGY bit there is nothing to save, and the call succeeds as long as there is a
  // table.
  if (!dt || !(opt_filters & ENERGY)) return dt != nullptr;
  if (TestError(energy_out.dims() != 2, "OptOutputToTable", "the energy map is not made -- run Init first")) return false;
  int idx;
  DataCol* col = dt->FindMakeColName(name + "_energy", idx, VT_FLOAT, 2, D(energy_out, 0), D(energy_out, 1));
  if (TestError(!col, "OptOutputToTable", "could not make the column", name + "_energy")) return false;
  if (fmt_only) return true;
  return !TestError(!col->SetValAsMatrix(&energy_out, -1), "OptOutputToTable", "the table has no row to write into");
}

// ---------------------------------------------------------------- displays

void V1GaborSpec::GridFilters(float_Matrix& fltrs, DataTable* disp_data, bool reset) {
  // The filters are rendered anew into the caller's matrix, so the display shows the current
  // parameters and the earlier contents are overwritten.
  RenderFilters(fltrs);
  // Motion specs share this code; only the table name and the angle labels differ for them.
  const bool motion = dynamic_cast<V1MotionSpec*>(this) != nullptr;
  taBase* own = GetOwner();
  const taString nm = (own ? own->GetName() : taString()) + (motion ? "_V1Motion_GridFilters" : "_V1Gabor_GridFilters");
  DataTable* dt = FilterDisplayTable::Get(this, disp_data, nm, "V1GaborSpec::GridFilters");
  if (!dt) return;
  dt->StructUpdate(true);
  if (reset) dt->ResetData();
  int idx;
  DataCol* nc = dt->FindMakeColName("Name", idx, VT_STRING);
  DataCol* fc = dt->FindMakeColName("Filter", idx, VT_FLOAT, 2, size, size);
  // Scaling from -m to m puts zero in the middle of the range: values from -0.3 to 0.5 are shown
  // on -0.5 to 0.5.
  const float m = taMath_float::vec_abs_max(&fltrs);
  dt->SetUserData("N_ROWS", 4);
  dt->SetUserData("SCALE_MIN", -m);
  dt->SetUserData("SCALE_MAX", m);
  dt->SetUserData("BLOCK_HEIGHT", 0.0);
  const int ss = size * size;
  // The second test stops at the filters the matrix really holds, should that be fewer than
  // n_angles.
  for (int i = 0; i < n_angles && D(fltrs, 2) > i; ++i) {
    dt->AddBlankRow();
    taMatrixPtr held;
    float_Matrix* cell = LastCell(fc, held);
    // Filter i is a contiguous block of ss values. With size = 6, ss is 36 and filter 2 covers
    // elements 72 to 107.
    if (cell && cell->size == ss) std::copy(fltrs.el + i * ss, fltrs.el + (i + 1) * ss, cell->el);
    // With 4 angles the motion labels are 18, 36, 54 and 72, since 90 / 5 = 18, and the others are
    // 0, 45, 90 and 135. The division is in whole degrees, so other counts may round down.
    const int ang = motion ? (i + 1) * (90 / (n_angles + 1)) : i * (180 / std::max(n_angles, 1));
    nc->SetValAsString((motion ? "X-T Angle: " : "Angle: ") + taString::format("%d", ang), -1);
  }
  dt->StructUpdate(false);
  dt->FindMakeGridView(nullptr, true);
}

void V1RegionSpec::GridGaborFilters(DataTable* disp_data, int which_filters) {
  // A value other than 2 or 3 shows the first filter set.
  if (which_filters == 2) v1s_specs_2.GridFilters(v1s_gabor_filters_2, disp_data, true);
  else if (which_filters == 3) v1s_specs_3.GridFilters(v1s_gabor_filters_3, disp_data, true);
  else v1s_specs.GridFilters(v1s_gabor_filters, disp_data, true);
}

void V1RegionSpec::GridMotionGabors(DataTable* disp_data) { v1s_motion.GridFilters(v1m_gabor_filters, disp_data, true); }

void V1RegionSpec::GridV1Stencils(DataTable* disp_data) {
  // The stencils and weights read below have to be made for the current settings before they can
  // be drawn.
  Init();
  DataTable* dt = FilterDisplayTable::Get(this, disp_data, name + "_GridV1Stencils", "V1RegionSpec::GridV1Stencils");
  if (!dt) return;
  dt->StructUpdate(true);
  dt->Reset();
  dt->SetUserData("N_ROWS", 4);
  dt->SetUserData("BLOCK_HEIGHT", 0.0);
  dt->SetUserData("BLOCK_SPACE", 4.0);
  taVector2i cell(v1s_specs.size, v1s_specs.size);
  // One cell size serves every row, so it must hold the largest drawing. A filter size of 12, an 8
  // by 8 spat_rf and 5 motion frames give 12, and the margin below makes it 22 with its centre at
  // 11.
  cell.x = std::max(cell.x, si_specs.spat_rf.x);
  cell.y = std::max(cell.y, si_specs.spat_rf.y);
  if (motion_frames > 1) {
    cell.x = std::max(cell.x, motion_frames);
    cell.y = std::max(cell.y, motion_frames);
  }
  // Most drawings start at offset 5, so the margin of 10 leaves room for stencil coordinates down
  // to -5.
  cell.x += 10;
  cell.y += 10;
  const taVector2i c(cell.x / 2, cell.y / 2);
  int idx;
  DataCol* nc = dt->FindMakeColName("Name", idx, VT_STRING);
  nc->SetUserData("WIDTH", 24);
  DataCol* sc = dt->FindMakeColName("Stencil", idx, VT_FLOAT, 2, cell.x, cell.y);
  const int A = v1s_specs.n_angles;
  auto angle = [&](int i) { return taString::format("%d", i * (180 / std::max(A, 1))); };
  taMatrixPtr held;
  float_Matrix* m = nullptr;
  // Starts a new row and points m at its cell. The put calls that follow draw there until the next
  // row call, so the order of row and put matters.
  auto row = [&](const taString& nm) {
    dt->AddBlankRow();
    nc->SetValAsString(nm, -1);
    m = LastCell(sc, held);
  };
  // a point is drawn only when it lies inside the cell (WrapHalf leaves it as it is)
  auto put = [&](int x, int y, float v) -> bool {
    taVector2i p(x, y);
    // The result tells whether the point was drawn, which the end-stop rows use to decide about
    // the points that go with it.
    if (!m || p.WrapHalf(cell)) return false;
    if (p.x < 0 || p.y < 0 || p.x >= cell.x || p.y >= cell.y) return false;
    m->FastEl2d(p.x, p.y) = v;
    return true;
  };
  if (motion_frames > 1) {
    for (int i = 0; i < A; ++i)
      for (int t = 0; t < 2; ++t) {
        row("V1m ang:" + angle(i));
        for (int k = 0; k < motion_frames; ++k) {
          const int sx = v1m_stencils.FastEl4d(X, k, t, i), sy = v1m_stencils.FastEl4d(Y, k, t, i);
          // The value grows with the frame: with 5 frames, k = 1 gives 0.4 and k = 4 gives 1.
          // Points with no offset are marked -0.5 instead, so the origin stands out.
          put(c.x + sx, c.y + sy, sx == 0 && sy == 0 ? -0.5f : float(k + 1) / float(motion_frames));
        }
      }
  }
  if (square_group.sg_rf > 1) {
    const int_Matrix& st = square_group.sg_rf == 2 ? v1sg2_stencils : v1sg4_stencils;
    for (int i = 0; i < A; ++i) {
      row("V1C SubGp Ctrs: " + angle(i));
      // Draws a frame with sides at 4 and 9 around the 4 by 4 positions from 5 to 8, where stencil
      // offsets 0 to 3 land.
      for (int k = 4; k <= 9; ++k) {
        put(4, k, -0.5f);
        put(9, k, -0.5f);
        put(k, 4, -0.5f);
        put(k, 9, -0.5f);
      }
      // The number of points for an angle is stored in the third slot of its point 0. It is capped
      // by the stencil's own length so that the loop stays inside the matrix.
      const int n = std::min(st.FastEl3d(2, 0, i), D(st, 1));
      // Signs alternate so that neighbouring entries in the list can be told apart.
      for (int p = 0; p < n; ++p) put(5 + st.FastEl3d(X, p, i), 5 + st.FastEl3d(Y, p, i), p % 2 == 0 ? 1.0f : -1.0f);
    }
  }
  if (si_specs.spat_rf.x >= 2 || si_specs.spat_rf.y >= 2) {
    row("Spat Integ RF");
    // Both loops also stop at the size of the weights, in case spat_rf is larger.
    for (int l = 0; l < si_specs.spat_rf.y && l < D(si_weights, 1); ++l)
      for (int mm = 0; mm < si_specs.spat_rf.x && mm < D(si_weights, 0); ++mm) put(5 + mm, 5 + l, si_weights.FastEl2d(mm, l));
  }
  for (int i = 0; i < A; ++i) {
    row("V1C Len Sum Ang: " + angle(i));
    for (int p = 0; p < D(v1ls_stencils, 1); ++p)
      put(5 + v1ls_stencils.FastEl3d(X, p, i), 5 + v1ls_stencils.FastEl3d(Y, p, i), 1.0f);
  }
  auto es = [this](int xy, int pt, int ls, int dir, int i) {
    // Flat index into dimensions 2, 3, 2, 2 and angles, first index fastest. For xy = 1, pt = 2,
    // ls = 1, dir = 0, i = 1 the inner terms are 2, 5 and 17, giving element 35.
    return v1es_stencils.el[xy + 2 * (pt + 3 * (ls + 2 * (dir + 2 * i)))];
  };
  for (int i = 0; i < A; ++i)
    for (int t = 0; t < 2; ++t) {
      row("V1C End Stop Ang: " + angle(i) + " Dir: " + taString::format("%d", t));
      put(5, 5, 0.5f);
      // The three -1 points are drawn only if the +1 point fell inside the cell. Later points
      // overwrite earlier ones, including the 0.5 mark at the origin.
      if (put(5 + es(X, 0, 0, t, i), 5 + es(Y, 0, 0, t, i), 1.0f))
        for (int j = 0; j < 3; ++j) put(5 + es(X, j, 1, t, i), 5 + es(Y, j, 1, t, i), -1.0f);
    }
  dt->StructUpdate(false);
  dt->FindMakeGridView(nullptr, true);
}

void V1RegionSpec::PlotSpacing(DataTable* disp_data, bool reset) {
  DataTable* dt = FilterDisplayTable::Get(this, disp_data, name + "_V1_PlotSpacing", "V1RegionSpec::PlotSpacing");
  if (!dt) return;
  const taVector2i& rs = input_size.retina_size;
  dt->StructUpdate(true);
  if (reset) dt->Reset();
  int idx;
  DataCol* nc = dt->FindMakeColName("Name", idx, VT_STRING);
  nc->SetUserData("WIDTH", 8);
  dt->FindMakeColName("Spacing", idx, VT_FLOAT, 2, rs.x, rs.y);
  dt->SetUserData("N_ROWS", 1);
  dt->SetUserData("BLOCK_HEIGHT", 0.0);
  dt->SetUserData("BLOCK_SPACE", 20.0);
  // The casts keep the ratio from being cut to a whole number: a square retina gives 1.5, and 192
  // by 144 gives about 1.83.
  dt->SetUserData("WIDTH", double(float(rs.x) / float(rs.y) + 0.5f));
  dt->StructUpdate(false);
  dt->FindMakeGridView(nullptr, true);
}
