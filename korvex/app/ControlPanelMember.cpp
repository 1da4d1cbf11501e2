/*
 * Resolves an entry's stored object and member name to the live member. GetMemberOwner finds the
 * object that holds it, GetMemberDef looks up the last name part there, and GetDesc falls back on
 * the result. Nothing is cached, so each call reflects whether the object still exists.
 */
#include "ControlPanelMember.h"
#include "TypeDef.h"

taBase* ControlPanelMember::GetMemberOwner() const {
  taBase* b = base.ptr();
  if (!b || mbr_name.empty()) return nullptr;
  if (!mbr_name.contains('.')) return b;
  MemberDef* md = nullptr;
  // For "gc.i" this finds the inline object "gc"; only the object is wanted, so md is ignored.
  taBase* own = b->FindFromPath(mbr_name.before('.', -1), md);
  return own;
}

MemberDef* ControlPanelMember::GetMemberDef() const {
  taBase* own = GetMemberOwner();
  if (!own) return nullptr;
  const taString leaf = mbr_name.contains('.') ? mbr_name.after('.', -1) : mbr_name;
  return own->FindMemberName(leaf);
}

taString ControlPanelMember::GetDesc() const {
  if (!desc.empty()) return desc;
  MemberDef* md = GetMemberDef();
  // An entry that no longer resolves gives an empty text, so callers need no null check.
  return md ? md->desc : taString();
}

TA_TYPE_REG(ControlPanelMember, taOBase, "one member of an object shown on a control panel", "") {
  reg.Member(&ControlPanelMember::base, "base", "", "the object whose member is shown");
  reg.Member(&ControlPanelMember::mbr_name, "mbr_name", "", "the member, by name");
  reg.Member(&ControlPanelMember::label, "label", "", "what the panel shows it as");
  reg.Member(&ControlPanelMember::sub_gp, "sub_gp", "", "the panel's sub-group it sits in");
  reg.Member(&ControlPanelMember::desc, "desc", "", "help text (the member's own when empty)");
}
