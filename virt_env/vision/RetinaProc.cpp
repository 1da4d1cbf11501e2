/*
 * Turns pictures for the right and left eye into retina-sized windows and hands these to the
 * filters of the regions. The entry points are layered: file names are loaded into images, images
 * are converted to matrices, and matrices go through the _impl methods, where the LookAt route
 * works out a move and a zoom and then joins the Transform route. Raw and transformed images stay
 * in members, and FilterImageData reads the transformed ones, so a transform has to come first.
 * The first region sets the retina size for the whole processor, so its place in the list matters.
 */
#include "RetinaProc.h"
#include "DoGRegionSpec.h"
#include "DoGRetinaProc.h"
#include "V1RegionSpec.h"
#include "V1RetinaProc.h"
#include "taImage.h"
#include "taMisc.h"
#include "SmartRefReg.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace {
// the raw image kept for the transform: same storage when the shape stays (no allocation
// per picture)
void CopyPixels(float_Matrix& dst, const float_Matrix& src) {
  if (dst.geom != src.geom) dst.SetGeomN(src.geom);
  // Copies src.size values, so the destination must already have the source's shape.
  std::copy(src.el, src.el + src.size, dst.el);
}
}  // namespace

TA_SMARTREF_REG(RetinaProcRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(RetinaProc, taNBase,
            "full specification of retinal filtering -- takes raw input images, applies various transforms, and then "
            "runs through filtering -- first region is used for retina size and other basic params",
            "STEM_BASE CAT_Image DEF_CHILD_regions DEF_CHILDNAME_Regions") {
  reg.Member(&RetinaProc::edge_mode, "edge_mode", "",
             "how to deal with edges in processing the raw images in preparation for presentation to the filters -- "
             "each region has its own filter-specific edge mode which is not automatically sync'd with this one (and "
             "they can be different). if mode = WRAP, and scaled image is smaller than the retina, then BORDER is "
             "actually used instead to prevent the weird tiling effect that otherwise occurs");
  reg.Member(&RetinaProc::fade_width, "fade_width", "CONDSHOW_ON_edge_mode:BORDER",
             "for border mode -- how wide of a frame to fade in around the border at the end of all the operations");
  reg.Member(&RetinaProc::regions, "regions", "",
             "defines regions of the visual input where the processing actually takes place -- most of the "
             "settings are at this level -- first region is used for retina size and other basic params");
  // The four images are working state that transform calls rewrite, hence neither saved nor
  // editable.
  reg.Member(&RetinaProc::raw_image_r, "raw_image_r", "READ_ONLY NO_SAVE",
             "raw input image, right eye or only eye -- current image being processed");
  reg.Member(&RetinaProc::raw_image_l, "raw_image_l", "READ_ONLY NO_SAVE",
             "raw input image, left eye (binocular only) -- current image being processed");
  reg.Member(&RetinaProc::xform_image_r, "xform_image_r", "READ_ONLY NO_SAVE",
             "transformed input image, right eye or only eye -- current image being processed");
  reg.Member(&RetinaProc::xform_image_l, "xform_image_l", "READ_ONLY NO_SAVE",
             "transformed input image, left eye (binocular only) -- current image being processed");
  reg.Method(&RetinaProc::AddRegion, "AddRegion", "BUTTON CAT_Filter",
             "add a new region -- type is whatever the default is for this type of retina processor");
  reg.Method(&RetinaProc::Init, "Init", "BUTTON",
             "initialize the filters, data table, etc -- call this in the init_code of any Program that is using "
             "this object");
  // The names and the default values are matched to the parameters by position, so a change to the
  // signature has to be made in both lists as well.
  reg.Method(&RetinaProc::TransformImageData, "TransformImageData", "CAT_Transform",
             "transform image data (right and left eye images, left may be NULL) -- move (-1..1 normalized "
             "offsets of the retina centre from the image centre), scale (zoom factor) and rotate (in turns)",
             {"right_eye_image", "left_eye_image", "move_x", "move_y", "scale", "rotate"},
             {"", "NULL", "0", "0", "1", "0"});
  // With the defaults the box is the whole image, so the call fits the full picture into the fovea
  // region.
  reg.Method(&RetinaProc::LookAtImageData, "LookAtImageData", "CAT_Transform",
             "transform image data to look at the given box of the image (0..1 normalized coordinates of the "
             "lower-left and upper-right corners) -- the retina is centred on the box and scaled to fit it in the "
             "given region, then moved, scaled and rotated by the additional parameters",
             {"right_eye_image", "left_eye_image", "region", "box_ll_x", "box_ll_y", "box_ur_x", "box_ur_y", "move_x",
              "move_y", "scale", "rotate"},
             {"", "NULL", "FOVEA", "0", "0", "1", "1", "0", "0", "1", "0"});
  reg.Method(&RetinaProc::FilterImageData, "FilterImageData", "CAT_Filter",
             "filter the current transformed images through every region (call a Transform or LookAt method first)",
             {"motion_only"}, {"false"});
  // Scripts see the pointer version under the plain name; the version taking a reference is for
  // C++ callers.
  reg.Method(&RetinaProc::ConvertImageToMatrix_Script, "ConvertImageToMatrix", "CAT_Image",
             "convert image to float matrix image data, in color or greyscale as given", {"img_data", "img", "color"});
  reg.Method(&RetinaProc::TransformImage, "TransformImage", "CAT_Transform",
             "transform images (right and left eye, left may be NULL) into the retina -- see TransformImageData",
             {"right_eye_image", "left_eye_image", "move_x", "move_y", "scale", "rotate"},
             {"", "NULL", "0", "0", "1", "0"});
  reg.Method(&RetinaProc::TransformImageName, "TransformImageName", "BUTTON CAT_Transform FILE_DIALOG_LOAD",
             "load the image file(s) and transform them into the retina -- see TransformImageData",
             {"right_eye_img_fname", "left_eye_img_fname", "move_x", "move_y", "scale", "rotate"},
             {"", "\"\"", "0", "0", "1", "0"});
  reg.Method(&RetinaProc::LookAtImage, "LookAtImage", "CAT_Transform",
             "look at the given box of the images -- see LookAtImageData",
             {"right_eye_image", "left_eye_image", "region", "box_ll_x", "box_ll_y", "box_ur_x", "box_ur_y", "move_x",
              "move_y", "scale", "rotate"},
             {"", "NULL", "FOVEA", "0", "0", "1", "1", "0", "0", "1", "0"});
  reg.Method(&RetinaProc::LookAtImageName, "LookAtImageName", "BUTTON CAT_Filter FILE_DIALOG_LOAD",
             "load the image file(s) and look at the given box of them -- see LookAtImageData",
             {"right_eye_img_fname", "left_eye_img_fname", "region", "box_ll_x", "box_ll_y", "box_ur_x", "box_ur_y",
              "move_x", "move_y", "scale", "rotate"},
             {"", "\"\"", "FOVEA", "0", "0", "1", "1", "0", "0", "1", "0"});
  reg.Method(&RetinaProc::AttendRegion, "AttendRegion", "CAT_Filter",
             "apply attentional weighting filter to filtered values, with radius = given region -- not available: "
             "reports and returns false",
             {"dt", "region"}, {"", "FOVEA"});
}

TA_TYPE_REG(DoGRetinaProc, RetinaProc,
            "Difference-of-Gaussians version of retinal filtering -- takes raw input images, applies various "
            "transforms, and then runs through filtering -- first region is used for retina size and other basic "
            "params",
            "CAT_Image DEF_CHILD_regions DEF_CHILDNAME_Regions") {}

TA_TYPE_REG(V1RetinaProc, RetinaProc,
            "V1 version of retinal filtering -- takes raw input images, applies various transforms, and then runs "
            "through filtering -- first region is used for retina size and other basic params",
            "CAT_Image DEF_CHILD_regions DEF_CHILDNAME_Regions") {}

void RetinaProc::Initialize() {
  edge_mode = taImageProc::WRAP;
  // Only a width above 0 fades, so -1 leaves fading off, even in BORDER mode.
  fade_width = -1;
}

// The base type set here and the type named in the AddRegion of the same class have to agree;
// change both together. The same holds for the V1 pair.
void DoGRetinaProc::Initialize() { regions.SetBaseType(DoGRegionSpec::StatTypeDef()); }
void V1RetinaProc::Initialize() { regions.SetBaseType(V1RegionSpec::StatTypeDef()); }

VisRegionSpecBase* RetinaProc::AddRegion() { return regions.New(1, nullptr, "(default name)"); }
VisRegionSpecBase* DoGRetinaProc::AddRegion() { return regions.New(1, DoGRegionSpec::StatTypeDef(), "(default name)"); }
VisRegionSpecBase* V1RetinaProc::AddRegion() { return regions.New(1, V1RegionSpec::StatTypeDef(), "(default name)"); }

// The result says only that there is at least one region; the Init calls of the regions do not
// feed into it.
bool RetinaProc::Init() {
  if (TestError(regions.size == 0, "Init", "the retina processor has no regions -- add one with AddRegion"))
    return false;
  for (int i = 0; i < regions.size; ++i) regions.FastEl(i)->Init();
  return true;
}

// Samples one eye's window from img into xform_img, at the retina size of the first region. All
// the checks come before the sampling, so a call refused by them leaves the previous transformed
// image as it was.
bool RetinaProc::TransformImageData_impl(float_Matrix& img, float_Matrix& xform_img, float move_x, float move_y,
                                         float scale, float rotate) {
  // Silent, because the public methods have already reported a missing region under their own
  // names.
  if (regions.size == 0) return false;
  if (TestError(scale == 0.0f, "TransformImageData_impl", "scale is 0 -- indicates bad parameters probably"))
    return false;
  // Maps a move of -1..1 to an image position of 0..1: 0 gives the middle 0.5, -1 gives the edge
  // 0, and 0.5 gives 0.75. LookAtImageData_impl relies on this mapping and inverts it, so the two
  // must change together.
  const float ctr_x = float(double(move_x) * 0.5 + 0.5), ctr_y = float(double(move_y) * 0.5 + 0.5);
  if (TestError(img.dims() < 2, "TransformImageData_impl", "eye input image input must be at least 2 dimensional"))
    return false;
  const taVector2i& rs = regions.FastEl(0)->input_size.retina_size;
  taImageProc::EdgeMode em = edge_mode;
  if (em == taImageProc::WRAP) {
    // Estimates the size of the scaled image in pixels. A 320 x 240 image at scale 0.5 gives
    // int(318 * 0.5) + 2 = 161 by int(238 * 0.5) + 2 = 121; on a 128 x 128 retina the height falls
    // short, so BORDER replaces WRAP. One short side is enough for the switch.
    const int sw = int(float(img.dim(0) - 2) * scale) + 2, sh = int(float(img.dim(1) - 2) * scale) + 2;
    if (sw < rs.x || sh < rs.y) em = taImageProc::BORDER;   // no tiling of a small image
  }
  if (!taImageProc::SampleImageWindow_float(xform_img, img, rs.x, rs.y, ctr_x, ctr_y, rotate, scale, em)) return false;
  // Tests the member and not em, so an image switched from WRAP to BORDER above gets neither this
  // border rendering nor the fade.
  if (edge_mode == taImageProc::BORDER) {
    taImageProc::RenderBorder_float(xform_img);
    // Fading comes last because it blends the edges towards the border that the line above has
    // just rendered.
    if (fade_width > 0) taImageProc::FadeEdgesToBorder_float(xform_img, fade_width);
  }
  return true;
}

// Translates a box in the image into a centre and a zoom, then leaves the sampling to
// TransformImageData_impl. The region asked for only decides the zoom; the window itself still has
// the retina size of the first region.
bool RetinaProc::LookAtImageData_impl(float_Matrix& img, float_Matrix& xform_img, VisRegionParams::Region region,
                                      float box_ll_x, float box_ll_y, float box_ur_x, float box_ur_y, float move_x,
                                      float move_y, float scale, float rotate) {
  if (regions.size == 0) return false;
  VisRegionSpecBase* reg = regions.FindRetinalRegion(region);
  if (TestError(!reg, "LookAtImageData_impl", "no region of the kind asked for (FOVEA, PARAFOVEA or PERIPHERY)"))
    return false;
  if (TestError(scale == 0.0f, "LookAtImageData_impl", "scale is 0 -- indicates bad parameters probably"))
    return false;
  const float cx = (box_ll_x + box_ur_x) * 0.5f, cy = (box_ll_y + box_ur_y) * 0.5f;
  // A box from 0.5 to 1 has its centre at 0.75 and gives 0.5, which the transform turns back into
  // 0.75. The full box gives 0, so then only the caller's move counts.
  const float dx = 2.0f * (cx - 0.5f), dy = 2.0f * (cy - 0.5f);
  // the retina is centred on the box: the window centre of the transform is at
  // move * 0.5 + 0.5, so the box centre in move units is added
  const float mx = move_x + dx, my = move_y + dy;
  // The dims tests keep an image of lower rank from being asked for a side it lacks. It gets size
  // 0 here and is refused with an error in TransformImageData_impl.
  const float iw = img.dims() > 0 ? float(img.dim(0)) : 0.0f, ih = img.dims() > 1 ? float(img.dim(1)) : 0.0f;
  const float bw = (box_ur_x - box_ll_x) * iw, bh = (box_ur_y - box_ll_y) * ih;
  const taVector2i& fs = reg->input_size.input_size;
  // The smaller ratio wins, so that the whole box fits into the region's input size. For an input
  // size of 128 x 128 and a box from 0.25 to 0.75 of a 320 x 240 image, the box is 160 x 120
  // pixels, the ratios are 0.8 and about 1.07, and 0.8 is used. The caller's scale multiplies
  // this, so 1 means an exact fit.
  float fit = std::min(float(fs.x) / bw, float(fs.y) / bh) * scale;
  // Bounds the zoom for extreme boxes. A box without width makes its ratio infinite, so the height
  // decides; without height too, the upper limit of 100 applies. The limit covers the caller's
  // scale as well, since that is already multiplied in.
  fit = std::max(0.01f, std::min(fit, 100.0f));
  return TransformImageData_impl(img, xform_img, mx, my, fit, rotate);
}

// Either eye may be null and is then skipped, with its raw and transformed members left as they
// were. With both null nothing is done and the result is true.
bool RetinaProc::TransformImageData(float_Matrix* right_eye_image, float_Matrix* left_eye_image, float move_x,
                                    float move_y, float scale, float rotate) {
  if (TestError(regions.size == 0, "TransformImageData", "the retina processor has no regions -- add one")) return false;
  bool ok = true;
  if (right_eye_image) {
    // The transform reads the member and not the caller's matrix, so raw_image_r holds exactly the
    // pixels that xform_image_r was made from.
    CopyPixels(raw_image_r, *right_eye_image);
    ok = TransformImageData_impl(raw_image_r, xform_image_r, move_x, move_y, scale, rotate) && ok;
  }
  if (left_eye_image) {
    CopyPixels(raw_image_l, *left_eye_image);
    // The call stands to the left of ok, so the short circuit cannot skip it: after a failure of
    // the right eye the left one is still transformed, and the result stays false.
    ok = TransformImageData_impl(raw_image_l, xform_image_l, move_x, move_y, scale, rotate) && ok;
  }
  return ok;
}

// Both eyes get the same normalized box, but the zoom is worked out for each from its own image
// size, so pictures of different sizes are each fitted to the region.
bool RetinaProc::LookAtImageData(float_Matrix* right_eye_image, float_Matrix* left_eye_image,
                                 VisRegionParams::Region region, float box_ll_x, float box_ll_y, float box_ur_x,
                                 float box_ur_y, float move_x, float move_y, float scale, float rotate) {
  if (TestError(regions.size == 0, "LookAtImageData", "the retina processor has no regions -- add one")) return false;
  bool ok = true;
  if (right_eye_image) {
    CopyPixels(raw_image_r, *right_eye_image);
    ok = LookAtImageData_impl(raw_image_r, xform_image_r, region, box_ll_x, box_ll_y, box_ur_x, box_ur_y, move_x,
                              move_y, scale, rotate) && ok;
  }
  if (left_eye_image) {
    CopyPixels(raw_image_l, *left_eye_image);
    ok = LookAtImageData_impl(raw_image_l, xform_image_l, region, box_ll_x, box_ll_y, box_ur_x, box_ur_y, move_x,
                              move_y, scale, rotate) && ok;
  }
  return ok;
}

bool RetinaProc::FilterImageData(bool motion_only) {
  if (TestError(regions.size == 0, "FilterImageData", "the retina processor has no regions -- add one")) return false;
  bool ok = true;
  // Every region is filtered even after one has failed, because FilterImage is called before ok is
  // looked at. Both eye images are passed whichever of them the last transform wrote.
  for (int i = 0; i < regions.size; ++i)
    ok = regions.FastEl(i)->FilterImage(&xform_image_r, &xform_image_l, motion_only) && ok;
  return ok;
}

bool RetinaProc::ConvertImageToMatrix(float_Matrix& img_data, taImage* img, VisRegionParams::Color color) {
  if (TestError(!img, "ConvertImageToMatrix", "the image is NULL")) return false;
  // Any value other than COLOR gives greyscale.
  return color == VisRegionParams::COLOR ? img->ImageToMatrix_rgb(img_data) : img->ImageToMatrix_grey(img_data);
}

bool RetinaProc::ConvertImageToMatrix_Script(float_Matrix* img_data, taImage* img, VisRegionParams::Color color) {
  // Checked here because the reference passed on must not come from a null pointer; the error
  // carries the name scripts use.
  if (TestError(!img_data, "ConvertImageToMatrix", "no matrix given to write the image into")) return false;
  return ConvertImageToMatrix(*img_data, img, color);
}

bool RetinaProc::TransformImage(taImage* right_eye_image, taImage* left_eye_image, float move_x, float move_y,
                                float scale, float rotate) {
  if (TestError(regions.size == 0, "TransformImage", "the retina processor has no regions -- add one")) return false;
  // One transformed image per eye serves all regions, so there is a single colour choice, and the
  // first region makes it for both eyes.
  const VisRegionParams::Color clr = regions.FastEl(0)->region.color;
  bool ok = true;
  // Converts straight into the raw member, which spares the extra copy of TransformImageData. The
  // order of the terms matters: a failed conversion stops the transform of this eye, but not the
  // work on the other one.
  if (right_eye_image)
    ok = ConvertImageToMatrix(raw_image_r, right_eye_image, clr) &&
         TransformImageData_impl(raw_image_r, xform_image_r, move_x, move_y, scale, rotate) && ok;
  if (left_eye_image)
    ok = ConvertImageToMatrix(raw_image_l, left_eye_image, clr) &&
         TransformImageData_impl(raw_image_l, xform_image_l, move_x, move_y, scale, rotate) && ok;
  return ok;
}

bool RetinaProc::LookAtImage(taImage* right_eye_image, taImage* left_eye_image, VisRegionParams::Region region,
                             float box_ll_x, float box_ll_y, float box_ur_x, float box_ur_y, float move_x, float move_y,
                             float scale, float rotate) {
  if (TestError(regions.size == 0, "LookAtImage", "the retina processor has no regions -- add one")) return false;
  // The colour comes from the first region here too, not from the region being looked at.
  const VisRegionParams::Color clr = regions.FastEl(0)->region.color;
  bool ok = true;
  if (right_eye_image)
    ok = ConvertImageToMatrix(raw_image_r, right_eye_image, clr) &&
         LookAtImageData_impl(raw_image_r, xform_image_r, region, box_ll_x, box_ll_y, box_ur_x, box_ur_y, move_x,
                              move_y, scale, rotate) && ok;
  if (left_eye_image)
    ok = ConvertImageToMatrix(raw_image_l, left_eye_image, clr) &&
         LookAtImageData_impl(raw_image_l, xform_image_l, region, box_ll_x, box_ll_y, box_ur_x, box_ur_y, move_x,
                              move_y, scale, rotate) && ok;
  return ok;
}

// Goes from cheap checks to the costly decoding: the path, the kind of file, the declared size,
// and only then the pixels. The argument fun is the name of the public method, so that an error
// names the call the user made.
bool RetinaProc::LoadImageFile(const taString& fname, taImage& img, const char* fun) {
  const QString path = QString::fromStdString(fname.str());
  const QFileInfo fi(path);
  if (!fi.exists()) {
    taMisc::Error(taString("RetinaProc::") + fun + ":", "the image file", fname, "does not exist");
    return false;
  }
  if (!fi.isFile()) {
    taMisc::Error(taString("RetinaProc::") + fun + ":", fname, "is not a regular file -- give an image file");
    return false;
  }
  QImageReader rd(path);
  const QSize sz = rd.size();   // from the header, before any pixel is decoded
  // Qt returns an invalid size when it cannot read the header or the format does not tell its
  // size. Both cases are refused, since the pixel limit below could not be checked.
  if (!sz.isValid()) {
    taMisc::Error(taString("RetinaProc::") + fun + ":", "cannot read the image file", fname, "--",
                  rd.errorString().toStdString());
    return false;
  }
  // The cast widens the product before it is formed: 50000 x 50000 is 2.5 billion, more than a
  // 32-bit int can hold.
  if ((long long)sz.width() * sz.height() > kMaxImagePixels) {
    taMisc::Error(taString("RetinaProc::") + fun + ":", "the image", fname, "declares",
                  taString(sz.width()) + " x " + taString(sz.height()), "pixels, more than the limit of",
                  taString(double(kMaxImagePixels)), "-- scale it down first");
    return false;
  }
  return img.LoadImage(fname);
}

// Both files are loaded before anything is transformed, so a bad left file leaves the raw and
// transformed images of both eyes untouched. Regions are checked first, which avoids decoding a
// picture that could not be used.
bool RetinaProc::TransformImageName(const taString& right_eye_img_fname, const taString& left_eye_img_fname,
                                    float move_x, float move_y, float scale, float rotate) {
  if (TestError(regions.size == 0, "TransformImageName", "the retina processor has no regions -- add one"))
    return false;
  taImage r, l;
  if (!LoadImageFile(right_eye_img_fname, r, "TransformImageName")) return false;
  // An empty left name means one eye only; the left image is then passed on as null and skipped.
  if (!left_eye_img_fname.empty()) {
    if (!LoadImageFile(left_eye_img_fname, l, "TransformImageName")) return false;
    return TransformImage(&r, &l, move_x, move_y, scale, rotate);
  }
  return TransformImage(&r, nullptr, move_x, move_y, scale, rotate);
}

bool RetinaProc::LookAtImageName(const taString& right_eye_img_fname, const taString& left_eye_img_fname,
                                 VisRegionParams::Region region, float box_ll_x, float box_ll_y, float box_ur_x,
                                 float box_ur_y, float move_x, float move_y, float scale, float rotate) {
  if (TestError(regions.size == 0, "LookAtImageName", "the retina processor has no regions -- add one")) return false;
  taImage r, l;
  // Follows the same order as TransformImageName: nothing is stored in the members until every
  // named file has loaded.
  if (!LoadImageFile(right_eye_img_fname, r, "LookAtImageName")) return false;
  if (!left_eye_img_fname.empty()) {
    if (!LoadImageFile(left_eye_img_fname, l, "LookAtImageName")) return false;
    return LookAtImage(&r, &l, region, box_ll_x, box_ll_y, box_ur_x, box_ur_y, move_x, move_y, scale, rotate);
  }
  return LookAtImage(&r, nullptr, region, box_ll_x, box_ll_y, box_ur_x, box_ur_y, move_x, move_y, scale, rotate);
}

// Neither argument is read, and the constant true raises the warning on every call.
bool RetinaProc::AttendRegion(DataTable*, VisRegionParams::Region) {
  // a call with no effect is no failure of the run: warn, and say so through the result
  TestWarning(true, "AttendRegion",
            "attentional weighting of filtered values is not available -- apply taImageProc::AttentionFilter to the "
            "images before filtering instead");
  return false;
}
