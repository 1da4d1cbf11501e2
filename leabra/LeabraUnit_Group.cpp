/*
 * Links the base group first, then has each direct element that is a LeabraUnit look up its
 * sub-group; elements of other types are passed over.
 */
#include "LeabraUnit_Group.h"

#include "LeabraUnit.h"

void LeabraUnit_Group::InitLinks() {
  inherited::InitLinks();
  for (int i = 0; i < size; ++i)
    if (auto* u = dynamic_cast<LeabraUnit*>(FastEl_(i))) u->GetInSubGp();
}

TA_TYPE_REG(LeabraUnit_Group, Unit_Group,
            "for independent subgroups of competing units within a single layer -- optional data structure given use of virt_groups",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE CAT_Network SCOPE_Network NO_EXPAND_ALL UNDO_BARRIER NO_UNIQUE_NAMES CAT_Leabra") {}
