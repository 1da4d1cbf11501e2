#include "Layer_PtrList.h"

#include "Layer.h"
#include "TypeRegistry.h"

// Not a taBase: scripts read it as a read-only view of its entries (taPtrListView).
TypeDef* Layer_PtrList::StatTypeDef() {
  static TypeDef* td = ta_reflect::PtrListTypeOf<Layer_PtrList>("Layer_PtrList", "simple layer list used in lookaside lists",
                                                                "NO_UPDATE_AFTER CAT_Network");
  return td;
}
static ta_reflect::TypeRegistrar layer_ptr_list_registrar(&Layer_PtrList::StatTypeDef);
