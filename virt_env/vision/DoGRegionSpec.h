#pragma once
// DoGRegionSpec: a region of difference-of-Gaussians retinal filters. It convolves the
// retina image with up to three DoG filters (dog_specs always, dog_specs_2 and _3 when on)
// on the monochrome channel and the red-green and blue-yellow opponent channels, splits each
// response into on (feature y 0) and off (feature y 1) halves, optionally inhibits them by
// k-WTA, and writes them into the region's data table.
//
// Output element (fx, fy, ix, iy): fx = first feature of the set (n_colors per active set, in
// the order dog_specs, _2, _3) + channel; channels are monochrome, red-green, blue-yellow,
// without the monochrome one under dog_color_only. A grey image on a colour region gives
// zero colour responses. Kernels are applied at the size they were rendered, so a half_size
// set from a program takes effect at the next Init. With SEP_MATRIX each feature has its own
// column; the features of the second and third sets carry "_2" and "_3" after their names.

#include "DoGFilter.h"
#include "V1KwtaSpec.h"
#include "VisRegionSpecBase.h"
#include "XYNGeom.h"

class DoGRegionSpec : public VisRegionSpecBase {
 public:
  DoGFilter dog_specs;
  DoGFilter dog_specs_2;
  DoGFilter dog_specs_3;
  bool dog_color_only;
  RenormMode dog_renorm;
  DataSave dog_save;
  V1KwtaSpec dog_kwta;
  XYNGeom dog_feat_geom;
  taVector2i dog_img_geom;
  int n_colors;
  int n_dogs;
  float_Matrix dog_out_r;
  float_Matrix dog_out_l;
  float_Matrix dog_raw_r;
  float_Matrix dog_raw_l;
  float_Matrix kwta_gci;

  virtual taString GetDoGFiltName(int filt_no);
  virtual void GraphDoGFilter(DataTable* table, int n_filter = 1);
  virtual void GridDoGFilter(DataTable* table, int n_filter = 1);
  virtual void PlotSpacing(DataTable* table, bool reset = true);
  // false (reported) when the image or the output does not fit the geometry
  virtual bool DoGFilterImage(float_Matrix* img, float_Matrix* out);
  virtual void DoGFilterImage_thread(int thread_no);
  virtual bool DoGOutputToTable(DataTable* table, bool fmt_only);
  virtual bool DoGOutputToTable_impl(DataTable* table, float_Matrix* out, const taString& suffix, bool fmt_only);

  void UpdateGeom() override;
  bool NeedsInit() override;
  bool InitFilters() override;
  bool InitOutMatrix() override;
  bool InitDataTable() override;
  bool FilterImage_impl(bool motion_only) override;

  TA_SIMPLE_BASEFUNS(DoGRegionSpec, VisRegionSpecBase);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  DoGFilter* cur_dog = nullptr;   // the filter being applied (working member)
  int cur_feat_start = 0;         // feature index of its first channel
  DoGFilter* FilterNo(int n_filter);
  // column name of feature i of dog_feat_geom (the first set's names as GetDoGFiltName)
  taString FeatureName(int i);
  void Initialize();
  void Destroy() {}
};
