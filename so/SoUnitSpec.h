#pragma once
// SoUnitSpec: base unit spec of the self-organizing family: linear activation of the usual
// dot-product net input.

#include "UnitSpec.h"

class DataTable;

class SoUnitSpec : public UnitSpec {
 public:
  void Init_Acts(Unit* u, Network* net) override;
  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;
  virtual void Compute_AvgInAct(Unit* u, Network* net);
  // this spec's Compute_Act for each net input min, min + 0.01 ... max, into graph_data's
  // "Netin" and "Act" (null: a new table of the project); no layer competition
  virtual void GraphActFun(DataTable* graph_data, float min = -5.0f, float max = 5.0f);

  void InitLinks() override;

  TA_BASEFUNS(SoUnitSpec, UnitSpec);
 public:
  void Copy_(const SoUnitSpec&) {}
 private:
  void Initialize();
  void Destroy() {}
};
