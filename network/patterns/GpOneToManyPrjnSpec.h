#pragma once
// GpOneToManyPrjnSpec: each selected sending unit group (send_start, n_conns of them)
// connects fully to each receiving unit group, or to the whole receiving layer when it has
// no real sub-groups. Only real sub-groups count as groups: a layer with virtual groups or
// none is one group, its whole `units`.
//
// Unlike the other pattern specs it gives a unit several connection groups for one
// projection: every receiving unit carries one receiving group per sending sub-group (at
// recv_idx + sg) and every sending unit one sending group per receiving sub-group (at
// send_idx + rg); n_con_groups decides which of them collect the connections. A group that
// collects several pairs is allocated once, for all of them.

#include "OneToOnePrjnSpec.h"

class Unit_Group;

class GpOneToManyPrjnSpec : public OneToOnePrjnSpec {
 public:
  enum NConGroups {
    RECV_SEND_PAIR = 0,   // a receiving and a sending group per (recv, send) group pair
    SEND_ONLY = 1,        // a receiving group per sending group, one sending group
    ONE_GROUP = 2,        // one group on each side
  };

  NConGroups n_con_groups;   // which of the per-pair groups collect the connections

  void PreConnect(Projection* prjn) override;
  void Connect_impl(Projection* prjn) override;
  // the numbers of receiving and sending groups paired, stored into the projection's
  // recv_n and send_n as n_con_groups uses them
  virtual void GetNGroups(Projection* prjn, int& r_n_ugp, int& s_n_ugp);

  TA_SIMPLE_BASEFUNS(GpOneToManyPrjnSpec, OneToOnePrjnSpec);
 protected:
  // real sub-groups of the layer's units (0 for virtual groups or none)
  static int NSubGroups(const Layer* lay);
  // group gi of the layer: its real sub-group gi, or all its units when it has none; null
  // for a sub-group that does not exist
  static Unit_Group* GroupAt(Layer* lay, int gi);

 private:
  void Initialize() { n_con_groups = SEND_ONLY; }
  void Destroy() {}
};
