#pragma once
// AudInputSpec: how a sound is cut into windows, steps and trials. Lengths are set in
// milliseconds; the sample and step counts derive from them and the sample rate
// (ComputeSamples) at construction and after every edit. A trial window holds
// border_steps steps before and after the trial proper (total_steps in all).

#include "taOBase.h"

class taSound;

class AudInputSpec : public taOBase {
 public:
  float win_msec;      // length of one window
  float step_msec;     // how far the window moves for the next step
  float trial_msec;    // length of one trial (meant to be a multiple of step_msec)
  int border_steps;    // steps kept before and after the trial proper
  int sample_rate;     // samples per second of the input
  int channels;        // number of sound channels processed
  int channel;         // the one channel read when channels is 1
  int win_samples;     // derived: samples in one window (at least 1)
  int step_samples;    // derived: samples per step (at least 1)
  int trial_samples;   // derived: samples in one trial
  int trial_steps;     // derived: steps in one trial (at least 1)
  int total_steps;     // derived: trial_steps + 2 border_steps

  int MSecToSamples(float msec) const;
  float SamplesToMSec(int samples) const;
  void ComputeSamples();
  // sample rate and channels from a sound: channels = the sound's when n_chans < 1, else
  // the smaller of n_chans and the sound's; channel = chan when more than one channel
  void InitFromSound(taSound* sound, int n_chans = 1, int chan = 0);

  void UpdateAfterEdit_impl() override;
  TA_SIMPLE_BASEFUNS(AudInputSpec, taOBase);
 private:
  void Initialize();
  void Destroy() {}
};
