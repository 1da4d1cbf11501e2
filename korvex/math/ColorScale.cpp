/*
 * Keeps a table of division colours and looks values up in it. MapColors rebuilds the table from
 * the palette and chunks, while UpdateRange derives zero and range from min and max. Lookups read
 * only these derived values, so a direct change to a field shows once UpdateAfterEdit_impl or a
 * matching setter has run.
 */
#include "ColorScale.h"
#include "ColorScaleSpec_Group.h"
#include "taMisc.h"
#include "taRootBase.h"

#include <algorithm>
#include <cmath>

void ColorScale::Initialize() {
  chunks = 19;   // odd: the middle of the range has a division of its own
  min = -1.0f;
  max = 1.0f;
  auto_scale = false;
  background.Set(0.8f, 0.8f, 0.8f);
  UpdateRange();
  // MapColors falls back on std_spec_ while spec is null, so its keys must be in place before that
  // call.
  std_spec_.SetStandard(ColorScaleSpec::DefaultName());
  MapColors();
}

void ColorScale::Copy_(const ColorScale& cp) {
  chunks = cp.chunks;
  min = cp.min;
  max = cp.max;
  auto_scale = cp.auto_scale;
  // The palette is shared by reference, not cloned; the divisions and the derived range are
  // rebuilt below instead of copied.
  spec = cp.spec.ptr();
  background = cp.background;
  std_spec_.Copy(cp.std_spec_);
  UpdateRange();
  MapColors();
}

void ColorScale::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (chunks < 1) chunks = 1;
  UpdateRange();
  MapColors();
}

void ColorScale::MapColors() {
  const ColorScaleSpec* sp = spec.ptr() ? spec.ptr() : &std_spec_;
  // The floor of 1 holds for this call only; the chunks field itself is corrected in
  // UpdateAfterEdit_impl.
  sp->GenColors(&colors, chunks < 1 ? 1 : chunks);
}

void ColorScale::SetMinMax(float mn, float mx) {
  if (mn > mx) std::swap(mn, mx);
  min = mn;
  max = mx;
  UpdateRange();
}

void ColorScale::UpdateMinMax(float v) {
  // An infinite end would make zero and range infinite too, and the division in GetColor would
  // then give NaN.
  if (!std::isfinite(v)) return;
  if (v < min) min = v;
  if (v > max) max = v;
  UpdateRange();
}

// A range of -0.5..2 becomes -2..2, which puts zero at 0.
void ColorScale::SymRange() {
  float m = std::max(std::fabs(min), std::fabs(max));
  min = -m;
  max = m;
  UpdateRange();
}

void ColorScale::SetColorSpec(ColorScaleSpec* color_spec) {
  spec = color_spec;
  MapColors();
  SigEmitUpdated();
}

bool ColorScale::SetColorSpecName(const taString& spec_name) {
  if (taRootBase* root = dynamic_cast<taRootBase*>(tabMisc::root)) {
    if (ColorScaleSpec* sp = root->colorspecs.FindSpec(spec_name)) {
      SetColorSpec(sp);
      return true;
    }
  }
  if (!std_spec_.SetStandard(spec_name)) return false;
  // MapColors prefers spec over std_spec_, so an old palette left here would hide the one just
  // set. On an unknown name the return above leaves both unchanged.
  spec = nullptr;
  MapColors();
  SigEmitUpdated();
  return true;
}

int ColorScale::ChunkOf(float sc_val) const {
  int n = colors.size;
  if (n <= 1) return 0;
  // Maps -1..1 onto 0..n. With 19 divisions, 0 gives 9.5 and so division 9, the middle one; 1
  // gives 19, which the clip brings back to 18.
  int idx = (int)std::floor((sc_val + 1.0f) * 0.5f * n);
  return idx < 0 ? 0 : (idx >= n ? n - 1 : idx);
}

iColor ColorScale::GetColor(float v, float& sc_val, iColor* main_color, iColor* contrast) const {
  if (std::isnan(v) || colors.size == 0) {
    sc_val = 0.0f;
    iColor bg(background);
    if (main_color) *main_color = bg;
    if (contrast) *contrast = bg.luminance() > 0.5f ? iColor(0, 0, 0) : iColor(255, 255, 255);
    return bg;
  }
  // For a range of 0..4, zero and range are both 2, so a value of 3 scales to 0.5 and falls in
  // division 14 of 19.
  if (range > 0.0f) sc_val = (v - zero) / range;
  else sc_val = v > zero ? 1.0f : (v < zero ? -1.0f : 0.0f);   // a point range: the sign
  if (sc_val > 1.0f) sc_val = 1.0f;
  if (sc_val < -1.0f) sc_val = -1.0f;
  const ColorScaleColor* c = colors.FastEl(ChunkOf(sc_val));
  iColor m = c->main();
  if (main_color) *main_color = m;
  if (contrast) *contrast = c->contrast_color();
  return m;
}

iColor ColorScale::GetColorIdx(int idx) const {
  if (colors.size == 0) return iColor(background);
  if (idx < 0) idx = 0;
  if (idx >= colors.size) idx = colors.size - 1;
  return colors.FastEl(idx)->main();
}

iColor ColorScale::GetContrastColor(float v) const {
  float sc;
  iColor ct;
  GetColor(v, sc, nullptr, &ct);
  return ct;
}

TA_TYPE_REG(ColorScale, taNBase, "maps values to colours: a range split into divisions coloured from a palette", "") {
  reg.Member(&ColorScale::chunks, "chunks", "MIN_1", "number of colour divisions of the range");
  reg.Member(&ColorScale::min, "min", "", "value of the lowest colour");
  reg.Member(&ColorScale::max, "max", "", "value of the highest colour");
  // range and zero are left out of saves because UpdateRange can derive them again from min and
  // max.
  reg.Member(&ColorScale::range, "range", "READ_ONLY NO_SAVE", "half the width of the range");
  reg.Member(&ColorScale::zero, "zero", "READ_ONLY NO_SAVE", "the middle of the range (scaled value 0)");
  reg.Member(&ColorScale::auto_scale, "auto_scale", "", "views set the range from their data each time they draw");
  reg.Member(&ColorScale::spec, "spec", "", "the palette (empty: the standard default)");
  reg.Member(&ColorScale::background, "background", "", "colour of places with no value");
  reg.Member(&ColorScale::colors, "colors", "NO_SAVE READ_ONLY HIDDEN", "the divisions, made from the palette");
  reg.Method(&ColorScale::SetMinMax, "SetMinMax", "", "sets the range", {"mn", "mx"});
  reg.Method(&ColorScale::UpdateMinMax, "UpdateMinMax", "", "widens the range to take v", {"v"});
  reg.Method(&ColorScale::SymRange, "SymRange", "", "makes the range symmetric about 0");
  reg.Method(&ColorScale::SetColorSpec, "SetColorSpec", "BUTTON INIT_ARGVAL_ON_spec", "sets the palette", {"color_spec"});
  reg.Method(&ColorScale::SetColorSpecName, "SetColorSpecName", "", "sets the palette by name", {"spec_name"});
}
