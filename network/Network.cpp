#include "Network.h"

#include "Layer.h"
#include "Unit.h"

void Network::Initialize() {
  specs.SetBaseType(BaseSpec::StatTypeDef());
  flags = NF_NONE;
  small_batch_n = 10;
  small_batch_n_eff = 10;
  null_unit = nullptr;
  n_units = 0;
  n_cons = 0;
  max_prjns = 1;
}

void Network::Destroy() {
  units_flat.Reset();
  if (null_unit) taBase::DelPointer(&null_unit);
}

void Network::CutLinks() {
  units_flat.Reset();
  if (null_unit) taBase::DelPointer(&null_unit);
  inherited::CutLinks();
}

void Network::Copy_(const Network& cp) {
  specs = cp.specs;
  layers = cp.layers;
  small_batch_n = cp.small_batch_n;
}

void Network::BuildNullUnit() {
  if (!null_unit) taBase::OwnPointer(&null_unit, new Unit, this);
}

void Network::BuildUnits_Threads() {
  units_flat.Reset();
  BuildNullUnit();
  null_unit->flat_idx = 0;
  units_flat.Link(null_unit);
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->lesioned()) lay->units_flat_idx = 0;
    else lay->BuildUnits_Threads(this);
  }
  // one task row: the thread manager of the full network widens it to one row per task
  const int n = units_flat.size;
  const int t = 1;
  if (n > 0 && t > 0) {
    if (NetinPerPrjn()) send_netin_tmp.SetGeom(3, n, max_prjns, t);
    else send_netin_tmp.SetGeom(2, n, t);
    send_netin_tmp.InitVals(0.0f);
  }
}

int Network::CountRecvCons() {
  max_prjns = 1;
  n_units = 0;
  n_cons = 0;
  FOREACH_LEAF(Layer, lay, layers) {
    FOREACH_LEAF(Unit, u, lay->units) n_cons += u->CountRecvCons();
    n_units += lay->units.leaves;
    max_prjns = std::max(max_prjns, lay->projections.leaves);
  }
  return n_cons;
}

void Network::UpdtAfterNetMod() {
  CountRecvCons();
  BuildUnits_Threads();
  small_batch_n_eff = small_batch_n > 0 ? small_batch_n : 1;
}

TA_TYPE_REG(Network, taFBase, "A network, containing layers, units, etc..",
            "FILETYPE_Network EXT_net COMPRESS DEFAULT_NAME_Network CAT_Network") {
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
  reg.Member(&Network::specs, "specs", "CAT_Structure", "Specifications for network parameters");
  reg.Member(&Network::layers, "layers", "CAT_Structure", "Layers or Groups of Layers");
  reg.Member(&Network::flags, "flags", "CAT_Structure", "flags controlling various aspects of network function");
  reg.Member(&Network::small_batch_n, "small_batch_n", "CONDSHOW_ON_wt_update:SMALL_BATCH CAT_Learning",
             "number of events for small_batch learning mode (specifies how often weight changes are synchronized in dmem)");
  reg.Member(&Network::small_batch_n_eff, "small_batch_n_eff", "GUI_READ_ONLY EXPERT NO_SAVE CAT_Learning",
             "effective batch_n value = batch_n except for dmem when it = (batch_n / epc_nprocs) >= 1");
  reg.Member(&Network::units_flat, "units_flat", "NO_SAVE READ_ONLY CAT_Threads",
             "flat list of units for deploying in threads and for connection indexes -- first (0 index) is a null unit that is skipped over and should never be computed on");
  reg.Member(&Network::null_unit, "null_unit", "HIDDEN NO_SAVE", "unit for the null index 0 of units_flat");
  reg.Member(&Network::send_netin_tmp, "send_netin_tmp", "NO_SAVE READ_ONLY CAT_Threads",
             "temporary storage for threaded sender-based netinput computation -- dimensions are [un_idx][thread] (inner = units, outer = thread)");
  reg.Member(&Network::n_units, "n_units", "READ_ONLY EXPERT CAT_Structure", "total number of units in the network");
  reg.Member(&Network::n_cons, "n_cons", "READ_ONLY EXPERT CAT_Structure", "total number of connections in the network");
  reg.Member(&Network::max_prjns, "max_prjns", "READ_ONLY EXPERT CAT_Structure",
             "maximum number of prjns per any given layer or unit in the network");
  reg.Method(&Network::RecvOwnsCons, "RecvOwnsCons", "CAT_Structure",
             "does the receiver own the connections (default) or does the sender?");
  reg.Method(&Network::BuildUnits_Threads, "BuildUnits_Threads", "CAT_Structure",
             "build unit-level thread information: flat list of units, etc");
  reg.Method(&Network::CountRecvCons, "CountRecvCons", "CAT_Structure", "count recv connections for all units in network");
  reg.Method(&Network::UpdtAfterNetMod, "UpdtAfterNetMod", "CAT_Structure",
             "update network after any network modification (calls appropriate functions)");
  reg.Method(&Network::UnFmIdx_Safe, "UnFmIdx_Safe", "CAT_Structure", "get the unit from its flat_idx value, safe",
             {"idx"});
  reg.Method(&Network::NetinPerPrjn, "NetinPerPrjn", "CAT_Structure", "is this network configured to compute net input on a per-prjn basis?");
}
