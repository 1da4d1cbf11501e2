#pragma once
// CycleSynDepSpec: parameters of synaptic depression applied every few cycles; the depletion
// rate follows from the recovery rate and the activation a fully active unit settles to.

#include "SpecMemberBase.h"

class CycleSynDepSpec : public SpecMemberBase {
 public:
  float rec;         // rate of recovery from depression
  float asymp_act;   // asymptotic activation (proportion of 1) of a fully active unit; sets depl
  float depl;        // rate of depletion (derived from rec and asymp_act)

  void Depress(float& effwt, float wt, float ru_act, float su_act) const {
    const float drive = su_act * ru_act;
    effwt += rec * (wt - effwt) - depl * drive * effwt;
    if (effwt > wt) effwt = wt;
    if (effwt < 0.0f) effwt = 0.0f;
  }

  taString GetTypeDecoKey() const override { return "ConSpec"; }
  TA_SIMPLE_BASEFUNS(CycleSynDepSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Defaults_init() {
    rec = 0.002f;
    asymp_act = 0.4f;
    depl = 0.0012f;
  }
  void Initialize() { Defaults_init(); }
  void Destroy() {}
};
