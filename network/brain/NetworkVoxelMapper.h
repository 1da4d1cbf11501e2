#pragma once
// NetworkVoxelMapper: gives the units of each layer voxels of the atlas area that the
// layer's brain_area names. An area's voxels are cut into d^3 equal sub-voxels when there
// are more units than voxels, shared among the layers of that area in proportion to their
// fill fractions (consecutive slabs in storage order), and spread evenly over each layer's
// units. One mapper serves one AssignVoxels call.
//
// Sub-voxel counts are 64-bit, and an area that would need more than kMaxSubvoxels is
// refused with a warning (a tiny fill with many units grows d^3 fast). The evenly spread
// positions are computed directly (position k = floor(T(2k+1) / 2N)), the same ones an
// error-term walk over all T positions would pick. Layers whose units are not built take
// no share and are reported.

#include <cstdint>
#include <utility>
#include <vector>

#include "BrainAtlas.h"
#include "taString.h"

class Network;
class Layer;
class taBrainAtlas;

class NetworkVoxelMapper {
 public:
  static constexpr std::uint64_t kMaxSubvoxels = std::uint64_t(1) << 26;

  explicit NetworkVoxelMapper(Network* network);
  NetworkVoxelMapper(const NetworkVoxelMapper&) = delete;
  NetworkVoxelMapper& operator=(const NetworkVoxelMapper&) = delete;

  void AssignVoxels();

  // the k-th of n positions spread evenly over t (k < n <= t)
  static std::uint64_t ChosenPosition(std::uint64_t t, std::uint64_t n, std::uint64_t k) {
    return (t * (2 * k + 1)) / (2 * n);
  }

 private:
  struct LayerInfo {
    Layer* layer = nullptr;
    std::uint32_t unit_count = 0;
    double fill_pct = 0.0;
    std::uint64_t subvoxel_count = 0;
  };
  // brain area text -> its layers, latest added first
  std::vector<std::pair<taString, std::vector<Layer*>>> layer_map;
  Network* network;
  taBrainAtlas* brain_atlas;
  std::vector<LayerInfo> layer_infos;

  void AssignArea(const taString& area, const std::vector<Layer*>& layers,
                  const std::vector<BrainAtlas::Position>& voxels);
  static void ClearVoxels(Layer* lay);
};
