// LeabraWizard::UnitInhib: inhibition carried by explicit inhibitory units. Every non-input
// layer gets a companion "<name>_Inhib" layer fed forward by the layer's senders and back by
// the layer, which inhibits the layer and itself through fixed connections.

#include "LeabraWizard.h"

#include "ControlPanel.h"
#include "FullPrjnSpec.h"
#include "LeabraConSpec.h"
#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraUnitSpec.h"

#include <cctype>

// Returns false on a missing network, a bad count or a missing basic spec before anything in the
// network changes. Specs, layers and projections are looked up by name or ends before they are
// made, so a second run adjusts what the first one made. n_inhib_units shapes newly made layers
// only.
bool LeabraWizard::UnitInhib(LeabraNetwork* net, int n_inhib_units) {
  auto* proj = dynamic_cast<LeabraProject*>(GetMyProj());
  if (!net && proj) net = dynamic_cast<LeabraNetwork*>(proj->GetNewNetwork(nullptr));
  if (TestError_impl(!net, "UnitInhib", "network is NULL and could not make a new one -- aborting!")) return false;
  if (TestError_impl(n_inhib_units < 1, "UnitInhib", "n_inhib_units must be at least 1, not",
                     taString(n_inhib_units)))
    return false;

  // the basic specs are all looked up before anything changes: a missing one leaves the
  // network as it was (its units included)
  auto* units = dynamic_cast<LeabraUnitSpec*>(net->FindSpecType(LeabraUnitSpec::StatTypeDef()));
  if (TestError_impl(!units, "UnitInhib", "basic LeabraUnitSpec not found, bailing!")) return false;
  auto* cons = dynamic_cast<LeabraConSpec*>(net->FindSpecType(LeabraConSpec::StatTypeDef()));
  if (TestError_impl(!cons, "UnitInhib", "basic LeabraConSpec not found, bailing!")) return false;
  auto* layers = dynamic_cast<LeabraLayerSpec*>(net->FindSpecType(LeabraLayerSpec::StatTypeDef()));
  if (TestError_impl(!layers, "UnitInhib", "basic LeabraLayerSpec not found, bailing!")) return false;
  auto* fullprjn = dynamic_cast<FullPrjnSpec*>(net->FindSpecType(FullPrjnSpec::StatTypeDef()));
  if (TestError_impl(!fullprjn, "UnitInhib", "basic FullPrjnSpec not found, bailing!")) return false;

  auto child = [](BaseSpec* parent, const char* nm, TypeDef* td) { return parent->FindMakeChild(nm, td); };
  auto* inhib_units = dynamic_cast<LeabraUnitSpec*>(child(units, "InhibUnits", LeabraUnitSpec::StatTypeDef()));
  auto* inhib_cons = dynamic_cast<LeabraConSpec*>(child(cons, "InhibCons", LeabraConSpec::StatTypeDef()));
  auto* fb_inhib_cons = dynamic_cast<LeabraConSpec*>(child(cons, "FBtoInhib", LeabraConSpec::StatTypeDef()));
  // Child of FBtoInhib, not of the basic spec, so the weight limits, random weights and zero
  // learning rate set there hold for feedforward connections too; only wt_scale is its own.
  auto* ff_inhib_cons =
      fb_inhib_cons ? dynamic_cast<LeabraConSpec*>(child(fb_inhib_cons, "FFtoInhib", LeabraConSpec::StatTypeDef()))
                    : nullptr;
  auto* inhib_layers = dynamic_cast<LeabraLayerSpec*>(child(layers, "InhibLayers", LeabraLayerSpec::StatTypeDef()));
  if (TestError_impl(!inhib_units || !inhib_cons || !fb_inhib_cons || !ff_inhib_cons || !inhib_layers, "UnitInhib",
                     "a child spec of the basic specs has the name of an inhibition spec but another type -- rename "
                     "or remove it and run UnitInhib again"))
    return false;

  net->RemoveUnits();   // the network is built again before it runs

  // Excitatory units move at 0.04 per cycle and inhibitory ones at 0.07, so inhibition follows a
  // change in activity faster than the activity itself builds up.
  units->dt.vm = 0.04f;
  units->g_bar.i = 10.0f;
  inhib_units->SetUnique("dt", true);
  inhib_units->dt.vm = 0.07f;

  // The two directions between a layer and its inhibitory layer start from different means, 1.0
  // here and 0.5 in FBtoInhib, so symmetric weights are switched off in both specs.
  inhib_cons->SetUnique("rnd", true);
  inhib_cons->rnd.mean = 1.0f;
  inhib_cons->rnd.var = 0.0f;
  inhib_cons->SetUnique("wt_limits", true);
  inhib_cons->wt_limits.sym = false;
  inhib_cons->SetUnique("inhib", true);
  inhib_cons->inhib = true;

  fb_inhib_cons->SetUnique("wt_limits", true);
  fb_inhib_cons->wt_limits.sym = false;
  fb_inhib_cons->SetUnique("rnd", true);
  fb_inhib_cons->rnd.mean = 0.5f;
  fb_inhib_cons->rnd.var = 0.05f;
  fb_inhib_cons->SetUnique("lrate", true);
  fb_inhib_cons->lrate = 0.0f;

  ff_inhib_cons->SetUnique("wt_scale", true);
  ff_inhib_cons->wt_scale.abs = 0.4f;

  layers->inhib.type = LeabraInhibSpec::UNIT_INHIB;
  layers->adapt_i.type = AdaptISpec::G_BAR_I;
  layers->adapt_i.tol = 0.02f;
  layers->adapt_i.p_dt = 0.1f;

  inhib_layers->SetUnique("kwta", true);
  inhib_layers->kwta.k_from = KWTASpec::USE_PCT;
  inhib_layers->kwta.pct = 0.34f;

  units->UpdateAfterEdit();
  cons->UpdateAfterEdit();
  layers->UpdateAfterEdit();

  // layers appended here are visited too (the count is read afresh); they skip themselves
  for (int i = 0; i < net->layers.size; ++i) {
    Layer* lay = net->layers.FastEl(i);
    if (lay->layer_type == Layer::INPUT) continue;
    taString lname = lay->name;
    std::string lower = lname.str();
    // The cast to unsigned char matters: tolower is undefined for negative char values other than
    // EOF.
    for (char& c : lower) c = (char)std::tolower((unsigned char)c);
    if (lower.find("_inhib") != std::string::npos) continue;

    const taString iname = lname + "_Inhib";
    auto* ilay = dynamic_cast<LeabraLayer*>(net->layers.FindName(iname));
    if (!ilay) {
      ilay = dynamic_cast<LeabraLayer*>(net->layers.NewEl(1, nullptr));
      if (!ilay) continue;
      ilay->SetName(iname);
      // One free column separates the two: a layer at x 0 that is 10 wide puts its companion at x
      // 11, in the same z plane.
      ilay->pos.SetXYZ(lay->pos.x + lay->disp_geom.x + 1, ilay->pos.y, lay->pos.z);
      // the count asked for, laid out in two or four columns (an odd count leaves a gap)
      const int n = n_inhib_units;
      // The row count rounds up: 5 units give 2 x 3 with one place empty, 21 give 4 x 6 with three
      // empty. The flag tells the layer that its unit count differs from the full grid.
      if (n <= 20) ilay->SetLayerUnitGeom(2, (n + 1) / 2, n % 2 != 0, n);
      else if (n <= 40) ilay->SetLayerUnitGeom(4, (n + 3) / 4, n % 4 != 0, n);
      // a wider count keeps no set shape: the layer is fitted to it
      else ilay->SetNUnits(n_inhib_units);
    }
    // Outside the block above, so a companion kept from an earlier run gets the current specs as
    // well.
    ilay->SetLayerSpec(inhib_layers);
    ilay->SetUnitSpec(inhib_units);

    for (int p = 0; p < lay->projections.size; ++p) {
      Layer* from = lay->projections.FastEl(p)->from.ptr();
      // On a second run the layer already receives from its companion; without the name test the
      // companion would get a feedforward projection from itself.
      if (!from || from == lay || from->name.contains("_Inhib")) continue;
      net->FindMakePrjn(ilay, from, fullprjn, ff_inhib_cons);
    }
    net->FindMakePrjn(ilay, lay, fullprjn, fb_inhib_cons);
    net->FindMakePrjn(lay, ilay, fullprjn, inhib_cons);
    net->FindMakeSelfPrjn(ilay, fullprjn, inhib_cons);
  }

  net->UpdateAfterEdit();
  // At 0.04 per cycle the potential needs about 25 cycles for one time constant, so settling gets
  // a long minimum and a raised maximum.
  net->cycle_max = 300;
  net->min_cycles = 150;

  // Without a project there is no panel, but the network is still set up in full.
  if (ControlPanel* cp = proj ? proj->FindMakeControlPanel("UnitInhib") : nullptr) {
    units->AddToControlPanelNm("dt", cp, "excite");
    inhib_units->AddToControlPanelNm("dt", cp, "inhib");
    units->AddToControlPanelNm("g_bar", cp, "excite");
    ff_inhib_cons->AddToControlPanelNm("wt_scale", cp, "ff_inhib");
    fb_inhib_cons->AddToControlPanelNm("rnd", cp, "to_inhib");
    inhib_cons->AddToControlPanelNm("rnd", cp, "fm_inhib");
    layers->AddToControlPanelNm("adapt_i", cp, "layers");
    net->AddToControlPanelNm("cycle_max", cp, net->name);
    net->AddToControlPanelNm("min_cycles", cp, net->name);
  }
  // Saved last, so the undo record holds the finished layers, projections and cycle limits.
  SaveNetUndo(net, "UnitInhib");
  return true;
}
