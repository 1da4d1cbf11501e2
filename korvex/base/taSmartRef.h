#pragma once
// taSmartRef: a reference to an object that clears itself when the object is destroyed and
// tells its owner (SmartRef_SigDestroying). It does not keep the object alive; taSmartPtr
// does (it holds a reference count) and also clears when the object is destroyed anyway.

#include "taBase.h"
#include "taSigLink.h"

class taSmartRef : public ISigLinkClient {
 public:
  static constexpr bool kIsSmartRef = true;
  static TypeDef* TargetTypeDef() { return taBase::StatTypeDef(); }

  taSmartRef() = default;
  taSmartRef(const taSmartRef& cp) : owner_(nullptr) { set(cp.ptr_); }
  taSmartRef& operator=(const taSmartRef& cp) { set(cp.ptr_); return *this; }
  taSmartRef& operator=(taBase* p) { set(p); return *this; }
  ~taSmartRef() override { set(nullptr); }

  taBase* ptr() const { return ptr_; }
  operator taBase*() const { return ptr_; }
  taBase* operator->() const { return ptr_; }
  bool isNull() const { return ptr_ == nullptr; }
  virtual void set(taBase* p);
  void CutLinks() { set(nullptr); }
  // the object that holds this reference; it is told of the target's signals
  void Init(taBase* own) { owner_ = own; }
  taBase* GetOwner() const { return owner_; }
  virtual TypeDef* GetBaseType() const { return taBase::StatTypeDef(); }
  TypeDef* GetDataTypeDef() const { return ptr_ ? ptr_->GetTypeDef() : GetBaseType(); }

  void SigLinkRecv(taSigLink* dl, int sls, void* op1, void* op2) override;
  void SigLinkDestroying(taSigLink* dl) override;

 protected:
  virtual bool KeepsRef() const { return false; }
  taBase* ptr_ = nullptr;
  taBase* owner_ = nullptr;
};

template <class T> class taSmartRefT : public taSmartRef {
 public:
  static TypeDef* TargetTypeDef() { return T::StatTypeDef(); }
  taSmartRefT() = default;
  taSmartRefT(const taSmartRefT& cp) : taSmartRef(cp) {}
  taSmartRefT& operator=(const taSmartRefT& cp) { set(cp.ptr_); return *this; }
  taSmartRefT& operator=(T* p) { set(p); return *this; }
  T* ptr() const { return static_cast<T*>(ptr_); }
  operator T*() const { return static_cast<T*>(ptr_); }
  T* operator->() const { return static_cast<T*>(ptr_); }
  T& operator*() const { return *static_cast<T*>(ptr_); }
  TypeDef* GetBaseType() const override { return T::StatTypeDef(); }
  void set(taBase* p) override {
    // refuse objects of the wrong type: the reference must always hold a T
    if (p && !p->InheritsFrom(T::StatTypeDef())) p = nullptr;
    taSmartRef::set(p);
  }
};

// A smart pointer: holds a reference count on the object.
class taSmartPtr : public taSmartRef {
 public:
  taSmartPtr() = default;
  taSmartPtr(const taSmartPtr& cp) : taSmartRef() { set(cp.ptr_); }
  taSmartPtr& operator=(const taSmartPtr& cp) { set(cp.ptr_); return *this; }
  taSmartPtr& operator=(taBase* p) { set(p); return *this; }
  ~taSmartPtr() override { set(nullptr); }
  void set(taBase* p) override;
  void SigLinkDestroying(taSigLink* dl) override;
 protected:
  bool KeepsRef() const override { return true; }
};

template <class T> class taSmartPtrT : public taSmartPtr {
 public:
  static TypeDef* TargetTypeDef() { return T::StatTypeDef(); }
  taSmartPtrT& operator=(T* p) { set(p); return *this; }
  T* ptr() const { return static_cast<T*>(ptr_); }
  operator T*() const { return static_cast<T*>(ptr_); }
  T* operator->() const { return static_cast<T*>(ptr_); }
  TypeDef* GetBaseType() const override { return T::StatTypeDef(); }
};
