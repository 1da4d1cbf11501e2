#pragma once
// taProject_Group: the projects under the root. Its element base type is settable, so an
// application admits only its own project types (SetBaseType).

#include "taGroup.h"
#include "taProject.h"

class taProject_Group : public taGroup<taProject> {
 public:
  TA_BASEFUNS_NOCOPY(taProject_Group, taGroup<taProject>);
 private:
  void Initialize() {}
  void Destroy() {}
};
