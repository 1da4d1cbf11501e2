// Layer_Group: grid layouts, operations on all layers, the script forms and the view
// notification. The overlap cleanup and the display size live in Layer_Group.cpp.

#include "Layer_Group.h"

#include "Layer.h"
#include "Network.h"

#include <algorithm>
#include <vector>

namespace {

// The grid for n items and a requested column count: grid_x columns when positive,
// otherwise a near-square fit. Items fill it row by row.
void GridShape(int n, int grid_x, int& gx, int& gy) {
  if (grid_x > 0) {
    gx = grid_x;
    gy = (n + grid_x - 1) / grid_x;
    return;
  }
  taVector2i fit;
  fit.FitN(n);
  gx = fit.x;
  gy = fit.y;
}

std::vector<Layer*> Leaves(Layer_Group& g) {
  std::vector<Layer*> out;
  FOREACH_LEAF(Layer, lay, g) out.push_back(lay);
  return out;
}

std::vector<Layer_Group*> SubGroups(Layer_Group& g) {
  std::vector<Layer_Group*> out;
  for (int i = 0; i < g.gp.size; ++i) {
    taGroup_impl* sg = g.gp.FastEl(i);
    if (sg->InheritsFrom(Layer_Group::StatTypeDef())) out.push_back(static_cast<Layer_Group*>(sg));
  }
  return out;
}

// Places items[first .. first+count) on one grid of gx columns: the first at (0, 0), the
// next in a row to the right of the previous one, a new row above the first item of the
// row before (only that item's height counts). Pos gives an item's x-y position, Size its
// extent.
template <class T, class Pos, class Size>
void PlaceRowByRow(const std::vector<T*>& items, size_t first, size_t count, int gx, int x_space, int y_space,
                   Pos pos, Size size) {
  T* prev = nullptr;
  T* row_first = nullptr;
  for (size_t k = 0; k < count; ++k) {
    T* it = items[first + k];
    int& x = pos(it).first;
    int& y = pos(it).second;
    if (k == 0) {
      x = 0;
      y = 0;
      row_first = it;
    } else if (k % gx == 0) {
      x = pos(row_first).first;
      y = pos(row_first).second + size(row_first).second + y_space;
      row_first = it;
    } else {
      x = pos(prev).first + size(prev).first + x_space;
      y = pos(prev).second;
    }
    it->SigEmitUpdated();
    prev = it;
  }
}

using IntRefs = std::pair<int&, int&>;
using IntPair = std::pair<int, int>;

IntRefs Pos2d(Layer* l) { return {l->pos2d.x, l->pos2d.y}; }
IntRefs Pos3d(Layer* l) { return {l->pos.x, l->pos.y}; }
IntPair LaySize(Layer* l) { return {l->scaled_disp_geom.x, l->scaled_disp_geom.y}; }

// Sub-groups on a grid: like PlaceRowByRow, but a new row starts above the tallest group of
// the previous row.
template <class Pos, class Size>
void PlaceGroups(const std::vector<Layer_Group*>& gps, size_t first, size_t count, int gx, int x_space,
                 int y_space, Pos pos, Size size) {
  Layer_Group* prev = nullptr;
  Layer_Group* row_first = nullptr;
  int prev_row_top = 0;
  int row_top = 0;
  for (size_t k = 0; k < count; ++k) {
    Layer_Group* g = gps[first + k];
    int& x = pos(g).first;
    int& y = pos(g).second;
    if (k == 0) {
      x = 0;
      y = 0;
      row_first = g;
      row_top = 0;
    } else if (k % gx == 0) {
      prev_row_top = row_top;
      x = pos(row_first).first;
      y = y_space + prev_row_top;
      row_first = g;
      row_top = 0;
    } else {
      x = pos(prev).first + size(prev).first + x_space;
      y = pos(prev).second;
    }
    row_top = std::max(row_top, y + size(g).second);
    g->SigEmitUpdated();
    prev = g;
  }
}

IntRefs GpPos2d(Layer_Group* g) { return {g->pos2d.x, g->pos2d.y}; }
IntRefs GpPos3d(Layer_Group* g) { return {g->pos.x, g->pos.y}; }
IntPair GpSize2d(Layer_Group* g) { return {g->max_disp_size2d.x, g->max_disp_size2d.y}; }
IntPair GpSize3d(Layer_Group* g) { return {g->max_disp_size.x, g->max_disp_size.y}; }

}  // namespace

// ---------------------------------------------------------------- grid layouts

void Layer_Group::LayerPos_GridLayout_2d(int x_space, int y_space, int gp_grid_x, int lay_grid_x) {
  if (gp.size > 0) LayerPos_GridLayout_Gps_2d(x_space, y_space, gp_grid_x, lay_grid_x);
  else LayerPos_GridLayout_Sub_2d(x_space, y_space, lay_grid_x);
  LayerPos_Cleanup_2d();
}

void Layer_Group::LayerPos_GridLayout_Sub_2d(int x_space, int y_space, int lay_grid_x) {
  std::vector<Layer*> lays = Leaves(*this);
  if (!lays.empty()) {
    int gx, gy;
    GridShape((int)lays.size(), lay_grid_x, gx, gy);
    PlaceRowByRow(lays, 0, lays.size(), gx, x_space, y_space, Pos2d, LaySize);
  }
  LayerPos_Cleanup_2d();
  UpdateMaxDispSize();
}

void Layer_Group::LayerPos_GridLayout_Gps_2d(int x_space, int y_space, int gp_grid_x, int lay_grid_x) {
  std::vector<Layer_Group*> gps = SubGroups(*this);
  if (gps.empty()) return;
  int gx, gy;
  GridShape((int)gps.size(), gp_grid_x, gx, gy);
  // each group's own layout first: it gives the group the size its neighbours step over
  for (Layer_Group* g : gps) g->LayerPos_GridLayout_Sub_2d(x_space, y_space, lay_grid_x);
  PlaceGroups(gps, 0, gps.size(), gx, x_space, y_space, GpPos2d, GpSize2d);
}

void Layer_Group::LayerPos_GridLayout_3d(int x_space, int y_space, int z_size, int gp_grid_x, int lay_grid_x) {
  if (gp.size > 0) LayerPos_GridLayout_Gps_3d(x_space, y_space, z_size, gp_grid_x, lay_grid_x);
  else LayerPos_GridLayout_NoSub_3d(x_space, y_space, z_size, lay_grid_x);
  LayerPos_Cleanup_3d();
}

void Layer_Group::LayerPos_GridLayout_Sub_3d(int x_space, int y_space, int lay_grid_x) {
  std::vector<Layer*> lays = Leaves(*this);
  if (!lays.empty()) {
    int gx, gy;
    GridShape((int)lays.size(), lay_grid_x, gx, gy);
    for (Layer* l : lays) l->pos.z = 0;
    PlaceRowByRow(lays, 0, lays.size(), gx, x_space, y_space, Pos3d, LaySize);
  }
  LayerPos_Cleanup_3d();
  UpdateMaxDispSize();
}

void Layer_Group::LayerPos_GridLayout_NoSub_3d(int x_space, int y_space, int z_size, int lay_grid_x) {
  std::vector<Layer*> lays = Leaves(*this);
  const int n = (int)lays.size();
  if (z_size >= 1 && n > 0) {
    const int per_level = (n + z_size - 1) / z_size;
    int gx, gy;
    GridShape(per_level, lay_grid_x, gx, gy);
    // a level holds the whole grid, which can be more than per_level layers
    const int cap = std::max(1, gx * gy);
    int idx = 0;
    for (int z = 0; z < z_size && idx < n; ++z) {
      const int cnt = std::min(cap, n - idx);
      for (int k = 0; k < cnt; ++k) lays[idx + k]->pos.z = z;
      PlaceRowByRow(lays, idx, cnt, gx, x_space, y_space, Pos3d, LaySize);
      idx += cnt;
    }
  }
  LayerPos_Cleanup_3d();
  UpdateMaxDispSize();
}

void Layer_Group::LayerPos_GridLayout_Gps_3d(int x_space, int y_space, int z_size, int gp_grid_x,
                                             int lay_grid_x) {
  std::vector<Layer_Group*> gps = SubGroups(*this);
  const int n = (int)gps.size();
  if (z_size < 1 || n == 0) return;
  const int per_level = (n + z_size - 1) / z_size;
  int gx, gy;
  GridShape(per_level, gp_grid_x, gx, gy);
  const int cap = std::max(1, gx * gy);
  for (Layer_Group* g : gps) g->LayerPos_GridLayout_Sub_3d(x_space, y_space, lay_grid_x);
  int idx = 0;
  for (int z = 0; z < z_size && idx < n; ++z) {
    const int cnt = std::min(cap, n - idx);
    for (int k = 0; k < cnt; ++k) gps[idx + k]->pos.z = z;
    PlaceGroups(gps, idx, cnt, gx, x_space, y_space, GpPos3d, GpSize3d);
    idx += cnt;
  }
}

// ---------------------------------------------------------------- all layers

void Layer_Group::LesionLayers() {
  FOREACH_LEAF(Layer, lay, *this) lay->Lesion();
}

void Layer_Group::UnLesionLayers() {
  FOREACH_LEAF(Layer, lay, *this) lay->UnLesion();
}

void Layer_Group::IconifyLayers() {
  FOREACH_LEAF(Layer, lay, *this) lay->Iconify();
  UpdateMaxDispSize();
  UpdateAfterEdit();
}

void Layer_Group::DeIconifyLayers() {
  FOREACH_LEAF(Layer, lay, *this) lay->DeIconify();
  UpdateMaxDispSize();
  UpdateAfterEdit();
}

void Layer_Group::DispScaleLayers(float disp_scale) {
  FOREACH_LEAF(Layer, lay, *this) {
    lay->disp_scale = disp_scale;
    lay->UpdateAfterEdit();
  }
  UpdateMaxDispSize();
  UpdateAfterEdit();
}

void Layer_Group::TriggerContextUpdate() {
  for (int i = leaves - 1; i >= 0; --i) Leaf(i)->TriggerContextUpdate();
}

// ---------------------------------------------------------------- script forms, signals

void Layer_Group::SigEmit(int sls, void* op1, void* op2) {
  inherited::SigEmit(sls, op1, op2);
  if (sls != SLS_STRUCT_UPDATE_END) return;
  if (Network* net = GetMyOwner<Network>()) net->RebuildAllViews();
}
