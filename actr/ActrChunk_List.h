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
  // Links n chunks at the end, and removes every link, each as one change of the list (one
  // structure update, not a signal per chunk): a retrieval relists all its candidates.
  // ResetLinks is Reset when the list owns any of its chunks.
  void LinkAll(ActrChunk* const* cks, int n);
  void ResetLinks();
  taString GetTypeDecoKey() const override { return "ProgVar"; }
  TA_BASEFUNS_NOCOPY(ActrChunk_List, taList<ActrChunk>);
 private:
  void Initialize() { SetBaseType(ActrChunk::StatTypeDef()); }
  void Destroy() {}
};
