/*
 * Registers the editable parameters of the vision filter stages, sets defaults, refreshes derived
 * fields and renders Gabor kernels. Rendering shapes the caller's matrix to size by size by
 * n_angles, fills one plane per angle with a Gaussian times a sine, and normalises that plane with
 * NormPosNeg. The motion renderer measures from a corner instead of the centre and then also
 * balances each column. The script forms check the matrix pointer before a virtual call, so a
 * motion spec reaches its own renderer. The UpdateAfterEdit_impl methods must run after an edit,
 * or read-only values such as sg_half and spat_spacing lag behind their sources.
 */
#include "V1GaborSpec.h"

#include "DataTable.h"
#include "V1ComplexSpec.h"
#include "V1MotionSpec.h"
#include "V1SquareGroup.h"
#include "V1sNeighInhib.h"
#include "VisSpatIntegSpec.h"
#include "taMath_float.h"

#include <algorithm>
#include <cmath>

TA_TYPE_REG(V1GaborSpec, taOBase,
            "params for v1 simple cells as gabor filters: 2d Gaussian envelope times a sinusoidal plane wave -- by "
            "default produces 2 phase asymmetric edge detector filters",
            "STEM_BASE INLINE CAT_Image") {
  reg.Member(&V1GaborSpec::on, "on", "", "the filter set is active");
  reg.Member(&V1GaborSpec::wt, "wt", "CONDSHOW_ON_on", "weight of the set in the polarity-invariant cells");
  reg.Member(&V1GaborSpec::gain, "gain", "CONDSHOW_ON_on DEF_2", "multiplier after filtering");
  reg.Member(&V1GaborSpec::size, "size", "CONDSHOW_ON_on DEF_6;8;12;16;24;48;64 AKA_filter_size",
             "width and height of the square kernel in pixels");
  reg.Member(&V1GaborSpec::spacing, "spacing", "CONDSHOW_ON_on", "distance in pixels between filter centres");
  reg.Member(&V1GaborSpec::wvlen, "wvlen", "CONDSHOW_ON_on DEF_6;12;18;24;48;64", "wavelength of the sine wave in pixels");
  reg.Member(&V1GaborSpec::sig_len, "sig_len", "CONDSHOW_ON_on DEF_0.225;0.3 AKA_gauss_sig_len",
             "Gaussian sigma along the elongated axis, as a fraction of size");
  reg.Member(&V1GaborSpec::sig_wd, "sig_wd", "CONDSHOW_ON_on DEF_0.15;0.2 AKA_gauss_sig_wd",
             "Gaussian sigma across the axis (the sine direction), as a fraction of size");
  reg.Member(&V1GaborSpec::phase_off, "phase_off", "CONDSHOW_ON_on DEF_0;1.5708",
             "phase offset of the sine in radians (1.5708 gives a symmetric filter)");
  reg.Member(&V1GaborSpec::circle_edge, "circle_edge", "CONDSHOW_ON_on DEF_true", "zero the kernel outside a circle");
  reg.Member(&V1GaborSpec::n_angles, "n_angles", "CONDSHOW_ON_on DEF_4", "number of orientations");
  // Scripts are bound to the pointer form under the plain name, because the reference form has no
  // way to reject a missing matrix.
  reg.Method(&V1GaborSpec::RenderFilters_Script, "RenderFilters", "",
             "generate filters into the given matrix, which is formatted as: [filter_size][filter_size][n_angles]",
             {"fltrs"});
  // A null disp_data is passed on to GridFilters, but a null fltrs is still refused by the script
  // form, whatever the NULL_OK option allows.
  reg.Method(&V1GaborSpec::GridFilters_Script, "GridFilters", "BUTTON NULL_OK NULL_TEXT_NewDataTable",
             "plot the filters into data table and generate a grid view (reset any existing data first)",
             {"fltrs", "disp_data", "reset"}, {"true"});
}

TA_TYPE_REG(V1MotionSpec, V1GaborSpec,
            "params for v1 motion coding by simple cells -- based on gabor spatio-temporal pattern -- motion gabor is "
            "applied along direction perpendicular to the orientation tuning -- n_angles represents speeds and "
            "divides the 90 degree quadrant into n_angles space-time angles -- should use odd polarity gabors, and "
            "motion_frames determines size available for input, so size here must match that!",
            "CAT_Image STEM_BASE INLINE") {
  reg.Member(&V1MotionSpec::r_only, "r_only", "DEF_true", "motion only for the right eye");
}

TA_TYPE_REG(V1sNeighInhib, taOBase,
            "neighborhood inhibition for V1 simple layer -- inhibition spreads along orthogonal orientations to line "
            "tuning, to eliminate redundant reps of the same underlying edge",
            "STEM_BASE INLINE CAT_Image") {
  reg.Member(&V1sNeighInhib::on, "on", "", "use neighbour inhibition");
  reg.Member(&V1sNeighInhib::inhib_d, "inhib_d", "CONDSHOW_ON_on DEF_1", "distance of neighbourhood inhibition");
  reg.Member(&V1sNeighInhib::inhib_g, "inhib_g", "CONDSHOW_ON_on DEF_0.6:1", "[0.6 for FFFB, 0.8 for KWTA]");
  reg.Member(&V1sNeighInhib::tot_ni_len, "tot_ni_len", "READ_ONLY", "2 inhib_d + 1");
}

TA_TYPE_REG(V1SquareGroup, taOBase,
            "params for square grouping of v1s features -- simple form of spatial compression that is useful prior to "
            "doing complex operations and generally shrinking the size of the input to the network without much loss "
            "in performance",
            "STEM_BASE INLINE CAT_Image") {
  reg.Member(&V1SquareGroup::on, "on", "", "perform square grouping");
  reg.Member(&V1SquareGroup::sg_rf, "sg_rf", "CONDSHOW_ON_on DEF_2;4 MIN_2 MAX_4", "side of the grouped square");
  reg.Member(&V1SquareGroup::sg_spc, "sg_spc", "CONDSHOW_ON_on AKA_sg_spacing DEF_1;2 MIN_1", "spacing between group centres");
  reg.Member(&V1SquareGroup::v1s_color, "v1s_color", "CONDSHOW_ON_on", "group colour simple-cell rows too");
  reg.Member(&V1SquareGroup::sg_half, "sg_half", "READ_ONLY", "sg_rf / 2");
  reg.Member(&V1SquareGroup::sg_border, "sg_border", "READ_ONLY", "border onto the simple-cell grid");
}

TA_TYPE_REG(V1ComplexSpec, taOBase,
            "params for v1 complex cells, which integrate over v1 simple polarity invariant inputs to compute length "
            "sum and end stopping detectors",
            "STEM_BASE INLINE CAT_Image") {
  reg.Member(&V1ComplexSpec::on, "on", "", "compute complex cells");
  reg.Member(&V1ComplexSpec::end_stop, "end_stop", "CONDSHOW_ON_on", "compute end-stop cells");
  reg.Member(&V1ComplexSpec::add_v1s, "add_v1s", "CONDSHOW_ON_on", "append the simple-cell rows");
  reg.Member(&V1ComplexSpec::len_sum_len, "len_sum_len", "CONDSHOW_ON_on DEF_1", "half-length of the length sum");
  reg.Member(&V1ComplexSpec::es_thr, "es_thr", "CONDSHOW_ON_on DEF_0.2", "threshold of the end-stop response");
  // Both this and len_sum_norm are recomputed from len_sum_len after an edit: a half-length of 2
  // gives a width of 5 and a norm of 0.2.
  reg.Member(&V1ComplexSpec::len_sum_width, "len_sum_width", "READ_ONLY", "1 + 2 len_sum_len");
  reg.Member(&V1ComplexSpec::len_sum_norm, "len_sum_norm", "READ_ONLY", "1 / len_sum_width");
}

TA_TYPE_REG(VisSpatIntegSpec, taOBase,
            "spatial integration parameters for visual signals -- happens as last step after all other feature "
            "detection operations -- performs a MAX or AVG over rfields",
            "STEM_BASE INLINE CAT_Image") {
  reg.Member(&VisSpatIntegSpec::on, "on", "", "perform spatial integration");
  reg.Member(&VisSpatIntegSpec::v1s, "v1s", "CONDSHOW_ON_on", "integrate the simple cells");
  reg.Member(&VisSpatIntegSpec::v1pi, "v1pi", "CONDSHOW_ON_on", "integrate the polarity-invariant cells");
  reg.Member(&VisSpatIntegSpec::v1c, "v1c", "CONDSHOW_ON_on", "integrate the complex cells");
  reg.Member(&VisSpatIntegSpec::spat_rf, "spat_rf", "CONDSHOW_ON_on", "receptive field in positions of the input grid");
  reg.Member(&VisSpatIntegSpec::sig, "sig", "CONDSHOW_ON_on DEF_0.8 AKA_gauss_sig", "sigma of the Gaussian weighting");
  reg.Member(&VisSpatIntegSpec::sum_rf, "sum_rf", "CONDSHOW_ON_on DEF_false", "stored and edited only");
  reg.Member(&VisSpatIntegSpec::spat_half, "spat_half", "READ_ONLY", "spat_rf / 2");
  reg.Member(&VisSpatIntegSpec::spat_spacing, "spat_spacing", "READ_ONLY", "spacing of integration centres");
  reg.Member(&VisSpatIntegSpec::spat_border, "spat_border", "READ_ONLY", "border onto the input grid");
}

void V1GaborSpec::Initialize() {
  on = true;
  wt = 1.0f;
  gain = 2.0f;
  size = 8;
  spacing = 1;
  wvlen = 6.0f;
  sig_len = 0.3f;
  sig_wd = 0.2f;
  // Zero phase makes the kernel odd about its centre: values at opposite offsets cancel, so an
  // evenly lit patch gives no response.
  phase_off = 0.0f;
  circle_edge = true;
  n_angles = 4;
}

void V1MotionSpec::Initialize() {
  r_only = true;
  n_angles = 2;
  gain = 3.0f;
  size = 10;
  wvlen = 6.0f;
  // A fraction above 1 is deliberate in effect: with size 10 the sigma is 20 pixels, longer than
  // the kernel, so the envelope hardly fades along the length axis.
  sig_len = 2.0f;
  sig_wd = 0.3f;
  // A quarter-cycle phase turns the sine into a cosine, which peaks where w is 0, on the line
  // through the corner the motion renderer measures from.
  phase_off = taMath_float::pi / 2.0f;
  circle_edge = false;
}

namespace {
// per kernel plane: positives scaled to sum +1, negatives to sum -1
void NormPosNeg(float* k, int n) {
  // Both sums are taken before anything is scaled, since scaling in the same pass would change the
  // later totals. For example {2, 2, -1} has sums 4 and -1 and becomes {0.5, 0.5, -1}.
  float sp = 0.0f, sn = 0.0f;
  for (int i = 0; i < n; ++i) {
    if (k[i] > 0.0f) sp += k[i];
    else if (k[i] < 0.0f) sn += k[i];
  }
  for (int i = 0; i < n; ++i) {
    // The factor for negatives is itself positive, as sn is below zero, so signs survive. A plane
    // with values of one sign only is scaled on that side and does not end up summing to 0.
    if (k[i] > 0.0f && sp != 0.0f) k[i] *= 1.0f / sp;
    else if (k[i] < 0.0f && sn != 0.0f) k[i] *= -1.0f / sn;
  }
}
}  // namespace

void V1GaborSpec::RenderFilters_Script(float_Matrix* fltrs) {
  if (!TestError(!fltrs, "RenderFilters", "no matrix given to render the filters into")) RenderFilters(*fltrs);
}

void V1GaborSpec::GridFilters_Script(float_Matrix* fltrs, DataTable* disp_data, bool reset) {
  if (!TestError(!fltrs, "GridFilters", "no matrix given to render the filters into")) GridFilters(*fltrs, disp_data, reset);
}

void V1GaborSpec::RenderFilters(float_Matrix& fltrs) {
  // Negative settings count as 0. The matrix is still reshaped, so the caller sees an empty result
  // rather than old kernels, and the return below comes before the division by n.
  const int s = std::max(size, 0), n = std::max(n_angles, 0);
  fltrs.SetGeom(3, s, s, n);
  if (s == 0 || n == 0) return;
  // Pixel centres sit at whole numbers, so an even size has its centre between pixels: size 8
  // gives 3.5, with a radius of 4.
  const float ctr = (float)(s - 1) / 2.0f, radius = (float)s / 2.0f;
  // The sigmas are fractions of the size, so the envelope grows with the kernel: size 8 with 0.3
  // and 0.2 gives 2.4 and 1.6 pixels. The wavelength is in pixels and does not follow the size.
  const float sl = (float)s * sig_len, sw = (float)s * sig_wd;
  // Angles cover half a turn, as an orientation repeats after that: 4 angles are 0, 45, 90 and 135
  // degrees.
  const float k = 2.0f * taMath_float::pi / wvlen, delta = taMath_float::pi / (float)n;
  for (int i = 0; i < n; ++i) {
    // The negative angle rotates pixel offsets into the kernel's own frame, with u along the
    // length and w across it. At angle 0, w equals dy, so the wave runs down the rows; at 90
    // degrees, w equals -dx.
    const float a = -(float)i * delta, ca = std::cos(a), sa = std::sin(a);
    float* pl = fltrs.el + i * s * s;
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x) {
        const float dx = (float)x - ctr, dy = (float)y - ctr;
        float v = 0.0f;
        // With size 8 the corner pixel lies about 4.95 from the centre, beyond the radius of 4,
        // and becomes 0.
        if (!(circle_edge && std::hypot(dx, dy) > radius)) {
          const float u = dx * ca - dy * sa, w = dy * ca + dx * sa;
          v = std::exp(-(w * w / (2.0f * sw * sw) + u * u / (2.0f * sl * sl))) * std::sin(w * k + phase_off);
        }
        pl[x + y * s] = v;
      }
    // This has to follow the circle cut, because the cut removes values that would otherwise count
    // in the sums.
    NormPosNeg(pl, s * s);
  }
}

void V1MotionSpec::RenderFilters(float_Matrix& fltrs) {
  const int s = std::max(size, 0), n = std::max(n_angles, 0);
  fltrs.SetGeom(3, s, s, n);
  if (s == 0 || n == 0) return;
  const float corner = (float)(s - 1);
  const float sl = (float)s * sig_len, sw = (float)s * sig_wd;
  // Dividing by n + 1 and starting at step 1 leaves out both ends of the quadrant: 2 angles give
  // 30 and 60 degrees, never 0 or 90.
  const float k = 2.0f * taMath_float::pi / wvlen, h = (taMath_float::pi / 2.0f) / (float)(n + 1);
  for (int i = 0; i < n; ++i) {
    const float a = -(float)(i + 1) * h, ca = std::cos(a), sa = std::sin(a);
    float* pl = fltrs.el + i * s * s;
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x) {
        // Offsets are counted back from the last column and row, so the kernel's origin is the
        // pixel at (s - 1, s - 1) and neither offset is negative.
        const float dx = corner - (float)x, dy = corner - (float)y;
        float v = 0.0f;
        // The limit is the whole size, not half of it, because distances start at a corner here.
        if (!(circle_edge && std::hypot(dx, dy) > (float)s)) {
          const float u = dx * ca - dy * sa, w = dx * sa + dy * ca;
          v = std::exp(-(w * w / (2.0f * sw * sw) + u * u / (2.0f * sl * sl))) * std::sin(w * k + phase_off);
        }
        pl[x + y * s] = v;
      }
    // The plane is normalised first; the column step below then changes only negatives, so the
    // positive total stays at 1 while the negative total may move away from -1.
    NormPosNeg(pl, s * s);
    // each spatial step sums to 0 over time
    for (int x = 0; x < s; ++x) {
      float p = 0.0f, ng = 0.0f;
      for (int y = 0; y < s; ++y) {
        const float v = pl[x + y * s];
        if (v > 0.0f) p += v;
        else if (v < 0.0f) ng += v;
      }
      // A column without negatives has nothing to scale and keeps its values; going on would
      // divide by zero.
      if (ng == 0.0f) continue;
      // Example: positives of 0.3 and negatives of -0.2 give 1.5, which brings the negatives to
      // -0.3. A column with no positives gets 0, which clears its negatives.
      const float f = -(p / ng);
      for (int y = 0; y < s; ++y)
        if (pl[x + y * s] < 0.0f) pl[x + y * s] *= f;
    }
  }
}

void V1SquareGroup::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // These checks only warn: the entered value is kept, and sg_half is computed from it all the
  // same.
  TestWarning(sg_rf <= 0 || sg_rf == 3 || sg_rf > 4, "UAE", "sg_rf must be either 1, 2, or 4");
  TestWarning(sg_spc <= 0 || sg_spc == 3 || sg_spc > 4, "UAE", "sg_spc must be either 1, 2, or 4");
  // Whole-number division: 4 gives 2, 2 gives 1 and 1 gives 0.
  sg_half = sg_rf / 2;
}

void VisSpatIntegSpec::Initialize() {
  on = false;
  v1s = false;
  v1pi = false;
  v1c = true;
  spat_rf.SetXY(6, 6);
  sig = 0.8f;
  sum_rf = false;
  spat_half.SetXY(3, 3);
  spat_spacing.SetXY(3, 3);
  spat_border.SetXY(0, 0);
}

void VisSpatIntegSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // The field is raised to at least 1 before the half and the spacing are derived from it, so
  // neither can be negative.
  spat_rf.x = std::max(spat_rf.x, 1);
  spat_rf.y = std::max(spat_rf.y, 1);
  spat_half = spat_rf / 2;
  // Centres lie half a field apart, so neighbouring fields overlap: a field of 6 gives a spacing
  // of 3. A field of 1 has a half of 0, and the lower limit keeps its spacing at 1 so that centres
  // still advance.
  spat_spacing.SetXY(std::max(spat_half.x, 1), std::max(spat_half.y, 1));
}
