/*
 * Holds a project's contents together and decides when the code in it may run. Linking makes the
 * standard table groups, which the table functions then fill; cutting the links drops the undo
 * history first. RunStartupProgs goes from the load's faults to the command-line settings to the
 * programs, and stops at the first stage that fails. LoadMayRunCode puts one question per load and
 * remembers the answer by the load's number. The file also gives DataTable a hook that names a
 * table's users, and registers the members and methods for scripts.
 */
#include "taProject.h"
#include "DumpFile.h"
#include "taRootBase.h"
#include "DumpLoadFaults.h"
#include "taMisc.h"
#include "TypeDef.h"
#include "taSmartRef.h"

#include <algorithm>

namespace {
// what uses a table from its project's programs: the objects in a program that point at it (a
// layer writer among a program's objects), then the variables that hold it
void TableUsers(const DataTable* dt, std::vector<taString>& out) {
  // The cast is there only because ProjectOf takes a non-const pointer; the table isn't changed.
  taProject* prj = taProject::ProjectOf(const_cast<DataTable*>(dt));
  if (!prj) return;
  std::vector<taString> vars;
  // Lines are compared as text, so the same user is named once however often it is found.
  auto add = [](std::vector<taString>& l, const taString& s) {
    if (std::find(l.begin(), l.end(), s) == l.end()) l.push_back(s);
  };
  FOREACH_LEAF(Program, prog, prj->programs) {
    for (ProgVar_List* l : {&prog->args, &prog->vars})
      for (int i = 0; i < l->size; ++i)
        if (ProgVar* v = l->FastEl(i); v->var_type == ProgVar::T_Object && v->object_val.ptr() == dt)
          add(vars, "program " + prog->name + " (variable " + v->name + ")");
  }
  // Objects are found from the table's side, through the smart references that listen to its
  // signals. Left out are the table and its own parts, objects outside any program, and program
  // variables, which the loop above has already listed.
  std::vector<taBase*> holders;
  if (taSigLink* sl = dt->sig_link()) {
    for (ISigLinkClient* c : sl->clients()) {
      auto* ref = dynamic_cast<taSmartRef*>(c);
      taBase* holder = ref ? ref->GetOwner() : nullptr;
      if (holder && holder != dt && !holder->IsChildOf(dt) && !holder->InheritsFrom(ProgVar::StatTypeDef()) &&
          holder->GetMyOwner<Program>())
        holders.push_back(holder);
    }
  }
  // The holders are collected first because each must be compared with all the others: if a writer
  // and one of its elements both point at the table, only the writer is named.
  for (taBase* h : holders) {
    // a part of another user (a layer writer's elements) is named with it
    if (std::any_of(holders.begin(), holders.end(), [h](taBase* o) { return h->IsChildOf(o); })) continue;
    add(out, h->GetTypeDef()->name + " " + h->GetName() + " of program " + h->GetMyOwner<Program>()->name);
  }
  out.insert(out.end(), vars.begin(), vars.end());
}
// Sets the hook while the program starts up; the constant exists only to give that assignment a
// place to run.
[[maybe_unused]] const bool table_users_set = (DataTable::users_hook = &TableUsers, true);
}  // namespace

void taProject::Initialize() {
  wizards.SetBaseType(taWizard::StatTypeDef());
  undo_mgr.SetOwner(this);
}

taProject* taProject::ProjectOf(taBase* obj) {
  if (!obj) return nullptr;
  // The project itself is tested first, as GetMyOwner looks among an object's owners.
  return obj->InheritsFrom(StatTypeDef()) ? static_cast<taProject*>(obj) : obj->GetMyOwner<taProject>();
}

bool taProject::SaveUndoOf(taBase* obj, const String& action) {
  taProject* proj = ProjectOf(obj);
  return proj && proj->undo_mgr.SaveUndo(obj, action);
}

bool taProject::Dump_QuerySaveMember(MemberDef* md) {
  // The test is on the name registered at the end of this file, so a rename there must be made
  // here too. For any other save the base class decides.
  if (taMisc::is_undo_saving && md->name == "viewers") return false;
  return inherited::Dump_QuerySaveMember(md);
}

void taProject::Dump_Load_post() {
  inherited::Dump_Load_post();
  // a project opened (or loaded anew) starts with an empty history; an undo keeps it
  if (!taMisc::is_undo_loading) undo_mgr.Reset();
}

void taProject::Copy_(const taProject& cp) {
  // The dirty flag, the fault count and the start-up results are not touched here; they describe
  // this project, not its contents.
  desc = cp.desc;
  version = cp.version;
  wizards.Copy(cp.wizards);
  data.Copy(cp.data);
  programs.Copy(cp.programs);
  // control panels are not copied: their entries point at the other project's objects
}

ControlPanel* taProject::FindMakeControlPanel(const taString& name) {
  if (auto* cp = static_cast<ControlPanel*>(ctrl_panels.FindLeafName_(name))) return cp;
  // The cast holds because New_ is asked for exactly this type.
  auto* cp = static_cast<ControlPanel*>(ctrl_panels.New_(1, ControlPanel::StatTypeDef(), name.empty() ? taString("(default name)") : name));
  return cp;
}

void taProject::InitLinks() {
  inherited::InitLinks();
  InitLinks_impl();
  InitLinks_post();
}

void taProject::CutLinks() {
  // The history goes first, while the contents its records belong to are still linked.
  undo_mgr.Reset();
  CutLinks_impl();
  inherited::CutLinks();
}

// GetNewInputDataTable and its two siblings use these same names, so change them together. An
// override that leaves out this call does without the three groups.
void taProject::InitLinks_impl() {
  // find-or-make: linking the project again must not add a second set
  data.FindMakeGpName("InputData");
  data.FindMakeGpName("OutputData");
  data.FindMakeGpName("AnalysisData");
}

void taProject::InitLinks_post() {}

void taProject::CutLinks_impl() {}

DataTable* taProject::NewTable_(const taString& gp, const taString& nm, bool select) {
  DataTable* dt = data.NewTableInGp(gp, nm);
  // The selection is put off through a delayed call rather than made here, and without a GUI the
  // flag has no effect.
  if (dt && select && taMisc::gui_active) tabMisc::DelayedFunCall_gui(dt, "BrowserSelectMe");
  return dt;
}

DataTable* taProject::GetNewInputDataTable(const taString& nw_nm, bool select) {
  return NewTable_("InputData", nw_nm, select);
}
DataTable* taProject::GetNewOutputDataTable(const taString& nw_nm, bool select) {
  return NewTable_("OutputData", nw_nm, select);
}
DataTable* taProject::GetNewAnalysisDataTable(const taString& nw_nm, bool select) {
  return NewTable_("AnalysisData", nw_nm, select);
}

bool taProject::RemoveDataTable(const taString& nm) {
  DataTable* dt = data.FindLeafName(nm);
  if (!dt) return false;
  // The table may lie in a sub-group, so it is removed from the group that directly owns it, not
  // from data.
  taGroup_impl* gp = dynamic_cast<taGroup_impl*>(dt->GetOwner());
  return gp && gp->RemoveEl_(dt);
}

Program* taProject::GetNewProgram(const taString& nw_nm) {
  return programs.New(1, nullptr, nw_nm.empty() ? taString("(default name)") : nw_nm);
}

bool taProject::RunStartupProgs() {
  // Set before the checks, so startup_progs_run() tells that a run was tried, even one that was
  // refused; startup_progs_ok() tells how it went.
  startup_progs_run_ = true;
  // during the load the root reports the faults and that nothing ran, once the load is over
  const DumpLoadFaults::Scope* loading = DumpLoadFaults::Scope::Current();
  // Faults are looked for in two places: the count of the load still under way, and the number
  // stored on the project by set_load_faults once a load is over. Either one is enough to refuse.
  if ((loading && loading->count() > 0) || load_faults_ > 0) {
    if (!loading)
      taMisc::Error("Startup: the start-up programs of", GetDisplayName(),
                    "were not run because its file has bad values (see the load's errors) -- correct the file and load it again");
    startup_progs_ok_ = false;
    return false;
  }
  // The settings must be in place before any program starts, since they set the variables the
  // programs read.
  bool ok = taRootBase::ApplyStartupSettings(this);
  // a setting that did not take would have the programs run on other values than asked for
  if (!ok)
    taMisc::Error("Startup: the start-up programs of", GetDisplayName(),
                  "were not run because a setting could not be applied (see above) -- correct it and run again");
  else if (!programs.RunStartupProgs())
    ok = false;
  startup_progs_ok_ = ok;
  return ok;
}

bool taProject::LoadMayRunCode() {
  // A batch run has nobody to ask, and an undo puts back a project that is already open.
  if (!taMisc::interactive || taMisc::is_undo_loading) return true;
  const unsigned long load = DumpFile::CurrentLoad();
  if (load == 0) return true;   // not loading: what the user does in the open project
  // The load's number is the key to the stored answer: later calls in the same load get it without
  // a new question, and another load has another number and is asked afresh.
  if (load == code_asked_load_) return code_ok_;
  // Noted before the question is put. A call for the same load that comes while the question is
  // open finds code_ok_ already false, so it neither asks again nor runs anything.
  code_asked_load_ = load;
  std::vector<taString> what;
  LoadRunsCode(what);
  // Nothing listed means nothing to ask. The base LoadRunsCode lists nothing, so a derived project
  // must name its code there for the user to be asked.
  code_ok_ = what.empty();
  if (code_ok_) return true;
  // (the names are the file's: a hostile one may be long, the question stays readable)
  constexpr size_t kShown = 12;
  taString list;
  // Shows at most 12 names: with 15 the list has 12 lines and then "... and 3 more".
  for (size_t i = 0; i < what.size() && i < kShown; ++i) list += "\n  - " + what[i];
  if (what.size() > kShown) list += "\n  ... and " + taString((int)(what.size() - kShown)) + " more";
  taString where = file_name.empty() ? taString() : " (" + file_name.excerpt() + ")";
  // Choice gives the index of the button, so only "Yes", the first, counts as consent.
  code_ok_ = taMisc::Choice("Opening the project " + GetDisplayName().excerpt() + where +
                                " would run code of its own:" + list +
                                "\n\nA project file holds programs: open one from someone else as you would run "
                                "their script. Run this code now? (No opens the project without running any of it.)",
                            "Yes", "No") == 0;
  return code_ok_;
}

bool taProject::OpenProjectLog() { return taMisc::gui_active; }

void taProject::RebuildViews() {
  // An entry that is no taDataView is passed over.
  for (int i = 0; i < viewers.size; ++i)
    if (auto* v = dynamic_cast<taDataView*>(viewers.FastEl_(i))) v->RebuildAfterLoad();
}

// The base only tells whether there is a window to show views in; it opens none itself.
bool taProject::DoView() { return taMisc::gui_active && !taMisc::gui_no_win; }

// The names given here are what scripts and saved files use, and they must stay in step with the
// name tested in Dump_QuerySaveMember.
TA_TYPE_REG(taProject, taFBase, "a project: data tables, control programs and wizards",
            "FILETYPE_Project EXT_proj CAT_Project") {
  reg.Member(&taProject::desc, "desc", "", "what the project is for");
  reg.Member(&taProject::version, "version", "", "the project's own version");
  reg.Member(&taProject::wizards, "wizards", "", "set-up assistants");
  reg.Member(&taProject::data, "data", "", "data tables");
  reg.Member(&taProject::programs, "programs", "", "control programs");
  reg.Member(&taProject::ctrl_panels, "ctrl_panels", "", "panels of the members that matter for a run");
  reg.Member(&taProject::viewers, "viewers", "", "the 3D frames showing the project's objects (saved with their views, built again on load)");
  // The first list names the arguments in the order of the C++ signature, the second gives their
  // defaults as text, so an empty string is written with its quotes. RemoveDataTable and
  // FindMakeControlPanel give no defaults.
  reg.Method(&taProject::GetNewInputDataTable, "GetNewInputDataTable", "",
             "a new table in the InputData group", {"nw_nm", "select"}, {"\"\"", "false"});
  reg.Method(&taProject::GetNewOutputDataTable, "GetNewOutputDataTable", "",
             "a new table in the OutputData group", {"nw_nm", "select"}, {"\"\"", "false"});
  reg.Method(&taProject::GetNewAnalysisDataTable, "GetNewAnalysisDataTable", "",
             "a new table in the AnalysisData group", {"nw_nm", "select"}, {"\"\"", "false"});
  reg.Method(&taProject::RemoveDataTable, "RemoveDataTable", "", "removes a data table by name", {"nm"});
  reg.Method(&taProject::GetNewProgram, "GetNewProgram", "", "a new program", {"nw_nm"}, {"\"\""});
  reg.Method(&taProject::FindMakeControlPanel, "FindMakeControlPanel", "",
             "the control panel of that name, made when there is none", {"name"});
  reg.Method(&taProject::RunStartupProgs, "RunStartupProgs", "",
             "applies the command-line settings and runs the start-up programs");
}
