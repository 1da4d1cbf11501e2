/*
 * Renders a centre and a surround Gaussian as square kernels, and their difference as a net kernel
 * whose positive and negative parts are balanced. Point filtering and the table displays read the
 * stored kernels and never render them, so UpdateFilter has to run after a parameter is changed
 * from code; an edit does this by itself through UpdateAfterEdit_impl. The kernel size follows
 * from half_size, and point access is refused while the stored net kernel has another size.
 */
#include "DoGFilter.h"
#include "TypeRegRef.h"
#include "DataTable.h"
#include "FilterDisplayTable.h"
#include "taMath_float.h"
#include "taMisc.h"

TA_TYPE_REG(DoGFilter, taNBase,
            "defines a difference-of-gaussians (center minus surround or 'mexican hat') filter that highlights "
            "contrast in an image",
            "STEM_BASE INLINE CAT_Image") {
  reg.Member(&DoGFilter::on, "on", "", "is this filter active?");
  reg.Member(&DoGFilter::half_size, "half_size", "CONDSHOW_ON_on AKA_filter_width",
             "half-width of the filter (typically 2 * off_sigma)");
  reg.Member(&DoGFilter::on_sigma, "on_sigma", "CONDSHOW_ON_on", "width of the narrower central 'on' gaussian");
  reg.Member(&DoGFilter::off_sigma, "off_sigma", "CONDSHOW_ON_on",
             "width of the wider surround 'off' gaussian (typically 2 * on_sigma)");
  reg.Member(&DoGFilter::spacing, "spacing", "CONDSHOW_ON_on MIN_1",
             "spacing between filters -- should be same as on_sigma");
  reg.Member(&DoGFilter::gain, "gain", "CONDSHOW_ON_on DEF_8;4.1;4.4",
             "overall gain multiplier applied after filtering -- only relevant if not using renormalization "
             "(otherwize it just gets renormed away)");
  reg.Member(&DoGFilter::on_gain, "on_gain", "CONDSHOW_ON_on DEF_1;1.2;0.8333",
             "differential gain for on component of filter -- only relevant for color-opponent DoG's");
  reg.Member(&DoGFilter::circle_edge, "circle_edge", "CONDSHOW_ON_on DEF_true",
             "cut off the filter (to zero) outside a circle of radius half_size -- makes the filter more radially "
             "symmetric");
  reg.Member(&DoGFilter::size, "size", "READ_ONLY SHOW", "size of the filter: 2 * half_size + 1");
  // The three kernels are neither saved nor copied, because UpdateFilter can make them again from
  // the parameters.
  reg.Member(&DoGFilter::on_filter, "on_filter", "READ_ONLY NO_SAVE NO_COPY CONDSHOW_ON_on", "rendered on-gaussian");
  reg.Member(&DoGFilter::off_filter, "off_filter", "READ_ONLY NO_SAVE NO_COPY CONDSHOW_ON_on",
             "rendered off-gaussian (positive values)");
  reg.Member(&DoGFilter::net_filter, "net_filter", "READ_ONLY NO_SAVE NO_COPY CONDSHOW_ON_on",
             "net overall filter -- on minus off");
  RegRefMethod(reg, &DoGFilter::RenderFilter, "RenderFilter", "CAT_DoGFilter", "render filter into matrix",
               {"on_flt", "off_flt", "net_flt"});
  reg.Method(&DoGFilter::UpdateFilter, "UpdateFilter", "CAT_DoGFilter",
             "make our personal filter (RenderFilter(filter)) according to current params");
  reg.Method(&DoGFilter::FilterPoint, "FilterPoint", "CAT_DoGFilter",
             "apply filter at given x,y point (-half_size..half_size) given image value (which can be either "
             "luminance or color contrast",
             {"x", "y", "img_val"});
  reg.Method(&DoGFilter::InvertFilterPoint, "InvertFilterPoint", "CAT_DoGFilter",
             "invert filter at given x,y point with net activation, returning image value -- this is probably not "
             "very accurate",
             {"x", "y", "act"});
  reg.Method(&DoGFilter::GraphFilter, "GraphFilter", "CAT_DoGFilter BUTTON NULL_OK NO_SAVE_ARG_VAL",
             "plot the filter gaussian into data table and generate a graph", {"table"});
  reg.Method(&DoGFilter::GridFilter, "GridFilter", "CAT_DoGFilter BUTTON NULL_OK NO_SAVE_ARG_VAL",
             "plot the filter gaussian into data table and generate a grid view", {"table", "reset"}, {"", "true"});
}

void DoGFilter::Initialize() {
  on = true;
  half_size = 8;
  on_sigma = 8.0f;
  off_sigma = 8.0f;
  spacing = 8;
  gain = 8.0f;
  on_gain = 1.0f;
  circle_edge = true;
  size = 2 * half_size + 1;
  // Only gives the kernels their size; their values come from UpdateFilter.
  on_filter.SetGeom(2, size, size);
  off_filter.SetGeom(2, size, size);
  net_filter.SetGeom(2, size, size);
}

void DoGFilter::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Clamped before size is derived, so size is at least 1.
  if (half_size < 0) half_size = 0;
  size = 2 * half_size + 1;
  UpdateFilter();
}

// Writes the three kernels into the caller's matrices and updates size on the way. Only half_size,
// the two sigmas and circle_edge shape the result; gain, on_gain and spacing do not enter it.
void DoGFilter::RenderFilter(float_Matrix& on_flt, float_Matrix& off_flt, float_Matrix& net_flt) {
  // derived here too: a half_size set by a program would otherwise shape the kernels from a
  // stale size and drop the stores that fall outside
  if (half_size < 0) half_size = 0;
  size = 2 * half_size + 1;
  on_flt.SetGeom(2, size, size);
  off_flt.SetGeom(2, size, size);
  net_flt.SetGeom(2, size, size);
  for (int y = -half_size; y <= half_size; ++y) {
    for (int x = -half_size; x <= half_size; ++x) {
      const float d = taMath_float::hypot(float(x), float(y));
      float ong = 0.0f, offg = 0.0f;
      // With half_size 8 the point (8,0) is kept, as its distance is exactly 8, while the corner
      // (8,8) at about 11.3 stays zero.
      if (!circle_edge || d <= float(half_size)) {
        ong = taMath_float::gauss_den_sig(d, on_sigma);
        offg = taMath_float::gauss_den_sig(d, off_sigma);
      }
      on_flt.FastEl2d(x + half_size, y + half_size) = ong;
      off_flt.FastEl2d(x + half_size, y + half_size) = offg;
    }
  }
  // Both Gaussians are brought to a sum of 1 before the subtraction, so the net kernel sums to
  // about 0 and an evenly lit area gives almost no response.
  taMath_float::vec_norm_sum(&on_flt, 1.0f, 0.0f);
  taMath_float::vec_norm_sum(&off_flt, 1.0f, 0.0f);
  float pos = 0.0f, neg = 0.0f;
  for (int i = 0; i < on_flt.size; ++i) {
    const float v = on_flt.FastEl_Flat(i) - off_flt.FastEl_Flat(i);
    net_flt.FastEl_Flat(i) = v;
    if (v > 0.0f) pos += v;
    else neg += v;
  }
  // Prevents a division by zero. Equal sigmas, or a half_size of 0 where each kernel is the single
  // value 1, give a net kernel of zeros, which is left as it is.
  if (pos == 0.0f || neg == 0.0f) return;
  // Scales the positive part to a sum of 1 and the negative part to -1. If the sums are 0.25 and
  // -0.25, both factors are 4; nnorm is itself positive, so signs are kept.
  const float pnorm = 1.0f / pos, nnorm = -1.0f / neg;
  for (int i = 0; i < net_flt.size; ++i) {
    float& v = net_flt.FastEl_Flat(i);
    if (v > 0.0f) v *= pnorm;
    else if (v < 0.0f) v *= nnorm;
  }
}

void DoGFilter::UpdateFilter() { RenderFilter(on_filter, off_filter, net_filter); }

bool DoGFilter::InKernel(int x, int y, const char* fun) {
  // Also compares the stored kernel with the current half_size: after a change from 8 to 6 without
  // a render it is still 17 wide instead of 13, and the index offset would point at the wrong
  // cells.
  const bool in = x >= -half_size && x <= half_size && y >= -half_size && y <= half_size &&
                  net_filter.dims() == 2 && net_filter.dim(0) == 2 * half_size + 1 && net_filter.dim(1) == 2 * half_size + 1;
  return !TestError(!in, fun, "point", taString(x) + "," + taString(y),
                    "is outside the filter (-half_size..half_size =", taString(-half_size) + ".." + taString(half_size),
                    ") or the filter is not rendered at this size -- call UpdateFilter");
}

// Gives the contribution of one point; the caller adds these up over the kernel. The gain is not
// applied here.
float DoGFilter::FilterPoint(int x, int y, float img_val) {
  if (!InKernel(x, y, "FilterPoint")) return 0.0f;
  return img_val * net_filter.FastEl2d(x + half_size, y + half_size);
}

// Multiplies by the weight instead of dividing by it, so points with zero weight give 0 and not
// infinity. An activation of 1 at a weight of 0.2 gives 0.1.
float DoGFilter::InvertFilterPoint(int x, int y, float act) {
  if (!InKernel(x, y, "InvertFilterPoint")) return 0.0f;
  return 0.5f * act * net_filter.FastEl2d(x + half_size, y + half_size);
}

void DoGFilter::GraphFilter(DataTable* table) {
  DataTable* dt = FilterDisplayTable::Get(this, table, name + "_DoG_GraphFilter", "DoGFilter::GraphFilter");
  if (!dt) return;
  // Opens a group of table changes that StructUpdate(false) closes further down; an early return
  // added in between would leave it open.
  dt->StructUpdate(true);
  dt->Reset();
  int idx;
  DataCol* xc = dt->FindMakeColName("X", idx, VT_FLOAT);
  // The kernel's y goes on the Z axis, because the Y axis shows the filter value as height.
  DataCol* zc = dt->FindMakeColName("Z", idx, VT_FLOAT);
  DataCol* yc = dt->FindMakeColName("Y", idx, VT_FLOAT);
  xc->SetUserData("X_AXIS", true);
  zc->SetUserData("Z_AXIS", true);
  yc->SetUserData("PLOT_1", true);
  // With equal sigmas the net kernel is all zeros, so the centre Gaussian is plotted instead.
  const float_Matrix& k = on_sigma == off_sigma ? on_filter : net_filter;
  // Taken from the matrix, not from half_size, which may have changed since: a 17-wide kernel
  // gives 17 / 2 = 8 and so 289 rows.
  const int hs = (k.dims() == 2 ? k.dim(0) : 1) / 2;   // the kernels as last rendered
  for (int y = -hs; y <= hs; ++y) {
    for (int x = -hs; x <= hs; ++x) {
      dt->AddBlankRow();
      // Row -1 means the last row, the one just added.
      xc->SetValAsFloat(float(x), -1);
      zc->SetValAsFloat(float(y), -1);
      yc->SetValAsFloat(k.SafeEl(x + hs, y + hs), -1);
    }
  }
  dt->StructUpdate(false);
  dt->FindMakeGraphView(nullptr, true);
}

void DoGFilter::GridFilter(DataTable* table, bool reset) {
  DataTable* dt = FilterDisplayTable::Get(this, table, name + "_DoG_GridFilter", "DoGFilter::GridFilter");
  if (!dt) return;
  dt->StructUpdate(true);
  // Without a reset the three new rows are added below those already in the table.
  if (reset) dt->Reset();
  int idx;
  // The cell size has to match the matrices stored below, so it too comes from the rendered
  // kernel.
  const int s = on_filter.dims() == 2 ? on_filter.dim(0) : size;
  DataCol* nc = dt->FindMakeColName("Name", idx, VT_STRING);
  DataCol* fc = dt->FindMakeColName("Filter", idx, VT_FLOAT, 2, s, s);
  // The peak of the centre Gaussian sets a colour scale from -m to m, which puts zero in the
  // middle and shows the three kernels on the same scale.
  const float m = taMath_float::vec_max(&on_filter);
  dt->SetUserData("N_ROWS", 3);
  dt->SetUserData("SCALE_MIN", -m);
  dt->SetUserData("SCALE_MAX", m);
  dt->SetUserData("BLOCK_HEIGHT", 0.0);
  const std::pair<const char*, float_Matrix*> rows[] = {{"On", &on_filter}, {"Off", &off_filter}, {"Net", &net_filter}};
  for (const auto& [nm, mat] : rows) {
    dt->AddBlankRow();
    nc->SetValAsString(nm, -1);
    fc->SetValAsMatrix(mat, -1);
  }
  dt->StructUpdate(false);
  dt->FindMakeGridView(nullptr, true);
}
