// Wizard: the image-processing network entry. It only checks its arguments and provides the
// network for now; the layer configuration from a RetinaProc is not there yet.
#include "Wizard.h"
#include "ProjectBase.h"
#include "taMisc.h"
#include "Network.h"
#include "RetinaProc.h"

bool Wizard::RetinaProcNetwork(RetinaProc* retina_proc, Network* net) {
  ProjectBase* proj = GetMyProj();
  // the RetinaProc is checked first, so a call without one leaves no stray new network
  if (TestError_impl(!retina_proc, "RetinaProcNetwork",
                     "retina_spec is NULL -- you need to create and configure this in advance, as it is then used to configure the network!"))
    return false;
  if (!net) {
    if (TestError_impl(!proj, "RetinaProcNetwork",
                       "network is NULL and could not find project owner to make a new one -- aborting!"))
      return false;
    net = proj->GetNewNetwork(nullptr);
    if (TestError_impl(!net, "RetinaProcNetwork", "network is NULL and could not make a new one -- aborting!"))
      return false;
  }
  SaveNetUndo(net, "RetinaProcNetwork before");
  net->StructUpdate(true);
  net->StructUpdate(false);
  if (taMisc::gui_active) {
    tabMisc::DelayedFunCall_gui(net, "BrowserExpandAll");
    tabMisc::DelayedFunCall_gui(net, "BrowserSelectMe");
  }
  SaveNetUndo(net, "RetinaProcNetwork after");
  return true;
}
