/*
 * Lays out the grid positions of both layers, draws every pair into a byte matrix, then reads the
 * matrix back to connect units. Positions and draws live in one scratch table that is released at
 * the end. Drawing first gives each receiver's sender count before its connections are handed to
 * the builder.
 */
#include "SmallWorldPrjnSpec.h"

#include "DataCol.h"
#include "DataTable.h"
#include "Layer.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "RandomPrjnSpec.h"
#include "Unit.h"
#include "byte_Matrix.h"
#include "float_Matrix.h"
#include "taMath_float.h"

#include <vector>

void SmallWorldPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const int rx = rlay->un_geom.x, ry = rlay->un_geom.y;
  const int sx = slay->un_geom.x, sy = slay->un_geom.y;
  const int n_rp = rx * ry, n_sp = sx * sy;
  if (rx <= 0 || ry <= 0 || sx <= 0 || sy <= 0) return;

  DataTable* tab = new DataTable;
  taBase::Ref(tab);
  DataCol* pcol = tab->NewColMatrix(taBase::VT_BYTE, "prjns", 2, n_sp, n_rp);
  DataCol* rcol = tab->NewColMatrix(taBase::VT_FLOAT, "recv_pos", 2, 3, n_rp);
  DataCol* scol = tab->NewColMatrix(taBase::VT_FLOAT, "send_pos", 2, 3, n_sp);
  // The row has to exist before the raw pointers below are taken from the column matrices; they
  // stay in use until the last read of cons.
  tab->AddBlankRow();
  // one row: a cell's flat index is its index in the column's matrix
  uint8_t* cons = static_cast<byte_Matrix*>(pcol->AR())->el;
  float* rpos = static_cast<float_Matrix*>(rcol->AR())->el;
  float* spos = static_cast<float_Matrix*>(scol->AR())->el;
  for (int x = 0; x < rx; ++x) {
    for (int y = 0; y < ry; ++y) {
      // Cells are numbered with y running fastest. With ry = 4, the point (2, 3) is cell 11, and
      // the connecting pass gets it back as 11 / 4 = 2 and 11 % 4 = 3.
      float* p = rpos + 3 * (x * ry + y);
      p[0] = (float)x; p[1] = (float)y; p[2] = (float)rlay->pos.z;
    }
  }
  for (int x = 0; x < sx; ++x) {
    for (int y = 0; y < sy; ++y) {
      float* p = spos + 3 * (x * sy + y);
      p[0] = (float)x; p[1] = (float)y; p[2] = (float)slay->pos.z;
    }
  }
  for (int r = 0; r < n_rp; ++r) {
    for (int s = 0; s < n_sp; ++s) {
      const float d = taMath_float::vec_dist(rpos + 3 * r, spos + 3 * s, 3, taMath::EUCLIDIAN, false, 0.0f);
      // With lambda 3, a distance of 3 gives about 0.37 and a distance of 6 about 0.02.
      const float p = taMath_float::exp_fast(-taMath_float::pow(d / lambda, 2.0f));
      // Drawn even where a grid point has no unit, so the number of draws depends on the grid
      // sizes alone.
      const double rnd = RandomPrjnSpec::DrawUniform();
      if (p > rnd) cons[(size_t)r * n_sp + s] = 1;
    }
  }

  // each receiving unit gets room for exactly what it drew
  PrjnBuilder b(prjn);
  std::vector<Unit*> sus;
  for (int r = 0; r < n_rp; ++r) {
    Unit* ru = rlay->UnitAtCoord(r / ry, r % ry);
    if (!ru) continue;
    sus.clear();
    for (int s = 0; s < n_sp; ++s) {
      if (!cons[(size_t)r * n_sp + s]) continue;
      // Points without a unit are dropped before counting, so the count given to Recv matches the
      // Send calls that follow.
      if (Unit* su = slay->UnitAtCoord(s / sy, s % sy)) sus.push_back(su);
    }
    b.Recv(ru, (int)sus.size());
    for (Unit* su : sus) b.Send(su);
  }
  b.Make();
  taBase::unRefDone(tab);
}

TA_TYPE_REG(SmallWorldPrjnSpec, ProjectionSpec,
            "small world connectivity: units connect with a probability that falls off with their distance (exp(-(d/lambda)^2))",
            "") {
  reg.Member(&SmallWorldPrjnSpec::lambda, "lambda", "", "");
}
