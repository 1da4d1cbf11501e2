/*
 * Renders a bank of small two-dimensional filters, each a Gaussian envelope times a sine over time
 * and frequency, and can list them in a data table for viewing. RenderFilters first reruns the
 * clamping of UpdateAfterEdit_impl, then sizes the matrix and fills it filter by filter, the
 * horizontal bands before the three rotated ones. GridFilters calls RenderFilters and copies the
 * result into table rows, so both depend on the same layout: time runs fastest, then frequency,
 * then filter.
 */
#include "AudGaborSpec.h"
#include "TypeRegRef.h"
#include "DataCol.h"
#include "DataTable.h"
#include "taMath_float.h"
#include "taMisc.h"
#include "taProject.h"

#include <cmath>

// The first DEF_ value of a member repeats what Initialize sets, and the MIN_ values repeat the
// clamps in UpdateAfterEdit_impl, so a change in one place needs the same change in the other.
TA_TYPE_REG(AudGaborSpec, taOBase,
            "params for auditory gabor filters: 2d Gaussian envelope times a sinusoidal plane wave -- by default "
            "produces 2 phase asymmetric edge detector filters -- horizontal tuning is different from V1 version -- "
            "has elongated frequency-band specific tuning, not a parallel horizontal tuning -- and has multiple of "
            "these",
            "STEM_BASE INLINE CAT_Sound") {
  reg.Member(&AudGaborSpec::on, "on", "", "use this gabor filtering of the time-frequency space");
  reg.Member(&AudGaborSpec::sz_time, "sz_time", "CONDSHOW_ON_on DEF_6;8;12;16;24 MIN_1",
             "size of the filter in the time (horizontal) domain, in terms of steps of the underlying dft filtering "
             "steps");
  reg.Member(&AudGaborSpec::sz_freq, "sz_freq", "CONDSHOW_ON_on DEF_6;8;12;16;24 MIN_1",
             "size of the filter in the frequency domain, in terms of discrete frequency factors based on the dft "
             "window size and sampling rate");
  reg.Member(&AudGaborSpec::spc_time, "spc_time", "CONDSHOW_ON_on MIN_1",
             "spacing in the time (horizontal) domain, in terms of steps");
  reg.Member(&AudGaborSpec::spc_freq, "spc_freq", "CONDSHOW_ON_on MIN_1",
             "spacing in the frequency (vertical) domain, in terms of mel filters");
  reg.Member(&AudGaborSpec::wvlen, "wvlen", "CONDSHOW_ON_on DEF_1.5;2",
             "wavelength of the sine waves in normalized units");
  reg.Member(&AudGaborSpec::sig_len, "sig_len", "CONDSHOW_ON_on DEF_0.6",
             "gaussian sigma for the length dimension (elongated axis perpendicular to the sine waves) -- normalized "
             "as a function of filter size in relevant dimension");
  reg.Member(&AudGaborSpec::sig_wd, "sig_wd", "CONDSHOW_ON_on DEF_0.3",
             "gaussian sigma for the width dimension (in the direction of the sine waves) -- normalized as a function "
             "of filter size in relevant dimension");
  reg.Member(&AudGaborSpec::sig_hor_len, "sig_hor_len", "CONDSHOW_ON_on DEF_0.3",
             "gaussian sigma for the length of special horizontal narrow-band filters -- normalized as a function of "
             "filter size in relevant dimension");
  reg.Member(&AudGaborSpec::sig_hor_wd, "sig_hor_wd", "CONDSHOW_ON_on DEF_0.1",
             "gaussian sigma for the horizontal dimension for special horizontal narrow-band filters -- normalized as "
             "a function of filter size in relevant dimension");
  reg.Member(&AudGaborSpec::gain, "gain", "CONDSHOW_ON_on DEF_2",
             "overall gain multiplier applied after gabor filtering -- only relevant if not using renormalization "
             "(otherwize it just gets renormed away)");
  reg.Member(&AudGaborSpec::n_horiz, "n_horiz", "CONDSHOW_ON_on DEF_4 MIN_0",
             "number of horizontally-elongated, pure time-domain, frequency-band specific filters to include, evenly "
             "spaced over the available frequency space for this filter set -- in addition to these, there are two "
             "diagonals (45, 135) and a vertically-elongated (wide frequency band) filter");
  reg.Member(&AudGaborSpec::phase_off, "phase_off", "CONDSHOW_ON_on DEF_0;1.5708",
             "offset for the sine phase -- default is an asymmetric sine wave -- can make it into a symmetric cosine "
             "gabor by using PI/2 = 1.5708");
  reg.Member(&AudGaborSpec::circle_edge, "circle_edge", "CONDSHOW_ON_on DEF_true",
             "cut off the filter (to zero) outside a circle of diameter filter_size -- makes the filter more radially "
             "symmetric");
  reg.Member(&AudGaborSpec::n_filters, "n_filters", "CONDSHOW_ON_on READ_ONLY SHOW",
             "total number of filters = 3 + n_horiz");
  RegRefMethod(reg, &AudGaborSpec::RenderFilters, "RenderFilters", "CAT_Sound",
               "render the filters into the matrix [sz_time][sz_freq][n_filters]", {"fltrs"});
  RegRefMethod(reg, &AudGaborSpec::GridFilters, "GridFilters", "CAT_Sound BUTTON NULL_OK NO_SAVE_ARG_VAL",
               "render the filters into the matrix, then list them in a data table and show it as a grid",
               {"fltrs", "disp_data", "reset"}, {"", "", "true"});
}

void AudGaborSpec::Initialize() {
  on = true;
  sz_time = 6;
  sz_freq = 6;
  // the divisors of the position geometry: a set without its own spacings still has some
  spc_time = 1;
  spc_freq = 1;
  wvlen = 1.5f;
  sig_len = 0.6f;
  sig_wd = 0.3f;
  sig_hor_len = 0.3f;
  sig_hor_wd = 0.1f;
  gain = 2.0f;
  n_horiz = 4;
  phase_off = 0.0f;
  circle_edge = true;
  n_filters = n_horiz + 3;
}

void AudGaborSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // RenderFilters divides by half of each size, so a size of 0 must not get through.
  if (sz_time < 1) sz_time = 1;
  if (sz_freq < 1) sz_freq = 1;
  if (spc_time < 1) spc_time = 1;
  if (spc_freq < 1) spc_freq = 1;
  if (n_horiz < 0) n_horiz = 0;
  // Taken after the clamp: an n_horiz of -2 becomes 0 and gives 3 filters, not 1.
  n_filters = n_horiz + 3;
}

// Draws each filter in coordinates scaled by half its size, then normalises its positive and
// negative parts separately. Every cell is written, so earlier contents of fltrs do not matter.
// The gain is not applied here.
void AudGaborSpec::RenderFilters(float_Matrix& fltrs) {
  UpdateAfterEdit_impl();   // sizes and the filter count as the matrix needs them
  const int st = sz_time, sf = sz_freq, nf = n_filters;
  fltrs.SetGeom(3, st, sf, nf);
  const float pi = taMath_float::pi;
  // Centre and half size in cells. For 6 steps they are 2.5 and 3, so x runs from -0.83 to 0.83; a
  // size of 1 gives the single position 0.
  const float ctr_t = (float)(st - 1) * 0.5f, hsz_t = (float)st * 0.5f;
  const float ctr_f = (float)(sf - 1) * 0.5f, hsz_f = (float)sf * 0.5f;
  // Radians per normalised unit: with wvlen 1.5, one full cycle covers 1.5 of the 2 units across
  // the filter.
  const float k = 2.0f * pi / wvlen;
  // Fills filter fi: ang turns the sine's direction, fc is the centre row in frequency, sig_u the
  // sigma along the sine and sig_v the sigma along its crests.
  auto fill = [&](int fi, float ang, float fc, float sig_u, float sig_v) {
    const float sa = std::sin(ang), ca = std::cos(ang);
    float* f = fltrs.el + (size_t)fi * st * sf;
    for (int fq = 0; fq < sf; ++fq) {
      for (int t = 0; t < st; ++t) {
        const float x = ((float)t - ctr_t) / hsz_t;
        const float y = ((float)fq - fc) / hsz_f;
        float v = 0.0f;
        // The distance is measured from fc, so a band filter's circle is centred on its own band.
        // In a centred 6 by 6 filter the corner lies at hypot(0.83, 0.83) = 1.18 and is cut, while
        // its neighbour at hypot(0.83, 0.5) = 0.97 stays.
        if (!(circle_edge && taMath_float::hypot(x, y) > 1.0f)) {
          // Rotated axes: u follows the sine, w its crests. At -90 degrees u = -x and w = y, so
          // the sine runs along time.
          const float u = sa * x + ca * y, w = ca * x - sa * y;
          v = std::exp(-(u * u / (2.0f * sig_u * sig_u) + w * w / (2.0f * sig_v * sig_v))) * std::sin(u * k + phase_off);
        }
        f[t + st * fq] = v;
      }
    }
    float pos = 0.0f, neg = 0.0f;
    for (int i = 0; i < st * sf; ++i) (f[i] > 0 ? pos : neg) += f[i];
    // With both signs present the filter sums to 0, so a uniform input gives no net response. A
    // missing sign gets a scale of 0 instead of a division by zero.
    const float ps = pos > 0 ? 1.0f / pos : 0.0f, ns = neg < 0 ? -1.0f / neg : 0.0f;
    for (int i = 0; i < st * sf; ++i) f[i] *= f[i] > 0 ? ps : ns;
  };
  for (int j = 0; j < n_horiz; ++j) {
    // Spaces the bands evenly inside the frequency range, leaving out its ends: 6 rows and 4 bands
    // give the centres 1, 2, 3 and 4.
    const float fc = (float)(j + 1) * (float)(sf - 1) / (float)(n_horiz + 1);
    fill(j, (pi * 0.25f) * -2.0f, fc, sig_hor_len, sig_hor_wd);
  }
  // These take the slots after the bands. The one for m = 2 has the bands' direction but sits at
  // the centre, and is stretched along frequency by sig_len.
  for (int m = 1; m <= 3; ++m) fill(n_horiz + m - 1, -((float)m * pi * 0.25f), ctr_f, sig_wd, sig_len);
}

void AudGaborSpec::GridFilters(float_Matrix& fltrs, DataTable* disp_data, bool reset) {
  RenderFilters(fltrs);
  taBase* own = GetOwner();
  if (!disp_data) {
    taProject* proj = GetMyOwner<taProject>();
    // This return and the next come before StructUpdate(true), so no update is left open on
    // failure.
    if (TestError(!proj, "GridFilters", "no table given and no project to make one in -- pass a table")) return;
    disp_data = proj->GetNewAnalysisDataTable((own ? own->GetName() : taString()) + "_V1Gabor_GridFilters", true);
    if (!disp_data) return;
  }
  disp_data->StructUpdate(true);
  if (reset) disp_data->ResetData();
  int idx;
  DataCol* nmc = disp_data->FindMakeColName("Name", idx, VT_STRING);
  DataCol* fc = disp_data->FindMakeColName("Filter", idx, VT_FLOAT, 2, sz_time, sz_freq);
  int mi;
  // One symmetric scale for all filters keeps their colours comparable and puts zero in the
  // middle.
  const float m = taMath_float::vec_abs_max(fltrs.el, fltrs.size, mi);
  disp_data->SetUserData("N_ROWS", n_filters);
  disp_data->SetUserData("SCALE_MIN", -m);
  disp_data->SetUserData("SCALE_MAX", m);
  disp_data->SetUserData("BLOCK_HEIGHT", 0.0f);
  const int cell = sz_time * sz_freq;
  for (int i = 0; i < n_filters; ++i) {
    disp_data->AddBlankRow();
    // Fetched again after each AddBlankRow, so that a buffer moved by the table's growth is not
    // written to. Row -1 is the row just added.
    float_Matrix* col = static_cast<float_Matrix*>(fc->AR());
    const int at = fc->FlatIdx(-1, 0);
    for (int c = 0; c < cell; ++c) col->el[at + c] = fltrs.el[i * cell + c];
    nmc->SetValAsString("Filter: " + taString(i), -1);
  }
  disp_data->StructUpdate(false);
  disp_data->FindMakeGridView(nullptr, true);
}
