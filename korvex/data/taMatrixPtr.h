#pragma once
// taMatrixPtr: holds one reference to a matrix for C++ code, so that a matrix handed back
// without a reference (a cell of a table, a frame slice) is released when the holder goes.

#include "taMatrix.h"

class taMatrixPtr {
 public:
  taMatrixPtr() = default;
  taMatrixPtr(taMatrix* m) { set(m); }
  taMatrixPtr(const taMatrixPtr& cp) { set(cp.ptr_); }
  ~taMatrixPtr() { set(nullptr); }
  taMatrixPtr& operator=(const taMatrixPtr& cp) { set(cp.ptr_); return *this; }
  taMatrixPtr& operator=(taMatrix* m) { set(m); return *this; }

  void set(taMatrix* m) {
    if (m == ptr_) return;
    taMatrix* old = ptr_;
    ptr_ = m;
    taBase::Ref(m);
    taBase::unRefDone(old);
  }
  taMatrix* ptr() const { return ptr_; }
  // hands the matrix on without a reference (for a script call, whose Variant takes one)
  taMatrix* release() {
    taMatrix* m = ptr_;
    ptr_ = nullptr;
    taBase::unRef(m);
    return m;
  }
  taMatrix* operator->() const { return ptr_; }
  taMatrix& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  template <class M> M* as() const { return dynamic_cast<M*>(ptr_); }

 private:
  taMatrix* ptr_ = nullptr;
};
