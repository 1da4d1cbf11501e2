/*
 * A typed group of ControlPanel objects that sets its base type on initialisation and adds no
 * state of its own.
 */
#pragma once
// ControlPanel_Group: a project's control panels.

#include "ControlPanel.h"
#include "taGroup.h"

class ControlPanel_Group : public taGroup<ControlPanel> {
 public:
  TA_BASEFUNS_NOCOPY(ControlPanel_Group, taGroup<ControlPanel>);
 private:
  void Initialize() { SetBaseType(ControlPanel::StatTypeDef()); }
  void Destroy() {}
};
