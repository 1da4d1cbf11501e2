#pragma once
// BaseSubSpec: a named sub-object of a spec. It inherits member by member from the sub-object
// at the same path inside the parent spec, with its own list of unique members, and has no
// children of its own.

#include "taNBase.h"
#include "String_Array.h"

class BaseSpec;

class BaseSubSpec : public taNBase {
 public:
  String_Array unique;   // names of the members this sub-spec does not inherit

  // the sub-spec at the same path in the parent of the spec that holds this one
  virtual BaseSubSpec* FindParent() const;
  virtual BaseSpec* FindParentBaseSpec() const;
  virtual void SetUnique(const taString& memb_nm, bool on);
  virtual void SetUnique(int memb_no, bool on);
  virtual bool GetUnique(const taString& memb_nm) const;
  virtual bool GetUnique(int memb_no) const;
  virtual void UpdateMember(BaseSubSpec* par, int memb_no);
  virtual void UpdateSpec();

  void InitLinks() override;

  // script forms of the overloads
  void SetUnique_Idx(int memb_no, bool on) { SetUnique(memb_no, on); }
  bool GetUnique_Idx(int memb_no) const { return GetUnique(memb_no); }

  TA_BASEFUNS(BaseSubSpec, taNBase);
 public:
  void Copy_(const BaseSubSpec& cp) { unique = cp.unique; }

 protected:
  void UpdateAfterEdit_impl() override;

 private:
  void Initialize() {}
  void Destroy() {}
};
