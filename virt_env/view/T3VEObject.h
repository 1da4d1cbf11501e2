#pragma once
// T3VEObject: the scene node of an object view; its children are the nodes of the object's
// bodies and joints.

#include "T3NodeParent.h"

class T3VEObject : public T3NodeParent {
  SO_NODE_HEADER(T3VEObject);
 public:
  static void initClass();
  explicit T3VEObject(T3DataView* dv = nullptr);
 protected:
  ~T3VEObject() override = default;
};
