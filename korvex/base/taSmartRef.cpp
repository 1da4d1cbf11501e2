#include "taSmartRef.h"

void taSmartRef::set(taBase* p) {
  if (p == ptr_) return;
  if (ptr_) {
    ptr_->RemoveSigClient(this);
    taBase* old = ptr_;
    ptr_ = nullptr;
    if (KeepsRef()) taBase::unRefDone(old);
  }
  if (p && !p->isDestroying()) {
    ptr_ = p;
    if (KeepsRef()) taBase::Ref(p);
    p->AddSigClient(this);
  }
}

void taSmartRef::SigLinkRecv(taSigLink* dl, int sls, void* op1, void* op2) {
  if (owner_ && ptr_) owner_->SmartRef_SigEmit(this, ptr_, sls, op1, op2);
}

void taSmartRef::SigLinkDestroying(taSigLink* dl) {
  taBase* old = ptr_;
  ptr_ = nullptr;  // the link has already dropped us
  if (owner_ && old) owner_->SmartRef_SigDestroying(this, old);
}

void taSmartPtr::set(taBase* p) { taSmartRef::set(p); }

void taSmartPtr::SigLinkDestroying(taSigLink* dl) {
  // the object is going regardless of our count: forget it without touching the count
  taBase* old = ptr_;
  ptr_ = nullptr;
  if (owner_ && old) owner_->SmartRef_SigDestroying(this, old);
}
