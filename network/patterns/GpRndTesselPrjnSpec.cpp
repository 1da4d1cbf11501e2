/*
 * Picks sending groups for each selected receiving group from a list of offsets, then connects
 * each pair of groups fully, at random or as a mirror of existing connections. Connect_impl walks
 * the receiving groups twice through the same path, Connect_RecvGp and then Connect_Gps: the first
 * pass only counts the room needed, the second makes the connections. Both passes must select the
 * same pairs, or the room would not fit. The symmetric variants read connections made earlier, so
 * the order in which pairs are visited affects the result. MakeRectangle, MakeEllipse and SetPCon
 * edit the offset list that drives all this.
 */
#include "GpRndTesselPrjnSpec.h"

#include <algorithm>
#include <cmath>

#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit.h"
#include "UnitPtrList.h"
#include "int_Array.h"

#include <vector>

void GpRndTesselPrjnSpec::Initialize() {
  recv_gp_off.Set(0, 0);
  recv_gp_n.Set(-1, -1);
  recv_gp_skip.Set(1, 1);
  recv_gp_group.Set(1, 1);
  send_gp_scale.x = 1.0f;
  send_gp_scale.y = 1.0f;
  send_gp_border.Set(0, 0);
  wrap = true;
  def_p_con = 0.25f;
  sym_self = true;
  same_seed = false;
}

// Receiving groups in one block of recv_gp_group share a centre, because the integer division
// drops the position inside the block. With offset 1, block size 2, scale 1.5 and border 1,
// coordinates 5 and 6 both snap to 5, scale to 7.5, truncate to 7 and end at 8. Both components of
// recv_gp_group must be nonzero, as they are divisors.
void GpRndTesselPrjnSpec::GetCtrFmRecv(taVector2i& sctr, const taVector2i& ruc) {
  taVector2i c = ruc - recv_gp_off;
  c /= recv_gp_group;
  c *= recv_gp_group;
  c += recv_gp_off;
  taVector2f fc(c);
  fc *= send_gp_scale;
  sctr = fc;   // the toolkit's conversion: truncation
  sctr += send_gp_border;
}

void GpRndTesselPrjnSpec::GetCtrFmRecv_Script(taVector2i* sctr, taVector2i* ruc) {
  if (TestError(!sctr || !ruc, "GetCtrFmRecv", "sctr and ruc must both be given")) return;
  GetCtrFmRecv(*sctr, *ruc);
}

void GpRndTesselPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  // The seed has to be restored before the first shuffle for the pattern to repeat. The counting
  // pass draws nothing, since Connect_Gps returns before its random branches.
  if (same_seed) rndm_seed.OldSeed();
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  if (rlay->units.leaves == 0) return;
  if (TestWarning(!rlay->unit_groups, "Connect_impl", "requires recv layer to have unit groups!")) return;
  if (TestWarning(!slay->unit_groups, "Connect_impl", "requires send layer to have unit groups!")) return;
  taVector2i n = recv_gp_n;
  if (n.x == -1) n.x = rlay->gp_geom.x;
  if (n.y == -1) n.y = rlay->gp_geom.y;
  for (int pass = 0; pass < 2; ++pass) {
    const bool send_alloc = pass == 0;
    taVector2i ruc(0, 0);
    int rows = 0;
    // recv_gp_n limits the number of steps, not the coordinate: in a grid 8 wide, offset 1 and
    // skip 3 visit 1, 4 and 7, and a limit of 2 stops after 4. A coordinate skipped inside the
    // loop still uses up a step.
    for (ruc.y = recv_gp_off.y; ruc.y < rlay->gp_geom.y && rows < n.y; ruc.y += recv_gp_skip.y, ++rows) {
      int cols = 0;
      for (ruc.x = recv_gp_off.x; ruc.x < rlay->gp_geom.x && cols < n.x; ruc.x += recv_gp_skip.x, ++cols) {
        // a negative coordinate names no group, though its index may fall inside the grid
        if (ruc.x < 0 || ruc.y < 0) continue;
        const int rgpidx = ruc.y * rlay->gp_geom.x + ruc.x;
        if (rlay->UnitGpIdxIsValid(rgpidx)) Connect_RecvGp(rgpidx, ruc, prjn, send_alloc);
      }
    }
    if (send_alloc) {
      // The counts of the first pass become real room here, so this must come after all counting
      // and before the first connection.
      rlay->RecvConsPostAlloc(prjn);
      slay->SendConsPostAlloc(prjn);
    }
  }
}

// Takes the offsets in list order and connects each sending group at most once. In a layer 4
// groups wide, offsets -1 and 3 from centre 0 both wrap to group 3; the first element wins and its
// p_con applies. As the done list is local and rebuilt on each call, both passes drop the same
// duplicates.
void GpRndTesselPrjnSpec::Connect_RecvGp(int rgpidx, const taVector2i& ruc, Projection* prjn, bool send_alloc) {
  if (!prjn || !prjn->from.ptr()) return;
  Layer* slay = prjn->from.ptr();
  const taVector2i su_geo(slay->gp_geom.x, slay->gp_geom.y);
  taVector2i sctr(0, 0);
  GetCtrFmRecv(sctr, ruc);
  int_Array done;   // sending groups this receiving group has been connected with
  for (int i = 0; i < send_gp_offs.size; ++i) {
    GpTessEl* te = send_gp_offs.FastEl(i);
    taVector2i s = sctr + te->send_gp_off;
    if (wrap) s.Wrap(su_geo);
    else if (s.x < 0 || s.y < 0 || s.x >= su_geo.x || s.y >= su_geo.y) continue;
    const int sgpidx = s.y * su_geo.x + s.x;
    if (!slay->UnitGpIdxIsValid(sgpidx)) continue;
    if (done.FindEl(sgpidx) >= 0) continue;
    done.Add(sgpidx);
    Connect_Gps(rgpidx, sgpidx, te->p_con, prjn, send_alloc);
  }
}

// Pointer version for scripts, registered as Connect_RecvGp. It does not turn counts into room;
// Connect_impl does that between its two passes.
void GpRndTesselPrjnSpec::Connect_RecvGp_Script(int rgpidx, taVector2i* ruc, Projection* prjn, bool send_alloc) {
  if (TestError(!ruc, "Connect_RecvGp", "ruc must be given")) return;
  Connect_RecvGp(rgpidx, *ruc, prjn, send_alloc);
}

// The counting pass reserves room as for a full pair whatever p_con is, so a random share leaves
// some of it unused. The second pass picks the method, and the order of the tests matters: a
// negative p_con asks for mirroring only, and exactly 1 connects fully before the symmetric cases
// are tried, as a full pair within a layer is symmetric anyway.
void GpRndTesselPrjnSpec::Connect_Gps(int rgpidx, int sgpidx, float p_con, Projection* prjn, bool send_alloc) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const int n_r = rlay->un_geom.n;
  const int n_s = slay->un_geom.n;
  const bool same_lay = rlay == slay;
  const bool same_gp = same_lay && rgpidx == sgpidx;
  if (send_alloc) {
    for (int s = 0; s < n_s; ++s)
      if (Unit* su = slay->UnitAtUnGpIdx(s, sgpidx)) su->SendConsAllocInc(n_r, prjn);
    const int k = (p_con < 1.0f && same_gp) ? n_s + 2 : n_s;
    for (int r = 0; r < n_r; ++r)
      if (Unit* ru = rlay->UnitAtUnGpIdx(r, rgpidx)) ru->RecvConsAllocInc(k, prjn);
    return;
  }
  if (p_con < 0.0f) Connect_Gps_Sym(rgpidx, sgpidx, p_con, prjn);
  else if (p_con == 1.0f) Connect_Gps_Full(rgpidx, sgpidx, prjn);
  else if (same_gp && sym_self) Connect_Gps_SymSameGp(rgpidx, sgpidx, p_con, prjn);
  else if (same_lay && sym_self) Connect_Gps_SymSameLay(rgpidx, sgpidx, p_con, prjn);
  else Connect_Gps_Std(rgpidx, sgpidx, p_con, prjn);
}

void GpRndTesselPrjnSpec::Connect_Gps_Full(int rgpidx, int sgpidx, Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  std::vector<Unit*> sus;
  for (int r = 0; r < rlay->un_geom.n; ++r) {
    Unit* ru = rlay->UnitAtUnGpIdx(r, rgpidx);
    if (!ru) continue;
    sus.clear();
    for (int s = 0; s < slay->un_geom.n; ++s) {
      Unit* su = slay->UnitAtUnGpIdx(s, sgpidx);
      if (!su || (!self_con && su == ru)) continue;
      sus.push_back(su);
    }
    ru->ConnectFromAll(sus.data(), (int)sus.size(), prjn);
  }
}

void GpRndTesselPrjnSpec::Connect_Gps_Std(int rgpidx, int sgpidx, float p_con, Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const int n_s = slay->un_geom.n;
  const bool same_gp = rlay == slay && rgpidx == sgpidx;
  const int d = (same_gp && !self_con) ? 1 : 0;
  // Rounds to the nearest count: 30 senders at 0.25 give 7.5 and so 8, and 25 give 6. The limit
  // below means that even a p_con of 0 connects one sender.
  int n_send = (int)((float)(n_s - d) * p_con + 0.5f);
  if (n_send < 1) n_send = 1;
  UnitPtrList cands;
  std::vector<Unit*> sus;
  for (int r = 0; r < rlay->un_geom.n; ++r) {
    Unit* ru = rlay->UnitAtUnGpIdx(r, rgpidx);
    if (!ru) continue;
    cands.Reset();
    for (int s = 0; s < n_s; ++s) {
      Unit* su = slay->UnitAtUnGpIdx(s, sgpidx);
      if (!su || (!self_con && su == ru)) continue;
      cands.Link(su);
    }
    // a random share: every receiving unit draws its own senders
    cands.Permute(-1);
    // The target count comes from the group geometry, so missing units can leave fewer candidates
    // than that.
    const int n = std::min(n_send, cands.size);
    sus.clear();
    for (int j = 0; j < n; ++j) sus.push_back(cands.FastEl(j));
    ru->ConnectFromAll(sus.data(), n, prjn);
  }
}

// Makes a random symmetric pattern inside one group. Each unit draws about half its share, leaving
// out units that already chose it, and the closing loop adds the reverse of each connection. For
// 25 units at 0.25 without self_con, the share is 6 and each unit draws 3; with the mirrored ones
// a unit ends up with 6 on average.
void GpRndTesselPrjnSpec::Connect_Gps_SymSameGp(int rgpidx, int sgpidx, float p_con, Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  Network* net = rlay->own_net;
  TestWarning(p_con > 0.95f, "Connect_Gps_SymSameGp",
              "usually produces less than complete connectivity for high values of p_con in symmetric, self-connected layers using permute!");
  const int n_s = slay->un_geom.n;
  UnitPtrList ru_list;
  for (int r = 0; r < rlay->un_geom.n; ++r)
    if (Unit* ru = rlay->UnitAtUnGpIdx(r, rgpidx)) ru_list.Link(ru);
  // Later units find more partners excluded, so the shuffle keeps that disadvantage from following
  // the units' positions in the group.
  ru_list.Permute(-1);
  const int e = self_con ? 0 : 1;
  int n_send = (int)((float)(int)((float)(n_s - e) * p_con + 0.5f) * 0.5f);
  if (n_send < 1) n_send = 1;
  UnitPtrList cands;
  for (int i = 0; i < ru_list.size; ++i) {
    Unit* ru = ru_list.FastEl(i);
    cands.Reset();
    for (int s = 0; s < n_s; ++s) {
      Unit* su = slay->UnitAtUnGpIdx(s, sgpidx);
      if (!su || (!self_con && su == ru)) continue;
      // a unit that already chose ru is mirrored below
      RecvCons* scg = su->recv.FindPrjn(prjn);
      if (scg && scg->FindConFromIdx(ru) >= 0) continue;
      cands.Link(su);
    }
    cands.Permute(-1);
    const int n = std::min(n_send, cands.size);
    for (int j = 0; j < n; ++j) ru->ConnectFromCk(cands.FastEl(j), prjn, false, false, 0.0f);
  }
  // every unit also receives from each unit it sends to in this projection
  if (!net) return;
  // There is no group test here, unlike in Connect_Gps_SymSameLay, so connections this projection
  // already made from these units to other groups are mirrored as well.
  for (int r = 0; r < rlay->un_geom.n; ++r) {
    Unit* ru = rlay->UnitAtUnGpIdx(r, rgpidx);
    if (!ru) continue;
    SendCons* sg = ru->send.FindPrjn(prjn);
    if (!sg) continue;
    // The count is taken before the loop because connecting can lengthen sending groups, including
    // this one when a unit connects to itself.
    const int n = sg->size;
    for (int j = 0; j < n && j < sg->size; ++j) {
      Unit* v = sg->Un(j, net);
      if (!v || (!self_con && v == ru)) continue;
      ru->ConnectFromCk(v, prjn, false, false, 0.0f);
    }
  }
}

// Of two groups in the same layer, the pair visited first is drawn at random and the reverse pair
// copies it, so the later element's own p_con goes unused.
void GpRndTesselPrjnSpec::Connect_Gps_SymSameLay(int rgpidx, int sgpidx, float p_con, Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  Network* net = rlay->own_net;
  bool mirrored = false;
  // Unit 0 of the sending group serves as a quick probe. Its connections may come from some third
  // group, which is why the loop still counts matches before the pair is taken as mirrored.
  Unit* su0 = slay->UnitAtUnGpIdx(0, sgpidx);
  RecvCons* cg0 = su0 ? su0->recv.FindPrjn(prjn) : nullptr;
  if (net && cg0 && cg0->size > 0) {
    // the reverse pair was connected earlier: mirror it. Every sender found counts, made
    // now or made before, so an existing mirror never brings in extra random connections.
    int found = 0;
    for (int r = 0; r < rlay->un_geom.n; ++r) {
      Unit* ru = rlay->UnitAtUnGpIdx(r, rgpidx);
      if (!ru) continue;
      SendCons* sg = ru->send.FindPrjn(prjn);
      if (!sg) continue;
      const int n = sg->size;
      for (int j = 0; j < n && j < sg->size; ++j) {
        Unit* v = sg->Un(j, net);
        if (!v || v->UnitGpIdx() != sgpidx || (!self_con && v == ru)) continue;
        ++found;
        ru->ConnectFromCk(v, prjn, false, false, 0.0f);
      }
    }
    mirrored = found > 0;
  }
  if (!mirrored) Connect_Gps_Std(rgpidx, sgpidx, p_con, prjn);
}

// Mirrors only, and draws nothing at random. It looks through all sending groups of a unit that
// lead back into this layer, from other projections too, so one projection can be made the reverse
// of another that was connected before it. Without a self projection or with sym_self off it makes
// nothing. The size of the negative p_con does not matter.
void GpRndTesselPrjnSpec::Connect_Gps_Sym(int rgpidx, int sgpidx, float p_con, Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  if (prjn->from.ptr() != rlay || !sym_self) return;
  Network* net = rlay->own_net;
  if (!net) return;
  for (int r = 0; r < rlay->un_geom.n; ++r) {
    Unit* ru = rlay->UnitAtUnGpIdx(r, rgpidx);
    if (!ru) continue;
    for (int g = 0; g < ru->send.size; ++g) {
      SendCons* sg = ru->send.FastEl(g);
      if (!sg || !sg->prjn || sg->prjn->layer != rlay) continue;
      const int n = sg->size;
      for (int j = 0; j < n && j < sg->size; ++j) {
        Unit* v = sg->Un(j, net);
        if (!v || v->UnitGpIdx() != sgpidx || (!self_con && v == ru)) continue;
        ru->ConnectFromCk(v, prjn, false, false, 0.0f);
      }
    }
  }
}

// Replaces the current list. Width 3, height 2, left -1 and bottom 0 give x from -1 to 1 and y
// from 0 to 1, six elements in all; a size of zero leaves the list empty.
void GpRndTesselPrjnSpec::MakeRectangle(int width, int height, int left, int bottom) {
  send_gp_offs.Reset();
  for (int y = bottom; y < bottom + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      GpTessEl* te = send_gp_offs.New(1, nullptr, "(default name)");
      te->send_gp_off.Set(x, y);
      te->p_con = def_p_con;
    }
  }
  SigEmitUpdated();
}

// Replaces the list with the offsets inside an ellipse, edge included. A point belongs when its
// distances to the two foci add up to no more than the long axis. Half sizes 5 and 3 put the foci
// 4 from the centre: (0, 3) gives 5 + 5 = 10 and is in, (4, 2) gives about 10.25 and is out.
void GpRndTesselPrjnSpec::MakeEllipse(int half_width, int half_height, int ctr_x, int ctr_y) {
  send_gp_offs.Reset();
  const bool circle = half_width == half_height;
  const bool wide = half_width > half_height;
  const int lng = wide ? half_width : half_height;
  const int sht = wide ? half_height : half_width;
  const float c = std::sqrt((float)(lng * lng - sht * sht));
  const float f1x = wide ? (float)ctr_x - c : (float)ctr_x;
  const float f1y = wide ? (float)ctr_y : (float)ctr_y - c;
  const float f2x = wide ? (float)ctr_x + c : (float)ctr_x;
  const float f2y = wide ? (float)ctr_y : (float)ctr_y + c;
  for (int y = ctr_y - half_height; y <= ctr_y + half_height; ++y) {
    for (int x = ctr_x - half_width; x <= ctr_x + half_width; ++x) {
      bool inside;
      // Equal half sizes use whole numbers, so points exactly on the circle are not lost to
      // rounding.
      if (circle) {
        const int dx = x - ctr_x;
        const int dy = y - ctr_y;
        inside = half_width * half_width >= dx * dx + dy * dy;
      } else {
        const float d1 = std::hypot((float)x - f1x, (float)y - f1y);
        const float d2 = std::hypot((float)x - f2x, (float)y - f2y);
        inside = d1 + d2 <= 2.0f * (float)lng;
      }
      if (!inside) continue;
      GpTessEl* te = send_gp_offs.New(1, nullptr, "(default name)");
      te->send_gp_off.Set(x, y);
      te->p_con = def_p_con;
    }
  }
  SigEmitUpdated();
}

// Changes the elements from start up to but not including end; an end past the list is cut back,
// and a range with no elements changes nothing but still signals. Values are stored unchecked, and
// Connect_Gps gives a negative one and exactly 1 their own meaning.
void GpRndTesselPrjnSpec::SetPCon(float p_con, int start, int end) {
  if (TestError(start < 0, "SetPCon", "start must not be negative:", taString(start))) return;
  if (end == -1) end = send_gp_offs.size;
  else end = std::min(end, send_gp_offs.size);
  for (int i = start; i < end; ++i) send_gp_offs.FastEl(i)->p_con = p_con;
  SigEmitUpdated();
}

TA_TYPE_REG(GpRndTesselPrjnSpec, ProjectionSpec,
            "connects unit groups by a tessellation of sending-group offsets around a centre computed for each selected receiving group -- within each group pair fully, by a random share of the senders, or symmetrically in a layer projecting onto itself",
            "") {
  reg.Member(&GpRndTesselPrjnSpec::recv_gp_off, "recv_gp_off", "",
             "coordinate of the first receiving group to connect");
  reg.Member(&GpRndTesselPrjnSpec::recv_gp_n, "recv_gp_n", "",
             "number of receiving groups to connect in each dimension (-1 for all)");
  reg.Member(&GpRndTesselPrjnSpec::recv_gp_skip, "recv_gp_skip", "",
             "step between connected receiving groups (1 = every group, 2 = every other)");
  reg.Member(&GpRndTesselPrjnSpec::recv_gp_group, "recv_gp_group", "",
             "this many receiving groups share the same starting coordinate, giving a tile pattern");
  reg.Member(&GpRndTesselPrjnSpec::send_gp_scale, "send_gp_scale", "",
             "scale from receiving group coordinates to sending group coordinates");
  reg.Member(&GpRndTesselPrjnSpec::send_gp_border, "send_gp_border", "",
             "constant added to the scaled sending coordinates");
  reg.Member(&GpRndTesselPrjnSpec::send_gp_offs, "send_gp_offs", "",
             "the sending-group offsets from the centre computed for each receiving group, with their proportions of connectivity");
  reg.Member(&GpRndTesselPrjnSpec::wrap, "wrap", "",
             "wrap sending group coordinates around the sending layer (else clip)");
  reg.Member(&GpRndTesselPrjnSpec::def_p_con, "def_p_con", "",
             "probability given to elements created by MakeRectangle and MakeEllipse");
  reg.Member(&GpRndTesselPrjnSpec::sym_self, "sym_self", "",
             "in a projection of a layer onto itself, make the connections symmetric (senders = receivers)");
  reg.Member(&GpRndTesselPrjnSpec::same_seed, "same_seed", "",
             "use the same random seed at every connect (the same pattern each time)");
  reg.Member(&GpRndTesselPrjnSpec::rndm_seed, "rndm_seed", "HIDDEN", "the saved random seed");
  reg.Method(&GpRndTesselPrjnSpec::GetCtrFmRecv_Script, "GetCtrFmRecv", "",
             "get the sending group centre sctr for the receiving group coordinate ruc", {"sctr", "ruc"});
  reg.Method(&GpRndTesselPrjnSpec::Connect_RecvGp_Script, "Connect_RecvGp", "",
             "connect one receiving group with the sending groups of all tessellation elements (send_alloc: the counting pass)",
             {"rgpidx", "ruc", "prjn", "send_alloc"});
  reg.Method(&GpRndTesselPrjnSpec::MakeRectangle, "MakeRectangle", "BUTTON",
             "make a rectangular tesselation of sending group offsets (width x height, from left, bottom), each with def_p_con",
             {"width", "height", "left", "bottom"});
  reg.Method(&GpRndTesselPrjnSpec::MakeEllipse, "MakeEllipse", "BUTTON",
             "make an elliptical tesselation of sending group offsets around ctr_x, ctr_y, each with def_p_con",
             {"half_width", "half_height", "ctr_x", "ctr_y"});
  // The two defaults belong to the last parameters, start and end, so giving p_con alone sets
  // every element.
  reg.Method(&GpRndTesselPrjnSpec::SetPCon, "SetPCon", "BUTTON",
             "set p_con of the elements from start up to (not including) end (-1 = to the end)",
             {"p_con", "start", "end"}, {"0", "-1"});
}
