#pragma once
// T3Annotation_List: the annotations of a main view.

#include "taList.h"
#include "T3Annotation.h"

class T3Annotation_List : public taList<T3Annotation> {
 public:
  TA_BASEFUNS_NOCOPY(T3Annotation_List, taList<T3Annotation>);
 private:
  void Initialize() {}
  void Destroy() {}
};
