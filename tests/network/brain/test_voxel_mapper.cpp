// Voxel assignment: the worked cases, the warnings, and the guards for large or unbuilt
// networks, on a small label volume written here.

#include <numeric>

#include "BrainAtlasInfo.h"
#include "NetworkVoxelMapper.h"
#include "Voxel_List.h"
#include "brain_fixture.h"
#include "net_fixture.h"
#include "taBrainAtlas.h"
#include "taBrainAtlas_List.h"
#include "taMsgSink.h"

using namespace brain_test;

namespace {
// a 20 x 10 x 1 volume, world = index: label 1 has 10 voxels, 2 has 100, 3 has 3, 4 none
struct MapperFixture : NetFixture {
  // Members are destroyed in reverse order, so the atlas list goes before the directory holding
  // the files it was built from.
  QTemporaryDir dir;
  taBrainAtlas_List atlases;
  MapperFixture() {
    // A voxel at (x, y) has flat index x + 20 * y, so label 1 fills x 0 to 9 of row 0 and label 2
    // runs from there to index 109. Voxels from 113 on keep 0 and belong to no area.
    std::vector<std::int16_t> v(200, 0);
    std::fill(v.begin(), v.begin() + 10, 1);
    std::fill(v.begin() + 10, v.begin() + 110, 2);
    std::fill(v.begin() + 110, v.begin() + 113, 3);
    WriteNifti(dir.filePath("areas_1mm.nii"), 20, 10, 1, DT_INT16, v);
    WriteText(dir.filePath("areas.xml"),
              AtlasXml("Areas", {"/areas_1mm.nii"},
                       {{"Small", 1, "#ff0000", 0, 0, 0}, {"Large", 2, "#00ff00", 0, 0, 0},
                        {"Tiny", 3, "#0000ff", 0, 0, 0}, {"Empty", 4, "#ffffff", 0, 0, 0}}));
    BrainAtlasInfo info;
    info.name = "Areas";
    info.atlas_filename = dir.filePath("areas.xml");
    atlases.Add(new taBrainAtlas(info));
    net->brain_atlas = atlases.SafeEl(0);
  }
  // Only sets the layer up; its units exist once the test calls Build on the network.
  Layer* Area(const char* nm, int units, const char* area, float fill) {
    Layer* l = AddLayer(nm, units);
    l->brain_area = area;
    l->voxel_fill_pct = fill;
    return l;
  }
  // A unit with no voxel list counts as -1, which keeps it apart from one whose list is there but
  // empty.
  static std::vector<int> Counts(Layer* l) {
    std::vector<int> c;
    for (int i = 0; i < l->units.leaves; ++i) {
      Unit* u = l->units.Leaf(i);
      c.push_back(u->voxels ? u->voxels->size : -1);
    }
    return c;
  }
  static int Total(Layer* l) {
    std::vector<int> c = Counts(l);
    return std::accumulate(c.begin(), c.end(), 0);
  }
};

// Cycles through the pattern and cuts it at n entries, so n need not be a multiple of its length.
std::vector<int> Repeat(std::initializer_list<int> pattern, int n) {
  std::vector<int> out;
  while (int(out.size()) < n)
    for (int p : pattern) if (int(out.size()) < n) out.push_back(p);
  return out;
}
}  // namespace

TEST(NetworkVoxelMapper, WorkedCases) {
  // Each voxel splits into d * d * d sub-voxels, with d large enough for the layer's share to
  // cover its units. Small at fill 0.5 gives 5 whole voxels for 25 units, too few; d = 2 gives 40
  // of 80, so every five units split eight as 2, 2, 1, 2, 1.
  struct Case {
    const char* what;
    std::vector<std::tuple<const char*, int, float>> layers;   // area, units, fill
    // The nearest float to 0.7 lies just below it, so 100 voxels times the fill truncates to 69
    // rather than 70.
    std::vector<int> totals;
    std::vector<std::vector<int>> counts;                      // per layer, empty: not checked
  } cases[] = {
      {"10 voxels, 25 units at 0.5: d = 2, the odd positions", {{"Small", 25, 0.5f}}, {40},
       {Repeat({2, 2, 1, 2, 1}, 25)}},
      {"100 voxels shared 0.25 / 0.75", {{"Large", 10, 0.25f}, {"Large", 20, 0.75f}}, {25, 75},
       {Repeat({3, 2}, 10), Repeat({4, 4, 4, 3}, 20)}},
      {"0.7 of 100 truncates to 69", {{"Large", 10, 0.7f}}, {69}, {}},
      {"0.8 and 0.8 normalise to halves", {{"Large", 10, 0.8f}, {"Large", 10, 0.8f}}, {50, 50}, {}},
      {"3 voxels, 5 units: d = 2", {{"Tiny", 5, 1.0f}}, {24}, {{5, 5, 5, 5, 4}}},
      {"fill 0 takes no share", {{"Large", 4, 0.0f}, {"Large", 10, 1.0f}}, {0, 100}, {{0, 0, 0, 0}, {}}},
  };
  // Layers of one area share its voxels, so each case needs a fresh network.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapperFixture f;
    std::vector<Layer*> lays;
    int i = 0;
    for (const auto& [area, units, fill] : c.layers)
      lays.push_back(f.Area(taString::format("L%d", i++).chars(), units, area, fill));
    f.net->Build();
    // the fill-0 layer had voxels from an earlier run: they must go
    if (c.layers.size() == 2 && std::get<2>(c.layers[0]) == 0.0f)
      for (int u = 0; u < 4; ++u) {
        lays[0]->units.Leaf(u)->MakeVoxelsList();
        lays[0]->units.Leaf(u)->voxels->Add(new Voxel);
      }
    // Capturing starts after Build, so the count covers the mapping alone.
    taMsgCapture cap;
    NetworkVoxelMapper(f.net).AssignVoxels();
    EXPECT_EQ(cap.warnings(), 0);
    for (size_t l = 0; l < lays.size(); ++l) {
      EXPECT_EQ(MapperFixture::Total(lays[l]), c.totals[l]) << "layer " << l;
      if (l < c.counts.size() && !c.counts[l].empty()) { EXPECT_EQ(MapperFixture::Counts(lays[l]), c.counts[l]); }
    }
  }
}

TEST(NetworkVoxelMapper, SubVoxelCornersAndLesionedUnits) {
  MapperFixture f;
  Layer* l = f.Area("L", 25, "Small", 0.5f);
  f.net->Build();
  // The flag is set after Build, since the unit must exist first, and before the mapping that
  // reads it.
  l->units.Leaf(1)->SetUnitFlag(Unit::LESIONED);
  NetworkVoxelMapper(f.net).AssignVoxels();
  // unit 0 takes positions 1 and 3: voxel 0, corners (0, 0, 0.5) and (0, 0.5, 0.5)
  Voxel_List* v0 = l->units.Leaf(0)->voxels;
  ASSERT_EQ(v0->size, 2);
  EXPECT_EQ(v0->SafeEl(0)->coord, taVector3f(0, 0, 0.5f));
  // The last axis varies fastest: position 3 is 0 * 4 + 1 * 2 + 1, giving offsets (0, 0.5, 0.5).
  EXPECT_EQ(v0->SafeEl(1)->coord, taVector3f(0, 0.5f, 0.5f));
  EXPECT_EQ(v0->SafeEl(0)->size, 0.5f);
  Voxel_List* v1 = l->units.Leaf(1)->voxels;
  ASSERT_EQ(v1->size, 2);
  // positions 5 and 7: voxel 0, a = 1
  EXPECT_EQ(v1->SafeEl(0)->coord, taVector3f(0.5f, 0, 0.5f));
  // A lesioned unit still takes its share of positions, so its neighbours' voxels don't shift, but
  // its voxels have size 0.
  EXPECT_EQ(v1->SafeEl(0)->size, 0.0f);
}

// ChosenPosition must give the k-th pick directly, without walking the positions before it.
TEST(NetworkVoxelMapper, ChosenPositionsAreThoseOfTheErrorTermWalk) {
  for (auto [t, n] : std::vector<std::pair<std::int64_t, std::int64_t>>{{80, 40}, {24, 24}, {100, 69}, {1000, 7}, {27, 26}}) {
    SCOPED_TRACE(t);
    std::vector<std::uint64_t> walk;
    // Starting at -t puts each pick mid-interval. With t = 80 and n = 40, e reaches 0 at position
    // 0, which is not enough, then 80 at position 1, which is taken; e drops back to -80 and the
    // odd positions follow.
    std::int64_t e = -t;
    for (std::int64_t p = 0; p < t; ++p) {
      e += 2 * n;
      if (e > 0) { walk.push_back(p); e -= 2 * t; }
    }
    // Stops here on a short walk, as the loop below indexes it up to n - 1.
    ASSERT_EQ(std::int64_t(walk.size()), n);
    for (std::int64_t k = 0; k < n; ++k) EXPECT_EQ(NetworkVoxelMapper::ChosenPosition(t, n, k), walk[k]);
  }
}

TEST(NetworkVoxelMapper, WarningsAndGuards) {
  MapperFixture f;
  Layer* none = f.Area("None", 3, "Empty", 1.0f);
  Layer* blank = f.Area("Blank", 3, "", 1.0f);
  // Three voxels at this fill need d of about 1149 to cover 50000 units, some 4.55 billion
  // sub-voxels, past the 32-bit limit of about 4.29 billion.
  f.Area("Huge", 50000, "Tiny", 0.000011f);
  f.net->Build();
  // Leftover voxels make the clearing visible; without them an untouched unit would look the same
  // as a cleared one.
  for (Layer* l : {none, blank}) {
    l->units.Leaf(0)->MakeVoxelsList();
    l->units.Leaf(0)->voxels->Add(new Voxel);
  }
  // Added after Build, so it has no units when the mapper reaches it.
  Layer* unbuilt = f.Area("Unbuilt", 4, "Large", 1.0f);
  taMsgCapture cap;
  NetworkVoxelMapper(f.net).AssignVoxels();   // must return: T for "Huge" would overflow 32 bits
  EXPECT_TRUE(cap.Contains("No voxels were found for brain area Empty in atlas Areas"));
  EXPECT_TRUE(cap.Contains("sub-voxels for its units"));
  EXPECT_TRUE(cap.Contains("Layer Unbuilt has no built units"));
  EXPECT_EQ(cap.warnings(), 3);   // the blank area clears without a word
  // The list itself stays and is emptied, so it can be read here without a null check.
  EXPECT_EQ(none->units.Leaf(0)->voxels->size, 0);
  EXPECT_EQ(blank->units.Leaf(0)->voxels->size, 0);
  EXPECT_EQ(unbuilt->units.leaves, 0);
  // without an atlas nothing happens
  f.net->brain_atlas = nullptr;
  // Drops the first run's three warnings, so the check below sees just the run without an atlas.
  cap.Clear();
  NetworkVoxelMapper(f.net).AssignVoxels();
  EXPECT_EQ(cap.msgs.size(), 0u);
}
