#pragma once
// VESpaceView: one space of a world view: a child view per static element not switched OFF.

#include "T3DataViewPar.h"

class VESpace;

class VESpaceView : public T3DataViewPar {
 public:
  VESpace* Space() const;
  virtual void SetSpace(VESpace* sp);
  void BuildAll() override;
  bool isVisible() const override;
  bool ignoreSigEmit() const override;
  TA_BASEFUNS_NOCOPY(VESpaceView, T3DataViewPar);
 protected:
  void Render_pre() override;
 private:
  void Initialize();
  void Destroy() {}
};
