// V1RegionSpec: the pooling stages after the simple cells: square grouping (max over small
// squares of simple positions), complex cells (length sum, end stop, simple rows appended),
// spatial integration (Gaussian-weighted max over larger fields) and the energy map. Each
// worker writes its own band of its output grid; a sampled point outside its input grid is
// wrapped (WRAP) or left out (CLIP).
#include "V1RegionSpec.h"

#include <algorithm>

namespace {
// a point of a w x h grid: wrapped under WRAP; false when outside under CLIP
inline bool GridPt(int& x, int& y, int w, int h, bool wrap) {
  // The coordinates are changed in place, so the caller indexes with px and py after the call and
  // gets the wrapped point. Under CLIP a false result leaves them untouched and the caller must
  // skip the point.
  if (x >= 0 && x < w && y >= 0 && y < h) return true;
  if (!wrap) return false;
  // The C++ remainder keeps the sign of the dividend, so a negative coordinate needs one more
  // width added: with w = 10, -3 % 10 is -3 and becomes 7, while 12 becomes 2. This holds for
  // points more than one grid width outside as well.
  x %= w;
  if (x < 0) x += w;
  y %= h;
  if (y < 0) y += h;
  return true;
}
// Gives 0 for a dimension the matrix does not have, so a matrix that was never sized fails the
// shape tests or yields empty loops instead of being asked for a missing dimension.
inline int D(const taMatrix& m, int i) { return m.dims() > i ? m.dim(i) : 0; }
}  // namespace

// The workers receive just a thread number and find their matrices through cur_in and cur_out.
// This must therefore succeed before RunThreads, and one stage has to finish before the next one
// sets the pointers again.
bool V1RegionSpec::SetStage_(float_Matrix* in, float_Matrix* out, const char* fun) {
  if (TestError(!in || !out || in->dims() != 4 || out->dims() != 4, fun,
                "the input or output is not a four-dimensional stage output -- run Init first"))
    return false;
  cur_in = in;
  cur_out = out;
  return true;
}

// ---------------------------------------------------------------- square grouping

bool V1RegionSpec::DoV1SquareGroup() {
  // Left motion outputs are grouped only with two eyes and motion not limited to the right one;
  // the left simple and polarity-invariant outputs need just the two eyes. The first failing call
  // stops the rest through ok.
  const bool bino = Binocular(), left_mot = bino && !v1s_motion.r_only;
  bool ok = V1SquareGroup_V1S_SqGp(&v1s_out_r, &v1s_sg_out_r);
  if (ok && bino) ok = V1SquareGroup_V1S_SqGp(&v1s_out_l, &v1s_sg_out_l);
  ok = ok && V1SquareGroup_V1S_SqGp(&v1pi_out_r, &v1pi_sg_out_r);
  if (ok && bino) ok = V1SquareGroup_V1S_SqGp(&v1pi_out_l, &v1pi_sg_out_l);
  if (ok && motion_frames > 1) {
    ok = V1SquareGroup_V1S_SqGp(&v1m_out_r, &v1m_sg_out_r) && V1SquareGroup_V1S_SqGp(&v1m_maxout_r, &v1m_sg_maxout_r);
    if (ok && left_mot)
      ok = V1SquareGroup_V1S_SqGp(&v1m_out_l, &v1m_sg_out_l) && V1SquareGroup_V1S_SqGp(&v1m_maxout_l, &v1m_sg_maxout_l);
  }
  return ok;
}

bool V1RegionSpec::V1SquareGroup_V1S_SqGp(float_Matrix* in, float_Matrix* out) {
  if (!SetStage_(in, out, "V1SquareGroup_V1S_SqGp")) return false;
  // The output may have fewer features than the input but not more, since the extra ones would
  // have no source and the worker would leave them unwritten.
  if (TestError(D(*out, 0) > D(*in, 0) || D(*out, 1) > D(*in, 1), "V1SquareGroup_V1S_SqGp",
                "the grouped output has more features than its input -- run Init first"))
    return false;
  RunThreads(&V1RegionSpec::V1SquareGroup_V1S_SqGp_thread);
  return true;
}

void V1RegionSpec::V1SquareGroup_V1S_SqGp_thread(int thr_no) {
  const float_Matrix& in = *cur_in;
  float_Matrix& out = *cur_out;
  const int fx = std::min(D(out, 0), D(in, 0)), fy = std::min(D(out, 1), D(in, 1)), Gy = D(out, 3), Gx = D(out, 2);
  const int Sx = D(in, 2), Sy = D(in, 3);
  // An sg_rf of 2 selects the small stencil; any other value falls to the v1sg4 one.
  const int_Matrix& st = square_group.sg_rf == 2 ? v1sg2_stencils : v1sg4_stencils;
  // The offset is the same for each position, so it is worked out once. With spacing 2, border 1
  // and half 2, off is -1 and output x = 3 starts at input 2 * 3 - 1 = 5; x = 0 starts at -1,
  // which GridPt then wraps or rejects.
  const int spc = square_group.sg_spc, off = square_group.sg_border - square_group.sg_half;
  int yst, yed;
  ThreadRows(thr_no, Gy, yst, yed);
  for (int y = yst; y < yed; ++y)
    for (int x = 0; x < Gx; ++x) {
      const int ox = spc * x + off, oy = spc * y + off;
      for (int r = 0; r < fy; ++r)
        for (int i = 0; i < fx; ++i) {
          // The stencil keeps its number of points per angle in slot 2 of point 0, beside the X
          // and Y offsets in slots 0 and 1. The count is capped at the stencil's point dimension
          // so that the loop stays within it.
          const int n = std::min(st.FastEl3d(2, 0, i), D(st, 1));
          // Starting at zero means a square whose points are all clipped gives 0, and so does one
          // with only negative inputs.
          float mx = 0.0f;
          for (int p = 0; p < n; ++p) {
            int px = ox + st.FastEl3d(X, p, i), py = oy + st.FastEl3d(Y, p, i);
            if (!GridPt(px, py, Sx, Sy, wrap)) continue;
            mx = std::max(mx, in.FastEl4d(i, r, px, py));
          }
          out.FastEl4d(i, r, x, y) = mx;
        }
    }
}

// ---------------------------------------------------------------- complex cells

bool V1RegionSpec::V1ComplexFilter() {
  const bool bino = Binocular(), sg = square_group.on, kw = v1c_kwta.on;
  cur_in_r = sg ? &v1pi_sg_out_r : &v1pi_out_r;
  cur_in_l = sg ? &v1pi_sg_out_l : &v1pi_out_l;
  // With k-WTA on, the stages below build their rows in the raw matrix and the inhibition at the
  // end fills v1c_out; with it off they write v1c_out directly. Either way v1c_out holds the final
  // result.
  cur_out_r = kw ? &v1c_raw_r : &v1c_out_r;
  cur_out_l = kw ? &v1c_raw_l : &v1c_out_l;
  bool ok = V1ComplexFilter_LenSum(cur_in_r, cur_out_r);
  if (ok && bino) ok = V1ComplexFilter_LenSum(cur_in_l, cur_out_l);
  // End stopping has to follow the length sum, because it reads row 0 of the same output matrix as
  // its excitatory input. Its stop points come from the polarity-invariant input.
  if (ok && v1c_specs.end_stop) {
    ok = V1ComplexFilter_EndStop(cur_in_r, cur_out_r);
    if (ok && bino) ok = V1ComplexFilter_EndStop(cur_in_l, cur_out_l);
  }
  // The inputs are switched from polarity-invariant to simple responses here, so nothing after
  // this block may expect cur_in_r or cur_in_l to be the former.
  if (ok && v1c_specs.add_v1s) {
    cur_in_r = sg ? &v1s_sg_out_r : &v1s_out_r;
    cur_in_l = sg ? &v1s_sg_out_l : &v1s_out_l;
    ok = V1ComplexFilter_AddV1s(cur_in_r, cur_out_r);
    if (ok && bino) ok = V1ComplexFilter_AddV1s(cur_in_l, cur_out_l);
  }
  // Inhibition comes last, once the length-sum, end-stop and simple rows are in the raw matrix.
  // Both eyes use the same v1c_gci, so they are settled one after the other.
  if (ok && kw) {
    ok = v1c_kwta.Compute_Inhib(v1c_raw_r, v1c_out_r, v1c_gci);
    if (ok && bino) ok = v1c_kwta.Compute_Inhib(v1c_raw_l, v1c_out_l, v1c_gci);
  }
  return ok;
}

bool V1RegionSpec::V1ComplexFilter_LenSum(float_Matrix* in, float_Matrix* out) {
  if (!SetStage_(in, out, "V1ComplexFilter_LenSum")) return false;
  // Offsets are applied to output positions and looked up directly in the input, so the two grids
  // must be equal.
  if (TestError(D(*in, 2) != D(*out, 2) || D(*in, 3) != D(*out, 3) || D(*in, 0) < D(*out, 0), "V1ComplexFilter_LenSum",
                "the polarity-invariant input does not have the complex grid -- run Init first"))
    return false;
  RunThreads(&V1RegionSpec::V1ComplexFilter_LenSum_thread);
  return true;
}

void V1RegionSpec::V1ComplexFilter_LenSum_thread(int thr_no) {
  const float_Matrix& in = *cur_in;
  float_Matrix& out = *cur_out;
  const int A = D(out, 0), Cx = D(out, 2), Cy = D(out, 3);
  const int W = std::min(v1c_specs.len_sum_width, D(v1ls_stencils, 1));
  const float norm = v1c_specs.len_sum_norm;
  int yst, yed;
  ThreadRows(thr_no, Cy, yst, yed);
  for (int y = yst; y < yed; ++y)
    for (int x = 0; x < Cx; ++x)
      for (int i = 0; i < A; ++i) {
        float sum = 0.0f;
        for (int p = 0; p < W; ++p) {
          int px = x + v1ls_stencils.FastEl3d(X, p, i), py = y + v1ls_stencils.FastEl3d(Y, p, i);
          // A clipped point adds nothing, yet norm stays the same, so sums near a CLIP border come
          // out smaller. With width 3, norm 1/3 and inputs of 1, a position with one point outside
          // gives 0.67 instead of 1.
          if (GridPt(px, py, Cx, Cy, wrap)) sum += in.FastEl4d(i, 0, px, py);
        }
        out.FastEl4d(i, 0, x, y) = norm * sum;
      }
}

bool V1RegionSpec::V1ComplexFilter_EndStop(float_Matrix* in, float_Matrix* out) {
  if (!SetStage_(in, out, "V1ComplexFilter_EndStop")) return false;
  // Row 0 holds the length sum and rows 1 and 2 the two stop directions, hence at least three
  // rows.
  if (TestError(D(*out, 1) < 3, "V1ComplexFilter_EndStop", "the complex output has no end-stop rows -- run Init first"))
    return false;
  RunThreads(&V1RegionSpec::V1ComplexFilter_EndStop_thread);
  return true;
}

void V1RegionSpec::V1ComplexFilter_EndStop_thread(int thr_no) {
  const float_Matrix& in = *cur_in;
  float_Matrix& out = *cur_out;
  const int A = D(out, 0), Cx = D(out, 2), Cy = D(out, 3);
  const float thr = v1c_specs.es_thr;
  // v1es_stencils: [xy][point][0 = length-sum point, 1 = stop points][direction][angle]
  auto es = [this](int xy, int pt, int ls, int dir, int i) {
    // The first index runs fastest, with strides 2, 3, 2 and 2 nested outward. For xy = 1, pt = 2,
    // ls = 1, dir = 0, i = 1 the offset is 1 + 2 * (2 + 3 * (1 + 2 * 2)) = 35.
    return v1es_stencils.el[xy + 2 * (pt + 3 * (ls + 2 * (dir + 2 * i)))];
  };
  int yst, yed;
  ThreadRows(thr_no, Cy, yst, yed);
  for (int y = yst; y < yed; ++y)
    for (int x = 0; x < Cx; ++x)
      for (int i = 0; i < A; ++i)
        for (int t = 0; t < 2; ++t) {
          int px = x + es(X, 0, 0, t, i), py = y + es(Y, 0, 0, t, i);
          if (!GridPt(px, py, Cx, Cy, wrap)) continue;   // outside for every image: keeps its value
          // This point may lie in another thread's band. That works because row 0 was filled by
          // the previous stage and this pass writes rows 1 and 2 only.
          const float d = out.FastEl4d(i, 0, px, py);
          float e = 0.0f;
          for (int j = 0; j < 3; ++j) {
            int qx = x + es(X, j, 1, t, i), qy = y + es(Y, j, 1, t, i);
            // The strongest of the three stop points counts, not their sum; clipped ones are
            // ignored, and with none left e stays 0.
            if (GridPt(qx, qy, Cx, Cy, wrap)) e = std::max(e, in.FastEl4d(i, 0, qx, qy));
          }
          const float v = d - e;
          // The threshold gates the difference without being subtracted from it. With thr = 0.2, d
          // = 0.8 and e = 0.3 store 0.5, while e = 0.7 leaves 0.1 and stores 0; a difference equal
          // to thr is kept.
          out.FastEl4d(i, 1 + t, x, y) = v < thr ? 0.0f : v;
        }
}

bool V1RegionSpec::V1ComplexFilter_AddV1s(float_Matrix* in, float_Matrix* out) {
  if (!SetStage_(in, out, "V1ComplexFilter_AddV1s")) return false;
  // The simple rows follow the complex ones: with end stopping and v1c_feat_geom.y = 7, first is 3
  // and n is 4, filling rows 3 to 6. The worker repeats this calculation, so both must change
  // together.
  const int first = v1c_specs.end_stop ? 3 : 1, n = v1c_feat_geom.y - first;
  if (TestError(D(*in, 1) < n || D(*out, 1) < first + n || D(*in, 2) != D(*out, 2) || D(*in, 3) != D(*out, 3),
                "V1ComplexFilter_AddV1s", "the simple rows do not fit the complex output -- run Init first"))
    return false;
  RunThreads(&V1RegionSpec::V1ComplexFilter_AddV1s_thread);
  return true;
}

void V1RegionSpec::V1ComplexFilter_AddV1s_thread(int thr_no) {
  const float_Matrix& in = *cur_in;
  float_Matrix& out = *cur_out;
  const int first = v1c_specs.end_stop ? 3 : 1, n = v1c_feat_geom.y - first;
  const int A = std::min(D(out, 0), D(in, 0)), Cx = D(out, 2), Cy = D(out, 3);
  int yst, yed;
  ThreadRows(thr_no, Cy, yst, yed);
  for (int y = yst; y < yed; ++y)
    for (int x = 0; x < Cx; ++x)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < A; ++k) out.FastEl4d(k, first + j, x, y) = in.FastEl4d(k, j, x, y);
}

// ---------------------------------------------------------------- spatial integration

bool V1RegionSpec::SpatIntegFilter() {
  const bool bino = Binocular(), sg = square_group.on, kw = si_kwta.on;
  // One row of the table below per input kind, holding its switch, the matrices for each eye and
  // the member function that integrates it, so that a single loop serves all three.
  struct Kind {
    bool on;
    float_Matrix *in_r, *in_l, *raw_r, *raw_l, *out_r, *out_l;
    bool (V1RegionSpec::*run)(float_Matrix*, float_Matrix*);
  };
  // The complex entry reads v1c_out, after any k-WTA, so V1ComplexFilter must have run first. It
  // has no grouped variant because grouping already entered through the complex stage's inputs.
  const Kind kinds[3] = {
      {si_specs.v1s, sg ? &v1s_sg_out_r : &v1s_out_r, sg ? &v1s_sg_out_l : &v1s_out_l, &si_v1s_raw_r, &si_v1s_raw_l,
       &si_v1s_out_r, &si_v1s_out_l, &V1RegionSpec::SpatIntegFilter_V1S},
      {si_specs.v1pi, sg ? &v1pi_sg_out_r : &v1pi_out_r, sg ? &v1pi_sg_out_l : &v1pi_out_l, &si_v1pi_raw_r,
       &si_v1pi_raw_l, &si_v1pi_out_r, &si_v1pi_out_l, &V1RegionSpec::SpatIntegFilter_V1PI},
      {si_specs.v1c, &v1c_out_r, &v1c_out_l, &si_v1c_raw_r, &si_v1c_raw_l, &si_v1c_out_r, &si_v1c_out_l,
       &V1RegionSpec::SpatIntegFilter_V1C},
  };
  for (const Kind& k : kinds) {
    if (!k.on) continue;
    for (int eye = 0; eye < (bino ? 2 : 1); ++eye) {
      float_Matrix* in = eye ? k.in_l : k.in_r;
      float_Matrix* raw = eye ? k.raw_l : k.raw_r;
      float_Matrix* out = eye ? k.out_l : k.out_r;
      if (!(this->*k.run)(in, kw ? raw : out)) return false;
      // The raw matrix has already been renormalised inside the run call when si_renorm is set, so
      // k-WTA sees the renormalised values.
      if (kw && !si_kwta.Compute_Inhib(*raw, *out, si_gci)) return false;
    }
  }
  return true;
}

bool V1RegionSpec::SpatInteg_(float_Matrix* in, float_Matrix* out, void (V1RegionSpec::*worker)(int), const char* fun) {
  if (!SetStage_(in, out, fun)) return false;
  if (TestError(D(*out, 0) > D(*in, 0), fun, "the integrated output has more angles than its input -- run Init first"))
    return false;
  RunThreads(worker);
  // Renormalisation works on the whole output and therefore waits until the bands are done, rather
  // than being part of the worker.
  if (si_renorm != NO_RENORM) RenormOutput(si_renorm, out);
  return true;
}

bool V1RegionSpec::SpatIntegFilter_V1S(float_Matrix* in, float_Matrix* out) {
  return SpatInteg_(in, out, &V1RegionSpec::SpatIntegFilter_V1S_thread, "SpatIntegFilter_V1S");
}
bool V1RegionSpec::SpatIntegFilter_V1PI(float_Matrix* in, float_Matrix* out) {
  return SpatInteg_(in, out, &V1RegionSpec::SpatIntegFilter_V1PI_thread, "SpatIntegFilter_V1PI");
}
bool V1RegionSpec::SpatIntegFilter_V1C(float_Matrix* in, float_Matrix* out) {
  return SpatInteg_(in, out, &V1RegionSpec::SpatIntegFilter_V1C_thread, "SpatIntegFilter_V1C");
}

// The three workers differ just in how many feature rows they ask for: those of the input, the
// single polarity-invariant row, or the complex feature height.
void V1RegionSpec::SpatIntegFilter_V1S_thread(int thr_no) { SpatInteg_thread_(thr_no, D(*cur_in, 1)); }
void V1RegionSpec::SpatIntegFilter_V1PI_thread(int thr_no) { SpatInteg_thread_(thr_no, 1); }
void V1RegionSpec::SpatIntegFilter_V1C_thread(int thr_no) { SpatInteg_thread_(thr_no, v1c_feat_geom.y); }

void V1RegionSpec::SpatInteg_thread_(int thr_no, int rows) {
  const float_Matrix& in = *cur_in;
  float_Matrix& out = *cur_out;
  // Rows are cut to what both matrices hold, whereas the angle count is taken from the output
  // alone because SpatInteg_ has already refused an output with more angles than its input.
  const int A = D(out, 0), R = std::min({rows, D(out, 1), D(in, 1)}), Ox = D(out, 2), Oy = D(out, 3);
  const int Ix = D(in, 2), Iy = D(in, 3);
  const taVector2i &sp = si_specs.spat_spacing, &bd = si_specs.spat_border, &hf = si_specs.spat_half;
  const int rx = std::min(si_specs.spat_rf.x, D(si_weights, 0)), ry = std::min(si_specs.spat_rf.y, D(si_weights, 1));
  const int wrx = std::max(rx, 1), wry = std::max(ry, 1);   // a 1 x 1 field keeps its one weight
  int yst, yed;
  ThreadRows(thr_no, Oy, yst, yed);
  for (int y = yst; y < yed; ++y)
    for (int x = 0; x < Ox; ++x) {
      // The field starts half a width before its centre. With spacing 4, border 0, half 4 and a
      // field of 8, output x = 0 covers input -4 to 3, so its left half is wrapped or clipped.
      const int ox = sp.x * x + bd.x - hf.x, oy = sp.y * y + bd.y - hf.y;
      for (int r = 0; r < R; ++r)
        for (int k = 0; k < A; ++k) {
          float mx = 0.0f;
          for (int l = 0; l < wry; ++l)
            for (int m = 0; m < wrx; ++m) {
              int px = ox + m, py = oy + l;
              if (!GridPt(px, py, Ix, Iy, wrap)) continue;
              // The weight is applied before the maximum, so a weaker response can win: 0.6 at
              // weight 1 gives 0.6 and beats 0.9 at weight 0.5, which gives 0.45.
              mx = std::max(mx, in.FastEl4d(k, r, px, py) * si_weights.FastEl2d(m, l));
            }
          out.FastEl4d(k, r, x, y) = mx;
        }
    }
}

// ---------------------------------------------------------------- energy

bool V1RegionSpec::V1OptionalFilter() {
  // A switched-off map counts as success, so the caller need not test the option itself.
  if (!(opt_filters & ENERGY)) return true;
  if (TestError(energy_out.dims() != 2 || D(energy_out, 0) != D(v1pi_out_r, 2) || D(energy_out, 1) != D(v1pi_out_r, 3),
                "V1OptionalFilter", "the energy map does not have the simple-cell grid -- run Init first"))
    return false;
  RunThreads(&V1RegionSpec::V1OptionalFilter_Energy_thread);
  return true;
}

void V1RegionSpec::V1OptionalFilter_Energy_thread(int thr_no) {
  // The map is taken from the right eye's ungrouped polarity-invariant output, even when square
  // grouping is on or there are two eyes.
  const int A = D(v1pi_out_r, 0), Sx = D(energy_out, 0), Sy = D(energy_out, 1);
  int yst, yed;
  ThreadRows(thr_no, Sy, yst, yed);
  for (int y = yst; y < yed; ++y)
    for (int x = 0; x < Sx; ++x) {
      float mx = 0.0f;
      // Each position keeps its strongest angle, with 0 as the floor.
      for (int i = 0; i < A; ++i) mx = std::max(mx, v1pi_out_r.FastEl4d(i, 0, x, y));
      energy_out.FastEl2d(x, y) = mx;
    }
}
