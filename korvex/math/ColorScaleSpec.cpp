/*
 * Turns a few key colours into a chosen number of evenly spaced ones. SetStandard copies a palette
 * from the built-in table into clr_list through SetKeyColors, and GenColors then samples those
 * keys with ColorAt, once per division. StdNames exposes the table's names in order, from which
 * MakeStandardColorScales fills the group.
 */
#include "ColorScaleSpec.h"
#include "ColorScaleSpec_Group.h"
#include "ColorScaleColor_List.h"

#include <cmath>

namespace {
struct StdPalette {
  const char* name;
  std::vector<iColor> keys;
};

// the standard palettes; the first is the default of a new colour scale. Values below the
// middle are cool, above it warm, the middle neutral, so signed values read at a glance.
const std::vector<StdPalette>& StdPalettes() {
  static const std::vector<StdPalette> pal = {
      {"ColdHot", {{0, 255, 255}, {0, 0, 255}, {128, 128, 128}, {255, 0, 0}, {255, 255, 0}}},
      {"BlueBlackRed", {{0, 0, 255}, {0, 0, 0}, {255, 0, 0}}},
      {"BlueGreyRed", {{0, 0, 255}, {128, 128, 128}, {255, 0, 0}}},
      {"BlueWhiteRed", {{0, 0, 255}, {255, 255, 255}, {255, 0, 0}}},
      {"BlueGreenRed", {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}}},
      {"Rainbow", {{128, 0, 255}, {0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0},
                   {255, 128, 0}, {255, 0, 0}}},
      {"DarkLight", {{0, 0, 0}, {255, 255, 255}}},
      {"LightDark", {{255, 255, 255}, {0, 0, 0}}},
      {"DarkLightDark", {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}}},
      {"LightDarkLight", {{255, 255, 255}, {0, 0, 0}, {255, 255, 255}}},
  };
  return pal;
}
}  // namespace

const std::vector<taString>& ColorScaleSpec::StdNames() {
  static const std::vector<taString> names = [] {
    std::vector<taString> v;
    for (const StdPalette& p : StdPalettes()) v.push_back(p.name);
    return v;
  }();
  return names;
}

void ColorScaleSpec::SetKeyColors(const std::vector<iColor>& keys) {
  // The two StructUpdate calls bracket the reset and refill as one change; an early return between
  // them would leave the first unmatched.
  StructUpdate(true);
  clr_list.Reset();
  for (const iColor& k : keys) {
    taColor* c = clr_list.New(1);
    k.toTaColor(*c);
  }
  StructUpdate(false);
}

bool ColorScaleSpec::SetStandard(const taString& std_name) {
  // Names must match exactly. An unknown one leaves the present name and keys untouched.
  for (const StdPalette& p : StdPalettes()) {
    if (std_name != p.name) continue;
    name = p.name;
    SetKeyColors(p.keys);
    return true;
  }
  return false;
}

iColor ColorScaleSpec::ColorAt(float pos) const {
  int n = clr_list.size;
  if (n == 0) return iColor(0, 0, 0);
  // Written as a negated test so that NaN also takes the first key and never reaches the index
  // arithmetic.
  if (n == 1 || !(pos > 0.0f)) return iColor(*clr_list.FastEl(0));
  if (pos >= 1.0f) return iColor(*clr_list.FastEl(n - 1));
  // With ColdHot's five keys, pos 0.375 gives f = 1.5: halfway from key 1 (blue) to key 2 (grey).
  // Since pos is below 1 here, i stops at n - 2 and key i + 1 exists.
  float f = pos * (n - 1);
  int i = (int)std::floor(f);
  float t = f - i;
  const taColor& a = *clr_list.FastEl(i);
  const taColor& b = *clr_list.FastEl(i + 1);
  return iColor::fromFloat(a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b),
                           a.a + t * (b.a - a.a));
}

void ColorScaleSpec::GenColors(ColorScaleColor_List* cl, int n_divs) const {
  if (!cl) return;
  cl->StructUpdate(true);
  cl->Reset();
  // A palette without keys leaves the list empty, and ColorScale::GetColor then answers with its
  // background.
  if (clr_list.size > 0) {
    for (int i = 0; i < n_divs; ++i) {
      // Dividing by n_divs - 1 puts the first and last divisions exactly on the end keys: three
      // divisions sample 0, 0.5 and 1. A single division takes the middle, which also avoids
      // dividing by zero.
      float pos = n_divs == 1 ? 0.5f : (float)i / (float)(n_divs - 1);
      cl->New(1)->SetColor(ColorAt(pos));
    }
  }
  cl->StructUpdate(false);
}

void ColorScaleSpec_Group::MakeStandardColorScales() {
  for (const taString& nm : ColorScaleSpec::StdNames()) {
    // A palette already under this name is kept even if its colours were edited, and since
    // SetStandard sets the name, a repeated call adds no duplicates.
    if (FindLeafName(nm)) continue;
    ColorScaleSpec* sp = New(1);
    sp->SetStandard(nm);
  }
}

TA_TYPE_REG(ColorScaleSpec, taNBase, "a palette for colour scales: key colours, lowest value first, interpolated between", "") {
  reg.Member(&ColorScaleSpec::clr_list, "clr_list", "", "the key colours, lowest value first, spread evenly over the range");
  reg.Method(&ColorScaleSpec::GenColors, "GenColors", "", "fills the list with n_divs colours evenly spaced along the key colours", {"cl", "n_divs"});
  reg.Method(&ColorScaleSpec::SetStandard, "SetStandard", "", "makes this the standard palette of that name", {"std_name"});
}
TA_TYPE_REG(ColorScaleSpec_Group, taGroup_impl, "the colour-scale palettes", "") {
  reg.Method(&ColorScaleSpec_Group::MakeStandardColorScales, "MakeStandardColorScales", "", "adds the standard palettes the group lacks");
}
