#pragma once
// T3DragHandles: the move handles of a layer or layer-group node: one in the layer's plane
// (x-y), one vertical (z; none in the 2-D layout). Releasing one tells the node's view how
// far it was moved, in the network view's normalised units.

class SoSeparator;
class SoTransform;
class SoDragger;
class SoTranslate1Dragger;
class SoTranslate2Dragger;
class T3Node;
class T3DataView;

class T3DragHandles {
 public:
  using Finish = void (*)(T3DataView* view, float tx, float ty, bool z_handle);
  T3DragHandles(T3Node* node, bool mode_2d, Finish finish);
  void setGlyphSize(float s);   // the handles' size in the node's units
  float glyphSize() const { return glyph_; }
  SoTranslate2Dragger* xyDragger() const { return xy_; }
  SoTranslate1Dragger* zDragger() const { return z_; }
  // what a release does (also for tests: moved by t in the node's units)
  void released(float tx, float ty, bool z_handle);

 private:
  static void finishXY(void* data, SoDragger* d);
  static void finishZ(void* data, SoDragger* d);
  T3Node* node_;
  Finish finish_;
  float glyph_ = 1;
  SoTransform* xy_size_ = nullptr;
  SoTranslate2Dragger* xy_ = nullptr;
  SoTransform* z_size_ = nullptr;
  SoTranslate1Dragger* z_ = nullptr;
};
