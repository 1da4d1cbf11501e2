#pragma once
// VEBodyView: one body of a world view: its shape (or object file), colour and texture at
// its current pose. A refresh changes sizes and the texture in place; a body switched OFF
// shrinks to nothing; a changed shape or object-file flag shows after the next full render.
// With draggers on, letting go of one writes the new pose and size into the body.

#include "T3DataView.h"
#include "VEShapeParts.h"

class VEBody;
class T3VEBody;
class VEWorldView;

class VEBodyView : public T3DataView {
 public:
  VEBody* Body() const;
  T3VEBody* node_so() const;
  VEWorldView* GetWorldView() const { return VEShapeParts::WorldViewOf(this); }
  virtual void SetBody(VEBody* ob);
  virtual void SetDraggerPos();
  bool isVisible() const override;
  bool ignoreSigEmit() const override;
  // the body's sizes as the shape helpers read them
  static VEShapeParts::Sizes SizesOf(const VEBody* b);

  VEShapeParts parts;   // what Render_pre put into the node

  TA_BASEFUNS_NOCOPY(VEBodyView, T3DataView);
 protected:
  void Render_pre() override;
  void Render_impl() override;
  void MakeNode();   // the node, with a dragger when the world view allows one
 private:
  void Initialize();
  void Destroy() {}
};
