#pragma once
// NetBaseProgEl: the base of the program elements that know about networks. It adds no data;
// it gives the network-variable filter that their network members name
// ("ITEM_FILTER_NetProgVarFilter") and the guard every element of the family applies before
// it pastes a name into script text as code.

#include "ProgEl.h"
#include "ProgVarRef.h"

class DataTable;

class NetBaseProgEl : public ProgEl {
 public:
  // an object variable whose object type is Network or derives from it
  static bool NetProgVarFilter(void* base, void* var);
  // true when nm can stand in script text as code (a C identifier); otherwise el reports it
  // under method and the caller writes its misconfiguration comment instead. Names reach the
  // text from variables, enum items and columns users name freely, so a name that is not an
  // identifier would change the meaning of the generated script.
  static bool CheckIdent(const taBase* el, const char* method, const taString& nm);
  // the opening of the unit setters' text: the input table of input_data_var, after el's
  // display name as a comment (line breaks blanked, so a name cannot end the comment) and its
  // trace line; null, with the misconfiguration comment written instead, when it is not set
  static DataTable* GenZscInputTable(ProgEl* el, Program* prog, const ProgVarRef& input_data_var);
  // points var, when unset, at the first table variable of el's program (arguments, then
  // variables), or at a new table argument input_data; false outside a program
  static bool FindMakeInputDataVar(ProgEl* el, ProgVarRef& var);

  TA_BASEFUNS(NetBaseProgEl, ProgEl);
 public:
  void Copy_(const NetBaseProgEl&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
