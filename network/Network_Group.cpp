#include "Network_Group.h"

void (*Network_Group::open_edit_panel)(taBase* obj) = nullptr;

TA_TYPE_REG(Network_Group, taGroup_impl, "a group of networks",
            "FILETYPE_Network EXT_net COMPRESS DEFAULT_NAME_Network CAT_Network MEMB_HIDDEN_EDIT HIDDEN_INLINE") {
  reg.Method(&Network_Group::RestorePanels, "RestorePanels", "CAT_Display",
             "if the panel was pinned when the program was saved redisplay it on project open");
}

void Network_Group::RestorePanels() {
  FOREACH_LEAF(Network, net, *this) {
    if (open_edit_panel && net->GetUserDataAsBool("user_pinned")) open_edit_panel(net);
  }
}
