#pragma once
// GpCustomPrjnSpecBase: the base of projection specs that connect whole unit groups (stripes)
// chosen by index. A caller that connects a unit into several groups reserves the total room
// once (AllocGp_Recv / AllocGp_Send, or the extra counts of the first Connect_Gp) and passes -1
// in the later calls.

#include "Layer.h"
#include "ProjectionSpec.h"

class GpCustomPrjnSpecBase : public ProjectionSpec {
 public:
  // every unit of receiving group rgpidx reserves n_send sending groups' worth of connections
  virtual void AllocGp_Recv(Projection* prjn, Layer::AccessMode racc_md, int rgpidx, Layer::AccessMode sacc_md,
                            int n_send);
  // every unit of sending group sgpidx reserves n_recv receiving groups' worth
  virtual void AllocGp_Send(Projection* prjn, Layer::AccessMode sacc_md, int sgpidx, Layer::AccessMode racc_md,
                            int n_recv);
  // all senders of group sgpidx into all receivers of group rgpidx; an extra count above 0
  // reserves that many groups' worth, 0 one group's worth, and below 0 nothing
  virtual void Connect_Gp(Projection* prjn, Layer::AccessMode racc_md, int rgpidx, Layer::AccessMode sacc_md,
                          int sgpidx, int extra_rgp_alloc = 0, int extra_sgp_alloc = 0);

  TA_BASEFUNS_NOCOPY(GpCustomPrjnSpecBase, ProjectionSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};
