/*
 * Converts pixel colours in steps: gamma-encoded sRGB is made linear, a 3x3 matrix takes it to XYZ
 * or straight to LMS, and compressed LMS responses are combined into seven opponent components.
 * The image functions run these conversions over planar matrices, one whole plane per component,
 * and return false when the input has the wrong shape. Opponent values can also be interpolated
 * from a table shared by the whole process, built under a mutex and published through an atomic
 * level count. A reader has to see a non-zero count before it touches the table data.
 */
#include "ColorSpace.h"
#include "TypeRegRef.h"
#include "taMisc.h"

#include <atomic>
#include <cmath>
#include <mutex>

TA_TYPE_REG(ColorSpace, taOBase, "Color space conversion functions -- all static", "STEM_BASE INLINE CAT_Image") {
  // The numbers are repeated by hand from OppComp and must change with it. They are also the plane
  // index in an opponent image and the first index of the lookup table.
  reg.Enum<ColorSpace::OppComp>("OppComp", {
      {"L_C", 0, "long wavelength = red component"},
      {"M_C", 1, "medium wavelength = green component"},
      {"S_C", 2, "short wavelength = blue component"},
      {"LM_C", 3, "long + medium wavelength = yellow component"},
      {"LvM_C", 4, "L - M opponent contrast"},
      {"SvLM_C", 5, "S - (L+M) opponent contrast"},
      {"GREY", 6, "achromatic response (grey-scale lightness)"},
      {"N_OP_C", 7, "number of opponent components"},
  });
  reg.StaticMethod(&ColorSpace::sRGBvalToLinear, "sRGBvalToLinear", "CAT_ColorSpace",
                   "convert a gamma-encoded sRGB value (0-1) to linear", {"srgb"});
  reg.StaticMethod(&ColorSpace::sRGBvalFromLinear, "sRGBvalFromLinear", "CAT_ColorSpace",
                   "convert a linear value (0-1) to gamma-encoded sRGB", {"lin"});
  reg.StaticMember(&ColorSpace::lookup_levels, "lookup_levels", "READ_ONLY NO_SAVE DEF_64",
                   "levels per dimension (R, G, B) of the lookup table -- the table grows with the cube of it");
  reg.StaticMember(&ColorSpace::use_lookup, "use_lookup", "READ_ONLY NO_SAVE DEF_true",
                   "sRGBtoOpponentsImg uses the lookup table");
  reg.StaticMember(&ColorSpace::srgb_to_oppo, "srgb_to_oppo", "READ_ONLY NO_SAVE NO_COPY",
                   "lookup table for sRGB to opponent components [7][R levels][G levels][B levels], built on first use");
  // The argument names are listed in C++ parameter order, outputs first, so a changed signature
  // needs its list changed too.
  RegRefStaticMethod(reg, &ColorSpace::sRGBtoLinear, "sRGBtoLinear", "CAT_ColorSpace", "convert gamma-encoded sRGB values (0-1) to linear values",
                     {"r_lin", "g_lin", "b_lin", "r", "g", "b"});
  RegRefStaticMethod(reg, &ColorSpace::sRGBfromLinear, "sRGBfromLinear", "CAT_ColorSpace", "convert linear values (0-1) to gamma-encoded sRGB values",
                     {"r", "g", "b", "r_lin", "g_lin", "b_lin"});
  RegRefStaticMethod(reg, &ColorSpace::sRGBlinToXYZ, "sRGBlinToXYZ", "CAT_ColorSpace", "convert linear sRGB to XYZ (D65, 0-1 normalized)",
                     {"X", "Y", "Z", "r_lin", "g_lin", "b_lin"});
  RegRefStaticMethod(reg, &ColorSpace::XYZtosRGBlin, "XYZtosRGBlin", "CAT_ColorSpace", "convert XYZ (D65, 0-1 normalized) to linear sRGB",
                     {"r_lin", "g_lin", "b_lin", "X", "Y", "Z"});
  RegRefStaticMethod(reg, &ColorSpace::sRGBtoXYZ, "sRGBtoXYZ", "CAT_ColorSpace", "convert gamma-encoded sRGB to XYZ (D65, 0-1 normalized)",
                     {"X", "Y", "Z", "r", "g", "b"});
  RegRefStaticMethod(reg, &ColorSpace::XYZtosRGB, "XYZtosRGB", "CAT_ColorSpace", "convert XYZ (D65, 0-1 normalized) to gamma-encoded sRGB",
                     {"r", "g", "b", "X", "Y", "Z"});
  RegRefStaticMethod(reg, &ColorSpace::XYZrenormD65, "XYZrenormD65", "CAT_ColorSpace", "renormalize XYZ values by the D65 white point, in place",
                     {"X", "Y", "Z"});
  RegRefStaticMethod(reg, &ColorSpace::XYZtoLMS_CAT02, "XYZtoLMS_CAT02", "CAT_ColorSpace", "convert XYZ to LMS by the CAT02 transform of CIECAM02",
                     {"L", "M", "S", "X", "Y", "Z"});
  RegRefStaticMethod(reg, &ColorSpace::LMStoXYZ_CAT02, "LMStoXYZ_CAT02", "CAT_ColorSpace", "convert LMS to XYZ by the inverse of the CAT02 transform",
                     {"X", "Y", "Z", "L", "M", "S"});
  RegRefStaticMethod(reg, &ColorSpace::XYZtoLMS_HPE, "XYZtoLMS_HPE", "CAT_ColorSpace", "convert XYZ to LMS by the HPE cone transform as used in CIECAM02",
                     {"L", "M", "S", "X", "Y", "Z"});
  RegRefStaticMethod(reg, &ColorSpace::LMStoXYZ_HPE, "LMStoXYZ_HPE", "CAT_ColorSpace", "convert LMS to XYZ by the inverse of the HPE transform",
                     {"X", "Y", "Z", "L", "M", "S"});
  RegRefStaticMethod(reg, &ColorSpace::sRGBlinToLMS_CAT02, "sRGBlinToLMS_CAT02", "CAT_ColorSpace", "convert linear sRGB to LMS by the CAT02 transform, in one step",
                     {"L", "M", "S", "r_lin", "g_lin", "b_lin"});
  RegRefStaticMethod(reg, &ColorSpace::sRGBlinToLMS_HPE, "sRGBlinToLMS_HPE", "CAT_ColorSpace", "convert linear sRGB to LMS by the HPE transform, in one step",
                     {"L", "M", "S", "r_lin", "g_lin", "b_lin"});
  RegRefStaticMethod(reg, &ColorSpace::sRGBtoLMS_CAT02, "sRGBtoLMS_CAT02", "CAT_ColorSpace", "convert gamma-encoded sRGB to LMS by the CAT02 transform",
                     {"L", "M", "S", "r", "g", "b"});
  RegRefStaticMethod(reg, &ColorSpace::sRGBtoLMS_HPE, "sRGBtoLMS_HPE", "CAT_ColorSpace", "convert gamma-encoded sRGB to LMS by the HPE transform",
                     {"L", "M", "S", "r", "g", "b"});
  RegRefStaticMethod(reg, &ColorSpace::LMStoOpponents, "LMStoOpponents", "CAT_ColorSpace", "convert LMS to the opponent components (with response compression)",
                     {"L_c", "M_c", "S_c", "LM_c", "LvM", "SvLM", "grey", "L", "M", "S"});
  RegRefStaticMethod(reg, &ColorSpace::sRGBtoOpponents, "sRGBtoOpponents", "CAT_ColorSpace", "convert gamma-encoded sRGB to the opponent components",
                     {"L_c", "M_c", "S_c", "LM_c", "LvM", "SvLM", "grey", "r", "g", "b"});
  RegRefStaticMethod(reg, &ColorSpace::sRGBtoOpponents_lkup, "sRGBtoOpponents_lkup", "CAT_ColorSpace", "convert gamma-encoded sRGB (0-1) to the opponent components through the lookup table",
                     {"L_c", "M_c", "S_c", "LM_c", "LvM", "SvLM", "grey", "r", "g", "b"});
  reg.StaticMethod(&ColorSpace::LuminanceAdaptation, "LuminanceAdaptation", "CAT_ColorSpace",
                   "luminance level adaptation factor of the given adapting luminance", {"bg_lum"}, {"200"});
  reg.StaticMethod(&ColorSpace::ResponseCompression, "ResponseCompression", "CAT_ColorSpace",
                   "non-linear response compression of a 0-1 normalised LMS value", {"val"});
  reg.StaticMethod(&ColorSpace::sRGBtoOpponents_GenLookup, "sRGBtoOpponents_GenLookup", "CAT_ColorSpace",
                   "generate the lookup table for sRGB to opponents (only if needed)");
  // The image wrappers take pointers and return false on a null one, without an error message. The
  // unary plus turns the captureless lambda into a plain function pointer.
  reg.StaticMethod(+[](float_Matrix* grey_img, float_Matrix* srgb_img) { return (grey_img && srgb_img) && ColorSpace::sRGBtoGreyFastImg(*grey_img, *srgb_img); }, "sRGBtoGreyFastImg", "CAT_ColorSpaceImg",
                   "grey image: mean of R, G and B per pixel", {"grey_img", "srgb_img"});
  reg.StaticMethod(+[](float_Matrix* xyz_img, float_Matrix* srgb_img) { return (xyz_img && srgb_img) && ColorSpace::sRGBtoXYZImg(*xyz_img, *srgb_img); }, "sRGBtoXYZImg", "CAT_ColorSpaceImg", "sRGB image to XYZ image",
                   {"xyz_img", "srgb_img"});
  reg.StaticMethod(+[](float_Matrix* srgb_img, float_Matrix* xyz_img) { return (srgb_img && xyz_img) && ColorSpace::XYZtosRGBImg(*srgb_img, *xyz_img); }, "XYZtosRGBImg", "CAT_ColorSpaceImg", "XYZ image to sRGB image",
                   {"srgb_img", "xyz_img"});
  reg.StaticMethod(+[](float_Matrix* opp_img, float_Matrix* srgb_img) { return (opp_img && srgb_img) && ColorSpace::sRGBtoOpponentsImg(*opp_img, *srgb_img); }, "sRGBtoOpponentsImg", "CAT_ColorSpaceImg",
                   "sRGB image to opponent image [x][y][7] (through the lookup table)", {"opp_img", "srgb_img"});
  reg.StaticMethod(+[](float_Matrix* img, int width, int height) { return (img) && ColorSpace::RenderColorChecker_sRGB(*img, width, height); }, "RenderColorChecker_sRGB", "CAT_ColorSpaceImg",
                   "render the 24-patch colour checker test image", {"img", "width", "height"}, {"640", "480"});
}

// A new value takes effect when sRGBtoOpponents_GenLookup next runs. At 64 levels the table holds
// 7 * 64^3 = 1,835,008 floats, about 7 MB; 128 levels would need eight times as much.
int ColorSpace::lookup_levels = 64;
int ColorSpace::lookup_levels_m1 = 63;
bool ColorSpace::use_lookup = true;
// The component index varies fastest, so the seven values of one colour lie side by side and a
// lookup reads them in one run.
float_Matrix ColorSpace::srgb_to_oppo;

namespace {
// Serialises the builders only; lookups do not take it and go by lookup_built instead.
std::mutex lookup_mtx;
std::atomic<int> lookup_built{0};   // levels the table was built for; 0 = none
}  // namespace

// Writes statics, so it affects every user of the class and not just one object.
void ColorSpace::Initialize() {
  use_lookup = true;
  // The level count returns to 64 only while no table exists. Once one is built the count stays,
  // because a different value would make the next sRGBtoOpponents_GenLookup rebuild the table.
  if (lookup_levels != 64 && lookup_built.load(std::memory_order_acquire) == 0) lookup_levels = 64;
  lookup_levels_m1 = lookup_levels - 1;
}

// Undoes the sRGB gamma for one channel, e.g. 0.5 gives (0.555 / 1.055)^2.4 = about 0.214.
float ColorSpace::sRGBvalToLinear(float srgb) {
  // The straight segment near black also takes negative input, so pow below never gets a negative
  // base.
  if (srgb <= 0.04045f) return srgb / 12.92f;
  return std::pow((srgb + 0.055f) / 1.055f, 2.4f);
}

// Inverse of sRGBvalToLinear. The two limits belong together: 0.04045 / 12.92 is about 0.0031308,
// so both functions change branch at the same colour.
float ColorSpace::sRGBvalFromLinear(float lin) {
  if (lin <= 0.0031308f) return 12.92f * lin;
  return 1.055f * std::pow(lin, 1.0f / 2.4f) - 0.055f;
}

void ColorSpace::sRGBtoLinear(float& r_lin, float& g_lin, float& b_lin, float r, float g, float b) {
  r_lin = sRGBvalToLinear(r);
  g_lin = sRGBvalToLinear(g);
  b_lin = sRGBvalToLinear(b);
}

void ColorSpace::sRGBfromLinear(float& r, float& g, float& b, float r_lin, float g_lin, float b_lin) {
  r = sRGBvalFromLinear(r_lin);
  g = sRGBvalFromLinear(g_lin);
  b = sRGBvalFromLinear(b_lin);
}

namespace {
using M3 = float[3][3];
// Each row gives one output as weights of R, G and B. The row sums are the XYZ of white: 0.9505,
// 1.0 and 1.089.
constexpr M3 kLinToXYZ = {{0.4124f, 0.3576f, 0.1805f}, {0.2126f, 0.7152f, 0.0722f}, {0.0193f, 0.1192f, 0.9505f}};
// Inverse of kLinToXYZ, rounded to four decimals, so a round trip returns nearly but not exactly
// the same values. XYZ colours outside the sRGB gamut come out below 0 or above 1 and are not
// clamped.
constexpr M3 kXYZToLin = {{3.2406f, -1.5372f, -0.4986f}, {-0.9689f, 1.8758f, 0.0415f}, {0.0557f, -0.2040f, 1.0570f}};
// Each row sums to 1, so X = Y = Z = 1 gives L = M = S = 1.
constexpr M3 kCAT02 = {{0.7328f, 0.4296f, -0.1624f}, {-0.7036f, 1.6975f, 0.0061f}, {0.0030f, 0.0136f, 0.9834f}};
constexpr M3 kCAT02Inv = {{1.096124f, -0.278869f, 0.182745f}, {0.454369f, 0.473533f, 0.072098f},
                          {-0.009628f, -0.005698f, 1.015326f}};
// The last row passes Z through unchanged as S.
constexpr M3 kHPE = {{0.38971f, 0.68898f, -0.07868f}, {-0.22981f, 1.18340f, 0.04641f}, {0.0f, 0.0f, 1.0f}};
constexpr M3 kHPEInv = {{1.910197f, -1.112124f, 0.201908f}, {0.370950f, 0.629054f, 0.000008f}, {0.0f, 0.0f, 1.0f}};

// Matrix product a * b worked out at compile time; applied to a vector it has the effect of b
// first and then a. The struct is there because a function cannot return a plain array, and m{} is
// needed because a constexpr constructor had to initialise its members before C++20.
struct Prod {
  float m[3][3];
  constexpr Prod(const M3& a, const M3& b) : m{} {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  }
};
// The order of the factors matters: linear RGB goes to XYZ first, then to LMS. Being derived,
// these products follow a change to either source matrix, and they save one matrix multiplication
// per pixel.
constexpr Prod kLinToLMS_CAT02(kCAT02, kLinToXYZ);
constexpr Prod kLinToLMS_HPE(kHPE, kLinToXYZ);

// The inputs are taken by value, so the outputs may be the same variables as the inputs: a, b and
// c are already copied when o0 is written.
inline void Mul(const float (&m)[3][3], float& o0, float& o1, float& o2, float a, float b, float c) {
  o0 = m[0][0] * a + m[0][1] * b + m[0][2] * c;
  o1 = m[1][0] * a + m[1][1] * b + m[1][2] * c;
  o2 = m[2][0] * a + m[2][1] * b + m[2][2] * c;
}
}  // namespace

void ColorSpace::sRGBlinToXYZ(float& X, float& Y, float& Z, float r, float g, float b) { Mul(kLinToXYZ, X, Y, Z, r, g, b); }
void ColorSpace::XYZtosRGBlin(float& r, float& g, float& b, float X, float Y, float Z) { Mul(kXYZToLin, r, g, b, X, Y, Z); }

void ColorSpace::sRGBtoXYZ(float& X, float& Y, float& Z, float r, float g, float b) {
  float rl, gl, bl;
  sRGBtoLinear(rl, gl, bl, r, g, b);
  sRGBlinToXYZ(X, Y, Z, rl, gl, bl);
}

void ColorSpace::XYZtosRGB(float& r, float& g, float& b, float X, float Y, float Z) {
  float rl, gl, bl;
  XYZtosRGBlin(rl, gl, bl, X, Y, Z);
  sRGBfromLinear(r, g, b, rl, gl, bl);
}

// Divides by the D65 white point by way of reciprocals: 0.9505 * 1.0521 and 1.089 * 0.9184 are
// both about 1. Y is left alone because white already has Y = 1.
void ColorSpace::XYZrenormD65(float& X, float& Y, float& Z) {
  X *= 1.0521111f;
  Z *= 0.918417016f;
}

void ColorSpace::XYZtoLMS_CAT02(float& L, float& M, float& S, float X, float Y, float Z) { Mul(kCAT02, L, M, S, X, Y, Z); }
void ColorSpace::LMStoXYZ_CAT02(float& X, float& Y, float& Z, float L, float M, float S) { Mul(kCAT02Inv, X, Y, Z, L, M, S); }
void ColorSpace::XYZtoLMS_HPE(float& L, float& M, float& S, float X, float Y, float Z) { Mul(kHPE, L, M, S, X, Y, Z); }
void ColorSpace::LMStoXYZ_HPE(float& X, float& Y, float& Z, float L, float M, float S) { Mul(kHPEInv, X, Y, Z, L, M, S); }
void ColorSpace::sRGBlinToLMS_CAT02(float& L, float& M, float& S, float r, float g, float b) {
  Mul(kLinToLMS_CAT02.m, L, M, S, r, g, b);
}
void ColorSpace::sRGBlinToLMS_HPE(float& L, float& M, float& S, float r, float g, float b) {
  Mul(kLinToLMS_HPE.m, L, M, S, r, g, b);
}

void ColorSpace::sRGBtoLMS_CAT02(float& L, float& M, float& S, float r, float g, float b) {
  float rl, gl, bl;
  sRGBtoLinear(rl, gl, bl, r, g, b);
  sRGBlinToLMS_CAT02(L, M, S, rl, gl, bl);
}

void ColorSpace::sRGBtoLMS_HPE(float& L, float& M, float& S, float r, float g, float b) {
  float rl, gl, bl;
  sRGBtoLinear(rl, gl, bl, r, g, b);
  sRGBlinToLMS_HPE(L, M, S, rl, gl, bl);
}

// Follows the CIECAM02 formula for the luminance level adaptation factor. With the default of 200,
// la is 1000, k4 is practically 0 and the result is 0.1 * cbrt(1000) = 1; with 0 the result is 0.
float ColorSpace::LuminanceAdaptation(float bg_lum) {
  const float la = 5.0f * bg_lum;
  const float k = 1.0f / (la + 1.0f);
  const float k4 = k * k * k * k;
  const float k4m = 1.0f - k4;
  return 0.2f * k4 * la + 0.1f * k4m * k4m * std::cbrt(la);
}

// The value must not be negative, since pow with a fractional exponent then gives NaN. An input of
// 0 gives 0.1 and an input of 1 gives 4 / 28.13 + 0.1 = about 0.242, so the curve rises steeply
// near black and flattens after that.
float ColorSpace::ResponseCompression(float val) {
  const float p = std::pow(val, 0.42f);
  return 4.0f * p / (p + 27.13f) + 0.1f;
}

// Combines the compressed responses into weighted sums and takes the two contrasts as differences
// of those sums. Equal L, M and S give zero in both contrasts, apart from rounding: with 1, 1, 1,
// L_c and M_c are both about 0.93, and S_c and LM_c both about 0.19.
void ColorSpace::LMStoOpponents(float& L_c, float& M_c, float& S_c, float& LM_c, float& LvM, float& SvLM,
                                float& grey, float L, float M, float S) {
  const float lc = ResponseCompression(L);
  const float mc = ResponseCompression(M);
  const float sc = ResponseCompression(S);
  // The subtracted constants cancel the 0.1 that ResponseCompression returns for black: 0.1 + 0.1
  // * 0.0909 - 0.1091 = 0. The same holds for the other sums, so a change to that offset means
  // changing each constant here.
  L_c = 6.0f * (lc + sc * 0.09090909f - 0.109091f);
  M_c = 6.0f * (mc * 1.0909091f - 0.109091f);
  S_c = 6.0f * (sc * 0.22222222f - 0.0222222f);
  LM_c = 6.0f * ((lc + mc) * 0.11111111f - 0.0222222f);
  LvM = L_c - M_c;
  SvLM = S_c - LM_c;
  // Scaled so that L = M = S = 1 comes out at about 1: 2.316 * (3.05 * 0.2422 - 0.305) = 1.004.
  grey = 2.3159566f * (2.0f * lc + mc + 0.05f * sc - 0.305f);
}

void ColorSpace::sRGBtoOpponents(float& L_c, float& M_c, float& S_c, float& LM_c, float& LvM, float& SvLM,
                                 float& grey, float r, float g, float b) {
  float L, M, S;
  // With this matrix, linear RGB values from 0 to 1 never give a negative L, M or S, because its
  // combined coefficients are all non-negative; ResponseCompression depends on that.
  sRGBtoLMS_HPE(L, M, S, r, g, b);
  LMStoOpponents(L_c, M_c, S_c, LM_c, LvM, SvLM, grey, L, M, S);
}

bool ColorSpace::sRGBtoOpponents_GenLookup() {
  // Two levels are the least that work: the node spacing divides by n - 1, and AxisNodes needs two
  // different nodes on each axis.
  if (lookup_levels < 2) lookup_levels = 2;
  // Fast path without the lock. The acquire pairs with the release store below, so a thread that
  // sees the count also sees the filled table.
  if (lookup_built.load(std::memory_order_acquire) == lookup_levels) return false;
  std::lock_guard<std::mutex> lk(lookup_mtx);
  // Read once, so that the geometry, the node spacing and the published count all agree.
  const int n = lookup_levels;
  // Checked again because another thread may have built the table while this one waited. Relaxed
  // order is enough here, since the mutex already orders the two threads.
  if (lookup_built.load(std::memory_order_relaxed) == n) return false;
  srgb_to_oppo.SetGeom(4, N_OP_C, n, n, n);
  const float top = (float)(n - 1);
  float o[N_OP_C];
  for (int ib = 0; ib < n; ++ib)
    for (int ig = 0; ig < n; ++ig)
      for (int ir = 0; ir < n; ++ir) {
        // Node i stands for i / (n - 1), so the first node is exactly 0 and the last exactly 1.
        // The nodes are evenly spaced in gamma-encoded values, so a lookup needs no conversion to
        // linear first.
        sRGBtoOpponents(o[0], o[1], o[2], o[3], o[4], o[5], o[6], (float)ir / top, (float)ig / top, (float)ib / top);
        // Flat offset of a node with the component first, then R, G and B. With 64 levels one step
        // in R is 7 floats, in G 448 and in B 28,672. The lookup uses the same formula, and the
        // two must stay alike.
        float* dst = srgb_to_oppo.el + N_OP_C * (ir + n * (ig + n * ib));
        for (int c = 0; c < N_OP_C; ++c) dst[c] = o[c];
      }
  lookup_levels_m1 = n - 1;
  // Has to come last: once the count is visible, other threads read the table without the lock.
  lookup_built.store(n, std::memory_order_release);
  return true;
}

namespace {
// the two nodes of one axis and the weight on each
inline void AxisNodes(float v, int top, int& n0, int& n1, float& w0, float& w1) {
  // Written as a negated test because every comparison with NaN is false, so NaN ends up as 0 here
  // instead of reaching the cast to int.
  if (!(v > 0.0f)) v = 0.0f;   // NaN too
  if (v > 1.0f) v = 1.0f;
  const float s = (float)top * v;
  const int lo = (int)std::floor(s);
  const int hi = (int)std::ceil(s);
  // The two nodes are always neighbours within 0..top and the weights add up to 1. With top = 63,
  // v = 0.5 gives s = 31.5, so nodes 31 and 32 get 0.5 each; v = 1 gives nodes 62 and 63 with
  // weights 0 and 1, which avoids a node 64.
  if (lo >= top) { n0 = top - 1; n1 = top; w0 = 0.0f; w1 = 1.0f; }
  else if (lo == hi) { n0 = lo; n1 = lo + 1; w0 = 1.0f; w1 = 0.0f; }
  else { n0 = lo; n1 = hi; w1 = s - (float)lo; w0 = 1.0f - w1; }
}
}  // namespace

void ColorSpace::sRGBtoOpponents_lkup(float& L_c, float& M_c, float& S_c, float& LM_c, float& LvM, float& SvLM,
                                      float& grey, float r, float g, float b) {
  // Builds only when there is no table at all; a changed lookup_levels is not noticed here.
  if (lookup_built.load(std::memory_order_acquire) == 0) sRGBtoOpponents_GenLookup();
  // The size comes from the table itself, because lookup_levels may have been changed since it was
  // built.
  const int n = srgb_to_oppo.dim(1);
  const int top = n - 1;
  int r0, r1, g0, g1, b0, b1;
  float wr0, wr1, wg0, wg1, wb0, wb1;
  AxisNodes(r, top, r0, r1, wr0, wr1);
  AxisNodes(g, top, g0, g1, wg0, wg1);
  AxisNodes(b, top, b0, b1, wb0, wb1);
  float o[ColorSpace::N_OP_C] = {0, 0, 0, 0, 0, 0, 0};
  const int ri[2] = {r0, r1}, gi[2] = {g0, g1}, bi[2] = {b0, b1};
  const float wr[2] = {wr0, wr1}, wg[2] = {wg0, wg1}, wb[2] = {wb0, wb1};
  // Trilinear interpolation over the eight corners of the cell around the colour. The weights add
  // up to 1: in the middle of a cell each corner counts 0.125, and exactly on a node one corner
  // counts 1, which returns the stored value.
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        const float w = wr[i] * wg[j] * wb[k];
        const float* src = srgb_to_oppo.el + N_OP_C * (ri[i] + n * (gi[j] + n * bi[k]));
        for (int c = 0; c < N_OP_C; ++c) o[c] += w * src[c];
      }
  L_c = o[0]; M_c = o[1]; S_c = o[2]; LM_c = o[3]; LvM = o[4]; SvLM = o[5]; grey = o[6];
}

namespace {
bool CheckRGB(const float_Matrix& img, const char* fun) {
  // More than three planes are accepted, and the callers read just the first three. Empty images
  // are refused. Convert3 uses this check for XYZ input as well.
  if (img.dims() == 3 && img.dim(2) >= 3 && img.dim(0) > 0 && img.dim(1) > 0) return true;
  taMisc::Error(taString("ColorSpace::") + fun, "image must have 3 dims: x, y, and at least 3 colors -- has geometry",
                img.geom.ToString());
  return false;
}
}  // namespace

bool ColorSpace::sRGBtoGreyFastImg(float_Matrix& grey_img, const float_Matrix& srgb_img) {
  if (!CheckRGB(srgb_img, "sRGBtoGreyFastImg")) return false;
  // x varies fastest, then y, then colour, so each colour is one block of w * h floats and the
  // next plane starts pl further on.
  const int w = srgb_img.dim(0), h = srgb_img.dim(1), pl = w * h;
  if (grey_img.dims() != 2 || grey_img.dim(0) != w || grey_img.dim(1) != h) grey_img.SetGeom(2, w, h);
  const float* rp = srgb_img.el;
  const float* gp = rp + pl;
  const float* bp = gp + pl;
  float* out = grey_img.el;
  // A plain mean of the gamma-encoded values, not a luminance: 0.3, 0.6 and 0.9 give 0.6.
  for (int i = 0; i < pl; ++i) out[i] = (rp[i] + gp[i] + bp[i]) * 0.33333334f;
  return true;
}

namespace {
// a per-pixel conversion of three planes into three planes
bool Convert3(float_Matrix& out, const float_Matrix& in, void (*fn)(float&, float&, float&, float, float, float),
              const char* name) {
  if (!CheckRGB(in, name)) return false;
  const int w = in.dim(0), h = in.dim(1);
  // The output gets three planes however many the input has.
  out.SetGeom(3, w, h, 3);
  // fn writes straight into the output image through its references, while the input pixel is
  // passed by value and so is read before the first write.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      fn(out.FastEl3d(x, y, 0), out.FastEl3d(x, y, 1), out.FastEl3d(x, y, 2), in.FastEl3d(x, y, 0),
         in.FastEl3d(x, y, 1), in.FastEl3d(x, y, 2));
  return true;
}
}  // namespace

bool ColorSpace::sRGBtoXYZImg(float_Matrix& xyz_img, const float_Matrix& srgb_img) {
  return Convert3(xyz_img, srgb_img, &ColorSpace::sRGBtoXYZ, "sRGBtoXYZImg");
}

bool ColorSpace::XYZtosRGBImg(float_Matrix& srgb_img, const float_Matrix& xyz_img) {
  return Convert3(srgb_img, xyz_img, &ColorSpace::XYZtosRGB, "XYZtosRGBImg");
}

bool ColorSpace::sRGBtoOpponentsImg(float_Matrix& opp_img, const float_Matrix& srgb_img) {
  if (!CheckRGB(srgb_img, "sRGBtoOpponentsImg")) return false;
  // Called before the loop because this call, unlike the lookup itself, also rebuilds a table
  // whose size differs from lookup_levels.
  sRGBtoOpponents_GenLookup();
  const int w = srgb_img.dim(0), h = srgb_img.dim(1), pl = w * h;
  if (opp_img.dims() != 3 || opp_img.dim(0) != w || opp_img.dim(1) != h || opp_img.dim(2) != N_OP_C)
    opp_img.SetGeom(3, w, h, (int)N_OP_C);
  const float* rp = srgb_img.el;
  const float* gp = rp + pl;
  const float* bp = gp + pl;
  float* o = opp_img.el;
  // Read once, so a whole image is converted in the same way even if the switch changes meanwhile.
  const bool lk = use_lookup;
  for (int i = 0; i < pl; ++i) {
    // Component c of pixel i is at i + c * pl; for 640 x 480, pl is 307,200 and grey starts at
    // 1,843,200. The branches differ for input outside 0..1: the lookup clamps it, the direct
    // conversion does not.
    if (lk)
      sRGBtoOpponents_lkup(o[i], o[i + pl], o[i + 2 * pl], o[i + 3 * pl], o[i + 4 * pl], o[i + 5 * pl],
                           o[i + 6 * pl], rp[i], gp[i], bp[i]);
    else
      sRGBtoOpponents(o[i], o[i + pl], o[i + 2 * pl], o[i + 3 * pl], o[i + 4 * pl], o[i + 5 * pl], o[i + 6 * pl],
                      rp[i], gp[i], bp[i]);
  }
  return true;
}

bool ColorSpace::RenderColorChecker_sRGB(float_Matrix& img, int width, int height) {
  static const unsigned char patches[24][3] = {
      {115, 82, 68},   {194, 150, 130}, {98, 122, 157},  {87, 108, 67},   {133, 128, 177}, {103, 189, 170},
      {214, 126, 44},  {80, 91, 166},   {193, 90, 99},   {94, 60, 108},   {157, 188, 64},  {224, 163, 46},
      {56, 61, 150},   {70, 148, 73},   {175, 54, 60},   {231, 199, 31},  {187, 86, 149},  {8, 133, 161},
      {255, 255, 255}, {200, 200, 200}, {160, 160, 160}, {122, 122, 121}, {85, 85, 85},    {52, 52, 52}};
  if (width < 0 || height < 0) {
    taMisc::Error("ColorSpace::RenderColorChecker_sRGB", "width and height must not be negative");
    return false;
  }
  img.SetGeom(3, width, height, 3);
  img.InitVals(0.0f);
  // A 16-pixel margin on each side is taken off before dividing into 6 by 4 cells. 640 x 480 gives
  // cells of 608 / 6 = 101 by 448 / 4 = 112 pixels.
  const int cw = (width - 32) / 6, ch = (height - 32) / 4;
  // Too small for any cell: the image stays black and this counts as success. The divisions by cw
  // and ch below rely on this exit.
  if (cw <= 0 || ch <= 0) return true;
  for (int y = 16; y < height - 16; ++y) {
    const int cy = (y - 16) / ch;
    const int oy = y - 16 - cy * ch;
    for (int x = 16; x < width - 16; ++x) {
      const int cx = (x - 16) / cw;
      const int ox = x - 16 - cx * cw;
      // The first 9 pixels of each cell stay black as grid lines, leaving patches of 92 x 103 at
      // the default size. The cx test drops the columns left over by the integer division: at
      // width 640, x = 622 gives 606 / 101 = 6, which is past the last patch.
      if (ox <= 8 || oy <= 8 || cx >= 6 || cy >= 4) continue;
      // Rows are taken in reverse, so the first row of the table is drawn at the highest y.
      const unsigned char* p = patches[(3 - cy) * 6 + cx];
      for (int c = 0; c < 3; ++c) img.FastEl3d(x, y, c) = (float)p[c] / 255.0f;
    }
  }
  return true;
}
