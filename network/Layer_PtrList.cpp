#include "Layer_PtrList.h"

#include "TypeRegistry.h"

// Not a taBase: the type carries the description and options only; it has no factory.
TypeDef* Layer_PtrList::StatTypeDef() {
  static TypeDef* td = ta_reflect::MakeClassType("Layer_PtrList", nullptr, sizeof(Layer_PtrList), nullptr,
                                                 "simple layer list used in lookaside lists",
                                                 "NO_UPDATE_AFTER CAT_Network");
  return td;
}
static ta_reflect::TypeRegistrar layer_ptr_list_registrar(&Layer_PtrList::StatTypeDef);
