/*
 * Does the work that region filters have in common: it checks the eye images, prepares the table
 * row, adapts the input, splits colour into planes, rescales outputs and copies matrices into
 * table columns. FilterImage lends the images to the object through cur_img_r and cur_img_l, and
 * the threaded step finds its work in cur_img and cur_adapt, so one object handles one call at a
 * time. Columns are laid out at Init with fmt_only and later filled in the last row.
 * PrecomputeColor has to run before the colour planes are read. The registrations describe the
 * types' members, and the list searches pick a spec by region or resolution.
 */
#include "VisRegionSpecBase.h"
#include "ColorSpace.h"
#include "DataCol.h"
#include "VisRegionSpecBaseList.h"
#include "taMath_float.h"
#include "taMisc.h"

#include <cmath>

// The numbers repeat the enum values in the class, so a change on one side has to be made on the
// other.
TA_TYPE_REG(VisRegionParams, taOBase, "basic params for a visual region", "STEM_BASE INLINE CAT_Image") {
  reg.Enum<VisRegionParams::Ocularity>("Ocularity", {{"MONOCULAR", 0, "monocular -- only one eye"},
                                                     {"BINOCULAR", 1, "binocular -- both eyes"}});
  reg.Enum<VisRegionParams::Region>("Region", {{"FOVEA", 0, ""}, {"PARAFOVEA", 1, ""}, {"PERIPHERY", 2, ""}});
  reg.Enum<VisRegionParams::Resolution>("Resolution",
                                        {{"HI_RES", 0, ""}, {"MED_RES", 1, ""}, {"LOW_RES", 2, ""}, {"VLOW_RES", 3, ""}});
  reg.Enum<VisRegionParams::Color>("Color", {{"MONOCHROME", 0, "just luminance on/off"},
                                             {"COLOR", 1, "has luminance on/off and R-G, B-Y color filters"}});
  reg.Enum<VisRegionParams::EdgeMode>(
      "EdgeMode",
      {{"CLIP", 0, "hard clip edges -- attempts to ensure that no clipping is necessary by making filters fit within "
                   "inputs, but image input is clipped"},
       {"WRAP", 1, "wrap the image and any subsequent stages of filtering around the edges -- no edges!"}});
  reg.Member(&VisRegionParams::ocularity, "ocularity", "", "whether two eyes or only one are present");
  reg.Member(&VisRegionParams::region, "region", "", "retinal region represented by this filter");
  reg.Member(&VisRegionParams::res, "res", "", "resolution level; informational, for matching only");
  reg.Member(&VisRegionParams::color, "color", "", "what level of colour information to process");
  reg.Member(&VisRegionParams::edge_mode, "edge_mode", "", "edge handling throughout the filter cascade");
  reg.Member(&VisRegionParams::renorm_thr, "renorm_thr", "",
             "when the maximum filter output is not above this value the output counts as blank and is not renormalised");
}

TA_TYPE_REG(VisRegionSizes, taOBase,
            "basic size values for a visual region -- defines the size of visual image that is presented to the filters",
            "STEM_BASE INLINE CAT_Image") {
  reg.Member(&VisRegionSizes::retina_size, "retina_size", "", "size of the images this spec accepts");
  reg.Member(&VisRegionSizes::border, "border", "", "border around the retina that is not processed");
  reg.Member(&VisRegionSizes::input_size, "input_size", "READ_ONLY SHOW", "the filtered region: retina_size - 2 border");
}

TA_TYPE_REG(VisAdaptation, taOBase, "how responsiveness adapts over time", "STEM_BASE INLINE CAT_Image") {
  reg.Member(&VisAdaptation::on, "on", "", "apply adaptation");
  reg.Member(&VisAdaptation::up_dt, "up_dt", "MIN_0 CONDSHOW_ON_on", "how fast adaptation grows with the input (adapt += up_dt * act)");
  reg.Member(&VisAdaptation::dn_dt, "dn_dt", "MIN_0 CONDSHOW_ON_on", "how fast adaptation decays (adapt += -down_dt * adapt)");
}

TA_TYPE_REG(VisRegionSpecBase, ImgProcThreadBase,
            "base class for specifying a visual image region to be filtered according to a set of filters -- used as "
            "part of overall RetinaProc processing object -- takes image bitmap inputs and produces filter activation "
            "outputs",
            "CAT_Image STEM_BASE") {
  reg.Enum<VisRegionSpecBase::ColorChannel>("ColorChannel", {{"GREY", 0, "achromatic lightness"},
                                                             {"RED_GREEN", 1, "red vs. green pre-subtracted"},
                                                             {"BLUE_YELLOW", 2, "blue vs. yellow pre-subtracted"},
                                                             {"RED", 3, ""}, {"GREEN", 4, ""}, {"BLUE", 5, ""},
                                                             {"YELLOW", 6, ""}});
  reg.Enum<VisRegionSpecBase::RenormMode>("RenormMode", {{"NO_RENORM", 0, ""}, {"LIN_RENORM", 1, "divide by the max"},
                                                         {"LOG_RENORM", 2, "log with max = 1 multiplier -- this tends to work the best"},
                                                         {"THR_LIN_RENORM", 3, "divide by the max only if it exceeds 1"}});
  // The values are bits to be combined, and OutSaveOk looks for SAVE_DATA first: ONLY_GUI alone
  // (4) saves nothing, while 1 + 4 saves when the GUI is active.
  reg.Enum<VisRegionSpecBase::DataSave>("DataSave", {{"NO_SAVE", 0, "", "NO_BIT"},
                                                     {"SAVE_DATA", 1, "save to the table"},
                                                     {"SEP_MATRIX", 2, "each feature in a separate 2-D map"},
                                                     {"ONLY_GUI", 4, "only when the GUI is active"},
                                                     {"SAVE_DEBUG", 8, "extra debugging-level data"}},
                                        "BITS");
  reg.Enum<VisRegionSpecBase::SaveMode>("SaveMode", {{"NONE_SAVE", 0, "save nothing at all, overriding every other save setting"},
                                                     {"FIRST_ROW", 1, "always overwrite the first row"},
                                                     {"ADD_ROW", 2, "always add a new row -- should be reset at some interval!"}});
  reg.Enum<VisRegionSpecBase::Eye>("Eye", {{"LEFT", 0, ""}, {"RIGHT", 1, ""}});
  reg.Enum<VisRegionSpecBase::OutMatIdx>("OutMatIdx", {{"FEAT_X", 0, ""}, {"FEAT_Y", 1, ""}, {"IMG_X", 2, ""},
                                                       {"IMG_Y", 3, ""}, {"TIME", 4, ""}},
                                         "", "matrix indexes for matrix output storage");
  reg.Member(&VisRegionSpecBase::data_table, "data_table", "", "table for filter results");
  reg.Member(&VisRegionSpecBase::save_mode, "save_mode", "", "how new data go into the table");
  reg.Member(&VisRegionSpecBase::image_save, "image_save", "", "how the input image(s) are saved on each filtering step");
  reg.Member(&VisRegionSpecBase::region, "region", "", "region parameters");
  reg.Member(&VisRegionSpecBase::input_size, "input_size", "", "image sizes");
  reg.Member(&VisRegionSpecBase::input_adapt, "input_adapt", "", "adaptation of the input (retinal) responses over time");
  reg.Member(&VisRegionSpecBase::motion_frames, "motion_frames", "MIN_1",
             "frames of image history kept for motion signals (1 = no motion)");
  // The planes are working state refilled from each image, so they are neither saved nor copied.
  // The views point into this object's cur_img_opp; a copied pointer would refer to another
  // object's planes.
  reg.Member(&VisRegionSpecBase::cur_img_opp, "cur_img_opp", "READ_ONLY NO_SAVE NO_COPY", "opponent planes of the current image");
  reg.Member(&VisRegionSpecBase::cur_img_grey_only, "cur_img_grey_only", "READ_ONLY NO_SAVE NO_COPY", "grey plane");
  reg.Member(&VisRegionSpecBase::cur_img_L_c, "cur_img_L_c", "READ_ONLY NO_SAVE NO_COPY", "view of the L (red) plane of cur_img_opp");
  reg.Member(&VisRegionSpecBase::cur_img_M_c, "cur_img_M_c", "READ_ONLY NO_SAVE NO_COPY", "view of the M (green) plane of cur_img_opp");
  reg.Member(&VisRegionSpecBase::cur_img_S_c, "cur_img_S_c", "READ_ONLY NO_SAVE NO_COPY", "view of the S (blue) plane of cur_img_opp");
  reg.Member(&VisRegionSpecBase::cur_img_LM_c, "cur_img_LM_c", "READ_ONLY NO_SAVE NO_COPY", "view of the L+M (yellow) plane of cur_img_opp");
  reg.Member(&VisRegionSpecBase::cur_img_LvM, "cur_img_LvM", "READ_ONLY NO_SAVE NO_COPY", "view of the red - green opponent plane of cur_img_opp");
  reg.Member(&VisRegionSpecBase::cur_img_SvLM, "cur_img_SvLM", "READ_ONLY NO_SAVE NO_COPY", "view of the blue - yellow opponent plane of cur_img_opp");
  reg.Member(&VisRegionSpecBase::cur_img_grey, "cur_img_grey", "READ_ONLY NO_SAVE NO_COPY", "the grey (monochrome) plane: cur_img_grey_only, or the view of the grey plane of cur_img_opp");
  reg.Member(&VisRegionSpecBase::cur_img_r_adapt, "cur_img_r_adapt", "READ_ONLY NO_SAVE NO_COPY", "adaptation, right eye");
  reg.Member(&VisRegionSpecBase::cur_img_l_adapt, "cur_img_l_adapt", "READ_ONLY NO_SAVE NO_COPY", "adaptation, left eye");
  reg.Method(&VisRegionSpecBase::Init, "Init", "BUTTON",
             "initialize everything to be ready to start filtering -- calls InitFilters, InitOutMatrix, InitDataTable");
  reg.Method(&VisRegionSpecBase::FilterImage, "FilterImage", "",
             "main interface: filter input image(s) (if ocularity = BINOCULAR, must pass both images, else left eye is "
             "ignored) -- saves results in local output vectors, and data table if specified -- increments the time "
             "index if motion filtering -- if motion_only = true, then only process up to level of motion, for faster "
             "processing of initial frames of motion sequence",
             {"right_eye_image", "left_eye_image", "motion_only"}, {"", "NULL", "false"});
}

TA_TYPE_REG(VisRegionSpecBaseList, taList<VisRegionSpecBase>, "a list of visual region image processing filters",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE CAT_Image") {
  reg.Method(&VisRegionSpecBaseList::FindRetinalRegion, "FindRetinalRegion", "", "first spec of that region", {"reg"});
  reg.Method(&VisRegionSpecBaseList::FindRetinalRes, "FindRetinalRes", "", "first spec of that resolution", {"res"});
  reg.Method(&VisRegionSpecBaseList::FindRetinalRegionRes, "FindRetinalRegionRes", "",
             "first spec of that region and resolution, else of that resolution, else of that region", {"reg", "res"});
}

void VisRegionSpecBase::Initialize() {
  save_mode = FIRST_ROW;
  // With both bits set, the input image is saved only while the GUI is active.
  image_save = SAVE_DATA | ONLY_GUI;
  motion_frames = 1;
}

void VisRegionSpecBase::ReleaseSlices_() {
  // Gives back the reference PrecomputeColor took on each slice. Setting the entry to null makes a
  // second call harmless.
  for (auto*& s : opp_slices_)
    if (s) { taBase::unRefDone(s); s = nullptr; }
  // These are plain aliases of the slices and own nothing, so they must be cleared together with
  // them or they would dangle.
  cur_img_L_c = cur_img_M_c = cur_img_S_c = cur_img_LM_c = cur_img_LvM = cur_img_SvLM = nullptr;
  // The grey pointer may refer to the member cur_img_grey_only, which outlives the slices, so it
  // is cleared only when it pointed at a slice.
  if (cur_img_grey != &cur_img_grey_only) cur_img_grey = nullptr;
}

void VisRegionSpecBase::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // The sizes are recomputed and motion_frames is brought to at least 1 before UpdateGeom, so that
  // it works from valid values.
  input_size.UpdateAfterEdit_NoGui();
  if (motion_frames < 1) motion_frames = 1;
  UpdateGeom();
}

bool VisRegionSpecBase::Init() {
  // Each result is held separately so that all three steps run even if one fails; chaining the
  // calls with && would skip the later ones. With no data table InitDataTable returns false, and
  // so does Init, although the filters and outputs were still set up.
  const bool a = InitFilters();
  const bool b = InitOutMatrix();
  const bool c = InitDataTable();
  return a && b && c;
}

bool VisRegionSpecBase::InitOutMatrix() {
  const taVector2i& rs = input_size.retina_size;
  // With adaptation on, the state has the shape of the image: x by y by 3 for colour, else x by y.
  // Matrices that are not needed shrink to a single element.
  if (input_adapt.on) {
    if (region.color == VisRegionParams::COLOR) cur_img_r_adapt.SetGeom(3, rs.x, rs.y, 3);
    else cur_img_r_adapt.SetGeom(2, rs.x, rs.y);
    if (Binocular()) cur_img_l_adapt.SetGeomN(cur_img_r_adapt.geom);
    else cur_img_l_adapt.SetGeom(1, 1);
  } else {
    cur_img_r_adapt.SetGeom(1, 1);
    cur_img_l_adapt.SetGeom(1, 1);
  }
  // Zero is the rest state, so each Init makes the eyes forget what they have seen.
  cur_img_r_adapt.InitVals(0.0f);
  cur_img_l_adapt.InitVals(0.0f);
  return true;
}

bool VisRegionSpecBase::InitDataTable() {
  if (!data_table.ptr()) return false;
  // No images are needed here, because fmt_only just lays out the columns.
  if (OutSaveOk(image_save)) ImageToTable(data_table.ptr(), nullptr, nullptr, true);
  return true;
}

bool VisRegionSpecBase::FilterImage(float_Matrix* right_eye_image, float_Matrix* left_eye_image, bool motion_only) {
  if (NeedsInit()) Init();
  // Missing dimensions count as 0, so an empty or one-dimensional matrix is rejected as a wrong
  // size. Only width and height are compared, which lets both x by y and x by y by 3 images pass.
  auto bad_size = [this](float_Matrix* m) {
    const int d0 = m->dims() > 0 ? m->dim(0) : 0, d1 = m->dims() > 1 ? m->dim(1) : 0;
    return d0 != input_size.retina_size.x || d1 != input_size.retina_size.y;
  };
  if (TestError(!right_eye_image, "FilterImage", "right_eye_image is NULL -- must pass image")) return false;
  if (TestError(bad_size(right_eye_image), "FilterImage",
                "right_eye_image is not appropriate size -- must be same as retina_size!"))
    return false;
  // With one eye the left image is ignored and cur_img_l stays null, which later steps test.
  if (Binocular()) {
    if (TestError(!left_eye_image, "FilterImage", "left_eye_image is NULL -- must pass image")) return false;
    if (TestError(bad_size(left_eye_image), "FilterImage",
                  "left_eye_image is not appropriate size -- must be same as retina_size!"))
      return false;
    cur_img_l = left_eye_image;
  }
  cur_mot_only = motion_only;
  cur_img_r = right_eye_image;
  // the stages run on the tasks whether or not the base part gets to the table
  threads.InitAll();
  // Time advances only after the image checks, so a rejected call does not use up a frame.
  IncrTime();
  const bool rval = FilterImage_impl(motion_only);
  // The images belong to the caller and may be gone after the return, so the borrowed pointers are
  // dropped.
  cur_img_r = nullptr;
  cur_img_l = nullptr;
  return rval;
}

bool VisRegionSpecBase::FilterImage_impl(bool motion_only) {
  DataTable* dt = data_table.ptr();
  // A false result here means that no row was prepared; the adaptation further down is not applied
  // either.
  if (!dt || save_mode == NONE_SAVE) return false;
  threads.InitAll();
  if (save_mode == FIRST_ROW) {
    // Holding the table at one row makes the last row, where the save methods write, always row 0,
    // so each step overwrites the one before.
    dt->EnforceRows(1);
    dt->WriteItem(0);
    if (dt->rows > 0) dt->ReadItem(0);
  } else {
    // The new row becomes the last one, so this step's results go there and the table grows by one
    // row per call.
    dt->AddBlankRow();
  }
  if (input_adapt.on) {
    // The thread method receives only its task number, so the image and its state are handed over
    // in cur_img and cur_adapt. The eyes share these two members and therefore run one after the
    // other.
    auto adapt = [this](float_Matrix* img, float_Matrix& ad) {
      // an adaptation matrix of another shape than the image (colour on a monochrome spec,
      // adaptation switched on without Init) is remade for it, starting from rest
      if (ad.geom != img->geom) {
        ad.SetGeomN(img->geom);
        ad.InitVals(0.0f);
      }
      cur_img = img;
      cur_adapt = &ad;
      RunThreads(&VisRegionSpecBase::InputAdapt_thread);
    };
    adapt(cur_img_r, cur_img_r_adapt);
    if (Binocular() && cur_img_l) adapt(cur_img_l, cur_img_l_adapt);
  }
  return true;
}

void VisRegionSpecBase::InputAdapt_thread(int thr_no) {
  int st, ed;
  // Each task works on its own band of rows and writes nothing outside it, so no locking is
  // needed. Clamping ed below keeps the band inside the image.
  ThreadRows(thr_no, input_size.retina_size.y, st, ed);
  const int w = cur_img->dim(0), h = cur_img->dim(1);
  // A 2-D image is treated as a single plane; a 3-D image stores its planes one after another, w *
  // h values apart.
  const int np = cur_img->dims() == 3 ? cur_img->dim(2) : 1;
  const float up = input_adapt.up_dt, dn = input_adapt.dn_dt;
  ed = std::min(ed, h);
  for (int p = 0; p < np; ++p) {
    float* im = cur_img->el + p * w * h;
    float* ad = cur_adapt->el + p * w * h;
    for (int i = st * w; i < ed * w; ++i) {
      // Both values are read before either is written, because the state must grow with the raw
      // input and not with the reduced one.
      const float v = im[i], a = ad[i];
      // The caller's image is changed in place and never goes below 0. With up_dt 0.3, dn_dt 0.1
      // and a steady input of 1, the first frame stays 1 and leaves a state of 0.3; the second
      // becomes 0.7 and leaves 0.3 + 0.3 - 0.03 = 0.57.
      im[i] = std::max(0.0f, v - a);
      ad[i] = a + (v * up - a * dn);
    }
  }
}

void VisRegionSpecBase::ResetAdapt() {
  // With adaptation off the state is not used, so there is nothing to clear.
  if (!input_adapt.on) return;
  cur_img_r_adapt.InitVals(0.0f);
  if (Binocular()) cur_img_l_adapt.InitVals(0.0f);
}

bool VisRegionSpecBase::PrecomputeColor(float_Matrix* img, bool grey_only) {
  cur_img = img;
  // The short path fills just the grey plane. The colour views are left alone, so they do not
  // describe this image.
  if (grey_only) {
    ColorSpace::sRGBtoGreyFastImg(cur_img_grey_only, *img);
    cur_img_grey = &cur_img_grey_only;
    return true;
  }
  // The shape is noted before the conversion, which may resize cur_img_opp, so that the test below
  // can tell whether the old views still fit.
  const MatrixGeom was = cur_img_opp.geom;
  ColorSpace::sRGBtoOpponentsImg(cur_img_opp, *img);
  // views are remade only when the planes changed shape, so a filtering call allocates nothing
  if (!opp_slices_[6] || was != cur_img_opp.geom) {
    ReleaseSlices_();
    for (int i = 0; i < 7; ++i) {
      // Each slice is a view of one plane, so later conversions of the same shape show through it
      // without a new slice.
      taMatrixPtr slice = cur_img_opp.GetFrameSlice(i);
      opp_slices_[i] = slice.as<float_Matrix>();
      taBase::Ref(opp_slices_[i]);   // kept past the holder, released in ReleaseSlices_
    }
  }
  // The order must match the plane order in cur_img_opp. The pointers are set on every call
  // because a grey-only call in between may have turned cur_img_grey to the other matrix.
  cur_img_L_c = opp_slices_[0];
  cur_img_M_c = opp_slices_[1];
  cur_img_S_c = opp_slices_[2];
  cur_img_LM_c = opp_slices_[3];
  cur_img_LvM = opp_slices_[4];
  cur_img_SvLM = opp_slices_[5];
  cur_img_grey = opp_slices_[6];
  return true;
}

// The result is a borrowed pointer, null while that plane has not been made. After a grey-only
// PrecomputeColor, only GREY belongs to the current image.
float_Matrix* VisRegionSpecBase::GetImageForChan(ColorChannel chan) {
  switch (chan) {
    case GREY: return cur_img_grey;
    case RED_GREEN: return cur_img_LvM;
    case BLUE_YELLOW: return cur_img_SvLM;
    case RED: return cur_img_L_c;
    case GREEN: return cur_img_M_c;
    case BLUE: return cur_img_S_c;
    case YELLOW: return cur_img_LM_c;
  }
  return nullptr;
}

bool VisRegionSpecBase::RenormOutput(RenormMode mode, float_Matrix* out) {
  if (!out || out->size == 0) return false;
  int idx;
  const float mx = taMath_float::vec_max(out->el, out->size, idx);
  // Written as a negated "greater than" so that a NaN maximum also counts as blank. With the
  // default threshold this also keeps the divisions below away from zero. False means the output
  // was left as it was.
  if (!(mx > region.renorm_thr)) return false;
  switch (mode) {
    case LIN_RENORM: {
      // The largest value becomes 1 and the others keep their ratio to it: with a maximum of 4, a
      // 2 becomes 0.5.
      const float s = 1.0f / mx;
      for (int i = 0; i < out->size; ++i) out->el[i] *= s;
      break;
    }
    case THR_LIN_RENORM:
      // Outputs that already peak at 1 or less keep their strength: a peak of 0.6 stays, while a
      // peak of 2 halves everything.
      if (mx > 1.0f) {
        const float s = 1.0f / mx;
        for (int i = 0; i < out->size; ++i) out->el[i] *= s;
      }
      break;
    case LOG_RENORM: {
      // Maps 0 to 0 and the maximum to 1 while lifting weak values: with a maximum of 3, a 1
      // becomes ln 2 / ln 4 = 0.5. Values must lie above -1 for the logarithm to exist.
      const float s = 1.0f / std::log(mx + 1.0f);
      for (int i = 0; i < out->size; ++i) out->el[i] = std::log(out->el[i] + 1.0f) * s;
      break;
    }
    case NO_RENORM: break;
  }
  return true;
}

bool VisRegionSpecBase::OutSaveOk(DataSave save_flags) {
  // SAVE_DATA is the master switch; the GUI condition is looked at only when it is set.
  if (!(save_flags & SAVE_DATA)) return false;
  if (save_flags & ONLY_GUI) return taMisc::gui_active;
  return true;
}

bool VisRegionSpecBase::ImageToTable(DataTable* dtab, float_Matrix* right_eye_image, float_Matrix* left_eye_image,
                                     bool fmt_only) {
  ImageToTable_impl(dtab, right_eye_image, "_r", fmt_only);
  if (Binocular()) ImageToTable_impl(dtab, left_eye_image, "_l", fmt_only);
  return true;
}

bool VisRegionSpecBase::ImageToTable_impl(DataTable* dtab, float_Matrix* img, const taString& suffix, bool fmt_only) {
  if (!dtab) return false;
  const taVector2i& rs = input_size.retina_size;
  const bool color = region.color == VisRegionParams::COLOR;
  int idx;
  // Colour images get a third dimension of 3 in the cell, so the column's layout follows the
  // region's colour setting.
  DataCol* col = color ? dtab->FindMakeColName(name + "_image" + suffix, idx, VT_FLOAT, 3, rs.x, rs.y, 3)
                       : dtab->FindMakeColName(name + "_image" + suffix, idx, VT_FLOAT, 2, rs.x, rs.y);
  if (!col) return false;
  col->SetUserData("IMAGE", true);
  // A null image still gets its column but leaves the cell untouched.
  if (!fmt_only && img) col->SetValAsMatrix(img, -1);
  // The separate planes need a colour region and both flags, SEP_MATRIX and SAVE_DEBUG.
  if (color && (image_save & SEP_MATRIX) && (image_save & SAVE_DEBUG)) {
    static const char* infix[7] = {"_image_rd", "_image_gn", "_image_bl", "_image_yl", "_image_grey", "_image_r_g", "_image_b_y"};
    // Pairs with infix by position, so the two arrays must be edited together. The order is not
    // that of opp_slices_: grey comes fifth here and last there.
    float_Matrix* planes[7] = {cur_img_L_c, cur_img_M_c, cur_img_S_c, cur_img_LM_c, cur_img_grey, cur_img_LvM, cur_img_SvLM};
    for (int i = 0; i < 7; ++i) {
      DataCol* c = dtab->FindMakeColName(name + infix[i] + suffix, idx, VT_FLOAT, 2, rs.x, rs.y);
      if (c && !fmt_only && planes[i]) c->SetValAsMatrix(planes[i], -1);
    }
  }
  return true;
}

bool VisRegionSpecBase::FourDimMatrixToTable(DataTable* dtab, float_Matrix* out, const taString& suffix, bool fmt_only) {
  if (!dtab || !out) return false;
  // Dimensions the matrix lacks are passed on as 0, so they are never read from it.
  auto d = [out](int i) { return out->dims() > i ? out->dim(i) : 0; };
  int idx;
  DataCol* col = dtab->FindMakeColName(name + suffix, idx, VT_FLOAT, 4, d(0), d(1), d(2), d(3));
  if (!col) return false;
  if (!fmt_only) col->SetValAsMatrix(out, -1);
  return true;
}

VisRegionSpecBase* VisRegionSpecBaseList::FindRetinalRegion(VisRegionParams::Region reg) {
  // The list is searched in order, so with several matches the earliest one wins.
  for (int i = 0; i < size; ++i)
    if (FastEl(i)->region.region == reg) return FastEl(i);
  return nullptr;
}

VisRegionSpecBase* VisRegionSpecBaseList::FindRetinalRes(VisRegionParams::Resolution res) {
  for (int i = 0; i < size; ++i)
    if (FastEl(i)->region.res == res) return FastEl(i);
  return nullptr;
}

VisRegionSpecBase* VisRegionSpecBaseList::FindRetinalRegionRes(VisRegionParams::Region reg,
                                                               VisRegionParams::Resolution res) {
  for (int i = 0; i < size; ++i)
    if (FastEl(i)->region.region == reg && FastEl(i)->region.res == res) return FastEl(i);
  // Without an exact match, resolution counts for more than region. Given a FOVEA/LOW_RES and a
  // PERIPHERY/HI_RES spec, a request for FOVEA/HI_RES returns the second one. The result is null
  // only when neither the resolution nor the region occurs in the list.
  if (VisRegionSpecBase* r = FindRetinalRes(res)) return r;
  return FindRetinalRegion(reg);
}
