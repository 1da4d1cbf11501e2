#pragma once
// taImageProc: static operations on images held in float matrices.
//
// Images: a greyscale image is [x][y]; a colour image is [x][y][c] with channels r, g, b and
// optionally a (at most four). x is the fastest index and each channel is one contiguous
// width x height plane; pixel (0, 0) is the lower-left corner, y grows upward; values 0..1,
// alpha 1 is opaque. Outputs are reshaped to the input's geometry unless stated otherwise;
// pixels an operation does not write keep what the reshape left in them.
//
// Every operation returns true when it ran, or false after a report when it refused its
// input, leaving its outputs unchanged. Matrices that are not 2-D or 3-D, empty ones and
// ones with more than four channels are refused with a message naming the operation.
// No operation keeps state between calls except the window kernel of the window
// sampling, which is kept per thread.

#include "taNBase.h"
#include "float_Matrix.h"
#include "taVector2i.h"
#include "taVector2f.h"

class int_Matrix;

class taImageProc : public taNBase {
 public:
  enum EdgeMode {
    CLIP = 0,     // just hard clip edges, nothing fancy
    BORDER = 1,   // render/preserve a 1 pixel border around everything
    WRAP = 2,     // wrap the image around to the other side: no edges!
  };

  // --- geometry and borders
  static bool GetBorderColor_float(float_Matrix& img_data, float& r, float& g, float& b, float& a, bool median = false);
  static bool GetBorderColor_float_rgb(float_Matrix& img_data, float& r, float& g, float& b, float& a, bool median = false);
  static bool GetBorderColor_float_grey(float_Matrix& img_data, float& grey, bool median = false);
  static bool RenderBorder_float(float_Matrix& img_data);
  static bool TranslateImagePix_float(float_Matrix& xlated_img, float_Matrix& orig_img, int move_x, int move_y,
                                      EdgeMode edge = BORDER);
  static bool TranslateImage_float(float_Matrix& xlated_img, float_Matrix& orig_img, float move_x, float move_y,
                                   EdgeMode edge = BORDER);
  static void GetWeightedPixels_float(float coordinate, int size, int* pixels, float* weights);
  static bool RotateImage_float(float_Matrix& rotated_img, float_Matrix& orig_img, float rotation, EdgeMode edge = BORDER);
  static bool ScaleImage_float(float_Matrix& scaled_img, float_Matrix& orig_img, float scale, EdgeMode edge = BORDER);
  static bool CropImage_float(float_Matrix& crop_img, float_Matrix& orig_img, int crop_width, int crop_height,
                              EdgeMode edge = BORDER, bool random_origin = false);
  static bool TransformImage_float(float_Matrix& xformed_img, float_Matrix& orig_img, float move_x = 0.0f,
                                   float move_y = 0.0f, float rotate = 0.0f, float scale = 1.0f, int crop_width = -1,
                                   int crop_height = -1, EdgeMode edge = BORDER);
  static bool SampleImageWindow_float(float_Matrix& out_img, float_Matrix& in_img, int win_width = 320,
                                      int win_height = 320, float ctr_x = 0.5f, float ctr_y = 0.5f,
                                      float rotate = 0.0f, float scale = 1.0f, EdgeMode edge = BORDER);
  // the inner loops of the window sampling (kernel: (2 half + 1)^2, x fastest)
  static bool SampleImageWindow_float_clip_mono(float_Matrix& out_img, float_Matrix& in_img, float_Matrix& kern,
                                                const taVector2i& win_size, const taVector2i& img_size,
                                                const taVector2f& win_ctr, const taVector2f& img_ctr, int half,
                                                float rotate, float scale, EdgeMode edge);
  static bool SampleImageWindow_float_clip_rgb(float_Matrix& out_img, float_Matrix& in_img, float_Matrix& kern,
                                               const taVector2i& win_size, const taVector2i& img_size,
                                               const taVector2f& win_ctr, const taVector2f& img_ctr, int half,
                                               float rotate, float scale, EdgeMode edge);
  static bool SampleImageWindow_float_wrap_mono(float_Matrix& out_img, float_Matrix& in_img, float_Matrix& kern,
                                                const taVector2i& win_size, const taVector2i& img_size,
                                                const taVector2f& win_ctr, const taVector2f& img_ctr, int half,
                                                float rotate, float scale);
  static bool SampleImageWindow_float_wrap_rgb(float_Matrix& out_img, float_Matrix& in_img, float_Matrix& kern,
                                               const taVector2i& win_size, const taVector2i& img_size,
                                               const taVector2f& win_ctr, const taVector2f& img_ctr, int half,
                                               float rotate, float scale);

  // --- borders, fills, conversions and composition
  static bool FadeEdgesToBorder_float(float_Matrix& img_data, int fade_width = 8);
  static bool RenderOccluderBorderColor_float(float_Matrix& img_data, float llx, float lly, float urx, float ury);
  static bool RenderFill(float_Matrix& img_data, float r, float g, float b, float a);
  static bool RGBToGrey(float_Matrix& grey_data, const float_Matrix& rgb_data);
  static bool GreyToRGB(float_Matrix& rgb_data, const float_Matrix& grey_data, bool alpha = false);
  static bool FlipY(float_Matrix& img1);
  static bool ReplaceColor(float_Matrix& img, float oc_r, float oc_g, float oc_b, float oc_a, float nc_r, float nc_g,
                           float nc_b, float nc_a, float tol = 0.01f, bool repl_nonmatch = false);
  static bool AdjustContrast(float_Matrix& img, float new_contrast, float bg_color = -1.0f);
  static bool CompositeImages(float_Matrix& img1, float_Matrix& img2);
  static bool CompositePartialImages(float_Matrix& img1, int x, int y, float_Matrix& img2);
  static bool CompositeAndCenterImage(float_Matrix& img1, float_Matrix& img2);
  static bool OverlayImages(float_Matrix& img1, float_Matrix& img2);

  // --- filters and noise (random positions from the calling thread's generator, x first)
  // a normalised Gaussian over the kernel's width n (the kernel made n x n by the caller)
  static bool SetGaussianKernel(float_Matrix* kernel, float sigma);
  // square equal-weighting blur of a greyscale image; edge pixels are the mean of the pixels
  // the window covers
  static bool Blur(float_Matrix& img, int kernel_size);
  // values outside the ellipse of radius_pct are attenuated by r^2 / d^2, then rescaled to 1
  static bool AttentionFilter(float_Matrix& mat, float radius_pct);
  // occludes with randomly placed blobs (uniform circles with Gaussian edges) of the border
  // colour or of the local average
  static bool BlobBlurOcclude(float_Matrix& img, float pct_occlude, float circ_radius = 0.05f, float gauss_sig = 0.05f,
                              EdgeMode edge = BORDER, bool use_border_clr = true);
  // shows the image only through randomly placed Gaussian bubbles, over foreground (default
  // the border colour); every plane is masked; bubble_coords gets the centres, 2 x n
  static bool BubbleMask(float_Matrix& img, int n_bubbles, float bubble_sig = 0.05f, float_Matrix* foreground = nullptr,
                         int_Matrix* bubble_coords = nullptr);

  // the window kernel of scaling and window sampling for half-width h: (2R+1)^2, sum 1
  static int MakeWindowKernel(float_Matrix& kern, float h);
  // false (after a report naming op) unless img is a non-empty 2-D image or a 3-D one with 1..4 channels
  static bool CheckImage(const float_Matrix& img, const char* op);

  TA_BASEFUNS(taImageProc, taNBase);
 public:
  void Copy_(const taImageProc&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
