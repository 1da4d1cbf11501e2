#pragma once
// LeabraXCALSpikeConSpec: fully continuous XCAL (CTLEABRA_XCAL_C) for spiking networks. Each
// connection simulates its NMDA channels and calcium from the sender's and receiver's spikes
// and the receiver's dendritic potential; calcium above an offset, averaged over three
// cascaded time scales, replaces the sender-receiver product of XCAL. Its averages run on
// across trials. Under any other rule it is an ordinary Leabra connection spec.

#include "LeabraConSpec.h"
#include "LeabraSpikeCon.h"
#include "XCALSpikeSpec.h"

class LeabraUnitSpec;

class LeabraXCALSpikeConSpec : public LeabraConSpec {
 public:
  enum SpikeConVars { SRAVG_SS = SRAVG_M + 1, NMDA, CA };
  XCALSpikeSpec xcal_spike;   // spike-based fully continuous-time learning parameters

  void C_Compute_SRAvg_spike(float& sravg_ss, float& sravg_s, float& sravg_m, float& nmda, float& ca, float ru_act,
                             float ru_vm_dend, float su_act, const LeabraUnitSpec* us) const;
  void C_Compute_SRAvg_sssr(float& sravg_ss, float& sravg_s, float& sravg_m, float su_avg_ss, float ru_avg_ss,
                            const LeabraUnitSpec* us) const;
  void C_Compute_dWt_CtLeabraXCAL_spike(float& dwt, float sravg_s, float sravg_m, float a, float b) const;

  void C_Init_Weights(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) override;
  void Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_SRAvg(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net, bool do_s) override;
  void Trial_Init_SRAvg(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {}
  bool CheckConfig_RecvCons(RecvCons* cg, bool quiet = false) override;
  // the synapse alone under Poisson spike trains over a grid of sender and receiver rates,
  // averaged over reps_per_point runs of max_time ms per rate pair, into graph_data (made in
  // the project when null); false, with a report, for arguments it cannot run
  virtual bool GraphXCALSpikeSim(DataTable* graph_data = nullptr, LeabraUnitSpec* unit_spec = nullptr,
                                 float rate_min = 0.0f, float rate_max = 150.0f, float rate_inc = 5.0f,
                                 float max_time = 250.0f, int reps_per_point = 5, float lin_norm = 0.01f);

  TA_SIMPLE_BASEFUNS(LeabraXCALSpikeConSpec, LeabraConSpec);
 protected:
  void UpdateAfterEdit_impl() override;
  bool Init_Weights_Group(RecvCons* cg, Unit* ru, Network* net) override;
 private:
  void Initialize() { min_obj_type = LeabraSpikeCon::StatTypeDef(); }
  void Destroy() {}
};
