#pragma once
// RetinaProc: turns pictures into network input. A raw image per eye is shifted, zoomed,
// rotated (or fitted to a box of the picture: LookAt) into a retina-sized image, which every
// region spec then filters into its data table. The first region gives the retina size and
// the colour handling of the transforms.
//
// Transforms that fail (zero scale, an image of fewer than 2 dimensions), regions that fail
// and files that cannot be read make the public calls return false. LookAt centres the
// retina on the box. Image files must be regular files whose declared size is at most
// kMaxImagePixels; every failure names the path.

#include "VisRegionSpecBaseList.h"
#include "float_Matrix.h"
#include "taImageProc.h"
#include "taSmartRef.h"

class DataTable;
class taImage;

class RetinaProc : public taNBase {
 public:
  static constexpr long long kMaxImagePixels = 40LL * 1000 * 1000;

  taImageProc::EdgeMode edge_mode;
  int fade_width;
  VisRegionSpecBaseList regions;
  float_Matrix raw_image_r;
  float_Matrix raw_image_l;
  float_Matrix xform_image_r;
  float_Matrix xform_image_l;

  virtual VisRegionSpecBase* AddRegion();
  virtual bool Init();
  virtual bool TransformImageData(float_Matrix* right_eye_image, float_Matrix* left_eye_image = nullptr,
                                  float move_x = 0.0f, float move_y = 0.0f, float scale = 1.0f, float rotate = 0.0f);
  virtual bool LookAtImageData(float_Matrix* right_eye_image, float_Matrix* left_eye_image = nullptr,
                               VisRegionParams::Region region = VisRegionParams::FOVEA, float box_ll_x = 0.0f,
                               float box_ll_y = 0.0f, float box_ur_x = 1.0f, float box_ur_y = 1.0f, float move_x = 0.0f,
                               float move_y = 0.0f, float scale = 1.0f, float rotate = 0.0f);
  virtual bool FilterImageData(bool motion_only = false);
  virtual bool ConvertImageToMatrix(float_Matrix& img_data, taImage* img, VisRegionParams::Color color);
  bool ConvertImageToMatrix_Script(float_Matrix* img_data, taImage* img, VisRegionParams::Color color);
  virtual bool TransformImage(taImage* right_eye_image, taImage* left_eye_image = nullptr, float move_x = 0.0f,
                              float move_y = 0.0f, float scale = 1.0f, float rotate = 0.0f);
  virtual bool TransformImageName(const taString& right_eye_img_fname, const taString& left_eye_img_fname = "",
                                  float move_x = 0.0f, float move_y = 0.0f, float scale = 1.0f, float rotate = 0.0f);
  virtual bool LookAtImage(taImage* right_eye_image, taImage* left_eye_image = nullptr,
                           VisRegionParams::Region region = VisRegionParams::FOVEA, float box_ll_x = 0.0f,
                           float box_ll_y = 0.0f, float box_ur_x = 1.0f, float box_ur_y = 1.0f, float move_x = 0.0f,
                           float move_y = 0.0f, float scale = 1.0f, float rotate = 0.0f);
  virtual bool LookAtImageName(const taString& right_eye_img_fname, const taString& left_eye_img_fname = "",
                               VisRegionParams::Region region = VisRegionParams::FOVEA, float box_ll_x = 0.0f,
                               float box_ll_y = 0.0f, float box_ur_x = 1.0f, float box_ur_y = 1.0f, float move_x = 0.0f,
                               float move_y = 0.0f, float scale = 1.0f, float rotate = 0.0f);
  // not available: reported, false
  virtual bool AttendRegion(DataTable* dt, VisRegionParams::Region region = VisRegionParams::FOVEA);

  // loads an image file into img after checking it is a regular file of a bounded size
  static bool LoadImageFile(const taString& fname, taImage& img, const char* fun);

  TA_SIMPLE_BASEFUNS(RetinaProc, taNBase);
 protected:
  virtual bool TransformImageData_impl(float_Matrix& img, float_Matrix& xform_img, float move_x, float move_y,
                                       float scale, float rotate);
  virtual bool LookAtImageData_impl(float_Matrix& img, float_Matrix& xform_img, VisRegionParams::Region region,
                                    float box_ll_x, float box_ll_y, float box_ur_x, float box_ur_y, float move_x,
                                    float move_y, float scale, float rotate);
 private:
  void Initialize();
  void Destroy() {}
};

using RetinaProcRef = taSmartRefT<RetinaProc>;
