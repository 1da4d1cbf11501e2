#pragma once
// MatrixLayerSpec: a striatal Matrix layer of the gating circuit, all Go or all NoGo, of one
// gating type, in stripes aligned with the SNr/thalamus, PFC and partner Matrix layers. Every
// cycle it modulates its net inputs (NoGo and refractory inhibition of Go stripes, PFC deep
// excitation of NoGo stripes), follows the SNr/thalamus gating decisions (records act_mid and
// the synaptic traces at gating, silences stripes that did not gate, marks continued
// maintenance with LEARN) and turns its units' dopamine into the learning value.
//
// The learning value is computed from the raw dav / sev that senders last wrote: a value the
// layer wrote itself is never scaled again, so without a fresh dopamine value every cycle the
// learning value stays put instead of shrinking.

#include <unordered_map>
#include <vector>

#include "LeabraLayerSpec.h"
#include "MatrixGoNogoGainSpec.h"
#include "MatrixMiscSpec.h"
#include "SNrThalLayerSpec.h"

class PBWMUnGpData;

class MatrixLayerSpec : public LeabraLayerSpec {
 public:
  enum GoNoGo {
    GO = 0,     // Go or direct pathway
    NOGO = 1,   // NoGo or indirect pathway
  };

  GoNoGo go_nogo;                        // Go or NoGo pathway layer
  SNrThalLayerSpec::GatingTypes gating_type;   // gating type of every stripe (one single type)
  MatrixMiscSpec matrix;                 // misc parameters
  MatrixGoNogoGainSpec go_nogo_gain;     // separate Go and NoGo dopamine gains

  virtual LeabraLayer* SNrThalLayer(LeabraLayer* lay);
  virtual LeabraLayer* SNrThalStartIdx(LeabraLayer* lay, int& snr_st_idx, int& n_in, int& n_mnt, int& n_out,
                                       int& n_mnt_out, int& n_out_mnt);
  virtual float Compute_NoGoInhibGo_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  virtual float Compute_RefractInhib_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  virtual void Compute_GoNetinMods(LeabraLayer* lay, LeabraNetwork* net);
  virtual float Compute_NoGoDeepGain_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  virtual void Compute_NoGoNetinMods(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_PreGatingAct_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  virtual void Compute_NoGatingZeroAct_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                           LeabraNetwork* net);
  virtual void Compute_NoGatingRecAct_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  virtual void Compute_GoGatingAct_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  virtual void Compute_ShowGatingAct_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  virtual void Compute_GatingActs(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_GatingActs_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  virtual void Compute_LearnDaVal(LeabraLayer* lay, LeabraNetwork* net);
  virtual void NameMatrixUnits(LeabraLayer* lay, LeabraNetwork* net);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Init_Weights(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_NetinStats(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_MidMinus(LeabraLayer* lay, LeabraNetwork* net) override {}
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return true; }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  void HelpConfig() override;
  TypeDef* UnGpDataType() override;

  TA_BASEFUNS(MatrixLayerSpec, LeabraLayerSpec);
 public:
  void Copy_(const MatrixLayerSpec& cp);
 protected:
  void Defaults_impl() override;
 private:
  // per layer: the raw values last taken from senders and the learning values last written
  struct DaTrack {
    std::vector<float> raw_da, raw_se, wr_da, wr_se;
  };
  std::unordered_map<const LeabraLayer*, DaTrack> da_track_;
  void MultNetin(LeabraLayer* lay, int gpidx, float mult, LeabraNetwork* net);
  void Defaults_init();
  void Initialize();
  void Destroy() {}
};
