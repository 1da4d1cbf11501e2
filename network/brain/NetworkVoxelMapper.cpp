/*
 * Distributes the voxels of atlas areas over network units. AssignVoxels groups the usable layers
 * by brain_area, fetches the positions of all named areas in one query and passes each group to
 * AssignArea. That settles the layers' shares, picks the subdivision d, then walks chosen
 * positions and units together. The order of layer_infos, refilled for each area that has voxels,
 * decides which slab a layer gets.
 */
#include "NetworkVoxelMapper.h"

#include <cmath>

#include "BrainAtlas.h"
#include "Layer.h"
#include "Network.h"
#include "Unit.h"
#include "Voxel_List.h"
#include "taBrainAtlas.h"
#include "taMisc.h"

namespace {
const std::vector<BrainAtlas::Position> kNone;
}  // namespace

NetworkVoxelMapper::NetworkVoxelMapper(Network* net)
    : network(net), brain_atlas(net ? net->brain_atlas.ptr() : nullptr) {}

void NetworkVoxelMapper::ClearVoxels(Layer* lay) {
  const int n = lay->units.leaves;
  for (int i = 0; i < n; ++i) {
    Unit* u = lay->units.Leaf(i);
    if (u && u->voxels) u->voxels->Reset();
  }
}

void NetworkVoxelMapper::AssignVoxels() {
  if (!network || !brain_atlas) return;
  network->StructUpdate(true);
  layer_map.clear();
  const int nl = network->layers.leaves;
  for (int i = 0; i < nl; ++i) {
    Layer* lay = network->layers.Leaf(i);
    if (!lay || lay->lesioned() || lay->Iconified()) continue;
    auto it = layer_map.begin();
    while (it != layer_map.end() && it->first != lay->brain_area) ++it;
    if (it == layer_map.end()) layer_map.push_back({lay->brain_area, {lay}});
    else it->second.insert(it->second.begin(), lay);
  }
  // all areas' voxels in one pass over the label volume
  QStringList areas;
  for (const auto& entry : layer_map)
    if (!entry.first.empty()) areas.append(QString::fromStdString(entry.first.str()));
  std::vector<std::vector<BrainAtlas::Position>> area_voxels;
  if (!areas.isEmpty()) {
    BrainAtlas* atlas = brain_atlas->Atlas();
    if (!atlas) {   // reported by Atlas()
      network->StructUpdate(false);
      return;
    }
    area_voxels = atlas->VoxelPositions(areas);
  }
  // ai counts only named areas, in the order areas was filled, so a group with an empty name must
  // not advance it.
  int ai = 0;
  for (const auto& [area, layers] : layer_map)
    AssignArea(area, layers, area.empty() || ai >= int(area_voxels.size()) ? kNone : area_voxels[ai++]);
  network->StructUpdate(false);
}

void NetworkVoxelMapper::AssignArea(const taString& area, const std::vector<Layer*>& layers,
                                    const std::vector<BrainAtlas::Position>& voxels) {
  const std::uint64_t n = std::uint64_t(voxels.size());
  if (n == 0 || area.empty()) {
    if (!area.empty())
      taMisc::Warning("No voxels were found for brain area", area, "in atlas", brain_atlas->name);
    for (Layer* lay : layers) ClearVoxels(lay);
    return;
  }

  layer_infos.clear();
  for (Layer* lay : layers) {
    LayerInfo li;
    li.layer = lay;
    li.unit_count = std::uint32_t(lay->flat_geom.n > 0 ? lay->flat_geom.n : 0);
    if (li.unit_count == 0 || lay->units.leaves < int(li.unit_count)) {
      taMisc::Warning("Layer", lay->name, "has no built units for brain area", area,
                      "-- build the network, then assign voxels");
      continue;
    }
    const float f = lay->voxel_fill_pct;
    // The negated test also turns NaN into 0.
    li.fill_pct = !(f > 0.0f) ? 0.0 : (f > 1.0f ? 1.0 : double(f));
    layer_infos.push_back(li);
  }
  double sum = 0.0;
  for (const LayerInfo& li : layer_infos) sum += li.fill_pct;
  // Shares of 0.8 and 0.8 become 0.5 each; a sum below 1 stays as it is and leaves part of the
  // area unused.
  if (sum >= 1.0)
    for (LayerInfo& li : layer_infos) li.fill_pct /= sum;
  std::vector<LayerInfo> kept;
  for (const LayerInfo& li : layer_infos) {
    // A share near zero would drive d up until the whole area is refused, so such a layer is
    // dropped first.
    if (li.fill_pct < 0.00001) ClearVoxels(li.layer);
    else kept.push_back(li);
  }
  layer_infos.swap(kept);
  if (layer_infos.empty()) return;

  // Finds the smallest d that gives every layer at least one sub-voxel per unit. With 10 voxels, a
  // share of 0.5 and 100 units, d = 1, 2, 3 offers 5, 40, 135, so d ends at 3.
  std::uint64_t d = 1, t = n;
  for (const LayerInfo& li : layer_infos) {
    while (double(t) * li.fill_pct < double(li.unit_count)) {
      ++d;
      t = d * d * d * n;
      if (t > kMaxSubvoxels) {
        taMisc::Warning("Brain area", area, "has", taString(double(n)), "voxels: layer", li.layer->name,
                        "would need more than", taString(double(kMaxSubvoxels)),
                        "sub-voxels for its units -- raise its voxel_fill_pct or choose a larger area");
        for (const LayerInfo& l2 : layer_infos) ClearVoxels(l2.layer);
        return;
      }
    }
  }
  std::uint64_t total = 0;
  for (LayerInfo& li : layer_infos) {
    // Truncation cannot go below unit_count, a whole number, so total is at least 1 and den is not
    // zero.
    li.subvoxel_count = std::uint64_t(double(t) * li.fill_pct);
    total += li.subvoxel_count;
  }
  const std::uint64_t d2 = d * d, d3 = d2 * d;
  const float inv_d = 1.0f / float(d);
  // ChosenPosition(t, total, k) for k = 0, 1, ... without a division per voxel: the
  // quotient and remainder of t(2k+1) / 2total advance by those of 2t / 2total
  const std::uint64_t den = 2 * total, step_q = (2 * t) / den, step_r = (2 * t) % den;
  // With t = 10 and total = 4, den is 8, the start 1 rest 2 and the step 2 rest 4, giving
  // positions 1, 3, 6, 8.
  std::uint64_t pos_q = t / den, pos_r = t % den;
  for (const LayerInfo& li : layer_infos) {
    const std::int64_t S = std::int64_t(li.subvoxel_count), U = std::int64_t(li.unit_count);
    // e tells when to move to the next unit, keeping unit counts within one of each other. For S =
    // 5 and U = 2 it starts at -5, is positive at j = 2 and j = 4, and the units get 3 and 2.
    std::int64_t e = 2 * U - 2 * S + 1;
    std::int64_t un = 0;
    // a unit's voxel records are reused from its last assignment (the list is trimmed to
    // what this one gives it), so reassigning allocates only what is new
    int used = 0;
    Unit* cur = li.layer->units.Leaf(0);
    cur->MakeVoxelsList();
    for (std::int64_t j = 0; j < S; ++j) {
      const std::uint64_t p = pos_q;
      pos_q += step_q;
      pos_r += step_r;
      if (pos_r >= den) {
        pos_r -= den;
        ++pos_q;
      }
      // p numbers sub-voxels as base * d^3 + x * d^2 + y * d + z: for d = 2, p = 13 is voxel 1 at
      // offset (0.5, 0, 0.5).
      const BrainAtlas::Position& base = voxels[std::size_t(d == 1 ? p : p / d3)];
      Voxel* vx;
      if (used < cur->voxels->size) {
        vx = cur->voxels->FastEl(used);
      } else {
        // from the factory, as any object a script or a view may hold: the last reference
        // frees it, also after its list let it go
        vx = static_cast<Voxel*>(Voxel::StatTypeDef()->MakeToken());
        cur->voxels->Add(vx);
      }
      ++used;
      if (d == 1) vx->coord.SetXYZ(base.x, base.y, base.z);
      else
        vx->coord.SetXYZ(base.x + float((p / d2) % d) / float(d), base.y + float((p / d) % d) / float(d),
                         base.z + float(p % d) / float(d));
      // A lesioned unit still takes its voxels, at size 0, so the other units' shares do not
      // shift.
      vx->size = cur->lesioned() ? 0.0f : inv_d;
      if (e > 0) {
        e -= 2 * S;
        cur->voxels->SetSize(used);
        used = 0;
        if (++un >= U) break;
        cur = li.layer->units.Leaf(int(un));
        cur->MakeVoxelsList();
      }
      e += 2 * U;
    }
    // After the break used is 0 and cur is the last unit, already trimmed; without the test its
    // list would be emptied.
    if (used > 0) cur->voxels->SetSize(used);
  }
}
