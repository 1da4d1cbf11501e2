#pragma once
// T3VESpace: the scene node of a space view; its children are the nodes of the space's
// static elements.

#include "T3NodeParent.h"

class T3VESpace : public T3NodeParent {
  SO_NODE_HEADER(T3VESpace);
 public:
  static void initClass();
  explicit T3VESpace(T3DataView* dv = nullptr);
 protected:
  ~T3VESpace() override = default;
};
