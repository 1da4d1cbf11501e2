#pragma once
// SpecPtr<T>: the typed spec pointer held by the objects that use a spec of kind T. The
// spec is a smart reference: it clears itself when the spec is deleted, and the next
// CheckSpec finds or makes a new one. SPtr, operator-> and the conversions return the stored
// pointer directly -- they are the compute path; all checking happens in SetSpec,
// SetDefaultSpec and CheckSpec.
//
// Each instance is registered once, in the .cpp of its spec kind:
//   TA_SPECPTR_REG(ConSpec)   -> type name "SpecPtr_ConSpec_"
// and declared after the template in the kind's header with TA_SPECPTR_DECL(ConSpec).

#include "SpecPtr_impl.h"
#include "BaseSpec.h"
#include "taSmartRef.h"

template <class T> class SpecPtr : public SpecPtr_impl {
 public:
  taSmartRefT<T> spec;   // the spec itself

  BaseSpec* GetSpec() const override { return spec.ptr(); }
  TypeDef* SpecKind() const override { return T::StatTypeDef(); }
  bool SetSpec(BaseSpec* sp) override;
  // a new child of the pointed spec; the pointer keeps pointing at the parent
  virtual T* NewChild();

  using SpecPtr_impl::SetDefaultSpec;
  void SetDefaultSpec(taBase* own) { SpecPtr_impl::SetDefaultSpec(own, T::StatTypeDef()); }

  T* SPtr() const { return spec.ptr(); }
  operator T*() const { return spec.ptr(); }
  operator BaseSpec*() const { return spec.ptr(); }
  T* operator->() const { return spec.ptr(); }
  explicit operator bool() const { return spec.ptr() != nullptr; }
  // T* as well as const T*: with only the latter, comparing to a T* ties with the built-in
  // comparison through operator T* (clang refuses it as ambiguous)
  bool operator==(const T* o) const { return spec.ptr() == o; }
  bool operator!=(const T* o) const { return spec.ptr() != o; }
  bool operator==(T* o) const { return spec.ptr() == o; }
  bool operator!=(T* o) const { return spec.ptr() != o; }
  T* operator=(T* sp) {
    SetSpec(sp);
    return sp;
  }

  void CutLinks() override {
    spec.set(nullptr);
    SpecPtr_impl::CutLinks();
  }

  TA_BASEFUNS(SpecPtr, SpecPtr_impl);
 public:
  void Copy_(const SpecPtr& cp) { spec.set(cp.spec.ptr()); }

 private:
  void Initialize() {}
  void Destroy() {}
};

template <class T> bool SpecPtr<T>::SetSpec(BaseSpec* sp) {
  if (sp == spec.ptr()) return true;
  taBase* own = GetOwner();
  if (!own) return false;
  if (!sp || (base_type && sp->InheritsFrom(base_type) && sp->InheritsFrom(T::StatTypeDef()) &&
              sp->CheckObjectType(own))) {
    spec.set(sp);
    if (sp) {
      type = sp->GetTypeDef();
      sp->SpecSet(own);
    }
    own->UpdateAfterEdit();
    return true;
  }
  TestError(true, "SetSpec", "incorrect type of Spec:", sp->GetPath(), "of type:", sp->GetTypeDef()->name,
            "should be at least:", base_type ? base_type->name : taString("NULL"), "in object:", own->GetPath());
  return false;
}

template <class T> T* SpecPtr<T>::NewChild() {
  // an empty pointer has no spec to derive from
  if (TestError(!spec.ptr(), "NewChild", "no spec is set to make a child of")) return nullptr;
  BaseSpec* kid = spec->children.NewEl(1, nullptr);
  if (!kid) return nullptr;
  kid->UpdateSpec();
  return static_cast<T*>(kid);
}

// Declares the registered type of SpecPtr<T> (in the header of the spec kind).
#define TA_SPECPTR_DECL(T) template <> TypeDef* SpecPtr<T>::StatTypeDef();

// Registers SpecPtr<T> as "SpecPtr_T_" (in the .cpp of the spec kind).
#define TA_SPECPTR_REG(T)                                                                          \
  template <> TypeDef* SpecPtr<T>::StatTypeDef() {                                                 \
    static TypeDef* td = [] {                                                                      \
      TypeDef* t = ta_reflect::MakeClassType("SpecPtr_" #T "_", SpecPtr_impl::StatTypeDef(),       \
                                             sizeof(SpecPtr<T>), ta_reflect::FactoryOf<SpecPtr<T>>(), \
                                             " magic pointer to a spec", "INLINE NO_UPDATE_AFTER CAT_Spec "); \
      t->SetFillFun([](TypeDef* tt) {                                                              \
        TypeReg<SpecPtr<T>> reg(tt);                                                               \
        reg.Member(&SpecPtr<T>::spec, "spec", "TYPE_ON_type", " the actual spec itself");        \
        reg.Method(&SpecPtr<T>::SPtr, "SPtr", "",                                                  \
                   " use this call to access the spec pointer value in all client calls -- fast!"); \
        reg.Method(&SpecPtr<T>::NewChild, "NewChild", "", " make a new child of the pointed spec"); \
      });                                                                                          \
      return t;                                                                                    \
    }();                                                                                           \
    return td;                                                                                     \
  }                                                                                                \
  static ta_reflect::TypeRegistrar TA_CAT_(ta_specptr_registrar_, __LINE__)(&SpecPtr<T>::StatTypeDef);
