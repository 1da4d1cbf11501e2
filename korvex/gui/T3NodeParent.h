#pragma once
// T3NodeParent: the node of a view with child views; their nodes go into childNodes().

#include "T3Node.h"

class T3NodeParent : public T3Node {
  SO_NODE_HEADER(T3NodeParent);
 public:
  static void initClass();
  explicit T3NodeParent(T3DataView* dv = nullptr);
  SoSeparator* childNodes() override { return child_nodes_; }
 protected:
  ~T3NodeParent() override = default;
  SoSeparator* child_nodes_;
};
