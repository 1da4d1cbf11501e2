#pragma once
// SpecMemberBase: the base of the parameter records that specs hold as members. A record is
// inherited from the parent spec as a whole, so an edit of any of its fields makes the whole
// record unique in the spec that holds it. Records keep their strong defaults in their own
// Defaults_init, which Defaults_impl applies.

#include "taOBase.h"

class SpecMemberBase : public taOBase {
 public:
  // restore the strong-default values of this record and of the records it holds
  virtual void Defaults();

  // an edit reported with edit_dialog clear makes the record unique in its spec
  void MemberUpdateAfterEdit(MemberDef* md, bool edit_dialog = false) override;

  TA_BASEFUNS_NOCOPY(SpecMemberBase, taOBase);

 protected:
  virtual void Defaults_impl() {}
  // Defaults of every spec or record held as a member below this class's own members
  virtual void DefaultsMembers();

 private:
  void Defaults_init() {}
  void Initialize() {}
  void Destroy() {}
};
