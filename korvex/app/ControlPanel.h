#pragma once
// ControlPanel: a project's panel of the members that matter for a run, gathered from any
// objects (a network's counters, a few spec parameters ...), so a user sets and watches them
// in one place. The GUI shows it as one editor; scripts add to it by member name.

#include "ControlPanelMember.h"
#include "taList.h"
#include "taNBase.h"

class ControlPanel : public taNBase {
 public:
  taString desc;                      // what the panel is for
  taList<ControlPanelMember> mbrs;    // the entries, in the order added

  // adds md of base (label: short_label ? the member's name : the object's name and the
  // member's name); the same member of the same object is not added twice (its entry is
  // updated); null after a report when base or md is missing or md is not base's
  ControlPanelMember* AddMember(taBase* base, MemberDef* md, const taString& label = "",
                                const taString& sub_gp = "", const taString& desc = "",
                                bool short_label = false);
  ControlPanelMember* AddMemberNm(taBase* base, const taString& member, const taString& label = "",
                                  const taString& sub_gp = "", const taString& desc = "",
                                  bool short_label = false);
  ControlPanelMember* FindMbr(const taBase* base, const taString& member) const;
  bool RemoveMbr(const taBase* base, const taString& member);
  taString GetDesc() const override { return desc; }

  TA_BASEFUNS(ControlPanel, taNBase);
 public:
  void Copy_(const ControlPanel& cp) { desc = cp.desc; mbrs = cp.mbrs; }
 private:
  void Initialize() { mbrs.SetBaseType(ControlPanelMember::StatTypeDef()); }
  void Destroy() {}
};
