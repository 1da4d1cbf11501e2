#pragma once
// ProjectionSpec: the base of every connection pattern spec. It owns the one sequence by
// which a projection is (re)connected -- remove, resolve the sender, make one receiving and
// one sending group per unit, run the pattern, initialise the weights -- and the hooks the
// pattern specs override: the pattern (Connect_impl), re-adding pruned connections
// (ProbAddCons_impl) and a weight pattern (C_Init_Weights, used when init_wts is on). The
// projection-level weight steps go to the connection spec of each receiving group.

#include "BaseSpec.h"
#include "SpecPtr.h"

class Network;
class Projection;
class RecvCons;
class Unit;

class ProjectionSpec : public BaseSpec {
 public:
  bool self_con;             // make self connections on a self projection (where applicable)
  bool init_wts;             // this spec sets the initial weights (through C_Init_Weights), not the con spec
  bool add_rnd_wts;          // with init_wts: add the con spec's random values to the pattern
  float add_rnd_wts_scale;   // factor on the random values added under add_rnd_wts

  // connects the projection: PreConnect, Connect_impl, PackBlocks, then Init_Weights -- not
  // to be overridden
  virtual void Connect(Projection* prjn);
  // one empty receiving group per receiving unit and one sending group per sending unit
  virtual void PreConnect(Projection* prjn);
  // the projection's owning groups on each side into one shared block (BaseCons::PackBlock)
  void PackBlocks(Projection* prjn);
  // the pattern itself: every pattern spec overrides it
  virtual void Connect_impl(Projection* prjn) {}
  virtual int ProbAddCons(Projection* prjn, float p_add_con, float init_wt = 0.0f);
  virtual int ProbAddCons_impl(Projection* prjn, float p_add_con, float init_wt = 0.0f) { return 0; }
  // ru receives from sus[0 .. n) in one pass into the room its groups have, each new
  // connection's weight set to init_wt; returns how many were made (a full group stops the
  // rest, reported as connecting one by one would). The caller has passed over senders ru
  // already has: ProbAddCons_impl's duplicate check, done by flat index.
  static int AddConsFrom(Unit* ru, Unit* const* sus, int n, Projection* prjn, float init_wt);
  virtual void Init_dWt(Projection* prjn);
  virtual void Init_Weights(Projection* prjn);
  virtual void Init_Weights_post(Projection* prjn);
  virtual bool CheckConnect(Projection* prjn, bool quiet = false);
  // random initial weight of every connection of cg through its con spec; pattern specs
  // call this first and then overwrite the weights
  virtual void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru);

  // --- a pattern that is the user's own code (a script, a program) runs inside a build of
  // its network. Building or connecting that network again from it, or connecting the same
  // projection again, would remake what is being connected under the code and recur without
  // end: while the code runs these are refused with an error naming the projection, and the
  // scripts under way end.
  // what the code that connects prjn is, for a question before it runs ("" when the pattern
  // is no code of the user's)
  virtual taString ConnectCode(Projection* prjn) { return taString(); }
  // the code (what: "script", "program") connecting prjn runs for the scope's life; refused()
  // (reported) when that code is already connecting prjn
  class CodeScope {
   public:
    CodeScope(Projection* prjn, const char* what);
    ~CodeScope();
    CodeScope(const CodeScope&) = delete;
    CodeScope& operator=(const CodeScope&) = delete;
    bool refused() const { return refused_; }
   private:
    bool refused_ = false;
  };
  // true (reported) when op, on net or on prjn (either may be null), is called from the code
  // that connects a projection of net, or prjn itself
  static bool RefuseFromOwnCode(const char* op, Network* net, Projection* prjn = nullptr);

  taString GetTypeDecoKey() const override { return "ProjectionSpec"; }
  void InitLinks() override;

  TA_BASEFUNS(ProjectionSpec, BaseSpec);
 public:
  void Copy_(const ProjectionSpec& cp);
 private:
  void Initialize();
  void Destroy() {}
};

TA_SPECPTR_DECL(ProjectionSpec)
using ProjectionSpec_SPtr = SpecPtr<ProjectionSpec>;
using ProjectionSpecRef = taSmartRefT<ProjectionSpec>;
