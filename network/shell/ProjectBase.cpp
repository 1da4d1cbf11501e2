#include "ProjectBase.h"
#include "Layer.h"
#include "Network.h"
#include "TypeDef.h"
#include "taMisc.h"
#include "taiMiscCore.h"

#include <filesystem>
#include <functional>
#include <unordered_set>

void ProjectBase::Initialize() {
  // the standard-setup wizard may sit in a part of the library built later: found by name
  if (TypeDef* wz = TypeDef::FindGlobalTypeName("Wizard")) wizards.SetBaseType(wz);
}

void ProjectBase::Copy_(const ProjectBase& cp) {
  networks.Copy(cp.networks);
  UpdatePointers_NewPar(&cp);
}

void ProjectBase::InitLinks_impl() {
  inherited::InitLinks_impl();   // the inline members, networks among them, are owned already
  data.FindMakeGpName("InputData");
  data.FindMakeGpName("OutputData");
  data.FindMakeGpName("AnalysisData");
}

void ProjectBase::InitLinks_post() {
  // a loaded project brings its wizards from the file
  if (!taMisc::is_loading && wizards.size == 0) wizards.New(1, wizards.el_typ);
  inherited::InitLinks_post();
}

void ProjectBase::CutLinks_impl() {
  inherited::CutLinks_impl();
  networks.CutLinks();
}

Network* ProjectBase::GetNewNetwork(TypeDef* typ) {
  return networks.New(1, typ, "(default name)");
}

Network* ProjectBase::GetNewNetwork_str(const taString& type_name) {
  TypeDef* typ = nullptr;
  if (!type_name.empty()) {
    typ = TypeDef::FindGlobalTypeName(type_name);
    if (TestError(!typ || !typ->InheritsFrom(Network::StatTypeDef()), "GetNewNetwork",
                  "no network type named", type_name))
      return nullptr;
  }
  return GetNewNetwork(typ);
}

std::vector<taBase*> ProjectBase::UnsavedTrainedState() {
  std::vector<taBase*> out;
  FOREACH_LEAF(Network, net, networks) {
    if (net->TrainedUnitsUnsaved()) out.push_back(net);
  }
  return out;
}

bool ProjectBase::KeepTrainedStateInProject(taBase* obj) {
  auto* net = dynamic_cast<Network*>(obj);
  if (!net) return false;
  // (a layer flagged NO_SAVE_UNITS keeps that: its units stay out, and a save says so)
  net->SetNetFlag(Network::SAVE_UNITS);
  return true;
}

bool ProjectBase::SaveTrainedStateToFile(taBase* obj, const taString& fname) {
  auto* net = dynamic_cast<Network*>(obj);
  return net && net->SaveWeights(fname);
}

taString ProjectBase::TrainedStateFileName(taBase* obj) {
  const std::filesystem::path dir = std::filesystem::path(file_name.str()).parent_path();
  return taString((dir / (obj->GetName().str() + ".wts.gz")).string());
}

Network* ProjectBase::GetDefNetwork() {
  return static_cast<Network*>(networks.SafeEl_(networks.el_def));
}

void ProjectBase::AutoBuildNets() {
  FOREACH_LEAF(Network, net, networks) {
    if (net->auto_build == Network::NO_BUILD) continue;
    if (net->auto_build == Network::PROMPT_BUILD && taMisc::gui_active) {
      if (taMisc::Choice("Build network: " + net->name, "Yes", "No") == 1) continue;
    }
    taMisc::Info("Network:", net->name, "auto building");
    net->Build();
  }
  networks.RestorePanels();
}

void ProjectBase::LoadRunsCode(std::vector<taString>& what) {
  FOREACH_LEAF(Network, net, networks) {
    // (a network whose file blocks are read by connecting it connects as it loads)
    if (net->auto_build != Network::NO_BUILD || net->old_cons_pending) net->ConnectCode(what);
  }
}

void ProjectBase::Dump_Load_post() {
  inherited::Dump_Load_post();
  if (taMisc::is_undo_loading) return;
  OpenProjectLog();
  DoView();
  if (!taMisc::loading_version.GtEq(5, 0, 2)) {
    // the wizard's repair of old programs is found by name: the wizard type is a later part
    if (taWizard* wiz = wizards.SafeEl(0)) {
      if (MethodDef* fix = wiz->GetTypeDef()->FindMethodName("FixOldProgs")) fix->Call(wiz, {});
    }
  }
  // in the window the user answers first when the build would run the project's own code
  if (LoadMayRunCode()) AutoBuildNets();
  else taMisc::Info("Project", GetDisplayName().excerpt(), "opened without running its code: its networks are not built");
  RebuildViews();   // after the networks are built: the views show what is there
  setDirty(false);
  if (!taMisc::interactive) {
    if (RunStartupProgs() && !taMisc::gui_active) taiMiscCore::Quit(taiMiscCore::CO_NO_PROMPT);
  }
}

bool ProjectBase::SaveRecoverFile_strm(std::ostream& strm) { return Save_strm(strm); }

void ProjectBase::UpdatePointers_NewPar(const taBase* old_par) {
  // Walks this project's objects: inline members, the elements a list owns, and the raw and
  // smart pointer members, which are repointed when they point into old_par.
  std::unordered_set<const taBase*> seen;
  auto find_new = [&](taBase* old_targ) -> taBase* {
    if (!old_targ || old_targ == old_par) return old_targ == old_par ? this : nullptr;
    if (!old_targ->IsChildOf(old_par)) return nullptr;
    MemberDef* md = nullptr;
    taBase* nw = FindFromPath(old_targ->GetPath(old_par), md);
    if (nw && md && md->type && !md->type->IsClass() && !md->type->IsPointer()) return nullptr;
    return nw;
  };
  std::function<void(taBase*)> walk = [&](taBase* obj) {
    if (!obj || !seen.insert(obj).second) return;
    TypeDef* td = obj->GetTypeDef();
    for (MemberDef* md : td->members()) {
      TypeDef* mt = md->type;
      if (!mt) continue;
      void* addr = md->GetOff(obj);
      if (mt->IsClass()) {
        walk(static_cast<taBase*>(addr));
      } else if (mt->IsPointer() && mt->pointee && mt->pointee->InheritsFrom(taBase::StatTypeDef())) {
        taBase** pp = static_cast<taBase**>(addr);
        if (*pp && (*pp)->GetOwner() == obj) { walk(*pp); continue; }   // owned, not a link
        taBase* nw = find_new(*pp);
        if (nw && nw->InheritsFrom(mt->pointee)) *pp = nw;
      } else if (mt->IsSmartRef()) {
        taSmartRef* sr = static_cast<taSmartRef*>(addr);
        taBase* nw = find_new(sr->ptr());
        if (nw && nw->InheritsFrom(sr->GetBaseType())) sr->set(nw);
      }
    }
    if (auto* lst = dynamic_cast<taList_impl*>(obj)) {
      for (int i = 0; i < lst->size; ++i) {
        taBase* el = lst->FastEl_(i);
        if (el && el->GetOwner() == obj) walk(el);
      }
    }
  };
  walk(this);
}

TA_TYPE_REG(ProjectBase, taProject,
            "Base Project object for Calvetra -- do not create one of these -- create an "
            "algorithm-specific version (e.g., LeabraProject or BpProject)",
            "FILETYPE_Project EXT_proj COMPRESS DUMP_LOAD_POST DEF_NAME_ROOT_Project CAT_Project "
            "UNDO_BARRIER VIRT_BASE") {
  reg.Member(&ProjectBase::networks, "networks", "", "Networks of interconnected units");
  reg.Method(&ProjectBase::GetNewNetwork_str, "GetNewNetwork", "CAT_Network", "get a new network object",
             {"typ"}, {"\"\""});
  reg.Method(&ProjectBase::GetDefNetwork, "GetDefNetwork", "CAT_Network", "get default network from project");
  reg.Method(&ProjectBase::AutoBuildNets, "AutoBuildNets", "CAT_Network",
             "build networks according to their own individual auto_bulid modes");
}
