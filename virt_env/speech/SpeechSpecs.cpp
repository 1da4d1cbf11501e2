// The synthesizer's parameter records: configuration, voice and the control vector.
#include "DataCol.h"
#include "DataTable.h"
#include "TypeDef.h"
#include "VocalTractConfig.h"
#include "VocalTractCtrl.h"
#include "VoiceParams.h"
#include "taMisc.h"

#include <cstdlib>

// Each DEF_ option repeats the value that Defaults assigns below, so the two have to change
// together.
TA_TYPE_REG(VocalTractConfig, taOBase, "global configuration information for Vocal Tract", "STEM_BASE CAT_Audio INLINE") {
  reg.Enum<VocalTractConfig::WaveForm>("WaveForm", {{"PULSE", 0, "glottal pulse table"}, {"SINE", 1, "sine table"}});
  reg.Member(&VocalTractConfig::temp, "temp", "DEF_32", "tube temperature (25 - 40 C)");
  reg.Member(&VocalTractConfig::loss, "loss", "DEF_0.8", "junction loss factor in (0 - 5 %)");
  reg.Member(&VocalTractConfig::mouth_coef, "mouth_coef", "DEF_5000", "mouth aperture coefficient");
  reg.Member(&VocalTractConfig::nose_coef, "nose_coef", "DEF_5000", "nose aperture coefficient");
  reg.Member(&VocalTractConfig::throat_cutoff, "throat_cutoff", "DEF_1500", "throat lp cutoff (50 - nyquist Hz)");
  reg.Member(&VocalTractConfig::throat_vol, "throat_vol", "DEF_6", "throat volume (0 - 48 dB)");
  reg.Member(&VocalTractConfig::vtl_off, "vtl_off", "DEF_0", "tube length offset");
  reg.Member(&VocalTractConfig::waveform, "waveform", "DEF_PULSE", "GS waveform type");
  reg.Member(&VocalTractConfig::noise_mod, "noise_mod", "DEF_true", "pulse mod. of noise");
  reg.Member(&VocalTractConfig::mix_off, "mix_off", "DEF_48", "noise crossmix offset (30 - 60 db)");
  reg.Method(&VocalTractConfig::Defaults, "Defaults", "BUTTON CAT_VocalTract", "set default params");
}

void VocalTractConfig::Defaults() {
  temp = 32.0f;
  loss = 0.8f;
  mouth_coef = 5000.0f;
  nose_coef = 5000.0f;
  throat_cutoff = 1500.0f;
  throat_vol = 6.0f;
  vtl_off = 0.0f;
  waveform = PULSE;
  noise_mod = true;
  mix_off = 48.0f;
}

// DEF_ takes three forms here: one value for the members GlobalDefaultParams sets, a list such as
// 24;32 for the two fall times, and a span such as 7.5:17.5 where the presets differ more widely.
TA_TYPE_REG(VoiceParams, taOBase, "global configuration information for Vocal Tract", "STEM_BASE CAT_Audio INLINE") {
  reg.Enum<VoiceParams::VoiceDefs>("VoiceDefs", {{"MALE", 0, "adult male"},
                                                 {"FEMALE", 1, "adult female"},
                                                 {"CHILD_LG", 2, "large child"},
                                                 {"CHILD_SM", 3, "small child"},
                                                 {"BABY", 4, "baby"}});
  reg.Member(&VoiceParams::tract_length, "tract_length", "DEF_7.5:17.5", "vocal tract length in cm");
  reg.Member(&VoiceParams::glot_pulse_fall_min, "glot_pulse_fall_min", "DEF_24;32", "glottal pulse fall time minimum (%)");
  reg.Member(&VoiceParams::glot_pulse_fall_max, "glot_pulse_fall_max", "DEF_24;32", "glottal pulse fall time maximum (%)");
  reg.Member(&VoiceParams::glot_pitch_ref, "glot_pitch_ref", "DEF_-12:7.5", "glottal pitch reference (semitones)");
  reg.Member(&VoiceParams::breathiness, "breathiness", "DEF_0.5:1.5", "glottal source breathiness (%)");
  reg.Member(&VoiceParams::glot_pulse_rise, "glot_pulse_rise", "EXPERT DEF_40", "glottal pulse rise time (%)");
  reg.Member(&VoiceParams::aperture_radius, "aperture_radius", "EXPERT DEF_3.05", "aperture scale radius (3.05 - 12 cm)");
  reg.Member(&VoiceParams::nose_radius_1, "nose_radius_1", "EXPERT DEF_1.35", "fixed nose radius (0 - 3 cm)");
  reg.Member(&VoiceParams::nose_radius_2, "nose_radius_2", "EXPERT DEF_1.96", "fixed nose radius (0 - 3 cm)");
  reg.Member(&VoiceParams::nose_radius_3, "nose_radius_3", "EXPERT DEF_1.91", "fixed nose radius (0 - 3 cm)");
  reg.Member(&VoiceParams::nose_radius_4, "nose_radius_4", "EXPERT DEF_1.3", "fixed nose radius (0 - 3 cm)");
  reg.Member(&VoiceParams::nose_radius_5, "nose_radius_5", "EXPERT DEF_0.73", "fixed nose radius (0 - 3 cm)");
  reg.Member(&VoiceParams::radius_1, "radius_1", "EXPERT DEF_0.8", "radius of the first oral region (the synthesis uses 0.8)");
  reg.Member(&VoiceParams::nose_radius_coef, "nose_radius_coef", "EXPERT DEF_1", "global nose radius coefficient");
  reg.Member(&VoiceParams::radius_coef, "radius_coef", "EXPERT DEF_1", "global vocal tract radius coefficient");
  const char* cat = "CAT_Voice";
  reg.Method(&VoiceParams::GlobalDefaultParams, "GlobalDefaultParams", cat, "set the single-default members");
  reg.Method(&VoiceParams::Male, "Male", cat, "adult male voice");
  reg.Method(&VoiceParams::Female, "Female", cat, "adult female voice");
  reg.Method(&VoiceParams::ChildLg, "ChildLg", cat, "large child voice");
  reg.Method(&VoiceParams::ChildSm, "ChildSm", cat, "small child voice");
  reg.Method(&VoiceParams::Baby, "Baby", cat, "baby voice");
  reg.Method(&VoiceParams::SetDefault, "SetDefault", "BUTTON CAT_Voice", "set to one of the default voices",
             {"voice_defs"});
  reg.Method(&VoiceParams::NoseRadiusVal, "NoseRadiusVal", cat, "nose radius 1 .. 5 by zero-based index", {"idx"});
}

// Sets the ten members that are the same for every preset voice. Tract length, fall times, pitch
// reference and breathiness are left as they were, since Preset fills those in afterwards.
void VoiceParams::GlobalDefaultParams() {
  glot_pulse_rise = 40.0f;
  aperture_radius = 3.05f;
  nose_radius_1 = 1.35f;
  nose_radius_2 = 1.96f;
  nose_radius_3 = 1.91f;
  nose_radius_4 = 1.3f;
  nose_radius_5 = 0.73f;
  radius_1 = 0.8f;
  nose_radius_coef = 1.0f;
  radius_coef = 1.0f;
}

namespace {
// Restoring the shared defaults first means a preset replaces all fifteen registered values, so
// hand-tuned nose radii or coefficients are lost when a voice is chosen.
void Preset(VoiceParams& v, float len, float fmin, float fmax, float pitch, float breath) {
  v.GlobalDefaultParams();
  v.tract_length = len;
  v.glot_pulse_fall_min = fmin;
  v.glot_pulse_fall_max = fmax;
  v.glot_pitch_ref = pitch;
  v.breathiness = breath;
}
}  // namespace

// Minimum and maximum fall are equal in each of the five presets, so the gap between them is 0
// percent. Pitch is relative: -12 semitones puts this voice an octave below the female preset's 0,
// a frequency ratio of one half.
void VoiceParams::Male() { Preset(*this, 17.5f, 24, 24, -12, 0.5f); }
void VoiceParams::Female() { Preset(*this, 15.0f, 32, 32, 0, 1.5f); }
void VoiceParams::ChildLg() { Preset(*this, 12.5f, 24, 24, 2.5f, 1.5f); }
void VoiceParams::ChildSm() { Preset(*this, 10.0f, 24, 24, 5, 1.5f); }
void VoiceParams::Baby() { Preset(*this, 7.5f, 24, 24, 7.5f, 1.5f); }

// A value that matches no enumerator leaves the current voice as it is, with no message.
void VoiceParams::SetDefault(VoiceDefs voice_defs) {
  switch (voice_defs) {
    case MALE: Male(); break;
    case FEMALE: Female(); break;
    case CHILD_LG: ChildLg(); break;
    case CHILD_SM: ChildSm(); break;
    case BABY: Baby(); break;
    default: break;
  }
}

float VoiceParams::NoseRadiusVal(int idx) const {
  if (TestError(idx < 0 || idx > 4, "NoseRadiusVal", "index", taString(idx), "is not one of the nose radii 0 .. 4"))
    return 0.0f;
  // Indexes from the address of nose_radius_1, so the five radii must be declared as adjacent
  // floats in this order: idx 0 gives nose_radius_1 and idx 4 gives nose_radius_5. The check above
  // keeps other indices from reading neighbouring members.
  return (&nose_radius_1)[idx];
}

// The MIN_ and MAX_ options below are working data, not just hints for an editor: ParamRange
// parses them to expand normalized input. The members must also stay registered without gaps in
// ParamIndex order from glot_pitch to velum, because ParamRange finds them by position. Moving
// one, or slipping another between them, would give parameters the wrong range.
TA_TYPE_REG(VocalTractCtrl, taOBase,
            "control parameters for driving a given sound from the vocal tract -- there are different such parameters "
            "for each 'phoneme' etc.",
            "STEM_BASE CAT_Audio INLINE") {
  reg.Enum<VocalTractCtrl::ParamIndex>(
      "ParamIndex", {{"GLOT_PITCH", 0, ""}, {"GLOT_VOL", 1, ""}, {"ASP_VOL", 2, ""}, {"FRIC_VOL", 3, ""},
                     {"FRIC_POS", 4, ""}, {"FRIC_CF", 5, ""}, {"FRIC_BW", 6, ""}, {"R2", 7, ""}, {"R3", 8, ""},
                     {"R4", 9, ""}, {"R5", 10, ""}, {"R6", 11, ""}, {"R7", 12, ""}, {"R8", 13, ""},
                     {"VELUM", 14, ""}, {"N_PARAMS", 15, "number of parameters"}});
  reg.Member(&VocalTractCtrl::glot_pitch, "glot_pitch", "MIN_-10 MAX_0",
             "glottal pitch in semitones -- 0 for most phones, down to -10");
  reg.Member(&VocalTractCtrl::glot_vol, "glot_vol", "MIN_0 MAX_60",
             "glottal volume (dB), typically 60 when present and 0 when not");
  reg.Member(&VocalTractCtrl::asp_vol, "asp_vol", "MIN_0 MAX_10", "aspiration volume (dB), typically 0 or 10");
  reg.Member(&VocalTractCtrl::fric_vol, "fric_vol", "MIN_0 MAX_24", "frication volume (dB)");
  reg.Member(&VocalTractCtrl::fric_pos, "fric_pos", "MIN_1 MAX_7", "frication position along the tube, varies continuously");
  reg.Member(&VocalTractCtrl::fric_cf, "fric_cf", "MIN_864 MAX_5500", "frication center frequency (Hz)");
  reg.Member(&VocalTractCtrl::fric_bw, "fric_bw", "MIN_500 MAX_4500", "frication bandwidth (Hz)");
  reg.Member(&VocalTractCtrl::radius_2, "radius_2", "MIN_0.1 MAX_3", "radius of region 2 (pharynx), cm");
  reg.Member(&VocalTractCtrl::radius_3, "radius_3", "MIN_0.1 MAX_3", "radius of region 3 (pharynx), cm");
  reg.Member(&VocalTractCtrl::radius_4, "radius_4", "MIN_0.1 MAX_3", "radius of region 4 (velum), cm");
  reg.Member(&VocalTractCtrl::radius_5, "radius_5", "MIN_0.1 MAX_3", "radius of region 5 (behind the alveolar ridge), cm");
  // This region and region 8 have lower minimums than the other radii, so a normalized 0 narrows
  // them to 0.001 and 0.01 cm instead of 0.1.
  reg.Member(&VocalTractCtrl::radius_6, "radius_6", "MIN_0.001 MAX_3", "radius of region 6 (alveolar ridge), cm");
  reg.Member(&VocalTractCtrl::radius_7, "radius_7", "MIN_0.1 MAX_3", "radius of region 7 (teeth to alveolar ridge), cm");
  reg.Member(&VocalTractCtrl::radius_8, "radius_8", "MIN_0.01 MAX_3", "radius of region 8 (lips to teeth), cm");
  reg.Member(&VocalTractCtrl::velum, "velum", "MIN_0.1 MAX_1.5", "velum opening radius: 0.1 closed, 1.5 fully open");
  const char* help = "values are read in ParamIndex order; normalized 0..1 values are expanded by each parameter's min/max";
  reg.Method(&VocalTractCtrl::SetFromParams_script, "SetFromParams", "CAT_VocalTract",
             "copy the 15 parameter values of oth -- values are read in ParamIndex order", {"oth"});
  reg.Method(&VocalTractCtrl::SetFromFloat, "SetFromFloat", "CAT_VocalTract", help, {"val", "param", "normalized"});
  reg.Method(&VocalTractCtrl::SetFromMatrix_script, "SetFromMatrix", "CAT_VocalTract",
             "set all 15 parameters from a matrix of at least 15 values -- values are read in ParamIndex order; "
             "normalized 0..1 values are expanded by each parameter's min/max",
             {"matrix", "normalized"}, {"", "true"});
  reg.Method(&VocalTractCtrl::SetFromDataTable_script, "SetFromDataTable", "CAT_VocalTract",
             "set all 15 parameters from a matrix cell of a data table -- values are read in ParamIndex order; "
             "normalized 0..1 values are expanded by each parameter's min/max",
             {"table", "col", "row", "normalized"}, {"", "", "", "true"});
  reg.Method(&VocalTractCtrl::GetParamVal, "ParamVal", "CAT_VocalTract", "the parameter at a ParamIndex (0 .. 14)", {"idx"});
  reg.Method(&VocalTractCtrl::RadiusVal, "RadiusVal", "CAT_VocalTract",
             "radius of region idx + 1 (idx 0 is the fixed 0.8 of region 1)", {"idx"});
}

// All three volumes start at 0, frication sits midway in its 1 to 7 range and the velum is at its
// closed value. Each starting value lies within the MIN_ and MAX_ registered above.
void VocalTractCtrl::Initialize() {
  glot_pitch = 0.0f;
  glot_vol = 0.0f;
  asp_vol = 0.0f;
  fric_vol = 0.0f;
  fric_pos = 4.0f;
  fric_cf = 2500.0f;
  fric_bw = 2000.0f;
  radius_2 = radius_3 = radius_4 = radius_5 = radius_6 = radius_7 = radius_8 = 1.0f;
  velum = 0.1f;
}

float VocalTractCtrl::GetParamVal(int idx) const {
  if (TestError(idx < 0 || idx >= N_PARAMS, "ParamVal", "index", taString(idx), "is not a parameter index 0 .. 14"))
    return 0.0f;
  return ParamVal(idx);
}

float VocalTractCtrl::RadiusVal(int idx) const {
  // Out-of-range indices are pulled to the nearest end without an error, unlike in GetParamVal.
  // Index 0 or less gives region 1, a constant that is not a control parameter; index 1 reads R2,
  // and index 7 or anything above it reads R8.
  if (idx <= 0) return 0.8f;
  if (idx > 7) idx = 7;
  return ParamVal(R2 + idx - 1);
}

void VocalTractCtrl::ComputeDeltas(const VocalTractCtrl& cur, const VocalTractCtrl& prv, const VocalTractCtrl&,
                                   float ctrl_freq) {
  // This object receives increments, not a new set of positions. With ctrl_freq as one over the
  // number of steps, repeated UpdateFromDeltas calls carry prv to cur: a pitch going from -10 to 0
  // at ctrl_freq 0.01 gives 0.1 per call and arrives after 100 calls, up to rounding.
  for (int i = 0; i < N_PARAMS; ++i) ParamVal(i) = (cur.ParamVal(i) - prv.ParamVal(i)) * ctrl_freq;
}

void VocalTractCtrl::UpdateFromDeltas(const VocalTractCtrl& del) {
  // Nothing is clamped to MIN_ and MAX_, so applying a delta for more steps than it was computed
  // for runs past the target.
  for (int i = 0; i < N_PARAMS; ++i) ParamVal(i) += del.ParamVal(i);
}

void VocalTractCtrl::DefaultMaxDeltas() {
  // The numerators stand in ParamIndex order and must be kept so. After the division glot_vol
  // holds 60 / 501, about 0.12, and velum 1.5 / 501, about 0.003.
  const float num[N_PARAMS] = {10, 60, 10, 24, 7, 3000, 4000, 3, 3, 3, 3, 3, 3, 3, 1.5f};
  for (int i = 0; i < N_PARAMS; ++i) ParamVal(i) = num[i] / 501.0f;
}

void VocalTractCtrl::SetFromParams_script(VocalTractCtrl* oth) {
  if (!TestError(!oth, "SetFromParams", "no control values given")) SetFromParams(*oth);
}

void VocalTractCtrl::SetFromParams(const VocalTractCtrl& oth) {
  for (int i = 0; i < N_PARAMS; ++i) ParamVal(i) = oth.ParamVal(i);
}

void VocalTractCtrl::ParamRange(int idx, float& mn, float& mx) {
  // read once from the members' directives: the member named glot_pitch, then in order
  static float lo[N_PARAMS], hi[N_PARAMS];
  // The lambda runs on the first call and its result is kept in a static, so the option text is
  // parsed just once and lo and hi serve every object. C++ also makes simultaneous first callers
  // wait until the tables are filled.
  static const bool made = [] {
    TypeDef* td = VocalTractCtrl::StatTypeDef();
    MemberDef* first = td->FindMemberName("glot_pitch");
    const int base = td->FindMemberIdx(first);
    for (int i = 0; i < N_PARAMS; ++i) {
      MemberDef* md = td->Member(base + i);
      // A position with no member falls back to the range 0 to 1, for which the expansion in
      // SetFromFloat returns its input unchanged. Otherwise atof reads the number that follows the
      // option, so MIN_-10 gives -10.
      lo[i] = md ? (float)std::atof(md->OptionAfter("MIN_").chars()) : 0.0f;
      hi[i] = md ? (float)std::atof(md->OptionAfter("MAX_").chars()) : 1.0f;
    }
    return true;
  }();
  (void)made;
  mn = lo[idx];
  mx = hi[idx];
}

void VocalTractCtrl::SetFromFloat(float val, ParamIndex param, bool normalized) {
  if (TestError(param < 0 || param >= N_PARAMS, "SetFromFloat", "param", taString((int)param),
                "is not a parameter index 0 .. 14"))
    return;
  if (normalized) {
    float mn, mx;
    ParamRange(param, mn, mx);
    // Linear map of 0 to 1 onto the registered range: 0.5 becomes -5 for glot_pitch (-10 to 0) and
    // 3182 for fric_cf (864 to 5500). Input outside 0 to 1 is not clamped, so 1.5 for glot_vol
    // yields 90.
    val = (mx - mn) * val + mn;
  }
  ParamVal(param) = val;
}

void VocalTractCtrl::SetFromFloats(const float* vals, bool normalized) {
  // A null pointer leaves the parameters unchanged without an error. Otherwise vals must hold at
  // least fifteen floats, a length that cannot be checked here and that SetFromMatrix tests before
  // calling.
  if (!vals) return;
  for (int i = 0; i < N_PARAMS; ++i) SetFromFloat(vals[i], (ParamIndex)i, normalized);
}

bool VocalTractCtrl::SetFromMatrix(const float_Matrix& matrix, bool normalized) {
  // The size is tested before anything is written, so a short matrix leaves the old values whole.
  // Elements are taken in storage order whatever the matrix's shape, and those after the fifteenth
  // are ignored.
  if (TestError(matrix.size < N_PARAMS, "SetFromMatrix", "need at least", "15", "elements in the matrix!")) return false;
  SetFromFloats(matrix.el, normalized);
  return true;
}

bool VocalTractCtrl::SetFromDataTable(const DataTable& table, const Variant& col, int row, bool normalized) {
  DataCol* dc = table.GetColData(col, true);
  // The cell is fetched just for a float column, which the cast below relies on. A missing column,
  // another value type and a cell without a matrix all end as a null m and share one error.
  taMatrixPtr cell = (dc && dc->valtype == VT_FLOAT) ? dc->GetValAsMatrix(row) : taMatrixPtr();
  // m is borrowed from cell, so cell has to stay in scope until the values have been copied.
  float_Matrix* m = cell.as<float_Matrix>();
  if (TestError(!m, "SetFromDataTable", "matrix column not found")) return false;
  return SetFromMatrix(*m, normalized);
}

bool VocalTractCtrl::SetFromMatrix_script(float_Matrix* matrix, bool normalized) {
  if (TestError(!matrix, "SetFromMatrix", "no matrix given")) return false;
  return SetFromMatrix(*matrix, normalized);
}

bool VocalTractCtrl::SetFromDataTable_script(DataTable* table, const Variant& col, int row, bool normalized) {
  // A null table is reported with the same text as a missing column, so that message can mean
  // either.
  if (TestError(!table, "SetFromDataTable", "matrix column not found")) return false;
  return SetFromDataTable(*table, col, row, normalized);
}
