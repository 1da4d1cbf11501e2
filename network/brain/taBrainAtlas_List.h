#pragma once
// taBrainAtlas_List: the atlases found in the application's and the user's "data/atlases"
// folders. Its one instance (Network_Group::BrainAtlases()) is loaded once per process, by
// the first network group that is linked; each atlas file is parsed once for the list.

#include "taBrainAtlas.h"
#include "taList.h"

class taBrainAtlas_List : public taList<taBrainAtlas> {
 public:
  bool not_init;   // list has not been initialized yet

  virtual void LoadAtlases();

  TA_BASEFUNS_NOCOPY(taBrainAtlas_List, taList<taBrainAtlas>);
 private:
  void Initialize();
  void Destroy() {}
};
