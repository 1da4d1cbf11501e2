#pragma once
// PolarRndPrjnSpec: random connectivity as a function of distance and angle. Each receiving
// unit draws offsets in polar coordinates around its own position (distance from rnd_dist,
// angle from rnd_angle, 1 = a full turn) and connects to the sending unit found there, until
// it has its share k = n_senders * p_con of connections or has failed max_retries times.
// With init_wts the weight of each connection is the density of its distance.
//
// Positions are the units' logical (flat_geom) coordinates in their layers, so layers with
// unit groups map correctly; the geometries RG and SG are the two layers' flat_geom.

#include "ProjectionSpec.h"
#include "RandomSpec.h"
#include "RndSeed.h"
#include "taVector2f.h"
#include "taVector2i.h"

class PolarRndPrjnSpec : public ProjectionSpec {
 public:
  enum UnitDistType {
    XY_DIST = 0,              // X-Y axis distance between units
    XY_DIST_CENTER = 1,       // centered distance (layers centered over each other)
    XY_DIST_NORM = 2,         // normalized range (0-1 for each layer) distance
    XY_DIST_CENTER_NORM = 3,  // normalized and centered (-1:1 for each layer) distance
  };

  float p_con;              // overall probability of connection (number of samples), 0..1
  RandomSpec rnd_dist;      // distribution of the distance of a connection
  RandomSpec rnd_angle;     // distribution of its angle (1 = 2 pi)
  UnitDistType dist_type;   // how offsets and distances relate the two layers
  bool wrap;                // wrap around the sending layer's edges (else an offset off it fails)
  int max_retries;          // failed draws allowed per receiving unit
  bool same_seed;           // replay rndm_seed at each connect: the same pattern every time
  RndSeed rndm_seed;        // the stored generator state used with same_seed

  void Connect_impl(Projection* prjn) override;
  // weight = GetDistProb of each connection (after the base random weights)
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;
  // p_con times the density of rnd_dist at the distance from ru to su (with wrap, summed
  // over the sending layer's eight neighbouring copies as well); p_con for a uniform rnd_dist
  virtual float GetDistProb(Projection* prjn, Unit* ru, Unit* su);

  // the sending unit at offset s_off from receiving position ru_pos, or null when there is
  // none (off the layer with wrap off, or an offset too large to place)
  static Unit* GetUnitFmOff(UnitDistType dist_type, bool wrap, Projection* prjn, const taVector2i& ru_pos,
                            const taVector2f& s_off);
  // the distance between a receiving and a sending position under dist_type
  static float UnitDist(UnitDistType dist_type, Projection* prjn, const taVector2i& ru_pos, const taVector2i& su_pos);

  TA_SIMPLE_BASEFUNS(PolarRndPrjnSpec, ProjectionSpec);
 public:
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};
