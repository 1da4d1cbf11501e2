#pragma once
// OneToOnePrjnSpec: pairs units by leaf index -- receiving unit recv_start + i receives from
// sending unit send_start + i. With use_gp, when one layer has unit groups and the other fits
// within one group, the other layer's units are paired with those of every group in turn.
// self_con is on and unique here, so a self projection connects every unit to itself
// whatever the parent spec says.
//
// The group variants (GpOneToOnePrjnSpec, MarkerGpOneToOnePrjnSpec, RndGpOneToOnePrjnSpec)
// pair unit groups instead and use the group helpers below; for them n_conns, recv_start and
// send_start count groups.

#include "ProjectionSpec.h"

class Layer;
class Unit;

class OneToOnePrjnSpec : public ProjectionSpec {
 public:
  int n_conns;      // number of pairs to make; -1 = as many as fit
  int recv_start;   // first receiving index paired
  int send_start;   // first sending index paired
  bool use_gp;      // replicate across the groups of the layer that has them (see above)

  void Connect_impl(Projection* prjn) override;
  // the receiving layer has unit groups: the sending units pair with every receiving group
  virtual void ConnectRecvGp_impl(Projection* prjn);
  // the sending layer has unit groups: every receiving unit gets one connection per group
  virtual void ConnectSendGp_impl(Projection* prjn);

  // units per group: un_geom.n with unit groups, else all the layer's units (flat_geom.n)
  static int GpSize(const Layer* lay);
  // gp_geom.n (1 for a layer without unit groups)
  static int GpCount(const Layer* lay);
  // unit u of group g; in a layer without unit groups the unit at leaf index u, whatever g.
  // Null where there is none (real groups of uneven size, indices out of range).
  static Unit* GpUnit(const Layer* lay, int u, int g);

  TA_SIMPLE_BASEFUNS(OneToOnePrjnSpec, ProjectionSpec);
 protected:
  // number of group pairs the group variants make: n_conns (all that fit when negative), cut
  // to what fits, at least 1 -- but 0 when recv_start or send_start leaves no group at all
  int GpPairCount(const Layer* rlay, const Layer* slay) const;

 private:
  void Initialize();
  void Destroy() {}
};
