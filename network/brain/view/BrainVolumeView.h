#pragma once
// BrainVolumeView: the one child of a BrainView; it reads the brain volume (and, to tint
// slices by label, the atlas label volume) and builds the scene under a T3BrainNode: a
// textured quad per slice of the chosen plane, a reference widget with the anatomical
// directions, and per slice one face set of squares for the units' voxels and one for the
// voxels of selected atlas labels. Value updates rewrite only the packed colours of the
// unit squares; slice-range and transparency updates only the slice materials.
//
// Decisions:
// - The unit value addresses (uvd_bases) are taken in the same pass that builds the unit
//   squares, from the units those squares belong to; a structure change of the network
//   drops them (and every unit pointer) at once, before anything can read them.
// - The squares of each slice are kept in flat arrays (unit, row, axis coordinate), built
//   in one pass over the units; a value update colours each unit once, then its squares.
// - A unit that has no row reads no value: it shows the colour scale's reference value.
// - A label volume whose dimensions differ from the brain volume's is refused with a
//   warning, and the slices are drawn grey.
// - A calibration range of 0 or less is replaced by the range of the brain's stored values
//   (those other than 0).
// - A slice's squares are hidden exactly when the slice is outside the shown range.
// - The atlas squares take the colour of the lowest matching label index.
// - A square covers its voxel's texel (from the voxel's corner, one edge along each in-plane
//   axis), in every plane: the squares lie on the voxels the slice image shows there, and
//   neither plane mirrors them.
// - The three maps of several values per key (slice to atlas coordinates, slice to unit
//   voxel, unit voxel to coordinates) are matrices of one frame per entry, slice by slice
//   and in each slice in the order its squares are drawn (the voxels met last first). They
//   hold exactly the squares of the last build, are written by it and never read back: the
//   value updates work from the view's own per-slice arrays.

#include "T3DataViewPar.h"
#include "Variant_Matrix.h"
#include "float_Matrix.h"
#include "taVector3f.h"
#include "voidptr_Matrix.h"

#include <QColor>
#include <QList>

#include <cstdint>
#include <unordered_map>
#include <memory>
#include <vector>

class BrainView;
class NiftiReader;
class Network;
class T3BrainNode;
class Unit;
class Voxel;
class SoSeparator;

class BrainVolumeView : public T3DataViewPar {
 public:
  voidptr_Matrix uvd_bases;   // [row][variable of the parent's membs]: the variable's address in the unit
  float_Matrix cur_disp_vals; // current display values (not filled)
  NiftiReader* brain_data;    // reader of the brain volume, while drawn
  NiftiReader* atlas_data;    // reader of the label volume, while the geometry is built
  float_Matrix atlas_slice_voxels;    // [4][squares]: slice, then voxel-index i, j, k of each atlas square
  Variant_Matrix unit_slice_voxels;   // [2][squares]: slice, then the Voxel of each unit square
  Variant_Matrix voxel_coords;        // [4][squares]: the Voxel, then its voxel-index i, j, k
  std::unordered_map<Unit*, int> unit_rows;   // unit -> row of uvd_bases
  QList<QColor> label_colors;                 // tint of each label index

  Network* net() const;
  BrainView* getBrainView() const;
  T3BrainNode* node_so() const;

  void BuildAll() override;
  virtual void InitDisplay();
  virtual void UpdateUnitValues();
  virtual void UpdateUnitValues_blocks();
  virtual void UpdateAutoScale(bool& updated) {}
  virtual void Render_impl_children();
  virtual void Render_impl_blocks();
  void AllocUnitViewData();
  void UpdateUnitViewBases(Unit* src_u);
  // the value of u's shown variable (the scale's reference value without one); base is
  // set to where it was read
  float GetUnitDisplayVal(Unit* u, void*& base);
  void UpdateSlices();
  // the network's units are gone or new: every unit and voxel pointer is dropped
  void DropUnits();
  void ClearUnitVoxels();   // the unit squares' maps, empty

  // one unit square of a slice, in square order (of each slice: the voxels most recently
  // met first), as the value update reads it
  struct SliceSquare {
    Unit* unit;
    int row;
    float axis;   // coordinate along the viewing axis
  };
  Unit* rowUnit(int row) const { return row >= 0 && row < (int)row_units_.size() ? row_units_[row] : nullptr; }
  const std::vector<std::vector<SliceSquare>>& sliceSquares() const { return slice_squares_; }
  // the bytes of texture memory handed to Coin for the slices
  std::size_t textureBytes() const { return texture_bytes_; }

  // the pixels of slice number `slice` (1-based) of brain (and atlas) as the view draws them:
  // 2 bytes per pixel grey, or 4 with colors (label tints, white for labels past the list)
  static std::vector<std::uint8_t> SliceTexture(const NiftiReader& brain, const NiftiReader* atlas,
                                                const QList<QColor>* colors, int plane, int slice);
  // the calibration the textures use: from the header, or the stored values' own range
  struct Calibration {
    std::int64_t min, max, range;
  };
  static Calibration VolumeCalibration(const NiftiReader& brain);

  void CutLinks() override;
  TA_BASEFUNS_NOCOPY(BrainVolumeView, T3DataViewPar);
 protected:
  void Render_pre() override;
  void Render_impl() override {}
  void Reset_impl() override;
  void DoActionChildren_impl(int acts) override;
  void SigRecvUpdateView_impl() override {}
  void SigRecvStructUpdateEnd_impl() override {}
  void SigRecvUpdateAfterEdit_impl() override {}
  void RenderBrain();
  void CreateReferenceWidget(SoSeparator* sep, int plane, float size, float fraction);
  void CreateFaceSets();
  void CreateAtlasFaceSets(const taString& regexp, const QColor& color);
 private:
  std::vector<std::vector<SliceSquare>> slice_squares_;   // per slice: its unit squares
  std::vector<Unit*> row_units_;                            // row -> unit
  std::vector<std::uint32_t> row_colors_;                   // scratch of a value update
  std::size_t texture_bytes_ = 0;
  bool color_textures_ = false;
  int rows_gen_ = -1;   // the network's struct_gen when unit_rows was made
  void Initialize();
  void Destroy();
  void CloseReaders();
};
