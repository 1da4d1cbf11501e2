#pragma once
// ImageProcCall: a program line calling one of taImageProc's static image operations (a
// static-method call narrowed to that type). Typed code is taken as such a call when its
// class, before "::" and after any "result =", is exactly taImageProc.

#include "StaticMethodCall.h"

class ImageProcCall : public StaticMethodCall {
 public:
  taString GetToolbarName() const override { return "img proc()"; }
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override;

  TA_BASEFUNS_NOCOPY(ImageProcCall, StaticMethodCall);
 private:
  void Initialize();
  void Destroy() {}
};
