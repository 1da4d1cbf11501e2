/*
 * Lets a parameter object nested inside a spec inherit from its counterpart in the parent spec.
 * FindParent goes from this object to its owning spec, on to that spec's parent, and then down the
 * same relative path to the counterpart. UpdateSpec copies the members from there, except those
 * named in `unique`, and runs when the object is linked outside a load and after each edit.
 */
#include "BaseSubSpec.h"
#include "BaseSpec.h"
#include "taMisc.h"

TA_TYPE_REG(BaseSubSpec, taNBase, " specification class for sub-objects of specs",
            "EXT_spec MEMB_IN_GPMENU CAT_Spec ") {
  reg.Member(&BaseSubSpec::unique, "unique", "HIDDEN", " string list of unique members");
  reg.Method(&BaseSubSpec::FindParent, "FindParent", "MENU USE_RVAL MENU_ON_Actions",
             " Find the corresponding parent subspec of this one");
  reg.Method(&BaseSubSpec::FindParentBaseSpec, "FindParentBaseSpec", "MENU USE_RVAL",
             " Find the parent spec of this one");
  reg.Method(static_cast<void (BaseSubSpec::*)(const taString&, bool)>(&BaseSubSpec::SetUnique), "SetUnique", "",
             " set inherit bit", {"memb", "on"});
  reg.Method(&BaseSubSpec::SetUnique_Idx, "SetUnique_Idx", "", " set inherit bit", {"memb_no", "on"});
  reg.Method(static_cast<bool (BaseSubSpec::*)(const taString&) const>(&BaseSubSpec::GetUnique), "GetUnique",
             "", " check inherit bit", {"memb"});
  reg.Method(&BaseSubSpec::GetUnique_Idx, "GetUnique_Idx", "", " check inherit bit", {"memb_no"});
  reg.Method(&BaseSubSpec::UpdateMember, "UpdateMember", "", " copy member from given sub spec if not unique",
             {"par", "memb_no"});
  reg.Method(&BaseSubSpec::UpdateSpec, "UpdateSpec", "", " update from parent sub spec, if one exists");
}

void BaseSubSpec::InitLinks() {
  inherited::InitLinks();
  // While loading, the parent spec or its nested objects may not be there yet, so the pull is left
  // out.
  if (taMisc::is_loading) return;
  StructUpdate(true);
  UpdateSpec();
  StructUpdate(false);
}

void BaseSubSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  UpdateSpec();
}

BaseSpec* BaseSubSpec::FindParentBaseSpec() const {
  return static_cast<BaseSpec*>(GetOwner(BaseSpec::StatTypeDef()));
}

BaseSubSpec* BaseSubSpec::FindParent() const {
  BaseSpec* bso = FindParentBaseSpec();
  if (!bso) return nullptr;
  BaseSpec* bsp = bso->FindParent();
  if (!bsp) return nullptr;
  // The path is taken relative to the owning spec, so it names the same place in any spec of that
  // layout: an object held in a given member here leads to the object held in that member of the
  // parent.
  taString path = GetPath(bso);
  MemberDef* md = nullptr;
  taBase* obj = bsp->FindFromPath(path, md, 0);
  // The parent spec may be of another type, with nothing or something else at that path; the
  // result is then null and nothing is inherited.
  if (!obj || !obj->InheritsFrom(BaseSubSpec::StatTypeDef())) return nullptr;
  return static_cast<BaseSubSpec*>(obj);
}

void BaseSubSpec::SetUnique(const taString& memb_nm, bool on) {
  MemberDef* md = FindMemberName(memb_nm);
  if (TestError(!md, "SetUnique", "Member named:", memb_nm, "not found")) return;
  SetUnique(GetTypeDef()->FindMemberIdx(md), on);
}

void BaseSubSpec::SetUnique(int memb_no, bool on) {
  // The type's first members, which come from BaseSubSpec and its bases, cannot be marked; such
  // numbers are ignored without an error.
  if (memb_no < BaseSubSpec::StatTypeDef()->MemberCount()) return;
  MemberDef* md = GetTypeDef()->Member(memb_no);
  if (TestError(!md, "SetUnique", "Member number:", taString(memb_no), "not found")) return;
  if (on) {
    unique.AddUnique(md->name);
  } else {
    while (unique.RemoveEl(md->name)) {}
  }
}

bool BaseSubSpec::GetUnique(const taString& memb_nm) const {
  MemberDef* md = FindMemberName(memb_nm);
  // Unlike the BaseSpec form, an unknown name is reported as an error here.
  if (TestError(!md, "GetUnique", "Member named:", memb_nm, "not found")) return false;
  return GetUnique(GetTypeDef()->FindMemberIdx(md));
}

bool BaseSubSpec::GetUnique(int memb_no) const {
  if (memb_no < BaseSubSpec::StatTypeDef()->MemberCount()) return false;
  MemberDef* md = GetTypeDef()->Member(memb_no);
  if (TestError(!md, "GetUnique", "Member number:", taString(memb_no), "not found")) return false;
  return unique.FindEl(md->name) >= 0;
}

void BaseSubSpec::UpdateMember(BaseSubSpec* par, int memb_no) {
  if (!par) return;
  if (memb_no < BaseSubSpec::StatTypeDef()->MemberCount()) return;
  TypeDef* ptd = par->GetTypeDef();
  if (memb_no >= ptd->MemberCount()) return;
  MemberDef* md = GetTypeDef()->Member(memb_no);
  // Both objects must hold the very same member at this number. Types that only share a base can
  // differ from some number on, and those members are skipped.
  if (!md || md != ptd->Member(memb_no)) return;
  if (GetUnique(memb_no)) return;
  if (md->HasOption("READ_ONLY") || md->HasOption("HIDDEN") || md->HasOption("NO_INHERIT")) return;
  MemberCopyFrom(memb_no, par);
}

void BaseSubSpec::UpdateSpec() {
  BaseSubSpec* par = FindParent();
  if (!par) return;
  int n = GetTypeDef()->MemberCount();
  // Only members added by derived types are pulled, so `unique` itself is never overwritten by the
  // parent's list.
  for (int i = BaseSubSpec::StatTypeDef()->MemberCount(); i < n; ++i) UpdateMember(par, i);
}
