#pragma once
// T3NodeLeaf: the node of a view without child views.

#include "T3Node.h"

class T3NodeLeaf : public T3Node {
  SO_NODE_HEADER(T3NodeLeaf);
 public:
  static void initClass();
  explicit T3NodeLeaf(T3DataView* dv = nullptr) : T3Node(dv) { SO_NODE_CONSTRUCTOR(T3NodeLeaf); }
 protected:
  ~T3NodeLeaf() override = default;
};
