#pragma once
// ActrProduction_Group: the productions of a model, in definition (leaf) order.

#include "taGroup.h"
#include "ActrProduction.h"

class ActrProduction_Group : public taGroup<ActrProduction> {
 public:
  TA_BASEFUNS_NOCOPY(ActrProduction_Group, taGroup<ActrProduction>);
 protected:
  void CheckChildConfig_impl(bool quiet, bool& rval) override;
 private:
  void Initialize() { SetBaseType(ActrProduction::StatTypeDef()); }
  void Destroy() {}
};
