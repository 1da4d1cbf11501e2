#pragma once
// UnitSpec: the unit spec -- shared parameters and the per-unit computation that every
// unit of a layer forwards to. It owns the type and the spec of the units' bias connection.
// The base behaviour: net input as the sum of the connection specs' group net inputs plus
// the bias weight, activation equal to the net input unless clamped, learning delegated
// group by group to the connection specs.

#include "BaseSpec.h"
#include "ConSpec.h"
#include "MinMaxRange.h"
#include "SpecPtr.h"

class Unit;
class Network;
class DataTable;

class UnitSpec : public BaseSpec {
 public:
  MinMaxRange act_range;    // range of activation for units
  TypeDef* bias_con_type;   // type of bias connection to make (null: no bias)
  ConSpec_SPtr bias_spec;   // con spec that controls the bias connection on the unit
  float sse_tol;            // tolerance for sum-squared error and other per-unit error metrics

  virtual void Init_Acts(Unit* u, Network* net);
  virtual void Init_dWt(Unit* u, Network* net);
  virtual void Init_Weights(Unit* u, Network* net);
  virtual void Init_Weights_post(Unit* u, Network* net);
  virtual void Compute_Netin(Unit* u, Network* net, int thread_no = -1);
  virtual void Send_Netin(Unit* u, Network* net, int thread_no = -1);
  virtual void Compute_SentNetin(Unit* u, Network* net, float sent_netin);
  virtual void Compute_Act(Unit* u, Network* net, int thread_no = -1);
  virtual void Compute_dWt(Unit* u, Network* net, int thread_no = -1);
  virtual void Compute_Weights(Unit* u, Network* net, int thread_no = -1);
  virtual float Compute_SSE(Unit* u, Network* net, bool& has_targ);
  virtual bool Compute_PRerr(Unit* u, Network* net, float& true_pos, float& false_pos, float& false_neg,
                             float& true_neg);
  // whether Compute_Netin sums the groups through their con specs' Compute_Netin, so that a
  // network may compute those sums a projection at a time beforehand: true for this class's
  // own Compute_Netin; a class that overrides it and still sums that way may return true
  virtual bool NetinFromConSpecs() const;
  // rebuild the units (and so the bias connections) of the network that owns this spec
  virtual void BuildBiasCons();
  virtual bool CheckConfig_Unit(Unit* u, bool quiet = false) { return true; }

  // script forms: a null unit gives 0 / false and clears the values handed back
  float Compute_SSE_Script(Unit* u, Network* net, bool& has_targ);
  bool Compute_PRerr_Script(Unit* u, Network* net, float& true_pos, float& false_pos, float& false_neg,
                            float& true_neg);

  taString GetTypeDecoKey() const override { return "UnitSpec"; }
  void InitLinks() override;
  void CutLinks() override;

  // not registered: the algorithm family a spec class belongs to (its own tag, set in its
  // Initialize), so that a family's cast from a UnitSpec in the unit steps is one compare
  const void* family_tag = nullptr;

  TA_BASEFUNS(UnitSpec, BaseSpec);
 public:
  void Copy_(const UnitSpec& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;
  // a unit spec may be set on a layer as well as on units
  bool CheckObjectType_impl(taBase* obj) override;
  bool CheckType_impl(TypeDef* td) override;
  // the table an activation-function graph writes: graph_data, or (when null) a new
  // analysis table "<spec name>_ActFun" of the spec's project; its rows removed and its
  // float columns "Netin" and "Act" found or made (their indexes out), inside a structure
  // update that the caller ends. Null (reported) without a table and a project.
  DataTable* ActFunGraphTable(DataTable* graph_data, int& netin_col, int& act_col);
  // whether a sweep of net inputs min, min + 0.01 ... max (ncycles updates each) can end in
  // reasonable time: finite bounds, at most a million steps (far bounds never move x by 0.01)
  // and a hundred million updates; otherwise reported under "GraphActFun"
  bool ActFunSweepOk(float min, float max, int ncycles = 1);
  // the graph of Compute_Act (no network, thread -1) on un, a unit of the family that no
  // network holds, for net inputs min, min + 0.01 ... max (accumulated in single precision)
  void GraphActFun_impl(DataTable* graph_data, float min, float max, Unit& un);
 private:
  void Initialize();
  void Destroy() {}
};

TA_SPECPTR_DECL(UnitSpec)
using UnitSpec_SPtr = SpecPtr<UnitSpec>;
using UnitSpecRef = taSmartRefT<UnitSpec>;
