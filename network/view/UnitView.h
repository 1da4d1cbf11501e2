#pragma once
// UnitView: one unit in the display modes other than blocks (circle, rectangle, block
// nodes, cylinder): its node shows the value the unit-group view gives it.

#include "T3DataView.h"

class Unit;
class LayerView;
class NetView;
class T3UnitNode;

class UnitView : public T3DataView {
 public:
  enum Flags { PICKED = 0x1 };
  int flags = 0;
  Unit* unit() const;
  LayerView* lay() const;
  NetView* getNetView();
  T3UnitNode* node_so() const;
  bool picked() const { return flags & PICKED; }
  void setPicked(bool on) { flags = on ? (flags | PICKED) : (flags & ~PICKED); }
  TA_BASEFUNS_NOCOPY(UnitView, T3DataView);
 protected:
  void Render_pre() override;
  void SigRecvUpdateView_impl() override {}
  void SigRecvStructUpdateEnd_impl() override {}
 private:
  NetView* m_nv = nullptr;
  void Initialize() {}
  void Destroy() {}
};
