#pragma once
// T3Misc: small helpers of the 3D views: Coin start-up with our node types, packed colours
// and text metrics.

#include <cstdint>

class T3Misc {
 public:
  // starts Coin (nodes, draggers) and registers the toolkit's node types; idempotent
  static void InitCoin();
  // 0xRRGGBBAA, as Coin's packed colours want it; channels 0..1, clipped
  static uint32_t makePackedRGBA(float r, float g, float b, float a = 1.0f);
  static uint32_t makePackedRGBA(int r, int g, int b, int a = 255);
  // width of a character per unit of font height (the 3D text font)
  static constexpr float char_ht_to_wd_pts = 0.67f;
  // the name of scene nodes that only help a drag in the window (a box that shows what the
  // handles move): images leave them out, as they leave out the draggers themselves
  static constexpr const char* kHandleName = "T3DragHandle";
};
