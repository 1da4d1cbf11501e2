#pragma once
// VEStaticView: one static element of a world view, drawn like a body (planes as a thin
// slab across plane_vis_size at plane_height); dragging it edits the static.

#include "T3DataView.h"
#include "VEShapeParts.h"

class VEStatic;
class T3VEStatic;
class VEWorldView;

class VEStaticView : public T3DataView {
 public:
  VEStatic* Static() const;
  T3VEStatic* node_so() const;
  VEWorldView* GetWorldView() const { return VEShapeParts::WorldViewOf(this); }
  virtual void SetStatic(VEStatic* ob);
  virtual void SetDraggerPos();
  bool isVisible() const override;
  bool ignoreSigEmit() const override;
  static VEShapeParts::Sizes SizesOf(const VEStatic* s);

  VEShapeParts parts;

  TA_BASEFUNS_NOCOPY(VEStaticView, T3DataView);
 protected:
  void Render_pre() override;
  void Render_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};
