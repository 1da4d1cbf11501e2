/*
 * Turns the result of a competition into a fixed pattern of activations around the winning unit.
 * The pattern is a list of offsets with activation values, built in two steps: a Kernel method
 * chooses the offsets, then one of the KernelActs methods may assign values. Building a shape
 * again discards the values assigned before. Once activations are computed, the layer step finds
 * the winner, shifts the kernel onto it, wraps or drops positions beyond the edge, and refreshes
 * the averages. An empty kernel sets no activations.
 */
#include "SomLayerSpec.h"

#include "Network.h"

#include <cmath>

#include "SoLayer.h"
#include "SoUnit.h"
#include "UnitSpec.h"

void SomLayerSpec::CutLinks() {
  neighborhood.Reset();
  inherited::CutLinks();
}

// Maps a coordinate into 0..max_coord-1, or returns -1, which callers take as "skip this element".
// With max_coord 5 and wrap on, 7 becomes 2 and -1 becomes 4; with wrap off both give -1. A
// max_coord of 0 or less is turned away before the modulo, which would otherwise divide by zero.
int SomLayerSpec::WrapClip(int coord, int max_coord) const {
  if (coord >= 0 && coord < max_coord) return coord;
  if (!wrap || max_coord <= 0) return -1;
  int r = coord % max_coord;
  // The C++ remainder keeps the sign of the dividend, so -1 % 5 is -1 and needs one more max_coord
  // to land on 4.
  if (r < 0) r += max_coord;
  return r;
}

void SomLayerSpec::Compute_Act_post(SoLayer* lay, Network* net) {
  if (!lay) return;
  Unit* first = lay->units.leaves > 0 ? lay->units.Leaf(0) : nullptr;
  // External input, flagged on the layer or on its first unit, must not be overwritten by the
  // kernel, so such a layer gets the base class step instead.
  if ((lay->ext_flag & Unit::EXT) || (first && first->HasExtFlag(Unit::EXT))) {
    SoLayerSpec::Compute_Act_post(lay, net);
    return;
  }
  SoUnit* w = FindWinner(lay);
  // Stored even when null, so that a winner from an earlier pass does not linger.
  lay->winner = w;
  if (!w) return;
  const int gx = lay->un_geom.x;
  const int gy = lay->un_geom.y;
  const int n = lay->units.leaves;
  if (lay->unit_groups && gx > 0) {
    // unit positions are relative to their group: the kernel stays inside the winner's group,
    // which a flat index over the leaves would not respect
    int unidx = 0, gpidx = 0;
    lay->UnGpIdxFmUnitIdx(w->GetMyLeafIndex(), unidx, gpidx);
    // The index inside the group runs row by row: with gx 4, unit 6 sits at x 2, y 1.
    const int wx = unidx % gx, wy = unidx / gx;
    for (int k = 0; k < neighborhood.size; ++k) {
      NeighborEl* e = neighborhood.FastEl(k);
      const int x = WrapClip(e->off.x + wx, gx);
      const int y = WrapClip(e->off.y + wy, gy);
      if (x < 0 || y < 0) continue;
      if (Unit* u = lay->UnitAtUnGpIdx(x + gx * y, gpidx)) u->act = e->act_val;
    }
    Compute_AvgAct(lay, net);
    return;
  }
  // Values are assigned, not summed, so if wrapping brings two elements onto one unit, the later
  // element in the list decides its activation.
  for (int k = 0; k < neighborhood.size; ++k) {
    NeighborEl* e = neighborhood.FastEl(k);
    const int x = WrapClip(e->off.x + w->pos.x, gx);
    const int y = WrapClip(e->off.y + w->pos.y, gy);
    if (x < 0 || y < 0) continue;
    const int i = x + gx * y;
    // The geometry may describe more positions than there are units, so the index is checked
    // against the leaf count.
    if (i < n) lay->units.Leaf(i)->act = e->act_val;
  }
  // the averages of the map's activations, as every layer step leaves them for the layers
  // that learn from this one's average
  Compute_AvgAct(lay, net);
}

// Appends one offset with activation 1, which makes a freshly built kernel a step function until
// other values are assigned.
void SomLayerSpec::AddEl(int x, int y) {
  NeighborEl* e = static_cast<NeighborEl*>(neighborhood.New(1, NeighborEl::StatTypeDef(), "(default name)"));
  if (!e) return;
  e->off.x = x;
  e->off.y = y;
  e->act_val = 1.0f;
}

namespace {
constexpr long long kMaxKernelEls = 1000000;
}  // namespace

// Reports and refuses sizes above the limit: 1000 by 1000 just passes, 1001 by 1000 does not.
// Callers must ask before they reset the list, since the message promises that the old kernel
// stays. Zero or negative sizes are not refused here; they lead to an empty kernel.
bool SomLayerSpec::KernelTooBig(const char* fun, long long width, long long height) {
  return TestError(width > 0 && height > 0 && width * height > kMaxKernelEls, fun, "a kernel of", taString((long)width),
                   "x", taString((long)height), "elements is refused: at most", taString((long)kMaxKernelEls),
                   "elements; the kernel stays as it was");
}

// Keeps the points whose distances to the two foci add up to at most the long axis. Half sizes 5
// and 3 put the foci 4 from the centre and the limit at 10: (5, 0) gives 9 + 1 and is in, (3, 3)
// gives about 7.6 + 3.2 and is out.
void SomLayerSpec::KernelEllipse(int half_width, int half_height, int ctr_x, int ctr_y) {
  if (KernelTooBig("KernelEllipse", 2LL * half_width + 1, 2LL * half_height + 1)) return;
  neighborhood.Reset();
  if (half_width < 0 || half_height < 0) return;
  float fx1 = (float)ctr_x, fy1 = (float)ctr_y, fx2 = fx1, fy2 = fy1, dmax = 0.0f;
  if (half_width > half_height) {
    const float c = std::sqrt((float)((long long)half_width * half_width - (long long)half_height * half_height));
    fx1 -= c;
    fx2 += c;
    dmax = 2.0f * (float)half_width;
  } else if (half_width < half_height) {
    const float c = std::sqrt((float)((long long)half_height * half_height - (long long)half_width * half_width));
    fy1 -= c;
    fy2 += c;
    dmax = 2.0f * (float)half_height;
  }
  for (int y = ctr_y - half_height; y <= ctr_y + half_height; ++y) {
    for (int x = ctr_x - half_width; x <= ctr_x + half_width; ++x) {
      bool in;
      // Equal half sizes make a circle, tested in whole numbers so that rounding cannot drop
      // points on the rim; dmax is not set in this case.
      if (half_width == half_height) {
        const int dx = x - ctr_x, dy = y - ctr_y;
        in = (long long)dx * dx + (long long)dy * dy <= (long long)half_width * half_width;
      } else {
        const float d1 = std::hypot((float)x - fx1, (float)y - fy1);
        const float d2 = std::hypot((float)x - fx2, (float)y - fy2);
        in = d1 + d2 <= dmax;
      }
      if (in) AddEl(x, y);
    }
  }
}

// Integer halving centres odd sizes exactly and shifts even ones towards the negative side: width
// 3 covers -1..1 around the centre, width 4 covers -2..1.
void SomLayerSpec::KernelRectangle(int width, int height, int ctr_x, int ctr_y) {
  if (KernelTooBig("KernelRectangle", width, height)) return;
  neighborhood.Reset();
  for (int i = 0; i < height; ++i)
    for (int j = 0; j < width; ++j) AddEl(ctr_x + j - width / 2, ctr_y + i - height / 2);
}

void SomLayerSpec::StepKernelActs(float val) {
  for (int k = 0; k < neighborhood.size; ++k) neighborhood.FastEl(k)->act_val = val;
}

// Values fall with distance as scale / (1 + distance): the centre gets scale, and offset (3, 4)
// gets a sixth of it.
void SomLayerSpec::LinearKernelActs(float scale) {
  for (int k = 0; k < neighborhood.size; ++k) {
    NeighborEl* e = neighborhood.FastEl(k);
    const int d2 = e->off.x * e->off.x + e->off.y * e->off.y;
    e->act_val = scale / (1.0f + std::sqrt((float)d2));
  }
}

void SomLayerSpec::GaussianKernelActs(float scale, float sigma) {
  for (int k = 0; k < neighborhood.size; ++k) {
    NeighborEl* e = neighborhood.FastEl(k);
    const int d2 = e->off.x * e->off.x + e->off.y * e->off.y;
    // the centre is scale for any sigma (a sigma of 0 would give 0 / 0 there)
    e->act_val = d2 == 0 ? scale : (float)((double)scale * std::exp(-0.5 * (double)d2 / (double)sigma));
  }
}

TA_TYPE_REG(SomLayerSpec, SoLayerSpec, "self-organizing map activates a neighborhood of elements", "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_So") {
  reg.Member(&SomLayerSpec::neighborhood, "neighborhood", "",
             "neighborhood kernel function (determines activations around max unit)");
  reg.Member(&SomLayerSpec::wrap, "wrap", "DEF_false",
             "whether to wrap the neighborhood function around the output layer or not");
  reg.Method(&SomLayerSpec::Compute_Act_post, "Compute_Act_post", "",
             "perform post-processing of activations, often amounting to full recomputing of them depending on "
             "layer-level constraints -- also calls AvgAct at the end set activation as function of kernel",
             {"lay", "net"});
  reg.Method(&SomLayerSpec::KernelEllipse, "KernelEllipse", "MENU_BUTTON MENU_ON_Kernel",
             "make a kernel in the form of an elipse", {"half_width", "half_height", "ctr_x", "ctr_y"});
  reg.Method(&SomLayerSpec::KernelRectangle, "KernelRectangle", "MENU_BUTTON",
             "make a kernel in the form of a rectangle", {"width", "height", "ctr_x", "ctr_y"});
  reg.Method(&SomLayerSpec::StepKernelActs, "StepKernelActs", "MENU_BUTTON MENU_ON_Acts",
             "kernel activations are 1.0, others are 0", {"val"}, {"1.0"});
  reg.Method(&SomLayerSpec::LinearKernelActs, "LinearKernelActs", "MENU_BUTTON",
             "assign acts as a linear function of distance from center", {"scale"}, {"1.0"});
  reg.Method(&SomLayerSpec::GaussianKernelActs, "GaussianKernelActs", "MENU_BUTTON",
             "assign kernel acts as a Gaussian function of distance from center", {"scale", "sigma"}, {"1.0", "1.0"});
  reg.Method(&SomLayerSpec::WrapClip, "WrapClip", "", "does coordinate wrapping", {"coord", "max_coord"});
}
