/*
 * Starts Coin with the node types used here and packs colour channels into one 32-bit word.
 */
#include "T3Misc.h"
#include "T3Node.h"
#include "T3NodeLeaf.h"
#include "T3NodeParent.h"
#include "T3TransformBoxDragger.h"
#include "SoCapsule.h"
#include "taCoin.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInteraction.h>
#include <Inventor/nodekits/SoNodeKit.h>

namespace {
// The negated test sends NaN to 0 as well; 0.5 becomes 128 by rounding.
uint32_t Ch(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return (uint32_t)(v * 255.0f + 0.5f);
}
uint32_t Ch(int v) { return v < 0 ? 0u : (v > 255 ? 255u : (uint32_t)v); }
}  // namespace

// Base classes must be registered before those derived from them: Coin and its kits first, then
// T3Node ahead of leaf and parent.
void T3Misc::InitCoin() {
  static bool done = false;
  if (done) return;
  taCoin::Init();
  SoNodeKit::init();
  SoInteraction::init();
  T3Node::initClass();
  T3NodeLeaf::initClass();
  T3NodeParent::initClass();
  T3TransformBoxDragger::initClass();
  SoCapsule::initClass();
  done = true;
}

// Orange (1, 0.5, 0) with full alpha gives 0xFF8000FF.
uint32_t T3Misc::makePackedRGBA(float r, float g, float b, float a) {
  return (Ch(r) << 24) | (Ch(g) << 16) | (Ch(b) << 8) | Ch(a);
}

uint32_t T3Misc::makePackedRGBA(int r, int g, int b, int a) {
  return (Ch(r) << 24) | (Ch(g) << 16) | (Ch(b) << 8) | Ch(a);
}
