#pragma once
// DaLayerSetup: what the neuromodulator layers (PVLV dopamine, VTA, DRN) share: one winner,
// no sine modulation of inhibition, and a unit spec whose activations may go negative
// (negative dopamine is a negative activation).

class BaseSpec;
class Layer;
class LeabraLayerSpec;

class DaLayerSetup {
 public:
  // k 1 of the whole layer by kWTA at point 0.25, each member made unique on ls first
  static void Init(LeabraLayerSpec* ls);
  // on lay's unit spec: no settling measure; act_range and clamp_range -2..2 (reported and
  // repaired); with avg_dt, no long-term average (reported and repaired). With repairs_fail every
  // report is an error and clears rval, else a warning.
  static void CheckDaUnitSpec(Layer* lay, bool quiet, bool& rval, bool avg_dt, bool repairs_fail = true);
};
