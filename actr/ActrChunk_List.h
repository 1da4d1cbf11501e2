#pragma once
// ActrChunk_List: a list of chunks (the model's, a buffer's active ones, a goal's initial).

#include "taList.h"
#include "ActrChunk.h"

class ActrChunk_List : public taList<ActrChunk> {
 public:
  // the index of the chunk activated longest ago (among equal ages the last; when none is
  // older than now, 0): the finger of instantiation that gives way to a new one
  int OldestActIdx(float now) const {
    int old = 0;
    float old_age = 0.0f;
    for (int i = 0; i < size; ++i) {
      const float age = now - FastEl(i)->time.t_act;
      if (age > 0.0f && age >= old_age) {
        old = i;
        old_age = age;
      }
    }
    return old;
  }
  taString GetTypeDecoKey() const override { return "ProgVar"; }
  TA_BASEFUNS_NOCOPY(ActrChunk_List, taList<ActrChunk>);
 private:
  void Initialize() { SetBaseType(ActrChunk::StatTypeDef()); }
  void Destroy() {}
};
