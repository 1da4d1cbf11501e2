#include "TesselPrjnSpec.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "BaseCons.h"
#include "Layer.h"
#include "Network.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"

namespace {
// the sending unit at a position an element reaches: wrapped into the layer or, without wrap,
// none outside it. The table holds the layer's units by position, looked up once.
class SenderTable {
 public:
  SenderTable(Layer* slay, bool wrap) : slay_(slay), wrap_(wrap), gx_(slay->flat_geom.x), gy_(slay->flat_geom.y) {
    if (gx_ <= 0 || gy_ <= 0) return;
    Network* net = slay->own_net;
    const int n_flat = net ? net->units_flat.size : 0;
    units_.resize((size_t)gx_ * gy_);
    fis_.resize(units_.size());
    for (int y = 0; y < gy_; ++y) {
      for (int x = 0; x < gx_; ++x) {
        Unit* u = slay->UnitAtCoord(x, y);
        const size_t k = (size_t)y * gx_ + x;
        units_[k] = u;
        fis_[k] = u ? u->flat_idx : 0;
        if (u && (u->flat_idx <= 0 || u->flat_idx >= n_flat)) by_index_ = false;
      }
    }
  }
  Unit* At(int x, int y) const {
    if (!Place(x, y, gx_, gy_, wrap_)) return nullptr;
    if (x >= 0 && y >= 0 && x < gx_ && y < gy_) return units_[(size_t)y * gx_ + x];
    return slay_->UnitAtCoord(x, y);   // a grid of no width: the layer decides
  }
  // the flat index of the unit there (0: none), when the whole layer is in the table
  bool ByIndex() const { return by_index_ && gx_ > 0 && gy_ > 0; }
  int FiAt(int x, int y) const {
    if (!Place(x, y, gx_, gy_, wrap_)) return 0;
    return fis_[(size_t)y * gx_ + x];
  }
  // the same without a table
  static Unit* Lookup(Layer* slay, bool wrap, int x, int y) {
    return Place(x, y, slay->flat_geom.x, slay->flat_geom.y, wrap) ? slay->UnitAtCoord(x, y) : nullptr;
  }

 private:
  Layer* slay_;
  bool wrap_;
  int gx_, gy_;
  bool by_index_ = true;
  std::vector<Unit*> units_;
  std::vector<int> fis_;
  // wraps (x, y) into a gx by gy grid, or says whether it lies inside (a side of no width
  // counts as one place): taVector2i's Wrap and Clip
  static bool Place(int& x, int& y, int gx, int gy, bool wrap) {
    if (wrap) {
      if (gx > 0 && (x %= gx) < 0) x += gx;
      if (gy > 0 && (y %= gy) < 0) y += gy;
      return true;
    }
    return x >= 0 && y >= 0 && x <= (gx > 0 ? gx - 1 : 0) && y <= (gy > 0 ? gy - 1 : 0);
  }
};
}  // namespace

void TesselPrjnSpec::Initialize() {
  recv_n.SetXY(-1, -1);
  recv_skip.SetXY(1, 1);
  recv_group.SetXY(1, 1);
  wrap = true;
  send_scale.SetXY(1.0f, 1.0f);
  send_offs.SetBaseType(TessEl::StatTypeDef());
}

void TesselPrjnSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (recv_skip.x < 1) recv_skip.x = 1;
  if (recv_skip.y < 1) recv_skip.y = 1;
  if (recv_group.x < 1) recv_group.x = 1;
  if (recv_group.y < 1) recv_group.y = 1;
}

void TesselPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  // an empty sending layer got no groups from PreConnect; allocating would make them
  if (rlay->units.leaves == 0 || slay->units.leaves == 0) return;
  const taVector2i& geo = rlay->flat_geom;
  taVector2i rn = recv_n;
  if (rn.x < 0) rn.x = geo.x;
  if (rn.y < 0) rn.y = geo.y;
  // a script can set the steps without the after-edit update: a step of 0 would never end
  const taVector2i skip = recv_skip.Max(taVector2i(1));
  // every element gets a slot, whether it finds a sender or not; wrapped offsets can reach the
  // same sender twice (one connection, but room for both on the sending side)
  const SenderTable at(slay, wrap);
  const bool by_index = at.ByIndex();
  std::vector<taVector2i> offs;
  for (TessEl* el : send_offs) offs.push_back(el->send_off);
  PrjnBuilder b(prjn);
  int ny = 0;
  for (int y = recv_off.y; y < geo.y && ny < rn.y; y += skip.y, ++ny) {
    int nx = 0;
    for (int x = recv_off.x; x < geo.x && nx < rn.x; x += skip.x, ++nx) {
      Unit* ru = rlay->UnitAtCoord(x, y);
      if (!ru) continue;
      b.Recv(ru, send_offs.size);
      taVector2i ctr;
      GetCtrFmRecv(ctr, taVector2i(x, y));
      if (by_index) {
        const int rfi = ru->flat_idx;
        for (const taVector2i& off : offs) {
          const int fi = at.FiAt(off.x + ctr.x, off.y + ctr.y);
          if (fi && (self_con || fi != rfi)) b.SendOnceFi(fi);
        }
        continue;
      }
      for (const taVector2i& off : offs) {
        Unit* su = at.At(off.x + ctr.x, off.y + ctr.y);
        if (su && (self_con || su != ru)) b.SendOnce(su);
      }
    }
  }
  b.Make();
}

void TesselPrjnSpec::GetCtrFmRecv(taVector2i& sctr, taVector2i ruc) {
  const taVector2i grp = recv_group.Max(taVector2i(1));
  ruc -= recv_off;
  ruc /= grp;
  ruc *= grp;
  ruc += recv_off;
  taVector2f fc(ruc);
  fc *= send_scale;
  fc += send_off;
  sctr = fc;   // truncates toward 0
}

Unit* TesselPrjnSpec::ElSender(const TessEl* el, const taVector2i& ctr, Layer* slay, Unit* ru) const {
  Unit* su = SenderTable::Lookup(slay, wrap, el->send_off.x + ctr.x, el->send_off.y + ctr.y);
  if (!su || (!self_con && su == ru)) return nullptr;
  return su;
}

void TesselPrjnSpec::Connect_RecvUnit(Unit* ru, const taVector2i& ruc, Projection* prjn, bool send_alloc) {
  if (!ru || !prjn || !prjn->from.ptr()) return;
  Layer* slay = prjn->from.ptr();
  // every element gets a slot, whether it finds a sender or not
  if (!send_alloc) ru->RecvConsPreAlloc(send_offs.size, prjn);
  taVector2i ctr;
  GetCtrFmRecv(ctr, ruc);
  for (TessEl* el : send_offs) {
    Unit* su = ElSender(el, ctr, slay, ru);
    if (!su) continue;
    if (send_alloc) ru->ConnectFrom(su, prjn, true);
    else ru->ConnectFromCk(su, prjn);   // wrapped offsets can reach the same sender twice
  }
}

void TesselPrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  inherited::C_Init_Weights(prjn, cg, ru);
  if (!prjn || !cg || !ru || !prjn->layer || !prjn->from.ptr() || cg->size == 0) return;
  Network* net = prjn->layer->own_net;
  if (!net) return;
  // Each element's weight goes onto the connection that element made, found by its sender:
  // matching by index would shift the weights of every element after one that made no
  // connection (clipped, no unit there, self, or a sender reached twice).
  taVector2i ruc;
  prjn->layer->UnitLogPos(ru, ruc);
  taVector2i ctr;
  GetCtrFmRecv(ctr, ruc);
  Layer* slay = prjn->from.ptr();
  std::vector<char> done(cg->size, 0);
  int next = 0;   // connections were made in element order: the usual match is the next one
  for (TessEl* el : send_offs) {
    Unit* su = ElSender(el, ctr, slay, ru);
    if (!su) continue;
    int k;
    if (next < cg->size && cg->Un(next, net) == su) k = next++;
    else k = cg->FindConFromIdx(su);
    if (k < 0 || done[k]) continue;   // the first element to reach a sender owns its weight
    done[k] = 1;
    cg->Cn(k, BaseCons::WT, net) = el->wt_val;
  }
}

void TesselPrjnSpec::GetCtrFmRecv_Script(taVector2i* sctr, taVector2i* ruc) {
  if (TestError(!sctr || !ruc, "GetCtrFmRecv", "sctr and ruc must both be given")) return;
  GetCtrFmRecv(*sctr, *ruc);
}

void TesselPrjnSpec::Connect_RecvUnit_Script(Unit* ru_u, taVector2i* ruc, Projection* prjn, bool send_alloc) {
  if (TestError(!ru_u || !ruc || !prjn, "Connect_RecvUnit", "ru_u, ruc and prjn must all be given")) return;
  Connect_RecvUnit(ru_u, *ruc, prjn, send_alloc);
}

void TesselPrjnSpec::MakeEllipse(int half_width, int half_height, int ctr_x, int ctr_y) {
  char buf[256];
  std::snprintf(buf, sizeof(buf), "MakeEllipse( half_width=%d, half_height=%d, ctr_x=%d, ctr_y=%d)", half_width,
                half_height, ctr_x, ctr_y);
  last_make_cmd = buf;
  SigEmitUpdated();
  send_offs.Reset();
  const bool circle = half_width == half_height;
  const int a = half_width > half_height ? half_width : half_height;
  const int b = half_width > half_height ? half_height : half_width;
  const float fdist = std::sqrt((float)(a * a - b * b));
  taVector2f f1((float)ctr_x, (float)ctr_y);
  taVector2f f2((float)ctr_x, (float)ctr_y);
  if (half_width > half_height) {
    f1.x -= fdist;
    f2.x += fdist;
  } else {
    f1.y -= fdist;
    f2.y += fdist;
  }
  const float max_sum = 2.0f * (float)a;
  for (int y = ctr_y - half_height; y <= ctr_y + half_height; ++y) {
    for (int x = ctr_x - half_width; x <= ctr_x + half_width; ++x) {
      bool inside;
      if (circle) {
        const int dx = x - ctr_x, dy = y - ctr_y;
        inside = dx * dx + dy * dy <= half_width * half_width;
      } else {
        const taVector2f p((float)x, (float)y);
        inside = p.Dist(f1) + p.Dist(f2) <= max_sum;
      }
      if (!inside) continue;
      TessEl* el = send_offs.New(1);
      el->send_off.SetXY(x, y);
      el->wt_val = 1.0f;
    }
  }
}

void TesselPrjnSpec::MakeRectangle(int width, int height, int left, int bottom) {
  char buf[256];
  std::snprintf(buf, sizeof(buf), "MakeRectangle(width=%d, height=%d, left=%d, bottom=%d)", width, height, left,
                bottom);
  last_make_cmd = buf;
  SigEmitUpdated();
  send_offs.Reset();
  for (int y = bottom; y < bottom + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      TessEl* el = send_offs.New(1);
      el->send_off.SetXY(x, y);
    }
  }
}

void TesselPrjnSpec::WeightsFromDist(float scale) {
  char buf[128];
  std::snprintf(buf, sizeof(buf), "WeightsFromDist(scale=%g)", (double)scale);
  last_weights_cmd = buf;
  SigEmitUpdated();
  const taVector2i zero(0, 0);
  for (TessEl* el : send_offs) {
    const float d = el->send_off.Dist(zero);
    // the centre has no distance to divide by: it gets the weight of the nearest ring (d = 1)
    el->wt_val = d > 0.0f ? (1.0f / d) * scale : scale;
  }
}

void TesselPrjnSpec::WeightsFromGausDist(float scale, float sigma) {
  char buf[128];
  std::snprintf(buf, sizeof(buf), "WeightsFromGausDist(scale=%g, sigma=%g)", (double)scale, (double)sigma);
  last_weights_cmd = buf;
  SigEmitUpdated();
  const taVector2i zero(0, 0);
  for (TessEl* el : send_offs) {
    const float d = el->send_off.Dist(zero);
    // the distance itself, not its square, as stored patterns were made this way
    el->wt_val = (float)(scale * std::exp(-0.5 * (double)d / (double)(sigma * sigma)));
  }
}

TA_TYPE_REG(TesselPrjnSpec, ProjectionSpec, "arbitrary tesselations (repeating patterns) of connectivity", "") {
  reg.Member(&TesselPrjnSpec::recv_off, "recv_off", "CAT_Structure",
             "offset in receiving layer for where to start connecting -- can leave some unconnected units around the edges");
  reg.Member(&TesselPrjnSpec::recv_n, "recv_n", "CAT_Structure",
             "number of receiving units to connect in each dimension (-1 for all)");
  reg.Member(&TesselPrjnSpec::recv_skip, "recv_skip", "MIN_1 CAT_Structure",
             "increment for recv units in each dimension -- 1 = connect all units; 2 = skip every other unit, etc");
  reg.Member(&TesselPrjnSpec::recv_group, "recv_group", "MIN_1 CAT_Structure",
             "group together this many units under the same starting coord, resulting in a tile pattern");
  reg.Member(&TesselPrjnSpec::wrap, "wrap", "CAT_Structure",
             "whether to wrap coordinates around (else clip) -- Any clipping will affect the ability to initialize weight patterns properly, so it is best to avoid that.");
  reg.Member(&TesselPrjnSpec::send_scale, "send_scale", "CAT_Structure",
             "scale to apply to transform receiving unit coords into sending unit coords (can be used to compensate for different layer sizes)");
  reg.Member(&TesselPrjnSpec::send_off, "send_off", "AKA_send_border CAT_Structure",
             "constant offset to add to sending offsets relative to the position of the receiving unit -- this just adds a constant to the specific send_offs");
  reg.Member(&TesselPrjnSpec::send_offs, "send_offs", "CAT_Structure",
             "offsets of the sending units (relative to the projected centre of the receiving unit) and the weight each connection gets");
  reg.Member(&TesselPrjnSpec::last_make_cmd, "last_make_cmd", "READ_ONLY SHOW CAT_Structure",
             "last Make.. command that was run (if blank, none or it was done manually) -- put here as a reminder of what was done");
  reg.Member(&TesselPrjnSpec::last_weights_cmd, "last_weights_cmd", "READ_ONLY SHOW CAT_Structure",
             "last Weights.. command that was run (if blank, none or it was done manually) -- put here as a reminder of what was done");

  reg.Method(&TesselPrjnSpec::GetCtrFmRecv_Script, "GetCtrFmRecv", "CAT_Structure",
             "get center of sender coords from receiving coords", {"sctr", "ruc"});
  reg.Method(&TesselPrjnSpec::Connect_RecvUnit_Script, "Connect_RecvUnit", "CAT_Structure",
             "connects one recv unit to all senders", {"ru_u", "ruc", "prjn", "send_alloc"});
  reg.Method(&TesselPrjnSpec::MakeEllipse, "MakeEllipse", "BUTTON MENU_SEP_BEFORE CAT_Structure",
             "make a connection pattern in the form of an elipse: center is located at ctr_x,y and extends half_width and half_height therefrom",
             {"half_width", "half_height", "ctr_x", "ctr_y"});
  reg.Method(&TesselPrjnSpec::MakeRectangle, "MakeRectangle", "BUTTON CAT_Structure",
             "make a connection pattern in the form of a rectangle starting at left, bottom coordinate and going right and up by width, height",
             {"width", "height", "left", "bottom"});
  reg.Method(&TesselPrjnSpec::WeightsFromDist, "WeightsFromDist", "BUTTON CAT_Structure",
             "assign weights as a linear function of sender distance", {"scale"});
  reg.Method(&TesselPrjnSpec::WeightsFromGausDist, "WeightsFromGausDist", "BUTTON CAT_Structure",
             "assign weights as a Gaussian function of sender distance", {"scale", "sigma"});
}
