/*
 * Turns a retina image into oriented simple-cell, polarity-invariant and motion responses, then
 * hands them to square grouping, complex cells and spatial integration when those are on.
 * UpdateGeom derives the grid sizes from the settings, InitOutMatrix shapes the matrices to them
 * and InitFilters renders kernels and stencils; filtering checks those shapes and reports an error
 * when they are out of step. Each stage puts its arguments in the shared cur_ members and then
 * runs a _thread method over bands of grid rows, so one object filters one image at a time.
 * Several inner loops have vector forms written to give the same results as the plain loops.
 */
#include "V1RegionSpec.h"
#include "taMath_float.h"
#include "taMisc.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

TA_TYPE_REG(V1RegionSpec, VisRegionSpecBase, "V1 region: simple, motion and polarity-invariant cells over a retina image",
            "CAT_Image STEM_BASE") {
  // These values are single bits that are combined and tested with a mask, as in opt_filters &
  // ENERGY, so a further filter needs the next free power of two.
  reg.Enum<V1RegionSpec::OptionalFilters>("OptionalFilters", {{"OF_NONE", 0, "", "NO_BIT"}, {"ENERGY", 1, "energy map"}}, "BITS");
  reg.Enum<V1RegionSpec::XY>("XY", {{"X", 0, ""}, {"Y", 1, ""}});
  reg.Enum<V1RegionSpec::LnOrtho>("LnOrtho", {{"LINE", 0, "along the line"}, {"ORTHO", 1, "orthogonal to the line"}});
  reg.Enum<V1RegionSpec::OnOff>("OnOff", {{"ON", 0, ""}, {"OFF", 1, ""}});
  reg.Enum<V1RegionSpec::LeftRight>("LeftRight", {{"LEFT", 0, ""}, {"RIGHT", 1, ""}});
  reg.Enum<V1RegionSpec::Angles>("Angles", {{"ANG_0", 0, ""}, {"ANG_45", 1, ""}, {"ANG_90", 2, ""}, {"ANG_135", 3, ""}});
  reg.Enum<V1RegionSpec::AngDir>("AngDir", {{"ANG", 0, "angle"}, {"DIR", 1, "direction"}});
  reg.Member(&V1RegionSpec::v1s_specs, "v1s_specs", "", "first set of simple-cell Gabor filters, applied to the image");
  reg.Member(&V1RegionSpec::v1s_specs_2, "v1s_specs_2", "", "second filter set: same n_angles, spacing and size as the first");
  reg.Member(&V1RegionSpec::v1s_specs_3, "v1s_specs_3", "", "third filter set: same n_angles, spacing and size as the first");
  reg.Member(&V1RegionSpec::v1s_renorm, "v1s_renorm", "DEF_NO_RENORM", "renormalisation of the simple-cell output before k-WTA");
  reg.Member(&V1RegionSpec::v1s_kwta, "v1s_kwta", "", "k-WTA of the simple-cell stage");
  reg.Member(&V1RegionSpec::v1s_neigh_inhib, "v1s_neigh_inhib", "", "neighbour inhibition of simple cells");
  reg.Member(&V1RegionSpec::v1s_adapt, "v1s_adapt", "", "adaptation of simple-cell responses over time");
  reg.Member(&V1RegionSpec::v1s_save, "v1s_save", "", "saving of the simple-cell (and motion) outputs");
  reg.Member(&V1RegionSpec::v1s_img_geom, "v1s_img_geom", "READ_ONLY SHOW", "grid of simple-cell positions");
  reg.Member(&V1RegionSpec::v1s_feat_geom, "v1s_feat_geom", "READ_ONLY SHOW", "simple-cell features per position");
  reg.Member(&V1RegionSpec::v1s_motion, "v1s_motion", "CONDSHOW_OFF_motion_frames:1", "spatio-temporal motion filters");
  reg.Member(&V1RegionSpec::v1m_renorm, "v1m_renorm", "CONDSHOW_OFF_motion_frames:1 DEF_THR_LIN_RENORM", "renormalisation of the motion output");
  reg.Member(&V1RegionSpec::v1m_kwta, "v1m_kwta", "CONDSHOW_OFF_motion_frames:1", "k-WTA of the motion stage");
  reg.Member(&V1RegionSpec::v1m_feat_geom, "v1m_feat_geom", "CONDSHOW_OFF_motion_frames:1 READ_ONLY SHOW", "motion features");
  reg.Member(&V1RegionSpec::square_group, "square_group", "", "square grouping parameters");
  reg.Member(&V1RegionSpec::sg_save, "sg_save", "CONDSHOW_ON_square_group.on", "saving of the square-group outputs");
  reg.Member(&V1RegionSpec::v1sg_img_geom, "v1sg_img_geom", "READ_ONLY", "grid of square-group positions");
  reg.Member(&V1RegionSpec::v1sg_feat_geom, "v1sg_feat_geom", "CONDSHOW_ON_square_group.on READ_ONLY SHOW", "square-group features");
  reg.Member(&V1RegionSpec::v1c_specs, "v1c_specs", "", "complex-cell parameters");
  reg.Member(&V1RegionSpec::v1c_kwta, "v1c_kwta", "CONDSHOW_ON_v1c_specs.on", "k-WTA of the complex stage");
  reg.Member(&V1RegionSpec::v1c_save, "v1c_save", "CONDSHOW_ON_v1c_specs.on", "saving of the complex output");
  reg.Member(&V1RegionSpec::v1c_img_geom, "v1c_img_geom", "CONDSHOW_ON_v1c_specs.on READ_ONLY SHOW", "grid of complex-cell positions");
  reg.Member(&V1RegionSpec::v1c_feat_geom, "v1c_feat_geom", "CONDSHOW_ON_v1c_specs.on READ_ONLY SHOW", "complex features");
  reg.Member(&V1RegionSpec::si_specs, "si_specs", "", "spatial integration parameters");
  reg.Member(&V1RegionSpec::si_renorm, "si_renorm", "CONDSHOW_ON_si_specs.on DEF_NO_RENORM", "renormalisation before the spatial-integration k-WTA");
  reg.Member(&V1RegionSpec::si_kwta, "si_kwta", "CONDSHOW_ON_si_specs.on", "k-WTA of spatial integration");
  reg.Member(&V1RegionSpec::si_save, "si_save", "CONDSHOW_ON_si_specs.on", "saving of the spatial-integration outputs");
  reg.Member(&V1RegionSpec::si_v1s_geom, "si_v1s_geom", "CONDSHOW_ON_si_specs.on&&si_specs.v1s READ_ONLY SHOW", "grid of integrated simple cells");
  reg.Member(&V1RegionSpec::si_v1c_geom, "si_v1c_geom", "CONDSHOW_ON_si_specs.on&&si_specs.v1c READ_ONLY SHOW", "grid of integrated complex cells");
  reg.Member(&V1RegionSpec::opt_filters, "opt_filters", "", "optional outputs, always rendered to separate tables in data table");
  reg.Member(&V1RegionSpec::opt_save, "opt_save", "CONDSHOW_OFF_opt_filters:0", "saving of the optional outputs");
  reg.Member(&V1RegionSpec::n_colors, "n_colors", "READ_ONLY", "colour channels processed: 1 or 3");
  reg.Member(&V1RegionSpec::n_polarities, "n_polarities", "READ_ONLY DEF_2", "polarity rows per colour over all filter sets");
  reg.Member(&V1RegionSpec::n_polclr, "n_polclr", "READ_ONLY", "n_polarities * n_colors");
  // The kernels and stencils from here on are derived data: InitFilters builds them again from the
  // specs, which is why they are marked NO_SAVE.
  reg.Member(&V1RegionSpec::v1s_gabor_filters, "v1s_gabor_filters", "READ_ONLY NO_SAVE", "gabor filters of the first set [filter_size][filter_size][n_angles]");
  reg.Member(&V1RegionSpec::v1s_gabor_filters_2, "v1s_gabor_filters_2", "READ_ONLY NO_SAVE", "gabor filters of the second set");
  reg.Member(&V1RegionSpec::v1s_gabor_filters_3, "v1s_gabor_filters_3", "READ_ONLY NO_SAVE", "gabor filters of the third set");
  reg.Member(&V1RegionSpec::v1s_ang_slopes, "v1s_ang_slopes", "READ_ONLY NO_SAVE", "angle slopes [x,y][line,ortho][angle], normalized so the larger component is 1");
  reg.Member(&V1RegionSpec::v1s_ang_slopes_raw, "v1s_ang_slopes_raw", "READ_ONLY NO_SAVE", "angle slopes [x,y][line,ortho][angle], unit length");
  reg.Member(&V1RegionSpec::v1s_ni_stencils, "v1s_ni_stencils", "READ_ONLY NO_SAVE", "neighbour inhibition stencils [x,y][tot_ni_len][angles]");
  reg.Member(&V1RegionSpec::v1m_out_polarities, "v1m_out_polarities", "READ_ONLY NO_SAVE", "polarities of the motion output (always 1)");
  reg.Member(&V1RegionSpec::v1m_gabor_filters, "v1m_gabor_filters", "READ_ONLY NO_SAVE", "spatio-temporal gabor filters of the motion cells");
  reg.Member(&V1RegionSpec::v1m_stencils, "v1m_stencils", "READ_ONLY NO_SAVE", "motion stencils");
  reg.Member(&V1RegionSpec::v1sg4_stencils, "v1sg4_stencils", "READ_ONLY NO_SAVE", "4x4 square grouping stencils");
  reg.Member(&V1RegionSpec::v1sg2_stencils, "v1sg2_stencils", "READ_ONLY NO_SAVE", "2x2 square grouping stencils");
  reg.Member(&V1RegionSpec::v1ls_stencils, "v1ls_stencils", "READ_ONLY NO_SAVE", "length-sum stencils [x,y][len_sum_width][angles]");
  reg.Member(&V1RegionSpec::v1ls_ni_stencils, "v1ls_ni_stencils", "READ_ONLY NO_SAVE", "length-sum neighbour inhibition stencils (unused)");
  reg.Member(&V1RegionSpec::v1es_stencils, "v1es_stencils", "READ_ONLY NO_SAVE", "end-stop stencils");
  reg.Member(&V1RegionSpec::si_weights, "si_weights", "READ_ONLY NO_SAVE", "spatial integration weights");
  reg.Member(&V1RegionSpec::v1s_raw_r, "v1s_raw_r", "READ_ONLY NO_SAVE", "simple cell output before k-WTA, right eye [feat.x][feat.y][img.x][img.y]");
  reg.Member(&V1RegionSpec::v1s_raw_l, "v1s_raw_l", "READ_ONLY NO_SAVE", "simple cell output before k-WTA, left eye");
  reg.Member(&V1RegionSpec::v1s_adapt_r, "v1s_adapt_r", "READ_ONLY NO_SAVE", "simple cell adaptation, right eye");
  reg.Member(&V1RegionSpec::v1s_adapt_l, "v1s_adapt_l", "READ_ONLY NO_SAVE", "simple cell adaptation, left eye");
  reg.Member(&V1RegionSpec::v1s_gci, "v1s_gci", "READ_ONLY NO_SAVE", "simple cell per-group inhibition of the k-WTA");
  reg.Member(&V1RegionSpec::v1s_nimax, "v1s_nimax", "READ_ONLY NO_SAVE", "simple cell neighbour inhibition maxima");
  reg.Member(&V1RegionSpec::v1s_out_r, "v1s_out_r", "READ_ONLY NO_SAVE", "simple cell output, right eye [feat.x][feat.y][img.x][img.y]");
  reg.Member(&V1RegionSpec::v1s_out_l, "v1s_out_l", "READ_ONLY NO_SAVE", "simple cell output, left eye");
  reg.Member(&V1RegionSpec::v1pi_out_r, "v1pi_out_r", "READ_ONLY NO_SAVE", "polarity-invariant output, right eye");
  reg.Member(&V1RegionSpec::v1pi_out_l, "v1pi_out_l", "READ_ONLY NO_SAVE", "polarity-invariant output, left eye");
  reg.Member(&V1RegionSpec::v1m_raw_r, "v1m_raw_r", "READ_ONLY NO_SAVE", "motion output before k-WTA, right eye");
  reg.Member(&V1RegionSpec::v1m_raw_l, "v1m_raw_l", "READ_ONLY NO_SAVE", "motion output before k-WTA, left eye");
  reg.Member(&V1RegionSpec::v1m_out_r, "v1m_out_r", "READ_ONLY NO_SAVE", "motion output, right eye");
  reg.Member(&V1RegionSpec::v1m_out_l, "v1m_out_l", "READ_ONLY NO_SAVE", "motion output, left eye");
  reg.Member(&V1RegionSpec::v1m_maxout_r, "v1m_maxout_r", "READ_ONLY NO_SAVE", "motion maximum output, right eye");
  reg.Member(&V1RegionSpec::v1m_maxout_l, "v1m_maxout_l", "READ_ONLY NO_SAVE", "motion maximum output, left eye");
  reg.Member(&V1RegionSpec::v1m_hist_r, "v1m_hist_r", "READ_ONLY NO_SAVE", "history of simple cell frames for motion, right eye");
  reg.Member(&V1RegionSpec::v1m_hist_l, "v1m_hist_l", "READ_ONLY NO_SAVE", "history of simple cell frames for motion, left eye");
  // InitOutMatrix binds this index to the address of this object's own history matrix, so the
  // index has meaning only together with that object.
  reg.Member(&V1RegionSpec::v1m_circ_r, "v1m_circ_r", "READ_ONLY NO_SAVE NO_COPY", "circular time index of v1m_hist_r");
  reg.Member(&V1RegionSpec::v1m_circ_l, "v1m_circ_l", "READ_ONLY NO_SAVE NO_COPY", "circular time index of v1m_hist_l");
  reg.Member(&V1RegionSpec::v1s_sg_out_r, "v1s_sg_out_r", "READ_ONLY NO_SAVE", "square-grouped simple cell output, right eye");
  reg.Member(&V1RegionSpec::v1s_sg_out_l, "v1s_sg_out_l", "READ_ONLY NO_SAVE", "square-grouped simple cell output, left eye");
  reg.Member(&V1RegionSpec::v1pi_sg_out_r, "v1pi_sg_out_r", "READ_ONLY NO_SAVE", "square-grouped polarity-invariant output, right eye");
  reg.Member(&V1RegionSpec::v1pi_sg_out_l, "v1pi_sg_out_l", "READ_ONLY NO_SAVE", "square-grouped polarity-invariant output, left eye");
  reg.Member(&V1RegionSpec::v1m_sg_out_r, "v1m_sg_out_r", "READ_ONLY NO_SAVE", "square-grouped motion output, right eye");
  reg.Member(&V1RegionSpec::v1m_sg_out_l, "v1m_sg_out_l", "READ_ONLY NO_SAVE", "square-grouped motion output, left eye");
  reg.Member(&V1RegionSpec::v1m_sg_maxout_r, "v1m_sg_maxout_r", "READ_ONLY NO_SAVE", "square-grouped motion maximum output, right eye");
  reg.Member(&V1RegionSpec::v1m_sg_maxout_l, "v1m_sg_maxout_l", "READ_ONLY NO_SAVE", "square-grouped motion maximum output, left eye");
  reg.Member(&V1RegionSpec::v1c_out_r, "v1c_out_r", "READ_ONLY NO_SAVE", "complex cell output, right eye");
  reg.Member(&V1RegionSpec::v1c_out_l, "v1c_out_l", "READ_ONLY NO_SAVE", "complex cell output, left eye");
  reg.Member(&V1RegionSpec::v1c_raw_r, "v1c_raw_r", "READ_ONLY NO_SAVE", "complex cell output before k-WTA, right eye");
  reg.Member(&V1RegionSpec::v1c_raw_l, "v1c_raw_l", "READ_ONLY NO_SAVE", "complex cell output before k-WTA, left eye");
  reg.Member(&V1RegionSpec::v1c_gci, "v1c_gci", "READ_ONLY NO_SAVE", "complex cell per-group inhibition of the k-WTA");
  reg.Member(&V1RegionSpec::si_gci, "si_gci", "READ_ONLY NO_SAVE", "spatial integration per-group inhibition of the k-WTA");
  reg.Member(&V1RegionSpec::si_v1s_out_r, "si_v1s_out_r", "READ_ONLY NO_SAVE", "spatially integrated simple cell output, right eye");
  reg.Member(&V1RegionSpec::si_v1s_out_l, "si_v1s_out_l", "READ_ONLY NO_SAVE", "spatially integrated simple cell output, left eye");
  reg.Member(&V1RegionSpec::si_v1s_raw_r, "si_v1s_raw_r", "READ_ONLY NO_SAVE", "spatially integrated simple cell output before k-WTA, right eye");
  reg.Member(&V1RegionSpec::si_v1s_raw_l, "si_v1s_raw_l", "READ_ONLY NO_SAVE", "spatially integrated simple cell output before k-WTA, left eye");
  reg.Member(&V1RegionSpec::si_v1pi_out_r, "si_v1pi_out_r", "READ_ONLY NO_SAVE", "spatially integrated polarity-invariant output, right eye");
  reg.Member(&V1RegionSpec::si_v1pi_out_l, "si_v1pi_out_l", "READ_ONLY NO_SAVE", "spatially integrated polarity-invariant output, left eye");
  reg.Member(&V1RegionSpec::si_v1pi_raw_r, "si_v1pi_raw_r", "READ_ONLY NO_SAVE", "spatially integrated polarity-invariant output before k-WTA, right eye");
  reg.Member(&V1RegionSpec::si_v1pi_raw_l, "si_v1pi_raw_l", "READ_ONLY NO_SAVE", "spatially integrated polarity-invariant output before k-WTA, left eye");
  reg.Member(&V1RegionSpec::si_v1c_out_r, "si_v1c_out_r", "READ_ONLY NO_SAVE", "spatially integrated complex cell output, right eye");
  reg.Member(&V1RegionSpec::si_v1c_out_l, "si_v1c_out_l", "READ_ONLY NO_SAVE", "spatially integrated complex cell output, left eye");
  reg.Member(&V1RegionSpec::si_v1c_raw_r, "si_v1c_raw_r", "READ_ONLY NO_SAVE", "spatially integrated complex cell output before k-WTA, right eye");
  reg.Member(&V1RegionSpec::si_v1c_raw_l, "si_v1c_raw_l", "READ_ONLY NO_SAVE", "spatially integrated complex cell output before k-WTA, left eye");
  reg.Member(&V1RegionSpec::energy_out, "energy_out", "READ_ONLY NO_SAVE", "energy map [img.x][img.y]");
  // The last two lists run in parallel, argument names and then their defaults as text; an empty
  // string stands at the place of disp_data and 1 is the default of which_filters.
  reg.Method(&V1RegionSpec::GridGaborFilters, "GridGaborFilters", "CAT_Display BUTTON NULL_OK NO_SAVE_ARG_VAL",
             "plot the gabor filters into data table and generate a grid view (which_filters 1, 2 or 3)",
             {"disp_data", "which_filters"}, {"", "1"});
  reg.Method(&V1RegionSpec::GridMotionGabors, "GridMotionGabors", "CAT_Display BUTTON NULL_OK NO_SAVE_ARG_VAL",
             "plot the motion gabor filters into data table and generate a grid view", {"disp_data"});
  reg.Method(&V1RegionSpec::GridV1Stencils, "GridV1Stencils", "CAT_Display BUTTON NULL_OK NO_SAVE_ARG_VAL",
             "plot the V1 stencils (square groups, spatial integration, length sum, end stop, motion) into data "
             "table and generate a grid view",
             {"disp_data"});
  reg.Method(&V1RegionSpec::PlotSpacing, "PlotSpacing", "CAT_Display BUTTON NULL_OK NO_SAVE_ARG_VAL ARGC_1",
             "plot the arrangement of the filters (centers) in the data table using given value, and generate a "
             "grid view",
             {"disp_data", "reset"}, {"", "true"});
  reg.Method(&V1RegionSpec::AngleDeg, "AngleDeg", "", "the angle of orientation number ang_no in degrees", {"ang_no"});
}

namespace {
inline int R(float v) { return (int)std::floor(v + 0.5f); }

// The simple-cell convolution works on padded copies of the image rows it needs (each row
// once per band: wrapped, or zero outside under CLIP), so that every position sums its taps
// the same way, without edge tests. Lanes are positions; 16 neighbouring positions and up
// to 4 angles are summed in registers, taps added kernel row by row in the order of the
// plain sum. Taps whose kernel value is 0 for every angle of the quad (the corners outside
// the kernel's circle) add a +-0 product to a sum that is never -0, so they are left out
// whenever the rows they read hold only finite values (0 times an infinity would not be 0).
typedef float v8f __attribute__((vector_size(32)));
// The width of one quad of angles at one position, which is the unit SplitRow works in.
typedef float v4f __attribute__((vector_size(16)));

// the kernel taps of a quad of angles: per kernel row, the columns [lo, hi) that hold a
// nonzero value for some angle (all columns for rows that must not skip)
struct QuadTaps {
  // Indexed by kernel row, so a kernel may have at most 64 rows; V1SimpleFilter_Static_thread
  // returns early for larger ones.
  int lo[64], hi[64];
};

// Finds one column range per kernel row that covers the nonzero taps of all na angles together. If
// one angle uses columns 2 to 5 and another 3 to 7, the range is [2, 8), and zeros inside it are
// still summed. kern holds the angles one after another, ss = s * s values each.
void MakeQuadTaps(const float* kern, int ss, int s, int na, QuadTaps& q) {
  for (int fy = 0; fy < s; ++fy) {
    int lo = s, hi = 0;
    for (int fx = 0; fx < s; ++fx)
      for (int i = 0; i < na; ++i)
        if (kern[i * ss + fy * s + fx] != 0.0f) {
          lo = std::min(lo, fx);
          hi = std::max(hi, fx + 1);
        }
    // A row without a nonzero tap still has lo = s and hi = 0 here; it becomes the empty range [0,
    // 0), so the summing loops pass over it.
    q.lo[fy] = lo < hi ? lo : 0;
    q.hi[fy] = lo < hi ? hi : 0;
  }
}

// built for AVX2 and the baseline (chosen at load time); neither uses fused multiply-add,
// so the bits do not depend on the processor
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define V1_CONV_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define V1_CONV_CLONES
#endif

// positions x0 .. x0 + 15 of one grid row, angles i0 .. i0 + na - 1 (na <= 4): rows[fy] is
// the padded kernel row fy (null: outside under CLIP), read from column x0 + fx. The sums
// go to acc in position-major order, acc[(x0 + l) * A + i0 + a].
V1_CONV_CLONES void ConvBlock16(const float* const* rows, const int* lo, const int* hi, int x0,
                                const float* __restrict kern, int ss, int s, int na, float* __restrict acc, int A,
                                int i0) {
  // Register a0 sums angle 0 for positions x0 to x0 + 7 and b0 the same angle for the next 8; the
  // digits 1 to 3 are the other angles of the quad.
  v8f a0 = {}, a1 = {}, a2 = {}, a3 = {}, b0 = {}, b1 = {}, b2 = {}, b3 = {};
  // With fewer than 4 angles the spare pointers fall back to the first kernel, so nothing is read
  // past the end of kern. Their sums are computed but not copied out below.
  const float* k1 = kern + (na > 1 ? ss : 0);
  const float* k2 = kern + (na > 2 ? 2 * ss : 0);
  const float* k3 = kern + (na > 3 ? 3 * ss : 0);
  for (int fy = 0; fy < s; ++fy) {
    if (!rows[fy]) continue;
    const float* row = rows[fy] + x0;
    const int t0 = fy * s;
    for (int fx = lo[fy]; fx < hi[fy]; ++fx) {
      v8f v, w;
      // memcpy is used because row + fx has no 32-byte alignment in general, and dereferencing a
      // v8f pointer there would be undefined.
      std::memcpy(&v, row + fx, sizeof(v));
      std::memcpy(&w, row + fx + 8, sizeof(w));
      const int t = t0 + fx;
      const float c0 = kern[t], c1 = k1[t], c2 = k2[t], c3 = k3[t];
      a0 += c0 * v;
      b0 += c0 * w;
      a1 += c1 * v;
      b1 += c1 * w;
      a2 += c2 * v;
      b2 += c2 * w;
      a3 += c3 * v;
      b3 += c3 * w;
    }
  }
  // 4 x 8 transposes: one quad of angles per position
  const v8f blk[2][4] = {{a0, a1, a2, a3}, {b0, b1, b2, b3}};
  for (int h = 0; h < 2; ++h) {
    // Before this step a register holds one angle at 8 positions, while acc wants the 4 angles of
    // a position side by side. The first shuffles pair angles 0 with 1 and 2 with 3, the second
    // join the pairs, so u[l] ends up with position l in its low half and position l + 4 in its
    // high half.
    const v8f t0 = __builtin_shufflevector(blk[h][0], blk[h][1], 0, 8, 1, 9, 4, 12, 5, 13);
    const v8f t1 = __builtin_shufflevector(blk[h][0], blk[h][1], 2, 10, 3, 11, 6, 14, 7, 15);
    const v8f t2 = __builtin_shufflevector(blk[h][2], blk[h][3], 0, 8, 1, 9, 4, 12, 5, 13);
    const v8f t3 = __builtin_shufflevector(blk[h][2], blk[h][3], 2, 10, 3, 11, 6, 14, 7, 15);
    const v8f u[4] = {__builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13),
                      __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15),
                      __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13),
                      __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15)};
    float* o = acc + (x0 + 8 * h) * A + i0;
    for (int l = 0; l < 4; ++l) {
      float q[8];
      std::memcpy(q, &u[l], sizeof q);
      if (na == 4) {
        std::memcpy(o + l * A, q, 4 * sizeof(float));            // position l
        std::memcpy(o + (l + 4) * A, q + 4, 4 * sizeof(float));  // position l + 4
      } else {
        // A partial quad writes only its na values, because the places after them belong to the
        // next position in acc.
        for (int a = 0; a < na; ++a) {
          o[l * A + a] = q[a];
          o[(l + 4) * A + a] = q[4 + a];
        }
      }
    }
  }
}

// gain and polarity split of one grid row without adaptation: on = sum when sum >= 0, off =
// -sum otherwise, a quad of angles at a time (A is a multiple of 4)
V1_CONV_CLONES void SplitRow(const float* __restrict acc, int Sx, int A, float g, bool zero, float* __restrict out,
                             int pos_stride, int off_row) {
  // Adding a scalar to a zero vector spreads it over all lanes. When zero is set the sums in acc
  // do not count and both polarity rows are written as 0, which is how a channel without an image
  // is cleared.
  const v4f gv = g + v4f{}, z = v4f{};
  for (int x = 0; x < Sx; ++x) {
    float* o = out + x * pos_stride;
    for (int q = 0; q < A; q += 4) {
      v4f v;
      std::memcpy(&v, acc + x * A + q, sizeof v);
      const v4f sm = zero ? z : v * gv;
      // Exactly one of the two rows gets the magnitude and the other 0: a scaled sum of -0.3 gives
      // on = 0 and off = 0.3. The comparison goes the same way as in the scalar loop of
      // V1SimpleFilter_Static_thread, so both paths agree for NaN as well, which lands in the off
      // row.
      const v4f on = sm >= z ? sm : z;
      const v4f off = sm >= z ? z : -sm;
      std::memcpy(o + q, &on, sizeof on);
      std::memcpy(o + off_row + q, &off, sizeof off);
    }
  }
}

}  // namespace

namespace {
// Gives the matrix of an unused stage a single element in one dimension. It takes almost no
// memory, and Has4 rejects it, so a stage run without its matrices reports an error and does not
// write out of bounds.
inline void One(taMatrix& m) { m.SetGeom(1, 1); }
inline void Shape4(taMatrix& m, int a, int b, int c, int d) { m.SetGeom(4, a, b, c, d); }
inline bool Has4(const float_Matrix& m, int a, int b, int c, int d) {
  return m.dims() == 4 && m.dim(0) == a && m.dim(1) == b && m.dim(2) == c && m.dim(3) == d;
}
// The remainder in C++ keeps the sign of v, hence the correction: Wrap(-1, 64) gives 63 and
// Wrap(64, 64) gives 0. n must not be 0.
inline int Wrap(int v, int n) { v %= n; return v < 0 ? v + n : v; }
}  // namespace

// The pool launches a member function that takes only a part number, so the job itself is left in
// the owner's kwta_fn_ and kwta_ctx_. Both must be set before RunOf starts, and since there is one
// such pair per region, its four k-WTA specs cannot settle at the same time.
void V1RegionSpec::KwtaSpread_::RunPartsOf(void (*fn)(void*, int), void* ctx, int n) {
  r->kwta_fn_ = fn;
  r->kwta_ctx_ = ctx;
  r->threads.RunOf(ImgProcMethCall(static_cast<void (ImgProcThreadBase::*)(int)>(&V1RegionSpec::V1Kwta_thread)), n);
}

// Measures what waking the pool costs by timing a job that does nothing. The value is kept for the
// thread count it was taken with and measured again when Parts() changes.
long long V1RegionSpec::KwtaSpread_::DispatchNs() {
  const int n = Parts();
  if (n <= 1) return 0;
  if (dispatch_for_ != n) {
    // -1 marks that there is no measurement yet, because 0 is a possible reading of the clock. The
    // smallest of 8 runs is kept, as the one least disturbed by other work on the machine.
    long long best = -1;
    for (int i = 0; i < 8; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      RunPartsOf([](void*, int) {}, nullptr, n);
      const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
      if (best < 0 || ns < best) best = ns;
    }
    // At least 1, because V1KwtaSpread gives 0 the meaning that spreading costs nothing, and a
    // settle would then spread without timing itself.
    dispatch_ns_ = std::max(best, 1LL);
    dispatch_for_ = n;
  }
  return dispatch_ns_;
}

// The four k-WTA specs get this object's own pool adapter here. The pointer is not copied with a
// spec, so each region has to set it for itself. UpdateGeom comes last because it reads the
// settings made above it.
void V1RegionSpec::Initialize() {
  kwta_spread_.r = this;
  for (V1KwtaSpec* k : {&v1s_kwta, &v1m_kwta, &v1c_kwta, &si_kwta}) k->spread = &kwta_spread_;
  v1s_specs_2.on = false;
  v1s_specs_3.on = false;
  v1s_renorm = NO_RENORM;
  v1s_kwta.on = true;
  v1s_kwta.gi = 2.0f;
  v1s_kwta.lay_gi = 1.5f;
  v1s_neigh_inhib.inhib_g = 0.6f;
  v1s_save = SAVE_DATA | ONLY_GUI;
  v1m_renorm = NO_RENORM;
  v1m_kwta.on = true;
  v1m_kwta.gi = 3.0f;
  v1m_kwta.lay_gi = 10.0f;
  v1m_kwta.gain = 10.0f;
  // NXX1 reads a table inside its range and computes with gain beyond it. The table therefore has
  // to be built again whenever gain changes, or the two parts of the curve would not belong
  // together.
  v1m_kwta.CreateNXX1Fun();
  sg_save = NO_SAVE;
  v1c_kwta.on = false;
  v1c_save = SAVE_DATA;
  si_renorm = NO_RENORM;
  si_kwta.on = true;
  si_kwta.gi = 1.5f;
  si_kwta.lay_gi = 1.5f;
  si_save = SAVE_DATA;
  opt_filters = OF_NONE;
  opt_save = SAVE_DATA;
  n_colors = 1;
  n_polarities = 2;
  n_polclr = 2;
  v1m_out_polarities = 1;
  v1s_feat_geom.Set(4, 2);
  UpdateGeom();
}

// Gives the first feature row of filter set s, or -1 when the set is off or does not exist. A set
// takes 2 * n_colors rows and the sets that are on are packed without gaps: in colour with all
// three on they start at rows 0, 6 and 12, and with the second off the third starts at 6.
int V1RegionSpec::FilterSetRow(int s) const {
  switch (s) {
    case 0: return 0;
    case 1: return v1s_specs_2.on ? 2 * n_colors : -1;
    case 2: return v1s_specs_3.on ? (v1s_specs_2.on ? 4 : 2) * n_colors : -1;
  }
  return -1;
}

// Filtering takes size, spacing and angle count from v1s_specs for every set, so another set with
// different values would be read with the wrong layout. Sets that are off are not compared, and
// the loop goes on after a mismatch so that both sets get their message.
bool V1RegionSpec::FilterSetsMatch_(bool report) {
  const V1GaborSpec* sets[2] = {&v1s_specs_2, &v1s_specs_3};
  const char* names[2] = {"v1s_specs_2", "v1s_specs_3"};
  bool ok = true;
  for (int k = 0; k < 2; ++k) {
    const V1GaborSpec& s = *sets[k];
    if (!s.on) continue;
    if (s.n_angles != v1s_specs.n_angles || s.size != v1s_specs.size || s.spacing != v1s_specs.spacing) {
      ok = false;
      if (report)
        TestError(true, "UpdateGeom", taString(names[k]),
                  "must have the same n_angles, size and spacing as v1s_specs (it is filtered with those of "
                  "v1s_specs): has",
                  taString::format("%d, %d, %d instead of %d, %d, %d", s.n_angles, s.size, s.spacing,
                                   v1s_specs.n_angles, v1s_specs.size, v1s_specs.spacing));
    }
  }
  return ok;
}

void V1RegionSpec::UpdateAfterEdit_impl() {
  // the grouping and integration spacings feed the geometry: bring them up to date first
  square_group.UpdateAfterEdit_NoGui();
  si_specs.UpdateAfterEdit_NoGui();
  // This inherited step stands between the two groups: the grouping and integration specs come
  // before it, and the other specs are updated after it.
  inherited::UpdateAfterEdit_impl();
  v1s_specs.UpdateAfterEdit_NoGui();
  v1s_specs_2.UpdateAfterEdit_NoGui();
  v1s_specs_3.UpdateAfterEdit_NoGui();
  v1s_kwta.UpdateAfterEdit_NoGui();
  v1s_neigh_inhib.UpdateAfterEdit_NoGui();
  v1s_motion.UpdateAfterEdit_NoGui();
  v1m_kwta.UpdateAfterEdit_NoGui();
  v1c_specs.UpdateAfterEdit_NoGui();
}

// Derives every grid and feature size from the settings, in stage order, since each stage takes
// its size from the one before it. Values that would break the arithmetic are reported and
// replaced. It sets sizes only; the matrices follow in InitOutMatrix.
void V1RegionSpec::UpdateGeom() {
  // A is a reference, so a reset changes the setting itself. The first test must catch 0
  // separately, because 0 % 4 is 0 and would pass the second.
  int& A = v1s_specs.n_angles;
  if (TestError(A <= 0, "UpdateGeom", "v1s_specs.n_angles must be a positive multiple of 4, is", taString(A),
                "-- Resetting to 4"))
    A = 4;
  if (TestError(A % 4 != 0, "UpdateGeom",
                "v1s_specs.n_angles must be an even multiple of 4 -- many things depend on this!  Resetting to 4 for now."))
    A = 4;
  if (TestError(v1s_specs.spacing < 1, "UpdateGeom", "v1s_specs.spacing must be at least 1, is",
                taString(v1s_specs.spacing), "-- Resetting to 1"))
    v1s_specs.spacing = 1;
  if (TestError(square_group.sg_spc < 1, "UpdateGeom", "square_group.sg_spc must be at least 1, is",
                taString(square_group.sg_spc), "-- Resetting to 1"))
    square_group.sg_spc = 1;
  // A mismatch is only reported here and the settings stay as they are; V1SimpleFilter_Static
  // refuses to run until they agree.
  FilterSetsMatch_(true);
  const int F = motion_frames;
  // Each filter set has an on and an off row per colour channel. Two sets in colour give
  // n_polarities = 4 and n_polclr = 12, so with 4 angles a position has 4 x 12 features.
  n_polarities = 2 + (v1s_specs_2.on ? 2 : 0) + (v1s_specs_3.on ? 2 : 0);
  n_colors = region.color == VisRegionParams::COLOR ? 3 : 1;
  n_polclr = n_polarities * n_colors;
  v1s_feat_geom.Set(A, n_polclr);
  const bool wrp = region.edge_mode == VisRegionParams::WRAP;
  const taVector2i& in = input_size.input_size;
  const int sp = v1s_specs.spacing;
  // Wrapping counts whole spacings only, while clipping counts every start that lies inside the
  // input: 65 pixels at spacing 2 give 32 positions with wrapping and 33 with clipping.
  if (wrp) v1s_img_geom = in / sp;
  else v1s_img_geom = (in - 1) / sp + 1;

  v1s_ang_slopes.SetGeom(3, 2, 2, A);
  v1s_ang_slopes_raw.SetGeom(3, 2, 2, A);
  for (int i = 0; i < A; ++i) {
    const float th = taMath_float::pi / (float)A * (float)i;
    // The first pair is the unit vector along the line of orientation i and the second the one 90
    // degrees further on, in the order of LINE and ORTHO, which lo indexes below.
    const float pairs[2][2] = {{std::cos(th), std::sin(th)},
                               {std::cos(th + taMath_float::pi / 2.0f), std::sin(th + taMath_float::pi / 2.0f)}};
    for (int lo = 0; lo < 2; ++lo) {
      const float c = pairs[lo][0], s = pairs[lo][1];
      v1s_ang_slopes_raw.FastEl3d(X, lo, i) = c;
      v1s_ang_slopes_raw.FastEl3d(Y, lo, i) = s;
      // Dividing by the larger component makes one step move a full cell along at least one axis.
      // At 45 degrees the slope becomes (1, 1) where the unit vector has 0.707, so rounded stencil
      // points do not fall twice on one cell.
      const float d = std::fabs(c) > std::fabs(s) ? std::fabs(c) : std::fabs(s);
      v1s_ang_slopes.FastEl3d(X, lo, i) = c / d;
      v1s_ang_slopes.FastEl3d(Y, lo, i) = s / d;
    }
  }
  if (F > 1 && F != v1s_motion.size)
    taMisc::Warning("v1s_motion.size:", taString::format("%d", v1s_motion.size), "should be same as motion frames:",
                    taString::format("%d", F), "and both should generally be an odd number");
  // This switch follows the frame count and overwrites whatever was set by hand; one frame means
  // no motion stage.
  v1s_motion.on = F > 1;
  v1m_out_polarities = 1;
  // Two directions for each speed: 4 angles and 3 speeds make 4 x 6 motion features.
  v1m_feat_geom.Set(A, 2 * v1s_motion.n_angles);

  if (square_group.on) {
    v1sg_feat_geom = v1s_feat_geom;
    // Without colour in the groups the simple-cell rows are reduced to 2, whatever the number of
    // filter sets and channels.
    if (!square_group.v1s_color) v1sg_feat_geom.Set(v1sg_feat_geom.x, 2);
    const int spc = square_group.sg_spc;
    if (wrp) {
      square_group.sg_border = 0;
      v1sg_img_geom = taVector2i(v1s_img_geom.x, v1s_img_geom.y) / spc;
    } else {
      square_group.sg_border = spc;
      // Clipping leaves a border of one spacing on each side. A grid of 32 with spacing 2 gives
      // (32 - 4 - 1) / 2 + 1 = 14 group positions, where wrapping gives 32 / 2 = 16.
      v1sg_img_geom = (taVector2i(v1s_img_geom.x, v1s_img_geom.y) - 2 * spc - 1) / spc + 1;
    }
  } else {
    square_group.sg_border = 0;
    // With grouping off the group grid equals the simple-cell grid.
    v1sg_img_geom = taVector2i(v1s_img_geom.x, v1s_img_geom.y);
  }
  if (v1c_specs.on) {
    // End stopping adds 2 rows to the single length-sum row, and add_v1s appends the rows of its
    // input: with both on, no grouping and one grey filter set, that is 3 + 2 = 5.
    int rows = v1c_specs.end_stop ? 3 : 1;
    if (v1c_specs.add_v1s) rows += square_group.on ? v1sg_feat_geom.y : v1s_feat_geom.y;
    v1c_feat_geom.Set(A, rows);
    v1c_img_geom = square_group.on ? taVector2i(v1sg_img_geom.x, v1sg_img_geom.y)
                                   : taVector2i(v1s_img_geom.x, v1s_img_geom.y);
  } else {
    // Without complex cells there is nothing to integrate. The setting itself is cleared, not a
    // local copy.
    si_specs.v1c = false;
  }
  if (!si_specs.on) return;
  // Integration works on the group grid when grouping is on, otherwise directly on the simple-cell
  // grid.
  const taVector2i I = square_group.on ? taVector2i(v1sg_img_geom.x, v1sg_img_geom.y)
                                       : taVector2i(v1s_img_geom.x, v1s_img_geom.y);
  const taVector2i C(v1c_img_geom.x, v1c_img_geom.y);
  const taVector2i ss = si_specs.spat_spacing;
  if (wrp) {
    si_specs.spat_border.SetXY(0, 0);
    si_v1s_geom = I / ss;
    si_v1c_geom = C / ss;
  } else {
    si_specs.spat_border = ss;
    si_v1s_geom = (I - si_specs.spat_border * 2 - 1) / ss + 1;
    si_v1c_geom = (C - si_specs.spat_border * 2 - 1) / ss + 1;
  }
}

// Compares the matrices with the geometry UpdateGeom derived. The right eye stands for both eyes
// in the later stages, since its matrices are shaped in the same InitOutMatrix call as those of
// the left.
bool V1RegionSpec::NeedsInit() {
  auto bad = [this](const float_Matrix& m) {
    return m.dims() < 4 || m.dim(0) * m.dim(1) != v1s_feat_geom.n || m.dim(2) != v1s_img_geom.x ||
           m.dim(3) != v1s_img_geom.y;
  };
  if (bad(v1s_out_r)) return true;
  if (Binocular() && bad(v1s_out_l)) return true;
  // the later stages too, so that switching one on (or changing its fields) re-initialises
  auto shaped = [](const float_Matrix& m, int a, int b, int c, int d) {
    return m.dims() == 4 && m.dim(0) == a && m.dim(1) == b && m.dim(2) == c && m.dim(3) == d;
  };
  const int A = v1s_specs.n_angles;
  if (square_group.on && !shaped(v1pi_sg_out_r, A, 1, v1sg_img_geom.x, v1sg_img_geom.y)) return true;
  if (v1c_specs.on && !shaped(v1c_out_r, A, v1c_feat_geom.y, v1c_img_geom.x, v1c_img_geom.y)) return true;
  if (si_specs.on) {
    const int fy = square_group.on ? v1sg_feat_geom.y : n_polclr;
    if (si_specs.v1s && !shaped(si_v1s_out_r, square_group.on ? v1sg_feat_geom.x : A, fy, si_v1s_geom.x, si_v1s_geom.y))
      return true;
    if (si_specs.v1pi && !shaped(si_v1pi_out_r, A, 1, si_v1s_geom.x, si_v1s_geom.y)) return true;
    if (si_specs.v1c && !shaped(si_v1c_out_r, A, v1c_feat_geom.y, si_v1c_geom.x, si_v1c_geom.y)) return true;
  }
  if ((opt_filters & ENERGY) && (energy_out.dims() != 2 || energy_out.dim(0) != v1s_img_geom.x)) return true;
  return false;
}

// Shapes every output to the current geometry and reduces the matrices of unused stages to one
// element. UpdateGeom must have run before. Adaptation and motion history start over, so calling
// this in the middle of a sequence loses what earlier frames built up.
bool V1RegionSpec::InitOutMatrix() {
  inherited::InitOutMatrix();
  const int A = v1s_specs.n_angles, P = n_polclr, M = v1s_motion.n_angles, F = motion_frames;
  const int Sx = v1s_img_geom.x, Sy = v1s_img_geom.y;
  const bool bino = Binocular(), left_mot = bino && !v1s_motion.r_only;
  Shape4(v1s_out_r, A, P, Sx, Sy);
  // The raw matrix is needed only with k-WTA: the filter then writes into it and the settle writes
  // v1s_out_r. Without k-WTA the filter writes straight into v1s_out_r.
  if (v1s_kwta.on) Shape4(v1s_raw_r, A, P, Sx, Sy); else One(v1s_raw_r);
  if (v1s_adapt.on) Shape4(v1s_adapt_r, A, P, Sx, Sy); else One(v1s_adapt_r);
  // One matrix serves both eyes, because V1SimpleFilter_Static computes it anew for an eye just
  // before that eye's settle.
  Shape4(v1s_nimax, A, P, Sx, Sy);
  v1s_nimax.InitVals(0.0f);
  if (bino) {
    Shape4(v1s_out_l, A, P, Sx, Sy);
    if (v1s_kwta.on) Shape4(v1s_raw_l, A, P, Sx, Sy); else One(v1s_raw_l);
    if (v1s_adapt.on) Shape4(v1s_adapt_l, A, P, Sx, Sy); else One(v1s_adapt_l);
  } else {
    One(v1s_out_l); One(v1s_raw_l); One(v1s_adapt_l);
  }
  v1s_adapt_r.InitVals(0.0f);
  v1s_adapt_l.InitVals(0.0f);
  Shape4(v1pi_out_r, A, 1, Sx, Sy);
  if (bino) Shape4(v1pi_out_l, A, 1, Sx, Sy); else One(v1pi_out_l);
  if (F >= 2) {
    Shape4(v1m_out_r, A, 2 * M, Sx, Sy);
    if (v1m_kwta.on) Shape4(v1m_raw_r, A, 2 * M, Sx, Sy); else One(v1m_raw_r);
    if (left_mot) {
      Shape4(v1m_out_l, A, 2 * M, Sx, Sy);
      if (v1m_kwta.on) Shape4(v1m_raw_l, A, 2 * M, Sx, Sy); else One(v1m_raw_l);
    } else {
      One(v1m_out_l); One(v1m_raw_l);
    }
    Shape4(v1m_maxout_r, A, 1, Sx, Sy);
    if (left_mot) Shape4(v1m_maxout_l, A, 1, Sx, Sy); else One(v1m_maxout_l);
    // The frame is the last dimension, so each frame is one contiguous block: 4 angles, 2 rows and
    // a 32 x 32 grid take 8192 floats. V1SimpleFilter_Motion_CpHist_thread and the motion filter
    // rely on this when they compute offsets.
    v1m_hist_r.SetGeom(5, A, P, Sx, Sy, F);
    if (left_mot) v1m_hist_l.SetGeom(5, A, P, Sx, Sy, F); else One(v1m_hist_l);
  } else {
    One(v1m_out_r); One(v1m_out_l); One(v1m_raw_r); One(v1m_raw_l); One(v1m_hist_r); One(v1m_hist_l);
  }
  const int Gx = v1sg_img_geom.x, Gy = v1sg_img_geom.y;
  if (square_group.on) {
    Shape4(v1s_sg_out_r, v1sg_feat_geom.x, v1sg_feat_geom.y, Gx, Gy);
    Shape4(v1pi_sg_out_r, A, 1, Gx, Gy);
    if (bino) { Shape4(v1s_sg_out_l, v1sg_feat_geom.x, v1sg_feat_geom.y, Gx, Gy); Shape4(v1pi_sg_out_l, A, 1, Gx, Gy); }
    else { One(v1s_sg_out_l); One(v1pi_sg_out_l); }
    if (F > 1) {
      Shape4(v1m_sg_out_r, A, 2 * M, Gx, Gy);
      Shape4(v1m_sg_maxout_r, A, 1, Gx, Gy);
      if (left_mot) { Shape4(v1m_sg_out_l, A, 2 * M, Gx, Gy); Shape4(v1m_sg_maxout_l, A, 1, Gx, Gy); }
      else { One(v1m_sg_out_l); One(v1m_sg_maxout_l); }
    } else {
      One(v1m_sg_out_r); One(v1m_sg_maxout_r); One(v1m_sg_out_l); One(v1m_sg_maxout_l);
    }
  } else {
    for (taMatrix* m : {&v1s_sg_out_r, &v1s_sg_out_l, &v1pi_sg_out_r, &v1pi_sg_out_l, &v1m_sg_out_r, &v1m_sg_out_l,
                        &v1m_sg_maxout_r, &v1m_sg_maxout_l})
      One(*m);
  }
  if (v1c_specs.on) {
    Shape4(v1c_out_r, A, v1c_feat_geom.y, v1c_img_geom.x, v1c_img_geom.y);
    if (bino) Shape4(v1c_out_l, A, v1c_feat_geom.y, v1c_img_geom.x, v1c_img_geom.y); else One(v1c_out_l);
  } else {
    One(v1c_out_r); One(v1c_out_l);
  }
  // The raw matrices copy the shape of the outputs, which covers the one-element case of a stage
  // or eye that is off.
  v1c_raw_r.SetGeomN(v1c_out_r.geom);
  v1c_raw_l.SetGeomN(v1c_out_l.geom);
  if (si_specs.on) {
    const int fx = square_group.on ? v1sg_feat_geom.x : A, fy = square_group.on ? v1sg_feat_geom.y : P;
    // The four pointers stand in the order right output, right raw, left output, left raw; the
    // loop below picks them by position.
    struct Kind { bool on; int a, b, gx, gy; float_Matrix* m[4]; };
    const Kind kinds[3] = {
        {si_specs.v1s, fx, fy, si_v1s_geom.x, si_v1s_geom.y, {&si_v1s_out_r, &si_v1s_raw_r, &si_v1s_out_l, &si_v1s_raw_l}},
        {si_specs.v1pi, A, 1, si_v1s_geom.x, si_v1s_geom.y, {&si_v1pi_out_r, &si_v1pi_raw_r, &si_v1pi_out_l, &si_v1pi_raw_l}},
        {si_specs.v1c, A, v1c_feat_geom.y, si_v1c_geom.x, si_v1c_geom.y, {&si_v1c_out_r, &si_v1c_raw_r, &si_v1c_out_l, &si_v1c_raw_l}},
    };
    for (const Kind& k : kinds) {
      if (!k.on) { for (float_Matrix* m : k.m) One(*m); continue; }
      Shape4(*k.m[0], k.a, k.b, k.gx, k.gy);
      Shape4(*k.m[1], k.a, k.b, k.gx, k.gy);
      if (bino) { Shape4(*k.m[2], k.a, k.b, k.gx, k.gy); Shape4(*k.m[3], k.a, k.b, k.gx, k.gy); }
    }
  }
  if (opt_filters & ENERGY) energy_out.SetGeom(2, Sx, Sy); else One(energy_out);
  // The indices are bound to the histories again after these were reshaped, and then reset.
  // V1SimpleFilter_Motion needs a length of at least 1, so IncrTime has to advance them before the
  // first motion frame.
  v1m_circ_r.SetMatrix(&v1m_hist_r);
  v1m_circ_l.SetMatrix(&v1m_hist_l);
  v1m_circ_r.Reset();
  v1m_circ_l.Reset();
  return true;
}

// Renders the kernels and computes the stencils once, so that filtering only looks them up. The
// stencils use v1s_ang_slopes, hence UpdateGeom must come before this.
bool V1RegionSpec::InitFilters() {
  inherited::InitFilters();
  InitFilters_V1Simple();
  if (motion_frames > 1) InitFilters_V1Motion();
  InitFilters_SquareGroup();
  InitFilters_V1Complex();
  InitFilters_SpatInteg();
  return true;
}

bool V1RegionSpec::InitFilters_V1Simple() {
  v1s_specs.RenderFilters(v1s_gabor_filters);
  if (v1s_specs_2.on) v1s_specs_2.RenderFilters(v1s_gabor_filters_2);
  if (v1s_specs_3.on) v1s_specs_3.RenderFilters(v1s_gabor_filters_3);
  const int A = v1s_specs.n_angles, D = v1s_neigh_inhib.inhib_d, T = v1s_neigh_inhib.tot_ni_len;
  v1s_ni_stencils.SetGeom(3, 2, T, A);
  for (int i = 0; i < A; ++i) {
    const float ox = v1s_ang_slopes.FastEl3d(X, ORTHO, i), oy = v1s_ang_slopes.FastEl3d(Y, ORTHO, i);
    // The points run across the line from -D to D and are stored from index 0, so the centre sits
    // at index D. For 45 degrees and D = 1 they are (1, -1), (0, 0) and (-1, 1). The second
    // condition keeps the index inside the T entries.
    for (int d = -D; d <= D && d + D < T; ++d) {
      v1s_ni_stencils.FastEl3d(X, d + D, i) = R((float)d * ox);
      v1s_ni_stencils.FastEl3d(Y, d + D, i) = R((float)d * oy);
    }
  }
  if (motion_frames <= 1) One(v1m_stencils);
  return true;
}

bool V1RegionSpec::InitFilters_V1Motion() {
  v1s_motion.RenderFilters(v1m_gabor_filters);
  const int A = v1s_specs.n_angles, F = motion_frames;
  v1m_stencils.SetGeom(4, 2, F, 2, A);
  for (int i = 0; i < A; ++i) {
    const float a = taMath_float::pi / (float)A * (float)i;
    for (int t = 0; t < 2; ++t) {
      // The two values of t are opposite directions. For angle 0 they point along +y and -y.
      const float th = t == 0 ? taMath_float::pi / 2.0f - a : -a - taMath_float::pi / 2.0f;
      for (int k = 0; k < F; ++k) {
        // The distance falls from F - 1 at step 0 to 0 at the last step, so the last step is the
        // cell itself. With F = 5 and angle 0 the y offsets of t = 0 are 4, 3, 2, 1, 0.
        const float d = (float)(F - k - 1);
        // Unit-length directions are used here, not the stretched slopes, so a distance of 4 on a
        // diagonal is 2.83 per axis and rounds to 3.
        v1m_stencils.FastEl4d(X, k, t, i) = R(d * std::cos(th));
        v1m_stencils.FastEl4d(Y, k, t, i) = R(d * std::sin(th));
      }
    }
  }
  return true;
}

bool V1RegionSpec::InitFilters_SquareGroup() {
  // The angles are divided into four equal groups, and all angles of a group share a stencil
  // shape: with 8 angles per is 2, and angle 3 falls into group 1.
  const int A = v1s_specs.n_angles, per = std::max(A / 4, 1);
  v1sg4_stencils.SetGeom(3, 3, 10, A);
  v1sg2_stencils.SetGeom(3, 3, 4, A);
  v1sg4_stencils.InitVals(0);
  v1sg2_stencils.InitVals(0);
  for (int i = 0; i < A; ++i) {
    const int g = i / per;
    // The third coordinate of point 0 holds the number of valid points, 10 for the diagonal groups
    // and 8 for the straight ones. The loop fills all 10 places either way, so a reader of a
    // straight stencil must stop at the count; point 8 of group 0, for instance, is (3, 0).
    v1sg4_stencils.FastEl3d(2, 0, i) = (g % 2 == 1) ? 10 : 8;
    for (int p = 0; p < 10; ++p) {
      const int r = p % 5, q = p / 5;
      int x = 0, y = 0;
      switch (g) {
        case 0: x = p / 4 + 1; y = p % 4; break;
        case 2: x = p % 4; y = p / 4 + 1; break;
        // The first five points form a staircase and the last five repeat it one cell further
        // along x and y. Group 1 starts (2,0), (2,1), (1,1), (1,2), (0,2) and goes on with (3,1),
        // (3,2), (2,2), (2,3), (1,3), all inside the 4 x 4 block.
        case 1: x = q - r / 2 + 2; y = (r + 1) / 2 + q; break;
        default: x = r / 2 + q; y = (r + 1) / 2 - q + 1; break;
      }
      v1sg4_stencils.FastEl3d(X, p, i) = x;
      v1sg4_stencils.FastEl3d(Y, p, i) = y;
    }
    v1sg2_stencils.FastEl3d(2, 0, i) = 4;
    for (int p = 0; p < 4; ++p) {
      const bool lo = g < 2;
      // The 4 points cover the same 2 x 2 block for every angle; only the order differs, with y
      // running fastest for the lower groups and x for the upper ones.
      v1sg2_stencils.FastEl3d(X, p, i) = lo ? p / 2 : p % 2;
      v1sg2_stencils.FastEl3d(Y, p, i) = lo ? p % 2 : p / 2;
    }
  }
  return true;
}

bool V1RegionSpec::InitFilters_V1Complex() {
  const int A = v1s_specs.n_angles, l = v1c_specs.len_sum_len, W = v1c_specs.len_sum_width, per = std::max(A / 4, 1);
  v1ls_stencils.SetGeom(3, 2, W, A);
  v1es_stencils.SetGeom(5, 2, 3, 2, 2, A);
  v1es_stencils.InitVals(0);
  auto es = [this](int xy, int pt, int ls, int dir, int i) -> int& {
    // The flat form of [x,y][point][part][direction][angle] with the first index running fastest,
    // matching SetGeom(5, 2, 3, 2, 2, A) above. es(Y, 1, 1, 0, 2) is element 1 + 2 * (1 + 3 * (1 +
    // 2 * 4)) = 57.
    return v1es_stencils.el[xy + 2 * (pt + 3 * (ls + 2 * (dir + 2 * i)))];
  };
  for (int i = 0; i < A; ++i) {
    const float Lx = v1s_ang_slopes.FastEl3d(X, LINE, i), Ly = v1s_ang_slopes.FastEl3d(Y, LINE, i);
    const float Ox = v1s_ang_slopes.FastEl3d(X, ORTHO, i), Oy = v1s_ang_slopes.FastEl3d(Y, ORTHO, i);
    // The points lie along the line from -l to l with the cell itself at index l; the bound on d +
    // l protects the W entries.
    for (int d = -l; d <= l && d + l < W; ++d) {
      v1ls_stencils.FastEl3d(X, d + l, i) = R((float)d * Lx);
      v1ls_stencils.FastEl3d(Y, d + l, i) = R((float)d * Ly);
    }
    // Part 0 uses only point 0, a position l steps along the line, behind the cell for direction 0
    // and ahead of it for direction 1. A length sum of half-width l centred there ends at the
    // cell. The unused points stay 0 from InitVals.
    es(X, 0, 0, 0, i) = R(-((float)l * Lx));
    es(Y, 0, 0, 0, i) = R(-((float)l * Ly));
    es(X, 0, 0, 1, i) = R((float)l * Lx);
    es(Y, 0, 0, 1, i) = R((float)l * Ly);
    const int g = i / per;
    for (int j = 0; j < 3; ++j) {
      if (g % 2 == 0) {
        // Part 1 holds three points one step past the cell on the other side, spread across the
        // line. For angle 0 and direction 0 they are (1, -1), (1, 0) and (1, 1).
        es(X, j, 1, 0, i) = R(Lx) + R((float)(j - 1) * Ox);
        es(Y, j, 1, 0, i) = R(Ly) + R((float)(j - 1) * Oy);
        es(X, j, 1, 1, i) = R(-Lx) + R((float)(j - 1) * Ox);
        es(Y, j, 1, 1, i) = R(-Ly) + R((float)(j - 1) * Oy);
      } else {
        // On a diagonal, stepping one cell across the line would leave gaps, so m and e bend the
        // outer points around the corner cell. For 45 degrees and direction 0 the three points
        // become (1, 0), (1, 1) and (0, 1), and for direction 1 (0, -1), (-1, -1) and (-1, 0).
        const int m = std::max(j - 1, 0), e = j != 1 ? 1 : 0;
        const int mox = R((float)m * Ox), moy = R((float)m * Oy);
        if (g == 1) {
          es(X, j, 1, 0, i) = R(Lx) + mox;
          es(Y, j, 1, 0, i) = R(Ly) + moy - e;
          es(X, j, 1, 1, i) = R(-Lx) + mox + e;
          es(Y, j, 1, 1, i) = R(-Ly) + moy;
        } else {
          es(X, j, 1, 0, i) = R(Lx) + mox + e;
          es(Y, j, 1, 0, i) = R(Ly) + moy;
          es(X, j, 1, 1, i) = R(-Lx) + mox;
          es(Y, j, 1, 1, i) = R(-Ly) + moy + e;
        }
      }
    }
  }
  return true;
}

bool V1RegionSpec::InitFilters_SpatInteg() {
  const taVector2i& rf = si_specs.spat_rf;
  // A receptive field below 2 in both directions needs no kernel, so one weight of 1 passes the
  // input through.
  if (rf.x < 2 && rf.y < 2) {
    si_weights.SetGeom(2, 1, 1);
    si_weights.el[0] = 1.0f;
    return true;
  }
  taMath_float::vec_kern2d_gauss(&si_weights, rf.x, rf.y, si_specs.sig, si_specs.sig);
  // The largest weight is scaled to 1; the sum of the weights is not normalised.
  taMath_float::vec_norm_max(&si_weights, 1.0f);
  return true;
}

// ---------------------------------------------------------------- filtering

void V1RegionSpec::IncrTime() {
  inherited::IncrTime();
  // Below two frames the history is a single element, so there is nothing to advance.
  if (motion_frames < 2) return;
  // Moves the time window on by one frame, with at most motion_frames held. It belongs once before
  // each new image, because the history copy writes to the newest slot and would otherwise replace
  // the frame before.
  v1m_circ_r.CircAddLimit(motion_frames);
  if (Binocular()) v1m_circ_l.CircAddLimit(motion_frames);
}

void V1RegionSpec::ResetAdapt() {
  inherited::ResetAdapt();
  if (!v1s_adapt.on) return;
  v1s_adapt_r.InitVals(0.0f);
  if (Binocular()) v1s_adapt_l.InitVals(0.0f);
}

// Runs the stages in order of dependence, and the first failure stops the later ones. A
// motion_only call ends after the simple stage and writes nothing to the table. The image is saved
// regardless of ok, the outputs only when all stages succeeded.
bool V1RegionSpec::FilterImage_impl(bool motion_only) {
  inherited::FilterImage_impl(motion_only);
  // Kept in a member so that the thread methods can read the edge mode without taking it from the
  // region settings at each position.
  wrap = region.edge_mode == VisRegionParams::WRAP;
  bool ok = V1SimpleFilter();
  if (motion_only) return ok;
  if (ok && square_group.on) ok = DoV1SquareGroup();
  if (ok && v1c_specs.on) ok = V1ComplexFilter();
  if (ok && si_specs.on) ok = SpatIntegFilter();
  if (ok && opt_filters != OF_NONE) ok = V1OptionalFilter();
  DataTable* dt = data_table.ptr();
  if (dt && save_mode != NONE_SAVE && OutSaveOk(image_save)) ImageToTable(dt, cur_img_r, cur_img_l, false);
  if (ok) ok = OutputsToTable_();
  return ok;
}

// Per eye the order is fixed: the polarity-invariant step reads the settled simple output, and the
// motion step reads both. The left eye takes part only in binocular mode, and in motion only when
// r_only is off.
bool V1RegionSpec::V1SimpleFilter() {
  const bool bino = Binocular();
  bool ok = V1SimpleFilter_Static(cur_img_r, &v1s_raw_r, &v1s_out_r, &v1s_adapt_r);
  if (ok && bino) ok = V1SimpleFilter_Static(cur_img_l, &v1s_raw_l, &v1s_out_l, &v1s_adapt_l);
  ok = ok && V1SimpleFilter_PolInvar(&v1s_out_r, &v1pi_out_r);
  if (ok && bino) ok = V1SimpleFilter_PolInvar(&v1s_out_l, &v1pi_out_l);
  if (motion_frames <= 1) return ok;
  ok = ok && V1SimpleFilter_Motion(&v1s_out_r, &v1m_out_r, &v1m_raw_r, &v1m_maxout_r, &v1m_hist_r, &v1m_circ_r, &v1pi_out_r);
  if (ok && !v1s_motion.r_only && bino)
    ok = V1SimpleFilter_Motion(&v1s_out_l, &v1m_out_l, &v1m_raw_l, &v1m_maxout_l, &v1m_hist_l, &v1m_circ_l, &v1pi_out_l);
  return ok;
}

// Checks image, matrices and kernels before any thread starts, since the thread code indexes them
// without bounds tests. Then it filters one set after another into the same matrix, renormalises
// and settles.
bool V1RegionSpec::V1SimpleFilter_Static(float_Matrix* image, float_Matrix* out_raw, float_Matrix* out,
                                         float_Matrix* adapt) {
  const int A = v1s_specs.n_angles, P = n_polclr, Sx = v1s_img_geom.x, Sy = v1s_img_geom.y, s = v1s_specs.size;
  const taVector2i& rs = input_size.retina_size;
  if (TestError(!image || image->dims() < 2 || image->dim(0) != rs.x || image->dim(1) != rs.y,
                "V1SimpleFilter_Static", "the image is missing or not of the retina size"))
    return false;
  if (TestError(image->dims() == 3 && image->dim(2) < 3, "V1SimpleFilter_Static",
                "a colour image must have at least 3 colors"))
    return false;
  if (!FilterSetsMatch_(true)) return false;
  float_Matrix* dst = v1s_kwta.on ? out_raw : out;
  if (TestError(!Has4(*out, A, P, Sx, Sy) || !Has4(*dst, A, P, Sx, Sy) ||
                    (v1s_adapt.on && !Has4(*adapt, A, P, Sx, Sy)),
                "V1SimpleFilter_Static", "the output matrices do not match the geometry: call Init"))
    return false;
  for (const float_Matrix* f : {&v1s_gabor_filters, v1s_specs_2.on ? &v1s_gabor_filters_2 : nullptr,
                                v1s_specs_3.on ? &v1s_gabor_filters_3 : nullptr})
    if (f && TestError(f->dims() != 3 || f->dim(0) != s || f->dim(1) != s || f->dim(2) != A,
                       "V1SimpleFilter_Static", "the filters do not match v1s_specs: call Init"))
      return false;
  // From here on the cur_ members carry the arguments to the threads. They must not change while
  // threads run, so the filter sets are handled one RunThreads call at a time.
  cur_img = image;
  rgb_img = image->dims() == 3;
  if (rgb_img) PrecomputeColor(image, n_colors == 1);
  cur_out = dst;
  cur_adapt = adapt;
  cur_filters = &v1s_gabor_filters;
  cur_filter_row = 0;
  RunThreads(&V1RegionSpec::V1SimpleFilter_Static_thread);
  for (int set = 1; set < 3; ++set) {
    const int row = FilterSetRow(set);
    if (row < 0) continue;
    cur_filters = set == 1 ? &v1s_gabor_filters_2 : &v1s_gabor_filters_3;
    cur_filter_row = row;
    RunThreads(&V1RegionSpec::V1SimpleFilter_Static_thread);
  }
  // Renormalising comes before k-WTA and works on the matrix just filtered, which is the raw one
  // when k-WTA is on.
  if (v1s_renorm != NO_RENORM) RenormOutput(v1s_renorm, cur_out);
  if (v1s_kwta.on) {
    if (v1s_neigh_inhib.on) {
      // The neighbour maxima are taken from the finished raw responses, so this pass can only
      // start when all bands and all filter sets are done. The settle then takes them as extra
      // inhibition.
      cur_in = out_raw;
      RunThreads(&V1RegionSpec::V1SimpleFilter_Static_neighinhib_thread);
      v1s_kwta.Compute_Inhib_Extra(*out_raw, *out, v1s_gci, v1s_nimax);
    } else {
      v1s_kwta.Compute_Inhib(*out_raw, *out, v1s_gci);
    }
  }
  return true;
}

// For each grid row it collects s padded image rows per channel, sums all angles into acc and
// splits each sum into the on and off rows of out. Each thread has its own band of grid rows, so
// no two threads write the same output or adaptation values.
void V1RegionSpec::V1SimpleFilter_Static_thread(int thr_no) {
  const int A = v1s_specs.n_angles, P = n_polclr, Sx = v1s_img_geom.x, Sy = v1s_img_geom.y;
  const int s = v1s_specs.size, h = s / 2, sp = v1s_specs.spacing;
  const float g = v1s_specs.gain;
  const int W = input_size.retina_size.x, H = input_size.retina_size.y;
  // The image column and row of the kernel's first tap at position 0. A border of 8 and a size of
  // 12 give 2; without a border it is -6, and the padded rows have to supply the pixels outside
  // the image.
  const int stx = input_size.border.x - h, sty = input_size.border.y - h;
  const bool adapt_on = v1s_adapt.on;
  const float up = v1s_adapt.up_dt, dn = v1s_adapt.dn_dt;
  const float* kern = cur_filters->el;
  float* out = cur_out->el;
  float* ad = adapt_on ? cur_adapt->el : nullptr;
  const int ss = s * s;
  int yst, yed;
  ThreadRows(thr_no, Sy, yst, yed);
  // Besides empty bands this rejects kernels above 64, the size of rowp and of the ranges in
  // QuadTaps.
  if (yst >= yed || A <= 0 || Sx <= 0 || s <= 0 || s > 64) return;
  const int nc = n_colors;
  const float* chan_img[3];
  for (int c = 0; c < nc; ++c) {
    if (rgb_img) chan_img[c] = GetImageForChan((ColorChannel)c) ? GetImageForChan((ColorChannel)c)->el : nullptr;
    else chan_img[c] = c == 0 ? cur_img->el : nullptr;   // a grey image gives no colour response
  }
  // padded rows: column j holds the pixel at x = stx + j; 16-position blocks may read up to
  // 15 + s columns past the last position, which only feed sums that are not kept
  const int Sx16 = (Sx + 15) / 16 * 16;
  const int Lp = sp * (Sx16 - 1) + s + 16;
  // In this function R is the number of row slots per channel and hides the rounding function R.
  const int R = s;   // the s rows of one grid row are s consecutive image rows: distinct slots
  // Kept between calls so that a thread does not allocate for each image. The buffers only grow,
  // so their old contents and sizes say nothing about the current call.
  thread_local std::vector<float> ring_buf, acc_buf;
  thread_local std::vector<long> ring_tag;
  thread_local std::vector<char> ring_fin;
  if ((long)ring_buf.size() < (long)nc * R * Lp) ring_buf.resize((size_t)nc * R * Lp);
  if ((int)ring_tag.size() < nc * R) ring_tag.resize(nc * R);
  if ((int)ring_fin.size() < nc * R) ring_fin.resize(nc * R);
  if ((int)acc_buf.size() < Sx16 * A) acc_buf.resize((size_t)Sx16 * A);
  // Marks all slots as empty. Without this a row left by an earlier image or kernel set with the
  // same number would be taken as valid.
  std::fill(ring_tag.begin(), ring_tag.begin() + nc * R, std::numeric_limits<long>::min());
  float* acc = acc_buf.data();
  // the padded row of image row iy (unwrapped) of channel c, filled on first use; null when
  // the row is outside under CLIP
  auto padded_row = [&](int c, int iy, bool& finite) -> const float* {
    if (iy < 0 || iy >= H) {
      if (!wrap) { finite = true; return nullptr; }
    }
    // The double remainder keeps the slot non-negative for rows above the image: row -3 with 12
    // slots goes to slot 9. Each channel has its own block of slots.
    const int slot = c * R + ((iy % R) + R) % R;
    float* row = ring_buf.data() + (size_t)slot * Lp;
    // Neighbouring grid rows share most of their image rows: with size 12 and spacing 1, moving to
    // the next one fills a single new row and reuses 11.
    if (ring_tag[slot] != iy) {
      const float* src = chan_img[c] + (size_t)Wrap(iy, H) * W;
      const int used = sp * (Sx - 1) + s;   // the columns real positions read
      // Columns j0 to j1 - 1 lie inside the image and are copied in one piece. With stx = -6 and a
      // width of 80 these are columns 6 to 85, cut off at Lp; the columns on either side are
      // wrapped or zero.
      const int j0 = std::clamp(-stx, 0, Lp), j1 = std::clamp(W - stx, j0, Lp);
      for (int j = 0; j < j0; ++j) row[j] = wrap && j < used ? src[Wrap(stx + j, W)] : 0.0f;
      std::memcpy(row + j0, src + stx + j0, (size_t)(j1 - j0) * sizeof(float));
      for (int j = j1; j < Lp; ++j) row[j] = wrap && j < used ? src[Wrap(stx + j, W)] : 0.0f;
      unsigned bad = 0;   // an infinity or NaN: exponent bits all set
      for (int j = 0; j < Lp; ++j) {
        unsigned b;
        std::memcpy(&b, row + j, sizeof b);
        bad |= (b & 0x7f800000u) == 0x7f800000u;
      }
      ring_tag[slot] = iy;
      ring_fin[slot] = !bad;
    }
    // One row with an infinity or NaN makes the caller sum all taps of that grid row, so skipping
    // zero taps cannot hide the NaN that 0 times infinity gives.
    finite = ring_fin[slot];
    return row;
  };
  QuadTaps trim[16], full;
  const int nq = (A + 3) / 4;
  // Ranges are prepared for up to 16 quads, that is 64 angles; quads beyond that use the full
  // range.
  for (int q = 0; q < nq && q < 16; ++q) MakeQuadTaps(kern + 4 * q * ss, ss, s, std::min(4, A - 4 * q), trim[q]);
  for (int fy = 0; fy < s; ++fy) { full.lo[fy] = 0; full.hi[fy] = s; }
  const float* rowp[64];
  for (int y = yst; y < yed; ++y) {
    const int oy = sty + sp * y;
    for (int c = 0; c < nc; ++c) {
      const float* img = chan_img[c];
      // The on row of this channel, with the off row right after it. For a colour set that starts
      // at row 6, channel 1 writes rows 8 and 9.
      const int on_row = cur_filter_row + 2 * c;
      if (img) {
        bool all_fin = true;
        for (int fy = 0; fy < s; ++fy) {
          bool fin;
          rowp[fy] = padded_row(c, oy + fy, fin);
          all_fin = all_fin && fin;
        }
        for (int q = 0; q < nq; ++q) {
          const int i0 = 4 * q, na = std::min(4, A - i0);
          const QuadTaps& tp = all_fin && q < 16 ? trim[q] : full;
          const float* kq = kern + i0 * ss;
          // The block form needs neighbouring positions to read neighbouring pixels, which holds
          // only at spacing 1. The loop for other spacings adds the same taps in the same order.
          if (sp == 1) {
            for (int x = 0; x < Sx; x += 16) ConvBlock16(rowp, tp.lo, tp.hi, x, kq, ss, s, na, acc, A, i0);
          } else {
            for (int x = 0; x < Sx; ++x)
              for (int i = 0; i < na; ++i) {
                const float* k = kq + i * ss;
                float sum = 0.0f;
                for (int fy = 0; fy < s; ++fy) {
                  if (!rowp[fy]) continue;
                  const float* row = rowp[fy] + sp * x;
                  for (int fx = tp.lo[fy]; fx < tp.hi[fy]; ++fx) sum += k[fy * s + fx] * row[fx];
                }
                acc[x * A + i0 + i] = sum;
              }
          }
        }
      }
      float* orow = out + (size_t)A * P * Sx * y + A * on_row;
      // SplitRow handles whole quads without adaptation; otherwise the loop below does the split
      // one value at a time.
      if (!adapt_on && A % 4 == 0) {
        SplitRow(acc, Sx, A, g, !img, orow, A * P, A);
        continue;
      }
      for (int x = 0; x < Sx; ++x)
        for (int i = 0; i < A; ++i) {
          // A missing channel counts as a sum of 0, so its outputs become 0 while its adaptation
          // still decays.
          const float sum = img ? acc[x * A + i] * g : 0.0f;
          const int on_idx = i + A * (on_row + P * (x + Sx * y));
          const int off_idx = on_idx + A;
          if (sum >= 0.0f) {
            float v = sum;
            if (adapt_on) {
              // The response is reduced by the level from before this frame, and the level is then
              // driven by the full sum, not by the reduced response. With sum 1, level 0.2, up_dt
              // 0.5 and dn_dt 0.1 the output is 0.8 and the new level 0.2 + 0.5 - 0.02 = 0.68.
              v = std::max(0.0f, sum - ad[on_idx]);
              ad[on_idx] = ad[on_idx] + up * sum - dn * ad[on_idx];
              // The opposite polarity gets no drive and only decays; since out and ad share their
              // layout, the same two indices serve both.
              ad[off_idx] = ad[off_idx] - dn * ad[off_idx];
            }
            out[on_idx] = v;
            out[off_idx] = 0.0f;
          } else {
            float v = -sum;
            if (adapt_on) {
              v = std::max(0.0f, -sum - ad[off_idx]);
              ad[off_idx] = ad[off_idx] + up * (-sum) - dn * ad[off_idx];
              ad[on_idx] = ad[on_idx] - dn * ad[on_idx];
            }
            out[on_idx] = 0.0f;
            out[off_idx] = v;
          }
        }
    }
  }
}

namespace {
typedef int v8i __attribute__((vector_size(32)));

// the angles of the 8 features of each chunk of a position's features (feature l has angle
// l % A), each with the mask of its lanes: at most 8 per chunk
struct NeighChunks {
  int n[8];          // angles in chunk b / 8
  int ang[8][8];
  v8i mask[8][8];
};

// With 4 angles a chunk holds angles 0 1 2 3 0 1 2 3, so it needs 4 loads, and the mask of angle 0
// covers lanes 0 and 4. With 12 angles the second chunk holds 8 to 11 and then 0 to 3. The 8
// chunks limit F to 64.
void MakeNeighChunks(int F, int A, NeighChunks& nc) {
  for (int b = 0, q = 0; b < F && q < 8; b += 8, ++q) {
    nc.n[q] = 0;
    for (int j = 0; j < std::min(8, A); ++j) {
      const int i = (b + j) % A;
      nc.ang[q][nc.n[q]] = i;
      for (int l = 0; l < 8; ++l) nc.mask[q][nc.n[q]][l] = ((b + l) % A == i) ? -1 : 0;
      ++nc.n[q];
    }
  }
}

// neighbour inhibition of one interior position, 8 features at a time: feature l takes the
// stencil point of its own angle, so each lane's value is loaded from its angle's neighbour
// and blended in; the maximum runs over the points in order from 0, as in the per-feature loop
V1_CONV_CLONES void NeighMaxVec(const float* __restrict c, float* __restrict o, int F, int T, int nk, const int* off,
                                float ig, const NeighChunks& nc) {
  const v8f igv = ig + v8f{};
  for (int b = 0, q = 0; b < F; b += 8, ++q) {
    v8f mx = {};
    for (int k = 0; k < nk; ++k) {
      v8f v = {};
      for (int j = 0; j < nc.n[q]; ++j) {
        v8f ld;
        // Loads all 8 features of the neighbour for one angle; the mask then keeps only the lanes
        // of that angle, which use this neighbour.
        std::memcpy(&ld, c + b + off[nc.ang[q][j] * T + k], sizeof ld);
        v = nc.mask[q][j] ? ld : v;
      }
      const v8f w = igv * v;
      mx = (mx < w) ? w : mx;
    }
    std::memcpy(o + b, &mx, sizeof mx);
  }
}
}  // namespace

// For each feature it takes the largest inhib_g-scaled response of the same angle and polarity row
// among the neighbours across the line. The maximum starts at 0, so the result is never negative.
void V1RegionSpec::V1SimpleFilter_Static_neighinhib_thread(int thr_no) {
  const int A = v1s_specs.n_angles, P = n_polclr, Sx = v1s_img_geom.x, Sy = v1s_img_geom.y;
  const int T = v1s_ni_stencils.dim(1), D = v1s_neigh_inhib.inhib_d;
  const float ig = v1s_neigh_inhib.inhib_g;
  const float* raw = cur_in->el;
  float* nim = v1s_nimax.el;
  int yst, yed;
  ThreadRows(thr_no, Sy, yst, yed);
  if (yst >= yed || A <= 0 || P <= 0) return;
  const int F = A * P;
  // the stencil as flat offsets per angle (the centre left out), and its reach
  thread_local std::vector<int> off_buf, dx_buf, dy_buf;
  off_buf.resize((size_t)A * T);
  dx_buf.resize((size_t)A * T);
  dy_buf.resize((size_t)A * T);
  int* off = off_buf.data();
  int* dxs = dx_buf.data();
  int* dys = dy_buf.data();
  int nk = 0, reach = 0;
  for (int k = 0; k < T; ++k) {
    // The centre is left out so that a cell does not inhibit itself. The remaining points move
    // together, which makes nk one less than T when D lies within the stencil, while T stays the
    // stride per angle.
    if (k == D) continue;
    for (int i = 0; i < A; ++i) {
      const int dx = v1s_ni_stencils.FastEl3d(X, k, i), dy = v1s_ni_stencils.FastEl3d(Y, k, i);
      dxs[i * T + nk] = dx;
      dys[i * T + nk] = dy;
      // The distance in floats from a feature to the same feature at the neighbour: with F = 8, Sx
      // = 32 and the point (1, -1) it is 8 * (1 - 32) = -248.
      off[i * T + nk] = F * (dx + Sx * dy);
      // reach is the largest step of any angle along either axis. Positions at least that far from
      // every edge can use the flat offsets without tests; the others take the checked loop.
      reach = std::max(reach, std::max(std::abs(dx), std::abs(dy)));
    }
    ++nk;
  }
  // whole chunks of 8 features (A is a multiple of 4 and P even, so always, up to 64)
  const bool vec = F % 8 == 0 && F <= 64;
  NeighChunks chunks;
  if (vec) MakeNeighChunks(F, A, chunks);
  for (int y = yst; y < yed; ++y) {
    const bool row_in = y >= reach && y < Sy - reach;
    for (int x = 0; x < Sx; ++x) {
      const float* c = raw + (size_t)F * (x + Sx * y);
      float* o = nim + (size_t)F * (x + Sx * y);
      if (row_in && x >= reach && x < Sx - reach) {
        if (vec) {
          NeighMaxVec(c, o, F, T, nk, off, ig, chunks);
          continue;
        }
        for (int i = 0; i < A; ++i) {
          const int* oi = off + i * T;
          for (int r = 0; r < P; ++r) {
            const float* cr = c + i + A * r;
            float mx = 0.0f;
            for (int k = 0; k < nk; ++k) mx = std::max(mx, ig * cr[oi[k]]);
            o[i + A * r] = mx;
          }
        }
        continue;
      }
      for (int i = 0; i < A; ++i)
        for (int r = 0; r < P; ++r) {
          float mx = 0.0f;
          for (int k = 0; k < nk; ++k) {
            int nx = x + dxs[i * T + k], ny = y + dys[i * T + k];
            // Near an edge a point outside the grid is left out under clipping and taken from the
            // opposite side under wrapping. The flat offsets cannot do this, since a step past the
            // end of a row would land in the next one.
            if (nx < 0 || nx >= Sx || ny < 0 || ny >= Sy) {
              if (!wrap) continue;
              nx = Wrap(nx, Sx);
              ny = Wrap(ny, Sy);
            }
            mx = std::max(mx, ig * raw[i + A * (r + P * (nx + Sx * ny))]);
          }
          o[i + A * r] = mx;
        }
    }
  }
}

bool V1RegionSpec::V1SimpleFilter_PolInvar(float_Matrix* v1s_out_in, float_Matrix* v1pi_out) {
  const int A = v1s_specs.n_angles, Sx = v1s_img_geom.x, Sy = v1s_img_geom.y;
  if (TestError(!v1s_out_in || !v1pi_out || !Has4(*v1s_out_in, A, n_polclr, Sx, Sy) || !Has4(*v1pi_out, A, 1, Sx, Sy),
                "V1SimpleFilter_PolInvar", "the simple or polarity-invariant matrices do not match the geometry: call Init"))
    return false;
  cur_in = v1s_out_in;
  cur_out = v1pi_out;
  RunThreads(&V1RegionSpec::V1SimpleFilter_PolInvar_thread);
  return true;
}

// Collapses all polarity and colour rows of a position to one value per angle. With one set it is
// the plain maximum; with several, the maximum of each set is weighted by the set's wt, so that a
// strong set does not hide the others.
void V1RegionSpec::V1SimpleFilter_PolInvar_thread(int thr_no) {
  const int A = v1s_specs.n_angles, P = n_polclr, Sx = v1s_img_geom.x, Sy = v1s_img_geom.y;
  const int per_set = 2 * n_colors;
  int rows[3], nsets = 0;
  float wts[3], wsum = 0.0f;
  const V1GaborSpec* sets[3] = {&v1s_specs, &v1s_specs_2, &v1s_specs_3};
  for (int s = 0; s < 3; ++s) {
    // Sets that are off give -1 and are left out of both the rows and the weight sum.
    const int r = FilterSetRow(s);
    if (r < 0) continue;
    rows[nsets] = r;
    wts[nsets] = sets[s]->wt;
    wsum += sets[s]->wt;
    ++nsets;
  }
  const float* in = cur_in->el;
  float* out = cur_out->el;
  int yst, yed;
  ThreadRows(thr_no, Sy, yst, yed);
  for (int y = yst; y < yed; ++y)
    for (int x = 0; x < Sx; ++x) {
      const float* pin = in + A * P * (x + Sx * y);
      float* po = out + A * (x + Sx * y);
      if (nsets <= 1) {
        // the maximum over all rows, angles innermost (contiguous), rows in order
        for (int i = 0; i < A; ++i) po[i] = 0.0f;
        for (int r = 0; r < P; ++r)
          for (int i = 0; i < A; ++i) po[i] = std::max(po[i], pin[i + A * r]);
        continue;
      }
      for (int i = 0; i < A; ++i) {
        float acc = 0.0f;
        for (int k = 0; k < nsets; ++k) {
          float m = 0.0f;
          for (int r = rows[k]; r < rows[k] + per_set; ++r) m = std::max(m, pin[i + A * r]);
          acc += wts[k] * m;
        }
        // Set maxima of 0.8 and 0.4 with weights 1 and 0.5 give (0.8 + 0.2) / 1.5 = 0.667. Weights
        // that sum to 0 give 0 and avoid the division.
        po[i] = wsum != 0.0f ? acc / wsum : 0.0f;
      }
    }
}

bool V1RegionSpec::V1SimpleFilter_Motion(float_Matrix* in, float_Matrix* out, float_Matrix* out_raw,
                                         float_Matrix* maxout, float_Matrix* hist, CircMatrix* circ,
                                         float_Matrix* v1pi) {
  const int A = v1s_specs.n_angles, P = n_polclr, Sx = v1s_img_geom.x, Sy = v1s_img_geom.y;
  const int M = v1s_motion.n_angles, F = motion_frames;
  // As in the simple stage, the filter writes to the raw matrix when k-WTA will settle it into
  // out, and directly to out otherwise.
  float_Matrix* dst = v1m_kwta.on ? out_raw : out;
  if (TestError(hist->dims() != 5 || hist->dim(4) != F || !Has4(*out, A, 2 * M, Sx, Sy) ||
                    !Has4(*dst, A, 2 * M, Sx, Sy) || !Has4(*maxout, A, 1, Sx, Sy) || circ->length < 1 ||
                    v1m_stencils.dims() != 4 || v1m_gabor_filters.dims() != 3,
                "V1SimpleFilter_Motion", "the motion matrices do not match the geometry: call Init"))
    return false;
  (void)P;
  cur_in = in;
  cur_out = dst;
  cur_hist = hist;
  cur_circ = circ;
  cur_maxout = maxout;
  cur_v1pi = v1pi;
  // The whole current frame must be in the history before filtering begins, because a cell reads
  // positions that may lie in the band of another thread.
  RunThreads(&V1RegionSpec::V1SimpleFilter_Motion_CpHist_thread);
  // A motion-only pass just fills the history, so that later frames find their past there.
  if (cur_mot_only) return true;
  RunThreads(&V1RegionSpec::V1SimpleFilter_Motion_thread);
  if (v1m_kwta.on) v1m_kwta.Compute_Inhib(*out_raw, *out, v1s_gci);
  if (v1m_renorm != NO_RENORM) {
    RenormOutput(v1m_renorm, out);
    RenormOutput(v1m_renorm, maxout);
  }
  return true;
}

// Each thread copies its band of rows into the newest slot. length - 1 is the newest logical
// index, and CircIdx turns it into the place in storage.
void V1RegionSpec::V1SimpleFilter_Motion_CpHist_thread(int thr_no) {
  const int A = v1s_specs.n_angles, P = n_polclr, Sx = v1s_img_geom.x, Sy = v1s_img_geom.y;
  const int frame = A * P * Sx * Sy;
  const int t = cur_circ->CircIdx(cur_circ->length - 1);
  int yst, yed;
  ThreadRows(thr_no, Sy, yst, yed);
  const int st = A * P * Sx * yst, ed = A * P * Sx * yed;
  std::copy(cur_in->el + st, cur_in->el + ed, cur_hist->el + t * frame + st);
}

// For each angle, direction and speed it sums the history along the motion stencil over space and
// time, keeps the strongest polarity row and limits it by the polarity-invariant response of the
// same cell.
void V1RegionSpec::V1SimpleFilter_Motion_thread(int thr_no) {
  const int A = v1s_specs.n_angles, P = n_polclr, Sx = v1s_img_geom.x, Sy = v1s_img_geom.y;
  const int M = v1s_motion.n_angles, F = motion_frames, z = v1s_motion.size;
  const int frame = A * P * Sx * Sy;
  // Early in a sequence fewer frames are held than the filter is long; only those present are
  // summed.
  const int n = std::min(cur_circ->length, z);
  // a filter longer than the frames held uses the steps the stencils have
  const int nb = std::min(z, F);
  const float gain = v1s_motion.gain;
  const float* K = v1m_gabor_filters.el;
  const float* hist = cur_hist->el;
  float* out = cur_out->el;
  int tidx[64];
  int tcount = std::min(n, 64);
  // The storage slots are looked up once here, because the innermost loop would otherwise repeat
  // the circular arithmetic for each tap.
  for (int m = 0; m < tcount; ++m) tidx[m] = cur_circ->CircIdx(m);
  int yst, yed;
  ThreadRows(thr_no, Sy, yst, yed);
  for (int y = yst; y < yed; ++y)
    for (int x = 0; x < Sx; ++x)
      for (int i = 0; i < A; ++i) {
        float u = 0.0f;
        const float pi_v = cur_v1pi->el[i + A * (x + Sx * y)];
        for (int t = 0; t < 2; ++t)
          for (int j = 0; j < M; ++j) {
            float w = 0.0f;
            for (int r = 0; r < P; ++r) {
              float sum = 0.0f;
              for (int b = 0; b < nb; ++b) {
                int px = x + v1m_stencils.FastEl4d(X, b, t, i), py = y + v1m_stencils.FastEl4d(Y, b, t, i);
                if (px < 0 || px >= Sx || py < 0 || py >= Sy) {
                  if (!wrap) continue;
                  px = Wrap(px, Sx);
                  py = Wrap(py, Sy);
                }
                const int pos = i + A * (r + P * (px + Sx * py));
                // hist is addressed by cell and then by frame block, K as [step][time][speed]:
                // with z = 5, step 1, time 2 and speed 1 read element 1 + 5 * (2 + 5) = 36.
                for (int m = 0; m < tcount; ++m) sum += hist[pos + tidx[m] * frame] * K[b + z * (m + z * j)];
              }
              // Negative sums do not count, so w is at least 0 and a cell without a matching
              // motion gives 0.
              if (sum >= 0.0f) w = std::max(w, sum);
            }
            // Motion cannot exceed the static response at the cell: with gain 2, w = 0.4 and a
            // polarity-invariant value of 0.5 the product 0.8 is cut to 0.5.
            const float v = std::min(pi_v, gain * w);
            // Row t * M + j holds direction t and speed j; with 3 speeds, direction 1 and speed 2
            // go to row 5.
            out[i + A * ((t * M + j) + 2 * M * (x + Sx * y))] = v;
            u = std::max(u, v);
          }
        // u is the largest value over all directions and speeds of this angle, taken from the
        // filter values as written here, before any k-WTA.
        cur_maxout->el[i + A * (x + Sx * y)] = u;
      }
}
