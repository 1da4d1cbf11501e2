#pragma once
// DoGFilter: a difference-of-Gaussians (centre minus surround) filter. It owns three rendered
// size x size kernels, element (x + half_size, y + half_size) for filter coordinates
// -half_size..half_size: the centre (on) and surround (off) Gaussians, each summing to 1,
// and the net kernel on - off whose positive lobe sums to +1 and negative lobe to -1 (raw
// differences when a lobe is empty). gain, on_gain and spacing are read by the owners, which
// apply them. The kernels are neither saved nor copied: a copy renders its own on its next
// update. size follows half_size at every edit and whenever the kernels are rendered, so a
// half_size set from a program never leaves it stale.

#include "taNBase.h"
#include "float_Matrix.h"

class DataTable;

class DoGFilter : public taNBase {
 public:
  bool on;             // the filter is active
  int half_size;       // half-width of the kernels
  float on_sigma;      // sigma of the centre Gaussian
  float off_sigma;     // sigma of the surround Gaussian
  int spacing;         // distance between filter centres (>= 1), read by the owners
  float gain;          // gain the owner applies after filtering
  float on_gain;       // gain of the on part of colour-opponent filters
  bool circle_edge;    // zero outside a circle of radius half_size
  int size;            // 2 * half_size + 1
  float_Matrix on_filter;
  float_Matrix off_filter;
  float_Matrix net_filter;

  virtual void RenderFilter(float_Matrix& on_flt, float_Matrix& off_flt, float_Matrix& net_flt);
  virtual void UpdateFilter();
  // img_val times the net kernel at (x, y); 0 (reported) outside -half_size..half_size or
  // before the kernels are rendered at this size
  float FilterPoint(int x, int y, float img_val);
  float InvertFilterPoint(int x, int y, float act);
  // one kernel (on when the sigmas are equal, else net) as an x, z, y point table
  virtual void GraphFilter(DataTable* table);
  // the three kernels as matrix cells of three rows
  virtual void GridFilter(DataTable* table, bool reset = true);

  TA_SIMPLE_BASEFUNS(DoGFilter, taNBase);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  bool InKernel(int x, int y, const char* fun);
  void Initialize();
  void Destroy() {}
};
