/*
 * Connects each receiving unit to a window of sending units placed by the unit's flat coordinate,
 * with weights that fall off from the window's middle. Connect_impl hands receivers and their
 * senders to a PrjnBuilder, whose Make call ends the job. C_Init_Weights then works on one
 * receiving group at a time and relies on the sender order that RFPatch::Senders produced. The two
 * target methods connect nothing; they compute matching layer sizes into trg_recv_geom and
 * trg_send_geom.
 */
#include "GaussRFPrjnSpec.h"

#include <cmath>

#include "BaseCons.h"
#include "Layer.h"
#include "Network.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "RecvCons.h"
#include "RFPatch.h"
#include "Unit.h"

// With a width of 6 and a move of 3, the windows of neighbouring receivers share half their
// senders.
void GaussRFPrjnSpec::Initialize() {
  init_wts = true;
  rf_width.Set(6, 6);
  rf_move.x = 3.0f;
  rf_move.y = 3.0f;
  gauss_sigma = 1.0f;
  wrap = false;
  trg_recv_geom.Set(0, 0);
  trg_send_geom.Set(0, 0);
}

void GaussRFPrjnSpec::Copy_(const GaussRFPrjnSpec& cp) {
  rf_width = cp.rf_width;
  rf_move = cp.rf_move;
  gauss_sigma = cp.gauss_sigma;
  wrap = cp.wrap;
  trg_recv_geom = cp.trg_recv_geom;
  trg_send_geom = cp.trg_send_geom;
}

taVector2i GaussRFPrjnSpec::WindowStart(int x, int y, const taVector2i& su_geo) const {
  return RFPatch::Start(taVector2i(x, y), rf_width, rf_move, wrap, su_geo);
}

void GaussRFPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  if (rlay->units.leaves == 0) return;
  const taVector2i ru_geo(rlay->flat_geom.x, rlay->flat_geom.y);
  const taVector2i su_geo(slay->flat_geom.x, slay->flat_geom.y);
  const int n_cons = rf_width.x * rf_width.y;
  PrjnBuilder b(prjn);
  for (int y = 0; y < ru_geo.y; ++y) {
    for (int x = 0; x < ru_geo.x; ++x) {
      Unit* ru = rlay->UnitAtCoord(x, y);
      if (!ru) continue;
      // The window size is the most senders a receiver can get. Positions that Senders leaves out
      // make the group smaller, which C_Init_Weights detects by comparing cg->size with the same
      // product.
      b.Recv(ru, n_cons);
      RFPatch::Senders(b, ru, slay, WindowStart(x, y, su_geo), rf_width, wrap, su_geo, self_con);
    }
  }
  b.Make();
}

void GaussRFPrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  // The base class runs first so that the gaussian overwrites its weights; a connection skipped
  // below keeps the base value.
  ProjectionSpec::C_Init_Weights(prjn, cg, ru);
  if (!prjn || !cg || !prjn->layer || !prjn->from.ptr() || rf_width.x <= 0) return;
  Network* net = prjn->layer->own_net;
  const taVector2i half = rf_width / 2;
  float cx = (float)half.x;
  float cy = (float)half.y;
  // When both sizes are even the middle lies between units: a 6 by 6 window has positions 0 to 5
  // and its centre at 2.5. Integer halving already gives the middle of an odd size, 2 for a width
  // of 5.
  if (half.x * 2 == rf_width.x && half.y * 2 == rf_width.y) {
    cx -= 0.5f;
    cy -= 0.5f;
  }
  const double sig_sq = (double)gauss_sigma * (double)gauss_sigma;
  // a full window lists its senders in window order; when positions were left out (the
  // unit itself, missing units) the index no longer is the position, so it is recomputed
  // from where the sender sits relative to the window
  const bool full_window = cg->size == rf_width.x * rf_width.y;
  Layer* slay = prjn->from.ptr();
  const taVector2i su_geo(slay->flat_geom.x, slay->flat_geom.y);
  taVector2i st(0, 0);
  if (!full_window) {
    taVector2i rpos(0, 0);
    prjn->layer->UnitLogPos(ru, rpos);
    st = WindowStart(rpos.x, rpos.y, su_geo);
  }
  for (int i = 0; i < cg->size; ++i) {
    int x, y;
    if (full_window) {
      x = i % rf_width.x;
      y = i / rf_width.x;
    } else {
      Unit* su = cg->Un(i, net);
      if (!su) continue;
      taVector2i off(0, 0);
      slay->UnitLogPos(su, off);
      off -= st;
      // A window across the edge has senders with coordinates below its origin: in a layer 10 wide
      // with origin 8, sender 1 gives -7, which wraps to position 3.
      if (wrap) off.Wrap(su_geo);
      x = off.x;
      y = off.y;
    }
    const double dx = (double)x - cx;
    const double dy = (double)y - cy;
    // With gauss_sigma 1 and a 6 by 6 window, position (2, 2) is half a unit off both ways, so the
    // exponent is -0.25 and the weight about 0.78; the corner (0, 0) gets about 0.002.
    const double arg = (-0.5 * (dy * dy + dx * dx)) / sig_sq;
    cg->Cn(i, BaseCons::WT, net) = std::exp((float)arg);
  }
}

// Returns true when the move is unusable, so callers stop on true. A move of 0.8 truncates to 0
// and is refused; 3.7 counts as 3.
bool GaussRFPrjnSpec::CheckMove(const char* fun, taVector2i& step) const {
  step = rf_move;   // the toolkit's conversion: truncation
  return TestError(step.x == 0 || step.y == 0, fun, "rf_move must not be less than 1 in x or y:",
                   rf_move.GetStr());
}

bool GaussRFPrjnSpec::TrgRecvFmSend(int send_x, int send_y) {
  taVector2i step(0, 0);
  if (CheckMove("TrgRecvFmSend", step)) return false;
  const bool ok = RFPatch::TargetGeom(true, send_x, send_y, step, wrap, trg_recv_geom, trg_send_geom);
  // The signal goes out even when ok is false, since TargetGeom has been given the target fields
  // to write; a refused move returns earlier and leaves them alone.
  SigEmitUpdated();
  return ok;
}

bool GaussRFPrjnSpec::TrgSendFmRecv(int recv_x, int recv_y) {
  taVector2i step(0, 0);
  if (CheckMove("TrgSendFmRecv", step)) return false;
  const bool ok = RFPatch::TargetGeom(false, recv_x, recv_y, step, wrap, trg_recv_geom, trg_send_geom);
  SigEmitUpdated();
  return ok;
}

TA_TYPE_REG(GaussRFPrjnSpec, ProjectionSpec,
            "a simple receptive-field (RF) projection spec with gaussian weight values over a receptive-field window onto the sending layer that moves as a function of the receiving unit's position (like TesselPrjnSpec and other RF prjn specs, but does NOT use unit groups) -- useful for reducing larger layers to smaller ones for example",
            "") {
  reg.Member(&GaussRFPrjnSpec::rf_width, "rf_width", "",
             "size of the receptive field -- should be an even number");
  reg.Member(&GaussRFPrjnSpec::rf_move, "rf_move", "",
             "how far the field moves in sending coordinates per receiving unit step (typically half of rf_width)");
  reg.Member(&GaussRFPrjnSpec::gauss_sigma, "gauss_sigma", "CONDEDIT_ON_init_wts",
             "gaussian width of the initial weights, in sending units");
  reg.Member(&GaussRFPrjnSpec::wrap, "wrap", "",
             "wrap-around: the field is centred on the moved position and wraps around the sending layer's edges");
  reg.Member(&GaussRFPrjnSpec::trg_recv_geom, "trg_recv_geom", "READ_ONLY SHOW",
             "target receiving geometry, written by the two target buttons");
  reg.Member(&GaussRFPrjnSpec::trg_send_geom, "trg_send_geom", "READ_ONLY SHOW",
             "target sending geometry, written by the two target buttons");
  reg.Method(&GaussRFPrjnSpec::TrgRecvFmSend, "TrgRecvFmSend", "BUTTON",
             "compute the target receiving geometry from the given sending geometry -- sets trg_recv_geom and trg_send_geom (the sending geometry made a consistent multiple of rf_move) and returns true when the given geometry was already consistent",
             {"send_x", "send_y"});
  reg.Method(&GaussRFPrjnSpec::TrgSendFmRecv, "TrgSendFmRecv", "BUTTON",
             "compute the target sending geometry from the given receiving geometry -- sets trg_send_geom and trg_recv_geom and returns true when the given geometry was already consistent",
             {"recv_x", "recv_y"});
}
