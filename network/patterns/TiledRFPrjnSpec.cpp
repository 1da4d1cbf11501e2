/*
 * Connects whole receiving unit groups with rectangular, usually overlapping fields of sending
 * units. InitRFSizes turns the two layers' geometries and the border and adjustment settings into
 * a field size and a step, stored in members. ForRecvGroups reads those members to visit each
 * connected group with the start of its field, so InitRFSizes must succeed first. Connect_impl and
 * ProbAddCons_impl both follow that order: the former connects whole fields through a PrjnBuilder,
 * the latter tries a random part of each field for additional connections.
 */
#include "TiledRFPrjnSpec.h"

#include "HasSenders.h"
#include "Layer.h"
#include "MTRnd.h"
#include "PrefixShuffle.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "Unit.h"

#include <algorithm>
#include <cmath>

void TiledRFPrjnSpec::Initialize() {
  recv_gp_border.Set(0, 0);
  recv_gp_ex_st.Set(-1, -1);
  // A size of 0 makes the excluded block empty, since its end then equals its start, so by default
  // no group is left out.
  recv_gp_ex_n.Set(0, 0);
  send_border.Set(0, 0);
  send_adj_rfsz.Set(0, 0);
  send_adj_sndloc.Set(0, 0);
  rf_width_mult = 1.0f;
}

void TiledRFPrjnSpec::Copy_(const TiledRFPrjnSpec& cp) {
  recv_gp_border = cp.recv_gp_border;
  recv_gp_ex_st = cp.recv_gp_ex_st;
  recv_gp_ex_n = cp.recv_gp_ex_n;
  send_border = cp.send_border;
  send_adj_rfsz = cp.send_adj_rfsz;
  send_adj_sndloc = cp.send_adj_sndloc;
  rf_width_mult = cp.rf_width_mult;
  ru_geo = cp.ru_geo;
  recv_gp_ed = cp.recv_gp_ed;
  recv_gp_ex_ed = cp.recv_gp_ex_ed;
  su_act_geom = cp.su_act_geom;
  n_recv_gps = cp.n_recv_gps;
  n_send_units = cp.n_send_units;
  rf_ovlp = cp.rf_ovlp;
  rf_move = cp.rf_move;
  rf_width = cp.rf_width;
}

// Fills the derived members in order, each step using the ones before it. With 16 sending units, 3
// groups, no borders or adjustments and a multiplier of 1, the overlap is 16 / 4 = 4, the step 4
// and the width 8, so the fields cover units 0-7, 4-11 and 8-15. Dividing by the groups plus one
// is what makes the last field end at the layer's edge.
bool TiledRFPrjnSpec::InitRFSizes(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return false;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  if (rlay->units.leaves == 0) return false;
  if (TestWarning(!rlay->unit_groups, "InitRFSizes", "requires recv layer to have unit groups!")) return false;
  ru_geo.Set(rlay->gp_geom.x, rlay->gp_geom.y);
  recv_gp_ed = ru_geo - recv_gp_border;
  recv_gp_ex_ed = recv_gp_ex_st + recv_gp_ex_n;
  su_act_geom.Set(slay->flat_geom.x, slay->flat_geom.y);
  // A count loses the border on both sides, while the end coordinate above loses it once: 6 groups
  // with a border of 1 give an end of 5 and a count of 4, groups 1 to 4.
  n_recv_gps = ru_geo - recv_gp_border * 2;
  n_send_units = su_act_geom - send_border * 2;
  // a border of more than half the groups leaves nothing to connect; at exactly one group
  // too many the divisions below would be by zero
  if (TestWarning(n_recv_gps.x < 0 || n_recv_gps.y < 0, "InitRFSizes", "recv_gp_border", recv_gp_border.GetStr(),
                  "leaves no receiving groups to connect in a group geometry of", ru_geo.GetStr()))
    return false;
  // The overlap is rounded to whole units but the step keeps its fraction, so rounding errors
  // don't build up across the groups. For 10 units and 3 groups, 2.5 rounds to an overlap of 3 and
  // a width of 6, while the starts are 0, 2 and 5; the last field then reaches column 10, outside
  // the layer.
  rf_ovlp.x = (int)std::floor((float)(n_send_units.x + send_adj_rfsz.x) / (float)(n_recv_gps.x + 1) + 0.5f);
  rf_ovlp.y = (int)std::floor((float)(n_send_units.y + send_adj_rfsz.y) / (float)(n_recv_gps.y + 1) + 0.5f);
  rf_move.x = (float)(n_send_units.x + send_adj_sndloc.x) / (float)(n_recv_gps.x + 1);
  rf_move.y = (float)(n_send_units.y + send_adj_sndloc.y) / (float)(n_recv_gps.y + 1);
  taVector2f rfw((float)rf_ovlp.x * 2.0f * rf_width_mult, (float)rf_ovlp.y * 2.0f * rf_width_mult);
  // The fraction is lost only here, after the multiplier: an overlap of 3 with a multiplier of
  // 1.25 gives 7.5, stored as 7.
  rf_width = rfw;
  return true;
}

// The result is dropped; when InitRFSizes returns false, the overlap, step and width keep their
// earlier values.
void TiledRFPrjnSpec::SelectRF(Projection* prjn) { InitRFSizes(prjn); }

// A field's start is counted from the first group inside the border, so that group starts at
// send_border. With a group border of 1, a step of 4 and a send_border of 2, the group at 3 starts
// at 2 * 4 + 2 = 10.
template <class F> void TiledRFPrjnSpec::ForRecvGroups(Layer* rlay, F&& fun) const {
  for (int ry = recv_gp_border.y; ry < recv_gp_ed.y; ++ry) {
    for (int rx = recv_gp_border.x; rx < recv_gp_ed.x; ++rx) {
      // Excluded groups keep their place in the tiling: the start is computed from rx and ry, so
      // the groups after the block don't move up.
      if (rx >= recv_gp_ex_st.x && rx < recv_gp_ex_ed.x && ry >= recv_gp_ex_st.y && ry < recv_gp_ex_ed.y) continue;
      // The index uses the full group geometry, not a running count, because the border and the
      // excluded block leave gaps.
      const int gidx = ry * rlay->gp_geom.x + rx;
      if (!rlay->UnitGpIdxIsValid(gidx)) continue;
      const taVector2i st((int)std::floor((float)(rx - recv_gp_border.x) * rf_move.x) + send_border.x,
                          (int)std::floor((float)(ry - recv_gp_border.y) * rf_move.y) + send_border.y);
      fun(gidx, st);
    }
  }
}

// Each unit of a group gets the same field. The two widths are clamped at 0 separately, as two
// negative ones would otherwise multiply to a positive room.
void TiledRFPrjnSpec::Connect_impl(Projection* prjn) {
  if (!InitRFSizes(prjn)) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  // room for the whole field, but never for more cells than the sending layer has: the
  // cells beyond it name no unit
  const int alloc = std::max(0, std::min(rf_width.x, su_act_geom.x)) * std::max(0, std::min(rf_width.y, su_act_geom.y));
  PrjnBuilder b(prjn);
  ForRecvGroups(rlay, [&](int gidx, const taVector2i& st) {
    for (int ui = 0; ui < rlay->un_geom.n; ++ui) {
      Unit* ru = rlay->UnitAtUnGpIdx(ui, gidx);
      if (!ru) continue;
      b.Recv(ru, alloc);
      for (int y = st.y; y < st.y + rf_width.y; ++y) {
        for (int x = st.x; x < st.x + rf_width.x; ++x) {
          Unit* su = slay->UnitAtCoord(x, y);
          // Cells without a unit are dropped, so a receiver whose field runs over the edge ends
          // with fewer connections than alloc.
          if (!su || (!self_con && su == ru)) continue;
          b.Send(su);
        }
      }
    }
  });
  b.Make();
}

// Recomputes the sizes first, so the fields follow the current settings and geometries. A field of
// 8 by 8 with p_add_con 0.1 tries 6 cells per receiver; a cell that is empty or already connected
// is not replaced by another, so fewer may be added.
int TiledRFPrjnSpec::ProbAddCons_impl(Projection* prjn, float p_add_con, float init_wt) {
  if (!InitRFSizes(prjn)) return 0;
  // Both widths are tested because two negative ones would give a positive product; rf_width.x is
  // also a divisor below.
  if (rf_width.x <= 0 || rf_width.y <= 0) return 0;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const int n_field = rf_width.x * rf_width.y;
  // Truncation means a small proportion may add nothing: 64 cells at 0.01 give 0.64, hence 0.
  int n_new = (int)((float)n_field * p_add_con);
  if (n_new <= 0) return 0;
  // a proportion above 1 cannot try more cells than the field has
  if (n_new > n_field) n_new = n_field;
  // every receiver shuffles the field's cells further (the list is not reset between them)
  // and tries the first n_new, passing over the senders it has (stamped by flat index)
  std::vector<int> cells(n_field);
  for (int i = 0; i < n_field; ++i) cells[i] = i;
  PrefixShuffle shuffle(MTRnd::GetRnd(-1));
  HasSenders has(prjn);
  std::vector<Unit*> sus;
  int rval = 0;
  ForRecvGroups(rlay, [&](int gidx, const taVector2i& st) {
    for (int ui = 0; ui < rlay->un_geom.n; ++ui) {
      Unit* ru = rlay->UnitAtUnGpIdx(ui, gidx);
      if (!ru) continue;
      // All n_field places are asked for, not only the n_new that are tried, because the next
      // receiver shuffles on from this order.
      shuffle.Run(cells.data(), n_field, n_field);
      // Must come before the first Take of each receiver, so that the stamps are those of ru and
      // not of the unit before it.
      has.Start(ru);
      sus.clear();
      for (int j = 0; j < n_new; ++j) {
        const int idx = cells[j];
        // A cell number counts along the rows of the field: with a width of 8, cell 19 is column 3
        // of row 2, relative to the field's start.
        Unit* su = slay->UnitAtCoord(st.x + idx % rf_width.x, st.y + idx / rf_width.x);
        if (!su || (!self_con && su == ru)) continue;
        if (has.Take(su)) sus.push_back(su);
      }
      rval += AddConsFrom(ru, sus.data(), (int)sus.size(), prjn, init_wt);
    }
  });
  return rval;
}

TA_TYPE_REG(TiledRFPrjnSpec, ProjectionSpec,
            "Tiled receptive field projection spec: connects entire receiving layer unit groups with overlapping tiled regions of sending layers",
            "") {
  reg.Member(&TiledRFPrjnSpec::recv_gp_border, "recv_gp_border", "",
             "number of groups around edge of layer to not connect");
  reg.Member(&TiledRFPrjnSpec::recv_gp_ex_st, "recv_gp_ex_st", "",
             "start of groups to exclude (e.g., from the middle; -1 = no exclude)");
  reg.Member(&TiledRFPrjnSpec::recv_gp_ex_n, "recv_gp_ex_n", "",
             "number of groups to exclude");
  reg.Member(&TiledRFPrjnSpec::send_border, "send_border", "",
             "number of units around edge of sending layer to not connect");
  reg.Member(&TiledRFPrjnSpec::send_adj_rfsz, "send_adj_rfsz", "",
             "adjust the total number of sending units by this amount in computing rfield size");
  reg.Member(&TiledRFPrjnSpec::send_adj_sndloc, "send_adj_sndloc", "",
             "adjust the total number of sending units by this amount in computing sending locations");
  reg.Member(&TiledRFPrjnSpec::rf_width_mult, "rf_width_mult", "",
             "multiplier factor on the receptive field width: 1.0 = exactly half overlap of RF's across groups.  Larger number = more overlap");
  // The members from here to rf_width are results of InitRFSizes, hence read-only: a value set by
  // hand would be lost at the next connect.
  reg.Member(&TiledRFPrjnSpec::ru_geo, "ru_geo", "READ_ONLY",
             "receiving unit geometry");
  reg.Member(&TiledRFPrjnSpec::recv_gp_ed, "recv_gp_ed", "READ_ONLY",
             "recv gp end (exclusive) of the connected receiving groups");
  reg.Member(&TiledRFPrjnSpec::recv_gp_ex_ed, "recv_gp_ex_ed", "READ_ONLY",
             "recv gp ex end (exclusive) of the excluded block");
  reg.Member(&TiledRFPrjnSpec::su_act_geom, "su_act_geom", "READ_ONLY",
             "sending actual (flat) geometry");
  reg.Member(&TiledRFPrjnSpec::n_recv_gps, "n_recv_gps", "READ_ONLY",
             "number of recv groups to connect");
  reg.Member(&TiledRFPrjnSpec::n_send_units, "n_send_units", "READ_ONLY",
             "number of sending units to connect");
  reg.Member(&TiledRFPrjnSpec::rf_ovlp, "rf_ovlp", "READ_ONLY",
             "ovlp = send / (ru_geo.x + 1) rounded");
  reg.Member(&TiledRFPrjnSpec::rf_move, "rf_move", "READ_ONLY",
             "how much to move sending rf per recv group");
  reg.Member(&TiledRFPrjnSpec::rf_width, "rf_width", "READ_ONLY",
             "width of the sending rf");
  reg.Method(&TiledRFPrjnSpec::Connect_impl, "Connect_impl", "CAT_Structure",
             "actually implements specific connection code", {"prjn"});
  // The default listed for init_wt repeats the one in the header's declaration; change both
  // together.
  reg.Method(&TiledRFPrjnSpec::ProbAddCons_impl, "ProbAddCons_impl", "CAT_Structure",
             "actual implementation: probabilistically add a proportion of new connections to replace those pruned previously, init_wt = initial weight value of new connection",
             {"prjn", "p_add_con", "init_wt"}, {"0.0f"});
  reg.Method(&TiledRFPrjnSpec::InitRFSizes, "InitRFSizes", "",
             "initialize sending receptive field sizes -- returns false if the projection cannot be made", {"prjn"});
  reg.Method(&TiledRFPrjnSpec::SelectRF, "SelectRF", "BUTTON",
             "compute the receptive field sizes for the given projection and show them", {"prjn"});
}
