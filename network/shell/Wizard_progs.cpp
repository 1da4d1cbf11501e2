// Wizard: the standard programs from the program library and the repairs of old programs.
#include "Wizard.h"
#include "ProjectBase.h"
#include "taMisc.h"
#include "LayerWriter.h"
#include "Program_Group.h"
#include "Program.h"
#include "ProgramCall.h"
#include "Loop.h"
#include "If.h"
#include "DataTable.h"
#include "Network.h"
#include "ProgVar.h"

// Passing true makes the error unconditional. The false result tells a caller that no programs
// were installed.
bool Wizard::StdProgs() {
  TestError_impl(true, "StdProgs", "This must be redefined in algorithm-specific project!",
                 "Just call StdProgs_impl with name of std program from prog lib");
  return false;
}

// The parameters are those of TestProgs_impl without the library name, so a family's version can
// add its group name and hand the rest on unchanged.
bool Wizard::TestProgs(Program* call_test_from, bool call_in_loop, int call_modulus) {
  TestError_impl(true, "TestProgs", "This must be redefined in algorithm-specific project!",
                 "Just call StdProgs_impl with name of std program from prog lib");
  return false;
}

// A group without the named program, or a program without a LayerWriter, is left as it is and
// nothing is reported.
void Wizard::ConfigApplyInputs(Program_Group* gp, const taString& prog_nm) {
  Program* prg = gp->FindName(prog_nm);
  if (!prg) return;
  auto* lw = static_cast<LayerWriter*>(prg->objs.FindType(LayerWriter::StatTypeDef()));
  if (!lw) return;
  // One missing pointer is enough to set both again from the program's variables, and that happens
  // only when both variables hold objects of the right type. SetStdProgVars must therefore have
  // run before.
  if (!lw->data.ptr() || !lw->network.ptr()) {
    ProgVar* dv = prg->FindVarName("input_data");
    ProgVar* nv = prg->FindVarName("network");
    auto* dt = dv ? dynamic_cast<DataTable*>(dv->GetObject()) : nullptr;
    auto* net = nv ? dynamic_cast<Network*>(nv->GetObject()) : nullptr;
    if (dt && net) lw->SetDataNetwork(dt, net);
  }
  // AutoConfig also runs for a writer that already had its table and network, so that it fits
  // their present layout.
  lw->AutoConfig(true);
}

// Fills gaps only: a variable that already holds an object keeps it. With no network or no
// matching table in the project, the variable stays unset and no error is raised.
void Wizard::SetStdProgVars(Program_Group* gp, bool test) {
  ProjectBase* proj = GetMyProj();
  if (!proj || !gp) return;
  Network* net = proj->networks.Leaf(0);
  DataTable* input = nullptr;
  if (taGroup_impl* in_gp = proj->data.FindMakeGpName("InputData"))
    input = dynamic_cast<DataTable*>(in_gp->Leaf_(0));
  struct TableVar {
    const char* var;
    const char* table;
  };
  // The variable names are the same in training and test programs; just the tables behind them
  // differ. That keeps test results out of the training tables.
  const TableVar tables[] = {
      {"trial_mon_data", test ? "TrialTestOutputData" : "TrialOutputData"},
      {"epoch_mon_data", test ? "EpochTestOutputData" : "EpochOutputData"},
  };
  auto set_var = [&](ProgVar* v) {
    if (v->var_type != ProgVar::T_Object || v->GetObject() || !v->object_type) return;
    if (v->object_type->InheritsFrom(Network::StatTypeDef())) {
      // The test runs from the network to the variable's type: a variable that asks for a derived
      // network class is not given a plain Network.
      if (net && net->GetTypeDef()->InheritsFrom(v->object_type)) v->SetObject(net);
      return;
    }
    if (!v->object_type->InheritsFrom(DataTable::StatTypeDef())) return;
    if (v->name == "input_data") {
      if (input) v->SetObject(input);
      return;
    }
    // A DataTable variable with a name not in this list is left unset, as is one whose table is
    // not in the project.
    for (const TableVar& tv : tables) {
      if (v->name != tv.var) continue;
      if (auto* dt = dynamic_cast<DataTable*>(proj->data.FindLeafName_(tv.table))) v->SetObject(dt);
    }
  };
  FOREACH_LEAF(Program, prg, *gp) {
    for (ProgVar* v : prg->args) set_var(v);
    for (ProgVar* v : prg->vars) set_var(v);
  }
}

// Makes the group first, then fills its variables, then sets up the input writer, because each
// step works on the result of the one before.
Program_Group* Wizard::StdProgs_impl(const taString& prog_nm) {
  ProjectBase* proj = GetMyProj();
  if (TestError_impl(!proj, "StdProgs_impl", "could not find project to make the programs in!"))
    return nullptr;
  taBase* made = proj->programs.NewFromLib(prog_nm);
  if (!made) return nullptr;
  // A library entry can also be a single program. That is reported and null is returned, but what
  // NewFromLib made is not removed here.
  auto* gp = dynamic_cast<Program_Group*>(made);
  if (!gp) {
    taMisc::Error("Wizard::StdProgs_impl program named:", prog_nm,
                  "is not a group of programs -- invalid for this function");
    return nullptr;
  }
  SetStdProgVars(gp, false);
  ConfigApplyInputs(gp, "ApplyInputs");
  if (Program* first = gp->Leaf(0)) {
    if (taMisc::gui_active) tabMisc::DelayedFunCall_gui(first, "BrowserSelectMe");
  }
  return gp;
}

Program_Group* Wizard::TestProgs_impl(const taString& prog_nm, Program* call_test_from, bool call_in_loop,
                                      int call_modulus) {
  ProjectBase* proj = GetMyProj();
  if (TestError_impl(!proj, "TestProgs_impl", "could not find project to make the programs in!"))
    return nullptr;
  taGroup_impl* out_gp = proj->data.FindMakeGpName("OutputData");
  // With just the trial and epoch output tables there are 2 leaves, so the two test tables are
  // added and make 4; a second call then adds none. They must exist before SetStdProgVars looks
  // them up by name.
  if (out_gp && out_gp->leaves < 4) {
    proj->GetNewOutputDataTable("TrialTestOutputData", true);
    proj->GetNewOutputDataTable("EpochTestOutputData", true);
  }
  taBase* made = proj->programs.NewFromLib(prog_nm);
  if (!made) return nullptr;
  auto* gp = dynamic_cast<Program_Group*>(made);
  if (!gp) {
    taMisc::Error("Wizard::TestProgs_impl program named:", prog_nm,
                  "is not a group of programs -- invalid for this function");
    return nullptr;
  }
  SetStdProgVars(gp, true);
  ConfigApplyInputs(gp, "ApplyInputsTest");
  Program* test_prog = gp->Leaf(0);
  // From here on the group is installed, so each remaining exit returns it, even when no call to
  // it could be added.
  if (!test_prog) return gp;
  if (taMisc::gui_active) tabMisc::DelayedFunCall_gui(test_prog, "BrowserSelectMe");
  if (!call_test_from) return gp;

  // dest is where the call will go: the top level of the calling program at first, then the loop's
  // body, then the true branch of a new If.
  ProgEl_List* dest = &call_test_from->prog_code;
  if (call_in_loop) {
    auto* loop = static_cast<Loop*>(call_test_from->prog_code.FindType(Loop::StatTypeDef()));
    if (TestWarning_impl(!loop, "TestProgs",
                         "Loop program element not found -- cannot call test program within loop!"))
      return gp;
    dest = &loop->loop_code;
    // A modulus of 1 or less needs no condition: the call runs on each pass of the loop. Outside a
    // loop call_modulus has no effect.
    if (call_modulus > 1) {
      auto* ifc = static_cast<If*>(loop->loop_code.New(1, If::StatTypeDef()));
      ifc->SetProgFlag(ProgEl::NEW_EL);
      // With call_modulus 5 the condition reads "network.epoch % 5 == 0", true at epochs 0, 5 and
      // 10. The calling program needs a variable named "network" for it.
      ifc->cond = "network.epoch % " + taString(call_modulus) + " == 0";
      ifc->desc = "only call every n epochs -- make sure epochs is appropriate, and its also a good idea to make n a variable";
      dest = &ifc->true_code;
    }
  }
  auto* pcall = static_cast<ProgramCall*>(dest->New(1, ProgramCall::StatTypeDef()));
  pcall->SetProgFlag(ProgEl::NEW_EL);
  // The target is set before UpdateArgs, which gets no argument and so has to learn the called
  // program from it.
  pcall->target = test_prog;
  pcall->UpdateArgs();
  pcall->desc = "call testing program";
  return gp;
}

// Programs are recognised by parts of their names and the first matching branch wins, so
// "SaveInput" counts as an input program. Names that match no branch are left alone, and a second
// run changes nothing more.
bool Wizard::FixOldProgs() {
  ProjectBase* proj = GetMyProj();
  if (!proj) return false;
  FOREACH_LEAF(Program, prg, proj->programs) {
    const taString& nm = prg->name;
    if (nm.contains("Apply") || nm.contains("Input")) {
      // The flag is or-ed in, so the program's other flags stay.
      prg->flags = (Program::ProgFlags)(prg->flags | Program::NO_STOP_STEP);
      prg->short_nm = "AplyIn";
    } else if (nm.contains("Mon")) {
      prg->flags = (Program::ProgFlags)(prg->flags | Program::NO_STOP_STEP);
      // A "Mon" program with neither "Trial" nor "Epoch" in its name gets the flag but keeps its
      // short name.
      if (nm.contains("Trial")) prg->short_nm = "TrlMon";
      else if (nm.contains("Epoch")) prg->short_nm = "EpcMon";
    } else if (nm.contains("Save")) {
      prg->flags = (Program::ProgFlags)(prg->flags | Program::NO_STOP_STEP);
      prg->short_nm = "SvWts";
    } else if (nm.contains("Startup")) {
      prg->flags = (Program::ProgFlags)(prg->flags | Program::NO_STOP_STEP);
      prg->short_nm = "Start";
    }
  }
  return true;
}
