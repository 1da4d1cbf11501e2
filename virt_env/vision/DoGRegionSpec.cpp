/*
 * Turns each eye's retina image into a four-dimensional map of on and off responses and carries
 * that map into a data table. UpdateGeom derives the grid and feature counts from input size,
 * spacing and colour mode; InitFilters renders the kernels, InitOutMatrix sizes the outputs from
 * those counts, and the filtering refuses matrices that no longer match them. FilterImage_impl
 * drives one pass per eye: DoGFilterImage publishes the image, the output and the current filter
 * in members, the worker threads read them there, and k-WTA, when on, goes from the raw matrices
 * to the final ones.
 */
#include "DoGRegionSpec.h"
#include "FilterDisplayTable.h"
#include "taMatrixPtr.h"
#include "taMisc.h"

#include <algorithm>

TA_TYPE_REG(DoGRegionSpec, VisRegionSpecBase,
            "specifies a region of Difference-of-Gaussian retinal filters -- used as part of overall RetinaProc "
            "processing object -- takes image bitmap inputs and produces filter activation outputs",
            "CAT_Image STEM_BASE") {
  reg.Member(&DoGRegionSpec::dog_specs, "dog_specs", "",
             "Difference of Gaussian retinal filter specification -- this is always on");
  reg.Member(&DoGRegionSpec::dog_specs_2, "dog_specs_2", "",
             "second set of Difference of Gaussian retinal filters -- combined with the others when on");
  reg.Member(&DoGRegionSpec::dog_specs_3, "dog_specs_3", "",
             "third set of Difference of Gaussian retinal filters -- combined with the others when on");
  reg.Member(&DoGRegionSpec::dog_color_only, "dog_color_only", "CONDSHOW_ON_dog_specs.on",
             "only apply DoG filters to the color-opponent channels, not to the monochrome channel -- only "
             "relevant for color processing");
  reg.Member(&DoGRegionSpec::dog_renorm, "dog_renorm", "DEF_NO_RENORM", "how to renormalize the output of filters");
  reg.Member(&DoGRegionSpec::dog_save, "dog_save", "",
             "how to save the DoG outputs for the current time step in the data table");
  reg.Member(&DoGRegionSpec::dog_kwta, "dog_kwta", "",
             "k-winner-take-all inhibitory dynamics for the DoG output, over all the filter sets combined");
  reg.Member(&DoGRegionSpec::dog_feat_geom, "dog_feat_geom", "READ_ONLY SHOW",
             "size of one 'hypercolumn' unit of DoG features: x = n_dogs * n_colors, y = 2 (on, off)");
  reg.Member(&DoGRegionSpec::dog_img_geom, "dog_img_geom", "READ_ONLY SHOW",
             "size of DoG filtered image output -- number of hypercolumns in each axis to cover entire output");
  reg.Member(&DoGRegionSpec::n_colors, "n_colors", "READ_ONLY",
             "number of color channels to be processed (1 = monochrome, 2 = color only, 3 = full color)");
  reg.Member(&DoGRegionSpec::n_dogs, "n_dogs", "READ_ONLY", "number of active DoG filter sets");
  reg.Member(&DoGRegionSpec::dog_out_r, "dog_out_r", "READ_ONLY NO_SAVE NO_COPY",
             "output from the DoG filters, right eye: [feat.x][feat.y][img.x][img.y]");
  reg.Member(&DoGRegionSpec::dog_out_l, "dog_out_l", "READ_ONLY NO_SAVE NO_COPY",
             "output from the DoG filters, left eye: [feat.x][feat.y][img.x][img.y]");
  reg.Member(&DoGRegionSpec::dog_raw_r, "dog_raw_r", "READ_ONLY NO_SAVE NO_COPY",
             "raw output before k-WTA, right eye (used while dog_kwta is on)");
  reg.Member(&DoGRegionSpec::dog_raw_l, "dog_raw_l", "READ_ONLY NO_SAVE NO_COPY",
             "raw output before k-WTA, left eye (used while dog_kwta is on)");
  reg.Member(&DoGRegionSpec::kwta_gci, "kwta_gci", "READ_ONLY NO_SAVE NO_COPY",
             "inhibitory conductances, for computing kwta");
  reg.Method(&DoGRegionSpec::GetDoGFiltName, "GetDoGFiltName", "CAT_DoG",
             "the name of a DoG feature, as used in separate-matrix columns", {"filt_no"});
  // The last list holds argument defaults by position: blank for table, 1 for n_filter, the same
  // default as in the class declaration.
  reg.Method(&DoGRegionSpec::GraphDoGFilter, "GraphDoGFilter", "CAT_DoG BUTTON NULL_OK NO_SAVE_ARG_VAL",
             "plot the filter gaussian into data table and generate a graph from it (n_filter 1, 2 or 3)",
             {"table", "n_filter"}, {"", "1"});
  reg.Method(&DoGRegionSpec::GridDoGFilter, "GridDoGFilter", "CAT_DoG BUTTON NULL_OK NO_SAVE_ARG_VAL",
             "plot the filter gaussian into data table and generate a grid view (n_filter 1, 2 or 3)",
             {"table", "n_filter"}, {"", "1"});
  reg.Method(&DoGRegionSpec::PlotSpacing, "PlotSpacing", "CAT_DoG BUTTON NULL_OK NO_SAVE_ARG_VAL ARGC_1",
             "plot the arrangement of the filters (centers) in the data table using given value, and generate "
             "a grid view",
             {"table", "reset"}, {"", "true"});
  reg.Method(&DoGRegionSpec::DoGFilterImage, "DoGFilterImage", "CAT_DoG",
             "filter one eye's image into out with every active filter set; false when they do not fit",
             {"img", "out"});
  reg.Method(&DoGRegionSpec::DoGOutputToTable, "DoGOutputToTable", "CAT_DoG",
             "write the DoG outputs into the data table (fmt_only: make the columns only)", {"table", "fmt_only"});
}

void DoGRegionSpec::Initialize() {
  // A half-width of 8 gives 17 x 17 kernels (2 * 8 + 1), so with a spacing of 8 neighbouring
  // kernels overlap by about half.
  dog_specs.half_size = 8;
  dog_specs.on_sigma = 4.0f;
  dog_specs.off_sigma = 2.0f;
  dog_specs.circle_edge = true;
  dog_specs.spacing = 8;
  dog_specs.gain = 8.0f;
  dog_specs.on_gain = 1.0f;
  dog_specs_2.gain = 4.1f;
  dog_specs_2.on_gain = 1.2f;
  dog_specs_3.gain = 4.4f;
  dog_specs_3.on_gain = 0.8333f;
  dog_color_only = true;
  dog_renorm = NO_RENORM;
  dog_save = SAVE_DATA;
  dog_kwta.on = false;
  dog_kwta.gi = 2.0f;
  dog_kwta.lay_gi = 1.5f;
  // Starting values only: one set, one channel and two polarities agree with n_dogs and n_colors
  // below, and UpdateGeom recomputes them all from the real settings.
  dog_feat_geom.Set(1, 2);
  dog_img_geom.SetXY(144, 144);
  n_colors = 1;
  n_dogs = 1;
}

void DoGRegionSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // UpdateGeom counts the first set and DoGFilterImage runs it without looking at this flag, so
  // the flag is forced to agree with them.
  dog_specs.on = true;
  for (DoGFilter* f : {&dog_specs, &dog_specs_2, &dog_specs_3}) {
    // GraphDoGFilter and GridDoGFilter build the names of new tables from the filter's name, so it
    // follows the region's.
    f->name = name;
    f->UpdateAfterEdit_NoGui();
  }
  dog_kwta.UpdateAfterEdit_NoGui();
  // Comes last so that the counts are taken after the filters have handled their own edit.
  UpdateGeom();
}

void DoGRegionSpec::UpdateGeom() {
  // the geometry divides by the spacing
  for (DoGFilter* f : {&dog_specs, &dog_specs_2, &dog_specs_3}) {
    // TestError returns the condition it tested, so the assignment runs just when the message was
    // given. A spacing of 0 would divide by zero below and put every centre on one pixel.
    if (TestError(f->spacing < 1, "UpdateGeom", "the spacing of", f == &dog_specs ? "dog_specs" : "a DoG filter set",
                  "must be at least 1 (it was", taString(f->spacing) + ") -- set to 1"))
      f->spacing = 1;
  }
  const taVector2i& in = input_size.input_size;
  const int sp = dog_specs.spacing;
  // Wrapping rounds down, since a partial last step would overlap the first centre across the
  // seam; otherwise the division rounds up so that the remainder gets a centre too. An input 20
  // wide at spacing 8 gives 20 / 8 = 2 columns with wrap, and 19 / 8 + 1 = 3 without, at offsets
  // 0, 8 and 16.
  if (region.edge_mode == VisRegionParams::WRAP) dog_img_geom.SetXY(in.x / sp, in.y / sp);
  else dog_img_geom.SetXY((in.x - 1) / sp + 1, (in.y - 1) / sp + 1);
  // Must agree with the channel order in DoGFilterImage_thread and the name lists in
  // GetDoGFiltName: two opponent channels, or those two after the monochrome one.
  if (region.color == VisRegionParams::COLOR) n_colors = dog_color_only ? 2 : 3;
  else n_colors = 1;
  n_dogs = 1 + (dog_specs_2.on ? 1 : 0) + (dog_specs_3.on ? 1 : 0);
  dog_feat_geom.n_not_xy = false;
  // Sets and channels share the x axis, polarity takes y. Two active sets in full colour give 6 x
  // 2, so 12 features. NeedsInit and the SEP_MATRIX loop rely on n being x * y.
  dog_feat_geom.Set(n_dogs * n_colors, 2);
}

bool DoGRegionSpec::NeedsInit() {
  // The dimension count is tested first because dim(2) and dim(3) mean nothing on a matrix that
  // was never sized or was shrunk to one element by InitOutMatrix.
  auto bad = [this](const float_Matrix& m) {
    return m.dims() < 4 || m.dim(0) * m.dim(1) != dog_feat_geom.n || m.dim(2) != dog_img_geom.x ||
           m.dim(3) != dog_img_geom.y;
  };
  if (bad(dog_out_r)) return true;
  // The left output is compared only for two eyes; with one eye InitOutMatrix keeps it at a single
  // element, which would otherwise ask for an Init every time.
  return Binocular() && bad(dog_out_l);
}

bool DoGRegionSpec::InitFilters() {
  inherited::InitFilters();
  // Recomputes the counts before InitOutMatrix reads them, so a spacing, colour mode or on flag
  // set by a program without an edit update is still honoured.
  UpdateGeom();
  dog_specs.UpdateFilter();
  // The optional sets are rendered even when off; DoGFilterImage decides which of them to apply.
  dog_specs_2.UpdateFilter();
  dog_specs_3.UpdateFilter();
  return true;
}

bool DoGRegionSpec::InitOutMatrix() {
  inherited::InitOutMatrix();
  const int fx = dog_feat_geom.x, fy = dog_feat_geom.y, ix = dog_img_geom.x, iy = dog_img_geom.y;
  dog_out_r.SetGeom(4, fx, fy, ix, iy);
  if (Binocular()) dog_out_l.SetGeom(4, fx, fy, ix, iy);
  else dog_out_l.SetGeom(1, 1);
  // The raw matrices copy the shape of the outputs, so for one eye the left raw matrix is a single
  // element as well. Without k-WTA nothing is filtered into them, and they shrink to save memory.
  if (dog_kwta.on) {
    dog_raw_r.SetGeomN(dog_out_r.geom);
    dog_raw_l.SetGeomN(dog_out_l.geom);
  } else {
    dog_raw_r.SetGeom(1, 1);
    dog_raw_l.SetGeom(1, 1);
  }
  return true;
}

bool DoGRegionSpec::InitDataTable() {
  inherited::InitDataTable();
  // Passing true for fmt_only makes the columns without touching any row, so the table has its
  // layout before the first image arrives. The save mode is tested as a bit mask.
  if ((dog_save & SAVE_DATA) && data_table.ptr()) DoGOutputToTable(data_table.ptr(), true);
  return true;
}

bool DoGRegionSpec::FilterImage_impl(bool motion_only) {
  inherited::FilterImage_impl(motion_only);
  const bool kw = dog_kwta.on;
  // Under k-WTA the filters write to the raw matrices and Compute_Inhib fills dog_out_r and
  // dog_out_l from them; otherwise the filters write there directly. Either way the table is
  // written from the dog_out matrices.
  cur_out_r = kw ? &dog_raw_r : &dog_out_r;
  cur_out_l = kw ? &dog_raw_l : &dog_out_l;
  const bool bino = Binocular();
  bool ok = DoGFilterImage(cur_img_r, cur_out_r);
  // A failure on the right eye stops the pass before the left eye, k-WTA and the table, so no row
  // receives a half-finished result from this call.
  if (ok && bino) ok = DoGFilterImage(cur_img_l, cur_out_l);
  if (!ok) return false;
  if (kw) {
    ok = dog_kwta.Compute_Inhib(dog_raw_r, dog_out_r, kwta_gci);
    if (ok && bino) ok = dog_kwta.Compute_Inhib(dog_raw_l, dog_out_l, kwta_gci);
    if (!ok) return false;
  }
  DataTable* dt = data_table.ptr();
  if (dt && save_mode != NONE_SAVE) {
    // The image and the filter output have separate save settings, and only a failed write of the
    // filter output makes the whole step fail.
    if (OutSaveOk(image_save)) ImageToTable(dt, cur_img_r, cur_img_l, false);
    if (OutSaveOk(dog_save) && !DoGOutputToTable(dt, false)) return false;
  }
  return true;
}

bool DoGRegionSpec::DoGFilterImage(float_Matrix* img, float_Matrix* out) {
  const taVector2i& rs = input_size.retina_size;
  // The thread indexes the image by retina width and height without further checks, so a different
  // size would read outside its memory. A third dimension is allowed and marks a colour image.
  if (TestError(!img || img->dims() < 2 || img->dim(0) != rs.x || img->dim(1) != rs.y, "DoGFilterImage",
                "the image must be", taString(rs.x) + " x " + taString(rs.y), "(the retina size)"))
    return false;
  if (TestError(!out || out->dims() != 4 || out->dim(0) != dog_feat_geom.x || out->dim(1) != 2 ||
                    out->dim(2) != dog_img_geom.x || out->dim(3) != dog_img_geom.y,
                "DoGFilterImage", "the output matrix does not have the DoG geometry -- run Init first"))
    return false;
  // These members are the only input the worker threads get, so they must be set before RunThreads
  // and left alone while it runs.
  cur_img = img;
  cur_out = out;
  rgb_img = img->dims() == 3;
  wrap = region.edge_mode == VisRegionParams::WRAP;
  // The second argument says that one channel is enough. The thread later fetches the prepared
  // planes with GetImageForChan.
  if (rgb_img && !PrecomputeColor(img, n_colors == 1)) return false;
  threads.InitAll();
  cur_feat_start = 0;
  cur_dog = &dog_specs;
  RunThreads(&DoGRegionSpec::DoGFilterImage_thread);
  for (DoGFilter* f : {&dog_specs_2, &dog_specs_3}) {
    if (!f->on) continue;
    cur_dog = f;
    // Advances only for a set that is on, so the features of the active sets lie next to each
    // other. In full colour the first set fills x 0 to 2 and the next active one starts at 3,
    // which matches the width UpdateGeom computed.
    cur_feat_start += n_colors;
    RunThreads(&DoGRegionSpec::DoGFilterImage_thread);
  }
  // Points at a filter only during the passes; DoGFilterImage_thread dereferences it without a
  // test and must not be called outside them.
  cur_dog = nullptr;
  // Runs once after the last set, on the complete output, so the sets are renormalized together
  // and not one by one.
  if (dog_renorm != NO_RENORM) RenormOutput(dog_renorm, out);
  return true;
}

namespace {
// sum of kern(dx, dy) * img(cx + dx, cy + dy) over the kernel, in row order; points outside
// the image wrap (wrap) or are left out. Interior positions take the same sums without tests.
inline float KernelSum(const float* kern, int s, int h, const float* img, int W, int H, int cx, int cy, bool wrap) {
  float sum = 0.0f;
  // The whole kernel lies within the image only if both of its extreme rows and columns do, and
  // then the loops below can index without bounds tests.
  const bool inside = cx - h >= 0 && cx + h < W && cy - h >= 0 && cy + h < H;
  if (inside) {
    for (int dy = 0; dy < s; ++dy) {
      // Pixels are stored with x running fastest, so row points at the pixel under the kernel's
      // left column and both pointers advance together.
      const float* row = img + (cy - h + dy) * W + (cx - h);
      const float* kr = kern + dy * s;
      for (int dx = 0; dx < s; ++dx) sum += kr[dx] * row[dx];
    }
    return sum;
  }
  for (int dy = 0; dy < s; ++dy) {
    int y = cy - h + dy;
    if (y < 0 || y >= H) {
      // The skipped weights are not made up for by rescaling, so near an edge without wrap a
      // kernel contributes only the part that covers the image.
      if (!wrap) continue;
      // The remainder of a negative number is negative or zero in C++, hence the added H and
      // second remainder. With H = 10, y = -3 gives -3, then 7, then 7; y = 12 gives 2, 12, then
      // 2. It also holds when the kernel reaches more than one image length outside.
      y = ((y % H) + H) % H;
    }
    const float* kr = kern + dy * s;
    for (int dx = 0; dx < s; ++dx) {
      int x = cx - h + dx;
      if (x < 0 || x >= W) {
        if (!wrap) continue;
        x = ((x % W) + W) % W;
      }
      sum += kr[dx] * img[y * W + x];
    }
  }
  return sum;
}
}  // namespace

void DoGRegionSpec::DoGFilterImage_thread(int thread_no) {
  const DoGFilter& F = *cur_dog;
  // the kernels as rendered: their size, not a half_size changed since
  const int s = F.net_filter.dims() == 2 ? F.net_filter.dim(0) : 0;
  // KernelSum reads s * s weights from each kernel, so kernels that are missing or of unequal size
  // end the pass here, with the output left as it was.
  if (s < 1 || F.on_filter.size != s * s || F.off_filter.size != s * s) return;
  const int h = s / 2;
  const int W = input_size.retina_size.x, H = input_size.retina_size.y;
  const taVector2i& bd = input_size.border;
  taVector2i st, ed;
  // Each thread fills the grid cells from st up to but not including ed, and writes nothing else
  // that is shared.
  GetThread2DGeom(thread_no, dog_img_geom, st, ed);
  const bool grey_as_rgb = rgb_img;
  const float* grey = grey_as_rgb ? (GetImageForChan(GREY) ? GetImageForChan(GREY)->el : nullptr) : cur_img->el;
  for (int y = st.y; y < ed.y; ++y) {
    for (int x = st.x; x < ed.x; ++x) {
      // Grid cell (0, 0) sits at the border offset, not at the image corner. With a border of 8
      // and a spacing of 8, cell x = 2 is centred on pixel 24.
      const int cx = bd.x + F.spacing * x, cy = bd.y + F.spacing * y;
      for (int j = 0; j < n_colors; ++j) {
        float r = 0.0f;
        const bool mono = j == 0 && !(dog_color_only && rgb_img);
        if (mono) {
          if (grey) r = KernelSum(F.net_filter.el, s, h, grey, W, H, cx, cy, wrap);
        } else if (rgb_img) {
          // Dropping the monochrome channel shifts the opponent channels down by one: red-green is
          // j = 0 instead of 1, and blue-yellow is 1 instead of 2.
          const bool rg = dog_color_only ? j == 0 : j == 1;
          // The centre Gaussian reads one colour and the surround its opponent, so on_gain can
          // balance the two. With on_gain 1.2, a centre sum of 0.5 and a surround sum of 0.4 the
          // response is 0.6 - 0.4 = 0.2 before gain.
          const float_Matrix* a = GetImageForChan(rg ? RED : BLUE);
          const float_Matrix* b = GetImageForChan(rg ? GREEN : YELLOW);
          if (a && b)
            r = F.on_gain * KernelSum(F.on_filter.el, s, h, a->el, W, H, cx, cy, wrap) -
                KernelSum(F.off_filter.el, s, h, b->el, W, H, cx, cy, wrap);
        }   // a grey image on a colour region: no colour response
        r *= F.gain;
        const int fx = cur_feat_start + j;
        // Both polarities are written each time, so no value of an earlier image survives. A
        // response of -2 stores 0 in on and 2 in off, which keeps every stored value non-negative,
        // and an exact 0 counts as on.
        if (r >= 0.0f) {
          cur_out->FastEl4d(fx, 0, x, y) = r;
          cur_out->FastEl4d(fx, 1, x, y) = 0.0f;
        } else {
          cur_out->FastEl4d(fx, 0, x, y) = 0.0f;
          cur_out->FastEl4d(fx, 1, x, y) = -r;
        }
      }
    }
  }
}

taString DoGRegionSpec::GetDoGFiltName(int filt_no) {
  if (region.color != VisRegionParams::COLOR) return filt_no == 0 ? "on" : "off";
  // The on names come first and the off names repeat the same channels with the colours swapped,
  // so the off name of a channel lies n_colors entries after its on name.
  static const char* only[] = {"r_g", "b_y", "g_r", "y_b"};
  static const char* full[] = {"on", "r_g", "b_y", "off", "g_r", "y_b"};
  if (dog_color_only) return filt_no >= 0 && filt_no < 4 ? only[filt_no] : "";
  return filt_no >= 0 && filt_no < 6 ? full[filt_no] : "";
}

taString DoGRegionSpec::FeatureName(int i) {
  // With two sets in full colour X is 6, so i = 10 gives fx 4 and fy 1, then set 1 and chan 1.
  // Name number 1 * 3 + 1 = 4 is "g_r", and the result is "g_r_2".
  const int X = dog_feat_geom.x, fx = i % X, fy = i / X;
  const int set = fx / n_colors, chan = fx % n_colors;
  taString nm = GetDoGFiltName(fy * n_colors + chan);
  if (set > 0) nm += "_" + taString(set + 1);
  return nm;
}

bool DoGRegionSpec::DoGOutputToTable(DataTable* table, bool fmt_only) {
  bool ok = DoGOutputToTable_impl(table, &dog_out_r, "_r", fmt_only);
  // The call stands before "&& ok" so that the left eye is still written when the right one
  // failed.
  if (Binocular()) ok = DoGOutputToTable_impl(table, &dog_out_l, "_l", fmt_only) && ok;
  return ok;
}

bool DoGRegionSpec::DoGOutputToTable_impl(DataTable* table, float_Matrix* out, const taString& suffix, bool fmt_only) {
  DataTable* dt = data_table.ptr();
  // The region's own data_table takes precedence; the table passed in is used only when there is
  // none.
  if (!dt) dt = table;
  if (TestError(!dt, "DoGOutputToTable", "no data table to write into -- set data_table")) return false;
  // With fmt_only the columns are shaped from dog_feat_geom and dog_img_geom alone, so the matrix
  // may still have an old size.
  if (TestError(!out || (!fmt_only && (out->dims() != 4 || out->dim(0) != dog_feat_geom.x || out->dim(1) != 2 ||
                                       out->dim(2) != dog_img_geom.x || out->dim(3) != dog_img_geom.y)),
                "DoGOutputToTable", "the output does not have the DoG geometry -- run Init first"))
    return false;
  int idx;
  if (dog_save & SEP_MATRIX) {
    for (int i = 0; i < dog_feat_geom.n; ++i) {
      const int fx = i % dog_feat_geom.x, fy = i / dog_feat_geom.x;
      DataCol* col = dt->FindMakeColName(name + "_" + FeatureName(i) + "_dog" + suffix, idx, VT_FLOAT, 2,
                                         dog_img_geom.x, dog_img_geom.y);
      if (TestError(!col, "DoGOutputToTable", "could not make the column of feature", FeatureName(i))) return false;
      if (fmt_only) continue;
      // Row -1 is the last row. held keeps the cell matrix alive while cell points into it, and
      // the copy below writes the table through it. The cast gives null when there is no matrix or
      // it does not hold floats.
      taMatrixPtr held = col->GetValAsMatrix(-1);
      auto* cell = dynamic_cast<float_Matrix*>(held ? &*held : nullptr);
      if (TestError(!cell, "DoGOutputToTable", "the table has no row to write into")) return false;
      for (int iy = 0; iy < dog_img_geom.y; ++iy)
        for (int ix = 0; ix < dog_img_geom.x; ++ix) cell->FastEl2d(ix, iy) = out->FastEl4d(fx, fy, ix, iy);
    }
    return true;
  }
  DataCol* col = dt->FindMakeColName(name + "_dog" + suffix, idx, VT_FLOAT, 4, dog_feat_geom.x, dog_feat_geom.y,
                                     dog_img_geom.x, dog_img_geom.y);
  if (TestError(!col, "DoGOutputToTable", "could not make the column", name + "_dog" + suffix)) return false;
  if (fmt_only) return true;
  return !TestError(!col->SetValAsMatrix(out, -1), "DoGOutputToTable", "the table has no row to write into");
}

DoGFilter* DoGRegionSpec::FilterNo(int n_filter) {
  switch (n_filter) {
    case 1: return &dog_specs;
    case 2: return &dog_specs_2;
    case 3: return &dog_specs_3;
  }
  return nullptr;
}

void DoGRegionSpec::GraphDoGFilter(DataTable* table, int n_filter) {
  // The table is looked up only after the number proved valid, so a number outside 1 to 3 does
  // nothing and creates no table.
  if (DoGFilter* f = FilterNo(n_filter)) f->GraphFilter(table ? table : FilterDisplayTable::Get(this, nullptr,
      f->name + "_DoG_GraphFilter", "DoGRegionSpec::GraphDoGFilter"));
}

void DoGRegionSpec::GridDoGFilter(DataTable* table, int n_filter) {
  if (DoGFilter* f = FilterNo(n_filter)) f->GridFilter(table ? table : FilterDisplayTable::Get(this, nullptr,
      f->name + "_DoG_GridFilter", "DoGRegionSpec::GridDoGFilter"), true);
}

void DoGRegionSpec::PlotSpacing(DataTable* table, bool reset) {
  DataTable* dt = FilterDisplayTable::Get(this, table, name + "_DoG_PlotSpacing", "DoGRegionSpec::PlotSpacing");
  if (!dt) return;
  const taVector2i& rs = input_size.retina_size;
  const taVector2i& bd = input_size.border;
  // Pairs with StructUpdate(false) below, so the changes to columns and rows form one update,
  // closed before the grid view is made.
  dt->StructUpdate(true);
  if (reset) dt->Reset();
  int idx;
  DataCol* nc = dt->FindMakeColName("Name", idx, VT_STRING);
  DataCol* sc = dt->FindMakeColName("Spacing", idx, VT_FLOAT, 2, rs.x, rs.y);
  dt->SetUserData("N_ROWS", 1);
  dt->SetUserData("BLOCK_HEIGHT", 0.0);
  dt->SetUserData("BLOCK_SPACE", 20.0);
  dt->SetUserData("WIDTH", double(float(rs.x) / float(rs.y) + 1.0f));
  dt->AddBlankRow();
  nc->SetValAsString("DoG", -1);
  taMatrixPtr held = sc->GetValAsMatrix(-1);
  auto* cell = dynamic_cast<float_Matrix*>(held ? &*held : nullptr);
  // UpdateGeom may not have run since a program changed the spacing, and a step of 0 would keep
  // the loops below from ending.
  const int sp = std::max(1, dog_specs.spacing);
  if (cell) {
    for (int y = bd.y; y <= rs.y - bd.y; y += sp) {
      for (int x = bd.x; x <= rs.x - bd.x; x += sp) {
        taVector2i p(x, y);
        // The upper limits are inclusive: without a border, a size of 16 and a spacing of 8 visit
        // 0, 8 and 16, and 16 is one past the last pixel. The point is therefore wrapped before it
        // is used as an index.
        p.WrapHalf(rs);
        cell->Set(1.0f, p.x, p.y);
      }
    }
  }
  dt->StructUpdate(false);
  dt->FindMakeGridView(nullptr, true);
}
