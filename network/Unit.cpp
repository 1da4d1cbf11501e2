/*
 * Implements the network's basic computing element: its place in layer and group, its connection
 * groups, its input and activation values, and the registration of its members and methods for the
 * type system. The numeric work is passed to the unit spec held in m_unit_spec, and weights file
 * work to WeightsFile, while the unit keeps the state they act on. Connections are built per
 * projection: sizes are counted or preallocated first, then ConnectFrom or ConnectFromAll fills
 * the receiving and sending groups, whose positions are shared through the projection's recv_idx
 * and send_idx. Changes to connections raise the network's struct_gen, changes of spec or lesion
 * state its state_gen. Removals go through a ConRemover, so that both ends of a connection
 * disappear together.
 */
#include "Unit.h"

#include "ConRemover.h"
#include "Connection.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "Random.h"
#include "SimpleMathSpec.h"
#include "UnitSpec.h"
#include "Unit_Group.h"
#include "WeightsFile.h"
#include "taMisc.h"
#include "TypeRegRef.h"
#include "DataTable.h"
#include "NetMonitor.h"
#include "SmartRefReg.h"

#include <algorithm>

#include "Voxel_List.h"
#include <cmath>
#include <vector>

// A new unit belongs nowhere yet: idx -1 means no place in a group, and flat_idx 0 is the null
// entry of the network's flat table, whose real entries start at 1. The null m_unit_spec keeps the
// compute forwarders idle until a spec is set.
void Unit::Initialize() {
  flags = UF_NONE;
  ext_flag = NO_EXTERNAL;
  targ = 0.0f;
  ext = 0.0f;
  act = 0.0f;
  net = 0.0f;
  wt_prjn = 0.0f;
  snap = 0.0f;
  tmp_calc1 = 0.0f;
  n_recv_cons = 0;
  idx = -1;
  flat_idx = 0;
  m_unit_spec = nullptr;
  voxels = nullptr;
}

// CutLinks frees the voxel list as well, so it may already be gone here; the test covers both that
// case and a unit that had no list.
void Unit::Destroy() {
  if (voxels) taBase::DelPointer(&voxels);
}

// The list is made on demand and owned by this unit. A second call keeps the existing list and its
// contents.
void Unit::MakeVoxelsList() {
  if (!voxels) taBase::OwnPointer(&voxels, new Voxel_List, this);
}

// BuildUnits returns at once while there is no spec, so for a new unit this does nothing to the
// bias. A unit that already has its spec gets its bias connection here.
void Unit::InitLinks() {
  inherited::InitLinks();
  BuildUnits();
}

// The order matters: own_net() climbs through the owner, so the flat table is corrected before the
// inherited call cuts the links, and while flat_idx still holds the unit's entry.
void Unit::CutLinks() {
  // the network's flat table keeps no pointer to a unit that is gone: until the next build the
  // entry is the null unit, which has no connections
  if (flat_idx > 0) {
    Network* net = own_net();
    // The entry is replaced only if it still points to this unit. After a rebuild the same index
    // may belong to another unit, which must not be overwritten with the null unit.
    if (net && net->units_flat.SafeEl(flat_idx) == this) net->units_flat.ReplaceLinkIdx(flat_idx, net->null_unit);
  }
  recv.CutLinks();
  send.CutLinks();
  bias.CutLinks();
  idx = -1;
  m_unit_spec = nullptr;
  flat_idx = 0;
  if (voxels) taBase::DelPointer(&voxels);
  inherited::CutLinks();
}

// idx, flat_idx and voxels are left out because they describe where this particular unit sits and
// what it owns; copying flat_idx would make two units claim one entry of the flat table. The spec
// is taken as a plain pointer, so both units use the same spec object.
void Unit::Copy_(const Unit& cp) {
  pos = cp.pos;
  ext_flag = cp.ext_flag;
  targ = cp.targ;
  ext = cp.ext;
  act = cp.act;
  net = cp.net;
  wt_prjn = cp.wt_prjn;
  snap = cp.snap;
  tmp_calc1 = cp.tmp_calc1;
  recv = cp.recv;
  send = cp.send;
  bias = cp.bias;
  n_recv_cons = cp.n_recv_cons;
  m_unit_spec = cp.m_unit_spec;
}

void Unit::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Units read while a file is loading are counted in a static counter of Network, shared by all
  // networks.
  if (taMisc::is_loading) ++Network::unit_loads;
  // A unit lies in the plane of its layer, so z is forced to 0, and negative x or y is raised to
  // 0. An edit to (-2, 3, 1) ends up as (0, 3, 0).
  pos.z = 0;
  if (pos.x < 0) pos.x = 0;
  if (pos.y < 0) pos.y = 0;
}

// --- place in the network

Layer* Unit::own_lay() const {
  // The layer is read from the enclosing unit group's own_lay, not found by climbing further. A
  // unit outside a group therefore has no layer, and through own_net() no network either.
  Unit_Group* ug = GetMyOwner<Unit_Group>();
  return ug ? ug->own_lay : nullptr;
}

Network* Unit::own_net() const {
  Layer* lay = own_lay();
  return lay ? lay->own_net : nullptr;
}

// Units sit either in the layer's main group, which the layer owns directly, or in a subgroup,
// which another group owns. The owner's owner tells the two apart: if it is a layer, there is no
// subgroup and the result is null.
Unit_Group* Unit::own_subgp() const {
  if (!owner || !owner->GetOwner()) return nullptr;
  if (owner->GetOwner()->InheritsFrom(Layer::StatTypeDef())) return nullptr;
  return dynamic_cast<Unit_Group*>(owner);
}

// The const_cast is needed because the layer's lookup takes a non-const unit. A unit without a
// layer gives -1.
int Unit::UnitGpIdx() const {
  Layer* lay = own_lay();
  return lay ? lay->UnitGpIdx(const_cast<Unit*>(this)) : -1;
}

bool Unit::lay_lesioned() const {
  Layer* lay = own_lay();
  return lay && lay->lesioned();
}

// state_gen is raised only when the pointer really changes, so setting the same spec again does
// not mark the network's state as new. The bias group is given its connection spec even then,
// which picks up a bias_spec that was changed within the same unit spec. With a null spec the bias
// group is left as it is.
void Unit::SetUnitSpec(UnitSpec* us) {
  if (us != m_unit_spec)
    if (Network* net = own_net()) ++net->state_gen;
  m_unit_spec = us;
  if (us) bias.SetConSpec(us->bias_spec.SPtr());
}

// --- lesioning and network updates

void Unit::Lesion() {
  if (HasUnitFlag(LESIONED)) return;
  // The flag changes inside a structural update bracket. The network update comes after the
  // bracket is closed, because UpdtAfterNetModIfNecc does nothing while an enclosing group, layer
  // or network is still being updated.
  StructUpdate(true);
  SetUnitFlag(LESIONED);
  StructUpdate(false);
  if (Network* net = own_net()) ++net->state_gen;
  UpdtAfterNetModIfNecc();
}

// Mirror of Lesion, with the same order of steps and the same early return when there is nothing
// to change.
void Unit::UnLesion() {
  if (!HasUnitFlag(LESIONED)) return;
  StructUpdate(true);
  ClearUnitFlag(LESIONED);
  StructUpdate(false);
  if (Network* net = own_net()) ++net->state_gen;
  UpdtAfterNetModIfNecc();
}

// Runs the network's update after a modification only if the unit is fully placed and none of its
// containers is in the middle of a structural update. Code that lesions many units inside one
// network bracket thus avoids a full update per unit. The request is dropped in that case, not
// stored here for later.
void Unit::UpdtAfterNetModIfNecc() {
  Unit_Group* ug = GetMyOwner<Unit_Group>();
  Layer* lay = own_lay();
  Network* nt = lay ? lay->own_net : nullptr;
  if (!ug || !lay || !nt) return;
  if (ug->InStructUpdate() || lay->InStructUpdate() || nt->InStructUpdate()) return;
  nt->UpdtAfterNetMod();
}

// --- input

void Unit::ApplyInputData(float val, ExtType act_ext_flags, Random* ran, bool na_by_range) {
  // The range test looks at the raw value, before noise is added. With an act_range of 0 to 1, an
  // input of 0.9 passes, and noise of 0.3 then stores 1.2; nothing clips it here. A rejected value
  // leaves ext, targ and the flags as they were. Without na_by_range or without a spec, NaN is not
  // filtered.
  if (na_by_range && m_unit_spec) {
    if (std::isnan(val) || !m_unit_spec->act_range.RangeTestEq(val)) return;
  }
  if (ran && ran->type != Random::NONE) val += (float)ran->Gen(-1);
  // The EXT bit takes precedence: the value goes into ext and the call ends, with targ untouched.
  // To set both fields a caller makes two calls, one with EXT and one with TARG.
  if (act_ext_flags & EXT) {
    ext = val;
    SetExtFlag(EXT);
    return;
  }
  // Target and comparison values share the targ field, and the flag tells them apart, TARG winning
  // if both bits are given. The value is stored even when neither bit is set, but then no flag
  // announces it.
  targ = val;
  if (act_ext_flags & TARG) SetExtFlag(TARG);
  else if (act_ext_flags & COMP) SetExtFlag(COMP);
}

// The flags are cleared along with the values: an old TARG flag left behind would present the zero
// in targ as a real target.
void Unit::Init_InputData() {
  targ = 0.0f;
  ext = 0.0f;
  ext_flag = NO_EXTERNAL;
}

// --- compute forwarders. They run once per unit in the hot loops; a unit without a spec
// (never built) computes nothing rather than crash when a program calls it.

void Unit::Init_Acts(Network* netw) { if (m_unit_spec) m_unit_spec->Init_Acts(this, netw); }
void Unit::Init_dWt(Network* netw) { if (m_unit_spec) m_unit_spec->Init_dWt(this, netw); }
void Unit::Init_Weights(Network* netw) { if (m_unit_spec) m_unit_spec->Init_Weights(this, netw); }
void Unit::Init_Weights_post(Network* netw) { if (m_unit_spec) m_unit_spec->Init_Weights_post(this, netw); }
void Unit::Compute_Netin(Network* netw, int thread_no) {
  if (m_unit_spec) m_unit_spec->Compute_Netin(this, netw, thread_no);
}
void Unit::Send_Netin(Network* netw, int thread_no) {
  if (m_unit_spec) m_unit_spec->Send_Netin(this, netw, thread_no);
}
// Adds in net input that was summed outside the unit, as the network-level sending pass does; how
// it joins the current net is decided by the spec.
void Unit::Compute_SentNetin(Network* netw, float sent_netin) {
  if (m_unit_spec) m_unit_spec->Compute_SentNetin(this, netw, sent_netin);
}
void Unit::Compute_Act(Network* netw, int thread_no) {
  if (m_unit_spec) m_unit_spec->Compute_Act(this, netw, thread_no);
}
// Does both steps for one unit in a single call. The net input must come first, since the
// activation is computed from it, and the result is published right away, so a layer handled later
// in the same pass sees this unit's new activation.
void Unit::Compute_NetinAct(Network* netw, int thread_no) {
  if (!m_unit_spec) return;
  m_unit_spec->Compute_Netin(this, netw, thread_no);
  m_unit_spec->Compute_Act(this, netw, thread_no);
  // later layers of a feed-forward pass read this activation from the flat array
  if (netw && netw->ActFlat() && flat_idx > 0 && flat_idx < (int)netw->act_flat.size())
    netw->act_flat[flat_idx] = act;
}
void Unit::Compute_dWt(Network* netw, int thread_no) {
  if (m_unit_spec) m_unit_spec->Compute_dWt(this, netw, thread_no);
}
void Unit::Compute_Weights(Network* netw, int thread_no) {
  if (m_unit_spec) m_unit_spec->Compute_Weights(this, netw, thread_no);
}
// has_targ is cleared before the spec is asked, so the caller gets a defined answer even for a
// unit without a spec.
float Unit::Compute_SSE(Network* netw, bool& has_targ) {
  has_targ = false;
  return m_unit_spec ? m_unit_spec->Compute_SSE(this, netw, has_targ) : 0.0f;
}
// Without a spec the four counts are set to zero rather than left alone, so a caller that adds
// them to running totals adds nothing.
bool Unit::Compute_PRerr(Network* netw, float& true_pos, float& false_pos, float& false_neg, float& true_neg) {
  if (!m_unit_spec) {
    true_pos = false_pos = false_neg = true_neg = 0.0f;
    return false;
  }
  return m_unit_spec->Compute_PRerr(this, netw, true_pos, false_pos, false_neg, true_neg);
}

// --- building

bool Unit::BuildUnits() {
  if (!m_unit_spec) return false;
  if (m_unit_spec->bias_con_type) {
    // The connection type is set before space is allocated, so that the one connection is made
    // with the type the spec asks for.
    bias.SetConType(m_unit_spec->bias_con_type);
    if (bias.size == 0) {
      bias.AllocCons(1);
      bias.ConnectUnOwnCn(this, false, true);
    }
    bias.SetConSpec(m_unit_spec->bias_spec.SPtr());
    return bias.size == 1;
  }
  // The spec wants no bias, so a connection left from an earlier spec is removed, together with
  // the connection spec it used.
  bias.Reset();
  bias.SetConSpec(nullptr);
  return true;
}

// Tests the state that BuildUnits sets up, without repairing it. CheckError clears ok when its
// condition holds, so the later tests add to one result; a missing spec ends the check at once
// because the tests below read from it.
bool Unit::CheckBuild(bool quiet) {
  bool ok = true;
  if (taMisc::CheckError(!m_unit_spec, quiet, ok, "Unit CheckBuild: no unit spec set for unit")) return false;
  if (m_unit_spec->bias_con_type) {
    taMisc::CheckError(bias.size == 0 || bias.con_type != m_unit_spec->bias_con_type, quiet, ok,
                       "Unit CheckBuild: bias weight null or not same type as specified in UnitSpec:",
                       m_unit_spec->name);
  } else {
    taMisc::CheckError(bias.size > 0, quiet, ok, "Unit CheckBuild: bias weight exists but no type");
  }
  return ok;
}

// Drops this unit's own groups whole, whereas DisConnectAll keeps the groups and takes out their
// connections with the matching entries on the other units. The sizes are tested before the groups
// go, so a unit that had none leaves struct_gen alone. The bias connection is not touched.
void Unit::RemoveCons() {
  if (recv.size > 0 || send.size > 0) {
    if (Network* net = GetMyOwner<Network>()) ++net->struct_gen;   // bound values go with the groups
  }
  recv.RemoveAll();
  send.RemoveAll();
  n_recv_cons = 0;
}

// A projection keeps one recv_idx for the units of its receiving layer, so its group must sit at
// the same position in each of them. With recv_idx 2 and two groups present, the new group lands
// at position 2 and the index stays right. With one group present it would land at 1 and move the
// index for the other units too. Units of a layer therefore have to get their groups in the same
// order.
RecvCons* Unit::FindMakeRecvCons(Projection* prjn) {
  if (!prjn) return nullptr;
  // The index alone is trusted here; the group found is not compared with the projection. Whatever
  // reorders or removes groups has to keep recv_idx in step.
  if (prjn->recv_idx >= 0 && prjn->recv_idx < recv.size) return recv.FastEl(prjn->recv_idx);
  RecvCons* rg = recv.NewPrjn(prjn);
  if (rg) prjn->recv_idx = recv.size - 1;
  return rg;
}

// Works as FindMakeRecvCons does, but for the sending side: send_idx is the group's position in
// the units of the sending layer, and those units too must get their groups in one common order.
SendCons* Unit::FindMakeSendCons(Projection* prjn) {
  if (!prjn) return nullptr;
  if (prjn->send_idx >= 0 && prjn->send_idx < send.size) return send.FastEl(prjn->send_idx);
  SendCons* sg = send.NewPrjn(prjn);
  if (sg) prjn->send_idx = send.size - 1;
  return sg;
}

// These six small methods size the connection groups before connections are made. PreAlloc serves
// when the number is known in advance. Otherwise AllocInc is called as often as needed to add up
// the number, and PostAlloc then allocates that many at once. Each makes the projection's group if
// the unit lacks it.
void Unit::RecvConsPreAlloc(int no, Projection* prjn) {
  if (RecvCons* rg = FindMakeRecvCons(prjn)) rg->AllocCons(no);
}
void Unit::SendConsPreAlloc(int no, Projection* prjn) {
  if (SendCons* sg = FindMakeSendCons(prjn)) sg->AllocCons(no);
}
// This only adds to the count: calls with 3 and 2 make a total of 5, and SendConsPostAlloc must
// follow before connections are made in that room.
void Unit::SendConsAllocInc(int no, Projection* prjn) {
  if (SendCons* sg = FindMakeSendCons(prjn)) sg->ConnectAllocInc(no);
}
void Unit::RecvConsAllocInc(int no, Projection* prjn) {
  if (RecvCons* rg = FindMakeRecvCons(prjn)) rg->ConnectAllocInc(no);
}
// Turns the counted total into storage. It belongs between the counting pass and the connecting
// pass.
void Unit::SendConsPostAlloc(Projection* prjn) {
  if (SendCons* sg = FindMakeSendCons(prjn)) sg->AllocConsFmSize();
}
void Unit::RecvConsPostAlloc(Projection* prjn) {
  if (RecvCons* rg = FindMakeRecvCons(prjn)) rg->AllocConsFmSize();
}

// a connection made in a group's room moves no storage but changes its size and indices:
// tables built over the groups are stale
static void BumpStructGen(Projection* prjn) {
  if (prjn->layer && prjn->layer->own_net) ++prjn->layer->own_net->struct_gen;
}

// Makes one connection and enters it in both the receiving group here and the sending group of su.
// With alloc_send it is the first of two passes: run it over the senders, call SendConsPostAlloc
// on them, then run it again without alloc_send to make the connections.
int Unit::ConnectFrom(Unit* su, Projection* prjn, bool alloc_send, bool ignore_alloc_errs, bool set_init_wt,
                      float init_wt) {
  if (!su || !prjn) return -1;
  RecvCons* rg = FindMakeRecvCons(prjn);
  SendCons* sg = su->FindMakeSendCons(prjn);
  if (!rg || !sg) return -1;
  // other_idx holds the position of the partner group in the units at the other end, which
  // DisConnectFrom later uses to find it. It can be filled in only now, because the two calls
  // above may just have assigned recv_idx and send_idx. An index that is already set is kept.
  if (rg->other_idx < 0) rg->other_idx = prjn->send_idx;
  if (sg->other_idx < 0) sg->other_idx = prjn->recv_idx;
  // In the counting pass the return value is -1 although nothing failed, because there is no
  // connection yet whose index could be returned.
  if (alloc_send) {
    sg->ConnectAllocInc(1);
    return -1;
  }
  int con = rg->ConnectUnits(this, su, sg, ignore_alloc_errs, set_init_wt, init_wt);
  // A refused connection, for instance in a full group, must change neither the count nor
  // struct_gen, since the groups are as they were.
  if (con >= 0) {
    ++n_recv_cons;
    BumpStructGen(prjn);
  }
  return con;
}

// Connects many senders to this unit in one go and returns how many connections were made. Groups
// and flat indices are collected first, ConnectFlatBulk takes as many as it can from the front of
// the list, and the rest are tried one at a time.
int Unit::ConnectFromAll(Unit* const* sus, int n, Projection* prjn) {
  if (!prjn || n <= 0) return 0;
  RecvCons* rg = FindMakeRecvCons(prjn);
  if (!rg) return 0;
  if (rg->other_idx < 0) rg->other_idx = prjn->send_idx;
  // The work arrays are kept between calls so that connecting a large layer does not allocate
  // twice per receiving unit, and they are per thread so that units can be connected in parallel
  // without sharing them. Old contents do no harm, as the loop overwrites the first n entries.
  thread_local std::vector<BaseCons*> sgs;
  thread_local std::vector<int> fis;
  sgs.resize(n);
  fis.resize(n);
  const int si = prjn->send_idx;
  for (int i = 0; i < n; ++i) {
    Unit* su = sus[i];
    // A sender that already has the group is served by position, which spares a call per sender;
    // others go through FindMakeSendCons. A null sender gets a null group and flat index 0, the
    // null unit, and is left for the single-connection loop below, where ConnectFrom rejects it.
    SendCons* sg = !su ? nullptr : si >= 0 && si < su->send.size ? su->send.FastEl(si) : su->FindMakeSendCons(prjn);
    if (sg && sg->other_idx < 0) sg->other_idx = prjn->recv_idx;
    sgs[i] = sg;
    fis[i] = su ? su->flat_idx : 0;
  }
  int made = rg->ConnectFlatBulk(flat_idx, fis.data(), sgs.data(), n);
  // Only the bulk connections are added here. ConnectFrom raises n_recv_cons and struct_gen
  // itself, so adding the final total would count the rest twice. For example, with 5 senders of
  // which the bulk pass takes 3, the loop tries senders 3 and 4; if sender 3 is null and 4
  // succeeds, the result is 4.
  n_recv_cons += made;
  if (made > 0) BumpStructGen(prjn);
  // what the bulk pass could not take (a full group, a missing unit) goes the usual way
  for (int i = made; i < n; ++i)
    if (ConnectFrom(sus[i], prjn) >= 0) ++made;
  return made;
}

// Like ConnectFrom, but it searches the receiving group for su first, at a cost that grows with
// the group. The search covers this projection's group alone, so a connection from the same unit
// through another projection does not count as a duplicate.
int Unit::ConnectFromCk(Unit* su, Projection* prjn, bool ignore_alloc_errs, bool set_init_wt, float init_wt) {
  if (!su || !prjn) return -1;
  RecvCons* rg = FindMakeRecvCons(prjn);
  SendCons* sg = su->FindMakeSendCons(prjn);
  if (!rg || !sg) return -1;
  if (rg->other_idx < 0) rg->other_idx = prjn->send_idx;
  if (sg->other_idx < 0) sg->other_idx = prjn->recv_idx;
  // A duplicate gives -1 just as a failure does, so a caller cannot tell the two apart by the
  // result.
  if (rg->FindConFromIdx(su) >= 0) return -1;
  int con = rg->ConnectUnits(this, su, sg, ignore_alloc_errs, set_init_wt, init_wt);
  if (con >= 0) {
    ++n_recv_cons;
    BumpStructGen(prjn);
  }
  return con;
}

// Removes the connection from su. With a projection, both groups are found by its indices. Without
// one, the receiving group is looked up by the layer of su, so the projection should be given when
// two layers are joined by more than one. The result is false if a group or the connection is
// missing, and then nothing has been marked.
bool Unit::DisConnectFrom(Unit* su, Projection* prjn) {
  if (!su) return false;
  Network* nt = own_net();
  RecvCons* rg = nullptr;
  SendCons* sg = nullptr;
  if (prjn) {
    if (prjn->recv_idx < 0 || prjn->send_idx < 0) return false;
    rg = recv.SafeEl(prjn->recv_idx);
    sg = su->send.SafeEl(prjn->send_idx);
    if (!rg || !sg) return false;
  } else {
    rg = recv.FindFrom(su->own_lay());
    if (!rg) return false;
    // The stored partner position is the quick way to the sending group; if it is unset or out of
    // range, the group is searched for by its projection.
    if (rg->other_idx >= 0 && rg->other_idx < su->send.size) sg = su->send.FastEl(rg->other_idx);
    else sg = su->send.FindPrjn(rg->prjn);
    if (!sg) return false;
  }
  // the receiving entry and its partner go together, whichever side owns the values
  const int ci = rg->FindConFromIdx(su);
  if (ci < 0) return false;
  // The remover carries out the marks when it goes out of scope, unless one already open on the
  // network does so later. Storage must therefore not be assumed to be compacted at the moment
  // Mark returns.
  ConRemover rm(nt);
  return rm.Mark(rg, ci);
}

// Takes out the connections in both directions, with their partner entries in the other units, but
// keeps this unit's groups in place so that the projections' indices stay valid.
void Unit::DisConnectAll() {
  Network* nt = own_net();
  // This has to be asked before the local remover is made, since afterwards con_remover could no
  // longer tell whether an outer one was open.
  const bool joined = nt && nt->con_remover;
  {
    // The inner block ends the remover's life before the partner indices are reset below. The
    // loops count upward over the full group size, which works because marking leaves the entries
    // where they are until the removal.
    ConRemover rm(nt);
    for (int g = 0; g < recv.size; ++g) {
      RecvCons* rg = recv.FastEl(g);
      for (int j = 0; j < rg->size; ++j) rm.Mark(rg, j);
    }
    for (int g = 0; g < send.size; ++g) {
      SendCons* sg = send.FastEl(g);
      for (int j = 0; j < sg->size; ++j) rm.Mark(sg, j);
    }
  }
  // an outer remover still needs the partner indices to find the other sides
  if (!joined) {
    // With the connections gone the partner positions are forgotten; the next ConnectFrom finds -1
    // and sets them afresh.
    for (int g = 0; g < recv.size; ++g) recv.FastEl(g)->other_idx = -1;
    for (int g = 0; g < send.size; ++g) send.FastEl(g)->other_idx = -1;
    n_recv_cons = 0;
  }
}

// Rebuilds the running count from the group sizes, for use after changes that bypass the counting
// in ConnectFrom. Groups of 10, 0 and 25 give 35. The bias connection is not included.
int Unit::CountRecvCons() {
  n_recv_cons = 0;
  for (RecvCons* rg : recv) n_recv_cons += rg->size;
  return n_recv_cons;
}

// Suits one-to-one wiring, where a unit stands for the single unit that feeds it. The first group
// with exactly one connection and a named sender decides. Since a sender must have its name
// already, a chain of layers has to be handled from the input side on. An existing name is never
// replaced.
void Unit::GetLocalistName() {
  if (!name.empty()) return;
  Network* nt = own_net();
  for (RecvCons* rg : recv) {
    if (!rg->prjn || rg->prjn->FromLesioned() || rg->size != 1) continue;
    Unit* su = rg->Un(0, nt);
    if (!su || su->name.empty()) continue;
    SetName(su->name);
    return;
  }
}

// a receiving group the per-projection operations visit
static bool PrjnOpVisits(const RecvCons* rg, const Projection* prjn) {
  // A projection from a lesioned layer is passed over even when the caller names it. A null prjn
  // stands for no restriction.
  if (rg->prjn && rg->prjn->FromLesioned()) return false;
  return !prjn || rg->prjn == prjn;
}

// The bias weight is copied whether or not prjn restricts the rest. prjn is compared with this
// unit's own groups, so when the source lies in another network it must be the projection of this
// one.
void Unit::Copy_Weights(const Unit* src, Projection* prjn) {
  if (!src) return;
  if (bias.size > 0 && src->bias.size > 0 && bias.NConVars() > 0 && src->bias.NConVars() > 0)
    bias.OwnCn(0, BaseCons::WT) = src->bias.OwnCn(0, BaseCons::WT);
  Network* nt = own_net();
  // Groups are paired by position, not by projection, so the two units should have their groups in
  // the same order. With 3 groups here and 2 in the source, groups 0 and 1 are copied and group 2
  // keeps its weights.
  const int n = std::min(recv.size, src->recv.size);
  for (int g = 0; g < n; ++g) {
    RecvCons* rg = recv.FastEl(g);
    if (PrjnOpVisits(rg, prjn)) rg->Copy_Weights(src->recv.FastEl(g), nt);
  }
}

// Works on the receiving groups alone, so the bias weight keeps its value. The same holds for
// AddNoiseToWeights.
void Unit::TransformWeights(const SimpleMathSpec& trans, Projection* prjn) {
  for (RecvCons* rg : recv)
    if (PrjnOpVisits(rg, prjn)) rg->TransformWeights(trans);
}

void Unit::AddNoiseToWeights(const Random& noise_spec, Projection* prjn) {
  for (RecvCons* rg : recv)
    if (PrjnOpVisits(rg, prjn)) rg->AddNoiseToWeights(noise_spec);
}

// The remover is opened before the first group is visited and lives until the return, so removals
// in the different groups can be carried out together. The result adds up what the groups report.
int Unit::PruneCons(const SimpleMathSpec& pre_proc, Relation::Relations rel, float cmp_val, Projection* prjn) {
  ConRemover rm(own_net());
  int n = 0;
  for (int g = 0; g < recv.size; ++g) {
    RecvCons* rg = recv.FastEl(g);
    if (PrjnOpVisits(rg, prjn)) n += rg->PruneCons(this, pre_proc, rel, cmp_val);
  }
  return n;
}

// Built like PruneCons, with the connections chosen by chance: permute true removes a fixed
// number, false decides with probability p_lesion.
int Unit::LesionCons(float p_lesion, bool permute, Projection* prjn) {
  ConRemover rm(own_net());
  int n = 0;
  for (int g = 0; g < recv.size; ++g) {
    RecvCons* rg = recv.FastEl(g);
    if (PrjnOpVisits(rg, prjn)) n += rg->LesionCons(this, p_lesion, permute);
  }
  return n;
}

// Handles three forms of variable: "r." or "s." for a connection with the unit selected in the
// view, "bias." for the bias connection, and otherwise a path to a member of this unit. The false
// returns come before snap is written, so a failed call keeps the old snapshot.
bool Unit::Snapshot(const taString& variable, SimpleMathSpec& math_op, bool arg_is_snap) {
  double val = 0.0;
  if (variable.startsWith("r.") || variable.startsWith("s.")) {
    // the value of the connection with the unit chosen in the network view: "s." it sends
    // to us (our receiving groups), "r." it receives from us (our sending groups); 0 when
    // no group holds one
    Network* net = own_lay() ? own_net() : nullptr;
    Unit* src_u = net ? net->GetViewSrcU() : nullptr;
    if (!src_u) return false;
    const taString nm = variable.after(".");
    const bool from_src = variable.startsWith("s.");
    const int ng = from_src ? recv.size : send.size;
    for (int g = 0; g < ng; ++g) {
      BaseCons* cg = from_src ? (BaseCons*)recv.FastEl(g) : (BaseCons*)send.FastEl(g);
      // The member is looked up anew for each group because projections can use different
      // connection types. A group whose type lacks the variable, or that has no connection with
      // the selected unit, is skipped; the first that has both supplies the value.
      MemberDef* md = cg->con_type ? cg->con_type->FindMemberName(nm) : nullptr;
      const int ci = md ? cg->FindConFromIdx(src_u) : -1;
      if (ci < 0) continue;
      val = cg->SafeFastCn(ci, cg->con_type->FindMemberIdx(md), net);
      break;
    }
  } else if (variable.startsWith("bias.")) {
    taString mnm = variable.after(".");
    if (bias.size == 0 || !bias.con_type) return false;
    MemberDef* md = bias.con_type->FindMemberName(mnm);
    if (!md) return false;
    int vno = bias.con_type->FindMemberIdx(md);
    // OwnCn is addressed by number, so the index must lie within the variables the bias group
    // actually stores.
    if (vno < 0 || vno >= bias.NConVars()) return false;
    val = bias.OwnCn(0, vno);
  } else {
    MemberDef* md = nullptr;
    Variant v = GetValFromPath(variable, md, true);
    if (!v.isValid() || v.isNull()) return false;
    val = v.toDouble();
  }
  if (math_op.opr == SimpleMathSpec::NONE) {
    snap = (float)val;
  } else {
    // The previous snapshot becomes the operation's argument before snap is overwritten. With snap
    // at 0.2 and a current value of 0.7, Evaluate works on 0.7 with an argument of 0.2, which lets
    // an operation compare two moments. This changes the caller's math_op, whose own arg is lost.
    if (arg_is_snap) math_op.arg = snap;
    snap = (float)math_op.Evaluate(val);
  }
  return true;
}

// Gives the unit's position in the layer counted across its subgroups. With subgroups of 4 and 6
// units before it, the unit with idx 2 in the third gets 10 + 2 = 12. A unit directly in the
// layer's main group needs no base, and one not in a group returns its idx as it stands.
int Unit::GetMyLeafIndex() {
  if (idx < 0 || !owner) return idx;
  if (owner->GetOwner() && owner->GetOwner()->InheritsFrom(Layer::StatTypeDef())) return idx;
  Unit_Group* ug = dynamic_cast<Unit_Group*>(owner);
  if (!ug) return idx;
  // from the real sizes of the groups before this one: groups need not be equal
  return ug->LeafIndexBase() + idx;
}

// The type of units is fixed by the layer's unit group, so a request for a single unit is reported
// as an error and refused whatever type is asked for.
bool Unit::ChangeMyType(TypeDef*) {
  TestError(true, "ChangeMyType",
            "Cannot change type of Units -- change el_typ in Layer units group  and rebuild network instead");
  return false;
}

// --- positions

void Unit::AddRelPos(taVector3i& rel) {
  Unit_Group* ug = GetMyOwner<Unit_Group>();
  if (!ug) return;
  rel.x += ug->pos.x;
  rel.y += ug->pos.y;
  rel.z += ug->pos.z;
  ug->AddRelPos(rel);
}

// The flat display has its own chain of offsets, which may lay out containers differently from the
// 3D one, so the result is not simply the 3D position without z.
void Unit::AddRelPos2d(taVector2i& rel) {
  Unit_Group* ug = GetMyOwner<Unit_Group>();
  if (!ug) return;
  rel.x += ug->pos.x;
  rel.y += ug->pos.y;
  ug->AddRelPos2d(rel);
}

// Starts from the unit's pos and collects the offsets above it. A unit at (1, 2, 0) in a group at
// (5, 0, 0) reaches (6, 2, 0), to which the group's containers add theirs.
void Unit::GetAbsPos(taVector3i& abs_pos) {
  abs_pos = pos;
  AddRelPos(abs_pos);
}

void Unit::GetAbsPos2d(taVector2i& abs_pos) {
  abs_pos.x = pos.x;
  abs_pos.y = pos.y;
  AddRelPos2d(abs_pos);
}

// Without a layer log_pos is left unchanged, so the caller should set it beforehand. LayerDispPos
// behaves the same way.
void Unit::LayerLogPos(taVector2i& log_pos) {
  if (Layer* lay = own_lay()) lay->UnitLogPos(this, log_pos.x, log_pos.y);
}

void Unit::LayerDispPos(taVector2i& disp_pos) {
  if (Layer* lay = own_lay()) lay->UnitDispPos(this, disp_pos.x, disp_pos.y);
}

// --- checks

void Unit::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  if (taMisc::CheckError(!m_unit_spec, quiet, ok, "No unit spec set for unit")) return;
  if (!m_unit_spec->CheckConfig_Unit(this, quiet)) ok = false;
}

void Unit::CheckChildConfig_impl(bool quiet, bool& ok) {
  inherited::CheckChildConfig_impl(quiet, ok);
  // A projection that must be connected again (found so by the layer's first unit) fails in
  // every unit's groups: the layer's other units fail it quietly, not with the same message
  // once per unit.
  Layer* lay = own_lay();
  // A unit outside a layer counts as the first, so that its messages are not suppressed.
  const bool first = !lay || lay->units.Leaf(0) == this;
  // The lambda decides about messages only; a group that fails quietly still clears ok. Faults in
  // a projection that is properly connected are reported for each unit.
  auto q = [&](BaseCons* cg) { return quiet || (!first && cg->prjn && !cg->prjn->projected); };
  for (RecvCons* rg : recv)
    if (!rg->CheckConfig(q(rg))) ok = false;
  for (SendCons* sg : send)
    if (!sg->CheckConfig(q(sg))) ok = false;
}

// ---------------------------------------------------------------- weights files

bool Unit::SaveWeights_strm(std::ostream& strm, Projection* prjn, RecvCons::WtSaveFormat fmt) {
  return WeightsFile::SaveUnit(this, strm, prjn, fmt);
}
int Unit::LoadWeights_strm(std::istream& strm, Projection* prjn, RecvCons::WtSaveFormat fmt, bool quiet) {
  return WeightsFile::LoadUnit(this, strm, prjn, fmt, quiet);
}
// Reads past one unit's weights to reach what follows in the stream. The unit itself is not passed
// on, so none of its weights change.
int Unit::SkipWeights_strm(std::istream& strm, RecvCons::WtSaveFormat fmt, bool quiet) {
  return WeightsFile::SkipUnit(strm, fmt, quiet);
}
// The file version only supplies the stream and then runs the same code as SaveWeights_strm, so
// both produce the same content. LoadWeights is paired with LoadWeights_strm in the same way.
bool Unit::SaveWeights(const taString& fname, Projection* prjn, RecvCons::WtSaveFormat fmt) {
  return WeightsFile::SaveToFile(fname, [&](std::ostream& s) { return SaveWeights_strm(s, prjn, fmt); });
}
int Unit::LoadWeights(const taString& fname, Projection* prjn, RecvCons::WtSaveFormat fmt, bool quiet) {
  return WeightsFile::LoadFromFile(fname, [&](std::istream& s) { return LoadWeights_strm(s, prjn, fmt, quiet); });
}

TA_SMARTREF_REG(UnitRef, "NO_INSTANCE SMART_POINTER");

// Describes the class to the type system: names, option words and help texts for members and
// methods. Path lookups such as the one in Snapshot go by registered names, so renaming an entry
// affects users of the old name. Parameter names and defaults are repeated here as text and have
// to be changed by hand together with the declarations.
TA_TYPE_REG(Unit, taNBase, "Generic unit -- basic computational unit of a neural network (e.g., a neuron-like processing unit)",
            "DMEM_SHARE_SETS_3 CAT_Network") {
  // NO_BIT marks a value that is not a single flag of its own, here the zero value and among the
  // ExtType values also the combinations such as TARG_EXT.
  reg.Enum<Unit::UnitFlags>("UnitFlags",
                            {{"UF_NONE", Unit::UF_NONE, "no flags", "NO_BIT"},
                             {"LESIONED", Unit::LESIONED, "unit is temporarily lesioned (inactivated for all network-level processing functions)"},
                             {"LEARN", Unit::LEARN, "the unit should learn (for algorithms that have learning conditions)"},
                             {"LAYER_SET", Unit::LAYER_SET, "the unit's state is set by its layer spec alone (e.g., the value unit of a scalar value layer): the network's unit computations skip it"}},
                            "BITS", "misc individual unit flags");
  reg.Enum<Unit::ExtType>("ExtType",
                          {{"NO_EXTERNAL", Unit::NO_EXTERNAL, "no input", "NO_BIT"},
                           {"TARG", Unit::TARG, "a target value used to train the network (value goes in targ field of unit)"},
                           {"EXT", Unit::EXT, "an external input value that drives activations (value goes in ext field of unit)"},
                           {"COMP", Unit::COMP, "a comparison value used for computing satistics but not training the network (value goes in targ field of unit)"},
                           {"TARG_EXT", Unit::TARG_EXT, "as both external input and target value", "NO_BIT"},
                           {"COMP_TARG", Unit::COMP_TARG, "as a comparision and target layer", "NO_BIT"},
                           {"COMP_EXT", Unit::COMP_EXT, "as a comparison and external input layer", "NO_BIT"},
                           {"COMP_TARG_EXT", Unit::COMP_TARG_EXT, "as a comparison, target, and external input layer", "NO_BIT"}},
                          "BITS", "indicates type of external input; some flags used in Layer to control usage");
  reg.Member(&Unit::flags, "flags", "CAT_Structure", "misc unit-level flags");
  reg.Member(&Unit::ext_flag, "ext_flag", "GUI_READ_ONLY SHOW CAT_Activation",
             "tells what kind of external input unit received -- this is normally set by the ApplyInputData function -- it is not to be manipulated directly");
  reg.Member(&Unit::targ, "targ", "VIEW_HOT CAT_Activation",
             "target value: drives learning to produce this activation value");
  reg.Member(&Unit::ext, "ext", "VIEW_HOT CAT_Activation", "external input: drives activation of unit from outside influences (e.g., sensory input)");
  reg.Member(&Unit::act, "act", "DMEM_SHARE_SET_2 VIEW_HOT CAT_Activation",
             "activation value -- what the unit communicates to others");
  reg.Member(&Unit::net, "net", "DMEM_SHARE_SET_1 VIEW_HOT CAT_Activation",
             "net input value -- what the unit receives from others (typically sum of sending activations times the weights)");
  // The statistics values wt_prjn, snap and tmp_calc1 are not saved, since they can be computed
  // again.
  reg.Member(&Unit::wt_prjn, "wt_prjn", "NO_SAVE CAT_Statistic",
             "weight projection value -- computed by Network::ProjectUnitWeights (triggered in GUI by setting wt prjn variable in netview control panel to point to a layer instead of NULL) -- represents weight values projected through any intervening layers from source unit (selected unit in netview or passed to ProjectUnitWeights function directly)");
  reg.Member(&Unit::snap, "snap", "NO_SAVE CAT_Statistic",
             "current snapshot value, as computed by the Snapshot function -- this can be displayed as a border around the units in the netview");
  reg.Member(&Unit::tmp_calc1, "tmp_calc1", "NO_SAVE READ_ONLY HIDDEN CAT_Statistic",
             "temporary calculation variable (used for computing wt_prjn and prossibly other things)");
  reg.Member(&Unit::recv, "recv", "CAT_Structure", "Receiving connections, one set of connections for each projection (collection of connections) received");
  reg.Member(&Unit::send, "send", "CAT_Structure", "Sending connections, one set of connections for each projection (collection of connections) sent");
  reg.Member(&Unit::bias, "bias", "CAT_Structure",
             "bias weight connection (type is set in unit spec) -- acts like a connection from a unit that is always active with a constant value of 1 -- reflects intrinsic excitability from a biological perspective");
  reg.Member(&Unit::n_recv_cons, "n_recv_cons", "CAT_Structure DMEM_SHARE_SET_0 READ_ONLY EXPERT",
             "total number of receiving connections");
  reg.Member(&Unit::pos, "pos", "CAT_Structure",
             "display position in space relative to owning group or layer -- in structural 3D coordinates");
  // idx, flat_idx and voxels carry NO_COPY, which agrees with Copy_ leaving them out; a change in
  // one place needs the same change in the other.
  reg.Member(&Unit::idx, "idx", "CAT_Structure READ_ONLY HIDDEN NO_COPY NO_SAVE", "index of this unit within containing unit group");
  reg.Member(&Unit::flat_idx, "flat_idx", "CAT_Structure READ_ONLY HIDDEN NO_COPY NO_SAVE",
             "index of this unit in a flat array of units (used by parallel threading) -- 0 is special null case -- real idx's start at 1");
  reg.Member(&Unit::voxels, "voxels", "CAT_Structure READ_ONLY HIDDEN NO_COPY NO_SAVE NO_VIEW OWN_POINTER",
             "Voxels assigned to this unit in a brain view.");

  reg.Method(&Unit::SetUnitFlag, "SetUnitFlag", "", "set flag state on", {"flg"});
  reg.Method(&Unit::ClearUnitFlag, "ClearUnitFlag", "", "clear flag state (set off)", {"flg"});
  reg.Method(&Unit::HasUnitFlag, "HasUnitFlag", "", "check if flag is set", {"flg"});
  reg.Method(&Unit::SetUnitFlagState, "SetUnitFlagState", "", "set flag state according to on bool (if true, set flag, if false, clear it)",
             {"flg", "on"});
  reg.Method(&Unit::lesioned, "lesioned", "", "check if this unit is lesioned");
  reg.Method(&Unit::SetLearnFlag, "SetLearnFlag", "", "set the learn flag to true");
  reg.Method(&Unit::HasLearnFlag, "HasLearnFlag", "", "check if the learn flag is set");
  reg.Method(&Unit::ClearLearnFlag, "ClearLearnFlag", "", "clear the learn flag");
  reg.Method(&Unit::Lesion, "Lesion", "MENU MENU_ON_Structure DYN1 CAT_Structure",
             "lesion this unit -- set the lesion flag and update the network");
  reg.Method(&Unit::UnLesion, "UnLesion", "MENU MENU_ON_Structure DYN1 CAT_Structure",
             "un-lesion this unit -- clear the lesion flag and update the network");
  reg.Method(&Unit::own_net, "own_net", "CAT_Structure", "get the owning network of this unit");
  reg.Method(&Unit::own_subgp, "own_subgp", "CAT_Structure", "get the owning subgroup of this unit -- NULL if unit lives directly within the layer and not in a subgroup");
  reg.Method(&Unit::UnitGpIdx, "UnitGpIdx", "CAT_Structure", "get unit's subgroup index -- returns -1 if layer does not have unit groups");
  reg.Method(&Unit::GetUnitSpec, "GetUnitSpec", "CAT_Structure", "get the unit spec for this unit");
  reg.Method(&Unit::SetUnitSpec, "SetUnitSpec", "CAT_Structure", "set the unit spec to given value -- no ref counting or other checking is done", {"us"});
  reg.Method(&Unit::SetExtFlag, "SetExtFlag", "CAT_Activation", "set ext flag for what type of input data we receive", {"flg"});
  reg.Method(&Unit::UnSetExtFlag, "UnSetExtFlag", "CAT_Activation", "un-set ext flag for what type of input data we receive", {"flg"});
  reg.Method(&Unit::HasExtFlag, "HasExtFlag", "CAT_Activation", "check if has given ext flag value", {"flg"});
  // Default values belong to the last parameters: the two given here are for ran and na_by_range,
  // so val and act_ext_flags must be supplied.
  reg.Method(&Unit::ApplyInputData, "ApplyInputData", "CAT_Activation",
             "apply external input or target value to unit -- na_by_range: skip values outside the unit spec's act_range",
             {"val", "act_ext_flags", "ran", "na_by_range"}, {"NULL", "false"});
  reg.Method(&Unit::Init_InputData, "Init_InputData", "MENU MENU_ON_Actions", "initialize unit external input data variables");
  reg.Method(&Unit::Init_Acts, "Init_Acts", "MENU MENU_ON_Actions CAT_Activation", "initialize unit state variables", {"netw"});
  reg.Method(&Unit::Init_dWt, "Init_dWt", "MENU MENU_ON_Actions CAT_Learning", "initialize weight-change variables", {"netw"});
  reg.Method(&Unit::Init_Weights, "Init_Weights", "MENU MENU_ON_Actions CAT_Learning", "Initialize weight values", {"netw"});
  reg.Method(&Unit::Init_Weights_post, "Init_Weights_post", "CAT_Structure",
             "post-initialize state variables (ie. for scaling symmetrical weights, other wt state keyed off of weights, etc)", {"netw"});
  reg.Method(&Unit::Compute_Netin, "Compute_Netin", "CAT_Activation", "compute net input: receive activation from other units", {"netw", "thread_no"}, {"-1"});
  reg.Method(&Unit::Send_Netin, "Send_Netin", "CAT_Activation", "send net input to all units I send to", {"netw", "thread_no"}, {"-1"});
  reg.Method(&Unit::Compute_SentNetin, "Compute_SentNetin", "CAT_Activation",
             "called by network-level Send_Netin function to integrate sent netin value with current net input value", {"netw", "sent_netin"});
  // RegRefMethod registers the methods that take numbers, positions or spec objects by reference,
  // such as has_targ here, which the method fills in for the caller.
  RegRefMethod(reg, &Unit::Compute_SSE, "Compute_SSE", "CAT_Statistic",
               "compute sum squared error of activation vs target (has_targ: the unit has a target)", {"netw", "has_targ"});
  RegRefMethod(reg, &Unit::Compute_PRerr, "Compute_PRerr", "CAT_Statistic",
               "compute the graded precision and recall counts of this unit; false when it has no target",
               {"netw", "true_pos", "false_pos", "false_neg", "true_neg"});
  reg.Method(&Unit::Compute_Act, "Compute_Act", "CAT_Activation", "compute activation value: what we send to others", {"netw", "thread_no"}, {"-1"});
  reg.Method(&Unit::Compute_NetinAct, "Compute_NetinAct", "CAT_Activation",
             "compute net input from other units and then our own activation value based on that", {"netw", "thread_no"}, {"-1"});
  reg.Method(&Unit::Compute_dWt, "Compute_dWt", "CAT_Learning", "compute weight changes: the essence of learning", {"netw", "thread_no"}, {"-1"});
  reg.Method(&Unit::Compute_Weights, "Compute_Weights", "CAT_Learning", "update weight values from weight change variables", {"netw", "thread_no"}, {"-1"});
  reg.Method(&Unit::BuildUnits, "BuildUnits", "CAT_Structure", "build unit: make sure bias connection is created and right type");
  reg.Method(&Unit::CheckBuild, "CheckBuild", "CAT_Structure", "check if unit is built", {"quiet"}, {"false"});
  reg.Method(&Unit::RecvConsPreAlloc, "RecvConsPreAlloc", "CAT_Structure",
             "allocate given number of recv connections for given projection", {"no", "prjn"});
  reg.Method(&Unit::SendConsPreAlloc, "SendConsPreAlloc", "CAT_Structure",
             "allocate given number of send connections for given projection", {"no", "prjn"});
  reg.Method(&Unit::SendConsAllocInc, "SendConsAllocInc", "CAT_Structure",
             "increment size by no of send connections for given projection -- follow with SendConsPostAlloc", {"no", "prjn"});
  reg.Method(&Unit::RecvConsAllocInc, "RecvConsAllocInc", "CAT_Structure",
             "increment size by no of recv connections for given projection -- follow with RecvConsPostAlloc", {"no", "prjn"});
  reg.Method(&Unit::SendConsPostAlloc, "SendConsPostAlloc", "CAT_Structure",
             "post-allocate given no of sending connections (calls AllocConsFmSize on send con group) -- if connections were initially made using the alloc_send = true, then this must be called to actually allocate connections -- then routine needs to call ConnectFrom again to make the connections", {"prjn"});
  reg.Method(&Unit::RecvConsPostAlloc, "RecvConsPostAlloc", "CAT_Structure",
             "post-allocate given no of recv connections (calls AllocConsFmSize on recv con group)", {"prjn"});
  // The four defaults cover alloc_send through init_wt, so a script gives su and prjn and gets a
  // plain connecting call with no initial weight set.
  reg.Method(&Unit::ConnectFrom, "ConnectFrom", "CAT_Structure",
             "make a recv connection from given unit to this unit using given projection -- requires both recv and sender to have sufficient connections allocated already, unless alloc_send is true, then it only allocates connections on the sender -- does NOT make any sending connections; returns index of the new connection in the owning group, or -1",
             {"su", "prjn", "alloc_send", "ignore_alloc_errs", "set_init_wt", "init_wt"}, {"false", "false", "false", "0"});
  reg.Method(&Unit::ConnectFromCk, "ConnectFromCk", "CAT_Structure",
             "does ConnectFrom but checks for an existing connection to prevent double-connections -- note that this is expensive -- only use if there is a risk of multiple connections",
             {"su", "prjn", "ignore_alloc_errs", "set_init_wt", "init_wt"}, {"false", "false", "0"});
  reg.Method(&Unit::DisConnectFrom, "DisConnectFrom", "CAT_Structure",
             "remove connection from given unit (projection is optional)", {"su", "prjn"}, {"NULL"});
  reg.Method(&Unit::DisConnectAll, "DisConnectAll", "MENU MENU_ON_Actions", "disconnect unit from all other units");
  reg.Method(&Unit::CountRecvCons, "CountRecvCons", "CAT_Structure", "count total number of receiving connections");
  reg.Method(&Unit::GetLocalistName, "GetLocalistName", "CAT_Structure",
             "look for a receiving projection from a single unit, which has a name: if found, set our unit name to that name");
  reg.Method(&Unit::Copy_Weights, "Copy_Weights", "CAT_ObjectMgmt",
             "copies weights from other unit (incl wts assoc with unit bias member)", {"src", "prjn"}, {"NULL"});
  RegRefMethod(reg, &Unit::TransformWeights, "TransformWeights", "MENU CAT_Learning",
               "apply given transformation to weights (prjn: only that projection's)", {"trans", "prjn"}, {"NULL"});
  RegRefMethod(reg, &Unit::AddNoiseToWeights, "AddNoiseToWeights", "MENU CAT_Learning",
               "add noise to weights using given noise specification (prjn: only that projection's)",
               {"noise_spec", "prjn"}, {"NULL"});
  RegRefMethod(reg, &Unit::PruneCons, "PruneCons", "MENU USE_RVAL",
               "remove weights that (after pre-proc) meet relation to compare val (prjn: only that projection's); returns number removed",
               {"pre_proc", "rel", "cmp_val", "prjn"}, {"NULL"});
  RegRefMethod(reg, &Unit::Snapshot, "Snapshot", "BUTTON CAT_Statistic",
               "take a snapshot of a unit variable into snap: math_op applied to it (arg_is_snap: snap is the operation's argument); false when the variable is not found",
               {"variable", "math_op", "arg_is_snap"}, {"true"});
  reg.Method(&Unit::LesionCons, "LesionCons", "MENU USE_RVAL",
             "remove connections with prob p_lesion (permute = fixed no. lesioned)", {"p_lesion", "permute", "prjn"},
             {"true", "NULL"});
  RegRefMethod(reg, &Unit::GetAbsPos, "GetAbsPos", "CAT_Structure",
               "get the absolute position of this unit relative to the network (3d)", {"abs_pos"});
  RegRefMethod(reg, &Unit::GetAbsPos2d, "GetAbsPos2d", "CAT_Structure",
               "get the absolute position of this unit relative to the network in the 2d display", {"abs_pos"});
  RegRefMethod(reg, &Unit::LayerLogPos, "LayerLogPos", "CAT_Structure",
               "get the logical position of this unit within its layer, taking unit groups into account", {"log_pos"});
  RegRefMethod(reg, &Unit::LayerDispPos, "LayerDispPos", "CAT_Structure",
               "get the display position of this unit within its layer, taking unit groups and their spacing into account",
               {"disp_pos"});
  reg.Method(&Unit::GetMyLeafIndex, "GetMyLeafIndex", "CAT_Structure",
             "get my own index in the leaves of the layer's units group -- much faster than searching the group");
  reg.Method(&Unit::MakeVoxelsList, "MakeVoxelsList", "",
             "create the list of brain-view voxels for this unit, owned by it, if it has none yet");
  reg.Method(&Unit::SaveWeights, "SaveWeights", "MENU MENU_ON_Object EXT_wts COMPRESS CAT_File",
             "write weight values out in a simple ordered list of weights (optionally in binary fmt)",
             {"fname", "prjn", "fmt"}, {"NULL", "TEXT"});
  reg.Method(&Unit::LoadWeights, "LoadWeights", "MENU MENU_ON_Object EXT_wts COMPRESS CAT_File",
             "read weight values in from a simple ordered list of weights (fmt is read from file)",
             {"fname", "prjn", "fmt", "quiet"}, {"NULL", "TEXT", "false"});
  reg.Method(&Unit::ChangeMyType, "ChangeMyType", "MENU MENU_ON_Object", "change the type of this object (refused for units)", {"new_type"});
  // The defaults start at var2 and run through prjn, so the table argument and var1 have to be
  // given.
  reg.Method(&Unit::ConVarsToTable, "ConVarsToTable", "MENU NULL_OK_0 NULL_TEXT_0_NewTable CAT_Statistics",
             "send given connection-level variable values to a table, one row per connection; r. and s. prefixes name variables of the receiving and sending unit, r.bias. and s.bias. variables of their bias connection (prjn: only that projection's connections)",
             {"dt", "var1", "var2", "var3", "var4", "var5", "var6", "var7", "var8", "var9", "var10", "var11", "var12", "var13", "var14", "prjn"},
             {"\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "NULL"});
  reg.Method(&Unit::MonitorVar, "MonitorVar", "BUTTON CAT_Statistic",
             "monitor (record in a datatable) the given variable on this unit", {"net_mon", "variable"});
  reg.Method(&Unit::VarToTable, "VarToTable", "MENU NULL_OK_0 NULL_TEXT_0_NewTable",
             "send given variable to data table -- number of columns depends on variable (for this unit); if the table is null, a new one is made in the project's analysis data", {"dt", "variable"});
}
