#pragma once
// SpecPtr_impl: the untyped part of the pointer through which a layer, projection or spec
// reaches the spec it uses. It knows the object that holds it (its owner), the least spec
// type it accepts (base_type) and the exact type it wants (type); it finds or makes a spec
// of that type in the spec group of the network above its owner, checks that the spec fits
// the object, and re-finds specs when objects are copied into another network.
//
// The network is found by type name (net_type_name, "Network"): until that type is
// registered a pointer has no spec group, and the lookups that need one do nothing.

#include "taOBase.h"

class BaseSpec;
class BaseSpec_Group;

class SpecPtr_impl : public taOBase {
 public:
  TypeDef* base_type;   // least type a spec must have
  TypeDef* type;        // exact type of the spec to use

  static taString net_type_name;   // type whose `specs` group holds the specs

  virtual BaseSpec* GetSpec() const { return nullptr; }
  virtual bool SetSpec(BaseSpec* sp) { return false; }
  // the kind of spec the pointer holds (SpecPtr<T>: T): base_type and type stay within it
  virtual TypeDef* SpecKind() const;
  virtual void SetDefaultSpec(taBase* own, TypeDef* td);
  virtual void SetBaseType(TypeDef* td);
  virtual BaseSpec_Group* GetSpecGroup() const;
  virtual void GetSpecOfType(bool verbose = false);
  virtual void CheckSpec(TypeDef* obj_td = nullptr);
  virtual bool CheckObjTypeForSpec(TypeDef* obj_td = nullptr);
  // the network that encloses the owner, or null
  virtual taBase* GetOwnerNetwork() const;

  // old_ptr is being replaced by new_ptr: re-point; 1 when this pointer was changed
  virtual int UpdatePointers_NewObj(taBase* old_ptr, taBase* new_ptr);
  // the owner was copied from old_par into new_par: the spec to use for old_targ there
  virtual taBase* UpdatePointers_NewPar_FindNew(taBase* old_targ, taBase* old_par, taBase* new_par);
  // the object at the same path below new_par as old_targ has below old_par
  static taBase* FindSamePathNew(taBase* old_targ, taBase* old_par, taBase* new_par);

  TA_BASEFUNS(SpecPtr_impl, taOBase);
 public:
  void Copy_(const SpecPtr_impl& cp) {
    type = cp.type;
    base_type = cp.base_type;
  }

 protected:
  void UpdateAfterEdit_impl() override;
  // the spec type must derive from base_type; reverts it and reports under fun otherwise
  void CheckTypeFitsBase(const char* fun);
  // td is a kind of SpecKind(); else an error of fun
  bool TypeInKind(TypeDef* td, const char* fun) const;
  bool OwnerInLiveNetwork() const;

 private:
  void Initialize();
  void Destroy() {}
};
