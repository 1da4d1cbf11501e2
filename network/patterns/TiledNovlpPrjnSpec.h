#pragma once
// TiledNovlpPrjnSpec: connects whole receiving unit groups with regions of sending units
// that tile the sending layer side by side: the layer's flat extent divided by the group
// geometry gives a region size (and step) that may be fractional, so neighbouring regions
// can share a border row or column. With reciprocal the projection runs backwards: the
// tiling comes from the sending layer's groups, and the receiving layer's units receive
// from the groups whose regions cover them.

#include "PosVector2i.h"
#include "ProjectionSpec.h"
#include "taVector2f.h"
#include "taVector2i.h"

class Layer;

class TiledNovlpPrjnSpec : public ProjectionSpec {
 public:
  bool reciprocal;           // build the backward projection of such a tiling
  taVector2i ru_geo;         // group geometry of the tiling layer (computed)
  PosVector2i su_act_geom;   // flat geometry of the tiled layer (computed)
  taVector2f rf_width;       // size of one region, also its step (computed)

  void Connect_impl(Projection* prjn) override;

  // computes the derived members; false when the projection cannot be built
  virtual bool InitRFSizes(Projection* prjn);
  // the whole connect with reciprocal on
  virtual void Connect_Reciprocal(Projection* prjn);

  TA_BASEFUNS(TiledNovlpPrjnSpec, ProjectionSpec);
 public:
  void Copy_(const TiledNovlpPrjnSpec& cp);

 protected:
  // calls fun(x, y) for each flat coordinate of the region of tiling group (gx, gy) at
  // which tiled has a unit, y outer
  template <class F> void ForRegion(Layer* tiled, int gx, int gy, F&& fun) const;

 private:
  void Initialize();
  void Destroy() {}
};
