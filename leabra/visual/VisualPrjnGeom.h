#pragma once
// VisualPrjnGeom: the geometry shared by the stencil projections of visual layers -- the
// lateral-projection checks, unit lookup within a group, and the shorter-way offset between
// groups on a wrapped grid. A symmetric weight limit cannot hold for stencil weights (the
// two directions of a pair differ), so SymOff turns it off in the connection spec.

#include "taVector2i.h"

class Layer;
class Projection;
class ProjectionSpec;
class Unit;

class VisualPrjnGeom {
 public:
  // false (with the warning) when a lateral projection cannot be connected
  static bool LateralLayersOk(ProjectionSpec* spec, Projection* prjn);
  static void SymOff(ProjectionSpec* spec, Projection* prjn);
  // unit u of group g, null when u lies outside the group (the layer's own lookup would
  // hand back a unit of the next group of a flat layer)
  static Unit* UnitAt(const Layer* lay, int u, int g);
  // index of u within its group
  static int InGpIdx(const Layer* lay, const Unit* u);
  static taVector2i GpPos(const Layer* lay, Unit* u);
  // to - fm in group units; with wrap each component the shorter way around the grid
  static taVector2i Offset(const Layer* lay, const taVector2i& to, const taVector2i& fm, bool wrap);

  // f(sg, dx, dy) for every group of lay's grid within radius r of (cx, cy), the centre
  // itself left out: rows outer, columns inner; with wrap the positions fold into the grid
  // and a group reached twice round a grid narrower than the disc comes once, by its
  // short-way offset; without wrap positions outside are skipped
  template <class F> static void ForEachDiscGroup(const Layer* lay, int cx, int cy, int r, bool wrap, F&& f);

  // true when (dx, dy) from (rx, ry) is the short way round to the wrapped position sp
  static bool ShortWay(const Layer* lay, const taVector2i& sp, int rx, int ry, int dx, int dy) {
    const taVector2i d = Offset(lay, sp, taVector2i(rx, ry), true);
    return d.x == dx && d.y == dy;
  }
};

#include "Layer.h"

template <class F>
void VisualPrjnGeom::ForEachDiscGroup(const Layer* lay, int cx, int cy, int r, bool wrap, F&& f) {
  const int gx = lay->gp_geom.x, gy = lay->gp_geom.y;
  for (int sy = cy - r; sy <= cy + r; ++sy) {
    for (int sx = cx - r; sx <= cx + r; ++sx) {
      taVector2i sp(sx, sy);
      if (wrap) sp.Wrap(taVector2i(gx, gy));
      else if (sx < 0 || sy < 0 || sx >= gx || sy >= gy) continue;
      const int sg = sp.y * gx + sp.x;
      if (sg < 0 || sg >= lay->gp_geom.n) continue;
      const int dx = sx - cx, dy = sy - cy;
      const int d2 = dx * dx + dy * dy;
      if (d2 == 0 || d2 > r * r) continue;
      if (wrap && !ShortWay(lay, sp, cx, cy, dx, dy)) continue;
      f(sg, dx, dy);
    }
  }
}
