/*
 * Connects a projection and passes its weight steps to the connection specs of its receiving
 * groups. Connect sets the order: old connections go, the sender is resolved, PreConnect makes
 * empty groups on both sides and records their indices, Connect_impl fills them, PackBlocks joins
 * their storage and Init_Weights sets the values. CodeScope and RefuseFromOwnCode share a
 * thread-local stack of the user code under way, by which a pattern's own call to connect the same
 * projection is turned away. CheckConnect later relies on the projected flag that Connect sets
 * last.
 */
#include "ProjectionSpec.h"
#include "SmartRefReg.h"

#include "ConSpec.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit.h"
#include "taMisc.h"
#include "AbstractScriptBase.h"

#include <vector>

TA_SPECPTR_REG(ProjectionSpec)

void ProjectionSpec::Initialize() {
  min_obj_type = Projection::StatTypeDef();
  self_con = false;
  init_wts = false;
  add_rnd_wts = false;
  // A factor of 1 adds the random values at full size once add_rnd_wts is on.
  add_rnd_wts_scale = 1.0f;
}

void ProjectionSpec::InitLinks() {
  inherited::InitLinks();
  // GetTypeDef gives the type of the actual object, so the children of a derived spec default to
  // that derived type, not to plain ProjectionSpec.
  children.SetBaseType(GetTypeDef());
}

void ProjectionSpec::Copy_(const ProjectionSpec& cp) {
  self_con = cp.self_con;
  init_wts = cp.init_wts;
  add_rnd_wts = cp.add_rnd_wts;
  add_rnd_wts_scale = cp.add_rnd_wts_scale;
}

namespace {
// Network and place are copied at the start because the running code may take the projection out
// of its layer, and then prjn->layer could no longer supply them for the error text.
struct RunningCode {
  Projection* prjn;
  Network* net;     // its network, and where it is, as they were when the code began
  taString place;
  // Only the pointer is kept, so the text given to CodeScope has to live as long as the scope.
  const char* what;
};
// the projections whose own code runs on this thread, outermost first
thread_local std::vector<RunningCode> t_running_code;

// The result has the form "projection P (layer L, network N)"; the network part drops out when the
// layer has none, and the whole bracket when there is no layer.
taString PrjnPlace(const Projection* pj) {
  taString s = "projection " + pj->name.excerpt();
  if (pj->layer) {
    s += " (layer " + pj->layer->name.excerpt();
    if (pj->layer->own_net) s += ", network " + pj->layer->own_net->name.excerpt();
    s += ")";
  }
  return s;
}
}  // namespace

// (the projection is held while its code runs: the code may remove it from its layer)
ProjectionSpec::CodeScope::CodeScope(Projection* prjn, const char* what) {
  // This comes before the push, or the scope would find its own entry. The network is passed as
  // null, so only the same projection is refused and code connecting another projection may nest
  // inside.
  refused_ = RefuseFromOwnCode("Connect", nullptr, prjn);
  if (refused_) return;
  taBase::Ref(prjn);
  t_running_code.push_back({prjn, prjn->layer ? prjn->layer->own_net : nullptr, PrjnPlace(prjn), what});
}

ProjectionSpec::CodeScope::~CodeScope() {
  // A refused scope pushed nothing and took no reference; popping here would remove the entry of
  // the scope around it.
  if (refused_) return;
  // The last entry is taken to be this scope's, so scopes must end in the reverse order of their
  // start.
  Projection* pj = t_running_code.back().prjn;
  t_running_code.pop_back();
  // The reference goes last, since it may be what keeps the projection alive; by now the stack no
  // longer points to it.
  taBase::unRefDone(pj);
}

bool ProjectionSpec::RefuseFromOwnCode(const char* op, Network* net, Projection* prjn) {
  for (const RunningCode& rc : t_running_code) {
    // A null net matches no network. While the code of A runs in network N, a call with net N is
    // refused, but one with a null net and projection B goes through.
    if (rc.prjn != prjn && !(net && rc.net == net)) continue;
    taMisc::Error(taString(op) + ":", rc.place + ":", "its", rc.what, "builds the network it is building",
                  "(it called " + taString(op) + (rc.prjn == prjn ? " of its own projection" : " of its network") +
                      ") -- the code of a projection makes only that projection's connections; nothing was done");
    // the scripts under way end: what they build on is not what they expect
    AbstractScriptBase::StopRunning();
    // The first match ends the search, so nested code gives one error, naming the outermost
    // projection that matches.
    return true;
  }
  return false;
}

void ProjectionSpec::Connect(Projection* prjn) {
  if (!prjn) return;
  // This has to precede RemoveCons, or a script connecting its own projection would lose the
  // groups it is filling.
  if (RefuseFromOwnCode("Connect", nullptr, prjn)) return;
  prjn->RemoveCons();
  prjn->SetFrom();
  if (TestWarning(!prjn->from.ptr(), "Connect", "from pointer is NULL -- cannot make this projection")) return;
  // The old connections are already gone here, so reconnecting a projection that is off, or whose
  // sender is lesioned, leaves it empty without an error.
  if (prjn->off || prjn->from->lesioned()) return;
  PreConnect(prjn);
  Connect_impl(prjn);
  // Packing waits for the pattern, which decides the group sizes, and precedes the weights, so
  // these are written to the final storage.
  PackBlocks(prjn);
  Init_Weights(prjn);
  prjn->projected = true;
}

// the owning groups of a pattern that allocated unit by unit go into one block per side
void ProjectionSpec::PackBlocks(Projection* prjn) {
  if (!prjn || !prjn->layer || !prjn->from.ptr()) return;
  std::vector<BaseCons*> gs;
  FOREACH_LEAF(Unit, ru, prjn->layer->units) {
    // A unit without a group for prjn is passed over.
    if (RecvCons* cg = ru->recv.FindPrjn(prjn)) gs.push_back(cg);
  }
  BaseCons::PackBlock(gs.data(), (int)gs.size());
  // Each side needs its own PackBlock call, so the list is emptied before the sending groups are
  // gathered.
  gs.clear();
  FOREACH_LEAF(Unit, su, prjn->from->units) {
    if (SendCons* cg = su->send.FindPrjn(prjn)) gs.push_back(cg);
  }
  BaseCons::PackBlock(gs.data(), (int)gs.size());
}

// Existing weights of ru stay as they are. If the group held 5 connections and 3 are made, the
// loop sets indices 5, 6 and 7 and the result is 3. Null ru or prjn, or n of 0 or less, gives 0.
int ProjectionSpec::AddConsFrom(Unit* ru, Unit* const* sus, int n, Projection* prjn, float init_wt) {
  if (!ru || !prjn || n <= 0) return 0;
  RecvCons* rg = ru->FindMakeRecvCons(prjn);
  if (!rg) return 0;
  // The size must be read before connecting: it marks where the new connections start, as they are
  // added at the end.
  const int old = rg->size;
  const int made = ru->ConnectFromAll(sus, n, prjn);
  Network* net = prjn->layer ? prjn->layer->own_net : nullptr;
  for (int k = old; k < rg->size; ++k) rg->SafeFastCn(k, BaseCons::WT, net) = init_wt;
  return made;
}

// NewPrjn adds a group even if the unit already has one for prjn, so the old groups must be
// removed first, as Connect does.
void ProjectionSpec::PreConnect(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  Unit* ru0 = rlay->units.Leaf(0);
  Unit* su0 = slay->units.Leaf(0);
  // With no unit on one side there is nothing to connect, and both indices keep their former
  // values.
  if (!ru0 || !su0) return;
  // The first unit of each side goes ahead of the loops because each side's groups store the index
  // used on the other side, so both must be known first.
  RecvCons* rg0 = ru0->recv.NewPrjn(prjn);
  // The new group is the last in the list: after two earlier ones the size is 3 and the index 2.
  prjn->recv_idx = ru0->recv.size - 1;
  SendCons* sg0 = su0->send.NewPrjn(prjn);
  prjn->send_idx = su0->send.size - 1;
  if (rg0) rg0->other_idx = prjn->send_idx;
  if (sg0) sg0->other_idx = prjn->recv_idx;
  // every unit of a layer carries the same list of groups, so the first unit's indices hold
  FOREACH_LEAF(Unit, ru, rlay->units) {
    // The first unit has its group already; a second one would shift the index of whatever is
    // added later.
    if (ru == ru0) continue;
    if (RecvCons* rg = ru->recv.NewPrjn(prjn)) rg->other_idx = prjn->send_idx;
  }
  // On a self projection these are the same units again, but the groups go into send instead of
  // recv.
  FOREACH_LEAF(Unit, su, slay->units) {
    if (su == su0) continue;
    if (SendCons* sg = su->send.NewPrjn(prjn)) sg->other_idx = prjn->recv_idx;
  }
}

int ProjectionSpec::ProbAddCons(Projection* prjn, float p_add_con, float init_wt) {
  return ProbAddCons_impl(prjn, p_add_con, init_wt);
}

// every receiving group of prjn in the receiving layer, lesioned units included
template <class F> static void ForPrjnRecvCons(Projection* prjn, F&& fun) {
  if (!prjn || !prjn->layer) return;
  FOREACH_LEAF(Unit, ru, prjn->layer->units) {
    // The groups are compared one by one instead of taken at recv_idx, so this works even when
    // that index is out of date.
    for (int g = 0; g < ru->recv.size; ++g) {
      RecvCons* cg = ru->recv.FastEl(g);
      // Groups without a connection spec are left out here, which lets the callers use
      // GetConSpec() without a test.
      if (cg->prjn == prjn && cg->GetConSpec()) fun(cg, ru);
    }
  }
}

void ProjectionSpec::Init_dWt(Projection* prjn) {
  // Unlike the two weight steps below, this also runs for a projection that is off.
  if (!prjn || !prjn->layer) return;
  Network* net = prjn->layer->own_net;
  ForPrjnRecvCons(prjn, [net](RecvCons* cg, Unit* ru) { cg->GetConSpec()->Init_dWt(cg, ru, net); });
}

void ProjectionSpec::Init_Weights(Projection* prjn) {
  // A projection switched off but not reconnected still has its groups; this test leaves their
  // weights alone.
  if (!prjn || !prjn->layer || prjn->off) return;
  Network* net = prjn->layer->own_net;
  ForPrjnRecvCons(prjn, [net](RecvCons* cg, Unit* ru) { cg->GetConSpec()->Init_Weights(cg, ru, net); });
}

// Connect does not call this step itself; it has to be run separately once the weights are set.
void ProjectionSpec::Init_Weights_post(Projection* prjn) {
  if (!prjn || !prjn->layer || prjn->off) return;
  Network* net = prjn->layer->own_net;
  ForPrjnRecvCons(prjn, [net](RecvCons* cg, Unit* ru) { cg->GetConSpec()->Init_Weights_post(cg, ru, net); });
}

void ProjectionSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  if (!prjn || !cg || !prjn->layer) return;
  ConSpec* cs = cg->GetConSpec();
  if (!cs) return;
  Network* net = prjn->layer->own_net;
  // This calls the connection spec's function of the same name, one connection at a time, so an
  // override here can call the base without recursion. An empty group is left as it is.
  for (int i = 0; i < cg->size; ++i) cs->C_Init_Weights(cg, i, ru, cg->Un(i, net), net);
}

bool ProjectionSpec::CheckConnect(Projection* prjn, bool quiet) {
  if (!prjn) return false;
  // Off projections and lesioned senders count as correct, because Connect leaves them unconnected
  // on purpose.
  if (prjn->off) return true;
  bool rval = true;
  if (taMisc::CheckError(!prjn->from.ptr(), quiet, rval, "from is null -- must set from!", "projection:",
                         prjn->GetPathNames()))
    return false;
  if (prjn->from->lesioned()) return true;
  if (taMisc::CheckError(!prjn->projected, quiet, rval, "not connected!", "projection:", prjn->GetPathNames())) return false;
  if (taMisc::CheckError(!prjn->GetConSpec(), quiet, rval, "has null con_spec", "projection:", prjn->GetPathNames()))
    return false;
  // The tests build on each other: this one calls through the connection spec that the one before
  // found present.
  if (taMisc::CheckError(!prjn->GetConSpec()->CheckObjectType(prjn), quiet, rval,
                         "does not have correct spec/object type", "projection:", prjn->GetPathNames()))
    return false;
  return true;
}

TA_SMARTREF_REG(ProjectionSpecRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(ProjectionSpec, BaseSpec, " Specifies the connectivity between layers (ie. full vs. partial)",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND STEM_BASE VIRT_BASE CAT_Projection NEEDS_OBJ_ARGS") {
  reg.Member(&ProjectionSpec::self_con, "self_con", "CAT_Structure",
             "whether to create self-connections or not (if applicable)");
  reg.Member(&ProjectionSpec::init_wts, "init_wts", "CAT_Structure",
             "whether this projection spec does weight init (else conspec)");
  reg.Member(&ProjectionSpec::add_rnd_wts, "add_rnd_wts", "CONDSHOW_ON_init_wts",
             "if init_wts is set, use the random weight settings on the conspec to add random values to the weights set by the projection spec -- the mean of the random distribution is subtracted, so we're just adding variance, not any mean value");
  reg.Member(&ProjectionSpec::add_rnd_wts_scale, "add_rnd_wts_scale", "CONDSHOW_ON_init_wts",
             "scale factor applied to the random weight variance that is added to the weights when add_rnd_wts is on");
  reg.Method(&ProjectionSpec::Connect, "Connect", "CAT_Structure",
             "connects the network, doing PreConnect, Connect_impl, then Init_Weights -- generally do not override this function",
             {"prjn"});
  reg.Method(&ProjectionSpec::PreConnect, "PreConnect", "CAT_Structure",
             "Prepare to connect (init con_groups)", {"prjn"});
  reg.Method(&ProjectionSpec::Connect_impl, "Connect_impl", "CAT_Structure",
             "actually implements specific connection code", {"prjn"});
  // The second list holds defaults for the last parameters: its one entry, 0.0, belongs to
  // init_wt, so p_add_con must be given, as in the declaration.
  reg.Method(&ProjectionSpec::ProbAddCons, "ProbAddCons", "CAT_Structure",
             "probabilistically add a proportion of new connections to replace those pruned previously, init_wt = initial weight value of new connection",
             {"prjn", "p_add_con", "init_wt"}, {"0.0"});
  reg.Method(&ProjectionSpec::ProbAddCons_impl, "ProbAddCons_impl", "CAT_Structure",
             "actual implementation: probabilistically add a proportion of new connections to replace those pruned previously, init_wt = initial weight value of new connection",
             {"prjn", "p_add_con", "init_wt"}, {"0.0"});
  reg.Method(&ProjectionSpec::Init_dWt, "Init_dWt", "CAT_Weights", "initializes the weight change variables",
             {"prjn"});
  reg.Method(&ProjectionSpec::Init_Weights, "Init_Weights", "CAT_Weights", "initializes the weiht values",
             {"prjn"});
  reg.Method(&ProjectionSpec::Init_Weights_post, "Init_Weights_post", "CAT_Structure",
             "post-initialize state variables (ie. for scaling symmetrical weights, other wt state keyed off of weights, etc)",
             {"prjn"});
  reg.Method(&ProjectionSpec::CheckConnect, "CheckConnect", "CAT_ObjectMgmt",
             "check if projection is connected", {"prjn", "quiet"}, {"false"});
  reg.Method(&ProjectionSpec::C_Init_Weights, "C_Init_Weights", "CAT_Weights",
             "custom initialize weights in this con group for given receiving unit ru", {"prjn", "cg", "ru"});
}
