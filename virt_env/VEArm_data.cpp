// VEArm: the delay histories (effector, proprioceptive, visual), the network input row and
// the reach log, all in data tables. Columns are cached when a table is set up and checked
// by index each step, so the step looks nothing up by name; a table whose columns were
// changed by hand is set up again.
#include "VEArm.h"
#include "DataCol.h"
#include "Program.h"
#include "float_Matrix.h"
#include "VEArmOps.h"

#include <algorithm>

using ve_arm::Vec;

namespace {
// Carries the arm's signals through three delay tables (muscle state, hand state, motor commands)
// and copies the results into a one-row network input table and a growing log. Each delay table is
// set up by its Init method, filled with resting rows by its Pad method, given one row per Write
// call, and read a fixed number of rows back from its end by its Read method. Init must come
// before Pad, since padding is skipped while the cached columns are not in place. The values here
// pick which table, column cache and index cache the shared helpers work on.
enum Which { PRO = 0, VIS = 1, EFF = 2 };


// the float cells of row r of a float column (null for a column of another type)
inline float* Cells(DataCol* c, int r) {
  // The type test has to come before the cast below, because only a float column's storage may be
  // treated as a float_Matrix.
  if (!c || c->valtype != taBase::VT_FLOAT) return nullptr;
  // Rows may be negative, counting back from the end: -1 is the last row. A negative flat index
  // means there is no such row and gives null.
  const int i = c->FlatIdx(r, 0);
  return i < 0 ? nullptr : static_cast<float_Matrix*>(c->AR())->el + i;
}
// Copies straight into a float column, at most one cell's worth, so surplus values are dropped.
// When Cells gives null for a column that exists, it falls back to setting the values one by one
// with conversion.
inline void PutCells(DataCol* c, int r, const float* v, int n) {
  if (float* d = Cells(c, r)) std::copy(v, v + std::min(n, c->cell_size()), d);
  else if (c) for (int i = 0; i < n; ++i) c->SetValAsFloatM(v[i], r, i);
}
// The reverse of PutCells. If the cell holds fewer than n floats the rest of v is zeroed, so a
// read of 12 from a cell of 10 ends in two zeros. A null column leaves v as it was.
inline void GetCells(DataCol* c, int r, float* v, int n) {
  if (float* s = Cells(c, r)) { const int k = std::min(n, c->cell_size()); std::copy(s, s + k, v); std::fill(v + k, v + n, 0.0f); }
  else if (c) for (int i = 0; i < n; ++i) v[i] = c->GetValAsFloatM(r, i);
}
inline void PutVec3(DataCol* c, int r, const taVector3f& p) { const float v[3] = {p.x, p.y, p.z}; PutCells(c, r, v, 3); }
inline void GetVec3(DataCol* c, int r, taVector3f& p) { float v[3]; GetCells(c, r, v, 3); p.Set(v[0], v[1], v[2]); }

// the column is still at the place it was cached at
inline bool Live(const DataTable* t, DataCol* c, int idx) {
  // The cached pointer is only compared, never followed, so the test holds up even when the column
  // has since been deleted. The index is bounded first because FastEl is given it directly.
  return c && idx >= 0 && idx < t->data.size && t->data.FastEl(idx) == c;
}

// The order is a contract: entry i names the column that receives v[i] in WriteArmLogData. Entry
// 14, for example, is del_hand_err_dt and gets del_hand_err_dt_ra. Insert or move a row here only
// together with that array and the size 28 used in the loops.
const char* kLogCols[28][2] = {
    {"time", "current time step of physics"},
    {"targ_x", "target location x coordinate -- normalized relative coords"},
    {"targ_y", "target location y coordinate -- normalized relative coords"},
    {"targ_z", "target location z coordinate -- normalized relative coords"},
    {"hand_x", "hand location x coordinate -- normalized relative coords"},
    {"hand_y", "hand location y coordinate -- normalized relative coords"},
    {"hand_z", "hand location z coordinate -- normalized relative coords"},
    {"hand_pos_err_mag", "current hand position error magnitude -- not delayed -- how far away is the hand from the target?"},
    {"hand_vel_mag", "hand velocity magnitude (speed) -- how much is the hand moving"},
    {"hand_vra", "hand velocity magnitude (speed) running average -- use to determine when reach has stopped"},
    {"del_hand_x", "delayed hand location x coordinate -- normalized relative coords"},
    {"del_hand_y", "delayed hand location y coordinate -- normalized relative coords"},
    {"del_hand_z", "delayed hand location z coordinate -- normalized relative coords"},
    {"del_hand_err_mag", "delayed magnitude of hand position error -- distance of hand away from target"},
    {"del_hand_err_dt", "delayed magnitude of hand position error derivative over time (running average) -- if the error is increasing over time, then we're moving away from the target -- this is the key signal for driving IO errors"},
    {"hand_io_err", "delayed hand IO (inferior olive) error signal -- if del_hand_err_dt is above threshold, then this error signal activates, triggering corrective learning"},
    {"musc_io_err_mag", "delayed magnitude of muscle io error signals -- combination of hand_io_err and individual muscle error derivatives -- only if these muscles have been increasing in error over time"},
    {"lens_mag", "total length of the muscles"},
    {"vels_mag", "total speed of the muscles"},
    {"err_len_mag", "total magnitude of the target muscle lengths - current muscle length error -- drives the P in PID control"},
    {"err_itg_mag", "total magnitude of the integrated error, drives the I in PID control"},
    {"err_dra_mag", "total magnitude of the error derivative running average, drives the D in PID control"},
    {"stims_mag", "total muscle stimulation magnitude -- total amount of muscle control exerted"},
    {"stims_p_mag", "total proportional stimulation, P in PID"},
    {"stims_i_mag", "total integrated error stimulation, I in PID"},
    {"stims_d_mag", "total error derivative stimulation, D in PID"},
    {"gains_mag", "muscle gains magnitude -- this is how the cerebellum modulates the motion -- should see it anticipating the musc_io_err_mag signal as learning proceeds"},
    {"iso_err", "isochrony error -- a percentage describing the difference between (actual velocity / max velocity) and (expected velocity / max velocity), where expected velocity is based on a Gaussian distribution of velocity over distance-to-target"},
};

// The order is shared with the cells array in InitArmInputData and with the fixed positions 0 to 7
// in WriteArmInputData, so all three change together.
const char* kInCols[8][2] = {
    {"time", "current time step of physics"},
    {"targ_lengths", "target muscle lengths -- as currently set in arm (normalized, but not delayed, assumed to be static during period of reach)"},
    {"lengths", "muscle lengths as experienced by cerebellum -- normalized and delayed by delays.pro_st time steps"},
    {"vels", "muscle velocities as experienced by cerebellum -- normalized and delayed by delays.pro_st time steps"},
    {"targ_pos", "target position in 3D space, as x,y,z coordinates relative to shoulder"},
    {"hand_pos", "hand position as experienced by cerebellum -- delayed by delays.vis_st time steps -- as x,y,z coordinates relative to shoulder"},
    {"hand_vel", "hand velocity as experienced by cerebellum -- delayed by delays.vis_st time steps -- as change in x,y,z coordinates over time"},
    {"musc_io_err", "inferior olive error signal, triggered by hand going in wrong direction relative to the target, modulated by the errors in experienced muscle lengths relative to targets -- this is training signal for Purkinje cells"},
};

// Finds a column by name or makes it, so calling it again on a table that has the column does not
// add a second one. With cells 0 the column holds one float per row; with dims 1 it holds a
// vector; any other dims gives the four-dimensional 1 x 1 x 1 x cells shape that the input table
// uses.
DataCol* MakeCol(DataTable* t, const char* nm, const char* desc, int cells, int dims = 1) {
  DataCol* c = cells == 0 ? t->FindMakeCol(nm, taBase::VT_FLOAT)
               : dims == 1 ? t->FindMakeColMatrix(nm, taBase::VT_FLOAT, 1, cells)
                           : t->FindMakeColMatrix(nm, taBase::VT_FLOAT, 4, 1, 1, 1, cells);
  if (c) c->desc = desc;
  return c;
}
}  // namespace

// The ms values are the ones to edit. The three step counts are shown read-only because
// UpdateAfterEdit_impl derives them and overwrites whatever they held.
TA_TYPE_REG(VEArmDelays, taOBase,
            "delay parameters -- used to delay inputs/outputs to VEArm -- the arm starts receiving the relevant inputs/outputs at the time step specified (so a delay value of 1 = no delay)",
            "INLINE CAT_VirtEnv") {
  reg.Member(&VEArmDelays::pro_ms, "pro_ms", "DEF_35", "proprioceptive delay in ms for muscle length feedback from the periphery");
  reg.Member(&VEArmDelays::vis_ms, "vis_ms", "DEF_150", "visual delay in ms for the hand position seen by the cortical visual system");
  reg.Member(&VEArmDelays::eff_ms, "eff_ms", "DEF_5;35", "effector delay in ms before motor commands affect the muscles");
  reg.Member(&VEArmDelays::step_ms, "step_ms", "DEF_5",
             "length of one control step in ms for the delay computation -- need not equal the world's step size (which may be scaled for numerical reasons)");
  reg.Member(&VEArmDelays::pro_st, "pro_st", "READ_ONLY SHOW", "proprioceptive delay in steps (at least 1: no delay)");
  reg.Member(&VEArmDelays::vis_st, "vis_st", "READ_ONLY SHOW", "visual delay in steps (at least 1: no delay)");
  reg.Member(&VEArmDelays::eff_st, "eff_st", "READ_ONLY SHOW", "effector delay in steps (at least 1: no delay)");
}

// The step counts agree with the ms values set beside them (35 / 5 = 7, 150 / 5 = 30, 5 / 5 = 1),
// so they can be used before any edit has triggered the derivation.
void VEArmDelays::Initialize() {
  pro_ms = 35.0f; vis_ms = 150.0f; eff_ms = 5.0f; step_ms = 5.0f;
  pro_st = 7; vis_st = 30; eff_st = 1;
}

// Turns each delay into whole steps, cutting off the fraction: with 5 ms steps, 150 ms gives 30,
// 12 ms gives 2, and 3 ms gives 0, which is raised to 1. A step_ms of zero or less gives 1 for all
// three. The tables are not touched here; the next write notices a history that has become too
// short.
void VEArmDelays::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // mended: a delay shorter than a step is no delay (1 step): 0 steps padded nothing and read
  // "row -0", the oldest row, for ever
  auto steps = [this](float ms) { return step_ms > 0.0f ? std::max(1, (int)(ms / step_ms)) : 1; };
  pro_st = steps(pro_ms);
  vis_st = steps(vis_ms);
  eff_st = steps(eff_ms);
}

// ---------------------------------------------------------------- tables

DataTable* VEArm::GetProgramTable(const taString& nm) {
  Program* prog = GetMyOwner<Program>();
  // An arm outside a program gets no table. Its reference then stays null, which the write methods
  // skip and the read methods treat as no delay.
  if (!prog) return nullptr;
  taBase* obj = prog->objs.FindName_(nm);
  if (!obj) {
    // The object is made under a placeholder name and named just after, so that a later call with
    // the same name finds it instead of making another.
    obj = prog->objs.New(1, DataTable::StatTypeDef(), "(default name)");
    if (!obj) return nullptr;
    static_cast<taNBase*>(obj)->SetName(nm);
  }
  // An object that has the name but another type is left alone and reported, since the cast below
  // would be wrong for it.
  if (TestError(!obj->InheritsFrom(DataTable::StatTypeDef()), "GetProgramTable", "object of desired name:", nm,
                "exists in program objs, but is not a data table -- please rename!"))
    return nullptr;
  DataTable* dt = static_cast<DataTable*>(obj);
  // The rows are not saved with the project, because setup clears and refills them anyway. The
  // flag is cleared on a table that was found as well as on a new one.
  dt->data_flags &= ~DataTable::SAVE_ROWS;
  return dt;
}

// Empties all five tables, the log included. The delay tables have no rows after this, so
// PadArmData has to follow before anything is read from them.
void VEArm::InitArmData() {
  InitArmInputData();
  InitArmLogData();
  InitArmProData();
  InitArmVisData();
  InitArmEffData();
}

// Only an empty reference is filled. A table that is already assigned is kept along with its
// description, and the reference can still be null afterwards when GetProgramTable finds no
// program.
void VEArm::InitArmTable(DataTableRef& ref, const char* suffix, const char* what, const char* delay_name) {
  if (!ref.ptr()) {
    ref = GetProgramTable(name + suffix);
    if (DataTable* t = ref.ptr())
      t->desc = taString(what) + " delay data for VEArm object " + name + " read delayed data at " + delay_name +
                " rows back from end";
  }
}

void VEArm::InitArmProData() {
  InitArmTable(arm_pro_data, "_ArmProData", "proprioceptive", "delays.pro_st");
  DataTable* t = arm_pro_data.ptr();
  // The cache is emptied before the null test, so that without a table no pointers to old columns
  // stay behind and DelayColsLive reports false.
  pro_cols_ = ColCache();
  if (!t) return;
  t->StructUpdate(true);
  // Old rows go before the columns are made, so the history starts from nothing and PadArmProData
  // supplies the first rows.
  t->ResetData();
  pro_cols_.time = MakeCol(t, "time", "current time step of physics", 0);
  pro_cols_.a = MakeCol(t, "lens_norm", "current normalized muscle lengths for time", n_musc);
  pro_cols_.b = MakeCol(t, "vels_norm", "current normalized muscle velocities for time", n_musc);
  t->StructUpdate(false);
  // The places can be looked up only once all three columns exist, as adding a column may shift
  // the others.
  CacheCols();
}

// Built like the proprioceptive table, but its cells are x, y, z triples and do not depend on the
// number of muscles.
void VEArm::InitArmVisData() {
  InitArmTable(arm_vis_data, "_ArmVisData", "visual", "delays.vis_st");
  DataTable* t = arm_vis_data.ptr();
  vis_cols_ = ColCache();
  if (!t) return;
  t->StructUpdate(true);
  t->ResetData();
  vis_cols_.time = MakeCol(t, "time", "current time step of physics", 0);
  vis_cols_.a = MakeCol(t, "hand_pos_norm",
                        "current normalized hand position for time -- as x,y,z coordinates relative to shoulder", 3);
  vis_cols_.b = MakeCol(t, "hand_vel_norm",
                        "current normalized hand velocity for time -- as change in x,y,z coordinates over time", 3);
  t->StructUpdate(false);
  CacheCols();
}

// Column a holds the commands that come back as del_stims, column b the gains that come back as
// del_gains. The gains are already inside the commands and must not be applied to them a second
// time.
void VEArm::InitArmEffData() {
  InitArmTable(arm_eff_data, "_ArmEffData", "effector", "delays.eff_st");
  DataTable* t = arm_eff_data.ptr();
  eff_cols_ = ColCache();
  if (!t) return;
  t->StructUpdate(true);
  t->ResetData();
  eff_cols_.time = MakeCol(t, "time", "current time step of physics", 0);
  eff_cols_.a = MakeCol(t, "stims", "muscle stimulation value generated at time, already has gains applied", n_musc);
  eff_cols_.b = MakeCol(t, "gains", "muscle gain value generated at time -- already applied to stims -- just for reference", n_musc);
  t->StructUpdate(false);
  CacheCols();
}

// Unlike the delay tables, the input table is never created here: it has to be assigned from
// outside, and without one the caches are just cleared.
void VEArm::InitArmInputData() {
  DataTable* t = arm_input_data.ptr();
  in_tab_ = nullptr;
  std::fill(in_cols_, in_cols_ + 8, nullptr);
  if (!t) return;
  t->StructUpdate(true);
  t->ResetData();
  // Cell counts in the order of kInCols, where 0 stands for the single-valued time column and 3
  // for an x, y, z vector.
  const int cells[8] = {0, n_musc, n_musc, n_musc, 3, 3, 3, n_musc};
  for (int i = 0; i < 8; ++i) in_cols_[i] = MakeCol(t, kInCols[i][0], kInCols[i][1], cells[i], 4);
  // The table holds one row that is overwritten at each write. This is why WriteArmInputData can
  // address it as row -1.
  t->EnforceRows(1);
  if (t->rows > 0) {
    t->rd_itr = 0;
    t->WriteItem(0);
  }
  t->StructUpdate(false);
  // Remembering which table was set up lets the write notice that another table has been assigned
  // since, even one with columns of the same names.
  in_tab_ = t;
  CacheCols();
}

// Clears what was logged before. The repair inside WriteArmLogData deliberately does not come
// through here, since it has to keep the rows.
void VEArm::InitArmLogData() {
  DataTable* t = arm_log_data.ptr();
  log_tab_ = nullptr;
  std::fill(log_cols_, log_cols_ + 28, nullptr);
  if (!t) return;
  t->StructUpdate(true);
  t->ResetData();
  for (int i = 0; i < 28; ++i) log_cols_[i] = MakeCol(t, kLogCols[i][0], kLogCols[i][1], 0);
  t->StructUpdate(false);
  log_tab_ = t;
  CacheCols();
}

// the cached columns' places; the step checks them by index (cheap) instead of by name
void VEArm::CacheCols() {
  // A missing table or column gets -1, which Live rejects, so nothing absent can pass as cached.
  auto idx = [](DataTable* t, DataCol* c) { return (t && c) ? t->data.FindEl(c) : -1; };
  // All five tables are refreshed on every call. Each Init method can therefore end with this
  // call, whatever order they run in.
  pro_idx_[0] = idx(arm_pro_data.ptr(), pro_cols_.time);
  pro_idx_[1] = idx(arm_pro_data.ptr(), pro_cols_.a);
  pro_idx_[2] = idx(arm_pro_data.ptr(), pro_cols_.b);
  vis_idx_[0] = idx(arm_vis_data.ptr(), vis_cols_.time);
  vis_idx_[1] = idx(arm_vis_data.ptr(), vis_cols_.a);
  vis_idx_[2] = idx(arm_vis_data.ptr(), vis_cols_.b);
  eff_idx_[0] = idx(arm_eff_data.ptr(), eff_cols_.time);
  eff_idx_[1] = idx(arm_eff_data.ptr(), eff_cols_.a);
  eff_idx_[2] = idx(arm_eff_data.ptr(), eff_cols_.b);
  for (int i = 0; i < 8; ++i) in_idx_[i] = idx(in_tab_, in_cols_[i]);
  for (int i = 0; i < 28; ++i) log_idx_[i] = idx(log_tab_, log_cols_[i]);
}

// All three columns must be in place for the table to count as usable; one that was moved,
// replaced or removed makes the whole answer false, as does a null table.
bool VEArm::DelayColsLive(int which) {
  DataTable* t = which == PRO ? arm_pro_data.ptr() : which == VIS ? arm_vis_data.ptr() : arm_eff_data.ptr();
  const ColCache& c = which == PRO ? pro_cols_ : which == VIS ? vis_cols_ : eff_cols_;
  const int* ix = which == PRO ? pro_idx_ : which == VIS ? vis_idx_ : eff_idx_;
  return t && Live(t, c.time, ix[0]) && Live(t, c.a, ix[1]) && Live(t, c.b, ix[2]);
}

// ---------------------------------------------------------------- padding

void VEArm::PadArmTable(DataTable* t, int st, float ms, int which) {
  // Replaces the history with st made-up rows, so a read st rows back works from the first step
  // on. Their times lie before zero: for 35 ms, 5 ms steps and st 7, t0 is -0.040 s and the rows
  // run from -0.040 to -0.010.
  if (!t) return;
  const ColCache& c = which == PRO ? pro_cols_ : which == VIS ? vis_cols_ : eff_cols_;
  t->StructUpdate(true);
  t->ResetData();
  const float step_s = delays.step_ms / 1000.0f;
  const float t0 = -(ms + delays.step_ms) / 1000.0f;
  Vec(pad_a_, n_musc);
  Vec(pad_b_, n_musc);
  if (which == PRO) {
    // The padding holds the present muscle lengths, so the delayed reading starts out equal to the
    // real one. Every normalized velocity is given as 0.5, as half does for the hand.
    for (int i = 0; i < n_musc; ++i) { pad_a_.el[i] = lens_norm.SafeElAsFloat_Flat(i); pad_b_.el[i] = 0.5f; }
  } else if (which == EFF) {
    // No stimulation and a gain of one: until the first real command has aged st rows, the muscles
    // receive zero.
    std::fill(pad_a_.el, pad_a_.el + n_musc, 0.0f);
    std::fill(pad_b_.el, pad_b_.el + n_musc, 1.0f);
  }
  const taVector3f half(0.5f, 0.5f, 0.5f);
  for (int k = 0; k < st; ++k) {
    const int r = t->AddBlankRow();
    // When no row can be added the rest is given up. The table is then short, which the reads
    // check for themselves.
    if (r < 0) break;
    if (c.time) c.time->SetValAsFloat(t0 + k * step_s, r);
    if (which == VIS) {
      PutVec3(c.a, r, hand_pos_norm);
      PutVec3(c.b, r, half);
    } else {
      PutCells(c.a, r, pad_a_.el, n_musc);
      PutCells(c.b, r, pad_b_.el, n_musc);
    }
  }
  t->StructUpdate(false);
}

// Needs the tables set up and the current lengths and hand position computed, because those values
// are what the rows are filled with.
void VEArm::PadArmData() {
  PadArmProData();
  PadArmVisData();
  PadArmEffData();
}

// Padding is skipped without a message when the table is null or its columns are not where they
// were cached.
void VEArm::PadArmProData() { if (DelayColsLive(PRO)) PadArmTable(arm_pro_data.ptr(), delays.pro_st, delays.pro_ms, PRO); }
void VEArm::PadArmVisData() { if (DelayColsLive(VIS)) PadArmTable(arm_vis_data.ptr(), delays.vis_st, delays.vis_ms, VIS); }
void VEArm::PadArmEffData() { if (DelayColsLive(EFF)) PadArmTable(arm_eff_data.ptr(), delays.eff_st, delays.eff_ms, EFF); }

// ---------------------------------------------------------------- writing the histories

// a table found too short (delays changed) or with its columns changed by hand is set up and
// padded again, after the warning
bool VEArm::CheckPadding(DataTable* t, int st, const char* fun, const char* msg, int which) {
  const bool live = DelayColsLive(which);
  // One row fewer than the delay is enough, because the write that follows adds the last one: 6
  // rows do for a delay of 7, and an empty table does for a delay of 1.
  if (live && t->rows >= st - 1) return true;
  // The message speaks of padding, so it is given only when the columns are sound and the rows are
  // too few. Changed columns are rebuilt without it.
  if (live) TestWarning_impl(true, fun, msg);
  // Setting up again empties the table, so the real samples gathered so far are replaced by
  // padding rows.
  if (which == PRO) { InitArmProData(); PadArmProData(); }
  else if (which == VIS) { InitArmVisData(); PadArmVisData(); }
  else { InitArmEffData(); PadArmEffData(); }
  // Tested afresh because the setup itself can fail, in which case the caller must not write.
  return DelayColsLive(which);
}

// Adds the newest sample and keeps the table at st rows. It uses the cached columns without
// testing them, so CheckPadding must have returned true just before.
void VEArm::WriteDelayRow(DataTable* t, int st, int which) {
  const ColCache& c = which == PRO ? pro_cols_ : which == VIS ? vis_cols_ : eff_cols_;
  t->StructUpdate(true);
  // mended: only the rows the delayed read needs are kept (the tables grew a row per step for
  // the whole run): st rows after this write, the oldest being the one read. A full table
  // moves its rows up one in place, so the step neither allocates nor reshapes columns.
  int r = -1;
  // In the steady state the table is exactly full: with st 7 the rows shift up one and the sample
  // goes into row 6, leaving the one to be read, row -7, at row 0.
  if (t->rows == st && RollRows(t)) {
    r = st - 1;
  } else {
    // Reached when a delay was shortened or the columns could not be rolled. With 10 rows and st 7
    // it removes 4 from the front, and the new row brings the 6 left back to 7.
    if (t->rows >= st) t->RemoveRows(0, t->rows - st + 1);
    r = t->AddBlankRow();
  }
  if (r >= 0) {
    c.time->SetValAsFloat(arm_time, r);
    if (which == PRO) {
      PutCells(c.a, r, lens_norm.el, n_musc);
      PutCells(c.b, r, vels_norm.el, n_musc);
    } else if (which == VIS) {
      PutVec3(c.a, r, hand_pos_norm);
      PutVec3(c.b, r, hand_vel_norm);
    } else {
      // The arrays may be shorter than the number of muscles, so the count is limited to what they
      // hold.
      PutCells(c.a, r, stims.el, std::min(n_musc, stims.size));
      PutCells(c.b, r, gains_cur.el, std::min(n_musc, gains_cur.size));
    }
  }
  t->StructUpdate(false);
}

// every column's rows 1 .. n-1 moved to 0 .. n-2; false (nothing moved) when a column is not
// of floats
bool VEArm::RollRows(DataTable* t) {
  // The types are checked in a pass of their own, so that a refusal leaves every column untouched
  // and the caller can fall back to removing and adding rows.
  for (int i = 0; i < t->data.size; ++i)
    if (t->data.FastEl(i)->valtype != taBase::VT_FLOAT) return false;
  for (int i = 0; i < t->data.size; ++i) {
    auto* m = static_cast<float_Matrix*>(t->data.FastEl(i)->AR());
    // The number of floats in one row of this column. A column with 12 muscles and 7 rows has 84
    // floats, of which the last 72 move to the front.
    const int fs = m->FrameSize();
    // The ranges overlap, which std::copy allows because the destination starts before the source.
    // With a single row there is nothing to move, and the caller simply overwrites it.
    if (m->size > fs) std::copy(m->el + fs, m->el + m->size, m->el);
  }
  return true;
}

// Stores the current values in all three histories. A read made after this in the same step counts
// the new row as the last one.
void VEArm::WriteArmData() {
  WriteArmProData();
  WriteArmVisData();
  WriteArmEffData();
}

void VEArm::WriteArmProData() {
  DataTable* t = arm_pro_data.ptr();
  // The check may rebuild the table. It does so in place, since the reference is already set, and
  // t stays valid for the write below.
  if (!t || !CheckPadding(t, delays.pro_st, "WriteArmProData",
                          "arm_pro_data not properly padded -- doing so now -- please re-init after changing delays", PRO))
    return;
  WriteDelayRow(t, delays.pro_st, PRO);
}

void VEArm::WriteArmVisData() {
  DataTable* t = arm_vis_data.ptr();
  if (!t || !CheckPadding(t, delays.vis_st, "WriteArmVisData",
                          "arm_vis_data not properly padded -- doing so now -- please re-init after changing delays", VIS))
    return;
  WriteDelayRow(t, delays.vis_st, VIS);
}

// With eff_st 1 the table holds a single row, so a command written here is the very one the next
// read returns.
void VEArm::WriteArmEffData() {
  DataTable* t = arm_eff_data.ptr();
  if (!t || !CheckPadding(t, delays.eff_st, "WriteArmEffData",
                          "arm_eff_data not properly padded -- doing so now -- please re-init after changing delays", EFF))
    return;
  WriteDelayRow(t, delays.eff_st, EFF);
}

// ---------------------------------------------------------------- reading the delayed values

void VEArm::ReadArmDelData() {
  ReadArmDelProData();
  ReadArmDelVisData();
  ReadArmDelEffData();
}

// mended: without a delay table (an arm in no program) a signal passes undelayed; the delayed
// values used to keep their reset contents, so the muscles were never stimulated and the arm
// hung limp while its controller ran
void VEArm::ReadArmDelProData() {
  DataTable* t = arm_pro_data.ptr();
  if (!t) {
    Vec(del_lens_norm, n_musc);
    Vec(del_vels_norm, n_musc);
    for (int i = 0; i < n_musc; ++i) {
      del_lens_norm.el[i] = lens_norm.SafeElAsFloat_Flat(i);
      del_vels_norm.el[i] = vels_norm.SafeElAsFloat_Flat(i);
    }
    return;
  }
  const int st = delays.pro_st;
  // On failure the delayed values keep what they had from the last good read; they are not
  // cleared.
  if (TestError(t->rows < st || !DelayColsLive(PRO), "ReadArmProData", "arm_pro_data not properly padded -- unrecoverable error!"))
    return;
  Vec(del_lens_norm, n_musc);
  Vec(del_vels_norm, n_musc);
  // Row -st is the oldest one kept. For pro_st 7 it was written six steps before the newest row,
  // and for 1 it is the newest row itself, which is why 1 means no delay.
  GetCells(pro_cols_.a, -st, del_lens_norm.el, n_musc);
  GetCells(pro_cols_.b, -st, del_vels_norm.el, n_musc);
}

void VEArm::ReadArmDelVisData() {
  DataTable* t = arm_vis_data.ptr();
  if (!t) {
    del_hand_pos_norm.Set(hand_pos_norm.x, hand_pos_norm.y, hand_pos_norm.z);
    del_hand_vel_norm.Set(hand_vel_norm.x, hand_vel_norm.y, hand_vel_norm.z);
    return;
  }
  const int st = delays.vis_st;
  // A changed vis_st shows up here as too few rows if the read comes before the next write,
  // because it is the write that pads the table again.
  if (TestError(t->rows < st || !DelayColsLive(VIS), "ReadArmVisData", "arm_vis_data not properly padded -- unrecoverable error!"))
    return;
  GetVec3(vis_cols_.a, -st, del_hand_pos_norm);
  GetVec3(vis_cols_.b, -st, del_hand_vel_norm);
}

void VEArm::ReadArmDelEffData() {
  DataTable* t = arm_eff_data.ptr();
  if (!t) {
    Vec(del_stims, n_musc);
    Vec(del_gains, n_musc);
    for (int i = 0; i < n_musc; ++i) {
      del_stims.el[i] = stims.SafeElAsFloat_Flat(i);
      del_gains.el[i] = gains_cur.SafeElAsFloat_Flat(i);
    }
    return;
  }
  // The command and its gain come from the same row, so del_stims and del_gains belong to the same
  // moment.
  const int st = delays.eff_st;
  if (TestError(t->rows < st || !DelayColsLive(EFF), "ReadArmEffData", "arm_eff_data not properly padded -- unrecoverable error!"))
    return;
  Vec(del_stims, n_musc);
  Vec(del_gains, n_musc);
  GetCells(eff_cols_.a, -st, del_stims.el, n_musc);
  GetCells(eff_cols_.b, -st, del_gains.el, n_musc);
}

// ---------------------------------------------------------------- input and log rows

void VEArm::WriteArmInputData() {
  DataTable* t = arm_input_data.ptr();
  if (!t) return;
  // Both the table and its columns are compared with what was cached, and the loop stops at the
  // first column that is out of place.
  bool live = t == in_tab_;
  for (int i = 0; i < 8 && live; ++i) live = Live(t, in_cols_[i], in_idx_[i]);
  if (!live) InitArmInputData();   // a new table, or its columns changed: set up again
  // Setup provides the row, but rows can be removed afterwards without any column changing; then
  // there is nowhere to write.
  if (t->rows < 1) return;
  t->StructUpdate(true);
  in_cols_[0]->SetValAsVar(Variant(arm_time), -1);
  // The target lengths and target position go in as they are now, while the muscle and hand state
  // are the delayed copies. ReadArmDelData therefore has to run first for the row to be current.
  PutCells(in_cols_[1], -1, targ_lens_norm.el, std::min(n_musc, targ_lens_norm.size));
  PutCells(in_cols_[2], -1, del_lens_norm.el, std::min(n_musc, del_lens_norm.size));
  PutCells(in_cols_[3], -1, del_vels_norm.el, std::min(n_musc, del_vels_norm.size));
  PutVec3(in_cols_[4], -1, targ_pos_norm);
  PutVec3(in_cols_[5], -1, del_hand_pos_norm);
  PutVec3(in_cols_[6], -1, del_hand_vel_norm);
  PutCells(in_cols_[7], -1, musc_io_err.el, std::min(n_musc, musc_io_err.size));
  t->StructUpdate(false);
}

void VEArm::WriteArmLogData() {
  DataTable* t = arm_log_data.ptr();
  if (!t) return;
  bool live = t == log_tab_;
  for (int i = 0; i < 28 && live; ++i) live = Live(t, log_cols_[i], log_idx_[i]);
  if (!live) {   // a new table, or its columns changed: find or make them again, rows kept
    // Columns that are still there are found by name and reused, so the rows logged so far
    // survive. Only those that are gone are made anew.
    for (int i = 0; i < 28; ++i) log_cols_[i] = MakeCol(t, kLogCols[i][0], kLogCols[i][1], 0);
    log_tab_ = t;
    CacheCols();
  }
  // One value per entry of kLogCols, in the same order. The hand_io_err flag is stored as 1 or 0,
  // since all the columns hold floats.
  const float v[28] = {arm_time, targ_pos_norm.x, targ_pos_norm.y, targ_pos_norm.z, hand_pos_norm.x, hand_pos_norm.y,
                       hand_pos_norm.z, hand_pos_err_mag, hand_vel_mag, hand_vra, del_hand_pos_norm.x,
                       del_hand_pos_norm.y, del_hand_pos_norm.z, del_hand_err_mag, del_hand_err_dt_ra,
                       hand_io_err ? 1.0f : 0.0f, musc_io_err_mag, lens_mag, vels_mag, err_len_mag, err_itg_mag,
                       err_drv_dra_mag, stims_mag, stims_p_mag, stims_i_mag, stims_d_mag, gains_mag, iso_err};
  t->StructUpdate(true);
  // Nothing trims the log while a run goes on; it gains a row with each call until InitArmLogData
  // clears it.
  const int r = t->AddBlankRow();
  if (r >= 0)
    for (int i = 0; i < 28; ++i) PutCells(log_cols_[i], r, v + i, 1);
  t->StructUpdate(false);
}

bool VEArm::SetTargetLengthsFmTable() {
  // it has no effect: a warning (no failure of the run) and a false result, never a silent success
  TestWarning_impl(true, "SetTargetLengthsFmTable",
                 "setting the target lengths from a table is not available -- use TargetLengths; the target lengths are unchanged");
  return false;
}
