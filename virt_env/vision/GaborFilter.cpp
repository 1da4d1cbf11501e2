/*
 * Computes Gabor kernels, still ones over x and y and moving ones over x, y and time, and shows
 * them as graphs or grids. Both kinds follow one path: UpdateFilter renders into the object's own
 * matrix, RenderFilter sizes a matrix and calls Eval for each element, and Eval turns the offset
 * from the centre into wave coordinates with Rotate. The display methods render first and then
 * hand the matrix to the shared table helpers, so a plot shows the current parameters. The fitter
 * adds a distance between two parameter sets.
 */
#include "GaborFilter.h"
#include "TypeRegRef.h"
#include "DataTable.h"
#include "FilterDisplayTable.h"
#include "GaborFitter.h"
#include "MotionGaborFilter.h"
#include "taMath_float.h"

#include <cmath>

namespace {
// the kernel tables of both filters: X, Z, Y points, and one matrix row
void FillGraph(DataTable* dt, const float_Matrix& k, int xs, int ys, int ts) {
  // The table is emptied first, so a table passed in by the user loses what it held. The update
  // bracket is closed before the graph view is made.
  dt->StructUpdate(true);
  dt->Reset();
  int idx;
  DataCol* xc = dt->FindMakeColName("X", idx, taBase::VT_FLOAT);
  DataCol* zc = dt->FindMakeColName("Z", idx, taBase::VT_FLOAT);
  DataCol* yc = dt->FindMakeColName("Y", idx, taBase::VT_FLOAT);
  xc->SetUserData("X_AXIS", true);
  zc->SetUserData("Z_AXIS", true);
  yc->SetUserData("PLOT_1", true);
  // One row per element, x fastest, then y, then time. A still kernel is passed with ts = 1, so t
  // stays 0; a 4 x 4 x 3 moving kernel gives 48 rows, with X and Z repeating for each frame.
  for (int t = 0; t < ts; ++t)
    for (int y = 0; y < ys; ++y)
      for (int x = 0; x < xs; ++x) {
        dt->AddBlankRow();
        xc->SetValAsFloat(float(x), -1);
        zc->SetValAsFloat(float(y), -1);
        yc->SetValAsFloat(k.SafeEl(x, y, t), -1);
      }
  dt->StructUpdate(false);
  dt->FindMakeGraphView(nullptr, true);
}
void FillGrid(DataTable* dt, const float_Matrix& k, bool reset, bool reset_cols) {
  dt->StructUpdate(true);
  if (reset) {
    // reset_cols chooses between Reset and ResetData: the moving filter passes true, the still one
    // false. Without reset the new row is added below the existing ones.
    if (reset_cols) dt->Reset();
    else dt->ResetData();
  }
  int idx;
  // The cell takes its shape from the rendered kernel, not from the size members, so
  // SetValAsMatrix below gets a matrix of matching shape.
  DataCol* fc = k.dims() == 3 ? dt->FindMakeColName("Filter", idx, taBase::VT_FLOAT, 3, k.dim(0), k.dim(1), k.dim(2))
                              : dt->FindMakeColName("Filter", idx, taBase::VT_FLOAT, 2, k.dim(0), k.dim(1));
  // The colour scale runs equally far to both sides, so zero falls in the middle and the lobes
  // compare by sign. Values from -0.4 to 0.9 give a scale of -0.9 to 0.9.
  const float a = taMath_float::vec_abs_max(&k);
  dt->SetUserData("N_ROWS", 1);
  dt->SetUserData("SCALE_MIN", -a);
  dt->SetUserData("SCALE_MAX", a);
  dt->SetUserData("BLOCK_HEIGHT", 0.0);
  dt->AddBlankRow();
  fc->SetValAsMatrix(&k, -1);
  dt->StructUpdate(false);
  dt->FindMakeGridView(nullptr, true);
}
// the parameter line both filters print
taString ParamsText(float cx, float cy, float angle, float phase, float freq, float length, float width, float amp) {
  // Ends with a line break, so the texts of several filters appended to one string stay on
  // separate lines.
  return "ctr: " + taString(cx) + ", " + taString(cy) + ", angle: " + taString(angle) + ", phase: " + taString(phase) +
         ", freq: " + taString(freq) + ", length: " + taString(length) + ", width: " + taString(width) + ", amp: " +
         taString(amp) + "\n";
}
// along and across coordinates of (dx, dy) for a wave at angle
inline void Rotate(float dx, float dy, float angle, float& along, float& across) {
  // Turns the offset by -angle through polar form: along = dx cos(angle) + dy sin(angle), across =
  // dy cos(angle) - dx sin(angle). At angle 0 the offset (3, 4) has r = 5 and gives along 3,
  // across 4. At the centre itself r is 0, so both results are 0 whatever the angle.
  const float r = std::sqrt(dx * dx + dy * dy), th = std::atan2(dy, dx) - angle;
  along = r * std::cos(th);
  across = r * std::sin(th);
}
}  // namespace

TA_TYPE_REG(GaborFilter, taNBase, "defines a gabor filter (gaussian times a plane sine wave)", "STEM_BASE CAT_Image") {
  // The numbers have to equal those of the C++ enum, because GetParam switches on the enum's
  // values.
  reg.Enum<GaborFilter::GaborParam>("GaborParam", {{"CTR_X", 0, ""}, {"CTR_Y", 1, ""}, {"ANGLE", 2, ""}, {"PHASE", 3, ""},
                                                   {"FREQ", 4, ""}, {"LENGTH", 5, ""}, {"WIDTH", 6, ""}, {"AMP", 7, ""}});
  reg.Member(&GaborFilter::x_size, "x_size", "", "overall size of the filtered region");
  reg.Member(&GaborFilter::y_size, "y_size", "", "overall size of the filtered region");
  reg.Member(&GaborFilter::ctr_x, "ctr_x", "", "center in x coord");
  reg.Member(&GaborFilter::ctr_y, "ctr_y", "", "center in y coord");
  reg.Member(&GaborFilter::angle, "angle", "", "angle of sine wave in 2-d space (in radians)");
  reg.Member(&GaborFilter::phase, "phase", "", "phase of sine wave wrt the center of the gaussian (radians)");
  reg.Member(&GaborFilter::freq, "freq", "", "frequency of the sine wave");
  reg.Member(&GaborFilter::length, "length", "", "length of the gaussian (perpendicular to sine waves)");
  reg.Member(&GaborFilter::width, "width", "", "width of the gaussian (in direction of sine waves)");
  reg.Member(&GaborFilter::amp, "amp", "", "amplitude (maximum value)");
  reg.Member(&GaborFilter::filter, "filter", "READ_ONLY NO_SAVE NO_COPY", "our filter");
  // Shared by the plain methods below; the two display methods spell the category out because they
  // add button and argument flags.
  const char* cat = "CAT_GaborFilter";
  reg.Method(&GaborFilter::Eval, "Eval", cat, "evaluate gabor function for given coordinates", {"x", "y"});
  RegRefMethod(reg, &GaborFilter::RenderFilter, "RenderFilter", cat, "render filter into matrix", {"flt"});
  reg.Method(&GaborFilter::UpdateFilter, "UpdateFilter", cat, "make our personal filter (RenderFilter(filter))");
  reg.Method(&GaborFilter::GetParam, "GetParam", cat, "get particular parameter value", {"param"});
  reg.Method(&GaborFilter::GraphFilter, "GraphFilter", "CAT_GaborFilter BUTTON NULL_OK NO_SAVE_ARG_VAL",
             "plot the filter into data table and generate a graph", {"table"});
  reg.Method(&GaborFilter::GridFilter, "GridFilter", "CAT_GaborFilter BUTTON NULL_OK NO_SAVE_ARG_VAL",
             "plot the filter into data table and generate a grid view", {"table", "reset"}, {"", "true"});
  RegRefMethod(reg, &GaborFilter::PrintParams, "PrintParams", cat, "append the parameters to out, and return it", {"out"});
}

TA_TYPE_REG(GaborFitter, GaborFilter, "fits a gabor filter to an existing filter", "CAT_Image") {
  reg.Member(&GaborFitter::fit_dist, "fit_dist", "READ_ONLY SHOW", "fit distance");
  // The script name ParamDist is bound to ParamDistTo, which takes a pointer and can report a null
  // one; the C++ ParamDist takes a reference.
  reg.Method(&GaborFitter::ParamDistTo, "ParamDist", "CAT_GaborFilter",
             "return euclidian distance between parameters for this spec and the other one", {"other"});
}

TA_TYPE_REG(MotionGaborFilter, taNBase, "defines a motion gabor filter (gaussian times a plane sine wave moving in time)",
            "STEM_BASE CAT_Image") {
  // WIDTH comes before LENGTH here, the reverse of GaborParam, and the time parameters shift the
  // rest, so a number from one enum must not be used with the other.
  reg.Enum<MotionGaborFilter::MotionGaborParam>(
      "MotionGaborParam", {{"CTR_X", 0, ""}, {"CTR_Y", 1, ""}, {"CTR_T", 2, ""}, {"SPAT_ANGLE", 3, ""},
                           {"TIME_ANGLE", 4, ""}, {"PHASE", 5, ""}, {"FREQ", 6, ""}, {"FREQ_T", 7, ""},
                           {"WIDTH", 8, ""}, {"LENGTH", 9, ""}, {"WIDTH_T", 10, ""}, {"AMP", 11, ""}});
  reg.Member(&MotionGaborFilter::x_size, "x_size", "", "overall size of the filtered region");
  reg.Member(&MotionGaborFilter::y_size, "y_size", "", "overall size of the filtered region");
  reg.Member(&MotionGaborFilter::t_size, "t_size", "", "overall size of the filtered region in time");
  reg.Member(&MotionGaborFilter::ctr_x, "ctr_x", "", "center in x coord");
  reg.Member(&MotionGaborFilter::ctr_y, "ctr_y", "", "center in y coord");
  reg.Member(&MotionGaborFilter::ctr_t, "ctr_t", "", "center in time coord");
  reg.Member(&MotionGaborFilter::spat_angle, "spat_angle", "", "angle of sine wave in 2-d space (in radians)");
  reg.Member(&MotionGaborFilter::time_angle, "time_angle", "",
             "time factor of the wave in the three-dimensional form (multiplies the time offset)");
  reg.Member(&MotionGaborFilter::phase, "phase", "", "phase of sine wave wrt the center of the gaussian (radians)");
  reg.Member(&MotionGaborFilter::freq, "freq", "", "frequency of the sine wave");
  reg.Member(&MotionGaborFilter::freq_t, "freq_t", "",
             "speed of the motion: the pattern moves by freq_t per frame along the wave direction (travelling form)");
  reg.Member(&MotionGaborFilter::width, "width", "", "width of the gaussian (in direction of sine waves)");
  reg.Member(&MotionGaborFilter::length, "length", "", "length of the gaussian (perpendicular to sine waves)");
  reg.Member(&MotionGaborFilter::width_t, "width_t", "", "width of the gaussian in time (three-dimensional form)");
  reg.Member(&MotionGaborFilter::amp, "amp", "", "amplitude (maximum value)");
  reg.Member(&MotionGaborFilter::use_3d_gabors, "use_3d_gabors", "",
             "use the three-dimensional space-time form instead of the travelling form");
  reg.Member(&MotionGaborFilter::filter, "filter", "READ_ONLY NO_SAVE NO_COPY", "our filter");
  const char* cat = "CAT_GaborFilter";
  reg.Method(&MotionGaborFilter::Eval, "Eval", cat, "evaluate gabor function for given coordinates", {"x", "y", "t"});
  RegRefMethod(reg, &MotionGaborFilter::RenderFilter, "RenderFilter", cat, "render filter into matrix", {"flt"});
  reg.Method(&MotionGaborFilter::UpdateFilter, "UpdateFilter", cat, "make our personal filter (RenderFilter(filter))");
  reg.Method(&MotionGaborFilter::GetParam, "GetParam", cat, "get particular parameter value", {"param"});
  reg.Method(&MotionGaborFilter::GraphFilter, "GraphFilter", "CAT_GaborFilter BUTTON NULL_OK NO_SAVE_ARG_VAL",
             "plot the filter into data table and generate a graph", {"table"});
  reg.Method(&MotionGaborFilter::GridFilter, "GridFilter", "CAT_GaborFilter BUTTON NULL_OK NO_SAVE_ARG_VAL",
             "plot the filter into data table and generate a grid view", {"table", "reset"}, {"", "true"});
  RegRefMethod(reg, &MotionGaborFilter::PrintParams, "PrintParams", cat, "append the parameters to out, and return it", {"out"});
}

// ---------------------------------------------------------------- GaborFilter

void GaborFilter::Initialize() {
  x_size = 2;
  y_size = 2;
  ctr_x = 1.0f;
  ctr_y = 1.0f;
  angle = 0.0f;
  phase = 0.0f;
  freq = 1.0f;
  length = 8.0f;
  width = 4.0f;
  amp = 1.0f;
  // Gives the matrix its shape only; the values are not rendered until UpdateFilter runs.
  filter.SetGeom(2, x_size, y_size);
}

float GaborFilter::Eval(float x, float y) {
  float along, across;
  Rotate(x - ctr_x, y - ctr_y, angle, along, across);
  // length and width act as standard deviations and must not be 0, since both are divisors. A
  // larger length stretches the kernel along the wave fronts, a larger width lets more cycles
  // show.
  const float env = std::exp(-0.5f * (along * along / (length * length) + across * across / (width * width)));
  // The wave varies only with across, and freq is in radians per pixel, so one cycle takes 2 pi /
  // freq pixels, about 6.3 at freq 1. With the defaults, Eval(1, 3) has along 0 and across 2: the
  // envelope is exp(-0.125) = 0.88, cos(2) is -0.42, and the result is about -0.37.
  return amp * env * std::cos(freq * across + phase);
}

void GaborFilter::RenderFilter(float_Matrix& flt) {
  // A negative size counts as 0 and gives an empty matrix, and the loops below then do not run.
  // Elements are sampled at whole coordinates, so the default centre (1, 1) falls exactly on
  // element (1, 1).
  flt.SetGeom(2, std::max(x_size, 0), std::max(y_size, 0));
  for (int y = 0; y < y_size; ++y)
    for (int x = 0; x < x_size; ++x) flt.FastEl2d(x, y) = Eval(float(x), float(y));
}

void GaborFilter::UpdateFilter() { RenderFilter(filter); }

float GaborFilter::GetParam(GaborParam param) {
  switch (param) {
    case CTR_X: return ctr_x;
    case CTR_Y: return ctr_y;
    case ANGLE: return angle;
    case PHASE: return phase;
    case FREQ: return freq;
    case LENGTH: return length;
    case WIDTH: return width;
    case AMP: return amp;
  }
  // Reached only for a number outside the enum, for example one cast from an integer.
  return 0.0f;
}

void GaborFilter::GraphFilter(DataTable* table) {
  // Rendering first also makes the filter match x_size and y_size, which are passed on as loop
  // limits. It happens even when no table can be had.
  UpdateFilter();
  if (DataTable* dt = FilterDisplayTable::Get(this, table, name + "_Gabor_GraphFilter", "GaborFilter::GraphFilter"))
    FillGraph(dt, filter, x_size, y_size, 1);
}

void GaborFilter::GridFilter(DataTable* table, bool reset) {
  // Renders anew for the same reason as GraphFilter; only the stored kernel goes to the helper,
  // which reads the shape from it.
  UpdateFilter();
  if (DataTable* dt = FilterDisplayTable::Get(this, table, name + "_Gabor_GridFilter", "GaborFilter::GridFilter"))
    FillGrid(dt, filter, reset, false);
}

taString& GaborFilter::PrintParams(taString& out) {
  out += ParamsText(ctr_x, ctr_y, angle, phase, freq, length, width, amp);
  return out;
}

// ---------------------------------------------------------------- GaborFitter

float GaborFitter::ParamDist(const GaborFilter& o) {
  // Plain unweighted differences, so pixels, radians and amplitude count alike, and the kernel
  // sizes are left out. Filters that differ by 3 in ctr_x and 4 in length are sqrt(9 + 16) = 5
  // apart.
  const float d[8] = {ctr_x - o.ctr_x, ctr_y - o.ctr_y, angle - o.angle, phase - o.phase,
                      freq - o.freq,   length - o.length, width - o.width, amp - o.amp};
  float s = 0.0f;
  for (float v : d) s += v * v;
  return std::sqrt(s);
}

float GaborFitter::ParamDistTo(GaborFilter* other) {
  // A missing filter returns 0, which is also the distance of identical filters; the report is
  // what tells the two apart.
  if (TestError(!other, "ParamDist", "no other filter given")) return 0.0f;
  return ParamDist(*other);
}

// ---------------------------------------------------------------- MotionGaborFilter

void MotionGaborFilter::Initialize() {
  x_size = 4;
  y_size = 4;
  t_size = 3;
  ctr_x = 2.0f;
  ctr_y = 2.0f;
  ctr_t = 1.5f;
  spat_angle = 0.0f;
  time_angle = 1.0f;
  phase = 0.0f;
  freq = 1.0f;
  freq_t = 1.0f;
  width = 4.0f;
  length = 8.0f;
  width_t = 6.0f;
  amp = 1.0f;
  use_3d_gabors = false;
  // Time is the third dimension, in the same order RenderFilter uses; as with the still filter,
  // values come only with UpdateFilter.
  filter.SetGeom(3, x_size, y_size, t_size);
}

float MotionGaborFilter::Eval(float x, float y, float t) {
  float along, across;
  Rotate(x - ctr_x, y - ctr_y, spat_angle, along, across);
  const float dt = t - ctr_t;
  if (use_3d_gabors) {
    // In this form the envelope stays in place and fades with time while the wave drifts under it,
    // its phase moving by freq_t * time_angle per frame. With the defaults frame 0 has dt = -1.5,
    // so time alone scales the envelope by exp(-0.5 * 2.25 / 36), about 0.97.
    const float tt = dt * time_angle;
    const float env = std::exp(-0.5f * (along * along / (length * length) + across * across / (width * width) +
                                        tt * tt / (width_t * width_t)));
    return amp * env * std::cos(freq * across + phase + freq_t * tt);
  }
  // In the travelling form time only shifts the across coordinate, so envelope and wave move
  // together without changing shape; time_angle and width_t play no part. With freq_t 1 and ctr_t
  // 1.5 the peak lies at across 0.5 in frame 1 and at -0.5 in frame 2, so a positive freq_t moves
  // it towards smaller across.
  const float ac = across + freq_t * dt;
  const float env = std::exp(-0.5f * (along * along / (length * length) + ac * ac / (width * width)));
  return amp * env * std::cos(freq * ac + phase);
}

void MotionGaborFilter::RenderFilter(float_Matrix& flt) {
  // Sizes below 0 become 0, as in the still filter. The order of the loops does not matter,
  // because each element depends on its own coordinates only.
  flt.SetGeom(3, std::max(x_size, 0), std::max(y_size, 0), std::max(t_size, 0));
  for (int y = 0; y < y_size; ++y)
    for (int x = 0; x < x_size; ++x)
      for (int t = 0; t < t_size; ++t) flt.FastEl3d(x, y, t) = Eval(float(x), float(y), float(t));
}

void MotionGaborFilter::UpdateFilter() { RenderFilter(filter); }

float MotionGaborFilter::GetParam(MotionGaborParam param) {
  switch (param) {
    case CTR_X: return ctr_x;
    case CTR_Y: return ctr_y;
    case CTR_T: return ctr_t;
    case SPAT_ANGLE: return spat_angle;
    case TIME_ANGLE: return time_angle;
    case PHASE: return phase;
    case FREQ: return freq;
    case FREQ_T: return freq_t;
    case WIDTH: return width;
    case LENGTH: return length;
    case WIDTH_T: return width_t;
    case AMP: return amp;
  }
  return 0.0f;
}

void MotionGaborFilter::GraphFilter(DataTable* table) {
  // The kernel has to be three-dimensional with the current sizes before FillGraph walks it frame
  // by frame.
  UpdateFilter();
  if (DataTable* dt = FilterDisplayTable::Get(this, table, name + "_MotionGabor_GraphFilter", "MotionGaborFilter::GraphFilter"))
    FillGraph(dt, filter, x_size, y_size, t_size);
}

void MotionGaborFilter::GridFilter(DataTable* table, bool reset) {
  UpdateFilter();
  // Passes true for reset_cols, so a reset here goes through Reset where the still filter uses
  // ResetData.
  if (DataTable* dt = FilterDisplayTable::Get(this, table, name + "_MotionGabor_GridFilter", "MotionGaborFilter::GridFilter"))
    FillGrid(dt, filter, reset, true);
}

taString& MotionGaborFilter::PrintParams(taString& out) {
  // Uses the eight parameters that have a counterpart in GaborFilter, with spat_angle printed as
  // the angle.
  out += ParamsText(ctr_x, ctr_y, spat_angle, phase, freq, length, width, amp);
  return out;
}

