/*
 * Keeps a list of entries that each pair an object with a member name, so one panel can gather
 * members from many objects. Additions by MemberDef or from the object itself end in AddMemberNm,
 * which checks that the member exists, reuses or makes its entry, fills it in and signals the
 * change. FindMbr decides when two entries are the same, and both adding and removing depend on
 * it.
 */
#include "ControlPanel.h"
#include "ControlPanel_Group.h"
#include "TypeDef.h"
#include "taMisc.h"

// The key is the object's address plus the exact text given: "gc.i" stays one dotted name here, so
// it is a different entry from "i" added with the inline object as base.
ControlPanelMember* ControlPanel::FindMbr(const taBase* base, const taString& member) const {
  for (int i = 0; i < mbrs.size; ++i) {
    ControlPanelMember* m = mbrs.FastEl(i);
    if (m->base.ptr() == base && m->mbr_name == member) return m;
  }
  return nullptr;
}

ControlPanelMember* ControlPanel::AddMemberNm(taBase* base, const taString& member, const taString& label,
                                              const taString& sub_gp, const taString& desc, bool short_label) {
  if (TestError(!base, "AddMemberNm", "no object given for member", member)) return nullptr;
  // a dotted name reaches into inline members ("gc.i")
  MemberDef* md = nullptr;
  // "gc.i" looks up the object "gc" from base, then the member "i" in it. If no such object is
  // found, md stays null and the check below reports it.
  if (member.contains('.')) {
    MemberDef* own_md = nullptr;
    taBase* own = base->FindFromPath(member.before('.', -1), own_md);
    if (own) md = own->FindMemberName(member.after('.', -1));
  } else {
    md = base->FindMemberName(member);
  }
  if (TestError(!md, "AddMemberNm", "member", member, "not found in", base->GetTypeDef()->name,
                base->GetDisplayName()))
    return nullptr;
  // Adding again reuses the entry, but sub-group and description take the new arguments even when
  // these are blank.
  ControlPanelMember* m = FindMbr(base, member);
  if (!m) {
    m = static_cast<ControlPanelMember*>(mbrs.New(1));
    m->base.set(base);
    m->mbr_name = member;
  }
  // An unnamed object is labelled by its type name. With a blank label, "gc.i" on an object named
  // "Hidden" becomes "Hidden gc.i", or just "i" when short_label is set.
  taString obj_nm = base->GetName().empty() ? base->GetTypeDef()->name : base->GetName();
  m->label = !label.empty() ? label : short_label ? md->name : obj_nm + " " + member;
  m->sub_gp = sub_gp;
  m->desc = desc;
  SigEmitUpdated();
  return m;
}

ControlPanelMember* ControlPanel::AddMember(taBase* base, MemberDef* md, const taString& label,
                                            const taString& sub_gp, const taString& desc, bool short_label) {
  if (TestError(!base || !md, "AddMember", "an object and one of its members are needed")) return nullptr;
  // Comparing the pointer, not just the name, rejects a MemberDef of another type that happens to
  // share the name.
  if (TestError(base->FindMemberName(md->name) != md, "AddMember", "member", md->name, "is not a member of",
                base->GetTypeDef()->name))
    return nullptr;
  return AddMemberNm(base, md->name, label, sub_gp, desc, short_label);
}

bool ControlPanel::RemoveMbr(const taBase* base, const taString& member) {
  ControlPanelMember* m = FindMbr(base, member);
  return m && mbrs.RemoveEl_(m);
}

bool taBase::AddToControlPanelNm(const taString& member, ControlPanel* panel, const taString& extra_label,
                                 const taString& sub_gp, const taString& desc, bool short_label) {
  if (TestError(!panel, "AddToControlPanelNm", "no control panel given")) return false;
  taString label;
  // extra_label "net" and member "lrate" give "net_lrate"; a blank one leaves the label for
  // AddMemberNm to build.
  if (!extra_label.empty()) label = extra_label + "_" + member;
  return panel->AddMemberNm(this, member, label, sub_gp, desc, short_label) != nullptr;
}

TA_TYPE_REG(ControlPanel, taNBase, "a panel of the members of several objects that matter for a run", "") {
  reg.Member(&ControlPanel::desc, "desc", "EDIT_DIALOG", "what the panel is for");
  reg.Member(&ControlPanel::mbrs, "mbrs", "", "the entries, in the order added");
  reg.Method(&ControlPanel::AddMemberNm, "AddMemberNm", "",
             "add a member of an object by name (label: the object's and the member's name)",
             {"base", "member", "label", "sub_gp", "desc", "short_label"}, {"", "", "", "", "", "false"});
  reg.Method(&ControlPanel::FindMbr, "FindMbr", "", "the entry of a member of an object, or null",
             {"base", "member"});
  reg.Method(&ControlPanel::RemoveMbr, "RemoveMbr", "", "remove the entry of a member of an object",
             {"base", "member"});
}

TA_TYPE_REG(ControlPanel_Group, taGroup_impl, "a group of control panels", "") {}
