#include "SymmetricPrjnSpec.h"

#include <vector>

#include "BaseCons.h"
#include "Layer.h"
#include "Network.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"

void SymmetricPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  Network* net = rlay->own_net;
  if (!net) return;
  // ru receives from su where su receives from ru through another projection from ru's
  // layer. One walk over the senders' receiving groups gives each receiver its senders in
  // the sending layer's order, each once; the projection's own groups never count, so the
  // connections it makes cannot add mirror pairs on a layer projecting onto itself.
  std::vector<int> rpos(net->units_flat.size, -1);   // by flat index: place in rlay
  std::vector<Unit*> rus;
  FOREACH_LEAF(Unit, ru, rlay->units) {
    if (ru->flat_idx > 0 && ru->flat_idx < (int)rpos.size()) rpos[ru->flat_idx] = (int)rus.size();
    rus.push_back(ru);
  }
  std::vector<std::vector<Unit*>> sus(rus.size());
  FOREACH_LEAF(Unit, su, slay->units) {
    for (int g = 0; g < su->recv.size; ++g) {
      RecvCons* cg = su->recv.FastEl(g);
      if (cg->prjn == prjn || !cg->prjn || cg->prjn->from.ptr() != rlay) continue;
      for (int i = 0; i < cg->size; ++i) {
        const int fi = cg->UnIdx(i);
        const int r = fi > 0 && fi < (int)rpos.size() ? rpos[fi] : -1;
        if (r < 0 || (!sus[r].empty() && sus[r].back() == su)) continue;
        sus[r].push_back(su);
      }
    }
  }
  PrjnBuilder b(prjn);
  int n_made = 0;
  for (size_t r = 0; r < rus.size(); ++r) {
    b.Recv(rus[r], (int)sus[r].size());
    for (Unit* su : sus[r]) b.Send(su);
    n_made += (int)sus[r].size();
  }
  b.Make();
  TestWarning(n_made == 0, "Connect_impl", "did not make any connections.",
              "Note that this layer must be *earlier* in list of layers than the one you are trying to symmetrize from.");
}

TA_TYPE_REG(SymmetricPrjnSpec, ProjectionSpec,
            "connects units with receiving connection where sending one already exists", "") {}
