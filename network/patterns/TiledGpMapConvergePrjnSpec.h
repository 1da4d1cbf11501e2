#pragma once
// TiledGpMapConvergePrjnSpec: converging map over tiles. The receiving layer has unit
// groups, one per tile of unit positions within a sending group; receiving group g takes,
// from every sending group, the units at the positions of tile g (tiles overlap by
// send_tile_size - send_tile_skip). With `reciprocal` the same tiling is built backwards,
// so that the layer of tiled positions receives. Connect_UnitGroup names each pair in
// connection order; every group is then allocated once and filled in that order: sending
// groups at the times they were named, receiving groups at the tile's maximum (or,
// reciprocal, an exact count per position).

#include "ProjectionSpec.h"
#include "taVector2i.h"

class Layer;
class int_Array;
class PrjnBuilder;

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
  // (reciprocal: those units receive); alloc_send: the counting pass of a caller that
  // connects pair by pair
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
  PrjnBuilder* builder_ = nullptr;   // set only while Connect_impl or Connect_Reciprocal runs
  // ru from su: named to builder_ while this spec connects, else connected at once
  void Link(Unit* ru, Unit* su, Projection* prjn, bool alloc_send);
  // the valid position indices (0 .. un_n-1) of the tile for receiving group coordinate
  // ruc over a group geometry of gx * gy positions, row by row
  void TileIdxs(int ruc_x, int ruc_y, int gx, int gy, int un_n, int_Array& idxs) const;
  bool CheckSkip(const char* fun) const;
  void Initialize();
  void Destroy() {}
};
