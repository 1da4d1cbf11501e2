#pragma once
// ProjectBase: the project of calvetra: korvex's project (data tables, programs, wizards)
// plus the networks. The model families derive their own projects from it; it is not meant
// to be made itself. After a project file is loaded it builds the networks by their
// auto_build modes (in the window, once the user agreed to the code that runs) and, in a
// non-interactive run, runs the start-up programs.
//
// Copying repoints every pointer of the copy that pointed into the source project at the
// same-path object of the copy (programs that point at a network, for example).

#include "taProject.h"
#include "Network_Group.h"

class ProjectBase : public taProject {
 public:
  Network_Group networks;      // Networks of interconnected units

  // one new network of type typ (the group's default type when null)
  virtual Network* GetNewNetwork(TypeDef* typ = nullptr);
  // script form: the type by name, "" for the group's default
  Network* GetNewNetwork_str(const taString& type_name);
  // the group's default network, or null when there is none
  virtual Network* GetDefNetwork();
  // builds each network as its auto_build mode says
  virtual void AutoBuildNets();

  // the networks trained since their units were last saved whose units the project leaves out
  std::vector<taBase*> UnsavedTrainedState() override;
  bool KeepTrainedStateInProject(taBase* obj) override;      // SAVE_UNITS on
  bool SaveTrainedStateToFile(taBase* obj, const taString& fname) override;   // SaveWeights
  taString TrainedStateFileName(taBase* obj) override;       // beside the project, NAME.wts.gz

  // the projection scripts and programs of the networks that build or connect as it loads
  void LoadRunsCode(std::vector<taString>& what) override;
  void Dump_Load_post() override;
  bool SaveRecoverFile_strm(std::ostream& strm) override;
  void BgRunKilled() override {}

  TA_BASEFUNS(ProjectBase, taProject);
 public:
  void Copy_(const ProjectBase& cp);
 protected:
  void InitLinks_impl() override;
  void InitLinks_post() override;
  void CutLinks_impl() override;
  // pointers anywhere in this project that point into old_par go to the same-path object here
  void UpdatePointers_NewPar(const taBase* old_par);
 private:
  void Initialize();
  void Destroy() {}
};
