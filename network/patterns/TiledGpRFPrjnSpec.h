#pragma once
// TiledGpRFPrjnSpec: group-to-group connectivity between two layers that both have unit
// groups. Each receiving group receives from a send_gp_size tile of sending groups that
// moves send_gp_skip groups per receiving group; every unit of the receiving group connects
// to every unit of every group of its tile. Connect_UnitGroup (and the overrides of derived
// specs that change what happens inside one group pair) names each pair through Link, in
// connection order; every group is then allocated once, receiving groups at the tile's room,
// sending groups at the times they were named, and filled in that order. With wrap the tile
// may cover a sending group twice, and then its units are connected twice.

#include "MinMaxRange.h"
#include "ProjectionSpec.h"
#include "taVector2i.h"

class Layer;
class PrjnBuilder;

class TiledGpRFPrjnSpec : public ProjectionSpec {
 public:
  taVector2i send_gp_size;   // sending groups per tile, in x and y
  taVector2i send_gp_skip;   // groups the tile moves per receiving group step
  bool wrap;                 // tiles start one skip before the edge and fold back into the layer
  bool reciprocal;           // build the backward projection of a tiling running the other way
  float gauss_sig;           // sigma in normalised distance (1 = across the sending layer); SetWtFmDist only
  MinMaxRange wt_range;      // weakest to strongest weight of SetWtFmDist
  taVector2i trg_recv_geom;  // written by TrgRecvFmSend / TrgSendFmRecv
  taVector2i trg_send_geom;  // written by TrgRecvFmSend / TrgSendFmRecv

  void Connect_impl(Projection* prjn) override;
  // each missing pair of the tiling is added with probability p_add_con; returns how many
  int ProbAddCons_impl(Projection* prjn, float p_add_con, float init_wt = 0.0f) override;
  // the base's random weights; derived specs call this first, then set their own
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;

  // the whole connect with reciprocal on: the units of the projection's receiving layer
  // receive from the groups whose tiles cover them
  virtual void Connect_Reciprocal(Projection* prjn);
  // connects receiving group rgpidx of recv_lay with sending group sgpidx of send_lay;
  // alloc_loop: the counting pass of a caller that connects pair by pair (passed on to
  // Link). With reciprocal on, the units of send_lay's group receive from those of
  // recv_lay's group.
  virtual void Connect_UnitGroup(Projection* prjn, Layer* recv_lay, Layer* send_lay, int rgpidx, int sgpidx,
                                 bool alloc_loop);
  // weight of connection cg_idx of cg from a normalised distance (0..1) through a gaussian
  // of gauss_sig without its normalising factor, scaled into wt_range
  virtual void SetWtFmDist(Projection* prjn, RecvCons* cg, Unit* ru, float dist, int cg_idx);
  // matching group geometries; true when the given one was consistent already
  virtual bool TrgRecvFmSend(int send_x, int send_y);
  virtual bool TrgSendFmRecv(int recv_x, int recv_y);

  TA_BASEFUNS(TiledGpRFPrjnSpec, ProjectionSpec);
 public:
  void Copy_(const TiledGpRFPrjnSpec& cp);

 protected:
  // first tile coordinate of the receiving group at ruc
  taVector2i TileStart(int ruc_x, int ruc_y) const;
  // group index of tile coordinate suc in the tiled layer, or -1 when it is left out
  int TileGpIdx(Layer* tiled, int suc_x, int suc_y) const;
  // false, with the warning from method, when either layer lacks unit groups or there is
  // nothing to connect
  bool CheckLayers(Projection* prjn, const char* method);
  // recv_geom from send_geom (true when it maps back onto send_geom)
  bool TrgGeomsFmSend();
  // ru receives from su: named to the builder while this spec connects, else connected at once
  // (alloc_loop: only counted on the sender). Connect_UnitGroup and its overrides connect
  // through this.
  void Link(Unit* ru, Unit* su, Projection* prjn, bool alloc_loop);

 private:
  struct Pairs;
  // f(tg, g) for every group g of tiled in the tile of each group tg of tiling, in order
  template <class F> void ForEachTile(Layer* tiling, Layer* tiled, F&& f) const;
  PrjnBuilder* pairs_ = nullptr;   // set only while Connect_impl or Connect_Reciprocal runs
  void Initialize();
  void Destroy() {}
};
