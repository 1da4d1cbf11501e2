/*
 * Pairs receiving and sending units by index, one connection per pair. Connect_impl works on flat
 * unit order unless use_gp is set and one layer's remaining units fit into a single unit group of
 * the other; then ConnectRecvGp_impl or ConnectSendGp_impl repeats the pairing for each group. All
 * three collect their pairs in a PrjnBuilder and finish with Make. The group helpers serve derived
 * specs as well.
 */
#include "OneToOnePrjnSpec.h"

#include "Layer.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "Unit.h"

#include <algorithm>

void OneToOnePrjnSpec::Initialize() {
  n_conns = -1;
  recv_start = 0;
  send_start = 0;
  use_gp = false;
  self_con = true;
  SetUnique("self_con", true);
}

// A layer without unit groups counts as one group holding the whole flat geometry.
int OneToOnePrjnSpec::GpSize(const Layer* lay) {
  if (!lay) return 0;
  return lay->unit_groups ? lay->un_geom.n : lay->flat_geom.n;
}

int OneToOnePrjnSpec::GpCount(const Layer* lay) { return lay ? lay->gp_geom.n : 0; }

Unit* OneToOnePrjnSpec::GpUnit(const Layer* lay, int u, int g) {
  if (!lay || u < 0 || g < 0 || g >= GpCount(lay)) return nullptr;
  // Without unit groups g is just range checked, and u is a flat index.
  if (!lay->unit_groups) return lay->units.Leaf(u);
  if (u >= lay->un_geom.n) return nullptr;   // never spill into the next virtual group
  return lay->UnitAtUnGpIdx(u, g);
}

int OneToOnePrjnSpec::GpPairCount(const Layer* rlay, const Layer* slay) const {
  const int r_avail = GpCount(rlay) - recv_start;
  const int s_avail = GpCount(slay) - send_start;
  // a start at or past the last group leaves nothing to pair: forcing a pair there would
  // index groups that do not exist
  if (r_avail <= 0 || s_avail <= 0) return 0;
  // With 6 receiving groups, recv_start 2, 3 sending groups and n_conns -1, the limits are 4 and
  // 3, so 3 pairs result. The final max means that n_conns = 0 still pairs one group.
  int np = n_conns < 0 ? r_avail : n_conns;
  np = std::min({np, r_avail, s_avail});
  return std::max(np, 1);
}

void OneToOnePrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const int n_recv = rlay->units.leaves - recv_start;
  const int n_send = slay->units.leaves - send_start;
  if (n_recv <= 0 || n_send <= 0) return;
  if (use_gp) {
    // The receiving side is tried first, so when both layers qualify the pattern repeats over the
    // receiving groups. If neither fits, control falls through to the flat pairing below.
    if (rlay->unit_groups && GpSize(rlay) >= n_send) {
      ConnectRecvGp_impl(prjn);
      return;
    }
    if (slay->unit_groups && GpSize(slay) >= n_recv) {
      ConnectSendGp_impl(prjn);
      return;
    }
  }
  // A negative n_conns asks for all receivers, then the shorter side limits it: 10 receivers and 6
  // senders give 6 pairs. Zero makes no connections.
  int n = n_conns < 0 ? n_recv : n_conns;
  n = std::min({n, n_recv, n_send});
  PrjnBuilder b(prjn);
  for (int i = 0; i < n; ++i) {
    Unit* ru = rlay->units.Leaf(recv_start + i);
    Unit* su = slay->units.Leaf(send_start + i);
    if (!ru || !su) continue;   // a negative start names no unit
    if (!self_con && ru == su) continue;
    // Send names no receiver, so it has to follow the Recv of the unit it belongs to.
    b.Recv(ru, 1);
    b.Send(su);
  }
  b.Make();
}

void OneToOnePrjnSpec::ConnectRecvGp_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const int n_send = slay->units.leaves - send_start;
  // In this method recv_start is a position inside each receiving group, not an index into the
  // whole layer. Four senders and three receiving groups of four give 12 connections: three per
  // sender, one per receiver.
  const int n_recv = GpSize(rlay) - recv_start;
  int n = n_conns < 0 ? n_recv : n_conns;
  n = std::min({n, n_recv, n_send});
  if (n <= 0) return;
  const int n_gps = GpCount(rlay);
  // every sender is paired once per receiving group; its room is set before any of its
  // connections, also when group 0 has no unit at its position
  PrjnBuilder b(prjn);
  for (int i = 0; i < n; ++i) {
    if (Unit* su = slay->units.Leaf(send_start + i)) b.SendRoom(su, n_gps);
  }
  for (int g = 0; g < n_gps; ++g) {
    for (int i = 0; i < n; ++i) {
      Unit* ru = GpUnit(rlay, recv_start + i, g);
      Unit* su = slay->units.Leaf(send_start + i);
      if (!ru || !su) continue;
      if (!self_con && ru == su) continue;
      b.Recv(ru, 1);
      b.Send(su);
    }
  }
  b.Make();
}

void OneToOnePrjnSpec::ConnectSendGp_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const int n_recv = rlay->units.leaves - recv_start;
  // Likewise, send_start is applied within each sending group.
  const int n_send = GpSize(slay) - send_start;
  int n = n_conns < 0 ? n_recv : n_conns;
  n = std::min({n, n_recv, n_send});
  if (n <= 0) return;
  const int n_gps = GpCount(slay);
  // the mirror of ConnectRecvGp_impl: each receiver gets one connection per sending group
  PrjnBuilder b(prjn);
  for (int i = 0; i < n; ++i) {
    if (Unit* ru = rlay->units.Leaf(recv_start + i)) b.RecvRoom(ru, n_gps);
  }
  for (int g = 0; g < n_gps; ++g) {
    for (int i = 0; i < n; ++i) {
      Unit* ru = rlay->units.Leaf(recv_start + i);
      Unit* su = GpUnit(slay, send_start + i, g);
      if (!ru || !su) continue;
      if (!self_con && ru == su) continue;
      // A sending unit belongs to one group and one position i, so it is paired at most once and
      // needs room for one connection.
      b.SendRoom(su, 1);
      b.Pair(ru, su);
    }
  }
  b.Make();
}

TA_TYPE_REG(OneToOnePrjnSpec, ProjectionSpec, "one-to-one connectivity (1st unit to 1st unit, etc)", "") {
  reg.Member(&OneToOnePrjnSpec::n_conns, "n_conns", "",
             "number of connections (unit pairs) to make; -1 for as many as fit in both layers");
  reg.Member(&OneToOnePrjnSpec::recv_start, "recv_start", "", "starting unit index for recv connections");
  reg.Member(&OneToOnePrjnSpec::send_start, "send_start", "", "starting unit index for sender connections");
  reg.Member(&OneToOnePrjnSpec::use_gp, "use_gp", "",
             "if unit groups are present in the recv or sender layer, and the other layer fits within one unit group, then connectivity will be replicated for across groups in that layer");
  reg.Method(&OneToOnePrjnSpec::ConnectRecvGp_impl, "ConnectRecvGp_impl", "", "recv is using groups", {"prjn"});
  reg.Method(&OneToOnePrjnSpec::ConnectSendGp_impl, "ConnectSendGp_impl", "", "send is using groups", {"prjn"});
}
