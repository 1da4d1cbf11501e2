/*
 * Connects whole sending sub-groups to whole receiving sub-groups, with several connection groups
 * per unit for one projection. PreConnect must run first: it creates the groups and records the
 * index of the first one in recv_idx and send_idx. Connect_impl then moves those two indices from
 * pair to pair to choose which group takes the connections, and puts them back at the end.
 * GetNGroups supplies the pair counts to both, and n_con_groups has to be read the same way in all
 * three.
 */
#include "GpOneToManyPrjnSpec.h"

#include <vector>

#include "Layer.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit.h"
#include "Unit_Group.h"

int GpOneToManyPrjnSpec::NSubGroups(const Layer* lay) { return lay ? lay->units.gp.size : 0; }

Unit_Group* GpOneToManyPrjnSpec::GroupAt(Layer* lay, int gi) {
  if (!lay) return nullptr;
  if (NSubGroups(lay) == 0) return &lay->units;
  return static_cast<Unit_Group*>(lay->units.gp.SafeEl(gi));
}

// With 4 sending sub-groups and send_start 1, n_conns -1 gives 3, 2 gives 2 and 5 is cut to 3. The
// lower limit of 1 comes last because a layer without sub-groups, or a send_start past the end,
// would otherwise give zero or less. Each call also overwrites the projection's recv_n and send_n.
void GpOneToManyPrjnSpec::GetNGroups(Projection* prjn, int& r_n_ugp, int& s_n_ugp) {
  r_n_ugp = 1;
  s_n_ugp = 1;
  if (!prjn || !prjn->layer || !prjn->from.ptr()) return;
  const int s_gps = NSubGroups(prjn->from.ptr());
  s_n_ugp = n_conns < 0 ? s_gps - send_start : n_conns;
  if (s_n_ugp > s_gps - send_start) s_n_ugp = s_gps - send_start;
  if (s_n_ugp < 1) s_n_ugp = 1;
  const int r_gps = NSubGroups(prjn->layer);
  r_n_ugp = r_gps > 0 ? r_gps : 1;
  switch (n_con_groups) {
    case RECV_SEND_PAIR:
      prjn->recv_n = s_n_ugp;
      prjn->send_n = r_n_ugp;
      break;
    case SEND_ONLY:
      prjn->recv_n = s_n_ugp;
      prjn->send_n = 1;
      break;
    case ONE_GROUP:
      prjn->recv_n = 1;
      prjn->send_n = 1;
      break;
  }
}

// The first unit on each side gets its group before the others, because its list position defines
// recv_idx and send_idx, which every other_idx below is built from. The full counts that
// GetNGroups stores here are replaced by the selected ones when Connect_impl calls it again.
void GpOneToManyPrjnSpec::PreConnect(Projection* prjn) {
  if (!prjn) return;
  prjn->SetFrom();
  if (!prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  // groups for every sending sub-group, whatever part of them Connect_impl then uses
  const int sv_n_conns = n_conns;
  const int sv_send_start = send_start;
  n_conns = -1;
  send_start = 0;
  int r_n_ugp = 1, s_n_ugp = 1;
  GetNGroups(prjn, r_n_ugp, s_n_ugp);
  // The user's settings must be back in place before any return below, or the spec would stay
  // changed.
  n_conns = sv_n_conns;
  send_start = sv_send_start;

  Unit* ru0 = rlay->units.Leaf(0);
  Unit* su0 = slay->units.Leaf(0);
  if (!ru0 || !su0) return;
  RecvCons* rg0 = ru0->recv.NewPrjn(prjn);
  prjn->recv_idx = ru0->recv.size - 1;
  SendCons* sg0 = su0->send.NewPrjn(prjn);
  prjn->send_idx = su0->send.size - 1;
  if (rg0) rg0->other_idx = prjn->send_idx;
  if (sg0) sg0->other_idx = prjn->recv_idx;

  for (int rg = 0; rg < r_n_ugp; ++rg) {
    Unit_Group* rgp = GroupAt(rlay, rg);
    for (int sg = 0; sg < s_n_ugp; ++sg) {
      Unit_Group* sgp = GroupAt(slay, sg);
      if (rgp) {
        FOREACH_LEAF(Unit, ru, *rgp) {
          // This unit's first group was made above; a second one would shift its later groups by
          // one place. The sending loop skips su0 for the same reason.
          if (ru == ru0 && sg == 0) continue;
          if (RecvCons* cg = ru->recv.NewPrjn(prjn))
            cg->other_idx = prjn->send_idx + (n_con_groups == RECV_SEND_PAIR ? rg : 0);
        }
      }
      if (sgp) {
        FOREACH_LEAF(Unit, su, *sgp) {
          if (su == su0 && rg == 0) continue;
          if (SendCons* cg = su->send.NewPrjn(prjn))
            cg->other_idx = prjn->recv_idx + (n_con_groups == ONE_GROUP ? 0 : sg);
        }
      }
    }
  }
}

void GpOneToManyPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  if (rlay->units.leaves == 0 || slay->units.leaves == 0) return;
  // These are the base indices for the offsets below; the projection's own fields change with each
  // pair.
  const int rem_recv_idx = prjn->recv_idx;
  const int rem_send_idx = prjn->send_idx;
  if (rem_recv_idx < 0 || rem_send_idx < 0) return;   // PreConnect made no groups
  int r_n_ugp = 1, s_n_ugp = 1;
  GetNGroups(prjn, r_n_ugp, s_n_ugp);

  // the groups of each pair; a sub-group past the last one (send_start too large) is null
  // and its pairs are left out
  std::vector<Unit_Group*> rgps(r_n_ugp), sgps(s_n_ugp);
  int r_tot = 0, s_tot = 0;
  for (int rg = 0; rg < r_n_ugp; ++rg) {
    rgps[rg] = GroupAt(rlay, rg);
    if (rgps[rg]) r_tot += rgps[rg]->leaves;
  }
  const bool s_sub = NSubGroups(slay) > 0;
  for (int sg = 0; sg < s_n_ugp; ++sg) {
    sgps[sg] = GroupAt(slay, s_sub ? send_start + sg : 0);
    if (sgps[sg]) s_tot += sgps[sg]->leaves;
  }

  std::vector<Unit*> sus;
  for (int rg = 0; rg < r_n_ugp; ++rg) {
    Unit_Group* rgp = rgps[rg];
    if (!rgp) continue;
    for (int sg = 0; sg < s_n_ugp; ++sg) {
      Unit_Group* sgp = sgps[sg];
      if (!sgp) continue;
      prjn->recv_idx = rem_recv_idx + (n_con_groups == ONE_GROUP ? 0 : sg);
      prjn->send_idx = rem_send_idx + (n_con_groups == RECV_SEND_PAIR ? rg : 0);
      // A group that collects several pairs gets room for all of them at once: sized for
      // one pair, the next pair would overrun it, or with another count clear it. The
      // counts are the same for every pair of a group, so a repeat allocation keeps it.
      const int r_cnt = n_con_groups == ONE_GROUP ? s_tot : sgp->leaves;
      // For 2 receiving groups of 10 units and 3 sending groups of 5, the receiving and sending
      // room is 5 and 10 with RECV_SEND_PAIR, 5 and 20 with SEND_ONLY, and 15 and 20 with
      // ONE_GROUP.
      const int s_cnt = n_con_groups == RECV_SEND_PAIR ? rgp->leaves : r_tot;
      FOREACH_LEAF(Unit, pru, *rgp) pru->RecvConsPreAlloc(r_cnt, prjn);
      FOREACH_LEAF(Unit, psu, *sgp) psu->SendConsPreAlloc(s_cnt, prjn);
      FOREACH_LEAF(Unit, ru, *rgp) {
        sus.clear();
        FOREACH_LEAF(Unit, su, *sgp) {
          if (!self_con && ru == su) continue;
          sus.push_back(su);
        }
        ru->ConnectFromAll(sus.data(), (int)sus.size(), prjn);
      }
    }
  }
  prjn->recv_idx = rem_recv_idx;
  prjn->send_idx = rem_send_idx;
}

TA_TYPE_REG(GpOneToManyPrjnSpec, OneToOnePrjnSpec,
            "unit_group based one-to-many connectivity (one sending gp to all recv units) -- only works with explicit unit groups, not virtual unit groups",
            "") {
  reg.Enum<GpOneToManyPrjnSpec::NConGroups>(
      "NConGroups", {{"RECV_SEND_PAIR", 0, "create separate con_groups for each recv_send pair"},
                     {"SEND_ONLY", 1, "create separate recv con_groups for ea sending gp"},
                     {"ONE_GROUP", 2, "make only one con_group"}});
  reg.Member(&GpOneToManyPrjnSpec::n_con_groups, "n_con_groups", "", "number of con_groups to create");
}
