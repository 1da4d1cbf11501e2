/*
 * Stores one unit's connections for one projection. Of the two groups that meet in a connection,
 * one owns the values, with an array per variable, and the other holds an index into those arrays;
 * both keep the flat index of the unit at the far end. Callers set the type, allocate a fixed room
 * and then connect, because the type decides the layout and the room does not grow. A pointing
 * group stays a compact run over a shared ascending array until an entry breaks the pattern. Steps
 * that free or move storage raise the network's struct_gen so that bound addresses and tables can
 * be recognized as stale.
 */
#include "BaseCons.h"

#include "Connection.h"
#include "ConSpec.h"
#include "ConKernels.h"
#include "ConRemover.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "TypeRegRef.h"
#include "Unit.h"
#include "WeightsFile.h"
#include "taMisc.h"
#include "MTRnd.h"
#include "Random.h"
#include "SimpleMathSpec.h"
#include "int_Array.h"
#include "DataTable.h"
#include "NetMonitor.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

// Target of the references returned for refused lookups. A caller may write to it without harm to
// any connection, and SafeFastCn sets it back to zero at each refusal. One per thread, so threads
// that hit bad indices do not write to the same float.
thread_local float BaseCons::null_rval = 0.0f;
// These two limit the reports of a full group: the first refusal sets the flag and later ones stay
// silent until a connection succeeds. They are static, so the silence spans all groups, not just
// the one that was full.
bool BaseCons::own_cn_room_err_ = false;
bool BaseCons::ptr_cn_room_err_ = false;

void BaseCons::Initialize() {
  size = 0;
  alloc_size = 0;
  con_type = Connection::StatTypeDef();
  prjn = nullptr;
  // A negative index means the position in the partner unit's list is not known. SafeUnCons then
  // returns null, while GetPrjnSendCons and GetPrjnRecvCons fall back to a search by projection.
  other_idx = -1;
  con_spec_ptr_ = nullptr;
  cons_vals_ = nullptr;
  vals_block_ = nullptr;
  cons_idx_ = nullptr;
  unit_flat_idx_ = nullptr;
  n_con_vars_ = 0;
  contig_st_ = -1;
  contig_n_ = -1;
}

// Storage goes first, while the group can still find the network that owns it: FreeCons raises
// struct_gen through that owner.
void BaseCons::CutLinks() {
  FreeCons();
  prjn = nullptr;
  con_spec_ptr_ = nullptr;
  inherited::CutLinks();
}

// The kind flags and the connection type must be in place before AllocCons, which picks the
// storage layout from them. The room is taken from alloc_size, not size, so a source with 3
// connections in room for 10 yields a copy that can still take 7 more.
void BaseCons::Copy_(const BaseCons& cp) {
  // In a copy constructor the derived type's Initialize has not run yet, so the kind flags
  // are still clear: take them from the source (of the same type) so that the storage
  // allocated below has the kind the finished object will have.
  if (!HasBaseFlag(COPYING)) {
    ClearBaseFlag(OWN_CONS | RECV_CONS);
    SetBaseFlag(cp.base_flags() & (OWN_CONS | RECV_CONS));
  }
  // An enclosing copy may have set the flag already; it is then left for that copy to clear.
  bool was_copying = HasBaseFlag(COPYING);
  SetBaseFlag(COPYING);
  SetConType(cp.con_type);
  con_spec_ptr_ = cp.con_spec_ptr_;
  prjn = cp.prjn;
  other_idx = cp.other_idx;
  AllocCons(cp.alloc_size);
  CopyCons(cp);
  if (!was_copying) ClearBaseFlag(COPYING);
}

// --- storage

// Monitors bind raw addresses into these arrays; freeing or shifting them makes those stale.
void BaseCons::BumpStructGen(Network* net) {
  // Without a network from the caller, the owner chain is searched. A group that stands on its own
  // has nobody to notify.
  if (!net) net = GetMyOwner<Network>();
  if (net) ++net->struct_gen;
}

// Returns the group to the empty state, whichever way its storage was obtained. The table of row
// pointers belongs to the group in every layout, but the values and unit indices may lie in a
// shared block or in the ascending array, and those are released only by dropping shared_; the
// last holder frees them.
void BaseCons::FreeCons() {
  // Tested before alloc_size is cleared. A group without room has no addresses that anyone could
  // have bound.
  if (alloc_size > 0) BumpStructGen(nullptr);
  delete[] cons_vals_;
  if (vals_own_) delete[] vals_block_;
  delete[] cons_idx_;
  if (uidx_own_) delete[] unit_flat_idx_;
  cons_vals_ = nullptr;
  vals_block_ = nullptr;
  cons_idx_ = nullptr;
  unit_flat_idx_ = nullptr;
  // AllocCons does not set these for an owning group; it relies on finding them true, so that the
  // arrays it makes are deleted here next time.
  vals_own_ = uidx_own_ = true;
  run_ = false;
  run_cidx_ = 0;
  shared_.reset();
  n_con_vars_ = 0;
  size = 0;
  alloc_size = 0;
  IdxChanged_();
}

namespace {
// Floats from one variable's rows to the next in a shared block: the rows' total, padded in
// large blocks so that the variables' arrays do not start at the same address bits modulo
// 4 KiB (a block of 2^k connections would put them exactly 2^(k+2) bytes apart). A kernel
// that streams several variables loads and stores them at the same index, and the core holds
// a load back behind an earlier store with the same low address bits. The arrays then start
// about 1 KiB apart modulo 4 KiB; the padding is under 1024 floats, at most 6% of the block.
size_t VarStride(size_t total) {
  if (total < 16384) return total;
  // The result leaves a remainder of 272 modulo 1024 for any large total: 16384 becomes 16656 and
  // 17000 becomes 17680. Successive variables thus start 272 floats, or 1088 bytes, apart modulo 4
  // KiB.
  return total + (1024 + 272 - total % 1024) % 1024;
}
}  // namespace

// The room is replaced, not grown: a different n discards the present connections, while the same
// n returns early and keeps them along with size.
void BaseCons::AllocCons(int n) {
  if (n < 0) n = 0;   // a negative count is the caller's error: nothing is allocated
  if (n == alloc_size) return;
  FreeCons();
  alloc_size = n;
  if (n == 0) return;
  if (OwnCons()) {
    n_con_vars_ = con_type ? con_type->MemberCount() : 0;
    cons_vals_ = new float*[n_con_vars_ > 0 ? n_con_vars_ : 1]();
    if (n_con_vars_ > 0) {
      // one zero-filled block, carved into a contiguous array per variable
      vals_block_ = new float[(size_t)n_con_vars_ * (size_t)n]();
      // With room for 100 connections, variable 2 starts at float 200. The cast keeps the product
      // from overflowing int for large groups.
      for (int v = 0; v < n_con_vars_; ++v) cons_vals_[v] = vals_block_ + (size_t)v * n;
    }
    unit_flat_idx_ = new int[n]();
  } else {
    // a pointing group starts as an empty run: arrays only once a connection breaks it
    run_ = true;
    // No unit is known yet, so this only provides a valid pointer. AppendPtrRun_ and
    // ConnectAllPairs aim it at the real first unit.
    shared_ = Ascending_(1);
    // The const is cast away only to fit the member's type. The array is shared by many groups, so
    // code that writes unit indices of a pointing group must call Unrun_ first.
    unit_flat_idx_ = const_cast<int*>(static_cast<const int*>(shared_.get()));
    uidx_own_ = false;
  }
}

// Returns an array in which entry i equals i, with at least n entries. A group whose units are 40,
// 41, 42 can then point at entry 40 instead of storing them.
std::shared_ptr<const int[]> BaseCons::Ascending_(int n) {
  // one process-wide array, replaced by a longer one when a run needs it; groups keep the
  // array they point into alive
  static std::mutex mtx;
  static std::shared_ptr<const int[]> cur;
  static int cur_n = 0;
  // Held for the growth as well as the read, since groups on different threads may ask at once.
  std::lock_guard<std::mutex> lk(mtx);
  if (n > cur_n) {
    // Starts at 4096 entries and then at least doubles up to the cap, so replacements stay rare: a
    // request for 5000 after the first array gives 8192, one for 20000 gives exactly 20000.
    const int nn = std::max(n, std::min(std::max(cur_n * 2, 4096), INT_MAX / 2));
    std::shared_ptr<int[]> a(new int[nn]);
    for (int i = 0; i < nn; ++i) a[i] = i;
    cur = a;
    cur_n = nn;
  }
  return cur;
}

// Turns a run into arrays of its own so that single entries can be changed. A run of units 40, 41,
// 42 with index 7 becomes units {40, 41, 42} and indices {7, 7, 7}. On a group that is no longer a
// run it does nothing, so writers may call it freely.
void BaseCons::Unrun_() {
  if (!run_) return;
  // Sized by the room and not by size, so that later appends fit without another allocation.
  const int n = std::max(alloc_size, 1);
  int* ci = new int[n]();
  int* ui = new int[n]();
  for (int i = 0; i < size; ++i) {
    ci[i] = run_cidx_;
    ui[i] = unit_flat_idx_[i];
  }
  cons_idx_ = ci;
  unit_flat_idx_ = ui;
  uidx_own_ = true;
  run_ = false;
  // Only now, because the loop above still read the units through the shared array.
  shared_.reset();
}

// Expects a group that is still a run and has room left; the callers check size against
// alloc_size. In a full projection a sending unit has the same position in every receiver's list,
// which is why one index can serve the whole run.
void BaseCons::AppendPtrRun_(int fi, int ci) {
  if (size == 0) {
    // the run starts here: the shared array must reach past its last unit
    shared_ = Ascending_(fi + alloc_size);
    unit_flat_idx_ = const_cast<int*>(static_cast<const int*>(shared_.get())) + fi;
    run_cidx_ = ci;
    ++size;
    return;
  }
  // After unit 40 with index 7, the pair 41 and 7 only raises size. Unit 42 next instead of 41, or
  // index 8 instead of 7, breaks the run and moves the group to its own arrays.
  if (fi == unit_flat_idx_[0] + size && ci == run_cidx_) {
    ++size;
    return;
  }
  Unrun_();
  cons_idx_[size] = ci;
  unit_flat_idx_[size] = fi;
  ++size;
}

// Gives many owning groups one common block, ordered by variable first and group second, so a pass
// over one variable of all groups reads memory in sequence. For groups of 3 and 5 connections the
// stride is 8, and variable 1 of the second group starts at float 8 + 3 = 11. Null groups are
// skipped and negative sizes count as zero.
void BaseCons::AllocConsBlock(BaseCons* const* gs, const int* sizes, int n) {
  std::vector<BaseCons*> blk;
  size_t total = 0;
  for (int g = 0; g < n; ++g) {
    BaseCons* cg = gs[g];
    if (!cg) continue;
    const int sz = std::max(sizes[g], 0);
    // A group that already has the wanted room keeps its storage and its connections, and stays
    // out of the block.
    if (sz == cg->alloc_size) continue;
    // Only owning groups of one connection type can share a stride. The first group that fits
    // decides the type; the others get storage of their own through AllocCons.
    const bool fits = cg->OwnCons() && sz > 0 && cg->con_type && cg->con_type->MemberCount() > 0 &&
                      (blk.empty() || cg->con_type == blk[0]->con_type);
    if (!fits) {
      cg->AllocCons(sz);
      continue;
    }
    // FreeCons resets alloc_size to zero, so the new room has to be recorded after it.
    cg->FreeCons();
    cg->alloc_size = sz;
    blk.push_back(cg);
    total += (size_t)sz;
  }
  if (blk.empty()) return;
  const int nv = blk[0]->con_type->MemberCount();
  const size_t stride = VarStride(total);
  // calloc: a large block comes as fresh zero pages, filled once by the connecting pass
  const size_t n_floats = (size_t)nv * stride;
  void* mem = std::calloc(n_floats * sizeof(float) + total * sizeof(int), 1);
  if (!mem) throw std::bad_alloc();
  // Each group in the block holds a copy of this pointer, and the last one to let go frees the
  // memory. The deleter calls free because the block comes from calloc; delete[] would not match.
  std::shared_ptr<const void> keep(mem, [](const void* p) { std::free(const_cast<void*>(p)); });
  float* vals = static_cast<float*>(mem);
  // The unit indices of all groups follow the values in the same allocation, without the padding
  // that the values have.
  int* uidx = reinterpret_cast<int*>(vals + n_floats);
  size_t off = 0;
  for (BaseCons* cg : blk) {
    cg->n_con_vars_ = nv;
    cg->cons_vals_ = new float*[nv];
    for (int v = 0; v < nv; ++v) cg->cons_vals_[v] = vals + (size_t)v * stride + off;
    // Points at this group's own first row, not at the start of the allocation, so it must not be
    // passed to delete[]; clearing vals_own_ sees to that.
    cg->vals_block_ = cg->cons_vals_[0];
    cg->vals_own_ = false;
    cg->unit_flat_idx_ = uidx + off;
    cg->uidx_own_ = false;
    cg->shared_ = keep;
    off += (size_t)cg->alloc_size;
  }
}

// Moves groups that were allocated separately into one block with the layout of AllocConsBlock,
// keeping their values, units and sizes. Groups that point, have no room or differ in type or
// variable count from the first one taken are left where they are.
void BaseCons::PackBlock(BaseCons* const* gs, int n) {
  std::vector<BaseCons*> blk;
  size_t total = 0;
  bool all_one = true;
  for (int g = 0; g < n; ++g) {
    BaseCons* cg = gs[g];
    if (!cg || !cg->OwnCons() || cg->alloc_size == 0 || cg->n_con_vars_ == 0) continue;
    if (!blk.empty() && (cg->con_type != blk[0]->con_type || cg->n_con_vars_ != blk[0]->n_con_vars_)) continue;
    // The groups are in one block already only if none has private values and all hold the same
    // shared pointer. One exception is enough to make the move worthwhile.
    if (!blk.empty() && (cg->vals_own_ || cg->shared_ != blk[0]->shared_)) all_one = false;
    if (blk.empty() && cg->vals_own_) all_one = false;
    blk.push_back(cg);
    total += (size_t)cg->alloc_size;
  }
  if (blk.size() < 2 || all_one) return;
  const int nv = blk[0]->n_con_vars_;
  const size_t stride = VarStride(total);
  const size_t n_floats = (size_t)nv * stride;
  // Left uninitialized, since the copies below fill each group's whole room, used or not. Only the
  // padding keeps undefined contents, and no row reaches into it.
  void* mem = std::malloc(n_floats * sizeof(float) + total * sizeof(int));
  if (!mem) return;   // the groups keep what they have
  std::shared_ptr<const void> keep(mem, [](const void* p) { std::free(const_cast<void*>(p)); });
  float* vals = static_cast<float*>(mem);
  int* uidx = reinterpret_cast<int*>(vals + n_floats);
  size_t off = 0;
  for (BaseCons* cg : blk) {
    const size_t a = (size_t)cg->alloc_size;
    float** nv_ptrs = new float*[nv];
    for (int v = 0; v < nv; ++v) {
      nv_ptrs[v] = vals + (size_t)v * stride + off;
      std::memcpy(nv_ptrs[v], cg->cons_vals_[v], sizeof(float) * a);
    }
    std::memcpy(uidx + off, cg->unit_flat_idx_, sizeof(int) * a);
    // The old arrays go only after both values and units are copied. A previous shared block lives
    // on until the assignment to shared_ below, and beyond it while another group still uses it.
    delete[] cg->cons_vals_;
    if (cg->vals_own_) delete[] cg->vals_block_;
    if (cg->uidx_own_) delete[] cg->unit_flat_idx_;
    cg->cons_vals_ = nv_ptrs;
    cg->vals_block_ = nv_ptrs[0];
    cg->vals_own_ = false;
    cg->unit_flat_idx_ = uidx + off;
    cg->uidx_own_ = false;
    cg->shared_ = keep;
    off += a;
  }
  if (!blk.empty()) blk[0]->BumpStructGen(nullptr);   // bound value addresses moved
}

bool BaseCons::SetConType(TypeDef* cn_tp) {
  // Naming the present type succeeds even when storage exists, so a copy onto an allocated group
  // of the same type passes.
  if (cn_tp == con_type) return true;
  // the type's members are the connection's variables: another kind lays out other ones
  if (TestError(!cn_tp || !cn_tp->InheritsFrom(Connection::StatTypeDef()), "SetConType", "connection type:",
                cn_tp ? cn_tp->name : taString("NULL"), "is not a kind of Connection"))
    return false;
  if (alloc_size > 0) {
    taMisc::Warning("BaseCons SetConType error: attempt to set new type after connections were allocated -- this is not allowed -- report bug!");
    return false;
  }
  con_type = cn_tp;
  return true;
}

// Fills the existing room and never enlarges it: with room for 5 and a source of 8, the first 5
// are copied and the result is still true. A different connection type or kind returns false and
// changes nothing.
bool BaseCons::CopyCons(const BaseCons& cp) {
  if (con_type != cp.con_type || OwnCons() != cp.OwnCons()) return false;
  const int n = std::min(alloc_size, cp.size);
  if (n == 0) {
    size = 0;
    return true;
  }
  if (OwnCons()) {
    size = n;
    int nv = std::min(n_con_vars_, cp.n_con_vars_);
    for (int v = 0; v < nv; ++v) std::memcpy(cons_vals_[v], cp.cons_vals_[v], sizeof(float) * size);
    std::memcpy(unit_flat_idx_, cp.unit_flat_idx_, sizeof(int) * size);
  } else if (cp.run_ && run_) {
    // the same run: shares the source's ascending array
    shared_ = cp.shared_;
    unit_flat_idx_ = cp.unit_flat_idx_;
    run_cidx_ = cp.run_cidx_;
    size = n;
  } else {
    // One of the two is no run, so the entries are written out one by one. PtrCnIdx gives the
    // right index whether or not the source is a run.
    Unrun_();
    size = n;
    for (int i = 0; i < n; ++i) cons_idx_[i] = cp.PtrCnIdx(i);
    std::memcpy(unit_flat_idx_, cp.unit_flat_idx_, sizeof(int) * size);
  }
  IdxChanged_();
  return true;
}

// The entry point for scripts. CopyCons copies flat unit indices as bare numbers, which have
// meaning only in the same network and between the same two layers, so both are checked before it
// runs.
bool BaseCons::CopyConsChecked(const BaseCons& cp) {
  if (&cp == this) return true;
  Network* net = GetMyOwner<Network>();
  if (TestError(net != cp.GetMyOwner<Network>(), "CopyCons",
                "cannot copy connections from another network (or from none): their unit indices name that network's units"))
    return false;
  const Projection* p = prjn;
  const Projection* cpp = cp.prjn;
  // Two groups without a projection count as alike. If just one has a projection, the copy is
  // refused.
  const bool same_shape = (!p && !cpp) || (p && cpp && p->layer == cpp->layer && p->from.ptr() == cpp->from.ptr());
  if (TestError(!same_shape || IsRecv() != cp.IsRecv(), "CopyCons",
                "cannot copy connections of another projection's shape: the source must connect the same sending and receiving layers, on the same side (receiving or sending), or its unit indices name the wrong units"))
    return false;
  return CopyCons(cp);
}

// --- adding

int BaseCons::ConnectUnOwnCn(Unit* un, bool ignore_alloc_errs, bool allow_null_unit) {
  if (TestError(!OwnCons(), "ConnectUnOwnCn", "does not own cons!")) return -1;
  // Flat index 0 stands for no unit, so a unit that carries it is taken only when the caller
  // allows it.
  if (!un || (!allow_null_unit && un->flat_idx == 0)) return -1;
  if (size < alloc_size) {
    own_cn_room_err_ = false;
    unit_flat_idx_[size] = un->flat_idx;
    IdxChanged_();
    return size++;
  }
  if (!taMisc::err_cancel && !ignore_alloc_errs && !own_cn_room_err_)
    TestError(true, "ConnectUnOwnCn", "size already at maximum allocated of", taString(alloc_size),
              "this is a programmer error -- please report the bug");
  own_cn_room_err_ = true;
  return -1;
}

// Adds only the pointing side. con_idx has to be the index that the owner returned for the same
// pair; it is stored without a check.
bool BaseCons::ConnectUnPtrCn(Unit* un, int con_idx, bool ignore_alloc_errs) {
  if (TestError(OwnCons(), "ConnectUnPtrCn", "is not a ptr cons!")) return false;
  if (!un || un->flat_idx == 0) return false;
  if (size < alloc_size) {
    ptr_cn_room_err_ = false;
    AppendPtr_(un->flat_idx, con_idx);
    IdxChanged_();
    return true;
  }
  if (!taMisc::err_cancel && !ignore_alloc_errs && !ptr_cn_room_err_)
    TestError(true, "ConnectUnPtrCn", "size already at maximum allocated of", taString(alloc_size),
              "this is a programmer error -- please report the bug");
  ptr_cn_room_err_ = true;
  return false;
}

// Connects both sides or neither. our_un holds this group and oth_un holds oth_cons; whichever
// group owns is connected first, because its index goes into the other one. The result is that
// index, or -1 when a unit, a group or room is missing.
int BaseCons::ConnectUnits(Unit* our_un, Unit* oth_un, BaseCons* oth_cons, bool ignore_alloc_errs,
                           bool set_init_wt, float init_wt) {
  if (!our_un || !oth_un || !oth_cons) return -1;
  int con = -1;
  BaseCons* owner = nullptr;
  if (OwnCons()) {
    con = ConnectUnOwnCn(oth_un, ignore_alloc_errs, false);
    if (con < 0) return con;
    if (!oth_cons->ConnectUnPtrCn(our_un, con, ignore_alloc_errs)) {
      // The pointing side refused, so the new owned entry is taken back. It is the last one, so no
      // other connection shifts and no partner index changes.
      RemoveConIdx(size - 1, our_un, our_un->own_net());
      return -1;
    }
    owner = this;
  } else {
    con = oth_cons->ConnectUnOwnCn(our_un, ignore_alloc_errs, false);
    if (con < 0) return con;
    if (!ConnectUnPtrCn(oth_un, con, ignore_alloc_errs)) {
      oth_cons->RemoveConIdx(con, oth_un, our_un->own_net());
      return -1;
    }
    owner = oth_cons;
  }
  // a connection made in a group's room moves no storage, but tables over the groups are stale
  if (prjn && prjn->layer && prjn->layer->own_net) ++prjn->layer->own_net->struct_gen;
  // The weight is written in the owning group, even when this one only points. Without set_init_wt
  // the value already in that slot stays.
  if (set_init_wt) {
    if (owner->OwnCons() && owner->n_con_vars_ > WT && con < owner->size)
      owner->OwnCn(con, WT) = init_wt;
    else
      null_rval = init_wt;
  }
  return con;
}

// Connects this group's unit with a list of others and stops at the first pair that cannot be
// made. The return value is the number connected, so the caller can go on from that position by
// another way; earlier pairs stay. It reports no error, sets no weight and does not raise
// struct_gen.
int BaseCons::ConnectFlatBulk(int my_fi, const int* oth_fi, BaseCons* const* oth_cons, int n) {
  if (my_fi <= 0) return 0;
  const bool own_here = OwnCons();
  int k = 0;
  for (; k < n; ++k) {
    const int ofi = oth_fi[k];
    BaseCons* oc = oth_cons[k];
    // Exactly one side of a connection may own it: two owners or two pointing groups end the loop.
    if (ofi <= 0 || !oc || oc->OwnCons() == own_here) break;
    BaseCons* own = own_here ? this : oc;
    BaseCons* ptr = own_here ? oc : this;
    // Room is checked on both sides before either is changed, so this path never has to take an
    // entry back.
    if (own->size >= own->alloc_size || ptr->size >= ptr->alloc_size) break;
    const int con = own->size++;
    own->unit_flat_idx_[con] = own_here ? ofi : my_fi;
    ptr->AppendPtr_(own_here ? my_fi : ofi, con);
    oc->IdxChanged_();
  }
  IdxChanged_();
  return k;
}

// Connects every owner with every pointing group in one step. Owner g lists the pointing units in
// the given order, so the connection to unit k has index k in all owners. With owners at units 10,
// 11, 12 and pointing units 40 and 41, the group of unit 41 becomes a run from unit 10, of length
// 3, with index 1.
bool BaseCons::ConnectAllPairs(BaseCons* const* own, const int* own_fi, int n_own, BaseCons* const* ptr,
                               const int* ptr_fi, int n_ptr) {
  if (n_own <= 0 || n_ptr <= 0) return false;
  bool own_run = true;   // the owners' units one contiguous ascending run
  for (int g = 0; g < n_own; ++g) {
    const BaseCons* cg = own[g];
    // All groups are checked before the first is written, so false leaves them untouched. They
    // have to be empty, because the lists are written from position 0.
    if (!cg || !cg->OwnCons() || cg->size != 0 || cg->alloc_size < n_ptr || own_fi[g] <= 0) return false;
    if (own_fi[g] != own_fi[0] + g) own_run = false;
  }
  for (int k = 0; k < n_ptr; ++k) {
    const BaseCons* cg = ptr[k];
    if (!cg || cg->OwnCons() || cg->size != 0 || cg->alloc_size < n_own || ptr_fi[k] <= 0) return false;
  }
  for (int g = 0; g < n_own; ++g) {
    BaseCons* cg = own[g];
    std::memcpy(cg->unit_flat_idx_, ptr_fi, sizeof(int) * n_ptr);
    cg->size = n_ptr;
    cg->IdxChanged_();
  }
  for (int k = 0; k < n_ptr; ++k) {
    BaseCons* cg = ptr[k];
    // Two conditions: the owners' units must ascend without gaps, and the group must not have been
    // given arrays of its own before.
    if (own_run && cg->run_) {
      cg->shared_ = Ascending_(own_fi[0] + cg->alloc_size);
      cg->unit_flat_idx_ = const_cast<int*>(static_cast<const int*>(cg->shared_.get())) + own_fi[0];
      cg->run_cidx_ = k;
    } else {
      cg->Unrun_();
      for (int g = 0; g < n_own; ++g) {
        cg->cons_idx_[g] = k;
        cg->unit_flat_idx_[g] = own_fi[g];
      }
    }
    cg->size = n_own;
    cg->IdxChanged_();
  }
  return true;
}

// --- removing

bool BaseCons::RemoveConIdx(int i, Unit* myun, Network* net) {
  if (i < 0 || i >= size) return false;
  if (OwnCons()) {
    for (int j = i + 1; j < size; ++j) {
      // The partner entry of connection j is the one in the other unit's group that leads
      // back to myun AND holds index j: matching by unit alone would pick the wrong entry
      // when the same pair of units is connected twice.
      BaseCons* oth = (net && myun) ? SafeUnCons(j, net) : nullptr;
      if (oth && oth->PtrCons()) {
        const int my_fi = myun->flat_idx;
        for (int k = 0; k < oth->size; ++k) {
          if (oth->unit_flat_idx_[k] == my_fi && oth->PtrCnIdx(k) == j) {
            // A run has one index for all its entries, so it cannot hold a changed one; the
            // partner needs arrays first.
            oth->Unrun_();
            oth->cons_idx_[k] = j - 1;
            break;
          }
        }
      }
      // Goes upward, so each value is read before the next step overwrites it.
      for (int v = 0; v < n_con_vars_; ++v) cons_vals_[v][j - 1] = cons_vals_[v][j];
    }
  } else if (!(run_ && i == size - 1)) {   // the last of a run goes without breaking it
    Unrun_();
    for (int j = i + 1; j < size; ++j) cons_idx_[j - 1] = cons_idx_[j];
  }
  // Kept apart from the loop above, which finds the partner of connection j through the unit index
  // still stored at j.
  if (!run_)
    for (int j = i + 1; j < size; ++j) unit_flat_idx_[j - 1] = unit_flat_idx_[j];
  --size;
  IdxChanged_();
  BumpStructGen(net);
  return true;
}

// With the same pair connected twice, only the connection with the lowest index goes.
bool BaseCons::RemoveConUn(Unit* un, Unit* myun, Network* net) {
  int idx = FindConFromIdx(un);
  if (idx < 0) return false;
  return RemoveConIdx(idx, myun, net);
}

// --- lookups

int BaseCons::FindConFromIdx(Unit* un) const {
  if (!un) return -1;
  const int fi = un->flat_idx;
  for (int i = 0; i < size; ++i)
    if (unit_flat_idx_[i] == fi) return i;
  return -1;
}

int BaseCons::FindConFromNameIdx(const taString& unit_nm, Network* net) const {
  if (!net) return -1;
  for (int i = 0; i < size; ++i) {
    Unit* u = Un(i, net);
    if (u && u->name == unit_nm) return i;
  }
  return -1;
}

Unit* BaseCons::Un(int idx, Network* net) const {
  if (!net || !InRange(idx)) return nullptr;
  return net->units_flat.SafeEl(unit_flat_idx_[idx]);
}

// The partner of a receiving group is in the other unit's send list and the reverse, at position
// other_idx. Nothing is checked here: net, idx and other_idx must be valid. SafeUnCons does the
// same lookup with checks and returns null.
BaseCons* BaseCons::UnCons(int idx, Network* net) const {
  Unit* u = net->units_flat.FastEl(unit_flat_idx_[idx]);
  if (IsRecv()) return u->send.FastEl(other_idx);
  return u->recv.FastEl(other_idx);
}

BaseCons* BaseCons::SafeUnCons(int idx, Network* net) const {
  if (!net || !InRange(idx)) return nullptr;
  int fi = unit_flat_idx_[idx];
  if (fi < 0 || fi >= net->units_flat.size) return nullptr;
  Unit* u = net->units_flat.FastEl(fi);
  if (!u || other_idx < 0) return nullptr;
  if (IsRecv()) return other_idx < u->send.size ? u->send.FastEl(other_idx) : nullptr;
  return other_idx < u->recv.size ? u->recv.FastEl(other_idx) : nullptr;
}

// Finds the group that holds the values of connection idx and rewrites idx to the position in that
// group. If entry 3 of a pointing group holds index 7, the partner is returned and idx becomes 7.
// An owning group returns itself and needs no network. On failure the result is null and idx may
// already have changed.
const BaseCons* BaseCons::ValueOwner(int& idx, Network* net) const {
  const BaseCons* cg = this;
  // a well-formed pointing group reaches its owner in one step; the bound stops a cycle of
  // misconfigured pointing groups
  for (int hops = 0; cg && cg->PtrCons() && hops < 4; ++hops) {
    if (!cg->InRange(idx)) cg = nullptr;
    else {
      // Read before cg moves on, because the index is stored in the group being left.
      int nxt = cg->PtrCnIdx(idx);
      cg = cg->SafeUnCons(idx, net);
      idx = nxt;
    }
  }
  if (!cg || cg->PtrCons() || !cg->InRange(idx)) return nullptr;
  return cg;
}

// Gives a writable reference for owning and pointing groups alike, which lets the weight loops
// below ignore the kind. A bad index, variable or network yields null_rval, so a read gives 0 and
// a write is lost without a report.
float& BaseCons::SafeFastCn(int idx, int var_no, Network* net) const {
  int i = idx;
  const BaseCons* cg = ValueOwner(i, net);
  if (!cg || var_no < 0 || var_no >= cg->n_con_vars_) {
    null_rval = 0.0f;
    return null_rval;
  }
  return cg->cons_vals_[var_no][i];
}

float BaseCons::OwnCnChecked(int idx, int var_no) const {
  if (!OwnCons()) {
    taMisc::Error("OwnCn: this group does not own its connections -- read them with SafeFastCn(idx, var_no, net)");
    return 0.0f;
  }
  if (!InRange(idx) || var_no < 0 || var_no >= n_con_vars_) {
    taMisc::Error("OwnCn: connection", taString(idx), "variable", taString(var_no),
                  "is out of range: the group has", taString(size), "connections of", taString(n_con_vars_),
                  "variables");
    return 0.0f;
  }
  return cons_vals_[var_no][idx];
}

int BaseCons::UnIdxChecked(int idx) const {
  if (!InRange(idx)) {
    taMisc::Error("UnIdx: connection", taString(idx), "is out of range: the group has", taString(size));
    return -1;
  }
  return unit_flat_idx_[idx];
}

int BaseCons::PtrCnIdxChecked(int idx) const {
  if (!PtrCons() || !InRange(idx)) {
    taMisc::Error("PtrCnIdx: connection", taString(idx), "is out of range or this group owns its connections");
    return -1;
  }
  return PtrCnIdx(idx);
}

// Changes the far unit on this side only; the partner groups of the old and the new unit are not
// touched. The run is broken up first because its units lie in the shared array.
bool BaseCons::SetUn(int idx, Unit* un) {
  if (!InRange(idx) || !un) return false;
  Unrun_();
  unit_flat_idx_[idx] = un->flat_idx;
  IdxChanged_();
  // tables built over the groups name the old unit
  if (Network* net = prjn && prjn->layer ? prjn->layer->own_net : un->own_net()) ++net->struct_gen;
  return true;
}

// Moves every unit index by d, for use when the flat numbering of the far units shifts. A run
// starting at unit 40 with d = 5 is pointed at entry 45 and no element is written. No index may
// fall below zero.
void BaseCons::ShiftUnIdx(int d) {
  if (d == 0 || size == 0) return;
  if (run_) {
    const int fi = unit_flat_idx_[0] + d;
    shared_ = Ascending_(fi + alloc_size);
    unit_flat_idx_ = const_cast<int*>(static_cast<const int*>(shared_.get())) + fi;
  } else {
    for (int i = 0; i < size; ++i) unit_flat_idx_[i] += d;
  }
  IdxChanged_();
}

int BaseCons::ContigStart_() const { return ConKernels::ContigStart(unit_flat_idx_, size); }

SendCons* BaseCons::GetPrjnSendCons(Unit* su) const {
  if (!IsRecv() || !su) return nullptr;
  // The known position is used directly, without comparing projections. Only when it is unset or
  // beyond the list is the group searched for by projection.
  if (other_idx >= 0 && other_idx < su->send.size) return su->send.FastEl(other_idx);
  return su->send.FindPrjn(prjn);
}

RecvCons* BaseCons::GetPrjnRecvCons(Unit* ru) const {
  if (!IsSend() || !ru) return nullptr;
  if (other_idx >= 0 && other_idx < ru->recv.size) return ru->recv.FastEl(other_idx);
  return ru->recv.FindPrjn(prjn);
}

// For a connection from su to ru, the reciprocal one has su receiving and ru sending. It is
// therefore looked for in su's receiving groups, as a connection whose far unit is ru.
RecvCons* BaseCons::FindRecipRecvCon(int& con_idx, Unit* su, Unit* ru, Layer* ru_lay) {
  con_idx = -1;
  if (!su || !ru) return nullptr;
  for (int g = 0; g < su->recv.size; ++g) {
    RecvCons* cg = su->recv.FastEl(g);
    if (!cg->prjn || cg->prjn->from.ptr() != ru_lay) continue;
    int ci = cg->FindConFromIdx(ru);
    if (ci >= 0) {
      con_idx = ci;
      return cg;
    }
  }
  return nullptr;
}

// The same reciprocal connection seen from its sending end: ru sends it, so ru's sending groups
// are searched for the unit su.
SendCons* BaseCons::FindRecipSendCon(int& con_idx, Unit* ru, Unit* su, Layer* su_lay) {
  con_idx = -1;
  if (!su || !ru) return nullptr;
  for (int g = 0; g < ru->send.size; ++g) {
    SendCons* cg = ru->send.FastEl(g);
    if (!cg->prjn || cg->prjn->layer != su_lay) continue;
    int ci = cg->FindConFromIdx(su);
    if (ci >= 0) {
      con_idx = ci;
      return cg;
    }
  }
  return nullptr;
}

bool BaseCons::ChangeMyType(TypeDef*) {
  TestError(true, "ChangeMyType",
            "Cannot change type of con_groups -- change type setting in projection and reconnect network instead");
  return false;
}

void BaseCons::Init_Weights_post(Unit* ru, Network* net) {
  if (ConSpec* cs = GetConSpec()) cs->Init_Weights_post(this, ru, net);
}

// the network of the unit that holds this group (null for a group on its own)
static Network* HoldersNet(const BaseCons* cg, Unit** holder = nullptr) {
  Unit* u = cg->GetMyOwner<Unit>();
  if (holder) *holder = u;
  return u ? u->own_net() : nullptr;
}

// Works on a pointing group too, by changing the values in the owners. Values that a spec derives
// from the weights would be out of date after the loop, hence the call to Init_Weights_post at the
// end.
void BaseCons::TransformWeights(const SimpleMathSpec& trans) {
  Unit* un = nullptr;
  Network* net = HoldersNet(this, &un);
  for (int i = 0; i < size; ++i) {
    float& wt = SafeFastCn(i, WT, net);
    wt = (float)trans.Evaluate(wt);
  }
  if (ConSpec* cs = GetConSpec()) cs->Init_Weights_post(this, un, net);
}

void BaseCons::AddNoiseToWeights(const Random& noise_spec) {
  Unit* un = nullptr;
  Network* net = HoldersNet(this, &un);
  // Each connection gets its own draw, added to the weight as it stands.
  for (int i = 0; i < size; ++i) SafeFastCn(i, WT, net) += (float)noise_spec.Gen(-1);
  if (ConSpec* cs = GetConSpec()) cs->Init_Weights_post(this, un, net);
}

int BaseCons::PruneCons(Unit* un, const SimpleMathSpec& pre_proc, Relation::Relations rel, float cmp_val) {
  Network* net = un ? un->own_net() : nullptr;
  if (!net) return 0;
  // marked here, removed on both sides when the outermost remover closes
  ConRemover rm(net);
  int n = 0;
  for (int i = size - 1; i >= 0; --i) {
    float wt = SafeFastCn(i, WT, net);
    // pre_proc shapes only the number that is compared, and the stored weight stays as it is. With
    // a pre_proc that takes the absolute value and a test for less than 0.1, a weight of -0.05 is
    // removed and -0.3 is kept. Mark runs only for matches, and a connection it refuses is not
    // counted.
    if (Relation::Evaluate(pre_proc.Evaluate(wt), rel, cmp_val) && rm.Mark(this, i)) ++n;
  }
  return n;
}

// With permute the number removed is fixed: 10 connections at 0.25 give 2.5, cut to 2. Without it
// each connection is drawn on its own, so the number varies around that proportion.
int BaseCons::LesionCons(Unit* un, float p_lesion, bool permute) {
  Network* net = un ? un->own_net() : nullptr;
  if (!net) return 0;
  ConRemover rm(net);
  int n = 0;
  if (permute) {
    // a proportion outside 0..1 would index past the list: it lesions none or all
    n = (int)(size * std::clamp(p_lesion, 0.0f, 1.0f));
    if (n <= 0) return 0;
    int_Array ary;
    ary.SetSize(size);
    // The indices from 0 to size - 1 are shuffled and the first n kept, so no connection can be
    // picked twice.
    ary.FillSeq();
    ary.Permute(-1);
    ary.SetSize(n);
    for (int j = 0; j < n; ++j) rm.Mark(this, ary.FastEl(j));
    return n;
  }
  for (int i = size - 1; i >= 0; --i)
    if (MTRnd::GenRandRes53(-1) <= p_lesion && rm.Mark(this, i)) ++n;
  return n;
}

// Pairs connections by position, not by unit, up to the shorter group. Unlike TransformWeights it
// does not call Init_Weights_post.
void BaseCons::Copy_Weights(const BaseCons* src, Network* net) {
  if (!src) return;
  const int n = std::min(size, src->size);
  for (int i = 0; i < n; ++i) SafeFastCn(i, WT, net) = src->SafeFastCn(i, WT, net);
}

void BaseCons::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  if (taMisc::CheckError(!GetConSpec(), quiet, ok, "No con spec set")) return;
  // A missing projection ends the check, since the tests that follow read their expected types
  // from it.
  if (taMisc::CheckError(!prjn, quiet, ok, "null projection! (Connect will fix)")) return;
  if (IsRecv()) {
    if (taMisc::CheckError(GetTypeDef() != prjn->recvcons_type, quiet, ok,
                           "type does not match recvcons_type for projection -- should be:",
                           prjn->recvcons_type ? prjn->recvcons_type->name : taString("(none)")))
      prjn->projected = false;
  } else {
    if (taMisc::CheckError(GetTypeDef() != prjn->sendcons_type, quiet, ok,
                           "type does not match sendcons_type for projection -- should be:",
                           prjn->sendcons_type ? prjn->sendcons_type->name : taString("(none)")))
      prjn->projected = false;
  }
  // the connections were made for another type (a learning rule that needs other connection
  // values was chosen since): only a new Build makes them of the projection's type
  if (taMisc::CheckError(con_type != prjn->con_type, quiet, ok,
                         "connection type does not match prjn con_type -- should be:",
                         prjn->con_type ? prjn->con_type->name : taString("(none)"),
                         "-- the network must be built again (Build) before it can run"))
    prjn->projected = false;
}

// ---------------------------------------------------------------- weights files

bool BaseCons::SaveWeights_strm(std::ostream& strm, Unit* ru, Network* net, WtSaveFormat fmt) {
  return WeightsFile::SaveCons(this, strm, ru, net, fmt);
}
int BaseCons::LoadWeights_strm(std::istream& strm, Unit* ru, Network* net, WtSaveFormat fmt, bool quiet) {
  return WeightsFile::LoadCons(this, strm, ru, net, fmt, quiet);
}
int BaseCons::SkipWeights_strm(std::istream& strm, WtSaveFormat fmt, bool quiet) {
  // The group itself is not passed on: the weights are read past and nothing in this group
  // changes.
  return WeightsFile::SkipCons(strm, fmt, quiet);
}
bool BaseCons::SaveWeights(const taString& fname, Unit* ru, Network* net, WtSaveFormat fmt) {
  return WeightsFile::SaveToFile(fname, [&](std::ostream& s) { return SaveWeights_strm(s, ru, net, fmt); });
}
int BaseCons::LoadWeights(const taString& fname, Unit* ru, Network* net, WtSaveFormat fmt, bool quiet) {
  return WeightsFile::LoadFromFile(fname, [&](std::istream& s) { return LoadWeights_strm(s, ru, net, fmt, quiet); });
}
int BaseCons::LoadWeights_StartTag(std::istream& strm, const taString& tag, taString& val, bool quiet) {
  return WeightsFile::LoadWeights_StartTag(strm, tag, val, quiet);
}
int BaseCons::LoadWeights_EndTag(std::istream& strm, const taString& trg_tag, taString& cur_tag, int& stat,
                                 bool quiet) {
  return WeightsFile::LoadWeights_EndTag(strm, trg_tag, cur_tag, stat, quiet);
}

// Makes the class known to scripts and the interface. Where a method trusts its index, scripts get
// the checking version under the plain name: OwnCn, UnIdx, PtrCnIdx and CopyCons all lead to their
// Checked forms.
TA_TYPE_REG(BaseCons, taOBase,
            "base connection manager class -- manages one projection's worth of connections at a unit level -- inherited by RecvCons and SendCons",
            "NO_UPDATE_AFTER STEM_BASE VIRT_BASE CAT_Network") {
  reg.Enum<BaseCons::BaseConsFlags>(
      "BaseConsFlags",
      {{"OWN_CONS", BaseCons::OWN_CONS, "this guy owns the connections -- else gets links to others"},
       {"RECV_CONS", BaseCons::RECV_CONS, "we are a recv con group -- else a send con group"}},
      "BITS", "following use base_flags so have high values to avoid conflicts");
  reg.Enum<BaseCons::ConVars>(
      "ConVars",
      {{"WT", BaseCons::WT, "the synaptic weight of connection"},
       {"DWT", BaseCons::DWT, "change in synaptic weight as computed by learning mechanism"}},
      "", "Connection variables -- must align with Connection obj");
  reg.Enum<BaseCons::WtSaveFormat>(
      "WtSaveFormat",
      {{"TEXT", BaseCons::TEXT, "weights are saved as ascii text representation of digits (completely portable)"},
       {"BINARY", BaseCons::BINARY,
        "weights are written directly to the file in binary format (no loss in accuracy and more space efficient, but possibly non-portable)"}},
      "", "must be coordinated with the Network enum");
  // Not saved, as is alloc_size: a count read back without arrays behind it would send lookups
  // into missing storage.
  reg.Member(&BaseCons::size, "size", "CAT_Structure READ_ONLY NO_SAVE SHOW", "number of connections currently active");
  reg.Member(&BaseCons::alloc_size, "alloc_size", "CAT_Structure READ_ONLY NO_SAVE SHOW",
             "allocated size -- no more than this number of connections may be created -- it is a hard limit set by the alloc function");
  reg.Member(&BaseCons::con_type, "con_type", "CAT_Structure READ_ONLY SHOW", "type of connection object currently allocated");
  reg.Member(&BaseCons::prjn, "prjn", "CAT_Structure READ_ONLY SHOW NO_SET_POINTER",
             "pointer to the projection which created these connections -- has the source con_type and con spec information");
  reg.Member(&BaseCons::other_idx, "other_idx", "CAT_Structure READ_ONLY SHOW",
             "index into other direction's list of cons objects (i.e., send_idx for RecvCons and recv_idx for SendCons)");

  reg.Method(&BaseCons::OwnCons, "OwnCons", "CAT_Structure", "does this group own the connections?");
  reg.Method(&BaseCons::PtrCons, "PtrCons", "CAT_Structure", "does this group have pointers to others' connections?");
  reg.Method(&BaseCons::IsRecv, "IsRecv", "CAT_Structure", "is this a receiving con group?");
  reg.Method(&BaseCons::IsSend, "IsSend", "CAT_Structure", "is this a sending con group?");
  reg.Method(&BaseCons::InRange, "InRange", "CAT_Access", "is index in range?", {"idx"});
  reg.Method(&BaseCons::OwnCnChecked, "OwnCn", "CAT_Access",
             "owned connection variable value at given index (reported and 0 when out of range or not owned)",
             {"idx", "var_no"});
  reg.Method(&BaseCons::UnIdxChecked, "UnIdx", "CAT_Access",
             "unit flat index at given connection index (reported and -1 when out of range)", {"idx"});
  reg.Method(&BaseCons::PtrCnIdxChecked, "PtrCnIdx", "CAT_Access",
             "index into owning group of a pointing connection (reported and -1 when out of range)", {"idx"});
  reg.Method(&BaseCons::Un, "Un", "CAT_Access", "unit at the other end of connection idx (null when out of range)",
             {"idx", "net"});
  reg.Method(&BaseCons::SafeFastCn, "SafeFastCn", "CAT_Access",
             "checked access to a connection value, owning or pointing group", {"idx", "var_no", "net"});
  reg.Method(&BaseCons::SetUn, "SetUn", "CAT_Modify", "set unit pointer at given index", {"idx", "un"});
  reg.Method(&BaseCons::GetConSpec, "GetConSpec", "CAT_Structure", "get the con spec for this connection group");
  reg.Method(&BaseCons::SetConSpec, "SetConSpec", "CAT_Structure", "set con spec without any checking", {"cs"});

  // The defaults belong to the last arguments, here ignore_alloc_errs, set_init_wt and init_wt.
  // The two units and the other group must be given.
  reg.Method(&BaseCons::ConnectUnits, "ConnectUnits", "CAT_Modify",
             "make a connection between our_un and oth_un on both sides; returns the index in the owning group, or -1",
             {"our_un", "oth_un", "oth_cons", "ignore_alloc_errs", "set_init_wt", "init_wt"}, {"false", "false", "0.0"});
  reg.Method(&BaseCons::ConnectUnOwnCn, "ConnectUnOwnCn", "CAT_Modify",
             "add a new connection to unit un in an owning group; returns its index or -1",
             {"un", "ignore_alloc_errs", "allow_null_unit"}, {"false", "false"});
  reg.Method(&BaseCons::ConnectUnPtrCn, "ConnectUnPtrCn", "CAT_Modify",
             "add a pointer connection to unit un at con_idx of the owning group; false when refused",
             {"un", "con_idx", "ignore_alloc_errs"}, {"false"});
  reg.Method(&BaseCons::ConnectAllocInc, "ConnectAllocInc", "CAT_Modify",
             "increment size by inc_n: counting pass before AllocConsFmSize", {"inc_n"}, {"1"});
  reg.Method(&BaseCons::AllocConsFmSize, "AllocConsFmSize", "CAT_Structure",
             "allocate storage for the size counted by ConnectAllocInc");
  reg.Method(&BaseCons::SetConType, "SetConType", "CAT_Structure",
             "set the connection type -- only allowed before storage is allocated", {"cn_tp"});
  reg.Method(&BaseCons::AllocCons, "AllocCons", "CAT_Structure",
             "allocate room for exactly n connections -- must precede adding any connections", {"n"});
  reg.Method(&BaseCons::FreeCons, "FreeCons", "CAT_Structure", "free all connection storage");
  RegRefMethod(reg, &BaseCons::CopyConsChecked, "CopyCons", "CAT_Structure",
               "copy the connections of cp (of this network and a projection of the same shape) into the existing allocation: at most alloc_size of them; false when the connection types or kinds differ",
               {"cp"});
  reg.Method(&BaseCons::RemoveConIdx, "RemoveConIdx", "CAT_Modify",
             "remove connection i of this group (myun is this group's unit); does not remove the other side",
             {"i", "myun", "net"});
  reg.Method(&BaseCons::RemoveConUn, "RemoveConUn", "CAT_Modify",
             "remove the first connection to unit un; does not remove the other side", {"un", "myun", "net"});
  reg.Method(&BaseCons::RemoveAll, "RemoveAll", "CAT_Modify", "remove all connections -- frees all storage");
  reg.Method(&BaseCons::Reset, "Reset", "CAT_Modify", "remove all connections -- frees all storage");
  reg.Method(&BaseCons::FindConFromIdx, "FindConFromIdx", "CAT_Structure",
             "index of the first connection to unit un, else -1", {"un"});
  reg.Method(&BaseCons::FindConFromNameIdx, "FindConFromNameIdx", "CAT_Structure",
             "index of the first connection to a unit of that name, else -1", {"unit_nm", "net"});
  reg.Method(&BaseCons::GetPrjnSendCons, "GetPrjnSendCons", "CAT_Structure",
             "for a receiving group: the sending unit's group of the same projection", {"su"});
  reg.Method(&BaseCons::GetPrjnRecvCons, "GetPrjnRecvCons", "CAT_Structure",
             "for a sending group: the receiving unit's group of the same projection", {"ru"});
  // con_idx is a result passed back through a reference, so a script has to supply a variable for
  // it. The same holds for FindRecipSendCon.
  RegRefStaticMethod(reg, &BaseCons::FindRecipRecvCon, "FindRecipRecvCon", "CAT_Structure",
                     "find the reciprocal receiving connection: among su's receiving groups whose projection comes "
                     "from ru_lay, the first that has a connection from ru; con_idx is set to that connection's index "
                     "(-1 and null when none is found)",
                     {"con_idx", "su", "ru", "ru_lay"});
  RegRefStaticMethod(reg, &BaseCons::FindRecipSendCon, "FindRecipSendCon", "CAT_Structure",
                     "find the reciprocal sending connection: among ru's sending groups whose projection's receiving "
                     "layer is su_lay, the first that has a connection to su; con_idx is set to that connection's index "
                     "(-1 and null when none is found)",
                     {"con_idx", "ru", "su", "su_lay"});
  reg.Method(&BaseCons::Init_Weights_post, "Init_Weights_post", "CAT_Structure",
             "post-initialize state variables (ie. for scaling symmetrical weights, other wt state keyed off of weights, etc)",
             {"ru", "net"});
  reg.Method(&BaseCons::SafeCn, "SafeCn", "CAT_Access",
             "fully safe generic access of connection variable, by variable number, at given index, regardless of whether it is owned or a pointer",
             {"idx", "var_no"});
  reg.Method(&BaseCons::SafeCnName, "SafeCnName", "CAT_Access",
             "fully safe generic access of connection variable, by variable name, at given index, regardless of whether it is owned or a pointer",
             {"idx", "var_nm"});
  reg.Method(&BaseCons::SafeUn, "SafeUn", "CAT_Access", "fully safe access to the unit at the other end of connection idx",
             {"idx"});
  reg.Method(&BaseCons::SetCnVal, "SetCnVal", "CAT_Access",
             "set connection variable (specified by variable number) to given value at given index (for programs, which cannot assign through a returned reference)",
             {"val", "idx", "var_no"});
  reg.Method(&BaseCons::SetCnValName, "SetCnValName", "CAT_Access",
             "set connection variable (specified by variable name) to given value at given index (for programs, which cannot assign through a returned reference)",
             {"val", "idx", "var_nm"});
  reg.Method(&BaseCons::ConValuesToArray_Script, "ConValuesToArray", "CAT_Structure",
             "adds values of variable from the connections into the given array (false if var not found)",
             {"ary", "variable"});
  reg.Method(&BaseCons::ConValuesToMatrix_Script, "ConValuesToMatrix", "CAT_Structure",
             "sets values of variable from the connections into the given matrix (uses flat index of cons to set: 0..size-1), returns false if matrix is not appropriately sized",
             {"mat", "variable"});
  reg.Method(&BaseCons::ConValuesFromArray_Script, "ConValuesFromArray", "CAT_Structure",
             "sets values of variable in the connections from the given array (false if var not found)",
             {"ary", "variable"});
  reg.Method(&BaseCons::ConValuesFromMatrix_Script, "ConValuesFromMatrix", "CAT_Structure",
             "sets values of variable in the connections from the given array (false if var not found) -- uses flat index of cons to set: 0..size-1",
             {"mat", "variable"});
  // The empty defaults cover var2 onward, so at least one variable has to be named.
  reg.Method(&BaseCons::ConVarsToTable, "ConVarsToTable", "MENU NULL_OK_0 NULL_TEXT_0_NewTable CAT_Statistics",
             "send given connection-level variable values to a table, one row per connection; r. and s. prefixes name variables of the receiving and sending unit, r.bias. and s.bias. variables of their bias connection",
             {"dt", "ru", "net", "var1", "var2", "var3", "var4", "var5", "var6", "var7", "var8", "var9", "var10", "var11", "var12", "var13", "var14"},
             {"\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\""});
  reg.Method(&BaseCons::TransformWeights_Script, "TransformWeights", "MENU MENU_SEP_BEFORE CAT_Learning",
             "apply given transformation to weights", {"trans"});
  reg.Method(&BaseCons::AddNoiseToWeights_Script, "AddNoiseToWeights", "MENU CAT_Learning",
             "add noise to weights using given noise specification", {"noise_spec"});
  reg.Method(&BaseCons::PruneCons_Script, "PruneCons", "MENU USE_RVAL CAT_Structure",
             "remove any connections that are below some threshold, as determined by comparison function; returns number removed",
             {"un", "pre_proc", "rel", "cmp_val"});
  // permute defaults to true, so a script that leaves it out removes a fixed number of
  // connections.
  reg.Method(&BaseCons::LesionCons, "LesionCons", "MENU USE_RVAL CAT_Structure",
             "remove connections with prob p_lesion (permute = fixed no. lesioned)", {"un", "p_lesion", "permute"}, {"true"});
  reg.Method(&BaseCons::Copy_Weights, "Copy_Weights", "CAT_ObjectMgmt", "copies weights from other con_group",
             {"src", "net"});
  reg.Method(&BaseCons::SaveWeights, "SaveWeights", "MENU EXT_wts COMPRESS CAT_File",
             "write weight values out in a simple ordered list of weights (optionally in binary fmt)",
             {"fname", "ru", "net", "fmt"}, {"TEXT"});
  reg.Method(&BaseCons::LoadWeights, "LoadWeights", "MENU EXT_wts COMPRESS CAT_File",
             "read weight values in from a simple ordered list of weights (fmt is read from file)",
             {"fname", "ru", "net", "fmt", "quiet"}, {"TEXT", "false"});
  reg.Method(&BaseCons::ChangeMyType, "ChangeMyType", "CAT_ObjectMgmt MENU", "change the type of this object (refused)",
             {"new_type"});
  reg.Method(&BaseCons::MonitorVar, "MonitorVar", "BUTTON CAT_Statistic",
             "monitor (record in a datatable) the given variable on this connection group", {"net_mon", "variable"});
}
