#pragma once
// AudGaborSpec: one bank of time-frequency Gabor filters over the mel filter-bank values of a
// trial window: n_horiz narrow frequency bands whose sine runs along time, then the filters
// rotated by 45, 90 and 135 degrees. Sizes in time steps and mel filters; each filter's
// positive values sum to 1 and its negative ones to -1. Filter matrix [sz_time][sz_freq]
// [n_filters].

#include "taOBase.h"
#include "float_Matrix.h"

class DataTable;

class AudGaborSpec : public taOBase {
 public:
  bool on;             // use this filter set
  int sz_time;         // filter size in time steps (at least 1)
  int sz_freq;         // filter size in mel filters (at least 1)
  int spc_time;        // distance between filter positions in time steps (at least 1)
  int spc_freq;        // distance between filter positions in mel filters (at least 1)
  float wvlen;         // wave length of the sine, in normalised units
  float sig_len;       // Gaussian sigma across the sine's crests (elongated axis)
  float sig_wd;        // Gaussian sigma along the sine
  float sig_hor_len;   // sigma along time of the horizontal band filters
  float sig_hor_wd;    // sigma along frequency of the horizontal band filters
  float gain;          // multiplier after filtering
  int n_horiz;         // number of horizontal band filters
  float phase_off;     // phase added to the sine (pi/2: even, cosine filters)
  bool circle_edge;    // zero outside the circle inscribed in the filter square
  int n_filters;       // derived: n_horiz + 3

  virtual void RenderFilters(float_Matrix& fltrs);
  // renders the filters and lists them in a table (a new analysis table when none is given)
  virtual void GridFilters(float_Matrix& fltrs, DataTable* disp_data, bool reset = true);

  void UpdateAfterEdit_impl() override;
  TA_SIMPLE_BASEFUNS(AudGaborSpec, taOBase);
 private:
  void Initialize();
  void Destroy() {}
};
