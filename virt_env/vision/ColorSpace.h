#pragma once
// ColorSpace: static colour conversions between gamma-encoded sRGB, linear sRGB, CIE XYZ and
// LMS cone responses (CAT02 and HPE transforms), and from LMS to opponent components
// (OppComp order). XYZ and LMS are normalised 0..1. Images are float matrices with x the
// first index: sRGB/XYZ [x][y][3], opponent [x][y][7], grey [x][y].
//
// The opponent lookup table (srgb_to_oppo, [7][R][G][B] nodes spanning 0..1) is built once,
// under a lock, by whichever thread first needs it; lookups clamp their inputs into 0..1 and
// build the table when it does not exist yet, so they never index outside it.

#include "taOBase.h"
#include "float_Matrix.h"

class ColorSpace : public taOBase {
 public:
  enum OppComp { L_C = 0, M_C, S_C, LM_C, LvM_C, SvLM_C, GREY, N_OP_C };

  static int lookup_levels;      // levels per dimension of the lookup table
  static int lookup_levels_m1;   // lookup_levels - 1, set when the table is built
  static bool use_lookup;        // sRGBtoOpponentsImg goes through the table
  static float_Matrix srgb_to_oppo;

  static float sRGBvalToLinear(float srgb);
  static float sRGBvalFromLinear(float lin);
  static void sRGBtoLinear(float& r_lin, float& g_lin, float& b_lin, float r, float g, float b);
  static void sRGBfromLinear(float& r, float& g, float& b, float r_lin, float g_lin, float b_lin);
  static void sRGBlinToXYZ(float& X, float& Y, float& Z, float r_lin, float g_lin, float b_lin);
  static void XYZtosRGBlin(float& r_lin, float& g_lin, float& b_lin, float X, float Y, float Z);
  static void sRGBtoXYZ(float& X, float& Y, float& Z, float r, float g, float b);
  static void XYZtosRGB(float& r, float& g, float& b, float X, float Y, float Z);
  static void XYZrenormD65(float& X, float& Y, float& Z);
  static void XYZtoLMS_CAT02(float& L, float& M, float& S, float X, float Y, float Z);
  static void LMStoXYZ_CAT02(float& X, float& Y, float& Z, float L, float M, float S);
  static void XYZtoLMS_HPE(float& L, float& M, float& S, float X, float Y, float Z);
  static void LMStoXYZ_HPE(float& X, float& Y, float& Z, float L, float M, float S);
  static void sRGBlinToLMS_CAT02(float& L, float& M, float& S, float r_lin, float g_lin, float b_lin);
  static void sRGBlinToLMS_HPE(float& L, float& M, float& S, float r_lin, float g_lin, float b_lin);
  static void sRGBtoLMS_CAT02(float& L, float& M, float& S, float r, float g, float b);
  static void sRGBtoLMS_HPE(float& L, float& M, float& S, float r, float g, float b);
  static float LuminanceAdaptation(float bg_lum = 200.0f);
  static float ResponseCompression(float val);
  static void LMStoOpponents(float& L_c, float& M_c, float& S_c, float& LM_c, float& LvM, float& SvLM,
                             float& grey, float L, float M, float S);
  static void sRGBtoOpponents(float& L_c, float& M_c, float& S_c, float& LM_c, float& LvM, float& SvLM,
                              float& grey, float r, float g, float b);
  // builds srgb_to_oppo when it is missing or of another size; true when it built it
  static bool sRGBtoOpponents_GenLookup();
  static void sRGBtoOpponents_lkup(float& L_c, float& M_c, float& S_c, float& LM_c, float& LvM, float& SvLM,
                                   float& grey, float r, float g, float b);

  static bool sRGBtoGreyFastImg(float_Matrix& grey_img, const float_Matrix& srgb_img);
  static bool sRGBtoXYZImg(float_Matrix& xyz_img, const float_Matrix& srgb_img);
  static bool XYZtosRGBImg(float_Matrix& srgb_img, const float_Matrix& xyz_img);
  static bool sRGBtoOpponentsImg(float_Matrix& opp_img, const float_Matrix& srgb_img);
  static bool RenderColorChecker_sRGB(float_Matrix& img, int width = 640, int height = 480);

  TA_BASEFUNS(ColorSpace, taOBase);
 public:
  void Copy_(const ColorSpace&) {}
 private:
  void Initialize();
  void Destroy() {}
};
