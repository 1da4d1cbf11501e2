#pragma once
// RecvBroadcast: the one rule by which a layer spec hands a per-unit value of its units to every
// unit their sending connections reach (dopamine, serotonin, thalamic values, learn flags).
// Senders in leaf order, lesioned ones skipped; each sender's value is taken once, then written
// into every receiver of its non-empty sending groups in group and connection order,
// overwriting, so the last sender visited wins. Groups into lesioned layers are skipped.
// Weights and connection specs play no part: a marker projection carries the value as well.
// Runs on the calling thread inside the layer-level steps.

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "Projection.h"
#include "SendCons.h"

class RecvBroadcast {
 public:
  // get(const LeabraUnit& sender) gives the value; put(LeabraUnit& receiver, value) writes it
  template <class Get, class Put>
  static void Send(LeabraLayer* lay, LeabraNetwork* net, Get get, Put put) {
    if (!lay || !net) return;
    Unit** flat = net->units_flat.Els();
    const int n_flat = net->units_flat.size;
    FOREACH_LEAF(Unit, su, lay->units) {
      if (su->lesioned()) continue;
      const auto v = get(*static_cast<const LeabraUnit*>(su));
      for (int g = 0; g < su->send.size; ++g) {
        const SendCons* sg = su->send.FastEl(g);
        if (sg->size == 0 || !ReceiversAreLeabra(sg)) continue;
        const int* idx = sg->UnIdxArray();
        for (int i = 0; i < sg->size; ++i) {
          // index 0 is the null unit: a receiver kept out of the flat table is not reachable
          const int k = idx[i];
          if (k > 0 && k < n_flat) put(*static_cast<LeabraUnit*>(flat[k]), v);
        }
      }
    }
  }

  // the dopamine broadcast: each sender's act into its receivers' dav
  static void SendActToDav(LeabraLayer* lay, LeabraNetwork* net) {
    Send(lay, net, [](const LeabraUnit& su) { return su.act; }, [](LeabraUnit& ru, float v) { ru.dav = v; });
  }

 private:
  // a group is served when its receiving layer is live and holds Leabra units
  static bool ReceiversAreLeabra(const SendCons* sg) {
    const Projection* p = sg->prjn;
    if (!p || !p->layer || p->layer->lesioned()) return false;
    const TypeDef* ut = p->layer->units.el_typ;
    return ut && ut->InheritsFrom(LeabraUnit::StatTypeDef());
  }
};
