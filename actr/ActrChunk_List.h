#pragma once
// ActrChunk_List: a list of chunks (the model's, a buffer's active ones, a goal's initial).

#include "taList.h"
#include "ActrChunk.h"

class ActrChunk_List : public taList<ActrChunk> {
 public:
  taString GetTypeDecoKey() const override { return "ProgVar"; }
  TA_BASEFUNS_NOCOPY(ActrChunk_List, taList<ActrChunk>);
 private:
  void Initialize() { SetBaseType(ActrChunk::StatTypeDef()); }
  void Destroy() {}
};
