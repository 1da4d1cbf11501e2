#pragma once
// taProject: the base project of korvex. It owns the project's data tables (group `data`,
// with the sub-groups "InputData", "OutputData" and "AnalysisData" made when the project is
// linked into the tree), its control programs (`programs`) and its set-up wizards
// (`wizards`, element type settable by derived projects). Model families derive their
// projects from it and add their own contents.
//
// Linking: InitLinks runs InitLinks_impl (the contents) then InitLinks_post (defaults that
// need the contents, e.g. a first wizard); CutLinks runs CutLinks_impl. Derived projects
// override these three rather than InitLinks/CutLinks.
//
// Batch start-up: RunStartupProgs applies the command line's name=value settings to the
// programs' variables, then runs the programs flagged STARTUP_RUN. A derived project's
// Dump_Load_post may call it as the last step of a load; the root calls it otherwise.
//
// Undo: each project has its own history (`undo_mgr`, see taUndoMgr.h); it is not saved or
// copied, and a load (other than an undo's) starts it empty.

#include "taFBase.h"
#include "taList.h"
#include "DataTable_Group.h"
#include "DataView_List.h"
#include "Program_Group.h"
#include "taWizard.h"
#include "ControlPanel_Group.h"
#include "taUndoMgr.h"

class taProject : public taFBase {
 public:
  taString desc;                 // what the project is for
  taString version;              // the project's own version text, set by its author
  taList<taWizard> wizards;      // set-up assistants
  DataTable_Group data;          // data tables
  Program_Group programs;        // control programs
  ControlPanel_Group ctrl_panels;  // panels of the members that matter for a run
  DataView_List viewers;         // the 3D frames showing the project's objects (not saved)
  taUndoMgr undo_mgr;            // the undo history (not saved)

  // records an undo step for a change of obj in the project that owns it; false (and
  // nothing done) when obj lies in no project
  static bool SaveUndoOf(taBase* obj, const String& action);
  // the project obj is or lies in (null: none)
  static taProject* ProjectOf(taBase* obj);

  // the control panel of that name, made when there is none
  ControlPanel* FindMakeControlPanel(const taString& name);

  // a new table in one of the standard data groups; select: show it in the browser (GUI)
  DataTable* GetNewInputDataTable(const taString& nw_nm = "", bool select = false);
  DataTable* GetNewOutputDataTable(const taString& nw_nm = "", bool select = false);
  DataTable* GetNewAnalysisDataTable(const taString& nw_nm = "", bool select = false);
  // removes the first table of that name among all the data tables; false when none
  bool RemoveDataTable(const taString& nm);
  // a new program in `programs`
  Program* GetNewProgram(const taString& nw_nm = "");

  // refused (false) after a load that met faults in the file (DumpLoadFaults): a run on
  // values other than the file's would look like the one asked for
  bool RunStartupProgs();
  bool startup_progs_run() const { return startup_progs_run_; }
  // the faults the load of this project met in its file (0 for a new project)
  int load_faults() const { return load_faults_; }
  void set_load_faults(int n) { load_faults_ = n; }
  // the result of the last RunStartupProgs (a load may have run them already)
  bool startup_progs_ok() const { return startup_progs_ok_; }

  // --- a project file holds its author's code (scripts, programs), and its load may run
  // some (a network built as it opens runs its projection scripts). In the window a load
  // that would run any asks the user once first, naming it; the answer holds for the rest
  // of that load, and "No" opens the project without running it. A batch run, an undo and
  // what the user does once the project is open run it without asking.
  // true when the load under way may run the project's own code
  bool LoadMayRunCode();
  // what a load of the project as it now is would run, one line each (a derived project
  // lists its own)
  virtual void LoadRunsCode(std::vector<taString>& what) {}

  // the project log records what a user does in the GUI; there is none in a batch run
  virtual bool OpenProjectLog();
  // opens the project's views in the GUI; false without a GUI
  virtual bool DoView();
  // the saved views bound to their data and built again (after a load)
  void RebuildViews();
  // a background run of this project was killed
  virtual void BgRunKilled() {}
  void setDirty(bool dirty) { dirty_ = dirty; }
  bool isDirty() const { return dirty_; }

  // --- trained state that a save of the project leaves out (a network trained while its
  // units are not saved with the project: its weights would be lost). The window's Save
  // asks about it first; a batch save only warns.
  virtual std::vector<taBase*> UnsavedTrainedState() { return {}; }
  // saved with the project from now on (a network's SAVE_UNITS)
  virtual bool KeepTrainedStateInProject(taBase* obj) { return false; }
  // written to a file of its own (a network's weights file), and the name to offer for it
  virtual bool SaveTrainedStateToFile(taBase* obj, const taString& fname) { return false; }
  virtual taString TrainedStateFileName(taBase* obj) { return taString(); }

  taString GetDesc() const override { return desc; }
  void Dump_Load_post() override;
  // an undo record leaves the views out: undoing an edit closes or changes no view
  bool Dump_QuerySaveMember(MemberDef* md) override;
  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(taProject, taFBase);
 public:
  void Copy_(const taProject& cp);
 protected:
  virtual void InitLinks_impl();
  virtual void InitLinks_post();
  virtual void CutLinks_impl();
 private:
  DataTable* NewTable_(const taString& gp, const taString& nm, bool select);
  bool dirty_ = false;
  bool startup_progs_run_ = false;
  bool startup_progs_ok_ = true;
  int load_faults_ = 0;
  unsigned long code_asked_load_ = 0;   // the load (DumpFile::CurrentLoad) code_ok_ answers for
  bool code_ok_ = true;
  void Initialize();
  void Destroy() {}
};
