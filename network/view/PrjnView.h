#pragma once
// PrjnView: a projection of a network view, drawn as an arrow from its sending layer to its
// receiving one (in the projection's colour; faint when not connected).

#include "nvhDataView.h"

class Projection;
class T3PrjnNode;

class PrjnView : public nvhDataView {
 public:
  Projection* prjn() const;
  T3PrjnNode* node_so() const;
  virtual void SetHighlightSpec(class BaseSpec* spec);
  TA_BASEFUNS_NOCOPY(PrjnView, nvhDataView);
 protected:
  void Render_pre() override;
  void Render_impl() override;
  void Reset_impl() override { inherited::Reset_impl(); }
  void SigRecvUpdateView_impl() override {}
  void DoHighlightColor(bool highlight) override;
 private:
  void Initialize();
  void Destroy() {}
};
