#pragma once
// T3BrainNode: the Coin3D node of a brain volume view. Its brain_group (under the shape
// separator) holds the whole brain: the reference widget, then one textured quad per slice
// with the slice's two square face sets (atlas labels, then units). The arrays give direct
// access to each slice's material and squares, so transparency and value updates touch only
// those fields. All nodes belong to the scene graph under brain_group.

#include "T3NodeLeaf.h"

#include <vector>

class SoIndexedFaceSet;
class SoMaterial;
class SoSeparator;
class SoTransform;
class SoVertexProperty;

class T3BrainNode : public T3NodeLeaf {
  SO_NODE_HEADER(T3BrainNode);
 public:
  static void initClass();
  explicit T3BrainNode(T3DataView* dv = nullptr);

  SoSeparator* brain_group = nullptr;
  std::vector<SoMaterial*> slice_materials;
  std::vector<SoVertexProperty*> atlas_vertex_props;
  std::vector<SoVertexProperty*> unit_vertex_props;
  std::vector<SoIndexedFaceSet*> atlas_face_sets;
  std::vector<SoIndexedFaceSet*> unit_face_sets;
  SoTransform* slice_xform = nullptr;   // the spacing transform after the last slice

 protected:
  ~T3BrainNode() override = default;
};
