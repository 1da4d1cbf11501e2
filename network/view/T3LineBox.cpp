/*
 * Builds a box outline as a single line set whose indices stay fixed, so resizing replaces only
 * the eight corner points.
 */
#include "T3LineBox.h"

#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoVertexProperty.h>

SoIndexedLineSet* T3LineBox::New() {
  auto* ls = new SoIndexedLineSet;
  // Must be attached before SetBox, which casts it and writes to it without a check.
  ls->vertexProperty = new SoVertexProperty;
  // bottom ring, top ring, four uprights
  static const int32_t idx[] = {0, 1, 2, 3, 0, -1, 4, 5, 6, 7, 4, -1, 0, 4, -1, 1, 5, -1, 2, 6, -1, 3, 7, -1};
  ls->coordIndex.setValues(0, (int)(sizeof idx / sizeof idx[0]), idx);
  SetBox(ls, 0, 0, 0, 1, 1, 1);
  return ls;
}

void T3LineBox::SetBox(SoIndexedLineSet* ls, float x0, float y0, float z0, float x1, float y1, float z1) {
  auto* vp = static_cast<SoVertexProperty*>(ls->vertexProperty.getValue());
  // The order must match the indices in New: 0 to 3 go round at y0, and 4 to 7 repeat the same
  // corners at y1.
  const SbVec3f p[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1},
                        {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}};
  vp->vertex.setValues(0, 8, p);
}
