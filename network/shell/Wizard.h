#pragma once
// Wizard: sets up a standard simulation inside a project: a network (through the network
// structure dialog), the input and output data tables that fit it, and the standard control
// programs taken from the program library. Each model family derives its own wizard and
// redefines StdProgs/TestProgs to name its library groups (calling StdProgs_impl and
// TestProgs_impl) and, where it adds steps, the documentation pieces.
//
// Every operation finds its project as the wizard's owner of type ProjectBase. A failing
// operation returns false or null and leaves in place whatever it already made.

#include "taWizard.h"

class StdNetWizDlg;
class RetinaProc;
class Network;
class DataTable;
class Program;
class Program_Group;
class ProjectBase;

class Wizard : public taWizard {
 public:
  StdNetWizDlg* std_net_dlg;   // std network dialog: made by the first StdNetwork, kept so it remembers its settings

  // renders the documentation text: header, the wizard's own pieces, footer; then puts
  // the wizard's and the project's paths in for "<this>" and "<proj>"
  virtual void RenderWizDoc();

  // StdNetwork, then StdData on the project's first network, then StdProgs
  virtual bool StdEverything();
  // StdEverything with the network dialog's defaults (Input, Hidden, Output, each receiving
  // from the one before); only a family's wizard has standard programs
  bool HasStdSetup() const override { return GetTypeDef() != Wizard::StatTypeDef(); }
  bool StdSetup() override;
  // configures the project's network (making one when there is none) through the dialog
  virtual bool StdNetwork();
  // checks its arguments and provides a network for image-processing input (net null: a
  // new one); it configures nothing yet
  virtual bool RetinaProcNetwork(RetinaProc* retina_proc, Network* net = nullptr);
  // output tables, then the input table for net
  virtual bool StdData(Network* net = nullptr, DataTable* data_table = nullptr, int n_patterns = 0,
                       bool group = false);
  // an input table (new when data_table is null) with a column per input/output layer of
  // net (the project's default network when null)
  virtual bool StdInputData(Network* net = nullptr, DataTable* data_table = nullptr, int n_patterns = 0,
                            bool group = false);
  // empty trial and epoch output tables under the names the standard programs look for
  virtual bool StdOutputData();
  // a float matrix column per non-hidden layer of net, shaped like the layer; then the
  // layer writers of net and data_table are re-matched. A column that changes shape keeps
  // the values that still fit (the cells' overlap). One undo step.
  virtual bool UpdateInputDataFmNet(Network* net, DataTable* data_table);
  // AutoConfig of every layer writer set up for exactly net and data_table
  virtual bool UpdateLayerWriters(Network* net, DataTable* data_table);
  // the family's standard programs: must be redefined by the family's wizard
  virtual bool StdProgs();
  // the family's testing programs: must be redefined by the family's wizard
  virtual bool TestProgs(Program* call_test_from, bool call_in_loop = true, int call_modulus = 1);
  // the library group prog_nm into the project, its ApplyInputs writer matched to the
  // project; null when the library has no such group
  virtual Program_Group* StdProgs_impl(const taString& prog_nm);
  // the library group prog_nm plus test output tables; a call of its first program is added
  // to call_test_from (inside its first loop with call_in_loop, every call_modulus epochs)
  virtual Program_Group* TestProgs_impl(const taString& prog_nm, Program* call_test_from,
                                        bool call_in_loop = true, int call_modulus = 1);
  // flags and short names that programs saved before 5.0.2 lack
  virtual bool FixOldProgs();

  ProjectBase* GetMyProj() const;
  // an undo point of net in the wizard's project (none without one), labelled
  // "Wizard::<what> -- actually saves network specifically"
  void SaveNetUndo(Network* net, const taString& what);

  // help texts of the family wizards' StdProgs and TestProgs
  static const char* const kStdProgsDesc;
  static const char* const kTestProgsDesc;

  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS_NOCOPY(Wizard, taWizard);

 protected:
  virtual void RenderWizDoc_impl();
  virtual taString RenderWizDoc_intro();
  virtual taString RenderWizDoc_network();
  virtual taString RenderWizDoc_data();
  virtual taString RenderWizDoc_program();
  // the first LayerWriter among the objects of program prog_nm in gp: given the program's
  // "input_data" and "network" when it has no table or network yet, then AutoConfig(true)
  static void ConfigApplyInputs(Program_Group* gp, const taString& prog_nm);
  // points the unset object variables of the library programs in gp at the project's
  // objects: a network variable at the project's first network (when its type fits),
  // "input_data" at the first table of the "InputData" group, "trial_mon_data" and
  // "epoch_mon_data" at "TrialOutputData" and "EpochOutputData" (with test, at
  // "TrialTestOutputData" and "EpochTestOutputData")
  void SetStdProgVars(Program_Group* gp, bool test);

 private:
  // UpdateInputDataFmNet's columns, without its undo step (StdInputData's table is new)
  void FitInputDataToNet(Network* net, DataTable* data_table);
  void Initialize();
  void Destroy();
};
