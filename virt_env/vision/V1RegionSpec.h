#pragma once
// V1RegionSpec: one region of V1-like filtering. From the retina image(s) it computes
// simple cells (oriented Gabor filters of both polarities, up to three filter sets, one or
// three colour channels, with adaptation, renormalisation, neighbour inhibition and k-WTA),
// polarity-invariant cells and, with several motion frames, motion cells; then, each when
// switched on, square grouping, complex cells (length sum, end stop, simple rows appended),
// spatial integration and the energy map (V1RegionSpec_complex.cpp).
//
// Notation: A = v1s_specs.n_angles, P = n_polclr, (Sx, Sy) = v1s_img_geom, M = motion
// speeds, F = motion_frames. Every stage output is [feature x][feature y][pos x][pos y];
// the simple rows of filter set s start at s' * 2 * n_colors, where s' counts the active
// sets before it (a third set with the second off follows the first directly); within a set
// colour channel c has its on row at 2c and its off row at 2c + 1.

#include "VisRegionSpecBase.h"
#include "V1ComplexSpec.h"
#include "V1GaborSpec.h"
#include "V1KwtaSpec.h"
#include "V1MotionSpec.h"
#include "V1SquareGroup.h"
#include "V1sNeighInhib.h"
#include "VisSpatIntegSpec.h"
#include "CircMatrix.h"
#include "XYNGeom.h"
#include "int_Matrix.h"

class V1RegionSpec : public VisRegionSpecBase {
 public:
  enum OptionalFilters { OF_NONE = 0, ENERGY = 1 };
  enum XY { X = 0, Y = 1 };
  enum LnOrtho { LINE = 0, ORTHO = 1 };
  enum OnOff { ON = 0, OFF = 1 };
  enum LeftRight { LEFT = 0, RIGHT = 1 };
  enum Angles { ANG_0 = 0, ANG_45, ANG_90, ANG_135 };
  enum AngDir { ANG = 0, DIR = 1 };

  V1GaborSpec v1s_specs;
  V1GaborSpec v1s_specs_2;
  V1GaborSpec v1s_specs_3;
  RenormMode v1s_renorm;
  V1KwtaSpec v1s_kwta;
  V1sNeighInhib v1s_neigh_inhib;
  VisAdaptation v1s_adapt;
  DataSave v1s_save;
  XYNGeom v1s_img_geom;
  XYNGeom v1s_feat_geom;
  V1MotionSpec v1s_motion;
  RenormMode v1m_renorm;
  V1KwtaSpec v1m_kwta;
  XYNGeom v1m_feat_geom;
  V1SquareGroup square_group;
  DataSave sg_save;
  XYNGeom v1sg_img_geom;
  XYNGeom v1sg_feat_geom;
  V1ComplexSpec v1c_specs;
  V1KwtaSpec v1c_kwta;
  DataSave v1c_save;
  XYNGeom v1c_img_geom;
  XYNGeom v1c_feat_geom;
  VisSpatIntegSpec si_specs;
  RenormMode si_renorm;
  V1KwtaSpec si_kwta;
  DataSave si_save;
  XYNGeom si_v1s_geom;
  XYNGeom si_v1c_geom;
  OptionalFilters opt_filters;
  DataSave opt_save;
  int n_colors;
  int n_polarities;
  int n_polclr;

  // filters and stencils (rebuilt by Init)
  float_Matrix v1s_gabor_filters, v1s_gabor_filters_2, v1s_gabor_filters_3;
  float_Matrix v1s_ang_slopes, v1s_ang_slopes_raw;
  int_Matrix v1s_ni_stencils;
  int v1m_out_polarities;
  float_Matrix v1m_gabor_filters;
  int_Matrix v1m_stencils, v1sg4_stencils, v1sg2_stencils, v1ls_stencils, v1ls_ni_stencils, v1es_stencils;
  float_Matrix si_weights;
  // outputs and working matrices (shapes in InitOutMatrix)
  float_Matrix v1s_raw_r, v1s_raw_l, v1s_adapt_r, v1s_adapt_l, v1s_gci, v1s_nimax, v1s_out_r, v1s_out_l;
  float_Matrix v1pi_out_r, v1pi_out_l;
  float_Matrix v1m_raw_r, v1m_raw_l, v1m_out_r, v1m_out_l, v1m_maxout_r, v1m_maxout_l, v1m_hist_r, v1m_hist_l;
  CircMatrix v1m_circ_r, v1m_circ_l;
  float_Matrix v1s_sg_out_r, v1s_sg_out_l, v1pi_sg_out_r, v1pi_sg_out_l, v1m_sg_out_r, v1m_sg_out_l,
      v1m_sg_maxout_r, v1m_sg_maxout_l;
  float_Matrix v1c_out_r, v1c_out_l, v1c_raw_r, v1c_raw_l, v1c_gci, si_gci;
  float_Matrix si_v1s_out_r, si_v1s_out_l, si_v1s_raw_r, si_v1s_raw_l, si_v1pi_out_r, si_v1pi_out_l,
      si_v1pi_raw_r, si_v1pi_raw_l, si_v1c_out_r, si_v1c_out_l, si_v1c_raw_r, si_v1c_raw_l;
  float_Matrix energy_out;

  // working members of the stage in progress (not registered)
  float_Matrix* cur_filters = nullptr;
  int cur_filter_row = 0;
  float_Matrix* cur_hist = nullptr;
  float_Matrix* cur_maxout = nullptr;
  float_Matrix* cur_v1pi = nullptr;

  int AngleDeg(int ang_no) const { return n_ang_() > 0 ? (180 / n_ang_()) * ang_no : 0; }

  // one part of a k-WTA settle spread over the region's pool (see V1KwtaSpread)
  void V1Kwta_thread(int thr_no) { kwta_fn_(kwta_ctx_, thr_no); }

  // displays: kernels and stencils as grid views, the spacing plot (disp_data may be null)
  virtual void GridGaborFilters(DataTable* disp_data, int which_filters = 1);
  virtual void GridMotionGabors(DataTable* disp_data);
  virtual void GridV1Stencils(DataTable* disp_data);
  virtual void PlotSpacing(DataTable* disp_data, bool reset = true);

  // the first polarity row of filter set s (0, 1, 2), or -1 when the set is off
  int FilterSetRow(int s) const;

  void UpdateAfterEdit_impl() override;

  TA_SIMPLE_BASEFUNS(V1RegionSpec, VisRegionSpecBase);
 public:
  void UpdateGeom() override;
  bool NeedsInit() override;
  bool InitFilters() override;
  bool InitOutMatrix() override;
  bool FilterImage_impl(bool motion_only) override;
  void IncrTime() override;
  void ResetAdapt() override;

  virtual bool InitFilters_V1Simple();
  virtual bool InitFilters_V1Motion();
  virtual bool InitFilters_SquareGroup();
  virtual bool InitFilters_V1Complex();
  virtual bool InitFilters_SpatInteg();
  virtual bool V1SimpleFilter();
  virtual bool V1SimpleFilter_Static(float_Matrix* image, float_Matrix* out_raw, float_Matrix* out,
                                     float_Matrix* adapt);
  virtual void V1SimpleFilter_Static_thread(int thr_no);
  virtual void V1SimpleFilter_Static_neighinhib_thread(int thr_no);
  virtual bool V1SimpleFilter_PolInvar(float_Matrix* v1s_out_in, float_Matrix* v1pi_out);
  virtual void V1SimpleFilter_PolInvar_thread(int thr_no);
  virtual bool V1SimpleFilter_Motion(float_Matrix* in, float_Matrix* out, float_Matrix* out_raw,
                                     float_Matrix* maxout, float_Matrix* hist, CircMatrix* circ, float_Matrix* v1pi);
  virtual void V1SimpleFilter_Motion_thread(int thr_no);
  virtual void V1SimpleFilter_Motion_CpHist_thread(int thr_no);

  // the pooling stages after the simple cells, in this order (each when switched on)
  virtual bool DoV1SquareGroup();
  virtual bool V1SquareGroup_V1S_SqGp(float_Matrix* in, float_Matrix* out);
  virtual void V1SquareGroup_V1S_SqGp_thread(int thr_no);
  virtual bool V1ComplexFilter();
  virtual bool V1ComplexFilter_LenSum(float_Matrix* in, float_Matrix* out);
  virtual void V1ComplexFilter_LenSum_thread(int thr_no);
  virtual bool V1ComplexFilter_EndStop(float_Matrix* in, float_Matrix* out);
  virtual void V1ComplexFilter_EndStop_thread(int thr_no);
  virtual bool V1ComplexFilter_AddV1s(float_Matrix* in, float_Matrix* out);
  virtual void V1ComplexFilter_AddV1s_thread(int thr_no);
  virtual bool SpatIntegFilter();
  virtual bool SpatIntegFilter_V1S(float_Matrix* in, float_Matrix* out);
  virtual void SpatIntegFilter_V1S_thread(int thr_no);
  virtual bool SpatIntegFilter_V1PI(float_Matrix* in, float_Matrix* out);
  virtual void SpatIntegFilter_V1PI_thread(int thr_no);
  virtual bool SpatIntegFilter_V1C(float_Matrix* in, float_Matrix* out);
  virtual void SpatIntegFilter_V1C_thread(int thr_no);
  virtual bool V1OptionalFilter();
  virtual void V1OptionalFilter_Energy_thread(int thr_no);

  // the stage outputs in the region's data table (fmt_only: make the columns, write nothing)
  bool InitDataTable() override;
  virtual bool V1SOutputToTable(DataTable* table, bool fmt_only);
  virtual bool V1SOutputToTable_impl(DataTable* table, float_Matrix* out, const taString& col_sufx, bool fmt_only);
  virtual bool V1MOutputToTable_impl(DataTable* table, float_Matrix* out, float_Matrix* maxout, float_Matrix* hist,
                                     CircMatrix* circ, const taString& col_sufx, bool fmt_only);
  virtual bool V1SqGpOutputToTable(DataTable* table, bool fmt_only);
  virtual bool V1COutputToTable(DataTable* table, bool fmt_only);
  virtual bool V1COutputToTable_impl(DataTable* table, float_Matrix* out, const taString& col_sufx, bool fmt_only);
  virtual bool SIOutputToTable(DataTable* table, bool fmt_only);
  virtual bool OptOutputToTable(DataTable* table, bool fmt_only);

 private:
  // the region's k-WTA specs settle large layers on its pool, one part per task
  class KwtaSpread_ : public V1KwtaSpread {
   public:
    V1RegionSpec* r = nullptr;
    int Parts() const override { return r->threads.tasks.size; }
    void RunParts(void (*fn)(void*, int), void* ctx) override { RunPartsOf(fn, ctx, Parts()); }
    void RunPartsOf(void (*fn)(void*, int), void* ctx, int n) override;
    // one empty run of all tasks, the least of a few, measured once per task count
    long long DispatchNs() override;
    int dispatch_for_ = 0;
    long long dispatch_ns_ = 0;
  };
  KwtaSpread_ kwta_spread_;
  void (*kwta_fn_)(void*, int) = nullptr;
  void* kwta_ctx_ = nullptr;
  int n_ang_() const { return v1s_specs.n_angles; }
  // the filter sets' size, spacing and angles agree with the first set's (reported otherwise)
  bool FilterSetsMatch_(bool report);
  // checks a pooling stage's matrices and makes them the current input and output
  bool SetStage_(float_Matrix* in, float_Matrix* out, const char* fun);
  bool SpatInteg_(float_Matrix* in, float_Matrix* out, void (V1RegionSpec::*worker)(int), const char* fun);
  void SpatInteg_thread_(int thr_no, int rows);
  // the table the outputs go to: data_table, else the one given (reported when neither)
  DataTable* OutTable_(DataTable* given, const char* fun);
  bool FourDimToTable_(DataTable* dt, float_Matrix* out, const taString& sufx, bool fmt_only, const char* fun);
  bool RowsToTable_(DataTable* dt, float_Matrix* out, int r0, int n, const taString& sufx, bool fmt_only, const char* fun);
  bool OutputsToTable_();   // every saved stage into the last row, after a step
  void Initialize();
  void Destroy() {}
};
