/*
 * Adds inhibition between units of the same feature in neighbouring groups to the inhibition of
 * the unit group. UpdateStencils turns each orientation into a list of group offsets across its
 * line, and Compute_ApplyInhib uses them to find the strongest neighbour of each unit. The larger
 * of that feature inhibition and the group's own is applied. The stencils are derived data,
 * rebuilt after edits and wherever their size no longer matches the parameters.
 */
#include "LeabraV1LayerSpec.h"

#include <algorithm>
#include <cmath>

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnGpData.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "taMath_float.h"
#include "taMisc.h"

void LeabraV1LayerSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  feat_inhib.UpdateAfterEdit_NoGui();
  UpdateStencils();
  // Feature inhibition is combined with a separate inhibition value for each unit group, so the
  // groups have to be the inhibition level.
  if (feat_inhib.on && inhib_group != UNIT_GROUPS) inhib_group = UNIT_GROUPS;
}

// Sizes both tables to the parameters and fills them. With inhib_d = 2 the length is 5 and entry 2
// is the unit's own group.
void LeabraV1LayerSpec::UpdateStencils() {
  feat_inhib.tot_ni_len = 2 * feat_inhib.inhib_d + 1;
  const int na = std::max(feat_inhib.n_angles, 0);
  const int len = feat_inhib.tot_ni_len;
  v1s_ang_slopes.SetGeom(3, 2, 2, na);
  v1s_ni_stencils.SetGeom(3, 2, len, na);
  if (na == 0) return;
  // Scales the direction so that its larger component is 1 or -1, which makes each step move a
  // whole group along the main axis: 45 degrees gives (1, 1) rather than (0.71, 0.71).
  auto unit_step = [](float a, float& dx, float& dy) {
    dx = std::cos(a);
    dy = std::sin(a);
    const float big = std::fabs(dx) > std::fabs(dy) ? std::fabs(dx) : std::fabs(dy);
    dx /= big;
    dy /= big;
  };
  const float pi = taMath_float::pi;
  for (int i = 0; i < na; ++i) {
    const float ang = (float)i * (pi / (float)na);
    float dx, dy;
    unit_step(ang, dx, dy);
    v1s_ang_slopes.FastEl3d(X, LINE, i) = dx;
    v1s_ang_slopes.FastEl3d(Y, LINE, i) = dy;
    // The stencil loop below uses the dx and dy left by this call, so the orthogonal step must be
    // computed last. For angle 0 it is (0, 1) and the neighbours lie above and below.
    unit_step(ang + 0.5f * pi, dx, dy);
    v1s_ang_slopes.FastEl3d(X, ORTHO, i) = dx;
    v1s_ang_slopes.FastEl3d(Y, ORTHO, i) = dy;
    for (int j = -feat_inhib.inhib_d; j <= feat_inhib.inhib_d; ++j) {
      // Rounds to the nearest group, for negative offsets too: -1.2 becomes floor(-0.7) = -1,
      // where a plain cast of -0.7 would give 0.
      v1s_ni_stencils.FastEl3d(X, feat_inhib.inhib_d + j, i) = (int)std::floor((float)j * dx + 0.5f);
      v1s_ni_stencils.FastEl3d(Y, feat_inhib.inhib_d + j, i) = (int)std::floor((float)j * dy + 0.5f);
    }
  }
}

// Detects changes in inhib_d and n_angles, the two parameters that the tables depend on.
bool LeabraV1LayerSpec::StencilsCurrent() const {
  const int na = std::max(feat_inhib.n_angles, 0);
  return feat_inhib.tot_ni_len == 2 * feat_inhib.inhib_d + 1 && v1s_ni_stencils.dims() == 3 &&
         v1s_ni_stencils.dim(1) == feat_inhib.tot_ni_len && v1s_ni_stencils.dim(2) == na;
}

// Writes gc.i for each unit that is present and not lesioned. With feat_inhib off, the inherited
// method does all the work.
void LeabraV1LayerSpec::Compute_ApplyInhib(LeabraLayer* lay, LeabraNetwork* net) {
  if (!feat_inhib.on) {
    inherited::Compute_ApplyInhib(lay, net);
    return;
  }
  // A hard-clamped layer is skipped once the cycle count has reached 0; a negative cycle still
  // passes.
  if (net->cycle >= 0 && lay->hard_clamped) return;
  if (inhib.type == LeabraInhibSpec::UNIT_INHIB) return;
  // a loaded or copied spec has no stencils until they are built
  if (!StencilsCurrent()) UpdateStencils();
  LeabraUnitSpec* us = dynamic_cast<LeabraUnitSpec*>(lay->GetUnitSpec());
  const int na = feat_inhib.n_angles;
  // a layer the configuration check would refuse gets the group inhibition alone
  if (!us || !lay->unit_groups || lay->un_geom.x != na || na < 1) {
    inherited::Compute_ApplyInhib(lay, net);
    return;
  }
  const bool fffb = inhib.type == LeabraInhibSpec::FF_FB_INHIB;
  const int len = feat_inhib.tot_ni_len;
  const int ctr = feat_inhib.inhib_d;
  const int gpx = lay->gp_geom.x, gpy = lay->gp_geom.y;
  const int un_n = lay->un_geom.n;
  // one flat list of units, grouped by index: neighbours are found by index arithmetic
  const bool flat = lay->virt_groups && lay->units.size >= lay->gp_geom.n * un_n;
  auto unit_at = [&](int gi, int ui) -> Unit* {
    return flat ? lay->units.FastEl(gi * un_n + ui) : lay->UnitAtUnGpIdx(ui, gi);
  };
  for (int g = 0; g < lay->gp_geom.n; ++g) {
    LeabraUnGpData* gd = lay->UnGpData(g);
    if (!gd) continue;
    const int gx = g % gpx;
    const int gy = g / gpx;
    // The group's inhibition must have been computed already; it is only read here.
    const float gp_gi = gd->i_val.g_i;
    for (int y = 0; y < lay->un_geom.y; ++y) {
      for (int x = 0; x < na; ++x) {
        const int ui = y * na + x;
        if (ui >= un_n) break;
        // Starting from 0 means that neighbours with negative net input add nothing, and that a
        // unit without neighbours gets no feature drive.
        float m = 0.0f;
        for (int l = 0; l < len; ++l) {
          if (l == ctr) continue;
          int nbx = gx + v1s_ni_stencils.FastEl3d(X, l, x);
          int nby = gy + v1s_ni_stencils.FastEl3d(Y, l, x);
          // The second modulo handles offsets below zero: -1 on 8 groups becomes 7. Without wrap,
          // neighbours beyond the edge are dropped.
          if (feat_inhib.wrap) {
            nbx = ((nbx % gpx) + gpx) % gpx;
            nby = ((nby % gpy) + gpy) % gpy;
          } else if (nbx < 0 || nby < 0 || nbx >= gpx || nby >= gpy) {
            continue;
          }
          const int ng = nby * gpx + nbx;
          if (ng >= lay->gp_geom.n) continue;
          // The same in-group index means the same angle and the same row, so only like features
          // compete. The strongest neighbour counts, not the sum.
          if (Unit* nu = unit_at(ng, ui)) m = std::max(m, nu->net * feat_inhib.inhib_g);
        }
        float fi = 0.0f;
        if (fffb) {
          // Feedforward part only, above the ff0 threshold: with gi 2, ff 1 and ff0 0.1, a drive
          // of 0.6 gives 2 * 1 * 0.5 = 1.
          if (m > inhib.ff0) fi = inhib.gi * inhib.ff * (m - inhib.ff0);
        } else {
          // m stands where a net input stands: the threshold function applies g_bar.e itself
          fi = us->Compute_IThreshNetinOnly(m);
        }
        LeabraUnit* r = static_cast<LeabraUnit*>(unit_at(g, ui));
        if (!r || r->lesioned()) continue;
        // Moves the self inhibition a fraction dt towards act_eq * self_fb: with dt 0.5, a value
        // of 0.2 and a goal of 0.4 it becomes 0.3. It carries over between calls, so running this
        // twice in a cycle would advance it twice.
        if (fffb) r->g_i_self = (1.0f - inhib.dt) * r->g_i_self + inhib.dt * (r->act_eq * inhib.self_fb);
        // The maximum means that feature inhibition can raise the group's level but never lower
        // it; synaptic and self inhibition are added on top.
        r->gc.i = std::max(gp_gi, fi) + r->g_i_syn + r->g_i_self;
      }
    }
  }
}

// The layer's shape matters only with feat_inhib on: each column of a unit group stands for one
// angle, so un_geom.x must match n_angles. Stencils are built here only once both checks have
// passed.
bool LeabraV1LayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  if (!feat_inhib.on) return true;
  bool rval = true;
  taMisc::CheckError(!ly->unit_groups, quiet, rval, "layer", ly->name,
                     "does not have unit groups -- MUST have unit groups!");
  taMisc::CheckError(ly->un_geom.x != feat_inhib.n_angles, quiet, rval, "layer", ly->name,
                     "un_geom.x must be = to feat_inhib.n_angles -- is not!");
  if (rval && !StencilsCurrent()) UpdateStencils();
  return rval;
}

TA_TYPE_REG(LeabraV1LayerSpec, LeabraLayerSpec,
            "LayerSpec that implements the V1 layer: feature inhibition among the units coding the same "
            "feature in neighbouring groups along the orthogonal orientation",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  // These values are the indices into the first dimensions of the slope and stencil tables, so
  // they have to stay 0 and 1.
  reg.Enum<LeabraV1LayerSpec::XY>("XY", {{"X", 0, ""}, {"Y", 1, ""}});
  reg.Enum<LeabraV1LayerSpec::LnOrtho>(
      "LnOrtho", {{"LINE", 0, "along the direction of the line"}, {"ORTHO", 1, "orthogonal to the line"}});
  reg.Member(&LeabraV1LayerSpec::feat_inhib, "feat_inhib", "CAT_Activation",
             "feature-level inhibition parameters");
  reg.Member(&LeabraV1LayerSpec::v1s_ang_slopes, "v1s_ang_slopes", "READ_ONLY NO_SAVE CAT_Activation",
             "angle slopes [dx, dy][line, orthogonal][n_angles]");
  reg.Member(&LeabraV1LayerSpec::v1s_ni_stencils, "v1s_ni_stencils", "READ_ONLY NO_SAVE CAT_Activation",
             "neighbourhood stencils [x, y][tot_ni_len][n_angles], in unit-group offsets");
  reg.Method(&LeabraV1LayerSpec::Compute_FeatGpActive, "Compute_FeatGpActive", "CAT_Activation",
             "compute the feature group's activity (does nothing here)", {"lay", "ug", "net"});
}
