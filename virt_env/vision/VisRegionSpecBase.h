#pragma once
// VisRegionSpecBase: base of the region filter specs that turn a retina-sized image into
// filter activations. It fixes the filtering protocol: Init builds filters, output matrices
// and table columns; FilterImage checks the images, makes the thread tasks, and calls the
// derived FilterImage_impl, which first runs this base's part (table row, input adaptation)
// and then its own stages, each a _thread(int) method run on `threads` over row bands.
//
// Conventions: images are [x][y] (grey) or [x][y][colour], x fastest, (0, 0) at the lower
// left; geometries are written innermost first; filter outputs are four-dimensional
// [feature x][feature y][position x][position y], the on and off halves of a signed response
// at feature y 0 and 1. The data table is referred to, not owned.

#include "ImgProcThreadBase.h"
#include "VisAdaptation.h"
#include "VisRegionParams.h"
#include "VisRegionSizes.h"
#include "DataTable.h"
#include "taSmartRef.h"
#include "float_Matrix.h"

class CircMatrix;

class VisRegionSpecBase : public ImgProcThreadBase {
 public:
  enum ColorChannel { GREY = 0, RED_GREEN, BLUE_YELLOW, RED, GREEN, BLUE, YELLOW };
  enum Eye { LEFT = 0, RIGHT = 1 };
  enum RenormMode { NO_RENORM = 0, LIN_RENORM, LOG_RENORM, THR_LIN_RENORM };
  enum DataSave { NO_SAVE = 0, SAVE_DATA = 1, SEP_MATRIX = 2, ONLY_GUI = 4, SAVE_DEBUG = 8 };
  enum SaveMode { NONE_SAVE = 0, FIRST_ROW, ADD_ROW };
  enum OutMatIdx { FEAT_X = 0, FEAT_Y, IMG_X, IMG_Y, TIME };

  taSmartRefT<DataTable> data_table;   // table for filter results (not owned)
  SaveMode save_mode;
  DataSave image_save;
  VisRegionParams region;
  VisRegionSizes input_size;
  VisAdaptation input_adapt;
  int motion_frames;                   // frames of history for motion (1 = no motion)

  float_Matrix cur_img_opp;            // the seven opponent planes of the current colour image
  float_Matrix cur_img_grey_only;      // grey plane when only grey is needed
  float_Matrix* cur_img_L_c = nullptr;
  float_Matrix* cur_img_M_c = nullptr;
  float_Matrix* cur_img_S_c = nullptr;
  float_Matrix* cur_img_LM_c = nullptr;
  float_Matrix* cur_img_LvM = nullptr;
  float_Matrix* cur_img_SvLM = nullptr;
  float_Matrix* cur_img_grey = nullptr;
  float_Matrix cur_img_r_adapt;        // accumulated activation driving adaptation (right / only eye)
  float_Matrix cur_img_l_adapt;

  // working members of the call in progress (not registered, not saved, not copied)
  float_Matrix* cur_img_r = nullptr;
  float_Matrix* cur_img_l = nullptr;
  float_Matrix* cur_img = nullptr;
  float_Matrix* cur_in = nullptr;
  float_Matrix* cur_out = nullptr;
  float_Matrix* cur_in_r = nullptr;
  float_Matrix* cur_out_r = nullptr;
  float_Matrix* cur_in_l = nullptr;
  float_Matrix* cur_out_l = nullptr;
  float_Matrix* cur_adapt = nullptr;
  CircMatrix* cur_circ = nullptr;
  bool rgb_img = false;
  bool wrap = false;
  bool cur_mot_only = false;

  virtual bool Init();
  virtual bool FilterImage(float_Matrix* right_eye_image, float_Matrix* left_eye_image = nullptr,
                           bool motion_only = false);
  virtual void UpdateGeom() {}
  virtual bool NeedsInit() { return false; }
  virtual bool InitFilters() { return true; }
  virtual bool InitOutMatrix();
  virtual bool InitDataTable();
  virtual bool FilterImage_impl(bool motion_only);
  virtual void IncrTime() {}
  virtual void InputAdapt_thread(int thr_no);
  virtual void ResetAdapt();
  virtual bool PrecomputeColor(float_Matrix* img, bool grey_only);
  virtual float_Matrix* GetImageForChan(ColorChannel chan);
  virtual bool RenormOutput(RenormMode mode, float_Matrix* out);
  virtual bool ImageToTable(DataTable* dtab, float_Matrix* right_eye_image, float_Matrix* left_eye_image,
                            bool fmt_only);
  virtual bool ImageToTable_impl(DataTable* dtab, float_Matrix* img, const taString& suffix, bool fmt_only);
  virtual bool FourDimMatrixToTable(DataTable* dtab, float_Matrix* out, const taString& suffix, bool fmt_only);
  virtual bool OutSaveOk(DataSave save_flags);

  bool Binocular() const { return region.ocularity == VisRegionParams::BINOCULAR; }
  // runs one _thread(int) method of this spec on all tasks
  template <class T> void RunThreads(void (T::*meth)(int)) {
    threads.Run(ImgProcMethCall(static_cast<void (ImgProcThreadBase::*)(int)>(meth)));
  }

  void UpdateAfterEdit_impl() override;
  TA_SIMPLE_BASEFUNS(VisRegionSpecBase, ImgProcThreadBase);
 private:
  float_Matrix* opp_slices_[7] = {};
  void ReleaseSlices_();
  void Initialize();
  void Destroy() { ReleaseSlices_(); data_table.CutLinks(); }
};

inline VisRegionSpecBase::DataSave operator|(VisRegionSpecBase::DataSave a, VisRegionSpecBase::DataSave b) {
  return (VisRegionSpecBase::DataSave)((int)a | (int)b);
}
