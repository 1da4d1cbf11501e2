#include "MemberSpace.h"

#include "String_Array.h"
#include "TypeDef.h"
#include "taBase.h"

#include <typeindex>

// A MemberSpace member reads, from a script or the editor, as the names of its member
// definitions: a String_Array copy (size, [i], FindEl), since the definitions themselves are
// no objects a script can hold. An assignment to one is refused: the copy is no place to set.
namespace {
TypeDef* MemberSpaceType() {
  // the TypeDef that TypeOf<MemberSpace>() gives members, whichever of the two is made first
  TypeDef* t = TypeDef::FindOrMakeByIndex(std::type_index(typeid(MemberSpace)), "MemberSpace", TypeDef::TK_OTHER,
                                          sizeof(MemberSpace));
  t->name = "MemberSpace";
  t->ops.get_str = [](const void* a, const TypeDef*) {
    const MemberSpace& ms = *static_cast<const MemberSpace*>(a);
    taString s;
    for (int i = 0; i < ms.size; ++i) {
      if (i > 0) s += " ";
      s += ms.FastEl(i) ? ms.FastEl(i)->name : taString("NULL");
    }
    return s;
  };
  t->ops.get_var = [](const void* a, const TypeDef*) {
    const MemberSpace& ms = *static_cast<const MemberSpace*>(a);
    auto* names = new String_Array;
    names->SetBaseFlag(taBase::HEAP_MADE);
    for (int i = 0; i < ms.size; ++i) names->Add(ms.FastEl(i) ? ms.FastEl(i)->name : taString("NULL"));
    return Variant(static_cast<taBase*>(names));
  };
  t->ops.set_str = [](void*, const taString&, const TypeDef*) { return false; };
  t->ops.set_var = [](void*, const Variant&, const TypeDef*) { return false; };
  return t;
}
}  // namespace

// named and given its operations at load (not a global type name: no script declares one)
static const TypeDef* const ta_memberspace_type = MemberSpaceType();
