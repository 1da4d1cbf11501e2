/*
 * Turns a sound waveform into network input one trial at a time: windows cut from sound_full go
 * through an FFT, power, mel filters and an optional cepstrum, and Gabor filters then run over a
 * whole trial of mel output. The stages pass results through shared member buffers, so their order
 * is fixed, and input_pos is the one read cursor, advanced by ProcessStep. Init sizes the buffers
 * and drops the sound, so a sound has to be loaded after it; trials then run until no whole step
 * is left. Results end up in columns of data_table when one is set.
 */
#include "AuditoryProc.h"
#include "DataCol.h"
#include "taMath_float.h"
#include "taMisc.h"
#include "taProject.h"
#include "taSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TA_TYPE_REG(AuditoryProc, ImgProcThreadBase,
            "Auditory processing system -- parameters for performing various auditory processing steps on sound "
            "waveforms, resulting in activation patterns suitable as input to a network",
            "CAT_Image") {
  reg.Enum<AuditoryProc::SaveMode>(
      "SaveMode",
      {{"NONE_SAVE", 0,
        "don't save anything at all -- overrides any more specific save guys and prevents any addition or "
        "modification to the data table"},
       {"FIRST_ROW", 1, "always overwrite the first row -- does EnforceRows(1) if rows = 0"},
       {"ADD_ROW", 2,
        "always add a new row and write to that, preserving a history of inputs over time -- should be reset at "
        "some interval!"}});
  reg.Member(&AuditoryProc::data_table, "data_table", "",
             "data table for saving filter results for viewing and applying to networks etc");
  reg.Member(&AuditoryProc::save_mode, "save_mode", "", "how to add new data to the data table");
  reg.Member(&AuditoryProc::input, "input", "", "specifications of the raw auditory input");
  reg.Member(&AuditoryProc::dft, "dft", "", "specifications for how to compute the discrete fourier transform (DFT, using FFT)");
  reg.Member(&AuditoryProc::mel_fbank, "mel_fbank", "", "specifications of the mel feature bank frequency sampling of the DFT (FFT) of the input sound");
  reg.Member(&AuditoryProc::fbank_renorm, "fbank_renorm", "CONDSHOW_ON_mel_fbank.on",
             "renormalization parmeters for the mel_fbank values -- performed prior to further processing");
  reg.Member(&AuditoryProc::gabor1, "gabor1", "CONDSHOW_ON_mel_fbank.on", "full set of frequency / time gabor filters -- first size");
  reg.Member(&AuditoryProc::gabor2, "gabor2", "CONDSHOW_ON_mel_fbank.on", "full set of frequency / time gabor filters -- second size");
  reg.Member(&AuditoryProc::gabor3, "gabor3", "CONDSHOW_ON_mel_fbank.on", "full set of frequency / time gabor filters -- third size");
  reg.Member(&AuditoryProc::mfcc, "mfcc", "CONDSHOW_ON_mel_fbank.on",
             "specifications of the mel cepstrum discrete cosine transform of the mel fbank filter features");
  reg.Member(&AuditoryProc::gabor_kwta, "gabor_kwta", "CONDSHOW_ON_gabor1.on",
             "k-winner-take-all inhibitory dynamics for the time-gabor output");
  // Flags for derived state: it is neither saved nor copied, so it has to be rebuilt by Init,
  // which NeedsInit asks for once the sizes do not fit.
  const char* st = "READ_ONLY NO_SAVE NO_COPY";
  reg.Member(&AuditoryProc::dft_size, "dft_size", "READ_ONLY NO_SAVE NO_COPY SHOW", "full size of fft output -- should use dft_use");
  reg.Member(&AuditoryProc::dft_use, "dft_use", "READ_ONLY NO_SAVE NO_COPY SHOW",
             "number of dft outputs to actually use -- should be dft_size / 2 + 1");
  reg.Member(&AuditoryProc::mel_n_filters_eff, "mel_n_filters_eff", "READ_ONLY NO_SAVE NO_COPY SHOW",
             "effective number of mel filters: 2 more than n_filters");
  reg.Member(&AuditoryProc::mel_pts_mel, "mel_pts_mel", st, "scale points in mel units (mels)");
  reg.Member(&AuditoryProc::mel_pts_hz, "mel_pts_hz", st, "mel scale points in hz units");
  reg.Member(&AuditoryProc::mel_pts_bin, "mel_pts_bin", st, "mel scale points in fft bins");
  reg.Member(&AuditoryProc::mel_filt_max_bins, "mel_filt_max_bins", "READ_ONLY NO_SAVE NO_COPY SHOW",
             "maximum number of bins for mel filter -- number of bins in the widest filter");
  reg.Member(&AuditoryProc::mel_filters, "mel_filters", st, "the actual filters for actual number of mel filters");
  reg.Member(&AuditoryProc::gabor1_filters, "gabor1_filters", st, "full gabor filters");
  reg.Member(&AuditoryProc::gabor2_filters, "gabor2_filters", st, "full gabor filters");
  reg.Member(&AuditoryProc::gabor3_filters, "gabor3_filters", st, "full gabor filters");
  reg.Member(&AuditoryProc::first_step, "first_step", "READ_ONLY NO_SAVE NO_COPY SHOW",
             "is this the first step of processing -- turns of prv smoothing of dft power");
  reg.Member(&AuditoryProc::input_pos, "input_pos", "READ_ONLY NO_SAVE NO_COPY SHOW",
             "current input sample position in the sound");
  reg.Member(&AuditoryProc::trial_start_pos, "trial_start_pos", "READ_ONLY NO_SAVE NO_COPY SHOW",
             "starting position of the current trial -- in samples");
  reg.Member(&AuditoryProc::trial_end_pos, "trial_end_pos", "READ_ONLY NO_SAVE NO_COPY SHOW",
             "ending position of the current trial -- in samples");
  reg.Member(&AuditoryProc::gabor1_geom, "gabor1_geom", "READ_ONLY CONDSHOW_ON_gabor1.on",
             "overall geometry of gabor1 output (group-level geometry -- feature / unit level geometry is n_features, 2)");
  reg.Member(&AuditoryProc::gabor2_geom, "gabor2_geom", "READ_ONLY CONDSHOW_ON_gabor2.on", "overall geometry of gabor2 output");
  reg.Member(&AuditoryProc::gabor3_geom, "gabor3_geom", "READ_ONLY CONDSHOW_ON_gabor3.on", "overall geometry of gabor3 output");
  reg.Member(&AuditoryProc::sound_full, "sound_full", st, "the full sound input obtained from the sound input");
  reg.Member(&AuditoryProc::window_in, "window_in", st, "[input.win_samples] the raw sound input, one channel at a time");
  reg.Member(&AuditoryProc::dft_out, "dft_out", st, "[2, dft_size] discrete fourier transform (fft) output complex representation");
  reg.Member(&AuditoryProc::dft_power_out, "dft_power_out", st, "[dft_use] power of the dft, up to the nyquist limit frequency (1/2 input.win_samples)");
  reg.Member(&AuditoryProc::dft_log_power_out, "dft_log_power_out", st, "[dft_use] log power of the dft, up to the nyquist limit frequency");
  reg.Member(&AuditoryProc::dft_power_trial_out, "dft_power_trial_out", st, "[dft_use][input.total_steps][input.channels] full trial's worth of power of the dft");
  reg.Member(&AuditoryProc::dft_log_power_trial_out, "dft_log_power_trial_out", st, "[dft_use][input.total_steps][input.channels] full trial's worth of log power of the dft");
  reg.Member(&AuditoryProc::mel_fbank_out, "mel_fbank_out", st, "[mel.n_filters] mel scale transformation of dft_power, using triangular filters, resulting in the mel filterbank output");
  reg.Member(&AuditoryProc::mel_fbank_trial_out, "mel_fbank_trial_out", st, "[mel.n_filters][input.total_steps][input.channels] full trial's worth of mel feature-bank output");
  reg.Member(&AuditoryProc::gabor_gci, "gabor_gci", st, "inhibitory conductances, for computing kwta");
  reg.Member(&AuditoryProc::gabor1_trial_raw, "gabor1_trial_raw", st, "raw output of gabor1 -- full trial's worth of gabor steps");
  reg.Member(&AuditoryProc::gabor1_trial_out, "gabor1_trial_out", st, "post-kwta output of full trial's worth of gabor steps");
  reg.Member(&AuditoryProc::gabor2_trial_raw, "gabor2_trial_raw", st, "raw output of gabor2");
  reg.Member(&AuditoryProc::gabor2_trial_out, "gabor2_trial_out", st, "post-kwta output of gabor2");
  reg.Member(&AuditoryProc::gabor3_trial_raw, "gabor3_trial_raw", st, "raw output of gabor3");
  reg.Member(&AuditoryProc::gabor3_trial_out, "gabor3_trial_out", st, "post-kwta output of gabor3");
  reg.Member(&AuditoryProc::mfcc_dct_out, "mfcc_dct_out", st, "discrete cosine transform of the log_mel_filter_out values, producing the final mel-frequency cepstral coefficients");
  reg.Member(&AuditoryProc::mfcc_dct_trial_out, "mfcc_dct_trial_out", st, "full trial's worth of discrete cosine transform of the log_mel_filter_out values");
  reg.Member(&AuditoryProc::dft_prv_power, "dft_prv_power", st,
             "[dft_use][input.channels] the last power of each channel, for smoothing");

  const char* cat = "CAT_Auditory";
  reg.Method(&AuditoryProc::NeedsInit, "NeedsInit", cat, "whether Init must run before processing");
  reg.Method(&AuditoryProc::Init, "Init", "BUTTON CAT_Auditory",
             "initialize everything to be ready to start filtering -- calls InitFilters, InitOutMatrix, InitDataTable");
  reg.Method(&AuditoryProc::InitFromSound, "InitFromSound", cat,
             "initialize the input sample rate and channels from a sound: n_chans < 1 takes all of its channels",
             {"sound", "n_chans", "chan"}, {"", "1", "0"});
  reg.Method(&AuditoryProc::InitSound, "InitSound", cat, "forget the loaded sound and start over");
  reg.Method(&AuditoryProc::LoadSound, "LoadSound", cat,
             "load a new sound for processing (re-initialising when its sample rate differs)", {"sound"});
  reg.Method(&AuditoryProc::StartNewSound, "StartNewSound", cat,
             "restart the current sound from its beginning: positions to 0 and the trial matrices cleared");
  reg.Method(&AuditoryProc::InputStepsLeft, "InputStepsLeft", cat, "whole steps of sound left after input_pos");
  reg.Method(&AuditoryProc::ProcessTrial, "ProcessTrial", cat,
             "process the next trial of sound and write it to the data table");
  reg.Method(&AuditoryProc::StepToSample, "StepToSample", cat,
             "step forward until the trial starts near samp_pos, then write to the data table", {"samp_pos"});
  reg.Method(&AuditoryProc::WrapBorder, "WrapBorder", cat, "copy the trailing border steps to the front", {"chan"});
  reg.Method(&AuditoryProc::StepForward, "StepForward", cat, "shift the steps of the window one step toward the start", {"chan"});
  reg.Method(&AuditoryProc::CopyStepFromStep, "CopyStepFromStep", cat, "copy one step of the per-step trial matrices",
             {"to_step", "fm_step", "chan"});
  reg.Method(&AuditoryProc::ProcessStep, "ProcessStep", cat,
             "window, transform and filter one step at input_pos into step step of the trial matrices", {"chan", "step"});
  reg.Method(&AuditoryProc::SoundToWindow, "SoundToWindow", cat, "fill window_in from the sound", {"in_pos", "chan"});
  reg.Method(&AuditoryProc::FilterWindow, "FilterWindow", cat, "the per-step filters", {"chan", "step"});
  reg.Method(&AuditoryProc::FilterTrial, "FilterTrial", cat, "the filters over a whole trial window", {"chan"});
  reg.Method(&AuditoryProc::NewTableRow, "NewTableRow", cat, "prepare the data table row for a trial");
  reg.Method(&AuditoryProc::OutputToTable, "OutputToTable", cat, "write one channel's results to the data table", {"chan"});
  reg.Method(&AuditoryProc::PlotMelFilters, "PlotMelFilters", "BUTTON CAT_Auditory",
             "plot the mel filters into a data table (a new one when none is given) and show it as a graph",
             {"disp_data"}, {"NULL"});
  reg.Method(&AuditoryProc::GridGaborFilters, "GridGaborFilters", "BUTTON CAT_Auditory",
             "list the gabor filters of set gabor_n (1, 2 or 3) in a data table and show it as a grid",
             {"disp_data", "gabor_n"}, {"NULL", "1"});
}

namespace {

// the column parts, in the order of the table
const char* const kColPart[] = {"_dft_pow", "_mel_fbank", "_mel_gabor1_raw", "_mel_gabor1", "_mel_gabor2_raw",
                                "_mel_gabor2", "_mel_gabor3_raw", "_mel_gabor3", "_mel_mfcc"};
// Stride of the name list in ColName_, so it has to equal the number of entries in kColPart.
// MelOutputToTable picks parts by position: 0 for power, 1 for mel, 2 + 2 * g + which for the
// Gabor sets and 8 for the cepstrum, so the final output of gabor2 is 2 + 2 + 1 = 5.
constexpr int kNParts = 9;

// Only an exact zero is replaced, because its logarithm would be minus infinity and spoil later
// sums. A tiny positive v still gets its real logarithm, which may lie below log_min.
float LogOr(float v, float log_min) { return v == 0.0f ? log_min : std::log(v); }

// The number of dimensions is compared first, so that no size is asked for along an axis the
// matrix does not have.
bool Is(const float_Matrix& m, std::initializer_list<int> dims) {
  if (m.dims() != (int)dims.size()) return false;
  int i = 0;
  for (int d : dims)
    if (m.dim(i++) != d) return false;
  return true;
}

}  // namespace

void AuditoryProc::Initialize() {
  save_mode = FIRST_ROW;
  // Gabor sizes and spacings count steps along time and mel filters along frequency. The second
  // set doubles both the size and the spacing of the first, so it sees larger patches on a coarser
  // grid.
  gabor1.sz_time = 6;
  gabor1.sz_freq = 6;
  gabor1.spc_time = 2;
  gabor1.spc_freq = 2;
  gabor2.sz_time = 12;
  gabor2.sz_freq = 12;
  gabor2.spc_time = 4;
  gabor2.spc_freq = 4;
  gabor3.on = false;
  gabor3.sz_time = 6;
  gabor3.sz_freq = 6;
  gabor_kwta.on = true;
  gabor_kwta.gi = 2.0f;
  gabor_kwta.lay_gi = 1.5f;
  // A size of 0 does not match a real window length, so NeedsInit stays true until Init has built
  // the filters and matrices.
  dft_size = 0;
  dft_use = 0;
  mel_n_filters_eff = 0;
  mel_filt_max_bins = 0;
  first_step = true;
  input_pos = 0;
  trial_start_pos = 0;
  trial_end_pos = input.trial_samples;
  UpdateConfig();
}

// The slice lists hold bare pointers with references counted by hand, which the destructor of a
// vector would not give back.
void AuditoryProc::Destroy() {
  ReleaseSlices_();
  data_table.CutLinks();
}

// Gives back the two references MakeSlices_ took per entry. The lists are emptied as well, so a
// second call finds nothing to release.
void AuditoryProc::ReleaseSlices_() {
  for (auto& v : slices_) {
    for (SetSlices& s : v) {
      taBase::unRefDone(s.raw);
      taBase::unRefDone(s.out);
    }
    v.clear();
  }
}

// Caches one view per channel of the raw and final Gabor matrices, so that GaborFilter_impl need
// not build slices on each trial. The views point into the memory of those matrices and have to be
// remade whenever the matrices are resized.
void AuditoryProc::MakeSlices_() {
  ReleaseSlices_();
  float_Matrix* raws[3] = {&gabor1_trial_raw, &gabor2_trial_raw, &gabor3_trial_raw};
  float_Matrix* outs[3] = {&gabor1_trial_out, &gabor2_trial_out, &gabor3_trial_out};
  const AudGaborSpec* sp[3] = {&gabor1, &gabor2, &gabor3};
  for (int g = 0; g < 3; ++g) {
    if (!GaborActive(*sp[g]) || raws[g]->dims() != 5) continue;
    // The channel is the outermost of the five dimensions, so one frame slice is the complete
    // block of a channel, the unit over which inhibition is computed.
    const int nc = raws[g]->dim(4);
    for (int c = 0; c < nc; ++c) {
      SetSlices s;
      taMatrixPtr r = raws[g]->GetFrameSlice(c), o = outs[g]->GetFrameSlice(c);
      s.raw = r.as<float_Matrix>();
      s.out = o.as<float_Matrix>();
      taBase::Ref(s.raw);   // kept past their holders, released in ReleaseSlices_
      taBase::Ref(s.out);
      slices_[g].push_back(s);
    }
  }
}

// The frequency test is strict because GaborFilter_impl starts filters only at f < n_filters -
// sz_freq: with 32 mel filters a size of 31 leaves one position and a size of 32 leaves none.
// Setup, filtering and output share this test so that they agree on which sets exist.
bool AuditoryProc::GaborActive(const AudGaborSpec& g) const {
  return mel_fbank.on && g.on && g.sz_freq < mel_fbank.n_filters && g.sz_time >= 1;
}

// The specs are updated first, since the geometries are computed from their values. No buffer is
// resized here; NeedsInit finds out afterwards whether the matrices still fit.
void AuditoryProc::UpdateConfig() {
  input.UpdateAfterEdit_NoGui();
  mel_fbank.UpdateAfterEdit_NoGui();
  gabor1.UpdateAfterEdit_NoGui();
  gabor2.UpdateAfterEdit_NoGui();
  gabor3.UpdateAfterEdit_NoGui();
  gabor_kwta.UpdateAfterEdit_NoGui();
  AudGaborSpec* sp[3] = {&gabor1, &gabor2, &gabor3};
  XYNGeom* geo[3] = {&gabor1_geom, &gabor2_geom, &gabor3_geom};
  for (int g = 0; g < 3; ++g) {
    GaborGeomFor_(*sp[g], geo[g]->x, geo[g]->y);
    geo[g]->UpdateAfterEdit_NoGui();
  }
}

// Counts filter positions, rounding up: 10 trial steps at spacing 2 give 9 / 2 + 1 = 5, at steps
// 0, 2, 4, 6 and 8. With 32 mel filters, size 6 and spacing 2, 26 starts are possible and 25 / 2 +
// 1 = 13 are used. The spacing is raised to at least 1 to avoid a division by zero. The loops in
// GaborFilter_impl depend on these counts for their output indices.
void AuditoryProc::GaborGeomFor_(const AudGaborSpec& g, int& x, int& y) const {
  x = (input.trial_steps - 1) / std::max(1, g.spc_time) + 1;
  // a set with no frequency positions gets none (not a negative count)
  const int fr = mel_fbank.n_filters - g.sz_freq;
  y = fr > 0 ? (fr - 1) / std::max(1, g.spc_freq) + 1 : 0;
}

void AuditoryProc::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  UpdateConfig();
  // Building waits while a project is loading; LoadSound, ProcessTrial and StepToSample repeat the
  // test later. Init is not run after an edit that leaves the sizes fitting, because it would also
  // discard the loaded sound.
  if (!taMisc::is_loading && NeedsInit()) Init();
}

// Compares the working matrices with the shapes the present settings call for, testing optional
// ones only when their stage is on. The filter code does raw pointer arithmetic on el, so a buffer
// added there needs its shape tested here too.
bool AuditoryProc::MatricesFit_() const {
  const int nc = input.channels, ts = input.total_steps, n = mel_fbank.n_filters;
  if (!Is(window_in, {input.win_samples}) || !Is(dft_power_trial_out, {dft_use, ts, nc})) return false;
  if (!Is(dft_prv_power, {dft_use, nc})) return false;
  if (dft.log_pow && !Is(dft_log_power_trial_out, {dft_use, ts, nc})) return false;
  // With the mel bank off, the mel, cepstrum and Gabor stages do not run, so old shapes left in
  // their matrices do not matter.
  if (!mel_fbank.on) return true;
  if (!Is(mel_fbank_trial_out, {n, ts, nc}) || !Is(mel_filters, {mel_filt_max_bins, n})) return false;
  if (mfcc.on && !Is(mfcc_dct_trial_out, {n, ts, nc})) return false;
  const AudGaborSpec* sp[3] = {&gabor1, &gabor2, &gabor3};
  const float_Matrix* raw[3] = {&gabor1_trial_raw, &gabor2_trial_raw, &gabor3_trial_raw};
  const float_Matrix* flt[3] = {&gabor1_filters, &gabor2_filters, &gabor3_filters};
  for (int g = 0; g < 3; ++g) {
    if (!GaborActive(*sp[g])) continue;
    int gx, gy;   // from the settings, whether or not the geometries were updated
    GaborGeomFor_(*sp[g], gx, gy);
    if (!Is(*raw[g], {sp[g]->n_filters, 2, gy, gx, nc})) return false;
    if (!Is(*flt[g], {sp[g]->sz_time, sp[g]->sz_freq, sp[g]->n_filters})) return false;
    if ((int)slices_[g].size() != nc) return false;
  }
  return true;
}

// The stored sizes are tested first because MatricesFit_ relies on values derived from them, such
// as dft_use, which mean nothing while dft_size is out of step with the window.
bool AuditoryProc::NeedsInit() {
  if (dft_size != input.win_samples || mel_n_filters_eff != mel_fbank.n_filters + 2) return true;
  // beyond the two sizes: any matrix that no longer fits the settings would be read or
  // written out of its bounds
  return !MatricesFit_();
}

// The order matters: UpdateConfig settles the geometries, InitFilters sets dft_size and dft_use,
// and InitOutMatrix and InitDataTable use both results for their shapes. The sound is dropped at
// the end, so callers have to load one afterwards.
bool AuditoryProc::Init() {
  UpdateConfig();
  InitFilters();
  InitOutMatrix();
  InitDataTable();
  InitSound();
  return true;
}

// Changes only the input specification. If that alters a buffer size, the next NeedsInit test, for
// instance in LoadSound, leads to Init.
void AuditoryProc::InitFromSound(taSound* sound, int n_chans, int chan) { input.InitFromSound(sound, n_chans, chan); }

bool AuditoryProc::InitFilters() {
  dft_size = input.win_samples;
  // The spectrum of a real signal is mirrored, so the bins past the middle add nothing: a window
  // of 400 samples keeps 400 / 2 + 1 = 201. This has to be set before InitFilters_Mel, which
  // limits its edges to dft_use - 1.
  dft_use = dft_size / 2 + 1;
  InitFilters_Mel();
  const AudGaborSpec* sp[3] = {&gabor1, &gabor2, &gabor3};
  float_Matrix* flt[3] = {&gabor1_filters, &gabor2_filters, &gabor3_filters};
  for (int g = 0; g < 3; ++g) {
    if (!sp[g]->on) continue;
    // With the mel bank off GaborActive is false for any set, so the bank is tested first to avoid
    // a misleading warning. The filters are still rendered in that case and can be viewed with
    // GridGaborFilters.
    if (mel_fbank.on && !GaborActive(*sp[g])) {
      TestWarning(true, "InitFilters", "gabor" + taString(g + 1), "has sz_freq", taString(sp[g]->sz_freq),
                  "but there are only", taString(mel_fbank.n_filters),
                  "mel filters -- it has no frequency positions and is not used");
      continue;
    }
    const_cast<AudGaborSpec*>(sp[g])->RenderFilters(*flt[g]);
  }
  return true;
}

// Builds triangular filters from n + 2 points spaced evenly in mels: filter j rises from point j
// to point j + 1 and falls to point j + 2, so neighbours overlap. With 3 filters between 100 and
// 500 mels the points are 100, 200, 300, 400 and 500, and the middle filter peaks at 300.
bool AuditoryProc::InitFilters_Mel() {
  const int n = std::max(1, mel_fbank.n_filters);
  mel_n_filters_eff = n + 2;
  mel_pts_mel.SetGeom(1, n + 2);
  mel_pts_hz.SetGeom(1, n + 2);
  mel_pts_bin.SetGeom(1, n + 2);
  const float sr = (float)input.sample_rate;
  const float lo = mel_fbank.lo_mel, hi = mel_fbank.hi_mel;
  for (int i = 0; i < n + 2; ++i) {
    const float mel = (float)i * (hi - lo) / (float)(n + 1) + lo;
    // Inverse of the usual mel formula: 1127 mels give 700 * (e - 1), about 1203 Hz. Even steps in
    // mels thus become wider steps in Hz as the frequency rises.
    const float hz = 700.0f * (std::exp(mel / 1127.0f) - 1.0f);
    int bin = (int)std::floor((float)(dft_use + 1) * hz / sr);
    // edges past the spectrum (hi_hz near the sample rate) stay on its last bin
    bin = std::min(std::max(bin, 0), dft_use - 1);
    mel_pts_mel.el[i] = mel;
    mel_pts_hz.el[i] = hz;
    mel_pts_bin.el[i] = bin;
  }
  // rows as wide as the widest filter: flooring can make an earlier one a bin wider than the last
  int wmax = 1;
  for (int j = 0; j < n; ++j) wmax = std::max(wmax, mel_pts_bin.el[j + 2] - mel_pts_bin.el[j] + 1);
  mel_filt_max_bins = wmax;
  // All rows share the width of the widest filter, which is the stride MelFilterDft and
  // PlotMelFilters use. Narrower filters keep the zeros of InitVals at the end of their row.
  mel_filters.SetGeom(2, wmax, n);
  mel_filters.InitVals(0.0f);
  for (int j = 0; j < n; ++j) {
    // Weights are stored relative to the low edge, so a reader has to subtract the same edge from
    // its bin. Edges 4, 6 and 10 give 0, 0.5 and 1 up to the centre, then 0.75, 0.5, 0.25 and 0.
    const int lo_b = mel_pts_bin.el[j], c = mel_pts_bin.el[j + 1], hi_b = mel_pts_bin.el[j + 2];
    float* row = mel_filters.el + (size_t)j * wmax;
    // a filter whose low edge and centre share a bin peaks there
    for (int b = lo_b; b <= c; ++b) row[b - lo_b] = c == lo_b ? 1.0f : (float)(b - lo_b) / (float)(c - lo_b);
    // The loop is empty when the centre and the high edge share a bin, so the divisor is at least
    // 1 whenever it is used.
    for (int b = c + 1; b <= hi_b; ++b) row[b - lo_b] = (float)(hi_b - b) / (float)(hi_b - c);
  }
  return true;
}

// Sizes the buffers for one step and those for a whole trial. The first dimension runs fastest:
// bin, step and channel lie at bin + dft_use * (step + total_steps * chan), a sum the filter
// methods write out by hand, so changing the order of dimensions here means changing it there.
bool AuditoryProc::InitOutMatrix() {
  const int nc = input.channels, ts = input.total_steps, n = mel_fbank.n_filters;
  window_in.SetGeom(1, input.win_samples);
  dft_out.SetGeom(2, 2, dft_size);
  dft_power_out.SetGeom(1, dft_use);
  dft_power_trial_out.SetGeom(3, dft_use, ts, nc);
  // The old contents need no clearing: PowerOfDft does not read them on the first step of a
  // channel, which chan_stepped_ tracks.
  dft_prv_power.SetGeom(2, dft_use, nc);
  if (dft.log_pow) {
    dft_log_power_out.SetGeom(1, dft_use);
    dft_log_power_trial_out.SetGeom(3, dft_use, ts, nc);
  }
  if (mel_fbank.on) {
    mel_fbank_out.SetGeom(1, n);
    mel_fbank_trial_out.SetGeom(3, n, ts, nc);
    const AudGaborSpec* sp[3] = {&gabor1, &gabor2, &gabor3};
    const XYNGeom* geo[3] = {&gabor1_geom, &gabor2_geom, &gabor3_geom};
    float_Matrix* raw[3] = {&gabor1_trial_raw, &gabor2_trial_raw, &gabor3_trial_raw};
    float_Matrix* out[3] = {&gabor1_trial_out, &gabor2_trial_out, &gabor3_trial_out};
    // Released before the resizing below, which can move the memory the views point into;
    // MakeSlices_ then builds new ones.
    ReleaseSlices_();
    for (int g = 0; g < 3; ++g) {
      if (!GaborActive(*sp[g])) continue;
      raw[g]->SetGeom(5, sp[g]->n_filters, 2, geo[g]->y, geo[g]->x, nc);
      out[g]->SetGeom(5, sp[g]->n_filters, 2, geo[g]->y, geo[g]->x, nc);
    }
    MakeSlices_();
    if (mfcc.on) {
      mfcc_dct_out.SetGeom(1, n);
      mfcc_dct_trial_out.SetGeom(3, n, ts, nc);
    }
  }
  return true;
}

// Trial positions and trial matrices are left as they are; StartNewSound resets those once the
// next sound is loaded.
bool AuditoryProc::InitSound() {
  input_pos = 0;
  sound_full.Reset();
  return true;
}

bool AuditoryProc::LoadSound(taSound* sound) {
  const bool needs = NeedsInit();
  if (TestError(!sound || !sound->IsValid(), "LoadSound", "sound object NULL or not valid")) return false;
  if (sound->SampleRate() != input.sample_rate) {
    TestWarning(true, "LoadSound", "sample rate does not match sound -- re-initializing with new rate of:",
                taString(sound->SampleRate()));
    // The new rate has to be stored before Init, because the mel edges are turned into bins with
    // it. Init in turn has to come before the samples are fetched, since it empties sound_full.
    input.sample_rate = sound->SampleRate();
    Init();
  } else if (needs) {
    Init();
  }
  const int snd_ch = sound->ChannelCount();
  // For several channels the sound is kept whole and SoundToWindow picks the channel at each step.
  // For one channel only input.channel is extracted, and the processing loops then use index 0
  // whichever channel was chosen.
  if (input.channels > 1) {
    if (!sound->SoundToMatrix(&sound_full, -1)) return false;
    TestWarning(input.channels > snd_ch, "LoadSound", "processing", taString(input.channels),
                "channels but the sound has", taString(snd_ch), "-- the missing channels read as zeros");
  } else if (input.channel < snd_ch) {
    if (!sound->SoundToMatrix(&sound_full, input.channel)) return false;
  } else {
    TestWarning(true, "LoadSound", "channel", taString(input.channel), "is not in the sound, which has",
                taString(snd_ch), "-- it reads as zeros");
    // Silence of the same length as the sound keeps the number of available steps unchanged.
    if (!sound_full.SetGeom(1, sound->FrameCount())) return false;
    sound_full.InitVals(0.0f);
  }
  StartNewSound();
  return true;
}

// Rewinds without touching sound_full, so the same sound can be run again. Clearing the trial
// matrices keeps results of an earlier run from showing up as steps of the new one. The matrices
// must already have been sized by Init.
bool AuditoryProc::StartNewSound() {
  first_step = true;
  input_pos = 0;
  trial_start_pos = 0;
  trial_end_pos = input.trial_samples;
  chan_stepped_.assign(std::max(1, input.channels), 0);
  dft_power_trial_out.InitVals(0.0f);
  if (dft.log_pow) dft_log_power_trial_out.InitVals(0.0f);
  if (mel_fbank.on) {
    mel_fbank_trial_out.InitVals(0.0f);
    float_Matrix* m[6] = {&gabor1_trial_raw, &gabor1_trial_out, &gabor2_trial_raw,
                          &gabor2_trial_out, &gabor3_trial_raw, &gabor3_trial_out};
    const AudGaborSpec* sp[3] = {&gabor1, &gabor2, &gabor3};
    for (int g = 0; g < 3; ++g)
      if (sp[g]->on) {
        m[2 * g]->InitVals(0.0f);
        m[2 * g + 1]->InitVals(0.0f);
      }
    if (mfcc.on) mfcc_dct_trial_out.InitVals(0.0f);
  }
  return true;
}

// With 1000 frames, input_pos 480 and 160 samples per step, 520 / 160 gives 3. Steps are counted,
// not full windows, so a window may reach past the end of the sound, where SoundToWindow fills in
// zeros. A cursor past the end gives 0 or less, which the callers treat as no sound left.
int AuditoryProc::InputStepsLeft() {
  return (sound_full.Frames() - input_pos) / std::max(1, input.step_samples);
}

// The first trial computes all total_steps from the start of the sound; later trials carry over
// the last 2 * border_steps and compute only the rest. If changed settings force Init here, the
// sound is gone and the call fails until one is loaded again.
bool AuditoryProc::ProcessTrial() {
  if (NeedsInit()) Init();
  // the row is added only once the trial will run, so a failure leaves the table as it was
  if (TestError(InputStepsLeft() <= 0, "ProcessTrial", "no steps worth of input sound available -- load a new sound"))
    return false;
  NewTableRow();
  // The cursor is remembered because ProcessStep moves it, and the channels have to read the same
  // stretch of sound. What the last channel leaves in input_pos is where the next trial begins.
  const int p = input_pos, b = input.border_steps, T = input.total_steps;
  if (p == 0) {
    trial_start_pos = 0;
    trial_end_pos = input.trial_samples + 4 * b * input.step_samples;
    for (int c = 0; c < input.channels; ++c) {
      input_pos = 0;
      for (int s = 0; s < T; ++s) ProcessStep(c, s);
      FilterTrial(c);
      OutputToTable(c);
    }
  } else {
    trial_start_pos = p - b * input.step_samples;
    trial_end_pos = trial_start_pos + input.trial_samples;
    for (int c = 0; c < input.channels; ++c) {
      input_pos = p;
      // Has to come before the new steps are computed, because they overwrite the ones being
      // carried over. With 14 total steps and a border of 2, steps 10 to 13 move to 0 to 3 and
      // then 4 to 13 are computed.
      WrapBorder(c);
      for (int s = 2 * b; s < T; ++s) ProcessStep(c, s);
      FilterTrial(c);
      OutputToTable(c);
    }
  }
  return true;
}

// Slides the trial window forward one step at a time, computing only the newest step and reusing
// the others. It moves only forward: a target before trial_start_pos is refused, and StartNewSound
// is the way back.
bool AuditoryProc::StepToSample(int samp_pos) {
  if (NeedsInit()) Init();
  if (TestError(InputStepsLeft() <= 0, "StepToSample", "no steps worth of input sound available -- load a new sound"))
    return false;
  // a first trial makes the row this call writes into; otherwise the row is added once the
  // steps are sure to run
  bool have_row = false;
  if (input_pos == 0) {
    if (!ProcessTrial()) return false;
    have_row = true;
  }
  if (TestError(samp_pos < trial_start_pos, "StepToSample",
                "target sample position is earlier than current trial start position!"))
    return false;
  if (!have_row) NewTableRow();
  // Rounds down to whole steps, so the trial starts at or before the target: from 0 to sample 1000
  // with 160 samples per step makes 6 steps and ends at 960.
  const int n = (samp_pos - trial_start_pos) / std::max(1, input.step_samples);
  const int T = input.total_steps;
  for (int i = 0; i < n; ++i) {
    const int p = input_pos;
    trial_start_pos += input.step_samples;
    trial_end_pos += input.step_samples;
    for (int c = 0; c < input.channels; ++c) {
      input_pos = p;
      StepForward(c);
      ProcessStep(c, T - 1);
      FilterTrial(c);
    }
  }
  // Written once after the loop, so the table gets the final window and none of those passed on
  // the way.
  for (int c = 0; c < input.channels; ++c) OutputToTable(c);
  return true;
}

// The last 2 * border_steps of a window are the same sound as the first ones of the next, so they
// are copied rather than computed again. The upward order reads a source step before it can be
// overwritten if the two ranges overlap.
bool AuditoryProc::WrapBorder(int chan) {
  const int b = input.border_steps, T = input.total_steps;
  if (b == 0) return true;
  for (int i = 0; i < 2 * b; ++i) CopyStepFromStep(i, T - 2 * b + i, chan);
  return true;
}

// Has to go from low to high: in the other direction the last step would be copied into every
// place. The last step keeps its old contents until ProcessStep replaces them.
bool AuditoryProc::StepForward(int chan) {
  for (int i = 0; i < input.total_steps - 1; ++i) CopyStepFromStep(i, i + 1, chan);
  return true;
}

// Moves the per-step results only. The Gabor matrices are not shifted, because FilterTrial
// computes them again from the moved mel steps.
bool AuditoryProc::CopyStepFromStep(int to_step, int fm_step, int chan) {
  const int T = input.total_steps;
  if (TestError(to_step < 0 || to_step >= T || fm_step < 0 || fm_step >= T || chan < 0 || chan >= input.channels,
                "CopyStepFromStep", "step or channel out of range:", taString(to_step), taString(fm_step),
                taString(chan)))
    return false;
  // The steps of a channel lie one after another, rows values each, so one memcpy moves a step.
  // With 201 rows and 14 steps, channel 1 starts at 201 * 14 = 2814.
  auto cp = [&](float_Matrix& m, int rows) {
    float* base = m.el + (size_t)rows * T * chan;
    std::memcpy(base + (size_t)rows * to_step, base + (size_t)rows * fm_step, sizeof(float) * rows);
  };
  cp(dft_power_trial_out, dft_use);
  if (dft.log_pow) cp(dft_log_power_trial_out, dft_use);
  if (mel_fbank.on) {
    cp(mel_fbank_trial_out, mel_fbank.n_filters);
    if (mfcc.on) cp(mfcc_dct_trial_out, mel_fbank.n_filters);
  }
  return true;
}

// Moves the shared cursor on by one step, so a caller looping over channels has to set input_pos
// back before each of them. first_step is cleared only after filtering, because PowerOfDft reads
// it.
bool AuditoryProc::ProcessStep(int chan, int step) {
  SoundToWindow(input_pos, chan);
  FilterWindow(chan, step);
  input_pos += input.step_samples;
  first_step = false;
  return true;
}

bool AuditoryProc::SoundToWindow(int in_pos, int chan) {
  const int W = window_in.size;
  const int frames = sound_full.Frames();
  // With 1000 frames, a window of 400 and in_pos 880, 120 samples are copied and 280 set to zero.
  // Past the end n is zero or negative, and the branches below turn that into a window of zeros.
  int n = std::min(frames - in_pos, W);
  float* w = window_in.el;
  const bool multi = sound_full.dims() == 2;
  const int nch = multi ? sound_full.dim(0) : 1;
  // a channel the sound does not have reads as zeros
  if (multi && (chan < 0 || chan >= nch)) n = 0;
  if (n > 0 && in_pos >= 0) {
    if (!multi) {
      std::memcpy(w, sound_full.el + in_pos, sizeof(float) * n);
    } else {
      // Samples of a multi-channel sound are interleaved by frame: with 2 channels, in_pos 100 and
      // chan 1 the reading starts at element 201 and goes on with 203.
      const float* s = sound_full.el + (size_t)in_pos * nch + chan;
      for (int k = 0; k < n; ++k) w[k] = s[(size_t)k * nch];
    }
  } else {
    n = 0;
  }
  if (n < W) std::memset(w + n, 0, sizeof(float) * (W - n));
  return true;
}

// Each stage reads what the one before left in a shared buffer: dft_out, then dft_power_out, then
// mel_fbank_out. The calls cannot be reordered, and with the mel bank off only the transform
// itself is done.
bool AuditoryProc::FilterWindow(int chan, int step) {
  DftInput(chan, step);
  if (mel_fbank.on) {
    PowerOfDft(chan, step);
    MelFilterDft(chan, step);
    if (mfcc.on) CepstrumDctMel(chan, step);
  }
  return true;
}

// The complex result lasts only until the next step overwrites dft_out; PowerOfDft has to take
// what it needs before then.
void AuditoryProc::DftInput(int chan, int step) { taMath_float::fft_real(&dft_out, &window_in); }

void AuditoryProc::PowerOfDft(int chan, int step) {
  const int U = dft_use, T = input.total_steps;
  const float* d = dft_out.el;
  float* pw = dft_power_out.el;
  float* prv = dft_prv_power.el + (size_t)U * chan;
  float* tr = dft_power_trial_out.el + (size_t)U * (step + T * chan);
  if ((int)chan_stepped_.size() < input.channels) chan_stepped_.resize(input.channels, 0);
  // each channel smooths with its own last power; the first step of a sound is not smoothed
  const bool smooth = !first_step && chan_stepped_[chan];
  const float ps = dft.prv_smooth, cs = dft.cur_smooth;
  for (int i = 0; i < U; ++i) {
    // Real and imaginary parts alternate in dft_out, so bin i uses elements 2 * i and 2 * i + 1;
    // parts of 3 and 4 give a power of 25.
    float p = d[2 * i] * d[2 * i] + d[2 * i + 1] * d[2 * i + 1];
    // The smoothed value is stored back as the previous power, so older steps fade out gradually.
    // With weights 0.25 for the previous and 0.75 for the current power, 8 followed by 4 gives 2 +
    // 3 = 5.
    if (smooth) p = ps * prv[i] + cs * p;
    pw[i] = p;
    prv[i] = p;
    tr[i] = p;
  }
  chan_stepped_[chan] = 1;
  if (dft.log_pow) {
    float* lp = dft_log_power_out.el;
    float* lt = dft_log_power_trial_out.el + (size_t)U * (step + T * chan);
    const float off = dft.log_off, lmin = dft.log_min;
    // Takes the logarithm of the smoothed power. The mel filters read the linear values in
    // dft_power_out, so log_pow affects only what is stored for output.
    for (int i = 0; i < U; ++i) lt[i] = lp[i] = LogOr(pw[i] + off, lmin);
  }
}

// Sums power under each triangle, then takes the logarithm. The bins and weights have to come from
// the same InitFilters_Mel run, because the first weight of a row belongs to the low edge in
// mel_pts_bin.
void AuditoryProc::MelFilterDft(int chan, int step) {
  const int n = mel_fbank.n_filters, T = input.total_steps, W = mel_filt_max_bins;
  const float* pw = dft_power_out.el;
  const int* bins = mel_pts_bin.el;
  float* out = mel_fbank_out.el;
  float* tr = mel_fbank_trial_out.el + (size_t)n * (step + T * chan);
  const float off = mel_fbank.log_off, lmin = mel_fbank.log_min;
  const bool ren = fbank_renorm.on;
  const float rmin = fbank_renorm.ren_min, rsc = fbank_renorm.ren_scale;
  for (int j = 0; j < n; ++j) {
    const int lo = bins[j], hi = bins[j + 2];
    const float* wt = mel_filters.el + (size_t)j * W;
    float s = 0.0f;
    for (int b = lo; b <= hi; ++b) s += wt[b - lo] * pw[b];
    float l = LogOr(s + off, lmin);
    // Shifts, scales and clips to the range 0 to 1: with ren_min -5 and ren_scale 0.1, a log value
    // of 0 becomes 0.5 and 10 becomes 1.5, cut to 1. The cepstrum and the Gabor filters both work
    // on this result, not on the plain logarithm.
    if (ren) l = std::min(1.0f, std::max(0.0f, l - rmin) * rsc);
    out[j] = l;
    tr[j] = l;
  }
}

// The transform works in place, so it is given a copy and mel_fbank_out stays as MelFilterDft left
// it.
void AuditoryProc::CepstrumDctMel(int chan, int step) {
  const int n = mel_fbank.n_filters, T = input.total_steps;
  std::memcpy(mfcc_dct_out.el, mel_fbank_out.el, sizeof(float) * n);
  taMath_float::dct(&mfcc_dct_out);
  // The first coefficient follows the overall sum of the mel values and can dwarf the others, so
  // it is compressed: 10 becomes log(101), about 4.62. Adding 1 makes 0 map to 0 and keeps the
  // result from going negative, at the cost of the sign.
  const float c0 = mfcc_dct_out.el[0];
  mfcc_dct_out.el[0] = std::log(c0 * c0 + 1.0f);
  std::memcpy(mfcc_dct_trial_out.el + (size_t)n * (step + T * chan), mfcc_dct_out.el, sizeof(float) * n);
}

// Reads the whole trial of mel output for a channel, so it has to run after the steps of that
// channel are in place. A set that is not active keeps whatever its matrices held.
bool AuditoryProc::FilterTrial(int chan) {
  if (GaborActive(gabor1)) GaborFilter_impl(chan, gabor1, gabor1_filters, gabor1_trial_raw, gabor1_trial_out);
  if (GaborActive(gabor2)) GaborFilter_impl(chan, gabor2, gabor2_filters, gabor2_trial_raw, gabor2_trial_out);
  if (GaborActive(gabor3)) GaborFilter_impl(chan, gabor3, gabor3_filters, gabor3_trial_raw, gabor3_trial_out);
  return true;
}

// Slides each filter over the time and frequency plane of one channel's mel output, scales the
// size of the sum by gain, and lets inhibition turn the raw result into the final one.
void AuditoryProc::GaborFilter_impl(int chan, const AudGaborSpec& spec, const float_Matrix& filters,
                                    float_Matrix& out_raw, float_Matrix& out) {
  const int B = input.border_steps, n = mel_fbank.n_filters, T = input.total_steps;
  const int st = spec.sz_time, sf = spec.sz_freq, nf = spec.n_filters;
  // Trial step s is stored border_steps later in the mel output, and a filter starts half its
  // length before its step, hence s - t_off. For 6 time steps and a border of 3, t_off is 0 and s
  // = 0 reads steps 0 to 5. With a border of 1, t_off is 2, so s starts at 2 to avoid reading
  // before step 0.
  const int t_half = st / 2, t_off = t_half - B, t_min = std::max(t_off, 0);
  const int t_max = input.trial_steps - t_min, f_max = n - sf;
  if (out_raw.dims() != 5 || chan < 0 || chan >= out_raw.dim(4)) return;
  const int ny = out_raw.dim(2), nx = out_raw.dim(3);
  const float* mel = mel_fbank_trial_out.el + (size_t)n * T * chan;
  float* R = out_raw.el + (size_t)nf * 2 * ny * nx * chan;
  const float gain = spec.gain;
  int ti = 0;
  for (int s = t_min; s < t_max; s += spec.spc_time, ++ti) {
    if (TestError(ti >= nx, "GaborFilter_impl", "time index", taString(ti), "out of range:", taString(nx))) break;
    const int in_st = s - t_off;
    int fi = 0;
    for (int f = 0; f < f_max; f += spec.spc_freq, ++fi) {
      if (TestError(fi >= ny, "GaborFilter_impl", "freq index", taString(fi), "out of range:", taString(ny))) break;
      float* r = R + (size_t)nf * 2 * (fi + ny * ti);
      for (int k = 0; k < nf; ++k) {
        const float* F = filters.el + (size_t)st * sf * k;
        float acc = 0.0f;
        for (int df = 0; df < sf; ++df) {
          const float* fr = F + st * df;
          // Neighbouring mel filters are adjacent in memory and successive steps lie n values
          // apart, so the inner loop walks along time with stride n.
          const float* m = mel + (f + df) + (size_t)n * in_st;
          for (int dt = 0; dt < st; ++dt) acc += fr[dt] * m[(size_t)n * dt];
        }
        const float v = gain * std::fabs(acc);
        if (acc >= 0.0f) {
          r[2 * k] = v;
          r[2 * k + 1] = 0.0f;
        } else {
          r[2 * k] = 0.0f;
          r[2 * k + 1] = v;
        }
      }
    }
  }
  // The set is recognised by the address of its spec, because the cached views and the inhibition
  // matrices are kept per set. Any other spec gets -1, which means fresh slices and gabor_gci.
  const int g = &spec == &gabor1 ? 0 : &spec == &gabor2 ? 1 : &spec == &gabor3 ? 2 : -1;
  float_Matrix* raw_c = nullptr;
  float_Matrix* out_c = nullptr;
  taMatrixPtr hold_raw, hold_out;
  // A cached view counts only while it points at the block just written. Otherwise slices are made
  // on the spot, and the two holders keep them alive until the function ends.
  if (g >= 0 && chan < (int)slices_[g].size() && slices_[g][chan].raw->el == R) {
    raw_c = slices_[g][chan].raw;
    out_c = slices_[g][chan].out;
  } else {
    hold_raw = out_raw.GetFrameSlice(chan);
    hold_out = out.GetFrameSlice(chan);
    raw_c = hold_raw.as<float_Matrix>();
    out_c = hold_out.as<float_Matrix>();
  }
  if (!raw_c || !out_c) return;
  // With inhibition off the raw values are copied, so readers of the final matrix find a current
  // result either way.
  if (gabor_kwta.On()) {
    // one inhibition matrix per set, so that none is reshaped (and reallocated) every trial
    gabor_kwta.Compute_Inhib(*raw_c, *out_c, g <= 0 ? gabor_gci : gci_23_[g - 1]);
  } else {
    std::memcpy(out_c->el, raw_c->el, sizeof(float) * (size_t)raw_c->size);
  }
}

// Prepares the row that OutputToTable fills; that method adds no rows itself. A false result for a
// missing table or NONE_SAVE does not stop the trial, since the results also stay in the matrices.
bool AuditoryProc::NewTableRow() {
  DataTable* dt = data_table.ptr();
  if (!dt || save_mode == NONE_SAVE) return false;
  if (save_mode == FIRST_ROW) {
    dt->EnforceRows(1);
    dt->WriteItem(0);
    if (dt->rows > 0) dt->ReadItem(0);
  } else {
    dt->AddBlankRow();
  }
  return true;
}

bool AuditoryProc::OutputToTable(int chan) {
  DataTable* dt = data_table.ptr();
  if (!dt || save_mode == NONE_SAVE) return false;
  dt->StructUpdate(true);
  if (mel_fbank.on) MelOutputToTable(dt, chan, false);
  dt->StructUpdate(false);
  return true;
}

// Creates the columns before there is data. For a single channel the index is input.channel, while
// the trial loops later pass 0; both reach the same column, because ColName_ adds a channel suffix
// only when there are several.
bool AuditoryProc::InitDataTable() {
  if (!data_table.ptr()) return false;
  if (input.channels > 1) {
    for (int c = 0; c < input.channels; ++c) InitDataTable_chan(c);
  } else {
    InitDataTable_chan(input.channel);
  }
  return true;
}

bool AuditoryProc::InitDataTable_chan(int chan) {
  if (mel_fbank.on) MelOutputToTable(data_table.ptr(), chan, true);
  return true;
}

// Keeps the composed names so that they are not rebuilt on each trial. The list is made again when
// the object name, the channel count or the single or multiple mode changes, and a reference
// returned earlier is invalid after that.
const taString& AuditoryProc::ColName_(int chan, int part) {
  const bool multi = input.channels > 1;
  // A single processed channel may have a high index: channel 3 needs name sets 0 to 3, so the
  // list has to hold 4.
  const int nch = std::max(input.channels, chan + 1);
  if (col_names_for_ != name || col_names_chans_ != nch || col_names_multi_ != multi) {
    col_names_.clear();
    for (int c = 0; c < nch; ++c)
      for (int p = 0; p < kNParts; ++p)
        col_names_.push_back(name + kColPart[p] + (multi ? "_ch" + taString(c) : taString()));
    col_names_for_ = name;
    col_names_chans_ = nch;
    col_names_multi_ = multi;
  }
  // Names are grouped by channel: channel 1, part 1 is entry 1 * 9 + 1 = 10, the mel column of the
  // second channel.
  return col_names_[(size_t)chan * kNParts + part];
}

// Finds or makes the columns for one channel and, unless fmt_only is set, copies the trial
// matrices into them. Formatting and writing share this path so that a column has the same shape
// in both.
bool AuditoryProc::MelOutputToTable(DataTable* dtab, int chan, bool fmt_only) {
  if (!dtab || chan < 0) return false;
  const int T = input.total_steps, U = dft_use, n = mel_fbank.n_filters;
  const int c_data = chan < input.channels ? chan : -1;   // no data rows for a channel not processed
  int idx;
  // Gives the start of the cell to write, or null when only formatting, when the channel was not
  // processed, or when there is no row. The column exists by then in any case.
  auto cell = [&](DataCol* col) -> float* {
    if (!col || fmt_only || c_data < 0 || dtab->rows < 1) return nullptr;
    const int at = col->FlatIdx(-1, 0);
    return at < 0 ? nullptr : static_cast<float_Matrix*>(col->AR())->el + at;
  };
  // power: (step, bin) from (bin, step, chan)
  {
    DataCol* col = dtab->FindMakeColName(ColName_(chan, 0), idx, VT_FLOAT, 2, T, U);
    if (float* d = cell(col)) {
      const float_Matrix& src = dft.log_pow ? dft_log_power_trial_out : dft_power_trial_out;
      const float* s = src.el + (size_t)U * T * c_data;
      // Swaps the axes so that time comes first in the cell. With 10 steps and 201 bins, step 3 of
      // bin 5 goes from 5 + 201 * 3 = 608 to 3 + 10 * 5 = 53.
      for (int st = 0; st < T; ++st)
        for (int b = 0; b < U; ++b) d[st + (size_t)T * b] = s[b + (size_t)U * st];
    }
  }
  if (mel_fbank.on) {
    DataCol* col = dtab->FindMakeColName(ColName_(chan, 1), idx, VT_FLOAT, 2, T, n);
    if (float* d = cell(col)) {
      const float* s = mel_fbank_trial_out.el + (size_t)n * T * c_data;
      for (int st = 0; st < T; ++st)
        for (int j = 0; j < n; ++j) d[st + (size_t)T * j] = s[j + (size_t)n * st];
    }
    const AudGaborSpec* sp[3] = {&gabor1, &gabor2, &gabor3};
    const XYNGeom* geo[3] = {&gabor1_geom, &gabor2_geom, &gabor3_geom};
    const float_Matrix* raw[3] = {&gabor1_trial_raw, &gabor2_trial_raw, &gabor3_trial_raw};
    const float_Matrix* out[3] = {&gabor1_trial_out, &gabor2_trial_out, &gabor3_trial_out};
    for (int g = 0; g < 3; ++g) {
      if (!GaborActive(*sp[g])) continue;
      const int nf = sp[g]->n_filters, gx = geo[g]->x, gy = geo[g]->y;
      for (int which = 0; which < 2; ++which) {
        DataCol* col = dtab->FindMakeColName(ColName_(chan, 2 + 2 * g + which), idx, VT_FLOAT, 4, nf, 2, gx, gy);
        float* d = cell(col);
        const float_Matrix& m = which == 0 ? *raw[g] : *out[g];
        // the cell puts time positions along the third dimension, the output matrix frequency
        if (!d || m.dims() != 5 || m.dim(2) != gy || m.dim(3) != gx || c_data >= m.dim(4)) continue;
        const float* s = m.el + (size_t)nf * 2 * gy * gx * c_data;
        // Both layouts keep the values of one position together, so whole blocks are copied and
        // only the position order changes. With 5 time and 13 frequency positions, time 2 and
        // frequency 3 go from block 3 + 13 * 2 = 29 to block 2 + 5 * 3 = 17.
        for (int ti = 0; ti < gx; ++ti)
          for (int fi = 0; fi < gy; ++fi)
            std::memcpy(d + (size_t)nf * 2 * (ti + gx * fi), s + (size_t)nf * 2 * (fi + gy * ti), sizeof(float) * nf * 2);
      }
    }
  }
  if (mfcc.on) {
    // The transform yields only as many coefficients as there are mel filters. A larger n_coeff
    // still sets the width of the column, but the cells beyond n are not written.
    const int nco = std::min(std::max(mfcc.n_coeff, 0), n);
    DataCol* col = dtab->FindMakeColName(ColName_(chan, 8), idx, VT_FLOAT, 2, T, mfcc.n_coeff);
    if (float* d = cell(col)) {
      if (mel_fbank.on) {
        const float* s = mfcc_dct_trial_out.el + (size_t)n * T * c_data;
        for (int st = 0; st < T; ++st)
          for (int i = 0; i < nco; ++i) d[st + (size_t)T * i] = s[i + (size_t)n * st];
      }
    }
  }
  return true;
}

// Writes one row per DFT bin with the weight of every filter at that bin. If the settings no
// longer fit, Init runs first and the loaded sound is lost with it.
void AuditoryProc::PlotMelFilters(DataTable* disp_data) {
  if (NeedsInit()) Init();
  if (!disp_data) {
    taProject* proj = GetMyOwner<taProject>();
    if (TestError(!proj, "PlotMelFilters", "no table given and no project to make one in -- pass a table")) return;
    disp_data = proj->GetNewAnalysisDataTable(name + "_MelFilters", true);
    if (!disp_data) return;
  }
  const int n = mel_fbank.n_filters, W = mel_filt_max_bins;
  disp_data->StructUpdate(true);
  int idx;
  DataCol* bc = disp_data->FindMakeColName("Bin", idx, VT_INT);
  DataCol* fc = disp_data->FindMakeColName("Filters", idx, VT_FLOAT, 1, n);
  disp_data->ResetData();
  for (int i = 0; i < dft_use; ++i) {
    disp_data->AddBlankRow();
    bc->SetValAsInt(i, -1);
    // Looked up again for each row, because adding a row can move the memory of the column.
    float* d = static_cast<float_Matrix*>(fc->AR())->el + fc->FlatIdx(-1, 0);
    for (int j = 0; j < n; ++j) {
      const int lo = mel_pts_bin.el[j], hi = mel_pts_bin.el[j + 2];
      // Stored weights cover only the bins from the low to the high edge, so other bins get 0. For
      // a low edge of 4, bin 7 reads entry 3 of the row.
      d[j] = (i >= lo && i <= hi && i - lo < W) ? mel_filters.el[(size_t)j * W + (i - lo)] : 0.0f;
    }
  }
  disp_data->StructUpdate(false);
  disp_data->FindMakeGraphView(nullptr, true);
}

// Shows the filters stored by Init rather than rendering them here, which is why a pending Init
// comes first. A gabor_n outside 1 to 3 shows nothing.
void AuditoryProc::GridGaborFilters(DataTable* disp_data, int gabor_n) {
  if (NeedsInit()) Init();
  switch (gabor_n) {
    case 1: gabor1.GridFilters(gabor1_filters, disp_data, true); break;
    case 2: gabor2.GridFilters(gabor2_filters, disp_data, true); break;
    case 3: gabor3.GridFilters(gabor3_filters, disp_data, true); break;
    default: break;
  }
}
