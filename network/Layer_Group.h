#pragma once
// Layer_Group: the group that holds a network's layers, with sub-groups for parts of larger
// networks (e.g., brain areas). Its pos and pos2d are relative to the enclosing group; a
// layer's absolute position adds those of all groups around it.

#include "taGroup.h"
#include "PosVector2i.h"
#include "PosVector3i.h"
#include "taVector2i.h"
#include "taVector3i.h"
#include "Layer.h"   // taGroup<Layer> needs the complete element type

class Layer_Group : public taGroup<Layer> {
 public:
  PosVector3i pos;               // relative to the enclosing group (0,0,0 is lower left)
  PosVector2i pos2d;             // 2-D view position relative to the enclosing group
  PosVector3i max_disp_size;     // computed from the layers
  PosVector2i max_disp_size2d;   // computed from the layers

  void GetAbsPos(taVector3i& abs_pos) { abs_pos = pos; AddRelPos(abs_pos); }
  // adds the positions of all enclosing layer groups
  void AddRelPos(taVector3i& rel_pos);
  void GetAbsPos2d(taVector2i& abs_pos) { abs_pos = pos2d; AddRelPos2d(abs_pos); }
  void AddRelPos2d(taVector2i& rel_pos);

  taString GetTypeDecoKey() const override { return "Layer"; }
  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(Layer_Group, taGroup<Layer>);
 public:
  void Copy_(const Layer_Group& cp);
 private:
  void Initialize() {}
  void Destroy() {}
};
