#pragma once
// Network_Group: the group of networks of a project. After a project is loaded it re-opens
// the edit panels of the networks that were pinned when it was saved.

#include "taGroup.h"
#include "Network.h"
#include "taBrainAtlas_List.h"

class Network_Group : public taGroup<Network> {
 public:
  void RestorePanels();
  static void (*open_edit_panel)(taBase* obj);
  // the atlases found at start-up, loaded by the first network group that is linked
  static taBrainAtlas_List& BrainAtlases();
  void InitLinks() override;

  taString GetTypeDecoKey() const override { return "Network"; }

  TA_BASEFUNS_NOCOPY(Network_Group, taGroup<Network>);
 private:
  void Initialize() { el_base = el_typ = Network::StatTypeDef(); }
  void Destroy() {}
};
