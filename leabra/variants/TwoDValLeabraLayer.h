#pragma once
// TwoDValLeabraLayer: a Leabra layer that holds one or more (x, y) values per unit group in
// twod_vals -- the input, the target, the decoded value, its phase values and errors -- and
// takes its input data as values rather than as unit activations.

#include "LeabraLayer.h"
#include "float_Matrix.h"

class TwoDValLeabraLayer : public LeabraLayer {
 public:
  enum TwoDXY {
    TWOD_X = 0,    // the horizontal value
    TWOD_Y = 1,    // the vertical value
    TWOD_XY = 2,   // number of xy values
  };
  enum TwoDValTypes {
    TWOD_EXT = 0,        // external inputs
    TWOD_TARG = 1,       // target values
    TWOD_ACT = 2,        // current decoded value
    TWOD_ACT_M = 3,      // minus phase
    TWOD_ACT_P = 4,      // plus phase
    TWOD_ACT_DIF = 5,    // plus minus minus
    TWOD_ACT_M2 = 6,     // second minus phase
    TWOD_ACT_P2 = 7,     // second plus phase
    TWOD_ACT_DIF2 = 8,   // second difference
    TWOD_ERR = 9,        // error from target: targ - act_m
    TWOD_SQERR = 10,     // squared error
    TWOD_N = 11,         // number of kinds
  };

  float_Matrix twod_vals;   // [gp_y][gp_x][n_vals][TWOD_N][TWOD_XY], outer to inner (1 x 1 groups without unit groups)

  // reshapes twod_vals for the current layer and layer spec settings
  virtual void UpdateTwoDValsGeom();

  float GetTwoDVal(TwoDXY xy, TwoDValTypes val_typ, int val_no, int gp_x = 0, int gp_y = 0) const {
    return twod_vals.SafeEl(xy, val_typ, val_no, gp_x, gp_y);
  }
  void GetTwoDVals(float& x_val, float& y_val, TwoDValTypes val_typ, int val_no, int gp_x = 0, int gp_y = 0) const {
    x_val = GetTwoDVal(TWOD_X, val_typ, val_no, gp_x, gp_y);
    y_val = GetTwoDVal(TWOD_Y, val_typ, val_no, gp_x, gp_y);
  }
  void SetTwoDVal(const Variant& val, TwoDXY xy, TwoDValTypes val_typ, int val_no, int gp_x = 0, int gp_y = 0) {
    twod_vals.SetFmVar(val, xy, val_typ, val_no, gp_x, gp_y);
  }
  void SetTwoDVals(const Variant& x_val, const Variant& y_val, TwoDValTypes val_typ, int val_no, int gp_x = 0,
                   int gp_y = 0) {
    SetTwoDVal(x_val, TWOD_X, val_typ, val_no, gp_x, gp_y);
    SetTwoDVal(y_val, TWOD_Y, val_typ, val_no, gp_x, gp_y);
  }

  TA_SIMPLE_BASEFUNS(TwoDValLeabraLayer, LeabraLayer);
 protected:
  void UpdateAfterEdit_impl() override;
  void ApplyInputData_2d(taMatrix* data, Unit::ExtType ext_flags, Random* ran, const taVector2i& offs,
                         bool na_by_range) override;
  void ApplyInputData_Flat4d(taMatrix* data, Unit::ExtType ext_flags, Random* ran, const taVector2i& offs,
                             bool na_by_range) override;
  void ApplyInputData_Gp4d(taMatrix* data, Unit::ExtType ext_flags, Random* ran, bool na_by_range) override;
 private:
  void Initialize() {}
  void Destroy() {}
};
