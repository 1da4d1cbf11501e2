#pragma once
// KWTASpec: the target activity of a layer or unit group.

#include "SpecMemberBase.h"

class KWTASpec : public SpecMemberBase {
 public:
  enum K_From {
    USE_K = 0,
    USE_PCT = 1,
    USE_PAT_K = 2,
  };

  K_From k_from;               // how the active k is found
  int k;                       // fixed number of active units
  float pct;                   // proportion of active units
  float pat_q;                 // threshold on input values for USE_PAT_K
  float avg_dt;                // rate of the running averages kept at layer level
  bool diff_act_pct;           // replace the computed activity proportion by act_pct for net-input scaling
  float act_pct;               // the proportion used when diff_act_pct is on
  bool gp_i;                   // obsolete: converted to lay_gp_inhib / unit_gp_inhib after an edit
  float gp_g;                  // obsolete: converted after an edit

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(KWTASpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { pat_q = 0.5f; }
 private:
  void Initialize() {
    k_from = USE_PCT;
    k = 12;
    pct = 0.25f;
    pat_q = 0.2f;
    avg_dt = 0.005f;
    diff_act_pct = false;
    act_pct = 0.1f;
    gp_i = false;
    gp_g = 0.0f;
    Defaults_init();
  }
  void Defaults_init() {
  }
  void Destroy() {}
};
