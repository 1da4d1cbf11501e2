#pragma once
// StructUpdateScope: one StructUpdate bracket of an object, closed when the scope ends, also
// when an exception (a failed allocation in the middle of a build) leaves it early, so that no
// view waits for an end that never comes. The object must outlive the scope.

#include "taBase.h"

class StructUpdateScope {
 public:
  explicit StructUpdateScope(taBase* obj) : obj_(obj) {
    if (obj_) obj_->StructUpdate(true);
  }
  ~StructUpdateScope() {
    // a client that fails to follow the end must not turn an unwinding into a terminate
    try {
      if (obj_) obj_->StructUpdate(false);
    } catch (...) {
    }
  }
  StructUpdateScope(const StructUpdateScope&) = delete;
  StructUpdateScope& operator=(const StructUpdateScope&) = delete;

 private:
  taBase* obj_;
};
