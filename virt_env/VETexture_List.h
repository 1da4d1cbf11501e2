#pragma once
// VETexture_List: the world's shared textures; the list keeps each texture's idx.

#include "taList.h"
#include "VETexture.h"

class VETexture_List : public taList<VETexture> {
 public:
  TA_BASEFUNS_NOCOPY(VETexture_List, taList<VETexture>);
 private:
  void Initialize() { SetBaseType(VETexture::StatTypeDef()); }
  void Destroy() {}
};
