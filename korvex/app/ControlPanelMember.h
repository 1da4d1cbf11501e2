#pragma once
// ControlPanelMember: one entry of a control panel: a member (by name) of an object, shown
// under a label, optionally in a sub-group of the panel. The object is held by a smart
// reference (saved as its path), so an entry whose object is gone stays and shows nothing.

#include "taOBase.h"
#include "taSmartRef.h"

class MemberDef;

class ControlPanelMember : public taOBase {
 public:
  taSmartRef base;      // the object whose member is shown
  taString mbr_name;    // the member, by name (a path through inline members allowed)
  taString label;       // what the panel shows it as
  taString sub_gp;      // the panel's sub-group it sits in ("" = none)
  taString desc;        // help text (the member's own when empty)

  // the member on the object, or null when the object is gone or has no such member
  MemberDef* GetMemberDef() const;
  // the object that directly holds the member (base, or an inline sub-object of it)
  taBase* GetMemberOwner() const;
  taString GetDesc() const override;
  taString GetName() const override { return label; }

  TA_SIMPLE_BASEFUNS(ControlPanelMember, taOBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
