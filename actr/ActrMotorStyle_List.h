#pragma once
// ActrMotorStyle_List: a list of motor movements. The motor module's lists only link their
// movements (each holds a reference), so a movement lives while any list holds it.

#include "taList.h"
#include "ActrMotorStyle.h"

class ActrMotorStyle_List : public taList<ActrMotorStyle> {
 public:
  TA_BASEFUNS_NOCOPY(ActrMotorStyle_List, taList<ActrMotorStyle>);
 private:
  void Initialize() { SetBaseType(ActrMotorStyle::StatTypeDef()); }
  void Destroy() {}
};
