#pragma once
// Layer_PtrList: a plain list of layer pointers for lookaside lists. It owns no layer:
// copying takes over the other list's pointers, and destroying it leaves the layers alone.

#include "taPtrList.h"

class Layer;
class TypeDef;

class Layer_PtrList : public taPtrList<Layer> {
 public:
  static TypeDef* StatTypeDef();

  Layer_PtrList() = default;
  Layer_PtrList(const Layer_PtrList& cp) : taPtrList<Layer>() { Borrow(cp); }
  Layer_PtrList(Layer_PtrList&& cp) : taPtrList<Layer>() { Borrow(cp); }
  Layer_PtrList& operator=(const Layer_PtrList& cp) {
    if (this == &cp) return *this;
    Reset();
    Borrow(cp);
    return *this;
  }
  ~Layer_PtrList() { Reset(); }
};
