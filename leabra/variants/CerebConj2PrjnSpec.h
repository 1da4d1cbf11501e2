#pragma once
// CerebConj2PrjnSpec: second-order conjunctions of two topographic maps onto a granule layer
// organised in unit groups. The layer's first projection of this kind is the outer one: the
// position of a unit group picks a patch of its map. Any later one is the inner one: the
// position of a unit within its group picks a patch of the second map. Gaussian initial
// weights over each patch.

#include "ProjectionSpec.h"
#include "taVector2f.h"
#include "taVector2i.h"

class CerebConj2PrjnSpec : public ProjectionSpec {
 public:
  taVector2i rf_width;        // size of the patch, in sending units (even sizes centre between units)
  taVector2f rf_move;         // patch movement in sending units per receiving step
  float gauss_sigma;          // gaussian width of the initial weights
  bool wrap;                  // patches wrap around the sending map's edges
  taVector2i trg_recv_geom;   // written by TrgRecvFmSend / TrgSendFmRecv
  taVector2i trg_send_geom;   // written by TrgRecvFmSend / TrgSendFmRecv

  void Connect_impl(Projection* prjn) override;
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;
  // unit position within the unit group selects the patch
  virtual void Connect_Inner(Projection* prjn);
  // unit group position selects the patch
  virtual void Connect_Outer(Projection* prjn);
  // matching layer geometries; true when the given one was consistent already
  virtual bool TrgRecvFmSend(int send_x, int send_y);
  virtual bool TrgSendFmRecv(int recv_x, int recv_y);

  TA_SIMPLE_BASEFUNS(CerebConj2PrjnSpec, ProjectionSpec);
 private:
  // false (with the warning for a layer without groups) when there is nothing to connect
  bool CanConnect(Projection* prjn, const char* fun);
  // both passes over the receiving positions: pos_of(g, k) gives unit k of group g its position
  template <class P> void ConnectPatches(Projection* prjn, P&& pos_of);
  void Initialize();
  void Destroy() {}
};
