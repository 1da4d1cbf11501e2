#pragma once
// TiledRFPrjnSpec: connects whole receiving unit groups with overlapping rectangular regions
// of sending units. The region size and step follow from the two layers' geometries
// (InitRFSizes, run at every connect): with rf_width_mult 1 neighbouring regions overlap by
// half. Every unit of a receiving group connects to every sending unit of the group's
// region; region cells outside the sending layer are dropped. The float width is assigned
// to the integer rf_width by truncation.

#include "PosVector2i.h"
#include "ProjectionSpec.h"
#include "taVector2f.h"
#include "taVector2i.h"

class Layer;

class TiledRFPrjnSpec : public ProjectionSpec {
 public:
  taVector2i recv_gp_border;   // receiving groups around the layer edge that stay unconnected
  taVector2i recv_gp_ex_st;    // start of a block of receiving groups to exclude
  taVector2i recv_gp_ex_n;     // size of the excluded block
  taVector2i send_border;      // sending units around the layer edge that stay unconnected
  taVector2i send_adj_rfsz;    // added to the sending unit count for the field size
  taVector2i send_adj_sndloc;  // added to the sending unit count for the field locations
  float rf_width_mult;         // 1 = half overlap of neighbouring fields, larger = more
  // computed by InitRFSizes
  taVector2i ru_geo;           // receiving layer's group geometry
  taVector2i recv_gp_ed;       // end (exclusive) of the connected receiving groups
  taVector2i recv_gp_ex_ed;    // end (exclusive) of the excluded block
  PosVector2i su_act_geom;     // sending layer's flat geometry
  taVector2i n_recv_gps;       // connected receiving groups
  taVector2i n_send_units;     // connected sending units
  taVector2i rf_ovlp;          // sending units / (receiving groups + 1), rounded
  taVector2f rf_move;          // sending units the field moves per receiving group
  taVector2i rf_width;         // sending units across one field

  void Connect_impl(Projection* prjn) override;
  // per receiving unit, tries rf_width.x * rf_width.y * p_add_con distinct field cells in a
  // new random order; returns how many connections were made
  int ProbAddCons_impl(Projection* prjn, float p_add_con, float init_wt = 0.0f) override;

  // computes the derived members; false when the projection cannot be built
  virtual bool InitRFSizes(Projection* prjn);
  // recomputes the derived members to show them
  virtual void SelectRF(Projection* prjn);

  TA_BASEFUNS(TiledRFPrjnSpec, ProjectionSpec);
 public:
  void Copy_(const TiledRFPrjnSpec& cp);

 protected:
  // calls fun(group index, region start) for each connected receiving group, y outer
  template <class F> void ForRecvGroups(Layer* rlay, F&& fun) const;

 private:
  void Initialize();
  void Destroy() {}
};
