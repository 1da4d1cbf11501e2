// The small spec classes of the auditory front end and taAudioProc.
#include "AudDftSpec.h"
#include "AudInputSpec.h"
#include "AudRenormSpec.h"
#include "MelCepstrumSpec.h"
#include "MelFBankSpec.h"
#include "taAudioProc.h"
#include "taMisc.h"
#include "taSound.h"

#include <algorithm>
#include <cmath>

TA_TYPE_REG(AudInputSpec, taOBase, "definition of sound input parameters for auditory processing",
            "STEM_BASE INLINE CAT_Sound") {
  reg.Member(&AudInputSpec::win_msec, "win_msec", "DEF_25", "number of milliseconds in one window of sound");
  reg.Member(&AudInputSpec::step_msec, "step_msec", "DEF_5;10;12.5",
             "number of milliseconds the window moves for the next step");
  reg.Member(&AudInputSpec::trial_msec, "trial_msec", "DEF_100",
             "length of one trial in milliseconds -- should be an even multiple of step_msec");
  reg.Member(&AudInputSpec::border_steps, "border_steps", "MIN_0",
             "steps kept before and after the trial proper, for filters that reach across time");
  reg.Member(&AudInputSpec::sample_rate, "sample_rate", "MIN_1", "samples per second of the input");
  reg.Member(&AudInputSpec::channels, "channels", "MIN_1", "number of sound channels processed");
  reg.Member(&AudInputSpec::channel, "channel", "CONDSHOW_ON_channels:1 MIN_0",
             "the one channel read when channels is 1");
  reg.Member(&AudInputSpec::win_samples, "win_samples", "READ_ONLY SHOW", "samples in one window");
  reg.Member(&AudInputSpec::step_samples, "step_samples", "READ_ONLY SHOW", "samples per step");
  reg.Member(&AudInputSpec::trial_samples, "trial_samples", "READ_ONLY SHOW", "samples in one trial");
  reg.Member(&AudInputSpec::trial_steps, "trial_steps", "READ_ONLY SHOW", "steps in one trial");
  reg.Member(&AudInputSpec::total_steps, "total_steps", "READ_ONLY SHOW",
             "steps in the whole window of a trial: trial_steps + 2 * border_steps");
  reg.Method(&AudInputSpec::MSecToSamples, "MSecToSamples", "CAT_Auditory", "milliseconds as a number of samples",
             {"msec"});
  reg.Method(&AudInputSpec::SamplesToMSec, "SamplesToMSec", "CAT_Auditory", "a number of samples as milliseconds",
             {"samples"});
  reg.Method(&AudInputSpec::ComputeSamples, "ComputeSamples", "CAT_Auditory",
             "compute the sample and step counts from the millisecond lengths and the sample rate");
  reg.Method(&AudInputSpec::InitFromSound, "InitFromSound", "CAT_Auditory",
             "take the sample rate and channels from a sound: n_chans < 1 takes all of its channels, else at most "
             "n_chans; chan is the channel read when one channel is processed",
             {"sound", "n_chans", "chan"}, {"", "1", "0"});
}

// The millisecond lengths and the rate must be set before the closing ComputeSamples call, which
// reads them to fill in the derived counts.
void AudInputSpec::Initialize() {
  win_msec = 25.0f;
  step_msec = 5.0f;
  trial_msec = 100.0f;
  border_steps = 12;
  sample_rate = 16000;
  channels = 1;
  channel = 0;
  ComputeSamples();
}

// Rounds to the nearest sample by adding a half before the floor: 25 ms at 16000 samples per
// second gives 400. Unlike the counts in ComputeSamples, the result has no lower limit, so 0 ms
// gives 0.
int AudInputSpec::MSecToSamples(float msec) const {
  return (int)std::floor((float)sample_rate * (msec * 0.001f) + 0.5f);
}

float AudInputSpec::SamplesToMSec(int samples) const {
  // The rate is a public field and may be read before ComputeSamples has corrected it, so a rate
  // of 0 or less yields 0 instead of a division by zero. At 16000, 400 samples give 25 ms.
  return sample_rate > 0 ? (float)samples / (float)sample_rate * 1000.0f : 0.0f;
}

// Corrects the inputs first, then derives every count from them, so it can be run again at any
// time. With the defaults it gives win_samples 400, step_samples 80, trial_samples 1600,
// trial_steps 20 and total_steps 44.
void AudInputSpec::ComputeSamples() {
  // counts the processor divides by or indexes with stay at least 1
  if (sample_rate < 1) sample_rate = 1;
  if (border_steps < 0) border_steps = 0;
  if (channels < 1) channels = 1;
  if (channel < 0) channel = 0;
  // Rounded as in MSecToSamples, but a length too short for one sample still counts as 1. A trial
  // may come out as 0 samples, yet it keeps at least one step below.
  win_samples = std::max(1, (int)std::floor(win_msec * 0.001f * (float)sample_rate + 0.5f));
  step_samples = std::max(1, (int)std::floor(step_msec * 0.001f * (float)sample_rate + 0.5f));
  trial_samples = std::max(0, (int)std::floor(trial_msec * 0.001f * (float)sample_rate + 0.5f));
  // The steps come from the ratio of the millisecond lengths, not from the rounded sample counts,
  // so rounding at an uneven sample rate cannot shift them. A trial that is no multiple of the
  // step is rounded: 100 ms in steps of 30 ms gives 3.
  const float ts = step_msec > 0 ? std::floor(trial_msec / step_msec + 0.5f) : 1.0f;
  // An infinite, NaN or too small ratio falls back to one step, and the cap of a million keeps the
  // conversion to int within range.
  trial_steps = std::isfinite(ts) && ts >= 1.0f ? (int)std::min(ts, 1.0e6f) : 1;
  // The border is added on both sides: 20 + 2 * 12 = 44 by default.
  total_steps = trial_steps + 2 * border_steps;
}

// Adopts the format of a sound while keeping the millisecond lengths. A null or invalid sound is
// reported and leaves the spec unchanged; the null test stands first so that IsValid is not called
// through a null pointer.
void AudInputSpec::InitFromSound(taSound* sound, int n_chans, int chan) {
  if (TestError(!sound || !sound->IsValid(), "InitFromSound", "sound object NULL or not valid")) return;
  sample_rate = sound->SampleRate();
  // The counts depend on the rate but not on the channels, so they can be derived before the
  // channels are set. At 8000 samples per second the default window shrinks from 400 to 200
  // samples.
  ComputeSamples();
  // For a sound with two channels, n_chans of 0 or 4 gives 2, and n_chans of 1 gives 1.
  channels = n_chans < 1 ? sound->ChannelCount() : std::min(n_chans, sound->ChannelCount());
  channel = channels > 1 ? chan : 0;
}

void AudInputSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Runs after each edit, so a value written into a derived count by hand is replaced.
  ComputeSamples();
}

TA_TYPE_REG(AudDftSpec, taOBase, "DFT (discrete fourier transform) specifications", "STEM_BASE INLINE CAT_Sound") {
  reg.Member(&AudDftSpec::prv_smooth, "prv_smooth", "DEF_0 MIN_0 MAX_1",
             "how much of the previous step's power value to include in this one -- smooths out the power spectrum "
             "which can be artificially bumpy due to discrete window samples");
  reg.Member(&AudDftSpec::log_pow, "log_pow", "DEF_true",
             "compute the log of the power and save that to a separate table -- generaly more useful for "
             "visualization of power than raw power values");
  reg.Member(&AudDftSpec::log_off, "log_off", "CONDSHOW_ON_log_pow DEF_0",
             "add this amount when taking the log of the dft power -- e.g., 1.0 makes everything positive -- affects "
             "the relative contrast of the outputs");
  reg.Member(&AudDftSpec::log_min, "log_min", "CONDSHOW_ON_log_pow DEF_-100",
             "minimum value a log can produce -- puts a lower limit on log output");
  reg.Member(&AudDftSpec::cur_smooth, "cur_smooth", "READ_ONLY EXPERT", "1 - prv_smooth -- how much of current power to include");
}

void AudDftSpec::Initialize() {
  prv_smooth = 0.0f;
  log_pow = true;
  log_off = 0.0f;
  log_min = -100.0f;
  // Matches 1 - prv_smooth for the starting value of 0, so the pair agrees before the first edit.
  cur_smooth = 1.0f;
}

void AudDftSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // The two shares add up to 1, so smoothing a steady power leaves its level as it is: a
  // prv_smooth of 0.3 gives 0.7 here. The range 0 to 1 is stated in the registration and not
  // enforced here, so code that sets prv_smooth must keep to it.
  cur_smooth = 1.0f - prv_smooth;
}

TA_TYPE_REG(MelFBankSpec, taOBase, "mel frequency feature bank sampling parameters", "STEM_BASE INLINE CAT_Sound") {
  reg.Member(&MelFBankSpec::on, "on", "", "perform mel-frequency filtering of the fft input");
  reg.Member(&MelFBankSpec::lo_hz, "lo_hz", "CONDSHOW_ON_on DEF_120;300", "low frequency end of mel frequency spectrum");
  reg.Member(&MelFBankSpec::hi_hz, "hi_hz", "CONDSHOW_ON_on DEF_10000;8000",
             "high frequency end of mel frequency spectrum -- must be <= sample_rate / 2 (i.e., less than the Nyquist "
             "frequency)");
  reg.Member(&MelFBankSpec::n_filters, "n_filters", "CONDSHOW_ON_on DEF_32;26 MIN_1",
             "number of Mel frequency filters to compute");
  reg.Member(&MelFBankSpec::log_off, "log_off", "CONDSHOW_ON_on DEF_0",
             "on add this amount when taking the log of the Mel filter sums to produce the filter-bank output -- "
             "e.g., 1.0 makes everything positive -- affects the relative contrast of the outputs");
  reg.Member(&MelFBankSpec::log_min, "log_min", "CONDSHOW_ON_on DEF_-10",
             "minimum value a log can produce -- puts a lower limit on log output");
  reg.Member(&MelFBankSpec::lo_mel, "lo_mel", "READ_ONLY CONDSHOW_ON_on", "lo_hz in mels");
  reg.Member(&MelFBankSpec::hi_mel, "hi_mel", "READ_ONLY CONDSHOW_ON_on", "hi_hz in mels");
  // The three conversions are static: they take all they need as arguments and can be called
  // without a spec.
  reg.StaticMethod(&MelFBankSpec::FreqToMel, "FreqToMel", "CAT_Auditory", "frequency in Hz to mels", {"freq"});
  reg.StaticMethod(&MelFBankSpec::MelToFreq, "MelToFreq", "CAT_Auditory", "mels to frequency in Hz", {"mel"});
  reg.StaticMethod(&MelFBankSpec::FreqToBin, "FreqToBin", "CAT_Auditory",
                   "the transform bin of a frequency: floor((n_fft + 1) * freq / sample_rate)",
                   {"freq", "n_fft", "sample_rate"});
}

void MelFBankSpec::Initialize() {
  on = true;
  lo_hz = 120.0f;
  hi_hz = 10000.0f;
  n_filters = 32;
  log_off = 0.0f;
  log_min = -10.0f;
  // The mel limits are derived here as well as after an edit, so a newly made spec is usable at
  // once. They must follow the Hz values they are computed from.
  lo_mel = FreqToMel(lo_hz);
  hi_mel = FreqToMel(hi_hz);
}

void MelFBankSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Keeps at least one filter in the bank, even when the spec is switched off.
  if (n_filters < 1) n_filters = 1;
  // Code that changes lo_hz or hi_hz directly must run the edit update, or the mel limits keep
  // describing the old range.
  lo_mel = FreqToMel(lo_hz);
  hi_mel = FreqToMel(hi_hz);
}

TA_TYPE_REG(AudRenormSpec, taOBase, "auditory renormalization parameters", "STEM_BASE INLINE CAT_Sound") {
  reg.Member(&AudRenormSpec::on, "on", "", "perform renormalization of this level of the auditory signal");
  reg.Member(&AudRenormSpec::ren_min, "ren_min", "CONDSHOW_ON_on",
             "minimum value to use for renormalization -- you must experiment with range of inputs to determine "
             "appropriate values");
  reg.Member(&AudRenormSpec::ren_max, "ren_max", "CONDSHOW_ON_on",
             "maximum value to use for renormalization -- you must experiment with range of inputs to determine "
             "appropriate values");
  reg.Member(&AudRenormSpec::ren_scale, "ren_scale", "READ_ONLY", "1.0 / (ren_max - ren_min)");
}

void AudRenormSpec::Initialize() {
  on = true;
  ren_min = -10.0f;
  ren_max = 7.0f;
  // The range -10 to 7 is 17 wide, so the scale is about 0.059; a value of -1.5 lies 8.5 above
  // ren_min and maps to 0.5.
  ren_scale = 1.0f / (ren_max - ren_min);
}

void AudRenormSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Stored so that scaling a value takes a multiplication instead of a division. It needs ren_max
  // above ren_min, and it goes stale if either limit changes without an edit update.
  ren_scale = 1.0f / (ren_max - ren_min);
}

TA_TYPE_REG(MelCepstrumSpec, taOBase, "mel frequency sampling parameters", "STEM_BASE INLINE CAT_Sound") {
  reg.Member(&MelCepstrumSpec::on, "on", "",
             "perform cepstrum discrete cosine transform (dct) of the mel-frequency filter bank features");
  reg.Member(&MelCepstrumSpec::n_coeff, "n_coeff", "CONDSHOW_ON_on DEF_13 MIN_0",
             "number of mfcc coefficients to output -- typically 1/2 of the number of filterbank features");
}

TA_TYPE_REG(taAudioProc, taNBase, "basic audio processing operations", "STEM_BASE CAT_Audio") {
  reg.StaticMethod(&taAudioProc::SpeakText, "SpeakText", "BUTTON CAT_SpeechOut",
                   "speak the given text (not supported on this platform: it warns with the text and returns false)",
                   {"text"});
}

// The text goes only into the warning. The result is false for any text, so a caller can tell that
// nothing was spoken.
bool taAudioProc::SpeakText(const taString& text) {
  taMisc::Warning("Sorry, SpeakText not supported on this platform. Should be saying:", text);
  return false;
}
