// V1RegionSpec: the stage outputs in the region's data table (columns made at Init, cells of
// the last row written after every step) and the kernel, stencil and spacing displays.
#include "V1RegionSpec.h"
#include "taMatrixPtr.h"

#include <algorithm>

namespace {
inline int D(const taMatrix& m, int i) { return m.dims() > i ? m.dim(i) : 0; }
// the float cell of the last row of a column, or null
inline float_Matrix* LastCell(DataCol* col, taMatrixPtr& held) {
  if (!col) return nullptr;
  held = col->GetValAsMatrix(-1);
  return dynamic_cast<float_Matrix*>(held ? held.ptr() : nullptr);
}
}  // namespace

DataTable* V1RegionSpec::OutTable_(DataTable* given, const char* fun) {
  DataTable* dt = data_table.ptr() ? data_table.ptr() : given;
  TestError(!dt, fun, "the region has no data table -- set data_table");
  return dt;
}

bool V1RegionSpec::FourDimToTable_(DataTable* dt, float_Matrix* out, const taString& sufx, bool fmt_only, const char* fun) {
  if (TestError(!out || out->dims() != 4, fun, "the output", name + sufx, "is not made -- run Init first")) return false;
  int idx;
  DataCol* col = dt->FindMakeColName(name + sufx, idx, VT_FLOAT, 4, D(*out, 0), D(*out, 1), D(*out, 2), D(*out, 3));
  if (TestError(!col, fun, "could not make the column", name + sufx)) return false;
  if (fmt_only) return true;
  return !TestError(!col->SetValAsMatrix(out, -1), fun, "the table has no row to write", name + sufx, "into");
}

// rows r0 .. r0 + n - 1 of a 4-D output into their own column
bool V1RegionSpec::RowsToTable_(DataTable* dt, float_Matrix* out, int r0, int n, const taString& sufx, bool fmt_only,
                                const char* fun) {
  if (TestError(!out || out->dims() != 4 || D(*out, 1) < r0 + n, fun, "the output for", name + sufx,
                "does not have its rows -- run Init first"))
    return false;
  const int A = D(*out, 0), X = D(*out, 2), Y = D(*out, 3);
  int idx;
  DataCol* col = dt->FindMakeColName(name + sufx, idx, VT_FLOAT, 4, A, n, X, Y);
  if (TestError(!col, fun, "could not make the column", name + sufx)) return false;
  if (fmt_only) return true;
  taMatrixPtr held;
  float_Matrix* cell = LastCell(col, held);
  if (TestError(!cell, fun, "the table has no row to write", name + sufx, "into")) return false;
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
  if (OutSaveOk(v1s_save)) V1SOutputToTable(dt, true);
  if (square_group.on && OutSaveOk(sg_save)) V1SqGpOutputToTable(dt, true);
  if (v1c_specs.on && OutSaveOk(v1c_save)) V1COutputToTable(dt, true);
  if (si_specs.on && OutSaveOk(si_save)) SIOutputToTable(dt, true);
  if (opt_filters != OF_NONE && OutSaveOk(opt_save)) OptOutputToTable(dt, true);
  return true;
}

bool V1RegionSpec::OutputsToTable_() {
  DataTable* dt = data_table.ptr();
  if (!dt || save_mode == NONE_SAVE) return true;
  bool ok = true;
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
  if (!ok || !(v1s_save & SAVE_DEBUG) || !hist || !circ) return ok;
  // the frames are copied from the history's storage (frame f is the f-th block of A*P*Sx*Sy)
  if (TestError(hist->dims() != 5, "V1MOutputToTable", "the motion history is not made -- run Init first")) return false;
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
    if (TestError(!cell || cell->size != fsz, "V1MOutputToTable", "the table has no row to write", nm, "into"))
      return false;
    const float* src = hist->el + std::size_t(circ->CircIdx(k)) * fsz;
    std::copy(src, src + fsz, cell->el);
  }
  return ok;
}

bool V1RegionSpec::V1SqGpOutputToTable(DataTable* table, bool fmt_only) {
  DataTable* dt = OutTable_(table, "V1SqGpOutputToTable");
  if (!dt) return false;
  const bool bino = Binocular(), left_mot = bino && !v1s_motion.r_only;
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
  if ((v1c_save & SEP_MATRIX) && v1c_specs.end_stop)
    return RowsToTable_(table, out, 0, 1, "_v1ls" + col_sufx, fmt_only, "V1COutputToTable") &&
           RowsToTable_(table, out, 1, 2, "_v1es" + col_sufx, fmt_only, "V1COutputToTable");
  return FourDimToTable_(table, out, "_v1c" + col_sufx, fmt_only, "V1COutputToTable");
}

bool V1RegionSpec::SIOutputToTable(DataTable* table, bool fmt_only) {
  DataTable* dt = OutTable_(table, "SIOutputToTable");
  if (!dt) return false;
  const bool bino = Binocular();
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
  if (!dt || !(opt_filters & ENERGY)) return dt != nullptr;
  if (TestError(energy_out.dims() != 2, "OptOutputToTable", "the energy map is not made -- run Init first")) return false;
  int idx;
  DataCol* col = dt->FindMakeColName(name + "_energy", idx, VT_FLOAT, 2, D(energy_out, 0), D(energy_out, 1));
  if (TestError(!col, "OptOutputToTable", "could not make the column", name + "_energy")) return false;
  if (fmt_only) return true;
  return !TestError(!col->SetValAsMatrix(&energy_out, -1), "OptOutputToTable", "the table has no row to write into");
}
