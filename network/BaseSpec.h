#pragma once
// BaseSpec: the base of every spec, the shared parameter objects of a network. Specs form
// trees: each spec owns a group `children` of child specs, and a child takes every
// inheritable member from its parent unless the member's name is in the child's `unique`
// list. Inheritance runs member by member through reflection (member numbers are the same
// in base and derived types); the members of BaseSpec itself are never inherited. A nested
// parameter record (SpecMemberBase) or a list member is inherited as a whole.

#include "taNBase.h"
#include "String_Array.h"
#include "BaseSpec_Group.h"

class BaseSpec : public taNBase {
 public:
  taString desc;              // what this spec is for
  String_Array unique;        // names of the members this spec does not inherit (saved)
  TypeDef* min_obj_type;      // least type of object that may use this spec (not saved)
  BaseSpec_Group children;    // child specs, inheriting from this one

  static bool nw_itm_def_arg;   // stands in for FindMakeChild's nw_itm when a caller has none

  // this is spec, or one of the specs held in spec's children (grandchildren do not count)
  bool SpecInheritsFrom(BaseSpec* spec) const;

  virtual BaseSpec* FindParent() const;
  virtual void SetUnique(const taString& memb_nm, bool on);
  virtual void SetUnique(int memb_no, bool on);
  virtual bool GetUnique(const taString& memb_nm) const;
  virtual bool GetUnique(int memb_no) const;
  virtual void UpdateMember(BaseSpec* par, int memb_no);
  virtual void UpdateSpec();
  virtual void UpdateChildren();
  virtual void UpdateSubSpecs() {}
  virtual BaseSpec* NewChild(TypeDef* child_type);
  virtual bool CheckType(TypeDef* td);
  virtual bool CheckObjectType(taBase* obj);
  // a spec pointer has just been set to this spec for obj
  virtual void SpecSet(taBase* obj) {}
  virtual BaseSpec* FindMakeChild(const taString& nm, TypeDef* td = nullptr,
                                  bool& nw_itm = nw_itm_def_arg, const taString& alt_nm = taString());
  virtual bool RemoveChild(const taString& nm, TypeDef* td = nullptr);
  virtual void Defaults();
  virtual taString WhereUsed();
  virtual void SetParam(const taString& param_path, const taString& value);

  // browser and chooser answers: the children are the spec's default child list
  virtual taList_impl* children_() { return &children; }
  virtual taBase* Elem(const Variant& idx) const;
  virtual bool HasChooseNew() const { return true; }
  // a new spec of the pointer's type in the pointer's spec group, when origin is a spec pointer
  virtual taBase* ChooseNew(taBase* origin, const taString& choice_text);
  taString GetDesc() const override { return desc; }

  void InitLinks() override;
  void CutLinks() override;
  void MemberUpdateAfterEdit(MemberDef* md, bool edit_dialog = false) override;

  // script forms of the overloads
  void SetUnique_Idx(int memb_no, bool on) { SetUnique(memb_no, on); }
  bool GetUnique_Idx(int memb_no) const { return GetUnique(memb_no); }

  TA_BASEFUNS(BaseSpec, taNBase);
 public:
  void Copy_(const BaseSpec& cp);

 protected:
  void UpdateAfterEdit_impl() override;
  void CheckChildConfig_impl(bool quiet, bool& ok) override;
  virtual bool CheckType_impl(TypeDef* td);
  virtual bool CheckObjectType_impl(taBase* obj);
  virtual void Defaults_impl() {}
  // Defaults of every spec or record held as a member below BaseSpec's own members
  virtual void DefaultsMembers();

 private:
  friend class BaseSpec_Group;   // its searches ask CheckObjectType_impl
  void Defaults_init() {}
  void Initialize();
  void Destroy() {}
};
