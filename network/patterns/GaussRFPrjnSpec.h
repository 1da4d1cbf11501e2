#pragma once
// GaussRFPrjnSpec: a receptive-field window of rf_width sending units that moves rf_move
// sending units per receiving unit step, over the layers' flat coordinates (unit groups play
// no part), with a gaussian bump of initial weights over the window -- for example to
// reduce a large layer onto a smaller one. Receiving groups are sized by the window, sending
// groups by a dry counting pass over the same loops.

#include "ProjectionSpec.h"
#include "taVector2f.h"
#include "taVector2i.h"

class Layer;

class GaussRFPrjnSpec : public ProjectionSpec {
 public:
  taVector2i rf_width;        // size of the window, in sending units (even sizes centre between units)
  taVector2f rf_move;         // window movement in sending units per receiving unit step
  float gauss_sigma;          // gaussian width of the weights, in sending units
  bool wrap;                  // window centred on the moved position, wrapped around the layer edges
  taVector2i trg_recv_geom;   // written by TrgRecvFmSend / TrgSendFmRecv
  taVector2i trg_send_geom;   // written by TrgRecvFmSend / TrgSendFmRecv

  void Connect_impl(Projection* prjn) override;
  // the con spec's weights, then the gaussian over the window positions
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;

  // matching layer geometries (step: rf_move truncated to integers); true when the given
  // geometry was consistent already
  virtual bool TrgRecvFmSend(int send_x, int send_y);
  virtual bool TrgSendFmRecv(int recv_x, int recv_y);

  TA_BASEFUNS(GaussRFPrjnSpec, ProjectionSpec);
 public:
  void Copy_(const GaussRFPrjnSpec& cp);
 private:
  // first window position of the receiving unit at flat coordinate (x, y) over su_geo
  taVector2i WindowStart(int x, int y, const taVector2i& su_geo) const;
  bool CheckMove(const char* fun, taVector2i& step) const;
  void Initialize();
  void Destroy() {}
};
