#pragma once
// VocalTract: an articulatory speech synthesizer, and the sound it renders (it is a taSound).
// Air from a glottal source (GlottalPulseTable) runs through a ten-section digital waveguide
// of the oral tract with a six-section nasal branch at the velum, frication noise injected at
// a movable place, radiation at mouth and nose; the tube runs at the rate at which sound
// crosses one section (about 20 to 47 kHz with the voice), and TubeResampler converts it to
// the buffer's 44.1 kHz. Each Synthesize renders one control period (synth_dur_msec), moving
// every control linearly from the previous period's end to cur_ctrl.
//
// The rendered samples accumulate in out_samples since the last reset; the sound buffer is
// written from them when it is next read (any taSound accessor), scaled so that the largest
// sample so far is 0.95 of full scale times amplitude(volume): a Synthesize call costs the
// same whatever came before it, and the samples are those of rewriting on every call.
// An all-silent utterance writes zeros. A tract length of 0 or less is reported ("Illegal
// tube length") and nothing is rendered until a valid one is set up again.

#include "ApertureRadiation.h"
#include "ApertureReflection.h"
#include "DataTable.h"
#include "FricationBandpass.h"
#include "GlottalPulseTable.h"
#include "NoiseGenerator.h"
#include "NoiseSmoother.h"
#include "ThroatLowpass.h"
#include "TubeResampler.h"
#include "VocalTractConfig.h"
#include "VocalTractCtrl.h"
#include "VoiceParams.h"
#include "taSound.h"

#include <array>
#include <string>
#include <unordered_map>
#include <memory>
#include <vector>

class VocalTract : public taSound {
 public:
  enum OroPharynxRegions { R1 = 0, R2, R3, R4, R5, R6, R7, R8, TOTAL_REGIONS };
  enum OroPharynxSections { S1 = 0, S2, S3, S4, S5, S6, S7, S8, S9, S10, TOTAL_SECTIONS };
  enum OroPharynxCoeff { C1 = 0, C2, C3, C4, C5, C6, C7, C8, TOTAL_COEFFICIENTS };
  enum NasalTractSections { N1 = 0, N2, N3, N4, N5, N6, TOTAL_NASAL_SECTIONS };
  enum NasalTractCoeff { NC1 = 0, NC2, NC3, NC4, NC5, NC6, TOTAL_NASAL_COEFFICIENTS };
  enum ThreeWayJunct { LEFT = 0, RIGHT, UPPER, TOTAL_ALPHA_COEFFICIENTS };
  enum FricationInjCoeff { FC1 = 0, FC2, FC3, FC4, FC5, FC6, FC7, FC8, TOTAL_FRIC_COEFFICIENTS };

  float volume;            // master volume in dB (0 - 60)
  float balance;           // stereo balance -1 .. 1 (stereo scale only; the output is mono)
  float synth_dur_msec;    // milliseconds per control input
  VocalTractConfig config;
  VoiceParams voice;
  VocalTractCtrl cur_ctrl;
  VocalTractCtrl prv_ctrl;
  VocalTractCtrl del_ctrl;
  VocalTractCtrl del_max;
  DataTable phone_table;
  DataTable dict_table;

  virtual void InitSynth();
  virtual void CtrlFromFloats(const float* vals, bool normalized = true) { cur_ctrl.SetFromFloats(vals, normalized); }
  virtual bool CtrlFromMatrix(const float_Matrix& matrix, bool normalized = true) {
    return cur_ctrl.SetFromMatrix(matrix, normalized);
  }
  virtual bool CtrlFromDataTable(const DataTable& table, const Variant& col, int row, bool normalized = true) {
    return cur_ctrl.SetFromDataTable(table, col, row, normalized);
  }
  virtual void SynthInitBuffer();
  virtual void SynthReset(bool init_buffer = true);
  virtual void Synthesize(bool reset_first = false);
  // a preset voice, then InitSynth
  virtual void SetVoice(VoiceParams::VoiceDefs voice_defs);

  // --- phones and text. The pronouncing dictionary is converted at build time from the CMU
  // dictionary (tools/speech/make_english_dict.cpp, Debian's festlex-cmu; its notice is the
  // resource ":/VocalTractEnglishDict.NOTICE"): about 106,000 keys, not 74,114, and keys
  // "word/pos" for homographs. The tables load on first use from the library's resources
  // (":/VocalTractEnglishPhones.dtbl", ":/VocalTractEnglishDict.dtbl"); a table that cannot
  // be opened or read is reported and the operation returns false. Phone and word keys are
  // indexed once per load, so a lookup does not scan the table. The text-driven operations
  // drain the converter before they return, so the end of what they said is in the sound.
  virtual bool LoadEnglishPhones();
  virtual bool LoadEnglishDict();
  // one phone (with "'" appended when stress); false when it is not in the phone table
  virtual bool SynthPhone(const taString& phon, bool stress = false, bool double_stress = false,
                          bool syllable = false, bool reset_first = false);
  // a pronunciation string: "_" within a syllable, "." between syllables, "'" before a
  // stressed one, "%" ends it; false (after speaking the others) when a phone is missing
  virtual bool SynthPhones(const taString& phones, bool reset_first = true, bool play = false);
  virtual bool SynthWord(const taString& word, bool reset_first = true, bool play = false);
  virtual bool SynthWords(const taString& words, bool reset_first = true, bool play = true);
  // the control vectors of one table cell: [15][n] gives n periods, else one
  virtual void SynthFromDataTable(const DataTable& table, const Variant& col, int row, bool normalized = true,
                                  bool reset_first = false);
  void SynthFromDataTable_script(DataTable* table, const Variant& col, int row, bool normalized = true,
                                 bool reset_first = false);
  // the first row of a word in dict_table (-1 when absent), through the key index
  int FindDictRow(const taString& word) { return FindKey_(dict_index_, dict_table, "word", word); }

  // the largest absolute output sample so far (0 before the synthesizer is set up)
  float MaximumOutputSampleValue() const;
  std::vector<float>& OutputData() { return out_samples_; }
  void ResetOutputData() {
    out_samples_.clear();
    dirty_ = true;
  }

  static float amplitude(float dB);
  static float frequency(float pitch);
  static float speedOfSound(float temp);

  // synthesis state, read-only for callers and tests
  float ctrl_rate() const { return ctrl_rate_; }
  int ctrl_period() const { return ctrl_period_; }
  int tube_rate() const { return tube_rate_; }
  float tube_length() const { return tube_length_; }
  const std::array<float, TOTAL_FRIC_COEFFICIENTS>& fric_tap() const { return fric_tap_; }
  const TubeResampler* resampler() const { return resampler_.get(); }
  const GlottalPulseTable* glottis() const { return glottis_.get(); }
  float mouth_coefficient() const { return mouth_m_; }

  TA_BASEFUNS(VocalTract, taSound);
 public:
  void Copy_(const VocalTract& cp) { StatTypeDef()->CopyOnlySameType(this, &cp); }

 protected:
  virtual void initializeSynthesizer();
  virtual void reset();
  void calculateTubeCoefficients();
  void initializeNasalCavity();
  void setFricationTaps();
  float vocalTract(float input, float frication);
  void Synthesize_impl();
  float calculateMonoScale() const;
  void SyncBuffer() const override;
  // a table from a resource (or file) path: reported and false when it cannot be opened or read
  bool LoadResource_(DataTable& table, const char* path);
  void calculateStereoScale(float& left, float& right) const;

 private:
  // waves of the sections: [section][top 0 / bottom 1][slot]
  float ctrl_rate_ = 0.0f;
  int ctrl_period_ = 0;
  int tube_rate_ = 0;
  float tube_length_ = 0.0f;
  bool tube_ok_ = false;
  VocalTractCtrl synth_ctrl_;
  float oro_[TOTAL_SECTIONS][2][2] = {};
  std::array<float, TOTAL_COEFFICIENTS> oro_coef_{};
  float nasal_[TOTAL_NASAL_SECTIONS][2][2] = {};
  std::array<float, TOTAL_NASAL_COEFFICIENTS> nasal_coef_{};
  std::array<float, TOTAL_ALPHA_COEFFICIENTS> alpha_{};
  int cur_slot_ = 1, prv_slot_ = 0;
  std::array<float, TOTAL_FRIC_COEFFICIENTS> fric_tap_{};
  float damping_ = 0.0f, crossmix_ = 0.0f, breath_factor_ = 0.0f, prv_glot_amp_ = -1.0f;
  float mouth_m_ = 0.0f;
  std::vector<float> out_samples_;
  mutable bool dirty_ = false;   // out_samples_ changed since the buffer was last written
  struct KeyIndex {
    const DataTable* table = nullptr;
    int rows = -1;
    int col = -1;
    std::unordered_map<std::string, int> first;   // key -> first row holding it
  };
  KeyIndex phone_index_, dict_index_;
  int text_depth_ = 0;   // nesting of the text-driven operations (the outermost drains)
  int FindKey_(KeyIndex& ix, DataTable& table, const char* col, const taString& key);
  void EndText_();
  std::unique_ptr<TubeResampler> resampler_;
  std::unique_ptr<ApertureRadiation> mouth_radiation_, nose_radiation_;
  std::unique_ptr<ApertureReflection> mouth_reflection_, nose_reflection_;
  std::unique_ptr<ThroatLowpass> throat_;
  std::unique_ptr<GlottalPulseTable> glottis_;
  std::unique_ptr<FricationBandpass> fric_bandpass_;
  std::unique_ptr<NoiseSmoother> noise_smoother_;
  std::unique_ptr<NoiseGenerator> noise_source_;
  void Initialize();
  void Destroy();
};
