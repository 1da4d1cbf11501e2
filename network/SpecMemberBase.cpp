#include "SpecMemberBase.h"
#include "BaseSpec.h"

TA_TYPE_REG(SpecMemberBase, taOBase,
            " base type for members of spec objects -- defines interface for default values",
            "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM ") {
  reg.Method(&SpecMemberBase::Defaults, "Defaults", "BUTTON CONFIRM CAT_ObjectMgmt",
             " restore specs to their default original parameter values, for parameters that have a "
             "strong default value -- WARNING: you will lose any unique parameters for anything that "
             "has a strong default value");
}

void SpecMemberBase::Defaults() {
  // a record applies its own strong values before those of the records it holds
  Defaults_impl();
  DefaultsMembers();
  UpdateAfterEdit();
}

void SpecMemberBase::DefaultsMembers() {
  TypeDef* td = GetTypeDef();
  TypeDef* bs_td = BaseSpec::StatTypeDef();
  TypeDef* sm_td = SpecMemberBase::StatTypeDef();
  for (int i = sm_td->MemberCount(); i < td->MemberCount(); ++i) {
    MemberDef* md = td->Member(i);
    if (md->is_static || !md->type->IsClass()) continue;
    if (md->type->InheritsFrom(bs_td)) static_cast<BaseSpec*>(md->GetOff(this))->Defaults();
    if (md->type->InheritsFrom(sm_td)) static_cast<SpecMemberBase*>(md->GetOff(this))->Defaults();
  }
}

void SpecMemberBase::MemberUpdateAfterEdit(MemberDef* md, bool edit_dialog) {
  if (edit_dialog) return;
  taBase* own = GetOwner();
  if (!own) return;
  // a record held inside another record hands the edit on, so that the outermost record
  // becomes unique in the spec; otherwise the next inheritance would undo the edit
  if (own->InheritsFrom(BaseSpec::StatTypeDef()) || own->InheritsFrom(SpecMemberBase::StatTypeDef())) {
    if (MemberDef* my_md = own->FindMemberPtr(this)) own->MemberUpdateAfterEdit(my_md, false);
  }
}
