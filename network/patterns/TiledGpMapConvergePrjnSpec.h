#pragma once
// TiledGpMapConvergePrjnSpec: converging map over tiles. The receiving layer has unit
// groups, one per tile of unit positions within a sending group; receiving group g takes,
// from every sending group, the units at the positions of tile g (tiles overlap by
// send_tile_size - send_tile_skip). With `reciprocal` the same tiling is built backwards,
// so that the layer of tiled positions receives. Sending groups are sized by a dry counting
// pass through the same loops, receiving groups by the tile's maximum (or, reciprocal, by
// an exact count per position).

#include "ProjectionSpec.h"
#include "taVector2i.h"

class Layer;
class int_Array;

class TiledGpMapConvergePrjnSpec : public ProjectionSpec {
 public:
  taVector2i send_tile_size;   // unit positions in one tile of a sending group, x and y
  taVector2i send_tile_skip;   // positions the tile moves per receiving group step
  bool wrap;                   // tiles start one skip before the edge and wrap around the group
  bool reciprocal;             // build the backward projection of such a tiled convergence
  taVector2i trg_recv_geom;    // target receiving-layer group geometry (written by the buttons)
  taVector2i trg_send_geom;    // target geometry of one sending group (written by the buttons)

  void Connect_impl(Projection* prjn) override;
  // adds nothing; returns 0, the number it added
  int ProbAddCons_impl(Projection* prjn, float p_add_con, float init_wt = 0.0f) override;

  virtual void Connect_Reciprocal(Projection* prjn);
  // receiving group rgpidx of recv_lay with the units at position k of every send_lay group
  // (reciprocal: those units receive); alloc_send = the counting pass
  virtual void Connect_UnitGroup(Projection* prjn, Layer* recv_lay, Layer* send_lay, int rgpidx, int k,
                                 bool alloc_send);
  // target geometries from one sending group's geometry / from the receiving group grid;
  // true when the given geometry was already consistent
  virtual bool TrgRecvFmSend(int send_x, int send_y);
  virtual bool TrgSendFmRecv(int recv_x, int recv_y);

  TA_BASEFUNS(TiledGpMapConvergePrjnSpec, ProjectionSpec);
 public:
  void Copy_(const TiledGpMapConvergePrjnSpec& cp);
 private:
  // the forward connect in one pass when no tile repeats a unit position (then the sending
  // side's order is the pair-by-pair one); false, with nothing made, otherwise
  bool ConnectOnePass(Projection* prjn, int n_cons);
  // the valid position indices (0 .. un_n-1) of the tile for receiving group coordinate
  // ruc over a group geometry of gx * gy positions, row by row
  void TileIdxs(int ruc_x, int ruc_y, int gx, int gy, int un_n, int_Array& idxs) const;
  bool CheckSkip(const char* fun) const;
  void Initialize();
  void Destroy() {}
};
