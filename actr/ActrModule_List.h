/*
 * Keeps a model's modules in one typed list with ActrModule as base type, and overrides the child
 * configuration check.
 */
#pragma once
// ActrModule_List: the model's modules, in processing order.

#include "taList.h"
#include "ActrModule.h"

class ActrModule_List : public taList<ActrModule> {
 public:
  TA_BASEFUNS_NOCOPY(ActrModule_List, taList<ActrModule>);
 protected:
  void CheckChildConfig_impl(bool quiet, bool& rval) override;
 private:
  void Initialize() { SetBaseType(ActrModule::StatTypeDef()); }
  void Destroy() {}
};
