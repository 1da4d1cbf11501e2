#pragma once
// LeabraWizard: the set-up wizard of Leabra projects. The standard network through the network
// dialog with the standard Leabra specs, the input table fitted to the network, the Leabra
// programs of the program library ("LeabraAll_Std", "LeabraAll_Test"), and the specialised
// circuits added to an existing network. It keeps no state of its own: every operation finds
// or makes its objects by name, so a second run reuses what the first one made.
//
// The specialised circuits live in leabra/wizard/, one file per circuit.

#include "Wizard.h"

class DataTable;
class LeabraLayer;
class LeabraLayerSpec;
class LeabraNetwork;
class Network;
class Program;

class LeabraWizard : public Wizard {
 public:
  bool StdNetwork() override;
  bool UpdateInputDataFmNet(Network* net, DataTable* data_table) override;
  bool StdProgs() override;
  bool TestProgs(Program* call_test_from, bool call_in_loop = true, int call_modulus = 1) override;

  // "HiddenLayer" and its child "Input_Output" (k-winners, k from the pattern), the bias spec
  // under the first plain connection spec, and "TopDownCons" (weaker top-down projections);
  // assigns no spec to any layer. net null: a new network of the project
  virtual bool StdLeabraSpecs(LeabraNetwork* net);
  virtual bool LeabraTI(LeabraNetwork* net);
  virtual bool SRNContext(LeabraNetwork* net);
  virtual bool UnitInhib(LeabraNetwork* net, int n_inhib_units = 10);
  virtual bool Hippo(LeabraNetwork* net, int n_ec_slots = 8);
  virtual bool TD(LeabraNetwork* net, bool bio_labels = false, bool td_mod_all = false);
  virtual bool PVLV(LeabraNetwork* net, bool da_mod_all = false);
  virtual bool PVLV_Specs(LeabraNetwork* net);
  virtual bool PVLV_ConnectLayer(LeabraNetwork* net, LeabraLayer* sending_layer, bool disconnect = false);
  virtual bool PVLV_OutToPVe(LeabraNetwork* net, LeabraLayer* output_layer, bool disconnect = false);
  virtual bool PBWM(LeabraNetwork* net, int in_stripes = 0, int mnt_stripes = 6, int out_stripes = 6,
                    bool one_snr = false, bool topo_prjns = false, bool add_on = false,
                    const taString& prefix = "PBWM");
  virtual bool PBWM_Specs(LeabraNetwork* net, bool topo_prjns = false, const taString& prefix = "PBWM",
                          bool set_defs = false);
  virtual bool PBWM_Defaults(LeabraNetwork* net, bool topo_prjns = false, const taString& prefix = "PBWM");
  virtual bool PBWM_SetNStripes(LeabraNetwork* net, int in_stripes = 0, int mnt_stripes = 6,
                                int out_stripes = 6, bool one_snr = false, int n_matrix_units = -1,
                                int n_pfc_units = -1, const taString& prefix = "PBWM");
  virtual bool PBWM_Remove(LeabraNetwork* net, const taString& prefix = "PBWM");

  TA_BASEFUNS_NOCOPY(LeabraWizard, Wizard);

 protected:
  taString RenderWizDoc_network() override;
  // a circuit operation given no network: a new network of the project with the standard
  // layers and specs in it (not in the network the dialog last showed); null, reported as fun,
  // when none can be made
  LeabraNetwork* NewStdNetwork(const char* fun);

 private:
  // decay.phase and phase2 0 on ls when net runs a continuous-time rule
  static void NoPhaseDecayForCt(LeabraNetwork* net, LeabraLayerSpec* ls);
  void Initialize() {}
  void Destroy() {}
};
