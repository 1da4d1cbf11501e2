/*
 * Renders speech sound by sending glottal pulses and noise through a model of the mouth and nose
 * tubes. InitSynth() derives the rates and builds the filters from config and voice; Synthesize()
 * then glides from the previous to the current controls, running Synthesize_impl() once per tube
 * sample. Its output passes through the resampler into out_samples_, and SyncBuffer() scales that
 * into the sound buffer when needed. Synthesize() sets itself up again when the control duration
 * has changed or the buffer is invalid, but other config or voice changes need a call of
 * InitSynth().
 */
#include "VocalTract.h"
#include "TypeRegRef.h"
#include "taMisc.h"

#include <algorithm>
#include <cmath>

TA_TYPE_REG(VocalTract, taSound, "vocal tract synthesizer -- this is a taSound object and contains the rendered sound",
            "CAT_Audio") {
  // The enum values are written out as numbers here and below, so a change to one of these enums
  // must be repeated by hand.
  reg.Enum<VocalTract::OroPharynxRegions>("OroPharynxRegions",
                                          {{"R1", 0, ""}, {"R2", 1, ""}, {"R3", 2, ""}, {"R4", 3, ""}, {"R5", 4, ""},
                                           {"R6", 5, ""}, {"R7", 6, ""}, {"R8", 7, ""}, {"TOTAL_REGIONS", 8, ""}});
  reg.Enum<VocalTract::OroPharynxSections>(
      "OroPharynxSections", {{"S1", 0, ""}, {"S2", 1, ""}, {"S3", 2, ""}, {"S4", 3, ""}, {"S5", 4, ""}, {"S6", 5, ""},
                             {"S7", 6, ""}, {"S8", 7, ""}, {"S9", 8, ""}, {"S10", 9, ""}, {"TOTAL_SECTIONS", 10, ""}});
  reg.Enum<VocalTract::OroPharynxCoeff>("OroPharynxCoeff",
                                        {{"C1", 0, ""}, {"C2", 1, ""}, {"C3", 2, ""}, {"C4", 3, ""}, {"C5", 4, ""},
                                         {"C6", 5, ""}, {"C7", 6, ""}, {"C8", 7, ""}, {"TOTAL_COEFFICIENTS", 8, ""}});
  reg.Enum<VocalTract::NasalTractSections>("NasalTractSections",
                                           {{"N1", 0, ""}, {"N2", 1, ""}, {"N3", 2, ""}, {"N4", 3, ""}, {"N5", 4, ""},
                                            {"N6", 5, ""}, {"TOTAL_NASAL_SECTIONS", 6, ""}});
  reg.Enum<VocalTract::NasalTractCoeff>("NasalTractCoeff",
                                        {{"NC1", 0, ""}, {"NC2", 1, ""}, {"NC3", 2, ""}, {"NC4", 3, ""}, {"NC5", 4, ""},
                                         {"NC6", 5, ""}, {"TOTAL_NASAL_COEFFICIENTS", 6, ""}});
  reg.Enum<VocalTract::ThreeWayJunct>("ThreeWayJunct",
                                      {{"LEFT", 0, ""}, {"RIGHT", 1, ""}, {"UPPER", 2, ""}, {"TOTAL_ALPHA_COEFFICIENTS", 3, ""}});
  reg.Enum<VocalTract::FricationInjCoeff>(
      "FricationInjCoeff", {{"FC1", 0, ""}, {"FC2", 1, ""}, {"FC3", 2, ""}, {"FC4", 3, ""}, {"FC5", 4, ""},
                            {"FC6", 5, ""}, {"FC7", 6, ""}, {"FC8", 7, ""}, {"TOTAL_FRIC_COEFFICIENTS", 8, ""}});
  // The DEF_ values of volume, balance and synth_dur_msec repeat what Initialize() assigns; change
  // both together.
  reg.Member(&VocalTract::volume, "volume", "DEF_60 MIN_0 MAX_60", "master volume (0 - 60 dB)");
  reg.Member(&VocalTract::balance, "balance", "DEF_0 MIN_-1 MAX_1", "stereo balance (-1 to +1)");
  reg.Member(&VocalTract::synth_dur_msec, "synth_dur_msec", "DEF_25",
             "duration of each synthesis control input, in milliseconds: Synthesize renders this much sound, moving "
             "from the previous to the current controls");
  reg.Member(&VocalTract::config, "config", "", "overall configuration parameters -- normally leave at defaults");
  reg.Member(&VocalTract::voice, "voice", "", "voice parameters");
  reg.Member(&VocalTract::cur_ctrl, "cur_ctrl", "", "current control parameters -- set these to drive the synthesizer");
  reg.Member(&VocalTract::prv_ctrl, "prv_ctrl", "READ_ONLY SHOW", "previous control parameter values");
  reg.Member(&VocalTract::del_ctrl, "del_ctrl", "READ_ONLY SHOW", "delta control parameter values per sample");
  reg.Member(&VocalTract::del_max, "del_max", "NO_SAVE", "maximum delta control parameter values");
  reg.Member(&VocalTract::phone_table, "phone_table", "TREE_SHOW NO_SAVE HIDDEN", "phone table");
  reg.Member(&VocalTract::dict_table, "dict_table", "TREE_SHOW NO_SAVE HIDDEN", "pronouncing dictionary");
  const char* cat = "CAT_VocalTract";
  reg.Method(&VocalTract::InitSynth, "InitSynth", "BUTTON CAT_VocalTract",
             "initialize the synthesizer -- call this after changing any of the basic sound / voice config parameters");
  RegRefMethod(reg, &VocalTract::CtrlFromMatrix, "CtrlFromMatrix", cat,
               "set the current control parameters from a matrix of at least 15 values -- values are read in "
               "ParamIndex order; normalized 0..1 values are expanded by each parameter's min/max",
               {"matrix", "normalized"}, {"", "true"});
  RegRefMethod(reg, &VocalTract::CtrlFromDataTable, "CtrlFromDataTable", cat,
               "set the current control parameters from a matrix cell of a data table (column by name or index) -- "
               "values are read in ParamIndex order; normalized 0..1 values are expanded by each parameter's min/max",
               {"table", "col", "row", "normalized"}, {"", "", "", "true"});
  reg.Method(&VocalTract::SynthInitBuffer, "SynthInitBuffer", cat, "set up a 44.1 kHz mono 16-bit buffer of one control period");
  reg.Method(&VocalTract::SynthReset, "SynthReset", cat, "initialize the synthesizer and optionally the buffer",
             {"init_buffer"}, {"true"});
  reg.Method(&VocalTract::Synthesize, "Synthesize", "BUTTON CAT_VocalTract",
             "synthesize one control period of sound from the previous to the current controls", {"reset_first"},
             {"false"});
  reg.Method(&VocalTract::SetVoice, "SetVoice", "BUTTON CAT_VocalTract", "set the voice to one of the default voices",
             {"voice_defs"});
  reg.Method(&VocalTract::MaximumOutputSampleValue, "MaximumOutputSampleValue", cat,
             "the largest absolute output sample so far");
  reg.Method(&VocalTract::LoadEnglishPhones, "LoadEnglishPhones", cat, "load the built-in English phone table");
  reg.Method(&VocalTract::LoadEnglishDict, "LoadEnglishDict", cat, "load the built-in English pronouncing dictionary");
  reg.Method(&VocalTract::SynthPhone, "SynthPhone", "BUTTON CAT_VocalTract",
             "speak one phone (its stressed variant when stress); false when it is not in the phone table",
             {"phon", "stress", "double_stress", "syllable", "reset_first"}, {"", "false", "false", "false", "false"});
  reg.Method(&VocalTract::SynthPhones, "SynthPhones", "BUTTON CAT_VocalTract",
             "speak a pronunciation string: phones joined by _ within a syllable, syllables by ., ' before a stressed "
             "one, % ends it; false when a phone was missing (the others are spoken)",
             {"phones", "reset_first", "play"}, {"", "true", "false"});
  reg.Method(&VocalTract::SynthWord, "SynthWord", "BUTTON CAT_VocalTract",
             "speak a word of the pronouncing dictionary; false when it is not there", {"word", "reset_first", "play"},
             {"", "true", "false"});
  reg.Method(&VocalTract::SynthWords, "SynthWords", "BUTTON CAT_VocalTract",
             "speak words separated by spaces, with a pause between them; false at the first word not in the dictionary",
             {"words", "reset_first", "play"}, {"", "true", "true"});
  reg.Method(&VocalTract::SynthFromDataTable_script, "SynthFromDataTable", cat,
             "speak the control vectors of a table cell: a [15][n] matrix gives n control periods, else one",
             {"table", "col", "row", "normalized", "reset_first"}, {"", "", "", "true", "false"});
}

// A control rate of 0 cannot match a normal duration, so the first Synthesize() runs InitSynth()
// by itself. The reserve comes after reset(), which empties out_samples_.
void VocalTract::Initialize() {
  volume = 60.0f;
  balance = 0.0f;
  synth_dur_msec = 25.0f;
  del_max.DefaultMaxDeltas();
  ctrl_rate_ = 0.0f;
  reset();
  out_samples_.reserve(1024);
}

void VocalTract::Destroy() {}

// Maps 0 to 60 dB onto a linear factor from 0 to 1 and clamps outside that range: 60 gives 1, 40
// gives 10^(-20/20) = 0.1, and 0 gives exactly 0 rather than 0.001.
float VocalTract::amplitude(float dB) {
  const float x = dB - 60.0f;
  if (x <= -60.0f) return 0.0f;
  if (x >= 0.0f) return 1.0f;
  return std::pow(10.0f, x / 20.0f);
}

// Pitch counts semitones from middle C: 0 gives 220 * 2^(3/12), about 261.6 Hz, and -12 gives half
// of that.
float VocalTract::frequency(float pitch) { return 220.0f * std::pow(2.0f, (pitch + 3.0f) / 12.0f); }

// Metres per second for a temperature in degrees Celsius: 25 gives 346.4.
float VocalTract::speedOfSound(float temp) { return 331.4f + 0.6f * temp; }

// Measured before volume scaling; 0 while no resampler has been built.
float VocalTract::MaximumOutputSampleValue() const { return resampler_ ? resampler_->peak : 0.0f; }

// Puts the loudest sample so far at 0.95 of full scale times the volume factor: a peak of 2 at 60
// dB gives 0.475. The factor can fall as louder sound is added.
float VocalTract::calculateMonoScale() const {
  const float pk = MaximumOutputSampleValue();
  // an utterance that is all silence so far is written as zeros
  return pk > 0.0f ? (float)(0.95 / (double)pk * (double)amplitude(volume)) : 0.0f;
}

// Normalizes by the louder channel, so that one peaks at 0.95 times the volume factor. With
// balance 0.5 the shares are 0.25 and 0.75: right gets 0.95 / peak at full volume and left a third
// of that.
void VocalTract::calculateStereoScale(float& left, float& right) const {
  left = 0.5f - 0.5f * balance;
  right = 0.5f + 0.5f * balance;
  const float pk = MaximumOutputSampleValue(), side = balance > 0 ? right : left;
  const float s = pk > 0.0f && side > 0.0f ? 0.95f / (pk * side) * amplitude(volume) : 0.0f;
  left *= s;
  right *= s;
}

void VocalTract::SynthInitBuffer() {
  // The frame count is cut to a whole number: 25 ms at 44100 Hz is 1102.5, so 1102.
  InitBuffer((int)(synth_dur_msec / 1000.0f * 44100.0f), 44100, 1, 16, 1, 1);
  // The fresh buffer counts as up to date, so SyncBuffer() leaves it alone until something sets
  // dirty_ again.
  dirty_ = false;
}

void VocalTract::SynthReset(bool init_buffer) {
  InitSynth();
  if (init_buffer) SynthInitBuffer();
}

// Discards the sound rendered so far. The order matters: reset() zeroes the period and
// coefficients that initializeSynthesizer() fills in, and the latter needs ctrl_rate_ to be set.
void VocalTract::InitSynth() {
  SynthInitBuffer();
  reset();
  ctrl_rate_ = 1.0f / (synth_dur_msec / 1000.0f);
  initializeSynthesizer();
  // Start and target controls are now equal, so the next Synthesize() does not glide in from a
  // stale position.
  prv_ctrl.SetFromParams(cur_ctrl);
  synth_ctrl_.SetFromParams(cur_ctrl);
  SigEmitUpdated();
}

void VocalTract::SetVoice(VoiceParams::VoiceDefs voice_defs) {
  voice.SetDefault(voice_defs);
  // Tube length, nasal coefficients and the pulse table are derived from the voice, so they must
  // be rebuilt; the sound so far is lost.
  InitSynth();
  SigEmitUpdated();
}

// Clears waves, coefficients and filter memories but keeps the controls and ctrl_rate_. Because
// ctrl_period_ becomes 0, initializeSynthesizer() must follow before anything is rendered. The
// filters are tested for null since Initialize() calls this before they exist.
void VocalTract::reset() {
  ctrl_period_ = 0;
  tube_length_ = 0.0f;
  std::fill(&oro_[0][0][0], &oro_[0][0][0] + sizeof(oro_) / sizeof(float), 0.0f);
  std::fill(&nasal_[0][0][0], &nasal_[0][0][0] + sizeof(nasal_) / sizeof(float), 0.0f);
  oro_coef_.fill(0.0f);
  nasal_coef_.fill(0.0f);
  alpha_.fill(0.0f);
  // The two slots must always differ: vocalTract() flips both and reads one while writing the
  // other.
  cur_slot_ = 1;
  prv_slot_ = 0;
  fric_tap_.fill(0.0f);
  damping_ = crossmix_ = breath_factor_ = 0.0f;
  // amplitude() never returns a negative value, so the first sample sees a change and updates the
  // pulse table.
  prv_glot_amp_ = -1.0f;
  out_samples_.clear();
  dirty_ = true;
  if (resampler_) resampler_->reset();
  if (mouth_radiation_) mouth_radiation_->reset();
  if (nose_radiation_) nose_radiation_->reset();
  if (mouth_reflection_) mouth_reflection_->reset();
  if (nose_reflection_) nose_reflection_->reset();
  if (throat_) throat_->reset();
  if (glottis_) glottis_->reset();
  if (fric_bandpass_) fric_bandpass_->reset();
  if (noise_smoother_) noise_smoother_->reset();
  if (noise_source_) noise_source_->reset();
}

// Derives the tube rate from the tract length and builds the filters that depend on it. tube_ok_
// becomes true only at the very end, so an early return keeps Synthesize() from rendering.
void VocalTract::initializeSynthesizer() {
  tube_ok_ = false;
  // The negated comparisons also reject NaN, and the finite test catches a control duration of 0,
  // whose rate is infinite.
  if (!(voice.tract_length > 0.0f) || !(ctrl_rate_ > 0.0f) || !std::isfinite(ctrl_rate_)) {
    // no tube rate follows: nothing is rendered until a valid length is set up
    taMisc::Error("Illegal tube length");
    ctrl_period_ = 0;
    tube_rate_ = 0;
    return;
  }
  // A wave crosses one of the ten sections per sample, hence the factor 10; the 100 turns metres
  // into centimetres, the unit of tract_length.
  const double c = (double)(speedOfSound(config.temp) * 10.0f) * 100.0;
  // A control period must be a whole number of tube samples. At 25 degrees, length 17.5 and 40
  // periods a second, 346400 / 700 = 494.86 becomes 495, which gives a tube rate of 19800.
  ctrl_period_ = (int)std::trunc(std::rint(c / ((double)voice.tract_length * ctrl_rate_)));
  tube_rate_ = (int)std::trunc((double)ctrl_period_ * ctrl_rate_);
  if (ctrl_period_ < 1 || tube_rate_ < 1) {
    taMisc::Error("Illegal tube length");
    ctrl_period_ = 0;
    tube_rate_ = 0;
    return;
  }
  // The length really modelled after rounding: 346400 / 19800 is about 17.495 instead of 17.5.
  tube_length_ = (float)(c / tube_rate_);
  const float nyquist = (float)tube_rate_ / 2.0f;
  breath_factor_ = voice.breathiness / 100.0f;
  // Makes ax * crossmix_ reach 1 when the glottal volume equals mix_off.
  crossmix_ = 1.0f / amplitude(config.mix_off);
  // The loss is a percentage taken at each step from section to section: 0.8 leaves a factor of
  // 0.992.
  damping_ = 1.0f - config.loss / 100.0f;
  glottis_ = std::make_unique<GlottalPulseTable>(config.waveform == VocalTractConfig::SINE, (float)tube_rate_,
                                                 voice.glot_pulse_rise, voice.glot_pulse_fall_min,
                                                 voice.glot_pulse_fall_max);
  // Falls from 1 for a coefficient of 0 to 0 at half the tube rate; radiation and reflection of
  // one opening share the value.
  const float m = (nyquist - config.mouth_coef) / nyquist;
  mouth_m_ = m;
  mouth_radiation_ = std::make_unique<ApertureRadiation>(m);
  mouth_reflection_ = std::make_unique<ApertureReflection>(m);
  const float k = (nyquist - config.nose_coef) / nyquist;
  nose_radiation_ = std::make_unique<ApertureRadiation>(k);
  nose_reflection_ = std::make_unique<ApertureReflection>(k);
  initializeNasalCavity();
  throat_ = std::make_unique<ThroatLowpass>((float)tube_rate_, config.throat_cutoff, amplitude(config.throat_vol));
  const int rate = SampleRate() > 0 ? SampleRate() : 44100;
  // The resampler keeps a reference to out_samples_, so that vector must outlive it. It is emptied
  // because the new resampler starts with a new peak and possibly another ratio.
  resampler_ = std::make_unique<TubeResampler>(tube_rate_, (float)rate, out_samples_);
  out_samples_.clear();
  fric_bandpass_ = std::make_unique<FricationBandpass>();
  noise_smoother_ = std::make_unique<NoiseSmoother>();
  noise_source_ = std::make_unique<NoiseGenerator>();
  tube_ok_ = true;
}

// Reflection at each step between nose sections, from the squared radii: radii 2 and 1 give (4 -
// 1) / (4 + 1) = 0.6, equal radii give 0. Two neighbouring radii must not both be 0. Entry NC1
// depends on the velum and is set in calculateTubeCoefficients().
void VocalTract::initializeNasalCavity() {
  const float nr[5] = {voice.nose_radius_1, voice.nose_radius_2, voice.nose_radius_3, voice.nose_radius_4,
                       voice.nose_radius_5};
  for (int k = 1; k <= 4; ++k) {
    const float a = nr[k - 1] * nr[k - 1], b = nr[k] * nr[k];
    nasal_coef_[k] = (a - b) / (a + b);
  }
  const float a = nr[4] * nr[4], ap = voice.aperture_radius * voice.aperture_radius;
  nasal_coef_[NC6] = (a - ap) / (a + ap);
}

// Runs for each tube sample, because the radii and the velum glide. Region 1 is fixed and the
// other seven radii are read as consecutive parameters from R2 on, so their order in the controls
// matters.
void VocalTract::calculateTubeCoefficients() {
  const VocalTractCtrl& c = synth_ctrl_;
  float r2[8];
  r2[0] = 0.64f;   // the fixed radius 0.8 of region 1
  for (int i = 1; i < 8; ++i) r2[i] = c.ParamVal(VocalTractCtrl::R2 + i - 1) * c.ParamVal(VocalTractCtrl::R2 + i - 1);
  for (int k = 0; k < 7; ++k) oro_coef_[k] = (r2[k] - r2[k + 1]) / (r2[k] + r2[k + 1]);
  const float ap = voice.aperture_radius * voice.aperture_radius;
  oro_coef_[C8] = (r2[7] - ap) / (r2[7] + ap);
  const float v2 = c.velum * c.velum, r4 = r2[3];
  // The three weights add up to 2, shared out by area, with region 4 on both the left and right
  // side. A closed velum gives 1, 1 and 0, and the mouth waves then pass straight through; with r4
  // and v2 both 1, each weight is 2/3.
  const float w = 2.0f / (2.0f * r4 + v2);
  alpha_[LEFT] = alpha_[RIGHT] = w * r4;
  alpha_[UPPER] = w * v2;
  const float n1 = voice.nose_radius_1 * voice.nose_radius_1;
  nasal_coef_[NC1] = (v2 - n1) / (v2 + n1);
}

// Spreads the frication level over the two injection points next to fric_pos: 2.25 puts 0.75 of it
// on tap 2 and 0.25 on tap 3. At 7.5 tap 7 gets half and the rest is dropped.
void VocalTract::setFricationTaps() {
  const float a = amplitude(synth_ctrl_.fric_vol);
  const float pos = synth_ctrl_.fric_pos;
  fric_tap_.fill(0.0f);
  // A position below 0, from 8 up, or NaN leaves the taps at zero, so no frication enters the
  // tube.
  if (!(pos >= 0.0f) || pos >= 8.0f) return;
  const int i0 = (int)pos;
  const float frac = pos - (float)i0;
  fric_tap_[i0] = (1.0f - frac) * a;
  if (i0 + 1 < 8) fric_tap_[i0 + 1] = frac * a;
}

// Advances the waves in mouth and nose by one sample and returns the sound leaving both openings.
// T and NT hold waves going outward, B and NB waves coming back. Sections are read from slot p and
// written to slot c, so the order of the junctions does not affect the result; reading c by
// mistake would move a wave two sections in one sample.
float VocalTract::vocalTract(float input, float fric) {
  cur_slot_ ^= 1;
  prv_slot_ ^= 1;
  const int c = cur_slot_, p = prv_slot_;
  const float D = damping_;
  auto T = [&](int s, int slot) -> float& { return oro_[s][0][slot]; };
  auto B = [&](int s, int slot) -> float& { return oro_[s][1][slot]; };
  auto NT = [&](int s, int slot) -> float& { return nasal_[s][0][slot]; };
  auto NB = [&](int s, int slot) -> float& { return nasal_[s][1][slot]; };
  const float* C = oro_coef_.data();
  const float* FC = fric_tap_.data();
  // The glottal end sends the returning wave back out, reduced by damping, with the new input
  // added.
  T(S1, c) = B(S1, p) * D + input;
  // The pattern of a two-way junction: d is the share of the difference between the meeting waves
  // that is scattered, added to both outgoing waves. With a coefficient of 0 both pass unchanged.
  float d = C[C1] * (T(S1, p) - B(S2, p));
  T(S2, c) = (T(S1, p) + d) * D;
  B(S1, c) = (B(S2, p) + d) * D;
  d = C[C2] * (T(S2, p) - B(S3, p));
  T(S3, c) = (T(S2, p) + d) * D + fric * FC[FC1];
  B(S2, c) = (B(S3, p) + d) * D;
  d = C[C3] * (T(S3, p) - B(S4, p));
  T(S4, c) = (T(S3, p) + d) * D + fric * FC[FC2];
  B(S3, c) = (B(S4, p) + d) * D;
  // Mouth and nose meet between S4 and S5. j is the common junction value, and each branch gets
  // back j minus the wave it sent in.
  const float j = alpha_[LEFT] * T(S4, p) + alpha_[RIGHT] * B(S5, p) + alpha_[UPPER] * NB(N1, p);
  B(S4, c) = (j - T(S4, p)) * D;
  T(S5, c) = (j - B(S5, p)) * D + fric * FC[FC3];
  NT(N1, c) = (j - NB(N1, p)) * D;
  d = C[C4] * (T(S5, p) - B(S6, p));
  T(S6, c) = (T(S5, p) + d) * D + fric * FC[FC4];
  B(S5, c) = (B(S6, p) + d) * D;
  // S6 and S7 belong to the same region, so nothing is reflected between them; frication can still
  // enter here.
  T(S7, c) = T(S6, p) * D + fric * FC[FC5];
  B(S6, c) = B(S7, p) * D;
  const int jc[3] = {C5, C6, C7}, fc[3] = {FC6, FC7, FC8};
  for (int q = 0; q < 3; ++q) {
    const int s = S7 + q;   // junctions S7|S8, S8|S9, S9|S10
    d = C[jc[q]] * (T(s, p) - B(s + 1, p));
    T(s + 1, c) = (T(s, p) + d) * D + fric * FC[fc[q]];
    B(s, c) = (B(s + 1, p) + d) * D;
  }
  // At the lips the C8 share is filtered and sent back, while the 1 + C8 share is radiated as
  // sound.
  B(S10, c) = D * mouth_reflection_->filter(C[C8] * T(S10, p));
  float out = mouth_radiation_->filter((1.0f + C[C8]) * T(S10, p));
  const float* NC = nasal_coef_.data();
  // Uses k for both the section and its coefficient, so the section and coefficient enums must
  // keep the same numbering.
  for (int k = N1; k < N6; ++k) {
    d = NC[k] * (NT(k, p) - NB(k + 1, p));
    NT(k + 1, c) = (NT(k, p) + d) * D;
    NB(k, c) = (NB(k + 1, p) + d) * D;
  }
  NB(N6, c) = D * nose_reflection_->filter(NC[NC6] * NT(N6, p));
  out += nose_radiation_->filter((1.0f + NC[NC6]) * NT(N6, p));
  return out;
}

// Produces one tube sample from synth_ctrl_. Coefficients, taps and the frication filter are
// refreshed first, since Synthesize() moves the controls after each sample.
void VocalTract::Synthesize_impl() {
  const VocalTractCtrl& s = synth_ctrl_;
  const float f0 = frequency(s.glot_pitch), ax = amplitude(s.glot_vol), ah = amplitude(s.asp_vol);
  calculateTubeCoefficients();
  setFricationTaps();
  fric_bandpass_->update(tube_rate_, s.fric_bw, s.fric_cf);
  float noise = noise_smoother_->filter(noise_source_->next());
  // The table depends on the glottal amplitude, so it is updated only when that has changed.
  if (config.waveform == VocalTractConfig::PULSE && ax != prv_glot_amp_) glottis_->updateTable(ax);
  const float pulse = glottis_->getSample(f0);
  const float pulsed = pulse * noise;
  // Breathiness replaces part of the pulse with noise shaped by that pulse: 0 leaves the plain
  // pulse, 1 only the pulsed noise.
  const float glottal = ax * ((1.0f - breath_factor_) * pulse + breath_factor_ * pulsed);
  if (config.noise_mod) {
    // Fades the noise from steady to pulsed as the voice gets louder. With mix_off at 48 dB, a
    // glottal volume of 42 gives a mix of about 0.5, and from 48 on the noise is fully pulsed.
    float mix = ax * crossmix_;
    // Written as a negation to catch NaN too: a mix_off of 0 dB makes crossmix_ infinite, and a
    // silent glottis then gives 0 times infinity.
    if (!(mix < 1.0f)) mix = 1.0f;
    noise = mix * pulsed + (1.0f - mix) * noise;
  }
  const float fric = fric_bandpass_->filter(noise);
  // The throat sound goes around the tube and is added to its output; both paths scale the glottal
  // signal by the same 0.125, which keeps their balance.
  const float out = vocalTract((glottal + ah * noise) * 0.125f, fric) + throat_->filter(glottal * 0.125f);
  // Samples leave the resampler in blocks, so out_samples_ may not grow during a short control
  // period.
  resampler_->push(out);
  prv_glot_amp_ = ax;
}

void VocalTract::Synthesize(bool reset_first) {
  // An exact float comparison works because InitSynth() computes ctrl_rate_ with the same
  // expression.
  if (1.0f / (synth_dur_msec / 1000.0f) != ctrl_rate_ || !buffer.isValid()) {
    InitSynth();
  } else if (reset_first) {
    SynthReset(true);
  }
  if (!tube_ok_) return;   // "Illegal tube length" was reported: nothing to render with
  // Must come after the tube_ok_ test, as ctrl_period_ is 0 when the set-up failed.
  del_ctrl.ComputeDeltas(cur_ctrl, prv_ctrl, del_max, 1.0f / (float)ctrl_period_);
  for (int i = 0; i < ctrl_period_; ++i) {
    Synthesize_impl();
    // Moving the controls after rendering means the first sample still uses the old position, and
    // the full movement is complete when the loop ends.
    synth_ctrl_.UpdateFromDeltas(del_ctrl);
  }
  // Takes the position actually reached, not cur_ctrl, so the next period continues without a jump
  // even if the movement fell short of its target.
  prv_ctrl.SetFromParams(synth_ctrl_);
  dirty_ = true;
  SigEmitUpdated();
}

// Does nothing unless sound was rendered or reset since the last call. The whole utterance is
// written again each time, because a new peak changes the scale of earlier samples as well.
void VocalTract::SyncBuffer() const {
  if (!dirty_) return;
  dirty_ = false;
  // the buffer is written when it is read: a Synthesize call then costs the same whatever
  // came before it. It holds the utterance (at least the one control period it was set up
  // with), scaled by the largest sample so far
  VocalTract* self = const_cast<VocalTract*>(this);
  const size_t n = out_samples_.size();
  QAudioFormat f = buffer.format();
  if (!f.isValid()) return;
  const int frames = std::max<int>((int)n, buffer.frameCount());
  if (frames != buffer.frameCount()) {
    // The new data starts as zeros and keeps the old format; the buffer is replaced only when the
    // frame count differs.
    QByteArray data(frames * f.bytesPerFrame(), 0);
    self->buffer = QAudioBuffer(data, f);
  }
  const float scale = calculateMonoScale();
  void* d = self->buffer.data();
  // Sample i goes to index i, which fits the single channel set up by SynthInitBuffer().
  for (size_t i = 0; i < n; ++i) taSound::WriteFloatAtIdx(scale * out_samples_[i], d, (int)i, f.sampleType(), f.sampleSize());
}
