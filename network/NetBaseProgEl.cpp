/*
 * Gives program elements a filter that narrows a variable list to Network types, and a check that
 * a name can be written into a script as an identifier.
 */
#include "NetBaseProgEl.h"
#include "Network.h"
#include "taMisc.h"

bool NetBaseProgEl::NetProgVarFilter(void* base, void* var) {
  if (!ObjProgVarFilter(base, var)) return false;
  ProgVar* v = static_cast<ProgVar*>(var);
  // object_type can be null, so it is tested before InheritsFrom.
  return v->object_type && v->object_type->InheritsFrom(Network::StatTypeDef());
}

bool NetBaseProgEl::CheckIdent(const taBase* el, const char* method, const taString& nm) {
  if (taMisc::IsValidIdent(nm)) return true;
  // With a null el the failure goes unreported, but the result is still false.
  if (el) el->TestError(true, method, "the name", nm.quoted(),
                        "is not a valid identifier and cannot be written into the script");
  return false;
}

TA_TYPE_REG(NetBaseProgEl, ProgEl, " base type for network-oriented prog els (filter function, etc)",
            "EDIT_INLINE SCOPE_Program CAT_Program NO_TOKEN_CHOOSER DIFF_STRING EXPAND_PROG VIRT_BASE NO_INSTANCE") {
}
