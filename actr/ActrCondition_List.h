#pragma once
// ActrCondition_List: the conditions of a production, in order.

#include "taList.h"
#include "ActrCondition.h"

class ActrCondition_List : public taList<ActrCondition> {
 public:
  TA_BASEFUNS_NOCOPY(ActrCondition_List, taList<ActrCondition>);
 protected:
  void CheckChildConfig_impl(bool quiet, bool& rval) override;
 private:
  void Initialize() { SetBaseType(ActrCondition::StatTypeDef()); }
  void Destroy() {}
};
