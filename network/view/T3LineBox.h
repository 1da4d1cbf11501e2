#pragma once
// T3LineBox: the twelve edges of an axis-aligned box as one line set (layer-group boxes and
// the network's frame).

class SoIndexedLineSet;

class T3LineBox {
 public:
  static SoIndexedLineSet* New();
  // corners (x0, y0, z0) and (x1, y1, z1)
  static void SetBox(SoIndexedLineSet* ls, float x0, float y0, float z0, float x1, float y1, float z1);
};
