#pragma once
// ColorScaleSpec: a named palette for colour scales: key colours, lowest value first,
// spread evenly over the scale's range; the colours between are interpolated linearly.
// The standard palettes (StdNames) are made by name; the root keeps one of each
// (taRootBase::colorspecs), which is where users choose them from.

#include "taNBase.h"
#include "taColor_List.h"
#include "iColor.h"

#include <vector>

class ColorScaleColor_List;

class ColorScaleSpec : public taNBase {
 public:
  taColor_List clr_list;   // the key colours, lowest value first

  // empties cl and fills it with n_divs colours evenly spaced from the first key colour
  // to the last (n_divs of 1 gives the middle colour); none for n_divs < 1 or no keys
  virtual void GenColors(ColorScaleColor_List* cl, int n_divs) const;
  // the colour at pos in 0..1 (clipped) along the key colours; black with no keys
  iColor ColorAt(float pos) const;
  // replaces the key colours
  void SetKeyColors(const std::vector<iColor>& keys);
  // makes this the standard palette of that name (StdNames); false, keeping the spec as
  // it was, for an unknown name
  bool SetStandard(const taString& std_name);

  // the names of the standard palettes, the default (the one a new colour scale uses) first
  static const std::vector<taString>& StdNames();
  static taString DefaultName() { return StdNames()[0]; }

  TA_SIMPLE_BASEFUNS(ColorScaleSpec, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
