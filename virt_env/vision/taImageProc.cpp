/*
 * Processes float images held as separate channel planes, so that channel c of pixel (x, y) lies
 * at x + y * w + c * w * h. The first part registers the operations for scripts through wrappers;
 * the rest implements them. An operation typically validates its input with CheckImage, shapes its
 * output, then walks the output pixels and works back to the source position of each. Whole-pixel
 * source positions go through one edge rule, EdgePix, while interpolated ones are clamped to the
 * image. Under BORDER an off-image read takes the nearest edge pixel, so the combined operations
 * paint a uniform border first. Some operations therefore also change their input image.
 */
#include "taImageProc.h"
#include "int_Matrix.h"
#include "MTRnd.h"
#include "taMath_float.h"
#include "taMisc.h"
#include "TypeRegRef.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// scripts pass matrices by pointer
bool NoNull(bool ok, const char* op) {
  // Returns the test result so that the wrappers can put it left of &&: a null pointer is
  // reported, the wrapper returns false, and the dereference on the right is not reached.
  if (!ok) taMisc::Error(taString("taImageProc::") + op, "an image argument is NULL");
  return ok;
}
}  // namespace

TA_TYPE_REG(taImageProc, taNBase,
            "basic image processing operations; images are either rgb = 3 dimensional matrix with 3rd dim = 3 or "
            "greyscale (2 dim matrix)",
            "STEM_BASE CAT_Image") {
  reg.Enum<taImageProc::EdgeMode>("EdgeMode", {
      {"CLIP", 0, "just hard clip edges, nothing fancy"},
      {"BORDER", 1, "render/preserve a 1 pixel border around everything"},
      {"WRAP", 2, "wrap the image around to the other side: no edges!"},
  });
  // The implementations take references, so the wrapper dereferences here, after NoNull has
  // passed. A new wrapper needs the same order, with each pointer it dereferences included in the
  // test.
  reg.StaticMethod(+[](float_Matrix* img_data) { return NoNull(img_data, "RenderBorder_float") && taImageProc::RenderBorder_float(*img_data); }, "RenderBorder_float", "CAT_Render",
                   "make a uniform border 1 pixel wide around image, containing average value for that border region "
                   "in original image: this value is what gets filled in when image is translated 'off screen'",
                   {"img_data"});
  reg.StaticMethod(+[](float_Matrix* xlated_img, float_Matrix* orig_img, int move_x, int move_y, taImageProc::EdgeMode edge) { return NoNull(xlated_img && orig_img, "TranslateImagePix_float") && taImageProc::TranslateImagePix_float(*xlated_img, *orig_img, move_x, move_y, edge); }, "TranslateImagePix_float", "CAT_Transform MENU_BUTTON",
                   "move (translate) image by given number of pixels", {"xlated_img", "orig_img", "move_x", "move_y", "edge"},
                   {"", "", "", "", "BORDER"});
  reg.StaticMethod(+[](float_Matrix* xlated_img, float_Matrix* orig_img, float move_x, float move_y, taImageProc::EdgeMode edge) { return NoNull(xlated_img && orig_img, "TranslateImage_float") && taImageProc::TranslateImage_float(*xlated_img, *orig_img, move_x, move_y, edge); }, "TranslateImage_float", "CAT_Transform MENU_BUTTON",
                   "move (translate) image by normalized move_x, move_y factors: 1 = center of image moves to "
                   "right/top edge, -1 center moves to bottom/left",
                   {"xlated_img", "orig_img", "move_x", "move_y", "edge"}, {"", "", "", "", "BORDER"});
  reg.StaticMethod(+[](float_Matrix* rotated_img, float_Matrix* orig_img, float rotation, taImageProc::EdgeMode edge) { return NoNull(rotated_img && orig_img, "RotateImage_float") && taImageProc::RotateImage_float(*rotated_img, *orig_img, rotation, edge); }, "RotateImage_float", "CAT_Transform MENU_BUTTON",
                   "rotate the image: rotation = normalized 0-1 = 0-360 degrees",
                   {"rotated_img", "orig_img", "rotation", "edge"}, {"", "", "", "BORDER"});
  reg.StaticMethod(+[](float_Matrix* scaled_img, float_Matrix* orig_img, float scale, taImageProc::EdgeMode edge) { return NoNull(scaled_img && orig_img, "ScaleImage_float") && taImageProc::ScaleImage_float(*scaled_img, *orig_img, scale, edge); }, "ScaleImage_float", "CAT_Transform MENU_BUTTON",
                   "scale the image by given normalized scaling factor", {"scaled_img", "orig_img", "scale", "edge"},
                   {"", "", "", "BORDER"});
  reg.StaticMethod(+[](float_Matrix* crop_img, float_Matrix* orig_img, int crop_width, int crop_height, taImageProc::EdgeMode edge, bool random_origin) { return NoNull(crop_img && orig_img, "CropImage_float") && taImageProc::CropImage_float(*crop_img, *orig_img, crop_width, crop_height, edge, random_origin); }, "CropImage_float", "CAT_Transform MENU_BUTTON",
                   "crop image to given size (-1 = use original image size), centered if random_origin == false; "
                   "border color of original image is used to fill in missing values",
                   {"crop_img", "orig_img", "crop_width", "crop_height", "edge", "random_origin"},
                   {"", "", "", "", "BORDER", "false"});
  reg.StaticMethod(+[](float_Matrix* xformed_img, float_Matrix* orig_img, float move_x, float move_y, float rotate, float scale, int crop_width, int crop_height, taImageProc::EdgeMode edge) { return NoNull(xformed_img && orig_img, "TransformImage_float") && taImageProc::TransformImage_float(*xformed_img, *orig_img, move_x, move_y, rotate, scale, crop_width, crop_height, edge); }, "TransformImage_float", "CAT_Transform MENU_BUTTON",
                   "apply a translation, rotation, scaling and cropping, in that order",
                   {"xformed_img", "orig_img", "move_x", "move_y", "rotate", "scale", "crop_width", "crop_height", "edge"},
                   {"", "", "0.0", "0.0", "0.0", "1.0", "-1", "-1", "BORDER"});
  reg.StaticMethod(+[](float_Matrix* out_img, float_Matrix* in_img, int win_width, int win_height, float ctr_x, float ctr_y, float rotate, float scale, taImageProc::EdgeMode edge) { return NoNull(out_img && in_img, "SampleImageWindow_float") && taImageProc::SampleImageWindow_float(*out_img, *in_img, win_width, win_height, ctr_x, ctr_y, rotate, scale, edge); }, "SampleImageWindow_float", "CAT_Transform MENU_BUTTON",
                   "Sample a window of given width and height centered on given normalized coordinate location in "
                   "input image, with scaling and rotation (in normalized 0-1 units) as specified",
                   {"out_img", "in_img", "win_width", "win_height", "ctr_x", "ctr_y", "rotate", "scale", "edge"},
                   {"", "", "320", "320", "0.5", "0.5", "0.0", "1.0", "BORDER"});
  reg.StaticMethod(+[](float_Matrix* img_data, int fade_width) { return NoNull(img_data, "FadeEdgesToBorder_float") && taImageProc::FadeEdgesToBorder_float(*img_data, fade_width); }, "FadeEdgesToBorder_float", "CAT_Render",
                   "fade edges of image uniformly to the border color, over fade_width pixels",
                   {"img_data", "fade_width"}, {"", "8"});
  reg.StaticMethod(+[](float_Matrix* img_data, float llx, float lly, float urx, float ury) { return NoNull(img_data, "RenderOccluderBorderColor_float") && taImageProc::RenderOccluderBorderColor_float(*img_data, llx, lly, urx, ury); }, "RenderOccluderBorderColor_float", "CAT_Render",
                   "render an occluder rectangle of given normalized size (ll = lower left corner (0,0 = farthest ll), "
                   "ur = upper right (1,1 = farthest ur) using the border color",
                   {"img_data", "llx", "lly", "urx", "ury"});
  // The results come back through float references, so these three are registered by method
  // address with RegRefStaticMethod instead of through a pointer-taking lambda.
  RegRefStaticMethod(reg, &taImageProc::GetBorderColor_float, "GetBorderColor_float", "CAT_Render",
                     "get the average color around a 1 pixel border region of the image -- if median, then uses the median value across the border pixels (greyscale images give r = g = b, a = 1)",
                     {"img_data", "r", "g", "b", "a", "median"}, {"false"});
  RegRefStaticMethod(reg, &taImageProc::GetBorderColor_float_rgb, "GetBorderColor_float_rgb", "CAT_Render",
                     "get the average color around a 1 pixel border region of an rgb(a) image -- if median, then uses the median value across the border pixels",
                     {"img_data", "r", "g", "b", "a", "median"}, {"false"});
  RegRefStaticMethod(reg, &taImageProc::GetBorderColor_float_grey, "GetBorderColor_float_grey", "CAT_Render",
                     "get the average grey value around a 1 pixel border region of a greyscale image -- if median, then uses the median value across the border pixels",
                     {"img_data", "grey", "median"}, {"false"});
  reg.StaticMethod(+[](float_Matrix* img_data, float r, float g, float b, float a) { return NoNull(img_data, "RenderFill") && taImageProc::RenderFill(*img_data, r, g, b, a); }, "RenderFill", "CAT_Render", "render a 'blank' image at a specified color",
                   {"img_data", "r", "g", "b", "a"});
  reg.StaticMethod(+[](float_Matrix* grey_data, float_Matrix* rgb_data) { return NoNull(grey_data && rgb_data, "RGBToGrey") && taImageProc::RGBToGrey(*grey_data, *rgb_data); }, "RGBToGrey", "CAT_Convert", "convert an rgb image to greyscale",
                   {"grey_data", "rgb_data"});
  reg.StaticMethod(+[](float_Matrix* rgb_data, float_Matrix* grey_data, bool alpha) { return NoNull(rgb_data && grey_data, "GreyToRGB") && taImageProc::GreyToRGB(*rgb_data, *grey_data, alpha); }, "GreyToRGB", "CAT_Convert", "convert a greyscale image to rgb(a)",
                   {"rgb_data", "grey_data", "alpha"}, {"", "", "false"});
  reg.StaticMethod(+[](float_Matrix* img1) { return NoNull(img1, "FlipY") && taImageProc::FlipY(*img1); }, "FlipY", "CAT_ImageProc MENU_BUTTON",
                   "flip the image upside down: the system has (0,0) at the lower left, while many images have it at "
                   "the top left",
                   {"img1"});
  reg.StaticMethod(+[](float_Matrix* img, float oc_r, float oc_g, float oc_b, float oc_a, float nc_r, float nc_g, float nc_b, float nc_a, float tol, bool repl_nonmatch) { return NoNull(img, "ReplaceColor") && taImageProc::ReplaceColor(*img, oc_r, oc_g, oc_b, oc_a, nc_r, nc_g, nc_b, nc_a, tol, repl_nonmatch); }, "ReplaceColor", "CAT_Noise MENU_BUTTON",
                   "replace original image color (oc) with a new image color (nc) -- matching of original color uses "
                   "given tolerance applied around each of the rgb values -- only the r value is used for greyscale -- "
                   "if repl_nonmatch is set, then colors that do NOT match the oc color are replaced with new color (can "
                   "be useful for creating a mask of an object against a uniform background)",
                   {"img", "oc_r", "oc_g", "oc_b", "oc_a", "nc_r", "nc_g", "nc_b", "nc_a", "tol", "repl_nonmatch"},
                   {"", "", "", "", "", "", "", "", "", "0.01", "false"});
  reg.StaticMethod(+[](float_Matrix* img, float new_contrast, float bg_color) { return NoNull(img, "AdjustContrast") && taImageProc::AdjustContrast(*img, new_contrast, bg_color); }, "AdjustContrast", "CAT_ImageProc MENU_BUTTON",
                   "Adjust the contrast of the image (in place -- affects the img matrix itself) using new_contrast as "
                   "a scalar. Holds background color constant at passed in value or if not specified, checks border. "
                   "new_contrast is a scalar in range [0 1] and bg_color is an integer in range [0 1]",
                   {"img", "new_contrast", "bg_color"}, {"", "", "-1.0"});
  reg.StaticMethod(+[](float_Matrix* img1, float_Matrix* img2) { return NoNull(img1 && img2, "CompositeImages") && taImageProc::CompositeImages(*img1, *img2); }, "CompositeImages", "CAT_ImageProc MENU_BUTTON",
                   "alpha-composite img2 under rgba img1. Operation is done in place on img1", {"img1", "img2"});
  reg.StaticMethod(+[](float_Matrix* img1, int x, int y, float_Matrix* img2) { return NoNull(img1 && img2, "CompositePartialImages") && taImageProc::CompositePartialImages(*img1, x, y, *img2); }, "CompositePartialImages", "CAT_ImageProc MENU_BUTTON",
                   "alpha-composite img2 onto img1 at offset x, y. Operation is done in place on img1",
                   {"img1", "x", "y", "img2"});
  reg.StaticMethod(+[](float_Matrix* img1, float_Matrix* img2) { return NoNull(img1 && img2, "CompositeAndCenterImage") && taImageProc::CompositeAndCenterImage(*img1, *img2); }, "CompositeAndCenterImage", "CAT_ImageProc",
                   "alpha-composite img2 onto the centre of img1. Operation is done in place on img1", {"img1", "img2"});
  reg.StaticMethod(+[](float_Matrix* img1, float_Matrix* img2) { return NoNull(img1 && img2, "OverlayImages") && taImageProc::OverlayImages(*img1, *img2); }, "OverlayImages", "CAT_ImageProc MENU_BUTTON",
                   "overlay img2 onto img1. if img2 is smaller than img1, then overlay is done on the center of img1. "
                   "both images should have the same number of dims (i.e., both grayscale or both rgb)",
                   {"img1", "img2"});
  // The pointer itself is passed on without NoNull, because SetGaussianKernel takes a pointer and
  // not a reference.
  reg.StaticMethod(+[](float_Matrix* kernel, float sigma) { return taImageProc::SetGaussianKernel(kernel, sigma); },
                   "SetGaussianKernel", "",
                   "'new' the matrix before passing to this method - a larger sigma creates a flatter gaussian",
                   {"kernel", "sigma"});
  reg.StaticMethod(+[](float_Matrix* img, int kernel_size) { return NoNull(img, "Blur") && taImageProc::Blur(*img, kernel_size); },
                   "Blur", "CAT_Noise MENU_BUTTON MENU_ON_Noise",
                   "apply a square equal-weighting blurring kernel to the image", {"img", "kernel_size"});
  reg.StaticMethod(+[](float_Matrix* mat, float radius_pct) { return NoNull(mat, "AttentionFilter") && taImageProc::AttentionFilter(*mat, radius_pct); },
                   "AttentionFilter", "CAT_Filter MENU_BUTTON MENU_ON_Filter",
                   "apply an 'attentional' filter to the matrix data: outside of radius, values are attenuated in "
                   "proportion of squared distance outside of radius (r_sq / dist_sq) -- radius_pct is normalized "
                   "proportion of maximum half-size of image (e.g., 1 = attention bubble extends to furthest edge of "
                   "image; only corners are attenuated)",
                   {"mat", "radius_pct"});
  reg.StaticMethod(+[](float_Matrix* img, float pct_occlude, float circ_radius, float gauss_sig, taImageProc::EdgeMode edge, bool use_border_clr) {
                     return NoNull(img, "BlobBlurOcclude") && taImageProc::BlobBlurOcclude(*img, pct_occlude, circ_radius, gauss_sig, edge, use_border_clr); },
                   "BlobBlurOcclude", "CAT_Noise MENU_BUTTON MENU_ON_Noise",
                   "occlude the image (in place) by blurring gaussian blobs into it -- blobs are uniform circles with "
                   "gaussian blurred edges -- radius and gaussian sigma are in image width normalized units (e.g., "
                   ".05 = 5% of the image width) -- blob colour is the 1 pixel border colour when use_border_clr is "
                   "set, else a gaussian-weighted local average",
                   {"img", "pct_occlude", "circ_radius", "gauss_sig", "edge", "use_border_clr"},
                   {"", "", "0.05", "0.05", "BORDER", "true"});
  // Only img is tested here, since it is the only one dereferenced. foreground and bubble_coords
  // default to NULL and travel on as pointers.
  reg.StaticMethod(+[](float_Matrix* img, int n_bubbles, float bubble_sig, float_Matrix* foreground, int_Matrix* bubble_coords) {
                     return NoNull(img, "BubbleMask") && taImageProc::BubbleMask(*img, n_bubbles, bubble_sig, foreground, bubble_coords); },
                   "BubbleMask", "CAT_Noise MENU_BUTTON MENU_ON_Noise",
                   "create a bubble mask on the image: the inverse of BlobBlurOcclude -- a mask of gaussian bubbles "
                   "through which the image is let through, over foreground (default: the border colour) -- saves "
                   "the bubble centres into bubble_coords as x, y by n_bubbles",
                   {"img", "n_bubbles", "bubble_sig", "foreground", "bubble_coords"}, {"", "", "0.05", "NULL", "NULL"});
}

namespace {
// Width and Height give 0 when the dimension is absent, which lets size comparisons run on a
// matrix that CheckImage has not seen yet.
inline int Width(const float_Matrix& m) { return m.dims() > 0 ? m.dim(0) : 0; }
inline int Height(const float_Matrix& m) { return m.dims() > 1 ? m.dim(1) : 0; }
// Anything that is not 3-D counts as one channel, so the same per-plane loops serve greyscale and
// colour.
inline int Chans(const float_Matrix& m) { return m.dims() == 3 ? m.dim(2) : 1; }

// the edge rule on integer coordinates: false when the pixel is to be skipped (CLIP)
inline bool EdgePix(int& x, int& y, int w, int h, taImageProc::EdgeMode edge) {
  // In C++ the remainder keeps the sign of the dividend, so a negative result needs one more w or
  // h: with w = 10, x = -1 gives -1 and then 9, and x = 23 gives 3. The divisions need w and h
  // above 0, which CheckImage ensures for the callers.
  if (edge == taImageProc::WRAP) {
    x %= w; if (x < 0) x += w;
    y %= h; if (y < 0) y += h;
    return true;
  }
  // Outside WRAP the coordinates are pulled to the nearest edge pixel in both axes. BORDER then
  // uses that pixel, which holds the border colour if RenderBorder_float ran before; CLIP gets
  // false, although x and y have been changed by then too.
  bool clipped = false;
  if (x < 0) { x = 0; clipped = true; } else if (x >= w) { x = w - 1; clipped = true; }
  if (y < 0) { y = 0; clipped = true; } else if (y >= h) { y = h - 1; clipped = true; }
  return !(clipped && edge == taImageProc::CLIP);
}

// output geometry of an operation: 2-D for a greyscale input, 3-D with the input's channels
// false (reported by SetGeom) when the output does not fit in memory
bool ShapeLike(float_Matrix& out, const float_Matrix& in, int w, int h) {
  // A 3-D input with a single channel stays 3-D; the number of dimensions is kept as well as the
  // number of channels.
  if (in.dims() == 3) return out.SetGeom(3, w, h, in.dim(2));
  return out.SetGeom(2, w, h);
}

// Averages the four side means, so each side counts a quarter whatever its length, and a corner
// pixel enters two sides. For a 4 x 2 plane whose left column is 1 and the rest 0, the sides give
// 0.25, 0.25, 1 and 0, and the result is 0.375. Both w and h must be above 0.
float BorderMean(const float* p, int w, int h) {
  double bot = 0, top = 0, lft = 0, rgt = 0;
  for (int x = 0; x < w; ++x) { bot += p[x]; top += p[x + (h - 1) * w]; }
  for (int y = 0; y < h; ++y) { lft += p[y * w]; rgt += p[w - 1 + y * w]; }
  return 0.25f * ((float)(bot / w) + (float)(top / w) + (float)(lft / h) + (float)(rgt / h));
}

// Gathers 2w + 2h values with the corners in twice. The count is even, so index size / 2 picks the
// upper of the two middle values instead of averaging them: for a 3 x 3 plane that is the seventh
// smallest of 12.
float BorderMedian(const float* p, int w, int h) {
  std::vector<float> v;
  v.reserve(2 * w + 2 * h);
  for (int x = 0; x < w; ++x) { v.push_back(p[x + (h - 1) * w]); v.push_back(p[x]); }
  for (int y = 0; y < h; ++y) { v.push_back(p[w - 1 + y * w]); v.push_back(p[y * w]); }
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The mean must be taken before the first write, as the loops overwrite the very pixels it is made
// from. The row loop has already set the corners, so the column loop runs from 1 to h - 2.
void RenderBorderPlane(float* p, int w, int h) {
  const float v = BorderMean(p, w, h);
  for (int x = 0; x < w; ++x) { p[x] = v; p[x + (h - 1) * w] = v; }
  for (int y = 1; y < h - 1; ++y) { p[w - 1 + y * w] = v; p[y * w] = v; }
}

// the per-thread window kernel of the window sampling, rebuilt when its half-width changes
struct WindowKernelCache {
  float_Matrix kern;
  // Half-width that kern was built for. The sampler asks for 0.5 or more, so the starting value of
  // -1 cannot match and the first call on a thread builds the kernel.
  float h = -1.0f;
  // Reach of kern in taps on each side of its centre, as returned by MakeWindowKernel; it must be
  // replaced together with kern, since the sampler derives the row length 2 * half + 1 from it.
  int half = 0;
};
WindowKernelCache& WinKernel() {
  // One cache per thread, so concurrent calls do not rebuild a kernel that another thread is
  // reading, and no lock is needed. The reference belongs to the calling thread and should not be
  // handed to another one.
  thread_local WindowKernelCache c;
  return c;
}
}  // namespace

// Gatekeeper for the image operations: it guarantees non-zero sizes, which the edge rule and the
// side means divide by, and at most 4 channels, which is the size of the fixed per-pixel arrays
// such as sum[4] and v[4]. Allowing more channels means enlarging those arrays too.
bool taImageProc::CheckImage(const float_Matrix& img, const char* op) {
  const int d = img.dims();
  bool ok = (d == 2 || d == 3) && Width(img) > 0 && Height(img) > 0;
  if (ok && d == 3) ok = img.dim(2) >= 1 && img.dim(2) <= 4;
  if (!ok)
    taMisc::Error(taString("taImageProc::") + op,
                  "image must be a non-empty 2-D (greyscale) or 3-D (1 to 4 colors) matrix -- has geometry",
                  img.geom.ToString());
  return ok;
}

// ---------------------------------------------------------------- border colour

bool taImageProc::GetBorderColor_float_grey(float_Matrix& img_data, float& grey, bool median) {
  // Tested ahead of CheckImage, which would let a colour image through; grey is left as it was on
  // either failure.
  if (img_data.dims() != 2) {
    taMisc::Error("taImageProc::GetBorderColor_float_grey", "image must have 2 dims: x, y");
    return false;
  }
  if (!CheckImage(img_data, "GetBorderColor_float_grey")) return false;
  const int w = Width(img_data), h = Height(img_data);
  grey = median ? BorderMedian(img_data.el, w, h) : BorderMean(img_data.el, w, h);
  return true;
}

// Works out the border colour one channel plane at a time, with the mean or the median. The four
// outputs are written only on success.
bool taImageProc::GetBorderColor_float_rgb(float_Matrix& img_data, float& r, float& g, float& b, float& a, bool median) {
  if (img_data.dims() != 3) {
    taMisc::Error("taImageProc::GetBorderColor_float_rgb", "image must have 3 dims: x, y, color");
    return false;
  }
  if (!CheckImage(img_data, "GetBorderColor_float_rgb")) return false;
  const int w = Width(img_data), h = Height(img_data), nc = Chans(img_data);
  // Channels the image lacks keep this 0, so a 3-D image with one channel yields g = b = 0, unlike
  // a 2-D one, whose grey value GetBorderColor_float copies to all three.
  float col[4] = {0, 0, 0, 0};
  for (int c = 0; c < nc; ++c) {
    const float* p = img_data.el + c * w * h;
    col[c] = median ? BorderMedian(p, w, h) : BorderMean(p, w, h);
  }
  r = col[0];
  g = col[1];
  b = col[2];
  a = nc == 4 ? col[3] : 1.0f;
  return true;
}

// Chooses by number of dimensions, not by channels. If the greyscale branch fails, r keeps the
// caller's value and g and b still copy it, so the outputs mean something only when true is
// returned.
bool taImageProc::GetBorderColor_float(float_Matrix& img_data, float& r, float& g, float& b, float& a, bool median) {
  if (img_data.dims() == 3) return GetBorderColor_float_rgb(img_data, r, g, b, a, median);
  const bool rval = GetBorderColor_float_grey(img_data, r, median);
  g = b = r;
  a = 1.0f;
  return rval;
}

// Paints the one-pixel frame in place, each channel with its own mean. Afterwards every border
// pixel of a plane is equal, which the BORDER edge rule and the functions that take their colour
// from pixel 0 build on.
bool taImageProc::RenderBorder_float(float_Matrix& img_data) {
  if (!CheckImage(img_data, "RenderBorder_float")) return false;
  const int w = Width(img_data), h = Height(img_data), nc = Chans(img_data);
  for (int c = 0; c < nc; ++c) RenderBorderPlane(img_data.el + c * w * h, w, h);
  return true;
}

// ---------------------------------------------------------------- translation

bool taImageProc::TranslateImagePix_float(float_Matrix& xlated_img, float_Matrix& orig_img, int move_x, int move_y,
                                          EdgeMode edge) {
  if (!CheckImage(orig_img, "TranslateImagePix_float")) return false;
  const int w = Width(orig_img), h = Height(orig_img), nc = Chans(orig_img), pl = w * h;
  if (!ShapeLike(xlated_img, orig_img, w, h)) return false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Looks backwards from output to source, so every output pixel is visited once and no holes
      // appear. With move_x = 2, output column 5 reads column 3, while column 1 asks for -1: WRAP
      // takes the last column and BORDER column 0.
      int sx = x - move_x, sy = y - move_y;
      // Under CLIP a pixel with no source is not written at all, so it keeps whatever the output
      // matrix holds after shaping.
      if (!EdgePix(sx, sy, w, h, edge)) continue;
      for (int c = 0; c < nc; ++c) xlated_img.el[x + y * w + c * pl] = orig_img.el[sx + sy * w + c * pl];
    }
  return true;
}

bool taImageProc::TranslateImage_float(float_Matrix& xlated_img, float_Matrix& orig_img, float move_x, float move_y,
                                       EdgeMode edge) {
  if (!CheckImage(orig_img, "TranslateImage_float")) return false;
  // A move of 1 is half the image size, which carries the centre to the edge: for a width of 64,
  // move_x = 0.5 becomes 16 pixels. The vector assignment below turns the result into whole
  // pixels.
  taVector2f mv(move_x * (float)Width(orig_img) / 2.0f, move_y * (float)Height(orig_img) / 2.0f);
  taVector2i pix;
  pix = mv;
  return TranslateImagePix_float(xlated_img, orig_img, pix.x, pix.y, edge);
}

// ---------------------------------------------------------------- rotation

// Pixel i covers [i, i + 1) and has its centre at i + 0.5: a coordinate takes its own pixel and
// the neighbour on the side of the centre it lies past, each weighted by its nearness, so that a
// coordinate at a pixel centre reads that pixel alone.
void taImageProc::GetWeightedPixels_float(float coordinate, int size, int* pixels, float* weights) {
  // Splits one coordinate over two pixels whose weights add up to 1. For 3.7, pixel 3 has its
  // centre at 3.5, so it gets 0.8 and pixel 4 gets 0.2; for 3.2, pixel 3 gets 0.7 and pixel 2 gets
  // 0.3.
  const float f = std::floor(coordinate);
  const float frac = coordinate - f;
  pixels[0] = (int)f;
  if (frac < 0.5f) {
    weights[0] = 0.5f + frac;
    pixels[1] = (int)f - 1;
    weights[1] = 0.5f - frac;
  } else if (frac > 0.5f) {
    weights[0] = 1.5f - frac;
    pixels[1] = (int)f + 1;
    weights[1] = frac - 0.5f;
  } else {
    // Exactly at a centre both entries name the same pixel with half the weight each, so callers
    // can add two terms without a special case.
    weights[0] = weights[1] = 0.5f;
    pixels[1] = (int)f;
  }
  // Indices off the image fold onto the edge pixel while the weights stay as they are, so the
  // total is still 1. The inner max keeps the upper bound of the clamp from falling below its
  // lower bound when size is 0.
  for (int i = 0; i < 2; ++i) pixels[i] = std::clamp(pixels[i], 0, std::max(size - 1, 0));
}

namespace {
// the 2 x 2 neighbourhood value of channel plane p at (fx, fy): bilinear weights, the products
// of the two axes' weights
inline void Interp4(const float* img, int w, int h, int nc, float fx, float fy, float* out) {
  // Writes nc values to out, which therefore needs room for every channel. The pixel indices come
  // back already clamped, so any finite position within int range can be read without an edge test
  // here.
  int px[2], py[2];
  float wx[2], wy[2];
  taImageProc::GetWeightedPixels_float(fx, w, px, wx);
  taImageProc::GetWeightedPixels_float(fy, h, py, wy);
  float W[2][2];
  float tot = 0.0f;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) { W[i][j] = wx[i] * wy[j]; tot += W[i][j]; }
  // Each axis already sums to 1, so this division only takes out rounding error and keeps flat
  // areas flat.
  if (tot > 0.0f)
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) W[i][j] /= tot;
  const int pl = w * h;
  for (int c = 0; c < nc; ++c) {
    float s = 0.0f;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) s += W[i][j] * img[px[i] + py[j] * w + c * pl];
    out[c] = s;
  }
}
}  // namespace

// Turns the image about its centre at unchanged size, so corners that swing outside are lost, and
// places without a source read the nearest edge pixels through the clamping in Interp4. The output
// has to be a different matrix from the input, because source pixels are still needed after
// earlier output pixels are written.
bool taImageProc::RotateImage_float(float_Matrix& rotated_img, float_Matrix& orig_img, float rotation, EdgeMode edge) {
  if (!CheckImage(orig_img, "RotateImage_float")) return false;
  const int w = Width(orig_img), h = Height(orig_img), nc = Chans(orig_img), pl = w * h;
  if (!ShapeLike(rotated_img, orig_img, w, h)) return false;
  const float cx = (float)w / 2.0f, cy = (float)h / 2.0f;
  // rotation is a fraction of a full turn: 0.25 becomes pi / 2.
  const float th = rotation * 2.0f * taMath_float::pi;
  const float s = std::sin(th), k = std::cos(th);
  float v[4];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // turned about the image centre from the output pixel's centre
      const float dx = (float)x + 0.5f - cx, dy = (float)y + 0.5f - cy;
      // Applies the inverse rotation to find the source position. For a quarter turn s = 1 and k =
      // 0, so the output point one pixel right of the centre (dx = 1, dy = 0) reads one pixel
      // below it; with y pointing up, a positive rotation thus turns the picture
      // counter-clockwise.
      Interp4(orig_img.el, w, h, nc, dy * s + dx * k + cx, dy * k - dx * s + cy, v);
      for (int c = 0; c < nc; ++c) rotated_img.el[x + y * w + c * pl] = v[c];
    }
  return true;
}

// ---------------------------------------------------------------- scaling, cropping

int taImageProc::MakeWindowKernel(float_Matrix& kern, float h) {
  // Builds a square box of half-width h: D whole taps on each side of the centre, then an outer
  // ring weighted by the fraction f that h reaches into it. For h = 0.5 that gives R = 1 and 0.5,
  // 1, 0.5 along each axis; for h = 1 it gives R = 2 with a ring of zeros around a 3 x 3 box.
  const float D = std::floor(h);
  const float f = h - D;
  const int R = (int)D + 1;
  const int n = 2 * R + 1;
  kern.SetGeom(2, n, n);
  float tot = 0.0f;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // The axes multiply, so a corner tap gets f * f. With h = 0.5 the sum is 4, and after
      // normalising the centre holds 0.25, the sides 0.125 and the corners 0.0625.
      const float ai = (std::abs(i - R) == R) ? f : 1.0f;
      const float aj = (std::abs(j - R) == R) ? f : 1.0f;
      kern.el[i + j * n] = ai * aj;
      tot += ai * aj;
    }
  // With weights that sum to 1, filtering leaves the overall brightness unchanged as long as every
  // tap is used.
  if (tot > 0.0f)
    for (int i = 0; i < n * n; ++i) kern.el[i] /= tot;
  // Callers need this reach to index the kernel as (i + R) + (j + R) * (2 * R + 1).
  return R;
}

// Resamples by averaging a box of source pixels around the nearest source position of each output
// pixel. The scale limits are tested before the image, and a refused call leaves the output matrix
// untouched.
bool taImageProc::ScaleImage_float(float_Matrix& scaled_img, float_Matrix& orig_img, float scale, EdgeMode edge) {
  if (scale < 0.01f) {
    taMisc::Error("Can't scale below .01.");
    return false;
  }
  if (scale > 100.0f) {
    taMisc::Error("Can't scale above 100.");
    return false;
  }
  if (!CheckImage(orig_img, "ScaleImage_float")) return false;
  const int w = Width(orig_img), h = Height(orig_img), nc = Chans(orig_img), pl = w * h;
  // The one-pixel border on each side keeps its width, so only the inner w - 2 pixels are scaled:
  // a width of 66 at scale 0.5 gives 32 + 2 = 34.
  const int nw = (int)((float)(w - 2) * scale) + 2;
  const int nh = (int)((float)(h - 2) * scale) + 2;
  float_Matrix kern;
  // The box widens the further scale is from 1, in either direction. Shrinking to 0.5 gives a
  // half-width of 1, a 3 x 3 average that takes in the source pixels the output steps over;
  // enlarging by 2 gives the same box and smooths the repeated pixels.
  const int R = MakeWindowKernel(kern, scale < 1.0f ? 0.5f / scale : 0.5f * scale);
  const int kn = 2 * R + 1;
  if (!ShapeLike(scaled_img, orig_img, nw, nh)) return false;
  const int npl = nw * nh;
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x) {
      // Rounds to the nearest source pixel: at scale 2, output 5 maps to 2.5 and then 3; at scale
      // 0.5, output 3 maps to 6.
      const int sx = (int)std::floor((float)x / scale + 0.5f);
      const int sy = (int)std::floor((float)y / scale + 0.5f);
      float sum[4] = {0, 0, 0, 0};
      for (int j = -R; j <= R; ++j)
        for (int i = -R; i <= R; ++i) {
          int tx = sx + i, ty = sy + j;
          // Under CLIP the taps that fall outside drop out and the remaining weights are not
          // rescaled, so results near the edge are pulled towards 0.
          if (!EdgePix(tx, ty, w, h, edge)) continue;
          const float kw = kern.el[(i + R) + (j + R) * kn];
          for (int c = 0; c < nc; ++c) sum[c] += kw * orig_img.el[tx + ty * w + c * pl];
        }
      for (int c = 0; c < nc; ++c) scaled_img.el[x + y * nw + c * npl] = sum[c];
    }
  return true;
}

// Copies a window of the source without resampling. It does not paint a border itself, so under
// BORDER an oversized crop repeats the source's existing edge pixels unless the caller has made
// them uniform, as TransformImage_float does.
bool taImageProc::CropImage_float(float_Matrix& crop_img, float_Matrix& orig_img, int crop_width, int crop_height,
                                  EdgeMode edge, bool random_origin) {
  if (!CheckImage(orig_img, "CropImage_float")) return false;
  const int w = Width(orig_img), h = Height(orig_img), nc = Chans(orig_img), pl = w * h;
  // Any negative size means the full source size, separately for each axis.
  const int cw = crop_width < 0 ? w : crop_width;
  const int ch = crop_height < 0 ? h : crop_height;
  int ox, oy;
  if (random_origin) {
    // every valid origin 0 .. W - cw can be drawn, the last one included
    const int nx = w - cw + 1, ny = h - ch + 1;
    // For w = 10 and cw = 8, nx is 3 and the origin is 0, 1 or 2. When the crop is as large as the
    // image or larger, nx is at most 1 and the origin stays 0, so the missing part is at the right
    // and top instead of all round.
    ox = nx > 1 ? (int)(MTRnd::GenRandInt32(-1) % (uint32_t)nx) : 0;
    oy = ny > 1 ? (int)(MTRnd::GenRandInt32(-1) % (uint32_t)ny) : 0;
  } else {
    // A crop larger than the image gives a negative origin: w = 10 and cw = 16 give 5 - 8 = -3, so
    // output columns 0 to 2 are left to the edge rule.
    ox = w / 2 - cw / 2;
    oy = h / 2 - ch / 2;
  }
  if (!ShapeLike(crop_img, orig_img, cw, ch)) return false;
  const int cpl = cw * ch;
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      int sx = x + ox, sy = y + oy;
      if (!EdgePix(sx, sy, w, h, edge)) continue;
      for (int c = 0; c < nc; ++c) crop_img.el[x + y * cw + c * cpl] = orig_img.el[sx + sy * w + c * pl];
    }
  return true;
}

// Runs the steps in a fixed order, translate, rotate, scale, crop, and leaves out those whose
// parameter is neutral. The first failing step ends the call with false, before xformed_img is
// assigned unless the crop itself is what fails.
bool taImageProc::TransformImage_float(float_Matrix& xformed_img, float_Matrix& orig_img, float move_x, float move_y,
                                       float rotate, float scale, int crop_width, int crop_height, EdgeMode edge) {
  if (!CheckImage(orig_img, "TransformImage_float")) return false;
  // Each step writes to its own matrix and cur points at the latest result, so no step reads the
  // matrix it is writing.
  float_Matrix xlated, rotated, scaled;
  float_Matrix* cur = &orig_img;
  // Paints the caller's own image. The border is painted again after each step because moving,
  // turning and scaling bring picture content to the edge, which the next step would otherwise
  // smear outwards.
  if (edge == BORDER) RenderBorder_float(orig_img);
  if (move_x != 0.0f || move_y != 0.0f) {
    if (!TranslateImage_float(xlated, *cur, move_x, move_y, edge)) return false;
    if (edge == BORDER) RenderBorder_float(xlated);
    cur = &xlated;
  }
  if (rotate != 0.0f) {
    if (!RotateImage_float(rotated, *cur, rotate, edge)) return false;
    if (edge == BORDER) RenderBorder_float(rotated);
    cur = &rotated;
  }
  if (scale != 1.0f) {
    // Scaling runs with BORDER whatever edge is, so its input needs a uniform border in every
    // mode. If no earlier step ran, cur is still orig_img and the caller's image is painted even
    // for CLIP and WRAP.
    RenderBorder_float(*cur);
    // a refused scale stops here: the later steps would run on an empty image
    if (!ScaleImage_float(scaled, *cur, scale, BORDER)) return false;
    if (edge == BORDER) RenderBorder_float(scaled);
    cur = &scaled;
  }
  // If only one size is negative the crop still runs, and CropImage_float fills in the full size
  // for that axis.
  if (crop_width < 0 && crop_height < 0) {
    xformed_img = *cur;
    return true;
  }
  return CropImage_float(xformed_img, *cur, crop_width, crop_height, edge, false);
}

// ---------------------------------------------------------------- window sampling

namespace {
void SampleWindow(float_Matrix& out, const float_Matrix& in, const float_Matrix& kern, const taVector2i& win,
                  const taVector2i& isz, const taVector2f& wc, const taVector2f& ic, int R, float rot, float scale,
                  taImageProc::EdgeMode edge) {
  // The caller must have shaped out to win with in's channel count, and kern must be the kernel
  // whose reach is R; neither is tested here. rot is in radians and scale must not be 0.
  const int w = isz.x, h = isz.y, nc = Chans(in), pl = w * h;
  const int ww = win.x, wh = win.y, opl = ww * wh, kn = 2 * R + 1;
  const float cs = std::cos(rot), sn = std::sin(rot);
  const bool wrap = edge == taImageProc::WRAP;
  float v[4];
  for (int y = 0; y < wh; ++y)
    for (int x = 0; x < ww; ++x) {
      // Offset from the window centre in source pixels. For a 320-wide window at scale 2, column 0
      // lies 80 source pixels left of the centre, so the window covers half as much of the image,
      // enlarged.
      const float dx = ((float)x - wc.x) / scale, dy = ((float)y - wc.y) / scale;
      // The same inverse rotation as in RotateImage_float, so a positive angle turns the picture
      // the same way in both.
      const float rx = dx * cs + dy * sn, ry = dy * cs - dx * sn;
      const int px = (int)std::floor(rx + 0.5f + ic.x), py = (int)std::floor(ry + 0.5f + ic.y);
      float sum[4] = {0, 0, 0, 0};
      for (int ky = -R; ky <= R; ++ky)
        for (int kx = -R; kx <= R; ++kx) {
          int tx = px + kx, ty = py + ky;
          // A tap skipped under CLIP contributes nothing and the sum is not rescaled, as in
          // ScaleImage_float.
          if (!EdgePix(tx, ty, w, h, wrap ? taImageProc::WRAP : edge)) continue;
          const float kw = kern.el[(kx + R) + (ky + R) * kn];
          // Without rotation the taps are read straight from whole pixels. With it, each tap is
          // interpolated at its unrounded position, shifted by as much as EdgePix moved the
          // whole-pixel tap: with w = 100, a position of -2.8 rounds to -3, WRAP makes that 97,
          // and the shift of 100 gives 97.2.
          if (rot == 0.0f) {
            for (int c = 0; c < nc; ++c) sum[c] += kw * in.el[tx + ty * w + c * pl];
          } else {
            // interpolate around the unrounded rotated position of the tap, brought into the image
            float fx = rx + ic.x + (float)kx + ((float)tx - (float)(px + kx));
            float fy = ry + ic.y + (float)ky + ((float)ty - (float)(py + ky));
            Interp4(in.el, w, h, nc, fx, fy, v);
            for (int c = 0; c < nc; ++c) sum[c] += kw * v[c];
          }
        }
      for (int c = 0; c < nc; ++c) out.el[x + y * ww + c * opl] = sum[c];
    }
}
}  // namespace

bool taImageProc::SampleImageWindow_float_clip_mono(float_Matrix& out_img, float_Matrix& in_img, float_Matrix& kern,
                                                    const taVector2i& win_size, const taVector2i& img_size,
                                                    const taVector2f& win_ctr, const taVector2f& img_ctr, int half,
                                                    float rotate, float scale, EdgeMode edge) {
  // The shared sampler takes the channel count from the input image, so one channel needs no loop
  // of its own.
  return SampleImageWindow_float_clip_rgb(out_img, in_img, kern, win_size, img_size, win_ctr, img_ctr, half, rotate,
                                          scale, edge);
}

bool taImageProc::SampleImageWindow_float_clip_rgb(float_Matrix& out_img, float_Matrix& in_img, float_Matrix& kern,
                                                   const taVector2i& win_size, const taVector2i& img_size,
                                                   const taVector2f& win_ctr, const taVector2f& img_ctr, int half,
                                                   float rotate, float scale, EdgeMode edge) {
  // WRAP is turned into BORDER, which keeps this entry point from wrapping even if it is called
  // directly with that mode.
  SampleWindow(out_img, in_img, kern, win_size, img_size, win_ctr, img_ctr, half, rotate, scale,
               edge == WRAP ? BORDER : edge);
  return true;
}

bool taImageProc::SampleImageWindow_float_wrap_mono(float_Matrix& out_img, float_Matrix& in_img, float_Matrix& kern,
                                                    const taVector2i& win_size, const taVector2i& img_size,
                                                    const taVector2f& win_ctr, const taVector2f& img_ctr, int half,
                                                    float rotate, float scale) {
  return SampleImageWindow_float_wrap_rgb(out_img, in_img, kern, win_size, img_size, win_ctr, img_ctr, half, rotate,
                                          scale);
}

bool taImageProc::SampleImageWindow_float_wrap_rgb(float_Matrix& out_img, float_Matrix& in_img, float_Matrix& kern,
                                                   const taVector2i& win_size, const taVector2i& img_size,
                                                   const taVector2f& win_ctr, const taVector2f& img_ctr, int half,
                                                   float rotate, float scale) {
  // Takes no edge argument because the mode is fixed. Like the clip version it expects a shaped
  // output and a matching kernel, and returns true without testing them.
  SampleWindow(out_img, in_img, kern, win_size, img_size, win_ctr, img_ctr, half, rotate, scale, WRAP);
  return true;
}

// Checks the arguments, prepares everything the samplers take on trust (output shape, kernel and
// its reach, centres in pixels, angle in radians) and then picks the variant by edge mode and
// channel count.
bool taImageProc::SampleImageWindow_float(float_Matrix& out_img, float_Matrix& in_img, int win_width, int win_height,
                                          float ctr_x, float ctr_y, float rotate, float scale, EdgeMode edge) {
  if (!CheckImage(in_img, "SampleImageWindow_float")) return false;
  // Written as a negated comparison so that a NaN scale is refused as well as zero and negative
  // ones.
  if (win_width < 0 || win_height < 0 || !(scale > 0.0f)) {
    taMisc::Error("taImageProc::SampleImageWindow_float", "window size must not be negative and scale must be above 0");
    return false;
  }
  const int w = Width(in_img), h = Height(in_img);
  taVector2i isz(w, h), win(win_width, win_height);
  // Turns the normalised centre into pixels: 0.5 on an image 200 wide is 100. Values outside 0 to
  // 1 are accepted and put the window partly or wholly off the image, where the edge rule applies.
  taVector2f ic((float)w * ctr_x, (float)h * ctr_y);
  taVector2f wc((float)win_width / 2.0f, (float)win_height / 2.0f);
  // Changes the input image in place, so that taps beyond its edges all read one colour per
  // channel. It has to happen before sampling.
  if (edge == BORDER) RenderBorder_float(in_img);
  if (!ShapeLike(out_img, in_img, win_width, win_height)) return false;
  const float hw = scale < 1.0f ? 0.5f / scale : 0.5f * scale;
  WindowKernelCache& kc = WinKernel();
  // An exact comparison is enough because equal scales give bit-equal half-widths. Scales 0.5 and
  // 2 both give 1 and share a kernel; a run of calls at one scale builds it once.
  if (kc.h != hw) {
    kc.half = MakeWindowKernel(kc.kern, hw);
    kc.h = hw;
  }
  const float th = rotate * 2.0f * taMath_float::pi;
  const bool mono = Chans(in_img) == 1;
  if (edge == WRAP) {
    if (mono) return SampleImageWindow_float_wrap_mono(out_img, in_img, kc.kern, win, isz, wc, ic, kc.half, th, scale);
    return SampleImageWindow_float_wrap_rgb(out_img, in_img, kc.kern, win, isz, wc, ic, kc.half, th, scale);
  }
  if (mono)
    return SampleImageWindow_float_clip_mono(out_img, in_img, kc.kern, win, isz, wc, ic, kc.half, th, scale, edge);
  return SampleImageWindow_float_clip_rgb(out_img, in_img, kc.kern, win, isz, wc, ic, kc.half, th, scale, edge);
}

// ---------------------------------------------------------------- borders and fills

bool taImageProc::FadeEdgesToBorder_float(float_Matrix& img_data, int fade_width) {
  // Blends ring after ring inwards from the border. The outermost ring is not touched, and a
  // fade_width of 0 or less changes nothing.
  if (!CheckImage(img_data, "FadeEdgesToBorder_float")) return false;
  const int w = Width(img_data), h = Height(img_data), nc = Chans(img_data);
  for (int c = 0; c < nc; ++c) {
    float* p = img_data.el + c * w * h;
    // The colour to fade to is read from the corner pixel, not computed, so the result suits an
    // image whose border has been made uniform first, for instance by RenderBorder_float.
    const float e = p[0];
    for (int i = 1; i <= fade_width; ++i) {
      // f is the share of the picture that remains. For fade_width = 8, ring 1 keeps 1/9 and ring
      // 8 keeps 8/9; dividing by fade_width + 1 avoids a ring that is wholly border and one that
      // is not faded at all.
      const float f = (float)i / (float)(fade_width + 1);
      const float g = (1.0f - f) * e;
      const int y1 = h - i - 1, x1 = w - i - 1;
      // a ring's two rows (or columns) coincide in the middle of an odd size: fade it once
      for (int x = i; x <= x1; ++x) {
        p[x + i * w] = f * p[x + i * w] + g;
        if (y1 != i) p[x + y1 * w] = f * p[x + y1 * w] + g;
      }
      // The rows above have already faded this ring's corners, so the columns leave out both ends;
      // including them would blend the corners twice.
      for (int y = i + 1; y <= h - i - 2; ++y) {
        p[i + y * w] = f * p[i + y * w] + g;
        if (x1 != i) p[x1 + y * w] = f * p[x1 + y * w] + g;
      }
    }
  }
  return true;
}

bool taImageProc::RenderOccluderBorderColor_float(float_Matrix& img_data, float llx, float lly, float urx, float ury) {
  if (!CheckImage(img_data, "RenderOccluderBorderColor_float")) return false;
  const int w = Width(img_data), h = Height(img_data), nc = Chans(img_data);
  // corners outside 0..1 stop at the image's edges
  const int x0 = std::clamp((int)((float)w * llx), 0, w), y0 = std::clamp((int)((float)h * lly), 0, h);
  // The upper bounds are exclusive: on a width of 100, urx = 0.5 fills up to column 49 and urx = 1
  // includes the last column. If the upper corner is not beyond the lower one, the loops draw
  // nothing.
  const int x1 = std::clamp((int)((float)w * urx), 0, w), y1 = std::clamp((int)((float)h * ury), 0, h);
  for (int c = 0; c < nc; ++c) {
    float* p = img_data.el + c * w * h;
    // Takes the corner pixel of the plane as the border colour, so the border should be uniform
    // before the call.
    const float v = p[0];
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) p[x + y * w] = v;
  }
  return true;
}

// Fills the existing geometry and does not create one, so an empty matrix is refused. Only as many
// of the four values are used as there are channels: greyscale takes r alone, and a counts only
// with four.
bool taImageProc::RenderFill(float_Matrix& img_data, float r, float g, float b, float a) {
  if (!CheckImage(img_data, "RenderFill")) return false;
  const int pl = Width(img_data) * Height(img_data), nc = Chans(img_data);
  const float col[4] = {r, g, b, a};
  for (int c = 0; c < nc; ++c) std::fill(img_data.el + c * pl, img_data.el + (c + 1) * pl, col[c]);
  return true;
}

// Greyscale here is the plain mean of the channels, with no weighting for perceived brightness:
// 0.9, 0.6 and 0.3 give 0.6. The division uses the actual channel count, and a one-channel image
// is copied as it is.
bool taImageProc::RGBToGrey(float_Matrix& grey_data, const float_Matrix& rgb_data) {
  if (!CheckImage(rgb_data, "RGBToGrey")) return false;
  const int w = Width(rgb_data), h = Height(rgb_data), nc = Chans(rgb_data), pl = w * h;
  if (!grey_data.SetGeom(2, w, h)) return false;
  for (int i = 0; i < pl; ++i) {
    float s = 0.0f;
    for (int c = 0; c < nc; ++c) s += rgb_data.el[i + c * pl];
    grey_data.el[i] = nc == 1 ? s : s / (float)nc;
  }
  return true;
}

// Repeats the first plane of the input three times; a 3-D input is accepted, but only its channel
// 0 is read.
bool taImageProc::GreyToRGB(float_Matrix& rgb_data, const float_Matrix& grey_data, bool alpha) {
  if (!CheckImage(grey_data, "GreyToRGB")) return false;
  const int w = Width(grey_data), h = Height(grey_data), pl = w * h;
  if (!rgb_data.SetGeom(3, w, h, alpha ? 4 : 3)) return false;
  for (int c = 0; c < 3; ++c) std::copy(grey_data.el, grey_data.el + pl, rgb_data.el + c * pl);
  // An alpha of 1 is fully opaque, so CompositeImages would keep such an image entirely when it is
  // img1.
  if (alpha) std::fill(rgb_data.el + 3 * pl, rgb_data.el + 4 * pl, 1.0f);
  return true;
}

bool taImageProc::FlipY(float_Matrix& img1) {
  if (!CheckImage(img1, "FlipY")) return false;
  // greyscale images flip as one plane
  const int w = Width(img1), h = Height(img1), nc = Chans(img1);
  for (int c = 0; c < nc; ++c) {
    float* p = img1.el + c * w * h;
    // Swaps row y with its mirror row in place and stops at half the height, as going on would
    // swap the rows back. With an odd height the middle row stays where it is.
    for (int y = 0; y < h / 2; ++y) std::swap_ranges(p + y * w, p + (y + 1) * w, p + (h - 1 - y) * w);
  }
  return true;
}

bool taImageProc::ReplaceColor(float_Matrix& img, float oc_r, float oc_g, float oc_b, float oc_a, float nc_r,
                               float nc_g, float nc_b, float nc_a, float tol, bool repl_nonmatch) {
  if (!CheckImage(img, "ReplaceColor")) return false;
  const int pl = Width(img) * Height(img), nc = Chans(img);
  const float oc[4] = {oc_r, oc_g, oc_b, oc_a}, ncol[4] = {nc_r, nc_g, nc_b, nc_a};
  for (int i = 0; i < pl; ++i) {
    bool match = true;
    // Every channel must lie within tol, the limit included, and the loop ends at the first one
    // that does not. On a four-channel image alpha takes part in the match as well.
    for (int c = 0; c < nc && match; ++c) match = std::fabs(img.el[i + c * pl] - oc[c]) <= tol;
    // One comparison serves both modes: with repl_nonmatch false the matching pixels are replaced,
    // with true the others. A replaced pixel gets new values in all its channels, alpha included.
    if (match != repl_nonmatch)
      for (int c = 0; c < nc; ++c) img.el[i + c * pl] = ncol[c];
  }
  return true;
}

bool taImageProc::AdjustContrast(float_Matrix& img, float new_contrast, float bg_color) {
  if (!CheckImage(img, "AdjustContrast")) return false;
  float bg[3];
  // Exactly -1 requests the measured border colour, separately for each channel; any other value
  // must lie in 0 to 1 and serves for all colour channels. A NaN passes neither test and ends in
  // the error.
  if (bg_color == -1.0f) {
    float r = 0, g = 0, b = 0, a = 1;
    if (img.dims() == 3) GetBorderColor_float_rgb(img, r, g, b, a);
    else { GetBorderColor_float_grey(img, r); g = b = r; }
    bg[0] = r; bg[1] = g; bg[2] = b;
  } else if (bg_color >= 0.0f && bg_color <= 1.0f) {
    bg[0] = bg[1] = bg[2] = bg_color;
  } else {
    taMisc::Error("bg_color must be between 0 and 1");
    return false;
  }
  const int pl = Width(img) * Height(img);
  // only the colour channels the image has (alpha is left alone)
  const int nadj = img.dims() == 3 ? std::min(Chans(img), 3) : 1;
  for (int c = 0; c < nadj; ++c)
    for (int i = 0; i < pl; ++i) {
      float& p = img.el[i + c * pl];
      // Scales the distance from the background, which itself stays fixed: with bg = 0.5 and
      // contrast 0.5, 0.8 becomes 0.65. Contrast 0 flattens everything to bg and 1 changes
      // nothing. The result is not clamped, so a contrast above 1 can leave the 0 to 1 range.
      p = (p - bg[c]) * new_contrast + bg[c];
    }
  return true;
}

namespace {
// The compositing functions write into img1 as rgba, so exactly four channels are required. Sizes
// are not looked at here; the callers follow up with CheckImage.
bool CheckRGBA(const float_Matrix& img1) {
  if (img1.dims() != 3) {
    taMisc::Error("img1 must be rgba format -- is only 2d greyscale");
    return false;
  }
  if (img1.dim(2) != 4) {
    taMisc::Error("img1 must be rgba format -- does not have 4 colors in outer dimension");
    return false;
  }
  return true;
}
// the colour step reads channels 0-2 of img2, or its one grey value
bool CheckColorSource(const float_Matrix& img2, const char* op) {
  if (!taImageProc::CheckImage(img2, op)) return false;
  // One channel can stand for all three colours and three or four supply them directly, but two
  // leave the blue plane without a source.
  if (Chans(img2) == 2) {
    taMisc::Error(taString("taImageProc::") + op, "img2 must be greyscale or have at least 3 colors");
    return false;
  }
  return true;
}
}  // namespace

// img1 lies on top and its own alpha is the weight, the reverse of CompositePartialImages, where
// img2 lies on top. Only the three colour planes of img1 change; its alpha stays.
bool taImageProc::CompositeImages(float_Matrix& img1, float_Matrix& img2) {
  if (!CheckRGBA(img1)) return false;
  if (Width(img1) != Width(img2) || Height(img1) != Height(img2)) {
    taMisc::Error("img1 must be same size as img2");
    return false;
  }
  if (!CheckImage(img1, "CompositeImages") || !CheckColorSource(img2, "CompositeImages")) return false;
  const int pl = Width(img1) * Height(img1);
  const bool grey2 = Chans(img2) < 2;
  for (int i = 0; i < pl; ++i) {
    const float al = img1.el[i + 3 * pl];
    for (int c = 0; c < 3; ++c) {
      // A one-channel img2 supplies the same plane to all three colours, so the channel offset is
      // left out.
      const float v2 = img2.el[i + (grey2 ? 0 : c * pl)];
      float& v1 = img1.el[i + c * pl];
      // With alpha 0.25, a value of 0.8 over 0.4 gives 0.2 + 0.3 = 0.5.
      v1 = al * v1 + (1.0f - al) * v2;
    }
  }
  return true;
}

// Blends img2 over img1 with the corner of pixel (0, 0) placed at (x, y). Parts that reach past
// img1's right or upper edge are cut off, while negative offsets are refused, because the index
// arithmetic below has no lower bound.
bool taImageProc::CompositePartialImages(float_Matrix& img1, int x, int y, float_Matrix& img2) {
  if (!CheckRGBA(img1)) return false;
  if (Width(img1) < Width(img2) || Height(img1) < Height(img2)) {
    taMisc::Error("img1 must be at least the size of img2");
    return false;
  }
  if (!CheckImage(img1, "CompositePartialImages") || !CheckImage(img2, "CompositePartialImages")) return false;
  if (x < 0 || y < 0) {
    taMisc::Error("taImageProc::CompositePartialImages", "offsets x and y must not be negative");
    return false;
  }
  // the blend takes its alpha from img2
  if (Chans(img2) != 4) {
    taMisc::Error("taImageProc::CompositePartialImages", "img2 must be rgba format: its alpha is the blend weight");
    return false;
  }
  const int w1 = Width(img1), h1 = Height(img1), pl1 = w1 * h1;
  const int w2 = Width(img2), pl2 = w2 * Height(img2);
  // For w1 = 100, x = 90 and w2 = 20, only 10 columns are blended. An offset beyond the image
  // gives a count of 0 or less, which is treated as success with nothing to draw.
  const int nx = std::min(w1 - x, w2), ny = std::min(h1 - y, Height(img2));
  if (nx <= 0 || ny <= 0) return true;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int i2 = i + j * w2, i1 = (i + x) + (j + y) * w1;
      const float al = img2.el[i2 + 3 * pl2];
      for (int c = 0; c < 3; ++c) {
        float& v1 = img1.el[i1 + c * pl1];
        // The weight comes from img2, so its transparent pixels leave img1 as it was. img1's alpha
        // plane is not updated.
        v1 = al * img2.el[i2 + c * pl2] + (1.0f - al) * v1;
      }
    }
  return true;
}

bool taImageProc::CompositeAndCenterImage(float_Matrix& img1, float_Matrix& img2) {
  if (!CheckRGBA(img1)) return false;
  if (Width(img1) < Width(img2) || Height(img1) < Height(img2)) {
    taMisc::Error("img1 must be at least the size of img2");
    return false;
  }
  // The cast cuts towards zero, which matters for equal odd sizes: 7 and 7 give 3 - 3.5 = -0.5 and
  // then 0, where rounding down would give -1 and be refused as a negative offset. Widths of 100
  // and 31 give 34.5 and then 34.
  const int x = (int)((double)(Width(img1) / 2) - (double)Width(img2) * 0.5);
  const int y = (int)((double)(Height(img1) / 2) - (double)Height(img2) * 0.5);
  return CompositePartialImages(img1, x, y, img2);
}

// Copies img2 over the middle of img1 without any blending, so an alpha channel is overwritten
// like the others. Pixels of img1 outside that rectangle keep their values.
bool taImageProc::OverlayImages(float_Matrix& img1, float_Matrix& img2) {
  if (img1.dims() != img2.dims()) {
    taMisc::Error("img1 and img2 must either both be grayscale or both be color");
    return false;
  }
  if (Width(img1) < Width(img2) || Height(img1) < Height(img2)) {
    taMisc::Error("img1 must be same size as or larger than img2");
    return false;
  }
  if (!CheckImage(img1, "OverlayImages") || !CheckImage(img2, "OverlayImages")) return false;
  const int nc = Chans(img1);
  // Extra channels in img2 are allowed and ignored, as the copy runs over img1's channels only.
  if (Chans(img2) < nc) {
    taMisc::Error("taImageProc::OverlayImages", "img2 must have as many colors as img1");
    return false;
  }
  const int w1 = Width(img1), pl1 = w1 * Height(img1);
  const int w2 = Width(img2), h2 = Height(img2), pl2 = w2 * h2;
  // The size test above keeps the offset from being negative and the copied area inside img1. If
  // the margin is odd the spare pixel goes to the right or top: 10 and 7 give 1.5 and then 1,
  // leaving 1 column on the left and 2 on the right.
  const int ox = (int)((float)w1 * 0.5f - (float)w2 * 0.5f);
  const int oy = (int)((float)Height(img1) * 0.5f - (float)h2 * 0.5f);
  for (int y = 0; y < h2; ++y)
    for (int x = 0; x < w2; ++x)
      for (int c = 0; c < nc; ++c) img1.el[(x + ox) + (y + oy) * w1 + c * pl1] = img2.el[x + y * w2 + c * pl2];
  return true;
}
