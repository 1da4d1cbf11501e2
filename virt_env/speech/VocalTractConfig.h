#pragma once
// VocalTractConfig: the physical configuration of the synthesizer's tube -- temperature (the
// speed of sound), junction losses, mouth and nose apertures, the throat filter and the
// noise settings. Normally left at its defaults.

#include "taOBase.h"

class VocalTractConfig : public taOBase {
 public:
  enum WaveForm { PULSE = 0, SINE = 1 };

  float temp;            // tube temperature in degrees C (25 - 40)
  float loss;            // junction loss factor in percent (0 - 5)
  float mouth_coef;      // mouth aperture coefficient in Hz
  float nose_coef;       // nose aperture coefficient in Hz
  float throat_cutoff;   // throat low-pass cutoff in Hz
  float throat_vol;      // throat volume in dB (0 - 48)
  float vtl_off;         // tube length offset (kept, not used by the synthesis)
  WaveForm waveform;     // glottal waveform
  bool noise_mod;        // modulate the noise by the glottal pulse
  float mix_off;         // noise cross-mix offset in dB (30 - 60)

  virtual void Defaults();

  TA_SIMPLE_BASEFUNS(VocalTractConfig, taOBase);
 private:
  void Initialize() { Defaults(); }
  void Destroy() {}
};
