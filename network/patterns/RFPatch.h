#pragma once
// A receptive-field patch of rf_width sending units that moves rf_move sending units per
// receiving step, over the sending layer's flat coordinates: its first cell, the
// connections into one receiving unit, and the layer sizes that fit a given one. Shared by
// the projection specs that lay out such patches.

#include "taVector2f.h"
#include "taVector2i.h"

class Layer;
class PrjnBuilder;
class Unit;

namespace RFPatch {

// first cell of the patch of receiving step pos: centred on it and wrapped with wrap,
// otherwise kept inside the sending layer of size su_geo
taVector2i Start(const taVector2i& pos, const taVector2i& rf_width, const taVector2f& rf_move, bool wrap,
                 const taVector2i& su_geo);
// ru's senders in the patch cells at st, row by row, named to b (whose current receiver ru
// is); cells outside the layer are skipped without wrap
void Senders(PrjnBuilder& b, Unit* ru, Layer* slay, const taVector2i& st, const taVector2i& rf_width, bool wrap,
             const taVector2i& su_geo, bool self_con);
// the receiving and sending sizes that fit: from the sending size (recv_fm_send) or from the
// receiving size; step is rf_move truncated. True when the given size was consistent already
bool TargetGeom(bool recv_fm_send, int x, int y, const taVector2i& step, bool wrap, taVector2i& trg_recv,
                taVector2i& trg_send);

}  // namespace RFPatch
