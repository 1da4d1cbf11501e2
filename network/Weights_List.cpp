/*
 * Registers the list of saved weight sets with the type system.
 */
#include "Weights_List.h"

TA_TYPE_REG(Weights_List, taList<Weights>, " List of weights objects",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_Network") {}
