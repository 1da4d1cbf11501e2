#pragma once
// VEObjectView: one object of a world view: a child view per body (a carousel view for a
// carousel) and per joint, skipping those switched OFF.

#include "T3DataViewPar.h"

class VEObject;

class VEObjectView : public T3DataViewPar {
 public:
  VEObject* Object() const;
  virtual void SetObject(VEObject* ob);
  void BuildAll() override;
  bool isVisible() const override;
  bool ignoreSigEmit() const override;
  TA_BASEFUNS_NOCOPY(VEObjectView, T3DataViewPar);
 protected:
  void Render_pre() override;
 private:
  void Initialize();
  void Destroy() {}
};
