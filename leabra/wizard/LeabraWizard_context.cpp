// LeabraWizard::LeabraTI and SRNContext: a memory of the previous trial for a built network --
// temporal-integration self projections on every hidden layer, or a simple-recurrent context
// layer that copies "Hidden".

#include "LeabraWizard.h"

#include "FullPrjnSpec.h"
#include "Layer_Group.h"
#include "LeabraConSpec.h"
#include "LeabraContextLayerSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraTICtxtConSpec.h"
#include "LeabraUnitSpec.h"
#include "OneToOnePrjnSpec.h"

namespace {

// every layer, those of subgroups included, from the last to the first
template <class F> void ForLayersBackwards(Layer_Group& gp, F&& fn) {
  for (int i = gp.leaves - 1; i >= 0; --i) fn(gp.Leaf(i));
}

}  // namespace

bool LeabraWizard::LeabraTI(LeabraNetwork* net) {
  if (TestError_impl(!net, "LeabraTI", "must have basic constructed network first")) return false;
  auto* cons = dynamic_cast<LeabraConSpec*>(net->FindMakeSpec("LeabraConSpec_0", LeabraConSpec::StatTypeDef()));
  // the context pass sends only over context con specs: a plain LeabraConSpec here would make
  // ordinary same-trial recurrence and leave ti_mode with no context input at all. A child of
  // that name of any LeabraConSpec type is the user's and is kept.
  LeabraConSpec* ti_cons = nullptr;
  if (cons) {
    ti_cons = dynamic_cast<LeabraConSpec*>(cons->children.FindName("LeabraTICtxt"));
    if (!ti_cons)
      ti_cons = dynamic_cast<LeabraConSpec*>(cons->FindMakeChild("LeabraTICtxt", LeabraTICtxtConSpec::StatTypeDef()));
  }
  BaseSpec* units = net->FindMakeSpec("LeabraUnitSpec_0", LeabraUnitSpec::StatTypeDef());
  auto* full = dynamic_cast<FullPrjnSpec*>(net->FindMakeSpec("FullPrjnSpec_0", FullPrjnSpec::StatTypeDef()));
  if (TestError_impl(!ti_cons || !units || !full, "LeabraTI",
                     "could not find or make the specs LeabraConSpec_0, LeabraTICtxt, LeabraUnitSpec_0 and "
                     "FullPrjnSpec_0 -- a spec of one of these names may have another type"))
    return false;

  net->learn_rule = LeabraNetwork::CTLEABRA_XCAL;
  net->UpdateAfterEdit();
  net->ti_mode = true;

  ti_cons->SetUnique("wt_scale", true);
  ti_cons->wt_scale.rel = 1.0f;
  ti_cons->UpdateAfterEdit();

  ForLayersBackwards(net->layers, [&](Layer* lay) {
    if (lay->layer_type != Layer::HIDDEN) return;
    auto* llay = dynamic_cast<LeabraLayer*>(lay);
    if (llay && dynamic_cast<LeabraContextLayerSpec*>(llay->GetLeabraLayerSpec())) return;
    net->FindMakeSelfPrjn(lay, full, ti_cons);
  });
  net->Build();
  return true;
}

bool LeabraWizard::SRNContext(LeabraNetwork* net) {
  if (TestError_impl(!net, "SRNContext", "must have basic constructed network first")) return false;
  // checked before anything is made, so a failed call leaves the network as it was
  Layer* hidden = net->FindLayer("Hidden");
  if (TestError_impl(!hidden, "SRNContext", "network", net->name,
                     "has no layer named Hidden -- the Context layer copies the Hidden layer: name the layer to copy "
                     "Hidden and call SRNContext again"))
    return false;
  auto* ctxt_prjn = dynamic_cast<OneToOnePrjnSpec*>(net->FindMakeSpec("CtxtPrjn", OneToOnePrjnSpec::StatTypeDef()));
  BaseSpec* ctxt_spec = net->FindMakeSpec("CtxtLayerSpec", LeabraContextLayerSpec::StatTypeDef());
  auto* ctxt_ls = dynamic_cast<LeabraContextLayerSpec*>(ctxt_spec);
  if (TestError_impl(!ctxt_prjn || !ctxt_ls, "SRNContext",
                     "could not find or make the specs CtxtPrjn and CtxtLayerSpec -- a spec of one of these names may "
                     "have another type"))
    return false;

  // the context layer sits just after the layer it copies, in the same group
  auto* owner = dynamic_cast<Layer_Group*>(hidden->GetOwner());
  Layer_Group& gp = owner ? *owner : net->layers;
  auto* context = dynamic_cast<LeabraLayer*>(gp.FindMakeLayer("Context"));
  if (!context) return false;
  context->SetLayerSpec(ctxt_ls);
  context->un_geom = hidden->un_geom;
  context->UpdateAfterEdit();
  const int hid_idx = gp.FindEl_(hidden);
  const int ctx_idx = gp.FindEl_(context);
  if (hid_idx >= 0 && ctx_idx >= 0 && ctx_idx != hid_idx + 1)
    gp.MoveIdx(ctx_idx, ctx_idx > hid_idx ? hid_idx + 1 : hid_idx);

  net->FindMakePrjn(context, hidden, ctxt_prjn);
  net->FindMakePrjn(hidden, context);
  net->Build();
  return true;
}
