#pragma once
// VocalTractCtrl: the 15 articulatory control parameters of one synthesis period, in the
// fixed ParamIndex order that matrices, arrays and table cells use: glottal pitch and volume,
// aspiration, frication volume, position, centre and bandwidth, the radii of tube regions 2
// to 8 and the velum. Each member's MIN_ and MAX_ directives give its range; normalised
// values (0 .. 1) are expanded by it, without clamping.

#include "taOBase.h"
#include "float_Matrix.h"

class DataTable;
class Variant;

class VocalTractCtrl : public taOBase {
 public:
  enum ParamIndex {
    GLOT_PITCH = 0, GLOT_VOL, ASP_VOL, FRIC_VOL, FRIC_POS, FRIC_CF, FRIC_BW,
    R2, R3, R4, R5, R6, R7, R8, VELUM, N_PARAMS
  };

  float glot_pitch;   // semitones
  float glot_vol;     // dB
  float asp_vol;      // dB
  float fric_vol;     // dB
  float fric_pos;     // position along the tube
  float fric_cf;      // Hz
  float fric_bw;      // Hz
  float radius_2;     // cm, regions 2 .. 8
  float radius_3;
  float radius_4;
  float radius_5;
  float radius_6;
  float radius_7;
  float radius_8;
  float velum;        // 0.1 closed .. 1.5 open

  // the parameter at idx (0 .. 14; the caller keeps it in range)
  float& ParamVal(int idx) { return (&glot_pitch)[idx]; }
  const float& ParamVal(int idx) const { return (&glot_pitch)[idx]; }
  // checked form for scripts: reported and 0 outside 0 .. 14
  float GetParamVal(int idx) const;
  // the radius of region idx + 1: 0.8 (fixed) for idx <= 0, radius_2 .. radius_8 for 1 .. 7
  float RadiusVal(int idx) const;
  // this = (cur - prv) * ctrl_freq, parameter by parameter (del_max is not applied)
  void ComputeDeltas(const VocalTractCtrl& cur, const VocalTractCtrl& prv, const VocalTractCtrl& del_max,
                     float ctrl_freq);
  void UpdateFromDeltas(const VocalTractCtrl& del);
  void DefaultMaxDeltas();
  void SetFromParams(const VocalTractCtrl& oth);
  void SetFromParams_script(VocalTractCtrl* oth);
  void SetFromFloat(float val, ParamIndex param, bool normalized);
  // the first 15 floats at vals (C++ only: scripts pass a matrix)
  void SetFromFloats(const float* vals, bool normalized = true);
  bool SetFromMatrix(const float_Matrix& matrix, bool normalized = true);
  bool SetFromDataTable(const DataTable& table, const Variant& col, int row, bool normalized = true);
  // script forms (matrices and tables are passed by pointer)
  bool SetFromMatrix_script(float_Matrix* matrix, bool normalized = true);
  bool SetFromDataTable_script(DataTable* table, const Variant& col, int row, bool normalized = true);

  // the range of a parameter, from its member's MIN_ and MAX_ directives
  static void ParamRange(int idx, float& mn, float& mx);

  TA_SIMPLE_BASEFUNS(VocalTractCtrl, taOBase);
 private:
  void Initialize();
  void Destroy() {}
};
