#pragma once
// ColorScale: maps values to colours. The range min..max is split into `chunks` divisions
// whose colours come from the palette `spec` (the standard default when none is set); a
// value takes the colour of the division it falls in, values beyond the range the end
// colours. GetColor also gives the scaled value sc_val in -1..1 (0 at the middle of the
// range, `zero`), which views use for transparency and size. With auto_scale on, a view
// widens the range to its data each time it draws (UpdateMinMax from a first value set by
// SetMinMax(v, v)).

#include "taNBase.h"
#include "taSmartRef.h"
#include "taColor.h"
#include "iColor.h"
#include "ColorScaleSpec.h"
#include "ColorScaleColor_List.h"

class ColorScale : public taNBase {
 public:
  int chunks;                     // number of colour divisions of the range (>= 1)
  float min;                      // value of the lowest colour
  float max;                      // value of the highest colour
  float range;                    // READ_ONLY half the width: (max - min) / 2
  float zero;                     // READ_ONLY the middle of the range: (max + min) / 2
  bool auto_scale;                // views set the range from their data each time they draw
  taSmartRefT<ColorScaleSpec> spec;   // the palette (null: the standard default)
  taColor background;             // colour of places with no value
  ColorScaleColor_List colors;    // NO_SAVE the divisions, made from spec and chunks

  void SetMinMax(float mn, float mx);
  // widens the range to take v
  void UpdateMinMax(float v);
  // makes the range symmetric about 0: -m..m with m the larger of |min| and |max|
  void SymRange();
  void SetColorSpec(ColorScaleSpec* color_spec);
  // the standard palette of that name, from the root's palettes when there are any;
  // false when there is no such palette
  bool SetColorSpecName(const taString& spec_name);
  // the colour of v, its scaled value in -1..1 (0 for NaN, which gets `background`), and,
  // when asked for, the division's main and contrast colours
  iColor GetColor(float v, float& sc_val, iColor* main_color = nullptr, iColor* contrast = nullptr) const;
  iColor GetColor(float v) const { float sc; return GetColor(v, sc); }
  // the colour of division idx (clipped into 0..chunks-1)
  iColor GetColorIdx(int idx) const;
  iColor GetContrastColor(float v) const;
  int GetChunks() const { return colors.size; }
  // remakes the divisions after a change of spec or chunks
  void MapColors();

  TA_BASEFUNS(ColorScale, taNBase);
 public:
  void Copy_(const ColorScale& cp);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy() {}
  void UpdateRange() { range = 0.5f * (max - min); zero = 0.5f * (max + min); }
  int ChunkOf(float sc_val) const;
  ColorScaleSpec std_spec_;   // the default palette when `spec` is null
};
