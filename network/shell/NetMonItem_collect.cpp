// NetMonItem value collection: turns the pointers bound by the scan into table cells. The
// per-row path does no name lookups: one indexed pointer read per value (a direct float
// load for connection values), the pre-processing steps, one store into the table.
//
// Aggregates take only the bound values: an unbound cell (a missing unit, an unconnected
// position) is left out instead of counting as 0, and a column with no bound value at all
// gets the empty value.

#include "NetMonItem.h"

#include "Connection.h"
#include "DataSelectSpec.h"
#include "taDataProc.h"
#include "taMath_double.h"
#include "taMath_float.h"
#include "taMatrixPtr.h"
#include "taMisc.h"
#include "float_Matrix.h"
#include "int_Matrix.h"

// Reads value i into val and runs the three pre-processing steps over it in order. Returns false
// for an index outside either array or an unbound cell, which lets the aggregation tell a missing
// value from a real 0.
bool NetMonItem::GetMonVal(int i, Variant& val) {
  if (i >= 0 && i < ptrs.size && i < val_members.size) {
    void* ptr = ptrs.FastEl(i);
    MemberDef* md = val_members.FastEl(i);
    if (ptr && md) {
      // A connection's pointer is already the address of the float itself, whereas other members
      // are read through the member definition from their object's base pointer.
      static TypeDef* con_td = Connection::StatTypeDef();
      if (md->owner_type && md->owner_type->InheritsFrom(con_td)) val = *static_cast<float*>(ptr);
      else val = md->GetValVar(ptr);
      pre_proc_1.EvaluateVar(val);
      pre_proc_2.EvaluateVar(val);
      pre_proc_3.EvaluateVar(val);
      return true;
    }
  }
  // Callers reuse one Variant across cells, so it must be cleared here; otherwise an unbound cell
  // would store the previous cell's value.
  val = Variant();
  return false;
}

// True when no step can alter a value, the condition for reading floats directly from memory and
// bypassing EvaluateVar.
bool NetMonItem::PreProcNone() const {
  return pre_proc_1.opr == SimpleMathSpec::NONE && pre_proc_2.opr == SimpleMathSpec::NONE &&
         pre_proc_3.opr == SimpleMathSpec::NONE;
}

// value i as a float read straight from memory: a connection value or a float member; false
// for an unbound cell or any other member type, which take the Variant path
bool NetMonItem::GetMonValFloat(int i, float& v, FloatReadCache& c) const {
  // No range check here: callers must have tested i against both ptrs and val_members. On false, v
  // is left unwritten.
  void* ptr = ptrs.FastEl(i);
  MemberDef* md = val_members.FastEl(i);
  if (!ptr || !md) return false;
  // Neighbouring cells often share one member definition, so the type tests rerun only when it
  // changes; c must start fresh or come from earlier calls of this method.
  if (md != c.md) {
    static TypeDef* con_td = Connection::StatTypeDef();
    c.md = md;
    c.con = md->owner_type && md->owner_type->InheritsFrom(con_td);
    c.flt = !c.con && md->type->kind == TypeDef::TK_FLOAT && !md->is_static;
  }
  if (c.con) v = *static_cast<const float*>(ptr);
  else if (c.flt) v = *static_cast<const float*>(md->GetOff(ptr));
  else return false;
  return true;
}

bool NetMonItem::GetMonVals_Float(int i, int n, taMatrix* mat) {
  // The type test has to pass before the cast below. A range that overruns the bound values is
  // also refused, and the caller's per-cell loop then writes empty values for the cells past the
  // end.
  if (!PreProcNone() || mat->GetTypeDef() != float_Matrix::StatTypeDef() || i < 0 ||
      i + n > ptrs.size || i + n > val_members.size)
    return false;
  float_Matrix* fm = static_cast<float_Matrix*>(mat);
  FloatReadCache c;
  Variant val;
  for (int k = 0; k < n; ++k) {
    // The matrix cell is passed by reference, so a direct read lands in place. Other cells go
    // through GetMonVal, whose empty Variant is still stored for an unbound one.
    if (GetMonValFloat(i + k, fm->FastEl_Flat(k), c)) continue;
    GetMonVal(i + k, val);
    fm->SetFmVar_Flat(val, k);
  }
  return true;
}

void NetMonItem::GetMonVals(DataTable* dt) {
  if (!dt || variable.empty()) return;
  if (computed) {
    if (data_agg) GetMonVals_DataAgg(dt);
    return;
  }
  if (AggSet()) {
    GetMonVals_Agg(dt);
    return;
  }
  const int row = dt->wr_itr;
  // Runs through ptrs in step with the columns: a matrix column takes as many values as its
  // geometry has cells, a scalar takes one. With a 2x3 matrix followed by a scalar, the matrix
  // uses values 0 to 5 and the scalar reads value 6.
  int mon_idx = 0;
  Variant val;
  for (int j = 0; j < val_specs.size; ++j) {
    DataColSpec* cs = val_specs.FastEl(j);
    if (cs->is_matrix) {
      const int n = cs->cell_geom.Product();
      taMatrixPtr mat(cs->col_num >= 0 ? dt->GetValAsMatrix(cs->col_num, row) : nullptr);
      if (mat && !GetMonVals_Float(mon_idx, n, mat.ptr())) {
        for (int k = 0; k < n; ++k) {
          GetMonVal(mon_idx + k, val);
          mat->SetFmVar_Flat(val, k);
        }
      }
      mon_idx += n;   // a column that cannot be fetched still uses up its values
    } else {
      GetMonVal(mon_idx++, val);
      if (cs->col_num >= 0) dt->SetData(val, cs->col_num);
    }
  }
}

// Walks the raw shapes in agg_specs to consume the bound values and writes each result to the
// val_specs entry at the same index, hence the equal-size check. Matrix shapes are reduced to one
// number; scalars are copied without aggregation.
void NetMonItem::GetMonVals_Agg(DataTable* dt) {
  if (!dt || variable.empty() || computed) return;
  if (TestError(val_specs.size != agg_specs.size, "GetMonVals_Agg",
                "internal error: agg_specs.size != val_specs.size! -- report as bug!"))
    return;
  int mon_idx = 0;
  Variant val;
  for (int j = 0; j < agg_specs.size; ++j) {
    DataColSpec* as = agg_specs.FastEl(j);
    DataColSpec* vs = val_specs.FastEl(j);
    if (as->is_matrix) {
      const int n = as->cell_geom.Product();
      // only the bound values: empty cells must not pull a mean or a minimum towards 0
      agg_scratch.SetGeom(1, n > 0 ? n : 0);
      // nb counts the values kept and is also the next free slot. For three cells holding 2,
      // unbound and 4, the scratch ends as 2, 4 with nb = 2, so a mean gives 3 and not 2.
      int nb = 0;
      const bool fast = PreProcNone() && mon_idx >= 0 && mon_idx + n <= ptrs.size && mon_idx + n <= val_members.size;
      FloatReadCache c;
      for (int k = 0; k < n; ++k) {
        if (fast && GetMonValFloat(mon_idx + k, agg_scratch.FastEl_Flat(nb), c)) ++nb;
        else if (GetMonVal(mon_idx + k, val)) agg_scratch.SetFmVar_Flat(val, nb++);
      }
      mon_idx += n;
      // Skipped only after mon_idx has moved on, so the following columns keep their own values.
      if (vs->col_num < 0) continue;
      if (nb == 0) {
        dt->SetData(Variant(), vs->col_num);
        continue;
      }
      // Trims the scratch from n cells to the nb filled, keeping leftover cells out of the
      // aggregate.
      agg_scratch.SetGeom(1, nb);
      dt->SetData(Variant(taMath_float::vec_aggregate(&agg_scratch, agg)), vs->col_num);
    } else {
      GetMonVal(mon_idx++, val);
      if (vs->col_num >= 0) dt->SetData(val, vs->col_num);
    }
  }
}

namespace {
// a numeric column that aggregation can read: float, double or int
bool AggColOk(const DataCol* dc) {
  // Bytes are refused because the collection treats any column that is neither double nor float as
  // an int_Matrix.
  return dc && dc->isNumeric() && dc->valtype != taBase::VT_BYTE;
}
}  // namespace

// Aggregates one column of data_src, or of its selected rows, into the item's single column. If
// the selection fails or matches no rows, src stays the full table.
void NetMonItem::GetMonVals_DataAgg(DataTable* dt) {
  if (!dt || !data_src.ptr() || agg_col.col_name.empty()) return;
  if (TestError(val_specs.size != 1, "GetMonVals_DataAgg",
                "internal error: val_specs.size != 1 for computed val -- report as bug!"))
    return;
  DataTable* src = data_src.ptr();

  // the selected rows live in a temporary table, held by the root while it lives
  DataTable* tmp = nullptr;
  if (select_rows && !select_spec.col_name.empty()) {
    tmp = new DataTable;
    if (tabMisc::root) taBase::Own(tmp, tabMisc::root);
    else taBase::Ref(tmp);
    DataSelectSpec ssp;
    DataSelectEl* el = ssp.New();
    el->Copy(select_spec);
    bool ok = taDataProc::SelectRows(tmp, src, &ssp);
    if (ok) {
      if (tmp->rows > 0) {
        src = tmp;
      } else {
        TestWarning(true, "GetMonVals_DataAgg",
                    "select rows did not match any rows -- reverting to full data table");
      }
    }
  }

  // Looked up after the selection, so that the column belongs to whichever table src now points
  // to.
  DataCol* sc = src->FindColName(agg_col.col_name);
  DataColSpec* vs = val_specs.FastEl(0);
  if (AggColOk(sc) && vs->col_num >= 0) {
    taMatrix* sar = sc->AR();
    if (matrix && vs->is_matrix && sc->is_matrix) {
      // Limits the copy to the smaller cell count when the two geometries differ.
      const int n = std::min(vs->cell_geom.Product(), sc->cell_size());
      taMatrixPtr mat(dt->GetValAsMatrix(vs->col_num, dt->wr_itr));
      if (mat) {
        if (sc->valtype == VT_DOUBLE) {
          taMath_double::mat_frame_aggregate(&agg_scratch_dbl, static_cast<double_Matrix*>(sar), agg);
          for (int k = 0; k < n && k < agg_scratch_dbl.size; ++k)
            mat->SetFmVar_Flat(Variant(agg_scratch_dbl.el[k]), k);
        } else {
          float_Matrix* fsrc = static_cast<float_Matrix*>(sar);
          float_Matrix* fdst = &agg_scratch;
          // Ints are first converted into agg_scratch, which then serves as the source, so the
          // result needs a second matrix.
          if (sc->valtype == VT_INT) {
            taMath_float::vec_fm_ints(&agg_scratch, static_cast<int_Matrix*>(sar));
            fsrc = &agg_scratch;
            fdst = &agg_scratch_int;
          }
          taMath_float::mat_frame_aggregate(fdst, fsrc, agg);
          for (int k = 0; k < n && k < fdst->size; ++k) mat->SetFmVar_Flat(Variant(fdst->el[k]), k);
        }
      }
    } else {
      // Unless both sides are matrices, the column's whole array is reduced to one number.
      if (sc->valtype == VT_DOUBLE) {
        dt->SetData(Variant(taMath_double::vec_aggregate(static_cast<double_Matrix*>(sar), agg)),
                    vs->col_num);
      } else if (sc->valtype == VT_FLOAT) {
        dt->SetData(Variant(taMath_float::vec_aggregate(static_cast<float_Matrix*>(sar), agg)),
                    vs->col_num);
      } else {
        taMath_float::vec_fm_ints(&agg_scratch, static_cast<int_Matrix*>(sar));
        dt->SetData(Variant(taMath_float::vec_aggregate(&agg_scratch, agg)), vs->col_num);
      }
    }
  }
  // Released last, because sc and sar may point into the temporary table.
  if (tmp) taBase::unRefDone(tmp);
}

void NetMonItem::CheckConfig_DataAgg(bool quiet, bool& ok) {
  if (!computed || !data_agg) return;
  DataTable* src = data_src.ptr();
  bool bad = false;
  if (taMisc::CheckError(!src, quiet, ok, "data_src is NULL")) bad = true;
  if (taMisc::CheckError(agg_col.col_name.empty(), quiet, ok, "agg_col.col_name is empty")) bad = true;
  // Both problems are reported before leaving; the lookups below need a table and a column name.
  if (bad) return;
  DataCol* sc = src->FindColName(agg_col.col_name);
  if (!taMisc::CheckError(!sc, quiet, ok, "agg_col col_name:", agg_col.col_name,
                          "not found in data table:", src->GetName())) {
    taMisc::CheckError(!AggColOk(sc), quiet, ok, "agg_col col_name:", agg_col.col_name,
                       "is not a proper numeric type (float, double, int)");
    // Only total cell counts are compared: a 2x3 destination accepts a 3x2 source, as both have 6
    // cells.
    if (sc->is_matrix && matrix) {
      taMisc::CheckError(matrix_geom.Product() != sc->cell_size(), quiet, ok,
                         "geometry of data_src agg source column:", sc->GetName(),
                         "is not same as mon destination matrix");
    }
  }
  if (select_rows) {
    taMisc::CheckError(!src->FindColName(select_spec.col_name), quiet, ok, "select_spec column:",
                       select_spec.col_name, "not found in data table:", src->GetName());
  }
}
