#pragma once
// ActrChunkType_List: a list of chunk types (the model's own and its system ones); as a
// chunk type's sub_types it holds links to the child types, not owned copies.

#include "taList.h"

class ActrChunkType;

class ActrChunkType_List : public taList<ActrChunkType> {
 public:
  taString GetTypeDecoKey() const override { return "ProgType"; }
  TA_BASEFUNS_NOCOPY(ActrChunkType_List, taList<ActrChunkType>);
 private:
  void Initialize();
  void Destroy() {}
};

// the classes referenced above, complete for every user of this header
#include "ActrChunkType.h"
