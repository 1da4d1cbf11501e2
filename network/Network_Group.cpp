/*
 * Registers the type of network groups and holds two things shared by the whole process: a hook
 * that opens edit panels and one list of brain atlases. Linking a group loads the atlases if the
 * list is still marked as not loaded.
 */
#include "Network_Group.h"

void (*Network_Group::open_edit_panel)(taBase* obj) = nullptr;

TA_TYPE_REG(Network_Group, taGroup_impl, "a group of networks",
            "FILETYPE_Network EXT_net COMPRESS DEFAULT_NAME_Network CAT_Network MEMB_HIDDEN_EDIT HIDDEN_INLINE") {
  reg.Method(&Network_Group::RestorePanels, "RestorePanels", "CAT_Display",
             "if the panel was pinned when the program was saved redisplay it on project open");
}

taBrainAtlas_List& Network_Group::BrainAtlases() {
  // made on first use and kept to the end of the process: atlases outlive every network
  static taBrainAtlas_List* list = [] {
    auto* l = new taBrainAtlas_List;
    taBase::Ref(l);
    return l;
  }();
  return *list;
}

void Network_Group::InitLinks() {
  inherited::InitLinks();
  taBrainAtlas_List& atlases = BrainAtlases();
  if (atlases.not_init) atlases.LoadAtlases();
}

void Network_Group::RestorePanels() {
  FOREACH_LEAF(Network, net, *this) {
    // nothing is opened while the hook is null, pinned or not
    if (open_edit_panel && net->GetUserDataAsBool("user_pinned")) open_edit_panel(net);
  }
}
