/*
 * Gives buffers a typed list whose base type is set to ActrBuffer on initialization.
 */
#pragma once
// ActrBuffer_List: the model's buffers.

#include "taList.h"
#include "ActrBuffer.h"

class ActrBuffer_List : public taList<ActrBuffer> {
 public:
  TA_BASEFUNS_NOCOPY(ActrBuffer_List, taList<ActrBuffer>);
 private:
  void Initialize() { SetBaseType(ActrBuffer::StatTypeDef()); }
  void Destroy() {}
};
