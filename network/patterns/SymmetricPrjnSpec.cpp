#include "SymmetricPrjnSpec.h"

#include "BaseCons.h"
#include "Layer.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit.h"

namespace {
// su receives from ru through a projection from ru_lay other than prjn itself. On a self
// projection prjn's own new connections would otherwise count as mirror pairs that the
// pre-allocation did not count; between two layers the test equals FindRecipRecvCon.
bool IsMirrorPair(Unit* su, Unit* ru, Layer* ru_lay, Projection* prjn) {
  if (su->own_lay() != ru_lay) {
    int idx = -1;
    return BaseCons::FindRecipRecvCon(idx, su, ru, ru_lay) != nullptr;
  }
  for (int g = 0; g < su->recv.size; ++g) {
    RecvCons* cg = su->recv.FastEl(g);
    if (cg->prjn == prjn || !cg->prjn || cg->prjn->from.ptr() != ru_lay) continue;
    if (cg->FindConFromIdx(ru) >= 0) return true;
  }
  return false;
}

bool IsMirrorPairSend(Unit* ru, Unit* su, Layer* su_lay, Projection* prjn) {
  if (ru->own_lay() != su_lay) {
    int idx = -1;
    return BaseCons::FindRecipSendCon(idx, ru, su, su_lay) != nullptr;
  }
  for (int g = 0; g < ru->send.size; ++g) {
    SendCons* cg = ru->send.FastEl(g);
    if (cg->prjn == prjn || !cg->prjn || cg->prjn->layer != su_lay) continue;
    if (cg->FindConFromIdx(su) >= 0) return true;
  }
  return false;
}
}  // namespace

void SymmetricPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  FOREACH_LEAF(Unit, ru, rlay->units) {
    int cnt = 0;
    FOREACH_LEAF(Unit, su, slay->units) {
      if (IsMirrorPair(su, ru, rlay, prjn)) ++cnt;
    }
    ru->RecvConsPreAlloc(cnt, prjn);
  }
  FOREACH_LEAF(Unit, snd, slay->units) {
    int cnt = 0;
    FOREACH_LEAF(Unit, rcv, rlay->units) {
      if (IsMirrorPairSend(rcv, snd, slay, prjn)) ++cnt;
    }
    snd->SendConsPreAlloc(cnt, prjn);
  }
  int n_made = 0;
  FOREACH_LEAF(Unit, cru, rlay->units) {
    FOREACH_LEAF(Unit, csu, slay->units) {
      if (IsMirrorPair(csu, cru, rlay, prjn) && cru->ConnectFrom(csu, prjn) >= 0) ++n_made;
    }
  }
  TestWarning(n_made == 0, "Connect_impl", "did not make any connections.",
              "Note that this layer must be *earlier* in list of layers than the one you are trying to symmetrize from.");
}

TA_TYPE_REG(SymmetricPrjnSpec, ProjectionSpec,
            "connects units with receiving connection where sending one already exists", "") {}
