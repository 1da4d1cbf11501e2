/*
 * Geometry helpers for patterns that give each receiver a rectangular patch of senders. Start
 * places the patch, Senders names its units to a PrjnBuilder whose current run must already be
 * ru's, and TargetGeom matches coordinates for tilings.
 */
#include "RFPatch.h"

#include <cmath>

#include "Layer.h"
#include "PrjnBuilder.h"
#include "Unit.h"

namespace RFPatch {

taVector2i Start(const taVector2i& pos, const taVector2i& rf_width, const taVector2f& rf_move, bool wrap,
                 const taVector2i& su_geo) {
  taVector2i st((int)std::floor((float)pos.x * rf_move.x), (int)std::floor((float)pos.y * rf_move.y));
  if (wrap) {
    st -= rf_width / 2;
    st.Wrap(su_geo);
  } else {
    st.Clip(su_geo);
    // With 10 senders across, a start of 7 and width 4 moves back to 6. A patch wider than the
    // layer gets a negative start, and Senders skips the positions outside.
    if (st.x + rf_width.x > su_geo.x) st.x = su_geo.x - rf_width.x;
    if (st.y + rf_width.y > su_geo.y) st.y = su_geo.y - rf_width.y;
  }
  return st;
}

void Senders(PrjnBuilder& b, Unit* ru, Layer* slay, const taVector2i& st, const taVector2i& rf_width, bool wrap,
             const taVector2i& su_geo, bool self_con) {
  for (int oy = 0; oy < rf_width.y; ++oy) {
    for (int ox = 0; ox < rf_width.x; ++ox) {
      taVector2i pos(st.x + ox, st.y + oy);
      if (wrap) pos.Wrap(su_geo);
      else if (pos.x < 0 || pos.y < 0 || pos.x >= su_geo.x || pos.y >= su_geo.y) continue;
      Unit* su = slay->UnitAtCoord(pos);
      if (!su || (!self_con && su == ru)) continue;
      b.Send(su);
    }
  }
}

// Maps there and back and accepts only an exact return. Unwrapped with step 2, sender 4 gives
// receiver 1 and returns to 4, but 5 also returns to 4 and fails. Sender 0 passes with receiver
// -1, so true does not imply in range; steps must be nonzero.
bool TargetGeom(bool recv_fm_send, int x, int y, const taVector2i& step, bool wrap, taVector2i& trg_recv,
                taVector2i& trg_send) {
  auto recv_of = [&](const taVector2i& s) { return wrap ? s / step : s / step - 1; };
  auto send_of = [&](const taVector2i& r) { return wrap ? r * step : (r + 1) * step; };
  if (recv_fm_send) {
    trg_send.Set(x, y);
    trg_recv = recv_of(trg_send);
    trg_send = send_of(trg_recv);
    return trg_send.x == x && trg_send.y == y;
  }
  trg_recv.Set(x, y);
  trg_send = send_of(trg_recv);
  trg_recv = recv_of(trg_send);
  return trg_recv.x == x && trg_recv.y == y;
}

}  // namespace RFPatch
