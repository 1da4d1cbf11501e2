/*
 * Gives the inhibition state shared by a layer and a unit group its starting values, its reset
 * before settling and its member-by-member copy.
 */
#include "LeabraInhib.h"

#include "TypeRegistry.h"

// Not a taBase: a second base class, so it has no factory.
TypeDef* LeabraInhib::StatTypeDef() {
  // Built once, on the first call; the registrar below hands over the function rather than the
  // finished type.
  static TypeDef* td = ta_reflect::MakeClassType("LeabraInhib", nullptr, sizeof(LeabraInhib), nullptr,
                                                 "holds threshold-computation values, used as a parent class for layers, etc",
                                                 "CAT_Leabra");
  return td;
}
static ta_reflect::TypeRegistrar leabra_inhib_registrar(&LeabraInhib::StatTypeDef);

void LeabraInhib::Inhib_Initialize() {
  kwta.k = 1;
  kwta.pct = 0.25f;
  kwta.pct_c = 0.75f;
  i_val.Init();
  phase_dif_ratio = 1.0f;
  maxda = 0.0f;
  un_g_i.cmpt = false;
}

void LeabraInhib::Inhib_Init_Acts(LeabraLayerSpec*) {
  kwta.InitVals();
  i_val.Init();
  netin.InitVals();
  i_thrs.InitVals();
  acts.InitVals();
  un_g_i.InitVals();
  maxda = 0.0f;
}

void LeabraInhib::Inhib_Copy_(const LeabraInhib& cp) {
  // Assignment of the whole object is deleted, so each member is copied by name; a new member
  // needs its own line here.
  netin = cp.netin;
  netin_top_k = cp.netin_top_k;
  i_thrs = cp.i_thrs;
  acts = cp.acts;
  acts_top_k = cp.acts_top_k;
  acts_p = cp.acts_p;
  acts_m = cp.acts_m;
  acts_m_avg = cp.acts_m_avg;
  acts_ctxt = cp.acts_ctxt;
  phase_dif_ratio = cp.phase_dif_ratio;
  acts_m2 = cp.acts_m2;
  kwta = cp.kwta;
  i_val = cp.i_val;
  un_g_i = cp.un_g_i;
  adapt_i = cp.adapt_i;
  maxda = cp.maxda;
}
