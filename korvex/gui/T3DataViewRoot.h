#pragma once
// T3DataViewRoot: the top view of a frame; the frame's views are its children.

#include "T3DataViewPar.h"

class T3DataViewRoot : public T3DataViewPar {
 public:
  TA_BASEFUNS_NOCOPY(T3DataViewRoot, T3DataViewPar);
 protected:
  void Render_pre() override;
 private:
  void Initialize() {}
  void Destroy() {}
};
