/*
 * Builds, connects, checks, initialises, copies and saves a neural network, and registers it with
 * the type system. Build makes the units and then their connections. BuildUnits, Connect and the
 * removal of units go through UpdtAfterNetMod, which recounts everything and numbers the units of
 * live layers into the flat table units_flat. Connection groups store indices into that table, so
 * renumbering has to move those indices too. struct_gen goes up when held pointers to units or
 * connections become stale. Init_Weights goes ahead only on a network that passes its
 * configuration check.
 */
#include "Network.h"
#include "ControlPanel.h"

#include "DataTable.h"
#include "taRemedy.h"
#include "Layer.h"
#include "LayerSpec.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "SpecPtr_impl.h"
#include "StructUpdateScope.h"
#include "Unit.h"
#include "UnitSpec.h"
#include "taMisc.h"
#include "TypeRegRef.h"
#include "NetMonitor.h"
#include "Network_Group.h"
#include "taBrainAtlas_List.h"
#include "SmartRefReg.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include "taProject.h"

// One list shared by every network. It stays null until the first Initialize fetches it, so
// InitLinks and UpdateAfterEdit_impl test it before use.
taBrainAtlas_List* Network::brain_atlases = nullptr;

// Sets the defaults of a new network: training on, weights updated on-line, automatic build after
// loading and TEXT as the weight format. null_unit has to start as null, because BuildNullUnit
// makes the unit only when the pointer is null, and Destroy and CutLinks delete whatever it points
// to.
void Network::Initialize() {
  if (!brain_atlases) brain_atlases = &Network_Group::BrainAtlases();
  specs.SetBaseType(BaseSpec::StatTypeDef());
  layers.SetBaseType(Layer::StatTypeDef());
  flags = NF_NONE;
  auto_build = AUTO_BUILD;
  train_mode = TRAIN;
  wt_update = ON_LINE;
  small_batch_n = 10;
  small_batch_n_eff = 10;
  batch = epoch = group = trial = tick = cycle = 0;
  time = 0.0f;
  sse_unit_avg = false;
  sse_sqrt = false;
  sse = sum_sse = avg_sse = 0.0f;
  cnt_err_tol = 0.0f;
  cnt_err = pct_err = pct_cor = 0.0f;
  cur_sum_sse = 0.0f;
  avg_sse_n = 0;
  cur_cnt_err = 0.0f;
  compute_prerr = false;
  null_unit = nullptr;
  dmem_sync_level = DMEM_SYNC_NETWORK;
  dmem_nprocs = 1;
  // The effective count can't exceed taMisc::dmem_nprocs: a request of 4 where that is 2 gives 2.
  // With the default request of 1 the result is at most 1.
  dmem_nprocs_actual = std::min(dmem_nprocs, taMisc::dmem_nprocs);
  usr1_save_fmt = FULL_NET;
  wt_save_fmt = TEXT;
  n_units = 0;
  n_cons = 0;
  // Starts at 1 and not 0, because it is one dimension of send_netin_tmp when net input is kept
  // per projection. CountRecvCons starts from 1 in the same way.
  max_prjns = 1;
  max_disp_size.x = max_disp_size.y = max_disp_size.z = 1;
  max_disp_size2d.x = max_disp_size2d.y = 1;
  proj = nullptr;
  old_cons_pending = false;
  weights_fresh = true;
}

// The flat table is emptied before null_unit is deleted, because entry 0 of the table points to
// that unit.
void Network::Destroy() {
  units_flat.Reset();
  if (null_unit) taBase::DelPointer(&null_unit);
}

void Network::InitLinks() {
  inherited::InitLinks();   // owns the inline members: specs, layers, records, timers, buffer
  // The project type is looked up by name in the type registry, so this code needs no fixed link
  // to it. When no type of that name is registered, proj is null, and code that uses proj has to
  // allow for that.
  TypeDef* ptd = TypeDef::FindGlobalTypeName("ProjectBase");
  proj = ptd ? reinterpret_cast<ProjectBase*>(GetOwner(ptd)) : nullptr;
  NetTextUserData();
  brain_atlas.Init(this);
  // An atlas that is already set is kept. Otherwise the first entry whose name contains the search
  // text becomes the default; the loop stops there, so the order of the list decides between
  // several matches. With no match the reference stays empty, which is not treated as an error.
  if (!brain_atlas.ptr() && brain_atlases) {
    for (int i = 0; i < brain_atlases->size; ++i) {
      taBrainAtlas* a = brain_atlases->SafeEl(i);
      if (a && a->name.contains("Talairach")) {
        brain_atlas = a;
        break;
      }
    }
  }
}

// Takes the network apart in order of dependence: first the flat table, since it points to units,
// then connections, unit groups and layers, and after them the specs that layers and projections
// refer to. Without an owner it does nothing. null_unit is deleted near the end because
// RemoveUnitGroups can rebuild the table, and that makes a new null unit if there is none.
void Network::CutLinks() {
  if (!GetOwner()) return;
  units_flat.Reset();
  send_netin_tmp.CutLinks();
  threads.CutLinks();
  RemoveCons();
  RemoveUnitGroups();
  layers.CutLinks();
  specs.CutLinks();
  proj = nullptr;
  if (null_unit) taBase::DelPointer(&null_unit);
  inherited::CutLinks();
}

// Copies structure, settings, counters and statistics from cp. The fix-up call near the end has to
// follow the assignment of both specs and layers, because it matches old and new objects by path
// and by index and so needs both lists in place. units_flat and null_unit are not copied: the
// fix-up builds the table anew from the copied units.
void Network::Copy_(const Network& cp) {
  specs = cp.specs;
  layers = cp.layers;
  auto_build = cp.auto_build;
  train_mode = cp.train_mode;
  wt_update = cp.wt_update;
  small_batch_n = cp.small_batch_n;
  small_batch_n_eff = cp.small_batch_n_eff;
  batch = cp.batch;
  epoch = cp.epoch;
  weights_fresh = cp.weights_fresh;
  group = cp.group;
  trial = cp.trial;
  tick = cp.tick;
  cycle = cp.cycle;
  time = cp.time;
  group_name = cp.group_name;
  trial_name = cp.trial_name;
  output_name = cp.output_name;
  sse_unit_avg = cp.sse_unit_avg;
  sse_sqrt = cp.sse_sqrt;
  sse = cp.sse;
  sum_sse = cp.sum_sse;
  avg_sse = cp.avg_sse;
  cnt_err_tol = cp.cnt_err_tol;
  cnt_err = cp.cnt_err;
  pct_err = cp.pct_err;
  pct_cor = cp.pct_cor;
  cur_sum_sse = cp.cur_sum_sse;
  avg_sse_n = cp.avg_sse_n;
  cur_cnt_err = cp.cur_cnt_err;
  compute_prerr = cp.compute_prerr;
  prerr = cp.prerr;
  epc_prerr = cp.epc_prerr;
  sum_prerr = cp.sum_prerr;
  dmem_sync_level = cp.dmem_sync_level;
  dmem_nprocs = cp.dmem_nprocs;
  dmem_nprocs_actual = cp.dmem_nprocs_actual;
  usr1_save_fmt = cp.usr1_save_fmt;
  wt_save_fmt = cp.wt_save_fmt;
  max_disp_size = cp.max_disp_size;
  max_disp_size2d = cp.max_disp_size2d;
  UpdatePointersAfterCopy_impl(cp);
  ++state_gen;
}

namespace {

// The spec pointer members of obj (one level: specs hold their sub-records inline).
template <class F> void ForEachSpecPtr(taBase* obj, F f) {
  // Walks the registered members of the object's type, so the spec pointers of any registered
  // class are found without a list kept here. Only members that embed a SpecPtr_impl count. For a
  // raw pointer member, GetOff would give the address of the pointer itself, and the cast to
  // SpecPtr_impl would be wrong.
  for (MemberDef* md : obj->GetTypeDef()->members()) {
    if (!md->type || md->type->kind == TypeDef::TK_PTR || !md->type->InheritsFrom(SpecPtr_impl::StatTypeDef()))
      continue;
    f(static_cast<SpecPtr_impl*>(md->GetOff(obj)));
  }
}

}  // namespace

// Works in an order that the later passes rely on: specs first, then layers and projections, which
// fill prjn_map, and then the connection groups, which look up their new projection in that map
// and take its connection spec. Pointers to objects outside cp are left as they are, so something
// shared between networks stays shared.
void Network::UpdatePointersAfterCopy_impl(const Network& cp) {
  // Copied spec pointers, sending layers and connection groups still point into cp: find
  // the same-path object here (specs), the same-index layer and projection (structure).
  taBase* old_par = const_cast<Network*>(&cp);
  auto repoint_spec = [&](SpecPtr_impl* sp) {
    BaseSpec* old_sp = sp->GetSpec();
    // Null pointers and specs that live outside the copied network are skipped: only a spec inside
    // cp has a counterpart at the same path in this network.
    if (!old_sp || !old_sp->IsChildOf(old_par)) return;
    taBase* nw = SpecPtr_impl::FindSamePathNew(old_sp, old_par, this);
    if (nw && nw->InheritsFrom(BaseSpec::StatTypeDef())) sp->SetSpec(static_cast<BaseSpec*>(nw));
  };
  // The lambda calls itself for the children of each spec. A lambda held in an auto variable can't
  // name that variable in its own body, so this one is held in a std::function and captured by
  // reference.
  std::function<void(BaseSpec_Group&)> repoint_group = [&](BaseSpec_Group& g) {
    FOREACH_LEAF(BaseSpec, bs, g) {
      ForEachSpecPtr(bs, repoint_spec);
      repoint_group(bs->children);
    }
  };
  repoint_group(specs);
  std::unordered_map<const Projection*, Projection*> prjn_map;
  // Only indices that both networks have are paired: with 5 layers here and 4 in cp, leaves 0 to 3
  // are visited. The projections of each pair of layers are bounded in the same way.
  const int nl = std::min(layers.leaves, cp.layers.leaves);
  for (int li = 0; li < nl; ++li) {
    Layer* lay = layers.Leaf(li);
    Layer* old_lay = cp.layers.Leaf(li);
    ForEachSpecPtr(lay, repoint_spec);
    const int np = std::min(lay->projections.leaves, old_lay->projections.leaves);
    for (int pi = 0; pi < np; ++pi) {
      Projection* p = lay->projections.Leaf(pi);
      Projection* op = old_lay->projections.Leaf(pi);
      prjn_map[op] = p;
      // The receiving layer is known from the loop, so the back pointer is set directly. Only the
      // sending layer has to be searched for.
      p->layer = lay;
      ForEachSpecPtr(p, repoint_spec);
      Layer* ofrom = op->from.ptr();
      // A sender inside cp is translated by its leaf index: the layer at leaf 2 there becomes the
      // layer at leaf 2 here. If cp's list does not hold it, the index is negative and from
      // becomes null. A sender outside cp is not touched.
      if (ofrom && ofrom->IsChildOf(old_par)) {
        int fi = cp.layers.FindLeafEl(ofrom);
        p->from = fi >= 0 ? layers.Leaf(fi) : nullptr;
      }
    }
  }
  // connection groups copied with the units: their projection and connection spec
  auto map_cons = [&](BaseCons* cg) {
    // A group whose projection is in the map gets the new projection and that projection's
    // connection spec. The spec can be read here because the loop above has already moved it to
    // this network. A group without a projection matches neither case and stays as it is.
    auto it = prjn_map.find(cg->prjn);
    if (it != prjn_map.end()) {
      cg->prjn = it->second;
      cg->SetConSpec(it->second->GetConSpec());
    } else if (cg->prjn && cg->prjn->IsChildOf(old_par)) {
      cg->prjn = nullptr;   // a projection the copy does not have: Connect rebuilds it
    }
  };
  // Runs over every layer here, including any beyond the paired ones. Units take the unit spec of
  // their layer, if it has one, and the bias takes its connection spec from that unit spec, or
  // null when the layer has none. Both receiving and sending groups are mapped, since each holds
  // its own projection pointer.
  for (int li = 0; li < layers.leaves; ++li) {
    Layer* lay = layers.Leaf(li);
    UnitSpec* us = lay->GetUnitSpec();
    FOREACH_LEAF(Unit, u, lay->units) {
      if (us) u->SetUnitSpec(us);
      for (int g = 0; g < u->recv.size; ++g) map_cons(u->recv.FastEl(g));
      for (int g = 0; g < u->send.size; ++g) map_cons(u->send.FastEl(g));
      u->bias.SetConSpec(us ? us->bias_spec.SPtr() : nullptr);
    }
  }
  // The sending side is brought in line with the receiving projections before the indexes of the
  // groups are fixed. The table is rebuilt last, when projections and specs are settled, because
  // BuildUnits_Threads follows the projection of each group when it has to move indices.
  SyncSendPrjns();
  FixPrjnIndexes();
  UpdateAllSpecs(false);
  BuildUnits_Threads();
}

void Network::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  ++state_gen;
  // NET_FMT defers to the network's format: the network's own cannot defer to itself
  if (wt_save_fmt == NET_FMT) wt_save_fmt = TEXT;
  // The bit should be on only while Save_strm writes. The flags are themselves saved, so a file
  // can carry the bit, and a network loaded from it would otherwise go on forcing its units into
  // later saves.
  ClearNetFlag(SAVE_UNITS_FORCE);
  // Name and reference take turns as the source. While loading, the name is what the file holds,
  // so the reference is looked up from it and is null when there is no list. At other times the
  // reference leads and its name is noted for the next save; an empty reference leaves the old
  // name alone.
  if (taMisc::is_loading) {
    brain_atlas = brain_atlases ? brain_atlases->FindName(brain_atlas_name) : nullptr;
  } else if (brain_atlas.ptr()) {
    brain_atlas_name = brain_atlas->name;
  }
}


// ---------------------------------------------------------------- build sequence

namespace {
// a layer whose count asks for no units (n below 1 where n_not_xy is on) is a mistake to report
// at Build, not an empty layer to train; sides below 1 are not: the geometry raises them to 1
bool LayerSizeOk(Layer* lay) {
  // With n_not_xy on, n is a count of its own: n 0 is bad and n 1 passes. With it off, n is not
  // looked at, so n 0 passes as well.
  auto bad = [](const XYNGeom& g) { return g.n_not_xy && g.n < 1; };
  const bool un_bad = bad(lay->un_geom);
  // The group geometry counts only for a layer with unit_groups on. A bad gp_geom in a layer
  // without groups is ignored, since it does not affect the number of units.
  if (!un_bad && !(lay->unit_groups && bad(lay->gp_geom))) return true;
  // When both geometries are bad, the unit geometry is the one reported. The message names the
  // matching field, so the group layout shows up at the next Build, once un_geom is corrected.
  const XYNGeom& g = un_bad ? lay->un_geom : lay->gp_geom;
  const taString size = taString(g.x) + " x " + taString(g.y) + " (n " + taString(g.n) + ")";
  lay->TestError(true, "Build", "the layer", lay->name, "has", un_bad ? "a size of" : "a unit-group layout of", size,
                 "-- a layer needs at least one unit: set the n of its", un_bad ? "un_geom" : "gp_geom",
                 "to 1 or more, or turn n_not_xy off -- nothing was built");
  return false;
}
}  // namespace

// Checks first and builds afterwards: a bad layer size or too little memory ends the call before
// any unit is made. The steps then depend on one another in turn: specs, layers, units,
// projections, connections. StructUpdate, the busy state and no_auto_expand wrap the sequence and
// are undone below the catch, both on success and after a caught bad_alloc. An early return
// between the two would leave them raised.
void Network::Build() {
  if (ProjectionSpec::RefuseFromOwnCode("Build", this)) return;
  {
    FOREACH_LEAF(Layer, lay, layers)
      if (!lay->lesioned() && !LayerSizeOk(lay)) return;
  }
  // the units the layers ask for must fit before any is made
  double unit_bytes = 0;
  // The geometry is recomputed here so that flat_geom.n fits the current settings when it is read.
  // Lesioned layers are left out, because BuildUnits makes no units for them. A layer without a
  // unit type of its own is counted as Unit.
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->lesioned()) continue;
    lay->RecomputeGeometry();
    TypeDef* ut = lay->units.el_typ ? lay->units.el_typ : Unit::StatTypeDef();
    // A type whose registered size is smaller than Unit is counted as sizeof(Unit), so the
    // estimate does not fall below a plain unit. Product and sum are in double, so very large
    // layers can't wrap an integer.
    unit_bytes += (double)lay->flat_geom.n * (double)std::max<size_t>(ut->size, sizeof(Unit));
  }
  // Dividing by 1048576 gives megabytes, so 52428800 bytes are shown as 50. Only units are
  // estimated. Connections are not, and they can still run out of memory later, which is what the
  // bad_alloc handler is for.
  if (TestError(!taMisc::FitsInMemory(unit_bytes), "Build", "not enough memory to build network", name + ":",
                "its units alone would take", taString::format("%.0f", unit_bytes / 1048576.0), "MB -- nothing was built"))
    return;
  // The levels on entry are noted because Build can run inside a caller's own busy or no-expand
  // section. After a failure the counts must return to the caller's level and not to zero.
  const int busy0 = taMisc::busy_count(), expand0 = taMisc::no_auto_expand;
  taMisc::Busy(true);
  ++taMisc::no_auto_expand;
  StructUpdate(true);
  try {
    CheckSpecs();
    BuildLayers();
    BuildUnits();
    BuildPrjns();
    // With cons_loaded set, only projections that have no groups yet are connected, and the others
    // keep the weights that came with the file. Connect would remove all connections first.
    if (cons_loaded) ConnectNotLoaded();
    else Connect();
    if (taMisc::gui_active) AssignVoxels();
  } catch (const std::bad_alloc&) {
    // the steps under way closed their StructUpdate brackets as the exception left them, but
    // not their busy and auto-expand counts
    while (taMisc::busy_count() > busy0 + 1) taMisc::Busy(false);
    // Both counts are brought to one above the entry level, because the closing lines below take
    // one off again. Entered at 0, a failure while Connect is connecting a layer finds them at 2:
    // one from Build and one from Connect. The handler lowers them to 1 and the closing lines to
    // 0.
    taMisc::no_auto_expand = expand0 + 1;
    // what was made goes again: a network without units is consistent, a half-built one not
    RemoveUnits();
    TestError(true, "Build", "not enough memory to build network", name, "-- its units and connections were removed");
  }
  StructUpdate(false);
  --taMisc::no_auto_expand;
  taMisc::Busy(false);
  specs.RestorePanels();
  layers.RestorePanels();
}

// Lesioned layers are included, unlike in the steps that make units and connections, so their
// specs are also in order when the layers are restored.
void Network::CheckSpecs() {
  FOREACH_LEAF(Layer, lay, layers) lay->CheckSpecs();
}

// Layer positions are tidied before the layers build their own content. The inner block makes the
// StructUpdateScope close before the counts are lowered. If an exception passes through, the scope
// still closes but the two counts stay raised; Build's handler puts them back.
void Network::BuildLayers() {
  taMisc::Busy(true);
  ++taMisc::no_auto_expand;
  {
    StructUpdateScope su(this);
    LayerPos_Cleanup();
    layers.BuildLayers();
  }
  --taMisc::no_auto_expand;
  taMisc::Busy(false);
}

// Build runs this after the units exist and before it connects, so projections made here are
// connected in the same run. Called alone, it leaves connecting to the caller.
void Network::BuildPrjns() {
  taMisc::Busy(true);
  ++taMisc::no_auto_expand;
  {
    StructUpdateScope su(this);
    layers.BuildPrjns();
  }
  --taMisc::no_auto_expand;
  taMisc::Busy(false);
}

// Has each layer that is not lesioned make its units, with the null unit in place beforehand.
// UpdtAfterNetMod comes after the scope has closed. Until it has run, the counts are out of date
// and units_flat does not match the units that the layers now hold.
void Network::BuildUnits() {
  if (ProjectionSpec::RefuseFromOwnCode("BuildUnits", this)) return;
  taMisc::Busy(true);
  {
    StructUpdateScope su(this);
    BuildNullUnit();
    FOREACH_LEAF(Layer, lay, layers) {
      if (!lay->lesioned()) lay->BuildUnits();
    }
  }
  taMisc::Busy(false);
  UpdtAfterNetMod();
}

// Does nothing when the unit already exists, so it can be called before each use; BuildUnits and
// BuildUnits_Threads both do so. The network is given as the owner of the new unit.
void Network::BuildNullUnit() {
  if (!null_unit) taBase::OwnPointer(&null_unit, new Unit, this);
}

namespace {
// where a layer's units were numbered before the table is rebuilt: the first unit's index
// when its units hold one contiguous run, else 0 (never numbered, or units added or removed)
int NumberedStart(Layer* lay) {
  // Units at 5, 6, 7 give 5. Units at 5, 7 fail at the second one, since 5 + 1 is not 7, and give
  // 0. A first index below 1 gives 0 as well, because index 0 belongs to the null unit. A layer
  // without units also ends with 0, as the loop body does not run.
  int st = 0, k = 0;
  FOREACH_LEAF(Unit, u, lay->units) {
    if (k == 0) st = u->flat_idx;
    if (st < 1 || u->flat_idx != st + k) return 0;
    ++k;
  }
  return st;
}

// Connection groups hold the other units' flat indices: when layers before them were lesioned
// or restored, a layer's units move in the table, and every group that reaches them moves its
// indices with them. A lesioned layer's units keep their last indices (they are out of the
// table), so the groups into and out of it still name the same units when it is restored.
void RenumberCons(Network* net, std::unordered_map<const Layer*, int>& moved) {
  // Replaces each old start in the map by a distance. A layer that started at 11 and now starts at
  // 6 gets 6 - 11 = -5. Lesioned layers and layers without a usable old start get 0, which means
  // that indices into them are left alone.
  bool any = false;
  for (auto& [lay, d] : moved) {
    d = (d > 0 && !lay->lesioned()) ? lay->units_flat_idx - d : 0;
    any = any || d != 0;
  }
  // When no layer has moved, the walk over every connection group in the network is saved.
  if (!any) return;
  // A group moves by the distance of the layer at its other end, not by that of its own layer. A
  // group without a projection or a sending layer is left unchanged, and so is one whose other
  // layer did not move.
  auto shift = [&](BaseCons* cg, const Layer* other) {
    auto it = other ? moved.find(other) : moved.end();
    if (it != moved.end() && it->second != 0) cg->ShiftUnIdx(it->second);
  };
  // Lesioned layers are walked too, so their groups follow the moves of live layers. Receiving
  // groups hold indices of senders, so the sending layer decides. Sending groups hold indices of
  // receivers, so the projection's own layer decides. With a distance of -5, an index of 12
  // becomes 7.
  FOREACH_LEAF(Layer, lay, net->layers) {
    FOREACH_LEAF(Unit, u, lay->units) {
      for (RecvCons* cg : u->recv) shift(cg, cg->prjn ? cg->prjn->from.ptr() : nullptr);
      for (SendCons* cg : u->send) shift(cg, cg->prjn ? cg->prjn->layer : nullptr);
    }
  }
}
}  // namespace

// Rebuilds units_flat from the layers in leaf order, moves the indices held by connection groups
// to match, and sizes the thread buffer. It is needed whenever units are added or removed, or
// layers are lesioned or restored. max_prjns is read here, which is why UpdtAfterNetMod counts
// before it calls this.
void Network::BuildUnits_Threads() {
  ++struct_gen;   // the flat table is rebuilt: pointers bound to units or connections are stale
  threads.InitAll();
  std::unordered_map<const Layer*, int> moved;   // per layer: its old start, then how far it moved
  {
    // The old starts have to be read now, because the layers renumber their units when they enter
    // the new table below. Read later, they would show no move, and the groups would keep indices
    // that name other units.
    FOREACH_LEAF(Layer, lay, layers) moved[lay] = NumberedStart(lay);
  }
  units_flat.Reset();
  BuildNullUnit();
  // The null unit takes index 0, so the units of the layers start at 1 and index 0 does not name a
  // real unit. It has to be linked before any layer adds its own units.
  null_unit->flat_idx = 0;
  units_flat.Link(null_unit);
  FOREACH_LEAF(Layer, lay, layers) {
    // A lesioned layer gets no place in the table, so the layers behind it move forward. Only the
    // layer's start is set to 0 here; the flat_idx of its units is not changed, and RenumberCons
    // depends on that.
    if (lay->lesioned()) lay->units_flat_idx = 0;
    else lay->BuildUnits_Threads(this);
  }
  // Has to wait until each layer has its new start, since a group can reach a layer later in the
  // list as well as an earlier one.
  RenumberCons(this, moved);
  // n includes the null unit, so 10 units give 11. With 4 tasks the buffer holds 11 x 4 = 44
  // values. With net input per projection and max_prjns at 3 it holds 11 x 3 x 4 = 132. As the
  // null unit has a slot, a unit's flat index can be used without an offset.
  const int n = units_flat.size;
  const int t = NThreadTasks();
  if (n > 0 && t > 0) {
    // units innermost: each task's row (per projection) is one contiguous stretch
    if (NetinPerPrjn()) send_netin_tmp.SetGeom(3, n, max_prjns, t);
    else send_netin_tmp.SetGeom(2, n, t);
    send_netin_tmp.InitVals(0.0f);
  }
}

// Recounts n_units, n_cons and max_prjns in one walk and returns n_cons. Units of lesioned layers
// are counted too, although they are not in units_flat, so n_units can be larger than the number
// of real units in the table. A network without projections gets a max_prjns of 1.
int Network::CountRecvCons() {
  max_prjns = 1;
  n_units = 0;
  n_cons = 0;
  FOREACH_LEAF(Layer, lay, layers) {
    n_cons += lay->CountRecvCons();
    n_units += lay->units.leaves;
    max_prjns = std::max(max_prjns, lay->projections.leaves);
  }
  return n_cons;
}

// The call to make after units, connections or lesions have changed. Counting comes first because
// the thread buffer is sized with max_prjns. The effective batch size is at least 1: a
// small_batch_n of 10 stays 10, while 0 or a negative value gives 1.
void Network::UpdtAfterNetMod() {
  CountRecvCons();
  BuildUnits_Threads();
  small_batch_n_eff = small_batch_n > 0 ? small_batch_n : 1;
}

// Makes all connections anew: existing ones are removed first, and their weights with them. Build
// calls ConnectNotLoaded instead when the connections came from a file. The counts and the flat
// table are up to date on return, and cons_need_init tells whether there are weights to
// initialise.
void Network::Connect() {
  if (ProjectionSpec::RefuseFromOwnCode("Connect", this)) return;
  cons_loaded = false;
  taMisc::Busy(true);
  ++taMisc::no_auto_expand;
  {
    StructUpdateScope su(this);
    CheckSpecs();
    // The old groups go before new ones are made, or they would stand beside the new ones. After
    // that the sending layers are matched to the present projections, which has to be done before
    // any layer connects.
    RemoveCons();
    SyncSendPrjns();
    // last to first: a projection that mirrors another needs the later layer connected first
    for (int i = layers.leaves - 1; i >= 0; --i) {
      Layer* lay = layers.Leaf(i);
      if (!lay->lesioned()) lay->Connect();
    }
    UpdtAfterNetMod();
    // n_cons is current here because UpdtAfterNetMod has just counted, so this line can't move
    // above that call. A network without connections has no weights to initialise, and the flag is
    // then off.
    cons_need_init = n_cons > 0;
  }
  --taMisc::no_auto_expand;
  taMisc::Busy(false);
}

// Appends one line to what for each projection whose spec returns code for connecting. Entries
// already in the vector are kept, so a caller can gather several networks in one list. Lesioned
// layers, projections that are off and projections without a spec add nothing.
void Network::ConnectCode(std::vector<taString>& what) {
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->lesioned()) continue;
    FOREACH_LEAF(Projection, p, lay->projections) {
      ProjectionSpec* ps = p->GetPrjnSpec();
      const taString code = ps && !p->off ? ps->ConnectCode(p) : taString();
      if (code.nonempty())
        what.push_back(code + ", connecting projection " + p->name.excerpt() + " of layer " + lay->name.excerpt() +
                       " in network " + name.excerpt());
    }
  }
}

// Completes a network whose connections came wholly or partly from a file. Unlike Connect it does
// not call RemoveCons, and it raises cons_need_init only when at least one projection is connected
// anew. With everything loaded, that flag keeps the value it had.
void Network::ConnectNotLoaded() {
  cons_loaded = false;
  taMisc::Busy(true);
  ++taMisc::no_auto_expand;
  {
    StructUpdateScope su(this);
    CheckSpecs();
    SyncSendPrjns();
    // a projection whose groups came with the file keeps its connections and their weights;
    // the rest (a layer built anew, a projection added) connect as Connect would connect them
    for (int i = layers.leaves - 1; i >= 0; --i) {
      Layer* lay = layers.Leaf(i);
      if (lay->lesioned()) continue;
      FOREACH_LEAF(Projection, p, lay->projections) {
        // When the groups are there, the projection only needs its projected mark. Otherwise it is
        // connected from nothing, and its new weights still have to be initialised.
        if (lay->PrjnConsPresent(p)) {
          p->projected = true;
        } else {
          lay->ConnectPrjn(p);
          cons_need_init = true;
        }
      }
      FOREACH_LEAF(Unit, u, lay->units) u->BuildUnits();
    }
    UpdtAfterNetMod();
  }
  --taMisc::no_auto_expand;
  taMisc::Busy(false);
}

// True when each layer that is not lesioned passes its own check; a network without layers passes
// too. The loop ends at the first layer that fails, so the network gives one message and one offer
// to run Build however many layers need it. With quiet on, it gives neither.
bool Network::CheckBuild(bool quiet) {
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->lesioned() || lay->CheckBuild(quiet)) continue;
    if (!quiet) {
      // CheckError wants a variable for its result. The caller learns the outcome from the return
      // value, so this local one is dropped.
      bool rval = true;
      taMisc::CheckError(true, quiet, rval, "Network:", GetName(), "Needs the 'Build' command to be run");
      taRemedy::Offer(this, "Build");
    }
    return false;
  }
  return true;
}

// Follows the pattern of CheckBuild: lesioned layers are passed over, the first failing layer ends
// the loop, and quiet holds back both the network's message and the offer, which here is to run
// Connect.
bool Network::CheckConnect(bool quiet) {
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->lesioned() || lay->CheckConnect(quiet)) continue;
    if (!quiet) {
      bool rval = true;
      taMisc::CheckError(true, quiet, rval, "Network:", GetName(), "Needs the 'Connect' command to be run");
      taRemedy::Offer(this, "Connect");
    }
    return false;
  }
  return true;
}

// A null type is ignored without a message from here. Lesioned layers change type as well, so the
// whole network has one unit type when they are restored.
void Network::SetUnitType(TypeDef* td) {
  // one report, and no layer changed, for a type none of them takes
  if (!td || !Layer::UnitTypeFits(this, td, "SetUnitType")) return;
  FOREACH_LEAF(Layer, lay, layers) lay->SetUnitType(td);
}

// Lesioned layers take part too, so their list of sending projections is also kept in step with
// the receiving side.
void Network::SyncSendPrjns() {
  FOREACH_LEAF(Layer, lay, layers) lay->SyncSendPrjns();
}

void Network::FixPrjnIndexes() {
  FOREACH_LEAF(Layer, lay, layers) lay->FixPrjnIndexes();
}

// Frees the connections of every layer, lesioned ones included. Code that keeps pointers into
// connections can see from struct_gen that they are stale. The counts and the flat table are not
// refreshed here; Connect does that once the new connections are made.
void Network::RemoveCons() {
  taMisc::Busy(true);
  StructUpdate(true);
  FOREACH_LEAF(Layer, lay, layers) lay->RemoveCons_Net();
  ++struct_gen;   // connection storage freed
  StructUpdate(false);
  taMisc::Busy(false);
}

void Network::RemoveUnits() {
  taMisc::Busy(true);
  StructUpdate(true);
  FOREACH_LEAF(Layer, lay, layers) lay->RemoveUnits();
  StructUpdate(false);
  taMisc::Busy(false);
  // the flat table must not keep pointers to the deleted units
  UpdtAfterNetMod();
  // ChangeMyType goes ahead only when this count is 0.
  n_units = 0;
}

void Network::RemoveUnitGroups() {
  taMisc::Busy(true);
  StructUpdate(true);
  FOREACH_LEAF(Layer, lay, layers) lay->RemoveUnitGroups();
  StructUpdate(false);
  taMisc::Busy(false);
  // During destruction the update is skipped, because it would rebuild the flat table and could
  // make a new null unit for a network that is going away.
  if (!isDestroying()) UpdtAfterNetMod();   // no stale unit pointers in the flat table
}

// ---------------------------------------------------------------- initialisation
// Each step hands every non-lesioned layer, in leaf order, to the layer's own (virtual) step,
// so that algorithm layers can take part. Weights and weight changes are initialised on
// lesioned units too; activations and inputs only on the others.

void Network::Init_InputData() {
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) lay->Init_InputData(this);
  }
}

void Network::Init_Acts() {
  // The thread buffer is zeroed along with the activations, so that no sums from an earlier pass
  // remain in it. It is network-wide, so the layers' own steps do not have to deal with it.
  send_netin_tmp.InitVals(0.0f);
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) lay->Init_Acts(this);
  }
}

void Network::Init_dWt() {
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) lay->Init_dWt(this);
  }
}

// Gives the weights their starting values and resets what depends on them. All layers finish
// Init_Weights before any runs Init_Weights_post, because the second pass can depend on weights
// that belong to another layer, as with symmetrical weights. Activations and metrics then start
// over, and the views are updated last so that they show the final state.
void Network::Init_Weights() {
  if (!CheckConfig(false)) return;   // the check has reported what is wrong
  taMisc::Busy(true);
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) lay->Init_Weights(this);
  }
  Init_Weights_post();
  // Set only after both weight passes. weights_fresh now says that nothing has been learned or
  // loaded since, and clearing cons_need_init takes back the mark that Connect or ConnectNotLoaded
  // left.
  weights_fresh = true;
  cons_need_init = false;
  Init_Acts();
  Init_Metrics();
  UpdateAllViews();
  taMisc::Busy(false);
}

void Network::Init_Weights_post() {
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) lay->Init_Weights_post(this);
  }
}

// Counters, statistics and timers don't depend on one another, so the order here is free. The
// batch counter survives this call, as Init_Counters leaves it alone.
void Network::Init_Metrics() {
  Init_Counters();
  Init_Stats();
  Init_Timers();
}

void Network::Init_Counters() {
  // batch counts over repeated initialisations
  epoch = 0;
  group = 0;
  trial = 0;
  tick = 0;
  cycle = 0;
  time = 0.0f;
  group_name = "";
  trial_name = "";
}

// Clears the sse and error-count results together with their running sums, so the next epoch does
// not start from old totals. cnt_err_tol, sse_unit_avg and sse_sqrt are settings, not results, and
// keep their values.
void Network::Init_Stats() {
  sse = 0.0f;
  sum_sse = 0.0f;
  avg_sse = 0.0f;
  cnt_err = 0.0f;
  pct_err = 0.0f;
  pct_cor = 0.0f;
  cur_sum_sse = 0.0f;
  avg_sse_n = 0;
  cur_cnt_err = 0.0f;
  output_name = "";
}

void Network::Init_Timers() {
  train_time.ResetUsed();
  epoch_time.ResetUsed();
  group_time.ResetUsed();
  trial_time.ResetUsed();
  settle_time.ResetUsed();
  cycle_time.ResetUsed();
  wt_sync_time.ResetUsed();
  misc_time.ResetUsed();
}

// ---------------------------------------------------------------- layout

void Network::LayerPos_Cleanup() {
  // With MANUAL_POS set no layer is moved, and the display size is not recomputed either.
  // UpdateMaxDispSize can be called by itself after layers have been placed by hand.
  if (HasNetFlag(MANUAL_POS)) return;
  layers.LayerPos_Cleanup();
  UpdateMaxDispSize();
}

// The root layer group works out the extents and the network keeps its own copies. These stay as
// they are when layers move, until this is called again.
void Network::UpdateMaxDispSize() {
  layers.UpdateMaxDispSize();
  max_disp_size = layers.max_disp_size;
  max_disp_size2d = layers.max_disp_size2d;
}

// ---------------------------------------------------------------- object management

void Network::CheckThisConfig_impl(bool quiet, bool& rval) {
  inherited::CheckThisConfig_impl(quiet, rval);
  // Both checks run before either result is tested, so a network that lacks units in one layer and
  // connections in another gets both reports. rval is only set to false here, which keeps a
  // failure found by the inherited check. The counts and the table are refreshed only when both
  // checks pass.
  const bool built = CheckBuild(quiet);
  const bool connected = CheckConnect(quiet);
  if (!built || !connected) rval = false;
  else UpdtAfterNetMod();
}

// Goes on after a failure, so one run covers all specs and layers. Lesioned layers are checked as
// well, unlike in CheckBuild and CheckConnect.
void Network::CheckChildConfig_impl(bool quiet, bool& rval) {
  inherited::CheckChildConfig_impl(quiet, rval);
  // groups do not check their elements themselves
  FOREACH_LEAF(BaseSpec, bs, specs) {
    if (!bs->CheckConfig(quiet)) rval = false;
  }
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->CheckConfig(quiet)) rval = false;
  }
}

// Refuses while n_units is above 0, so RemoveUnits has to run first; it sets the count to 0. On
// success the caller must drop any pointer it holds to this network.
bool Network::ChangeMyType(TypeDef* new_type) {
  if (TestError(n_units > 0, "ChangeMyType",
                "You must first remove all units in the network before changing its type -- otherwise it takes FOREVER -- do Network/Structure/Remove Units"))
    return false;
  // the owner replaces (and thereby deletes) this network: nothing of it may be used after
  return ReplaceByType(new_type, Network::StatTypeDef(), "network");
}

// Returns false, with nothing recorded, when no taProject owns the network. The object handed over
// as changed is the layer list, and the network itself goes along as the third argument.
bool Network::SaveUndoNet(const taString& action) {
  // a change of the layer list is one that touches the units: the record keeps them
  taProject* proj = GetMyOwner<taProject>();
  return proj && proj->undo_mgr.SaveUndo(&layers, action, this);
}

bool Network::Save_strm(std::ostream& strm) {
  // Saving the network itself puts the units in the file whatever SAVE_UNITS says, but saving for
  // undo does not force them. The bit is cleared after the write in either case, so a later save
  // of the project goes by SAVE_UNITS again.
  if (!taMisc::is_undo_saving) SetNetFlag(SAVE_UNITS_FORCE);
  bool rval = taBase::Save_strm(strm);
  ClearNetFlag(SAVE_UNITS_FORCE);
  return rval;
}

TA_SMARTREF_REG(NetworkRef, "NO_INSTANCE SMART_POINTER");

// Publishes enums, members and methods by name. The quoted name is the public one and can differ
// from the C++ name, so changing it affects whatever refers to it, such as scripts. Option words
// steer the handling of an entry; NO_SAVE, for instance, keeps a member out of files. For a
// method, the first list names the arguments and the second gives defaults for the last ones.
TA_TYPE_REG(Network, taFBase, "A network, containing layers, units, etc..",
            "FILETYPE_Network EXT_net COMPRESS DEFAULT_NAME_Network CAT_Network") {
  // The flags are bits that can be combined in one field, so BITS is given. NF_NONE is the empty
  // set and is marked as not being a bit. SAVE_UNITS_FORCE is hidden because Save_strm switches it
  // on and off by itself.
  reg.Enum<Network::NetFlags>(
      "NetFlags",
      {{"NF_NONE", Network::NF_NONE, "", "NO_BIT"},
       {"SAVE_UNITS", Network::SAVE_UNITS,
        "save units with the project or other saves (saving Network itself always saves units)"},
       {"SAVE_UNITS_FORCE", Network::SAVE_UNITS_FORCE,
        "internal flag: forces saving units while the network itself is being saved", "HIDDEN"},
       {"MANUAL_POS", Network::MANUAL_POS, "disables the automatic cleanup/positioning of layers"},
       {"NETIN_PER_PRJN", Network::NETIN_PER_PRJN,
        "compute netinput per projection instead of a single aggregate value across all inputs"}},
      "BITS");
  reg.Enum<Network::AutoBuildMode>(
      "AutoBuildMode",
      {{"AUTO_BUILD", Network::AUTO_BUILD, "automatically build the network after loading"},
       {"PROMPT_BUILD", Network::PROMPT_BUILD, "prompt (in gui) to build network after loading"},
       {"NO_BUILD", Network::NO_BUILD, "do not build network after loading"}});
  reg.Enum<Network::TrainMode>(
      "TrainMode",
      {{"TEST", Network::TEST, "network is only being tested; no learning should occur"},
       {"TRAIN", Network::TRAIN, "network is being trained: learning should occur"}});
  reg.Enum<Network::WtUpdate>(
      "WtUpdate",
      {{"ON_LINE", Network::ON_LINE, "update weights on-line (after every event) -- this is not viable for dmem processing across trials and is automatically switched to small_batch in that case"},
       {"SMALL_BATCH", Network::SMALL_BATCH, "update weights every small_batch_n trials"},
       {"BATCH", Network::BATCH, "update weights in batch mode (after every epoch)"}});
  // NET_FMT is for callers that save weights and want the network's own choice. Stored in
  // wt_save_fmt it does not last: UpdateAfterEdit_impl turns it into TEXT.
  reg.Enum<Network::WtSaveFormat>(
      "WtSaveFormat",
      {{"TEXT", Network::TEXT, "weights are saved as ascii text representation of digits (completely portable)"},
       {"BINARY", Network::BINARY, "weights are written directly to the file in binary format (no loss in accuracy and more space efficient, but possibly non-portable)"},
       {"NET_FMT", Network::NET_FMT, "use format specified on the network"}});
  reg.Enum<Network::Usr1SaveFmt>(
      "Usr1SaveFmt",
      {{"FULL_NET", Network::FULL_NET, "save the full network (dump file)"},
       {"JUST_WEIGHTS", Network::JUST_WEIGHTS, "just do a 'write weights' command"}});
  reg.Enum<Network::DMem_SyncLevel>(
      "DMem_SyncLevel",
      {{"DMEM_SYNC_NETWORK", Network::DMEM_SYNC_NETWORK, "synchronize the entire network at a time"},
       {"DMEM_SYNC_LAYER", Network::DMEM_SYNC_LAYER, "synchronize only layer-by-layer"}});
  reg.Enum<Network::NetTextLoc>(
      "NetTextLoc",
      {{"NT_BOTTOM", Network::NT_BOTTOM, "standard layout across the bottom of the network"},
       {"NT_TOP_BACK", Network::NT_TOP_BACK, "above the top-most layer, at the back of the display area"},
       {"NT_LEFT_BACK", Network::NT_LEFT_BACK, "at the left of the network, at the back of the display area"},
       {"NT_RIGHT_BACK", Network::NT_RIGHT_BACK, "at the right of the network, at the back of the display area"},
       {"NT_LEFT_MID", Network::NT_LEFT_MID, "at the left of the network, in the middle depth-wise"},
       {"NT_RIGHT_MID", Network::NT_RIGHT_MID, "at the right of the network, in the middle depth-wise"}});

  // These strings keep related members alike, and members registered with them are not saved. VIEW
  // marks the members that NetTextUserData makes text flags for. DMEM_AGG_SUM marks running sums,
  // whose values are to be added up over processes.
  const char* ctr = "NO_SAVE GUI_READ_ONLY SHOW CAT_Counter VIEW";
  const char* stat_ro = "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic";
  const char* stat_sum = "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic";
  const char* timer = "NO_SAVE GUI_READ_ONLY EXPERT CAT_Statistic";
  reg.Member(&Network::specs, "specs", "CAT_Structure", "Specifications for network parameters");
  reg.Member(&Network::layers, "layers", "CAT_Structure", "Layers or Groups of Layers");
  reg.Member(&Network::weights, "weights", "CAT_Structure", "saved weights objects");
  reg.Member(&Network::flags, "flags", "CAT_Structure", "flags controlling various aspects of network function");
  reg.Member(&Network::auto_build, "auto_build", "CAT_Structure", "whether to automatically build the network (make units and connections) after loading or not");
  reg.Member(&Network::brain_atlas_name, "brain_atlas_name", "HIDDEN", "the name of the brain atlas that we're using -- this is what is actually saved, b/c the ref is not saveable");
  reg.Member(&Network::brain_atlas, "brain_atlas", "FROM_GROUP_brain_atlases NO_SAVE",
             " The name of the atlas to use for brain view rendering.  Labels from this atlas can be applied to layers' brain_area member.");
  reg.Member(&Network::train_mode, "train_mode", "CAT_Learning", "training mode -- determines whether weights are updated or not (and other algorithm-dependent differences as well).  TEST turns off learning");
  reg.Member(&Network::wt_update, "wt_update", "CAT_Learning CONDSHOW_ON_train_mode:TRAIN", "weight update mode: when are weights updated (only applicable if train_mode = TRAIN)");
  reg.Member(&Network::small_batch_n, "small_batch_n", "CONDSHOW_ON_wt_update:SMALL_BATCH CAT_Learning",
             "number of events for small_batch learning mode (specifies how often weight changes are synchronized in dmem)");
  // Set in UpdtAfterNetMod and not saved, so a new small_batch_n takes effect here at the next
  // call of that method, not at the moment it is edited.
  reg.Member(&Network::small_batch_n_eff, "small_batch_n_eff", "GUI_READ_ONLY EXPERT NO_SAVE CAT_Learning",
             "effective batch_n value = batch_n except for dmem when it = (batch_n / epc_nprocs) >= 1");
  // Init_Counters zeroes the other counters but not this one, so a program that starts a new
  // series of batches has to reset batch itself.
  reg.Member(&Network::batch, "batch", ctr, "batch counter: number of times network has been trained over a full sequence of epochs (updated by program)");
  reg.Member(&Network::epoch, "epoch", ctr, "epoch counter: number of times a complete set of training patterns has been presented (updated by program)");
  reg.Member(&Network::group, "group", ctr, "group counter: optional extra counter to record sequence-level information (sequence = group of trials)");
  reg.Member(&Network::trial, "trial", ctr, "trial counter: number of external input patterns that have been presented in the current epoch (updated by program)");
  reg.Member(&Network::tick, "tick", ctr, "tick counter: optional extra counter to record a level of organization below the trial level (for cases where trials have multiple component elements)");
  reg.Member(&Network::cycle, "cycle", ctr, "cycle counter: number of iterations of activation updating (settling) on the current external input pattern (updated by program)");
  reg.Member(&Network::time, "time", ctr, "the current time, relative to some established starting point, in algorithm-specific units (often miliseconds)");
  reg.Member(&Network::group_name, "group_name", ctr, "name associated with the current group of trials, if such a grouping is applicable (typically set by a LayerWriter)");
  reg.Member(&Network::trial_name, "trial_name", ctr, "name associated with the current trial (e.g., name of input pattern, typically set by a LayerWriter)");
  reg.Member(&Network::output_name, "output_name", ctr, "name for the output produced by the network (must be computed by a program)");
  reg.Member(&Network::sse_unit_avg, "sse_unit_avg", "CAT_Statistic", "compute sse as average sse over units (i.e., divide by total number of target units in layer)");
  reg.Member(&Network::sse_sqrt, "sse_sqrt", "CAT_Statistic", "take the square root of the SSE, producing a Euclidian distance instead of raw sse (note this cannot technically be added across trials in a linear fashion, as raw sse can)");
  reg.Member(&Network::sse, "sse", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic VIEW", "sum squared error over the network, for the current external input pattern");
  reg.Member(&Network::sum_sse, "sum_sse", stat_ro, "total sum squared error over an epoch or similar larger set of external input patterns");
  reg.Member(&Network::avg_sse, "avg_sse", stat_ro, "average sum squared error over an epoch or similar larger set of external input patterns");
  reg.Member(&Network::cnt_err_tol, "cnt_err_tol", "CAT_Statistic", "tolerance for computing the count of number of errors over current epoch");
  reg.Member(&Network::cnt_err, "cnt_err", stat_ro, "count of number of times the sum squared error was above cnt_err_tol over an epoch or similar larger set of external input patterns");
  // A fraction in spite of its name: 25 errors in 100 trials give 0.25, and pct_cor is then 1 -
  // 0.25 = 0.75.
  reg.Member(&Network::pct_err, "pct_err", stat_ro, "epoch-wise average of count of number of times the sum squared error was above cnt_err_tol over an epoch or similar larger set of external input patterns (= cnt_err / n)");
  reg.Member(&Network::pct_cor, "pct_cor", stat_ro, "epoch-wise average of count of number of times the sum squared error was below cnt_err_tol over an epoch or similar larger set of external input patterns (= 1 - pct_err -- just for convenience for whichever you want to plot)");
  reg.Member(&Network::cur_sum_sse, "cur_sum_sse", stat_sum, "current sum_sse -- used during computation of sum_sse");
  reg.Member(&Network::avg_sse_n, "avg_sse_n", stat_sum, "number of times cur_sum_sse updated: for computing avg_sse");
  reg.Member(&Network::cur_cnt_err, "cur_cnt_err", stat_sum, "current cnt_err -- used for computing cnt_err");
  // An example with 6 true positives, 2 false positives and 4 false negatives: precision is 6 / 8
  // = 0.75, recall is 6 / 10 = 0.6, and fmeasure is 2 * 0.75 * 0.6 / 1.35, about 0.67.
  reg.Member(&Network::compute_prerr, "compute_prerr", "CAT_Statistic", "compute precision and recall error statistics over entire network -- true positive, false positive, and false negative -- precision = tp / (tp + fp) recall = tp / (tp + fn) fmeasure = 2 * p * r / (p + r), specificity, fall-out, mcc.");
  reg.Member(&Network::prerr, "prerr", stat_ro, "precision and recall error values for the entire network, for the current external input pattern");
  reg.Member(&Network::epc_prerr, "epc_prerr", stat_ro, "precision and recall error values for the entire network, over an epoch or similar larger set of external input patterns");
  reg.Member(&Network::sum_prerr, "sum_prerr", stat_sum, "precision and recall error values for the entire network, over an epoch or similar larger set of external input patterns -- these are always up-to-date as the system is aggregating, given the additive nature of the statistics");
  reg.Member(&Network::train_time, "train_time", timer, "time used for computing entire training (across epochs) (managed entirely by programs -- not always used)");
  reg.Member(&Network::epoch_time, "epoch_time", timer, "time used for computing an epoch (managed entirely by programs -- not always used)");
  reg.Member(&Network::group_time, "group_time", timer, "time used for computing a group, when groups used (managed entirely by programs -- not always used)");
  reg.Member(&Network::trial_time, "trial_time", timer, "time used for computing a trial (managed entirely by programs -- not always used)");
  reg.Member(&Network::settle_time, "settle_time", timer, "time used for computing a settling (managed entirely by programs -- not always used)");
  reg.Member(&Network::cycle_time, "cycle_time", timer, "time used for computing a cycle (managed entirely by programs -- not always used)");
  reg.Member(&Network::wt_sync_time, "wt_sync_time", timer, "time used for the DMem weight synchronization (managed entirely by programs -- not always used)");
  reg.Member(&Network::misc_time, "misc_time", timer, "misc timer for ad-hoc use by programs");
  reg.Member(&Network::threads, "threads", "CAT_Threads", "parallel threading of unit computations");
  // Not saved, because BuildUnits_Threads makes it again from the layers. A loop over real units
  // starts at 1. Pointers taken from the table hold only until struct_gen goes up.
  reg.Member(&Network::units_flat, "units_flat", "NO_SAVE READ_ONLY CAT_Threads",
             "flat list of units for deploying in threads and for connection indexes -- first (0 index) is a null unit that is skipped over and should never be computed on");
  reg.Member(&Network::null_unit, "null_unit", "HIDDEN NO_SAVE OWN_POINTER", "unit for the null index 0 of units_flat");
  // With NETIN_PER_PRJN on there is a third dimension, the projection, between units and tasks.
  // The size follows units_flat, so it changes each time the table is rebuilt with another number
  // of units.
  reg.Member(&Network::send_netin_tmp, "send_netin_tmp", "NO_SAVE READ_ONLY CAT_Threads",
             "temporary storage for threaded sender-based netinput computation -- dimensions are [un_idx][thread] (inner = units, outer = thread)");
  reg.Member(&Network::dmem_sync_level, "dmem_sync_level", "CAT_DMem", "at what level of network structure should weights be synchronized across processes?");
  reg.Member(&Network::dmem_nprocs, "dmem_nprocs", "CAT_DMem", "number of processors to use in distributed memory computation of connection-level processing (actual number may be less, depending on processors requested!)");
  reg.Member(&Network::dmem_nprocs_actual, "dmem_nprocs_actual", "READ_ONLY NO_SAVE", "actual value of dmem_nprocs within network, which is MIN(dmem_nprocs, nprocs)");
  reg.Member(&Network::usr1_save_fmt, "usr1_save_fmt", "CAT_File", "save network for -USR1 signal: full net or weights");
  reg.Member(&Network::wt_save_fmt, "wt_save_fmt", "CAT_File", "format to save weights in if saving weights");
  reg.Member(&Network::n_units, "n_units", "READ_ONLY EXPERT CAT_Structure", "total number of units in the network");
  reg.Member(&Network::weights_fresh, "weights_fresh", "NO_SAVE READ_ONLY HIDDEN CAT_Learning",
             "true while the weights are as the last initialisation left them: false after learning, and after weights were loaded (with the units from a project, from a weights file or a weight set) or copied from another network");
  reg.Member(&Network::n_cons, "n_cons", "READ_ONLY EXPERT CAT_Structure", "total number of connections in the network");
  reg.Member(&Network::max_prjns, "max_prjns", "READ_ONLY EXPERT CAT_Structure",
             "maximum number of prjns per any given layer or unit in the network");
  reg.Member(&Network::max_disp_size, "max_disp_size", "AKA_max_size READ_ONLY EXPERT CAT_Structure", "maximum display size in each dimension of the net");
  reg.Member(&Network::max_disp_size2d, "max_disp_size2d", "READ_ONLY EXPERT CAT_Structure", "maximum display size in each dimension of the net -- for 2D display");

  reg.Method(&Network::Build, "Build", "BUTTON CAT_Structure",
             "Build the network units and Connect them (calls CheckSpecs/BuildLayers/Units/Prjns and Connect)");
  reg.Method(&Network::Connect, "Connect", "MENU CAT_Structure", "Connect this network according to projections on Layers");
  reg.Method(&Network::CheckSpecs, "CheckSpecs", "CAT_Structure", "check to make sure that specs are not null and set to the right type, and update with new specs etc to fix any errors (with notify), so that at least network operations will not crash -- called in Build and CheckConfig");
  reg.Method(&Network::BuildLayers, "BuildLayers", "MENU CAT_Structure", "Build any network layers that are dynamically constructed");
  reg.Method(&Network::BuildUnits, "BuildUnits", "MENU CAT_Structure", "Build the network units in layers according to geometry");
  reg.Method(&Network::BuildNullUnit, "BuildNullUnit", "CAT_Structure", "build a null unit (for index 0 of units_flat)");
  reg.Method(&Network::BuildUnits_Threads, "BuildUnits_Threads", "CAT_Structure",
             "build unit-level thread information: flat list of units, etc");
  reg.Method(&Network::BuildPrjns, "BuildPrjns", "MENU CAT_Structure", "Build any network prjns that are dynamically constructed");
  reg.Method(&Network::CheckBuild, "CheckBuild", "CAT_Structure", "check if network units are built", {"quiet"}, {"false"});
  reg.Method(&Network::CheckConnect, "CheckConnect", "CAT_Structure", "check if network is connected", {"quiet"}, {"false"});
  reg.Method(&Network::UpdtAfterNetMod, "UpdtAfterNetMod", "CAT_Structure",
             "update network after any network modification (calls appropriate functions)");
  reg.Method(&Network::SetUnitType, "SetUnitType", "MENU MENU_ON_Structure TYPE_Unit CAT_Structure",
             "set the unit type for all layers in the network", {"td"});
  reg.Method(&Network::SyncSendPrjns, "SyncSendPrjns", "CAT_Structure",
             "synchronize sending projections with the recv projections so everyone's happy");
  reg.Method(&Network::CountRecvCons, "CountRecvCons", "CAT_Structure", "count recv connections for all units in network");
  reg.Method(&Network::RecvOwnsCons, "RecvOwnsCons", "CAT_Structure",
             "does the receiver own the connections (default) or does the sender?");
  // Three defaults for four arguments: they belong to u_from, record and conspec, so u_to has to
  // be given. A call with u_to alone connects that unit to itself and records the action.
  reg.Method(&Network::ConnectUnits, "ConnectUnits", "CAT_Structure",
             "connect u_to unit to receive from u_from unit (self if NULL), in a projection with a CustomPrjnSpec from the sending layer (made when there is none) -- record = record the action in the script, conspec = connection spec to use (finds or makes a projection with it)",
             {"u_to", "u_from", "record", "conspec"}, {"NULL", "true", "NULL"});
  reg.Method(&Network::RemoveCons, "RemoveCons", "MENU MENU_ON_Structure CONFIRM MENU_SEP_BEFORE CAT_Structure",
             "Remove all connections in network");
  reg.Method(&Network::RemoveUnits, "RemoveUnits", "MENU MENU_ON_Structure CONFIRM CAT_Structure",
             "Remove all units in network (preserving unit groups)");
  reg.Method(&Network::RemoveUnitGroups, "RemoveUnitGroups", "MENU MENU_ON_Structure CONFIRM CAT_Structure",
             "Remove all unit groups in network");
  reg.Method(&Network::FixPrjnIndexes, "FixPrjnIndexes", "MENU MENU_ON_Structure CAT_Structure",
             "fix the projection indexes of the connection groups (recv_idx, send_idx)");
  reg.Method(&Network::Init_InputData, "Init_InputData", "MENU MENU_ON_State CAT_Activation",
             "Initializes external and target inputs");
  reg.Method(&Network::Init_Acts, "Init_Acts", "MENU MENU_ON_State CAT_Activation",
             "initialize the unit activation state variables");
  reg.Method(&Network::Init_dWt, "Init_dWt", "CAT_Learning", "Initialize the weight change variables");
  reg.Method(&Network::Init_Weights, "Init_Weights", "BUTTON MENU MENU_ON_State CONFIRM CAT_Learning",
             "Initialize the weights -- also inits acts, counters and stats -- does unit level threaded and then does Layers after");
  reg.Method(&Network::Init_Weights_post, "Init_Weights_post", "CAT_Structure",
             "post-initialize state variables (ie. for scaling symmetrical weights, other wt state keyed off of weights, etc)");
  reg.Method(&Network::Init_Metrics, "Init_Metrics", "CAT_Statistic",
             "this is an omnibus guy that initializes every metric: Counters, Stats, and Timers");
  reg.Method(&Network::Init_Counters, "Init_Counters", "CAT_Counter",
             "initialize all counter variables on network (called in Init_Weights; except batch because that loops over inits!)");
  reg.Method(&Network::Init_Stats, "Init_Stats", "CAT_Statistic",
             "initialize statistic variables on network (called in Init_Weights)");
  reg.Method(&Network::Init_Timers, "Init_Timers", "CAT_Statistic", "initialize timer variables on network (called in Init_Weights)");
  reg.Method(&Network::SetUnitNamesFromDataTable, "SetUnitNamesFromDataTable", "CAT_Structure",
             "set unit names from unit names table data -- finds columns with the same names as layers in the network, and sets the unit names from them",
             {"unit_names_table", "max_unit_chars", "propagate_names"}, {"-1", "false"});
  reg.Method(&Network::Init_Sequence, "Init_Sequence", "CAT_Activation",
             "called by NetGroupedDataLoop at the start of each sequence (group) of input data events -- some algorithms may want to have a flag to optionally initialize activations at this point");
  // fmt defaults to NET_FMT, so the format follows the network's wt_save_fmt unless a call names
  // another. LoadWeights has no such argument, because the file tells its own format.
  reg.Method(&Network::SaveWeights, "SaveWeights", "MENU EXT_wts COMPRESS FILETYPE_Weights CAT_File",
             "write weight values out in a simple ordered list of weights (optionally in binary fmt)",
             {"fname", "fmt"}, {"NET_FMT"});
  reg.Method(&Network::LoadWeights, "LoadWeights", "MENU EXT_wts COMPRESS FILETYPE_Weights CAT_File",
             "read weight values in from a simple ordered list of weights (fmt is read from file)",
             {"fname", "quiet"}, {"false"});
  reg.Method(&Network::SaveToWeights, "SaveToWeights", "MENU CAT_File",
             "save current network weights to given weights object (a new one is made when none is given)", {"wts"});
  reg.Method(&Network::LoadFmWeights, "LoadFmWeights", "MENU CAT_File", "load weights from given weights object",
             {"wts", "quiet"}, {"false"});
  reg.Method(&Network::SaveToFirstWeights, "SaveToFirstWeights", "CAT_File",
             "save current network weights to the first weights object (made when there is none)");
  reg.Method(&Network::LoadFmFirstWeights, "LoadFmFirstWeights", "CAT_File",
             "load weights from the first weights object");
  reg.Method(&Network::Copy_Weights, "Copy_Weights", "MENU MENU_ON_Object CAT_ObjectMgmt",
             "copies weights from other network (incl wts assoc with unit bias member)", {"src"});
  RegRefMethod(reg, &Network::TransformWeights, "TransformWeights", "MENU MENU_ON_State MENU_SEP_BEFORE CAT_Learning",
               "apply given transformation to weights", {"trans"});
  RegRefMethod(reg, &Network::AddNoiseToWeights, "AddNoiseToWeights", "MENU MENU_ON_State CAT_Learning",
               "add noise to weights using given noise specification", {"noise_spec"});
  RegRefMethod(reg, &Network::PruneCons, "PruneCons", "MENU MENU_ON_Structure USE_RVAL CAT_Structure",
               "remove weights that (after a pre-processing operation, e.g., absolute value) meet the relation to cmp_val; returns number removed",
               {"pre_proc", "rel", "cmp_val"});
  reg.Method(&Network::ProbAddCons, "ProbAddCons", "MENU MENU_ON_Structure USE_RVAL CAT_Structure",
             "probabilistically add new connections (assuming prior pruning), init_wt = initial weight value of new connection; returns number added",
             {"p_add_con", "init_wt"}, {"0.0"});
  reg.Method(&Network::LesionCons, "LesionCons", "MENU MENU_ON_Structure USE_RVAL CAT_Structure",
             "remove connections with prob p_lesion (permute = fixed no. lesioned); returns number removed",
             {"p_lesion", "permute"}, {"true"});
  reg.Method(&Network::LesionUnits, "LesionUnits", "MENU MENU_ON_Structure USE_RVAL CAT_Structure",
             "lesion units in each layer with prob p_lesion (permute = fixed no. lesioned); returns number lesioned",
             {"p_lesion", "permute"}, {"true"});
  reg.Method(&Network::UnLesionUnits, "UnLesionUnits", "MENU MENU_ON_Structure USE_RVAL CAT_Structure",
             "un-lesion units in every layer (restores them from being lesioned)");
  reg.Method(&Network::VarToVal, "VarToVal", "CAT_Structure",
             "set variable to given value for all units in the network", {"dest_var", "val"});
  reg.Method(&Network::VarToVarCopy, "VarToVarCopy", "CAT_Structure",
             "copy one unit variable to another (un->dest_var = un->src_var) for all units in the network",
             {"dest_var", "src_var"});
  reg.Method(&Network::SnapVar, "SnapVar", "MENU MENU_ON_Snapshot CAT_Statistic",
             "take a snapshot of the currently selected variable in the network view -- copies this value to the snap unit variable");
  reg.Method(&Network::SnapAnd, "SnapAnd", "MENU MENU_ON_Snapshot CAT_Statistic",
             "do an AND-like MIN computation of the current snap unit variable and the current value of the variable in the network view");
  reg.Method(&Network::SnapOr, "SnapOr", "MENU MENU_ON_Snapshot CAT_Statistic",
             "do an OR-like MAX computation of the current snap unit variable and the current value of the variable in the network view");
  reg.Method(&Network::SnapThresh, "SnapThresh", "MENU MENU_ON_Snapshot CAT_Statistic",
             "take a snapshot of the variable in the network view, thresholded: 1 where the value is above thresh_val, 0 elsewhere",
             {"thresh_val"});
  RegRefMethod(reg, &Network::Snapshot, "Snapshot", "MENU MENU_ON_Snapshot CAT_Statistic",
               "take a snapshot of given variable (if empty, the one shown in the network view): assign snap value on unit to given variable value, optionally using a simple math operation on that value; arg_is_snap uses the current snap value as the operation's argument",
               {"variable", "math_op", "arg_is_snap"}, {"true"});
  reg.Method(&Network::ProjectUnitWeights, "ProjectUnitWeights", "MENU MENU_ON_Structure CAT_Statistic",
             "project given unit's weights (receiving unless swt = true) through all layers (without any loops) -- results stored in wt_prjn on each unit (tmp_calc1 is used as a sum variable); top_k_un > 0 propagates only the strongest units of each layer, top_k_gp > 0 the strongest unit groups of hidden layers; zero_sub_hiddens zeroes the hidden units that do not propagate",
             {"un", "top_k_un", "top_k_gp", "swt", "zero_sub_hiddens"}, {"5", "1", "false", "false"});
  reg.Method(&Network::GetViewVar, "GetViewVar", "CAT_Display", "get the currently viewed variable name in the network view (empty without a view)");
  reg.Method(&Network::GetViewSrcU, "GetViewSrcU", "CAT_Display", "get the currently selected source unit in the network view (null without a view)");
  reg.Method(&Network::Compute_Netin, "Compute_Netin", "CAT_Activation", "compute net input (receiver based)");
  reg.Method(&Network::Send_Netin, "Send_Netin", "CAT_Activation", "compute net input (sender based)");
  reg.Method(&Network::Compute_Act, "Compute_Act", "CAT_Activation", "compute activation of every unit");
  reg.Method(&Network::Compute_NetinAct, "Compute_NetinAct", "CAT_Activation",
             "compute net input and then activation of every unit, layer by layer (one feed-forward pass)");
  reg.Method(&Network::Compute_dWt, "Compute_dWt", "CAT_Learning", "compute weight changes of every unit");
  // The trial counter starts at 0, so it is one less than the number of completed trials. With
  // small_batch_n at 10, the tenth trial has counter 9 and the call passes 10.
  reg.Method(&Network::Compute_Weights_Test, "Compute_Weights_Test", "CAT_Learning",
             "whether weights are due for an update after trial_no completed trials (pass trial + 1)", {"trial_no"});
  reg.Method(&Network::Compute_Weights, "Compute_Weights", "CAT_Learning", "update weights for whole net");
  reg.Method(&Network::Compute_Weights_impl, "Compute_Weights_impl", "CAT_Learning",
             "the weight update of every unit (what Compute_Weights does)");
  reg.Method(&Network::Compute_SSE, "Compute_SSE", "CAT_Statistic",
             "compute sum squared error of activations vs. targets over the entire network (optionally averaged over units and square-rooted)",
             {"unit_avg", "sqrt"}, {"false", "false"});
  reg.Method(&Network::Compute_PRerr, "Compute_PRerr", "CAT_Statistic",
             "compute precision and recall error statistics over the entire network");
  reg.Method(&Network::Compute_TrialStats, "Compute_TrialStats", "CAT_Statistic",
             "compute trial-level statistics (sse, and precision/recall when compute_prerr is set)");
  reg.Method(&Network::DMem_ShareTrialData, "DMem_ShareTrialData", "CAT_DMem",
             "share trial data across distributed-memory processes (no effect here)", {"dt", "n_rows"}, {"1"});
  reg.Method(&Network::Compute_EpochSSE, "Compute_EpochSSE", "CAT_Statistic",
             "compute epoch-level sum squared error and related statistics");
  reg.Method(&Network::Compute_EpochPRerr, "Compute_EpochPRerr", "CAT_Statistic",
             "compute epoch-level precision and recall statistics");
  reg.Method(&Network::Compute_EpochStats, "Compute_EpochStats", "CAT_Statistic",
             "compute epoch-level statistics (sse, and precision/recall when compute_prerr is set)");
  reg.Method(&Network::NewLayer, "NewLayer", "BUTTON MENU MENU_ON_Structure CAT_Structure",
             "create a new layer in the network, using default layer type");
  reg.Method(&Network::LayerZPos_Unitize, "LayerZPos_Unitize", "MENU MENU_ON_Structure CAT_Structure",
             "set layer z axis positions to unitary increments (0, 1, 2.. etc)");
  reg.Method(&Network::LayerPos_Cleanup, "LayerPos_Cleanup", "MENU MENU_ON_Structure CAT_Structure",
             "cleanup the layer positions relative to each other (prevent overlap etc)");
  // The grid limits default to -1, which is not above 0, so neither width is constrained unless
  // the caller asks for it. The default spacing is 2 in x and 3 in y.
  reg.Method(&Network::LayerPos_GridLayout_2d, "LayerPos_GridLayout_2d", "MENU MENU_ON_Structure CAT_Structure",
             "for the 2D layer positions: arrange layers and layer subgroups into a grid with given spacing, and you can optionally constrain the x (horizontal) dimension of the grid for the subgroups within the network or layers within groups (or just the layers if no subgroups) if gp_grid_x > 0 or lay_grid_x > 0",
             {"x_space", "y_space", "gp_grid_x", "lay_grid_x"}, {"2", "3", "-1", "-1"});
  // z_size sits third, ahead of the grid limits. A call written for the 2D version therefore can't
  // be switched to this one by name alone: its third argument, a grid limit, would be taken as the
  // number of z levels.
  reg.Method(&Network::LayerPos_GridLayout_3d, "LayerPos_GridLayout_3d", "MENU MENU_ON_Structure CAT_Structure",
             "for the 3D layer positions: arrange layers and layer subgroups into a grid with given spacing, distributed across given number of z (vertical) layers, and you can optionally constrain the x (horizontal) dimension of the grid for the subgroups within the network or layers within groups (or just the layers if no subgroups) if gp_grid_x > 0 or lay_grid_x > 0",
             {"x_space", "y_space", "z_size", "gp_grid_x", "lay_grid_x"}, {"2", "3", "3", "-1", "-1"});
  reg.Method(&Network::Compute_LayerDistances, "Compute_LayerDistances", "MENU MENU_ON_Structure CAT_Structure",
             "compute distances between layers and input/output layers");
  reg.Method(&Network::Compute_PrjnDirections, "Compute_PrjnDirections", "MENU MENU_ON_Structure CAT_Structure",
             "compute the directions of projections based on the relative distances from input/output layers (calls Compute_LayerDistances first)");
  reg.Method(&Network::UpdateUnitSpecs, "UpdateUnitSpecs", "CAT_Structure",
             "update unit specs for all layers in the network (lesioned ones included) -- force = push the specs to the units even when they have not changed -- true when every layer did",
             {"force"}, {"false"});
  reg.Method(&Network::UpdateConSpecs, "UpdateConSpecs", "CAT_Structure",
             "update con specs for all projections of all layers in the network (lesioned ones included) -- force = push the specs to the connection groups even when they have not changed -- true when every layer did",
             {"force"}, {"false"});
  reg.Method(&Network::UpdateAllSpecs, "UpdateAllSpecs", "CAT_Structure",
             "update the unit specs and then the con specs of the whole network (both always run) -- true when both did",
             {"force"}, {"false"});
  reg.Method(&Network::ReplaceSpecs, "ReplaceSpecs", "CAT_Structure",
             "replace a spec of any kind, including all its children (matched in order), in every layer and projection of the network that is not lesioned",
             {"old_sp", "new_sp"});
  // The public name is shorter than the C++ one: scripts call ReplaceSpecs_Gp, while the method
  // registered for it is ReplaceSpecs_Gp_Script.
  reg.Method(&Network::ReplaceSpecs_Gp_Script, "ReplaceSpecs_Gp", "CAT_Structure",
             "replace the specs of one group by those of another, pairwise in leaf order, up to the end of the shorter group",
             {"old_spg", "new_spg"});
  reg.Method(&Network::ReplaceUnitSpec, "ReplaceUnitSpec", "CAT_Structure",
             "switch any units/layers using old_sp to using new_sp -- returns the number switched", {"old_sp", "new_sp"});
  reg.Method(&Network::ReplaceConSpec, "ReplaceConSpec", "CAT_Structure",
             "switch any connections/projections using old_sp to using new_sp -- returns the number switched",
             {"old_sp", "new_sp"});
  reg.Method(&Network::ReplacePrjnSpec, "ReplacePrjnSpec", "CAT_Structure",
             "switch any projections using old_sp to using new_sp -- returns the number switched", {"old_sp", "new_sp"});
  reg.Method(&Network::ReplaceLayerSpec, "ReplaceLayerSpec", "CAT_Structure",
             "switch any layers using old_sp to using new_sp -- returns the number switched", {"old_sp", "new_sp"});
  // nw_itm carries an answer back to the caller: whether the group was made or had been there
  // before. The registered default lets a script leave it out when it does not need to know.
  RegRefMethod(reg, &Network::FindMakeSpecGp, "FindMakeSpecGp", "CAT_Structure",
               "find a given spec group and if not found, make it (nw_itm: it was made)", {"nm", "nw_itm"}, {"false"});
  RegRefMethod(reg, &Network::FindMakeSpec, "FindMakeSpec", "CAT_Structure",
               "find a given spec and if not found, make it (nw_itm: it was made)", {"nm", "td", "nw_itm"}, {"false"});
  reg.Method(&Network::FindSpecName, "FindSpecName", "CAT_Structure",
             "find a given spec by name (reports an error when not found)", {"nm"});
  reg.Method(&Network::FindSpecType, "FindSpecType", "CAT_Structure",
             "find a given spec by type (reports an error when not found)", {"td"});
  // alt_nm serves to rename: with nm Hidden2 not found and alt_nm Hidden present, the Hidden layer
  // becomes Hidden2 and no new layer is made. With an empty alt_nm, a missing layer is made.
  RegRefMethod(reg, &Network::FindMakeLayer, "FindMakeLayer", "CAT_Structure",
               "find a given layer at the top of the network and if not found, make it, of given type if non-null (if nm is not found and alt_nm is not empty, the layer named alt_nm is renamed; nw_itm: it was made)",
               {"nm", "td", "nw_itm", "alt_nm"}, {"NULL", "false", "\"\""});
  RegRefMethod(reg, &Network::FindMakeLayerGroup, "FindMakeLayerGroup", "CAT_Structure",
               "find a given layer group at the top of the network and if not found, make it, of given type if non-null (if nm is not found and alt_nm is not empty, the group named alt_nm is renamed; nw_itm: it was made)",
               {"nm", "td", "nw_itm", "alt_nm"}, {"NULL", "false", "\"\""});
  reg.Method(&Network::FindLayer, "FindLayer", "CAT_Structure", "find layer of given name, anywhere in the network", {"nm"});
  RegRefMethod(reg, &Network::FindMakePrjn, "FindMakePrjn", "CAT_Structure",
               "make (or find) a projection into recv from send, with the given specs when non-null -- an existing projection from send with other specs is given these specs (nw_itm: it was made)",
               {"recv", "send", "ps", "cs", "nw_itm"}, {"NULL", "NULL", "false"});
  RegRefMethod(reg, &Network::FindMakePrjnAdd, "FindMakePrjnAdd", "CAT_Structure",
               "find a projection into recv from send with the given specs when non-null (any two full prjn specs match), or add a new one -- existing projections are never changed (nw_itm: it was made)",
               {"recv", "send", "ps", "cs", "nw_itm"}, {"NULL", "NULL", "false"});
  RegRefMethod(reg, &Network::FindMakeSelfPrjn, "FindMakeSelfPrjn", "CAT_Structure",
               "make (or find) a self-projection of recv, with the given specs when non-null -- an existing self-projection with other specs is given these specs (nw_itm: it was made)",
               {"recv", "ps", "cs", "nw_itm"}, {"NULL", "NULL", "false"});
  RegRefMethod(reg, &Network::FindMakeSelfPrjnAdd, "FindMakeSelfPrjnAdd", "CAT_Structure",
               "find a self-projection of recv with the given specs when non-null, or add a new one -- existing projections are never changed (nw_itm: it was made)",
               {"recv", "ps", "cs", "nw_itm"}, {"NULL", "NULL", "false"});
  // Removes one projection per call. With ps and cs left null, any projection from send matches,
  // so repeating the call until it returns false removes them all, last to first.
  reg.Method(&Network::RemovePrjn, "RemovePrjn", "CAT_Structure",
             "remove the last projection into recv from send that has the given specs when non-null (any two full prjn specs match) -- true when one was removed",
             {"recv", "send", "ps", "cs"}, {"NULL", "NULL"});
  // FindLayer searches the whole network but this looks only at the top level. A layer that
  // FindLayer returns from a sub-group is therefore not removed by name here.
  reg.Method(&Network::RemoveLayer, "RemoveLayer", "CAT_Structure",
             "remove the layer of the given name at the top of the network (not in layer sub-groups) -- true when one was removed",
             {"nm"});
  reg.Method(&Network::UpdateMaxDispSize, "UpdateMaxDispSize", "CAT_Structure",
             "update max_disp_size of network based on current layer layout");
  reg.Method(&Network::SetProjectionDefaultTypes, "SetProjectionDefaultTypes", "CAT_Structure",
             "set default types for projections and the specs they use -- called when a projection is made in this network",
             {"prjn"});
  reg.Method(&Network::UnFmIdx_Safe, "UnFmIdx_Safe", "CAT_Structure", "get the unit from its flat_idx value, safe",
             {"idx"});
  reg.Method(&Network::SetNetFlag, "SetNetFlag", "CAT_Structure", "set flag state on", {"flg"});
  reg.Method(&Network::ClearNetFlag, "ClearNetFlag", "CAT_Structure", "clear flag state (set off)", {"flg"});
  reg.Method(&Network::HasNetFlag, "HasNetFlag", "CAT_Structure", "check if flag is set", {"flg"});
  reg.Method(&Network::SetNetFlagState, "SetNetFlagState", "CAT_Structure",
             "set flag state according to on bool (if true, set flag, if false, clear it)", {"flg", "on"});
  reg.Method(&Network::NetinPerPrjn, "NetinPerPrjn", "CAT_Structure", "is this network configured to compute net input on a per-prjn basis?");
  reg.Method(&Network::ChangeMyType, "ChangeMyType", "MENU MENU_ON_Object MENU_SEP_BEFORE TYPE_this CAT_ObjectMgmt",
             "Change me into a different type of object, copying current info (done through owner)", {"new_type"});
  // Thirteen defaults for fifteen arguments: dt and var1 have to be given, and var2 to var14 can
  // be left out as empty strings. dt itself may be null, and a new table is then made.
  reg.Method(&Network::ConVarsToTable, "ConVarsToTable", "MENU NULL_OK_0 NULL_TEXT_0_NewTable CAT_Statistics",
             "send given connection-level variable values to a table, one row per connection; r. and s. prefixes name variables of the receiving and sending unit, r.bias. and s.bias. variables of their bias connection",
             {"dt", "var1", "var2", "var3", "var4", "var5", "var6", "var7", "var8", "var9", "var10", "var11", "var12", "var13", "var14"},
             {"\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\""});
  reg.Method(&Network::MonitorVar, "MonitorVar", "BUTTON CAT_Statistic",
             "monitor (record in a datatable) the given variable on this network", {"net_mon", "variable"});
  reg.Method(&Network::VarToTable, "VarToTable", "MENU NULL_OK_0 NULL_TEXT_0_NewTable CAT_Structure",
             "send given variable to data table -- number of columns depends on variable (for this network); if the table is null, a new one is made in the project's analysis data", {"dt", "variable"});
  reg.Method(&Network::RemoveMonitors, "RemoveMonitors", "CAT_Statistic",
             "Remove monitoring of all objects in all processes associated with parent project");
  reg.Method(&Network::UpdateMonitors, "UpdateMonitors", "CAT_Statistic",
             "Update monitoring of all objects in all processes associated with parent project");
  reg.Method(&Network::NetStructToTable, "NetStructToTable", "MENU MENU_ON_Structure NULL_OK_0 NULL_TEXT_0_NewTable CAT_Structure",
             "record the network structure (layers, their sizes, unit groups and projections) to a data table, one row per layer",
             {"dt", "list_specs"}, {"NULL", "false"});
  // The table has to describe the whole network and not just the changes, because what it does not
  // name is removed. Writing a table with NetStructToTable, editing it and reading it back here
  // keeps the layers that are still listed.
  reg.Method(&Network::NetStructFmTable, "NetStructFmTable", "MENU MENU_ON_Structure CAT_Structure",
             "configure the network structure (layers, their sizes, unit groups and projections) from a data table of the form NetStructToTable writes -- layers and projections the table does not name are removed",
             {"dt"});
  reg.Method(&Network::NetPrjnsToTable, "NetPrjnsToTable", "MENU MENU_ON_Structure NULL_OK_0 NULL_TEXT_0_NewTable CAT_Structure",
             "record the network projections to a data table, one row per receiving projection", {"dt"}, {"NULL"});
  // force_use_unit_names defaults to false here but to true in GetUnitNames, so calls that leave
  // it out do not treat the two directions alike.
  reg.Method(&Network::SetUnitNames, "SetUnitNames", "MENU MENU_ON_State CAT_Structure",
             "for all layers, set unit names from unit_names matrix (for 4d layers, names of the unit groups from gp_output_names)",
             {"force_use_unit_names"}, {"false"});
  reg.Method(&Network::GetUnitNames, "GetUnitNames", "MENU MENU_ON_State CAT_Structure",
             "for all layers, get unit_names matrix values from the names of the units",
             {"force_use_unit_names"}, {"true"});
  reg.Method(&Network::GetLocalistName, "GetLocalistName", "MENU MENU_ON_State CAT_Structure",
             "for all layers, look for a localist input (one unit in a sending layer) and name each unit after it");
  reg.Method(&Network::WeightsToTable, "WeightsToTable", "MENU MENU_ON_State NULL_OK_0 NULL_TEXT_0_NewTable CAT_Statistics",
             "send entire set of weights from sending layer to given table (e.g., for analysis), with one row per receiving unit, and the pattern in the event reflects the weights into that unit",
             {"dt", "recv_lay", "send_lay"});
  reg.Method(&Network::NetControlPanel, "NetControlPanel", "MENU MENU_ON_ControlPanels CAT_Display",
             "add the network's counters and statistics to a control panel (a new one in the project when none is given)",
             {"ctrl_panel", "extra_label", "sub_gp_nm"}, {"NULL", "", ""});
  // InitLinks calls this, so the flags are set up when the network is linked in and a program does
  // not have to call it for the standard members.
  reg.Method(&Network::NetTextUserData, "NetTextUserData", "CAT_Display",
             "make user data flags for each VIEW member of the network, which the network view shows as text");
  reg.Method(&Network::SetViewVar, "SetViewVar", "CAT_Display",
             "set the variable to view in the network view (false without a view)", {"view_var"});
  reg.Method(&Network::SetViewSrcU, "SetViewSrcU", "CAT_Display",
             "set the source unit in the network view (false without a view)", {"src_u"});
  reg.Method(&Network::PlaceNetText, "PlaceNetText", "MENU_BUTTON MENU_ON_NetView CAT_Display",
             "locate the network text data display (counters, statistics -- typically shown at bottom of network) in a new standard location (it can also be dragged anywhere in the net view, turn on lay_mv button and click on red arrow) -- can also change the scaling",
             {"net_text_loc", "scale"}, {"1.0"});
  reg.Method(&Network::HistMovie, "HistMovie", "MENU MENU_ON_NetView CAT_Display",
             "record individual frames of the netview display from current position through to the end of the history buffer, as movie frames (nothing without a view)",
             {"x_size", "y_size", "fname_stub"}, {"640", "480", "\"movie_img_\""});
  // Build calls this after connecting, but only when the gui is active. A program that runs
  // without the gui and needs voxel coordinates has to call it after Build.
  reg.Method(&Network::AssignVoxels, "AssignVoxels", "MENU MENU_ON_NetView CAT_Display",
             "assign voxel coordinates to units in the network according to current atlas_name on the Network and brain_area specifications on the Layers");
}
