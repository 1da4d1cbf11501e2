#pragma once
// VoiceParams: the voice -- tract length (the tube's sample rate and so the formants' pitch),
// glottal pulse shape, breathiness and the fixed nasal radii -- with five presets. A preset
// first resets every member to its global default. Starts as the Female voice.

#include "taOBase.h"

class VoiceParams : public taOBase {
 public:
  enum VoiceDefs { MALE = 0, FEMALE = 1, CHILD_LG = 2, CHILD_SM = 3, BABY = 4 };

  float tract_length;          // cm
  float glot_pulse_fall_min;   // percent of the period
  float glot_pulse_fall_max;   // percent of the period
  float glot_pitch_ref;        // semitones (kept, not used by the synthesis)
  float breathiness;           // percent
  float glot_pulse_rise;       // percent of the period
  float aperture_radius;       // cm
  float nose_radius_1;         // cm, the five fixed nasal sections behind the velum
  float nose_radius_2;
  float nose_radius_3;
  float nose_radius_4;
  float nose_radius_5;
  float radius_1;              // kept; the synthesis uses the fixed 0.8
  float nose_radius_coef;      // kept, not used by the synthesis
  float radius_coef;           // kept, not used by the synthesis

  virtual void GlobalDefaultParams();
  virtual void Male();
  virtual void Female();
  virtual void ChildLg();
  virtual void ChildSm();
  virtual void Baby();
  // the preset the value names; a value outside 0 .. 4 changes nothing
  virtual void SetDefault(VoiceDefs voice_defs);
  // nose_radius_1 .. 5 by zero-based index; reported and 0 outside 0 .. 4
  float NoseRadiusVal(int idx) const;

  TA_SIMPLE_BASEFUNS(VoiceParams, taOBase);
 private:
  void Initialize() { Female(); }
  void Destroy() {}
};
