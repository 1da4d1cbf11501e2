/*
 * Draws a brain volume as a stack of textured quads, with coloured squares on them for the voxels
 * of network units and of atlas labels. Render_pre opens the volume and builds the node with one
 * quad per slice; Render_impl_blocks then fills the squares, takes the value addresses and sets
 * transparencies and colours. The squares, the unit tables and the rows of uvd_bases share one row
 * number per unit, given out in CreateFaceSets. rows_gen_ holds the network's struct_gen from that
 * moment; once the two differ, the unit pointers may dangle and the rows are dropped before use. A
 * value update recolours the existing squares without rebuilding geometry.
 */
#include "BrainVolumeView.h"
#include "BrainAtlas.h"
#include "BrainAtlasUtils.h"
#include "BrainView.h"
#include "NiftiReader.h"
#include "T3BrainNode.h"
#include "Layer.h"
#include "Layer_Group.h"
#include "Network.h"
#include "T3Misc.h"
#include "Unit.h"
#include "Voxel.h"
#include "Voxel_List.h"
#include "taBrainAtlas.h"
#include "taMisc.h"
#include "TypeRegRef.h"

#include <Inventor/SbLinear.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoFaceSet.h>
#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoText2.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/nodes/SoTextureCoordinate2.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoVertexProperty.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

SO_NODE_SOURCE(T3BrainNode);

// Coin needs this registration to run once, after that of the parent class and before the first
// T3BrainNode is constructed.
void T3BrainNode::initClass() { SO_NODE_INIT_CLASS(T3BrainNode, T3NodeLeaf, "T3NodeLeaf"); }

T3BrainNode::T3BrainNode(T3DataView* dv) : T3NodeLeaf(dv) { SO_NODE_CONSTRUCTOR(T3BrainNode); }

namespace {
// CreateFaceSets and AllocUnitViewData both filter with this test and the next one. They must keep
// using the same pair, or the row numbers no longer match the rows of uvd_bases.
bool LayerShown(const Layer* lay) { return lay && !lay->lesioned() && !lay->Iconified() && !lay->brain_area.empty(); }
// This looks at the list's length and not at voxel sizes, so a unit whose voxels all have size 0
// still gets a row, though no square.
bool UnitHasVoxels(const Unit* u) { return u && !(u->flags & Unit::LESIONED) && u->voxels && u->voxels->size > 0; }
// width, height and count of the slices of a plane
void PlaneGeom(int plane, const taVector3i& d, int& W, int& H, int& N) {
  // For a volume of 91 x 109 x 80 voxels a sagittal view gives W = 109, H = 80 and N = 91: the
  // viewing axis supplies the slice count.
  if (plane == BrainView::SAGITTAL) {
    W = d.y, H = d.z, N = d.x;
  } else if (plane == BrainView::CORONAL) {
    W = d.x, H = d.z, N = d.y;
  } else {
    W = d.x, H = d.y, N = d.z;
  }
}
// the slice a voxel lies in, and its coordinate along the viewing axis
float AxisCoord(int plane, const taVector3f& ijk) {
  // Callers take the integer part as the zero-based slice and keep the fraction for the depth
  // within it: 12.7 lies in slice 12, 0.7 along the axis.
  return plane == BrainView::SAGITTAL ? ijk.x : plane == BrainView::CORONAL ? ijk.y : ijk.z;
}
// a reader of path, or null (with the view's message about the path) when it is not a
// regular file or not a volume
NiftiReader* OpenVolume(const taString& path) {
  // The path is checked before a reader is made, so a bad name costs no attempt to read it. The
  // caller owns the returned reader and has to delete it.
  if (!BrainView::VolumeFileProblem(path).empty()) return nullptr;
  auto* r = new NiftiReader(path);
  if (!r->IsValid()) {
    delete r;
    return nullptr;
  }
  return r;
}
bool SameDims(const taVector3i& a, const taVector3i& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
}  // namespace

void BrainVolumeView::Initialize() {
  data_base = Network::StatTypeDef();
  // The readers are deleted elsewhere without a null test, so both pointers must be null from the
  // start.
  brain_data = nullptr;
  atlas_data = nullptr;
}

void BrainVolumeView::Destroy() {
  Reset();
  CloseReaders();
}

void BrainVolumeView::CutLinks() {
  CloseReaders();
  inherited::CutLinks();
}

void BrainVolumeView::CloseReaders() {
  // Setting each pointer to null after its delete lets Destroy and CutLinks both come through here
  // without freeing a reader twice.
  delete brain_data;
  brain_data = nullptr;
  delete atlas_data;
  atlas_data = nullptr;
}

// The cast is unchecked: m_data has to be a Network or null. Callers test for null only.
Network* BrainVolumeView::net() const { return static_cast<Network*>(m_data); }
// A parent of another type gives null here, which the callers treat as having no view to draw for.
BrainView* BrainVolumeView::getBrainView() const { return dynamic_cast<BrainView*>(parent()); }
T3BrainNode* BrainVolumeView::node_so() const { return static_cast<T3BrainNode*>(node_so_); }

void BrainVolumeView::BuildAll() {
  Reset();
  BrainView* bv = getBrainView();
  UpdateUnitViewBases(bv ? bv->unit_src.ptr() : nullptr);
}

void BrainVolumeView::InitDisplay() {
  BrainView* bv = getBrainView();
  UpdateUnitViewBases(bv ? bv->unit_src.ptr() : nullptr);
}

void BrainVolumeView::Reset_impl() {
  // The row tables are left alone here: while struct_gen is unchanged their units are still valid,
  // and UpdateUnitViewBases can refill the addresses from them.
  delete brain_data;
  brain_data = nullptr;
  inherited::Reset_impl();
  uvd_bases.SetGeom(2, 0, 0);
  atlas_slice_voxels.SetGeom(2, 4, 0);
  ClearUnitVoxels();
  slice_squares_.clear();
  texture_bytes_ = 0;
}

void BrainVolumeView::ClearUnitVoxels() {
  unit_slice_voxels.SetGeom(2, 2, 0);
  voxel_coords.SetGeom(2, 4, 0);
}

// Clears together whatever points at units or their voxels, without following any of those
// pointers, so it may run after the units are gone. The atlas squares hold plain coordinates and
// stay.
void BrainVolumeView::DropUnits() {
  uvd_bases.SetGeom(2, 0, 0);
  ClearUnitVoxels();
  unit_rows.clear();
  row_units_.clear();
  slice_squares_.clear();
}

void BrainVolumeView::DoActionChildren_impl(int acts) {
  // Rendering the children is done here, and its bit is then removed so that the inherited call
  // does not do it a second time. Other action bits are passed on unchanged.
  if (acts & RENDER_IMPL) {
    Render_impl_children();
    acts &= ~RENDER_IMPL;
  }
  if (acts) inherited::DoActionChildren_impl(acts);
}

void BrainVolumeView::Render_impl_children() {
  if (getBrainView() && node_so_) Render_impl_blocks();
}

void BrainVolumeView::UpdateUnitValues() { UpdateUnitValues_blocks(); }

// ---------------------------------------------------------------- node and slices

void BrainVolumeView::Render_pre() {
  BrainView* bv = getBrainView();
  // The volume is opened afresh each time, so a changed brain_data_name takes effect. If it cannot
  // be opened, no new node is set and no slices are built, but the inherited step still runs.
  delete brain_data;
  brain_data = bv ? OpenVolume(bv->brain_data_name) : nullptr;
  if (brain_data) {
    setNode(new T3BrainNode(this));
    // An empty list is how RenderBrain learns that the slices are to be grey, so it has to be
    // emptied even when no atlas is going to fill it.
    label_colors.clear();
    Network* nt = net();
    BrainAtlas* atlas = nullptr;
    if (bv->color_brain && nt && nt->brain_atlas.ptr()) atlas = nt->brain_atlas->Atlas();
    if (atlas) {
      // by label index, so a voxel's value picks its label's colour; indexes without a
      // label (and those the panel's expression leaves out) stay white
      const QSet<int> keep = BrainAtlasUtils::Indexes(*atlas, QString::fromStdString(bv->color_brain_regexp.str()));
      for (const BrainAtlasLabel& l : atlas->Labels(".*")) {
        if (l.Index() > 65535) continue;   // beyond what a shown (16-bit) volume holds
        while (label_colors.size() <= (int)l.Index()) label_colors.append(QColor("#ffffff"));
        label_colors[l.Index()] = keep.contains((int)l.Index()) ? l.Color() : QColor("#ffffff");
      }
    }
    RenderBrain();
  }
  inherited::Render_pre();
}

BrainVolumeView::Calibration BrainVolumeView::VolumeCalibration(const NiftiReader& brain) {
  Calibration c;
  c.min = (std::int64_t)brain.CalMin();
  c.max = (std::int64_t)brain.CalMax();
  c.range = c.max - c.min;
  if (c.range > 0) return c;
  // no usable calibration in the header: the stored values' own range
  // (of the brain: 0 is outside it and never drawn)
  const std::int16_t* d = brain.Data();
  // lo starts at the largest value so that the first non-zero voxel replaces it.
  std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = 0;
  for (std::size_t i = 0; d && i < brain.VoxelCount(); ++i) {
    // The stored 16 bits are read as unsigned, here as in Fill: a stored -1 counts as 65535.
    const std::int64_t v = std::uint16_t(d[i]);
    if (v == 0) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // Without any non-zero voxel lo would still be the huge start value. Setting it to 0 leads to
  // min -1, max 0 and range 1. A volume holding only the value 700 gets min 699, max 700 and range
  // 1, so 700 maps to 255.
  if (hi == 0) lo = 0;
  c.min = lo;
  c.max = hi;
  if (c.max <= c.min) c.min = c.max - 1;   // one stored value: full intensity
  c.range = c.max - c.min;
  return c;
}

namespace {
// what SliceTexture needs of one render: the calibration, the label tints as bytes (white:
// none) and room for one slice of each volume
struct TextureFill {
  BrainVolumeView::Calibration cal;
  std::vector<std::array<std::uint8_t, 3>> tint;
  std::vector<char> white;
  std::vector<std::int16_t> v, a;
  std::vector<std::uint8_t> lut;   // the intensity of every 16-bit value
  TextureFill(const NiftiReader& brain, const QList<QColor>* colors) : cal(BrainVolumeView::VolumeCalibration(brain)) {
    // One entry for each 16-bit value lets Fill look up an intensity without a bounds test or a
    // division per pixel.
    lut.resize(65536);
    for (std::int64_t raw = 0; raw < 65536; ++raw) {
      const std::int64_t c = raw > cal.max ? cal.max : raw < cal.min ? cal.min : raw;
      // With a calibration of 100 to 300, raw 200 gives 100 * 255 / 200 = 127, while 50 is clamped
      // to 0 and 400 to 255. The 64-bit arithmetic keeps the product from overflowing.
      lut[raw] = std::uint8_t((c - cal.min) * 255 / cal.range);
    }
    const QRgb w = QColor("#ffffff").rgb();
    for (int i = 0; colors && i < colors->size(); ++i) {
      const QColor& c = colors->at(i);
      // The position in tint is the label's index, because label_colors was padded to make it so;
      // white has to grow in step with it.
      tint.push_back({std::uint8_t(c.redF() * 255), std::uint8_t(c.greenF() * 255), std::uint8_t(c.blueF() * 255)});
      white.push_back(c.rgb() == w);
    }
  }
  // px holds 2 (grey) or 4 (tinted) bytes per pixel of the slice
  void Fill(const NiftiReader& brain, const NiftiReader* atlas, int plane, int slice, std::uint8_t* px, bool color) {
    const std::size_t n = brain.SliceSize(plane);
    v.resize(n);
    // A slice that cannot be read becomes fully transparent instead of showing what the buffer
    // held before.
    if (!brain.CopySlice(plane, slice, v.data())) {
      std::memset(px, 0, n * (color ? 4 : 2));
      return;
    }
    if (color) {
      a.assign(n, 0);
      // Labels are matched to brain pixels by position, so a slice of another size is unusable.
      // The second assign also wipes whatever a failed copy left; each pixel then counts as label
      // 0.
      if (!atlas || atlas->SliceSize(plane) != n || !atlas->CopySlice(plane, slice, a.data())) a.assign(n, 0);
    }
    if (!color) {
      // 0 is outside the brain: fully transparent
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t raw = std::uint16_t(v[i]);
        px[2 * i] = raw ? lut[raw] : 0;
        px[2 * i + 1] = raw ? 255 : 0;
      }
      return;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint16_t raw = std::uint16_t(v[i]);
      // The brain volume decides what is drawn: a label lying over a zero voxel leaves no colour.
      if (raw == 0) {
        std::memset(&px[4 * i], 0, 4);
        continue;
      }
      const std::uint8_t C = lut[raw];
      const std::size_t lab = std::uint16_t(a[i]);
      std::uint8_t* p = &px[4 * i];
      // A tinted pixel carries its intensity in the alpha byte and keeps the label's full colour:
      // a red label at intensity 127 becomes (255, 0, 0, 127), about half opaque. A label beyond
      // the end of tint takes the grey branch.
      if (lab < tint.size() && !white[lab]) {
        p[0] = tint[lab][0], p[1] = tint[lab][1], p[2] = tint[lab][2], p[3] = C;
      } else {   // white (or no colour for the label): grey at half alpha
        p[0] = p[1] = p[2] = C;
        p[3] = 128;
      }
    }
  }
};
}  // namespace

// Makes a single slice on its own, working out the calibration and the whole lookup table for it.
// RenderBrain keeps one TextureFill for all its slices instead. Slices are counted from 1 here, as
// in RenderBrain's call to Fill.
std::vector<std::uint8_t> BrainVolumeView::SliceTexture(const NiftiReader& brain, const NiftiReader* atlas,
                                                        const QList<QColor>* colors, int plane, int slice) {
  const bool color = atlas && colors;
  std::vector<std::uint8_t> px(brain.SliceSize(plane) * (color ? 4 : 2), 0);
  TextureFill(brain, color ? colors : nullptr).Fill(brain, atlas, plane, slice, px.data(), color);
  return px;
}

// Builds the scene graph below the node that Render_pre has just set, and needs brain_data open.
// The face sets for the squares are created empty here and filled later by CreateAtlasFaceSets and
// CreateFaceSets.
void BrainVolumeView::RenderBrain() {
  BrainView* bv = getBrainView();
  T3BrainNode* node = node_so();
  Network* nt = net();
  if (!bv || !node || !brain_data) return;
  color_textures_ = false;
  if (!label_colors.isEmpty() && nt && nt->brain_atlas.ptr()) {
    atlas_data = OpenVolume(nt->brain_atlas->image_filepath);
    if (!atlas_data) return;   // no label volume: nothing is built
    const taVector3i a = atlas_data->Dimensions(), b = brain_data->Dimensions();
    // Both volumes must share one grid, since Fill pairs their pixels by index. If they do not, or
    // the label values are unavailable, the reader is dropped and the slices fall back to grey.
    if (!SameDims(a, b) || !atlas_data->Data()) {
      if (!SameDims(a, b))
        taMisc::Warning("BrainView: the label volume", nt->brain_atlas->image_filepath, "of",
                        taString(a.x) + " x " + taString(a.y) + " x " + taString(a.z), "voxels does not fit the brain volume",
                        bv->brain_data_name, "of", taString(b.x) + " x " + taString(b.y) + " x " + taString(b.z),
                        "-- the slices are drawn grey");
      else
        taMisc::Warning("BrainView: the label volume", nt->brain_atlas->image_filepath,
                        "holds label values beyond 16 bits, which slices cannot show -- the slices are drawn grey");
      delete atlas_data;
      atlas_data = nullptr;
    } else {
      color_textures_ = true;
    }
  }
  const taVector3i d = brain_data->Dimensions();
  // The longest side scales to length 1 and the proportions are kept: 91 x 109 x 91 voxels are all
  // scaled by 1/109.
  const int D = std::max(d.x, std::max(d.y, d.z));
  int W, H, N;
  PlaneGeom(bv->view_plane, d, W, H, N);
  node->brain_group = new SoSeparator;
  auto* scale_xf = new SoTransform;
  scale_xf->translation.setValue(0, 0, 0);
  scale_xf->scaleFactor.setValue(1.0f / D, 1.0f / D, 1.0f / D);
  node->brain_group->addChild(scale_xf);
  auto* ref = new SoSeparator;
  CreateReferenceWidget(ref, bv->view_plane, (float)D, 0.2f);
  node->brain_group->addChild(ref);
  auto* place = new SoTransform;
  // The quads are centred on 0, so this shift puts their lower left corner at the origin. The
  // first slice lies at depth -N and each later one slice_spacing further along: with a spacing of
  // 1, slice i is at i - N.
  place->translation.setValue(W / 2.0f, H / 2.0f, (float)-N);
  node->brain_group->addChild(place);
  node->slice_materials.assign(N, nullptr);
  node->atlas_vertex_props.assign(N, nullptr);
  node->unit_vertex_props.assign(N, nullptr);
  node->atlas_face_sets.assign(N, nullptr);
  node->unit_face_sets.assign(N, nullptr);
  const float T = bv->SliceTransparencyDrawn();
  const int nc = color_textures_ ? 4 : 2;
  texture_bytes_ = 0;
  // Made once for the whole stack, because it may scan every voxel for the calibration and fills a
  // table of 65536 entries.
  TextureFill fill(*brain_data, color_textures_ ? &label_colors : nullptr);
  const std::size_t tex_size = std::size_t(W) * H * nc;
  for (int i = 0; i < N; ++i) {
    // Coin frees the buffer with free(): it is allocated with malloc
    auto* buf = static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(tex_size, 1)));
    // The reader counts slices from 1, while the node's arrays count from 0.
    fill.Fill(*brain_data, atlas_data, bv->view_plane, i + 1, buf, color_textures_);
    texture_bytes_ += tex_size;
    auto* mat = new SoMaterial;
    // Black diffuse with white emissive makes the texture show at its own brightness whatever the
    // lights are. The material is kept in slice_materials so that UpdateSlices can change the
    // transparency later without rebuilding the slice.
    mat->transparency = T;
    mat->diffuseColor.setValue(0, 0, 0);
    mat->emissiveColor.setValue(1, 1, 1);
    node->slice_materials[i] = mat;
    node->atlas_face_sets[i] = new SoIndexedFaceSet;
    node->atlas_vertex_props[i] = new SoVertexProperty;
    node->atlas_face_sets[i]->vertexProperty = node->atlas_vertex_props[i];
    node->unit_face_sets[i] = new SoIndexedFaceSet;
    node->unit_vertex_props[i] = new SoVertexProperty;
    node->unit_face_sets[i]->vertexProperty = node->unit_vertex_props[i];

    auto* slice = new SoSeparator;
    auto* hints = new SoShapeHints;
    hints->vertexOrdering = SoShapeHints::COUNTERCLOCKWISE;
    hints->shapeType = SoShapeHints::UNKNOWN_SHAPE_TYPE;
    slice->addChild(hints);
    slice->addChild(mat);
    auto* tex = new SoTexture2;
    // The image field takes over buf without copying it, so buf must not be freed or reused after
    // this line.
    tex->image.setValue(SbVec2s((short)W, (short)H), nc, buf, SoSFImage::NO_COPY_AND_FREE);
    // Clamping keeps texture filtering at the quad's border from mixing in pixels of the opposite
    // edge.
    tex->wrapS = SoTexture2::CLAMP;
    tex->wrapT = SoTexture2::CLAMP;
    slice->addChild(tex);
    auto* tc = new SoTextureCoordinate2;
    // These four points pair by position with the corners below: upper left, lower left, lower
    // right, upper right. The first pixel row of the buffer thus lies along the bottom edge, which
    // is what InPlane relies on to place squares over their voxels.
    tc->point.set1Value(0, SbVec2f(0, 1));
    tc->point.set1Value(1, SbVec2f(0, 0));
    tc->point.set1Value(2, SbVec2f(1, 0));
    tc->point.set1Value(3, SbVec2f(1, 1));
    slice->addChild(tc);
    auto* co = new SoCoordinate3;
    co->point.set1Value(0, SbVec3f(-W / 2.0f, H / 2.0f, 0));
    co->point.set1Value(1, SbVec3f(-W / 2.0f, -H / 2.0f, 0));
    co->point.set1Value(2, SbVec3f(W / 2.0f, -H / 2.0f, 0));
    co->point.set1Value(3, SbVec3f(W / 2.0f, H / 2.0f, 0));
    slice->addChild(co);
    // With its default fields the face set uses all the current coordinates as one polygon, here
    // the quad of four corners.
    slice->addChild(new SoFaceSet);
    // The squares sit beside the slice's separator and not inside it, so that the slice's texture
    // and transparency do not reach them.
    auto* squares = new SoSeparator;
    squares->addChild(node->atlas_face_sets[i]);
    squares->addChild(node->unit_face_sets[i]);
    node->brain_group->addChild(slice);
    node->brain_group->addChild(squares);
    // These transforms are added to the group itself, not to a separator, so they accumulate: each
    // moves all the slices after it by one more step. The node's pointer ends up at the last of
    // them.
    node->slice_xform = new SoTransform;
    node->slice_xform->translation.setValue(0, 0, (float)bv->slice_spacing);
    node->brain_group->addChild(node->slice_xform);
  }
  node->shapeSeparator()->addChild(node->brain_group);
  // The label volume is needed only while the textures are filled. brain_data stays open because
  // the squares need its WorldToIndex.
  delete atlas_data;
  atlas_data = nullptr;
}

void BrainVolumeView::CreateReferenceWidget(SoSeparator* sep, int plane, float size, float fraction) {
  // The letters stand a little beyond the ends of the lines: for size 109 and fraction 0.2, L is
  // 21.8 and P is 26.16.
  const float L = size * fraction, P = L * fraction + L;
  auto* font = new SoFont;
  font->name = "Times-Roman";
  font->size = 12;
  sep->addChild(font);
  auto* mb = new SoMaterialBinding;
  // Each of the three lines is a single segment, so this binding gives line i the colour axes[i].
  mb->value = SoMaterialBinding::PER_PART;
  sep->addChild(mb);
  const SbColor red(1, 0, 0), green(0, 1, 0), blue(0, 0, 1);
  struct Label {
    SbColor color;
    const char* text;
    SbVec3f pos;
  };
  SbColor axes[3];
  Label labels[3];
  if (plane == BrainView::SAGITTAL) {
    axes[0] = green, axes[1] = blue, axes[2] = red;
    labels[0] = {red, "L", SbVec3f(0, 0, -P)};
    labels[1] = {blue, "S", SbVec3f(0, P, 0)};
    labels[2] = {green, "A", SbVec3f(P, 0, 0)};
  } else if (plane == BrainView::CORONAL) {
    axes[0] = red, axes[1] = blue, axes[2] = green;
    labels[0] = {red, "R", SbVec3f(P, 0, 0)};
    labels[1] = {blue, "S", SbVec3f(0, P, 0)};
    labels[2] = {green, "P", SbVec3f(0, 0, -P)};
  } else {
    axes[0] = red, axes[1] = green, axes[2] = blue;
    labels[0] = {red, "R", SbVec3f(P, 0, 0)};
    labels[1] = {blue, "I", SbVec3f(0, 0, -P)};
    labels[2] = {green, "A", SbVec3f(0, P, 0)};
  }
  auto* mat = new SoMaterial;
  mat->diffuseColor.setValues(0, 3, axes);
  sep->addChild(mat);
  auto* co = new SoCoordinate3;
  const SbVec3f pts[6] = {SbVec3f(0, 0, 0), SbVec3f(L, 0, 0), SbVec3f(0, 0, 0),
                          SbVec3f(0, L, 0), SbVec3f(0, 0, 0), SbVec3f(0, 0, -L)};
  co->point.setValues(0, 6, pts);
  sep->addChild(co);
  auto* ls = new SoLineSet;
  const int32_t nv[3] = {2, 2, 2};
  ls->numVertices.setValues(0, 3, nv);
  sep->addChild(ls);
  for (const Label& l : labels) {
    auto* lsep = new SoSeparator;
    auto* lm = new SoMaterial;
    lm->diffuseColor = l.color;
    auto* lx = new SoTransform;
    lx->translation = l.pos;
    auto* t = new SoText2;
    t->string = l.text;
    lsep->addChild(lm);
    lsep->addChild(lx);
    lsep->addChild(t);
    sep->addChild(lsep);
  }
}

// ---------------------------------------------------------------- squares

namespace {
// the four corners of a square of edge e from its corner (a, b), at depth z of its slice:
// a voxel's square covers the texel of its voxel (a sub-voxel: its share of that texel)
void SquareCorners(SbVec3f* v, float a, float b, float e, float z) {
  // The corners run counterclockwise as seen from +z, in agreement with the normal (0, 0, 1) that
  // FillFaceSet sets.
  v[0].setValue(a, b, z);
  v[1].setValue(a + e, b, z);
  v[2].setValue(a + e, b + e, z);
  v[3].setValue(a, b + e, z);
}
// fills a slice's face set with one square per entry: (in-plane corner a, b, axis
// coordinate, edge)
struct Square {
  float a, b, axis, size;
  taVector3f ijk;            // voxel-index coordinates
  const Voxel* vx = nullptr; // the unit voxel it shows (none for atlas squares)
};
// the slices a walk fills: up to the first slice with squares but no face set to hold them
int FilledSlices(const std::vector<std::vector<Square>>& sq, const std::vector<SoIndexedFaceSet*>& fs,
                 const std::vector<SoVertexProperty*>& vp) {
  // If slice 4 is the first with squares but no face set, this gives 4 and only slices 0 to 3 are
  // filled. Empty slices without a face set do not stop the walk.
  int s = 0;
  for (; s < (int)sq.size(); ++s)
    if (!sq[s].empty() && (!fs[s] || !vp[s])) break;
  return s;
}
// The callers size their tables with this count and then walk the same slices, so the running
// index e ends exactly at the table's last frame.
int SquareCount(const std::vector<std::vector<Square>>& sq, int slices) {
  int n = 0;
  for (int s = 0; s < slices; ++s) n += (int)sq[s].size();
  return n;
}
// Writes n squares as 4n vertices and 5n coordinate indexes: two squares give 0 1 2 3 -1 4 5 6 7
// -1. Colour k belongs to square k, and UpdateUnitValues_blocks depends on this when it overwrites
// the colours alone.
void FillFaceSet(SoIndexedFaceSet* fs, SoVertexProperty* vp, const std::vector<Square>& sq, int s, uint32_t color) {
  fs->vertexProperty = vp;
  vp->normalBinding = SoVertexProperty::OVERALL;
  vp->normal.setValue(SbVec3f(0, 0, 1));
  vp->materialBinding = SoVertexProperty::PER_FACE_INDEXED;
  const int n = (int)sq.size();
  // The sizes have to be set before startEditing, whose pointers address the storage of the fields
  // as they are then.
  vp->vertex.setNum(4 * n);
  vp->orderedRGBA.setNum(n);
  fs->coordIndex.setNum(5 * n);
  fs->materialIndex.setNum(n);
  fs->normalIndex.setNum(n);
  SbVec3f* v = vp->vertex.startEditing();
  uint32_t* c = vp->orderedRGBA.startEditing();
  int32_t* ci = fs->coordIndex.startEditing();
  int32_t* mi = fs->materialIndex.startEditing();
  int32_t* ni = fs->normalIndex.startEditing();
  for (int k = 0; k < n; ++k) {
    // The fraction of the axis coordinate becomes the depth in front of the quad: 12.7 in slice 12
    // gives 0.7 + 0.05 = 0.75. The added 0.05 keeps a square with a whole coordinate from lying in
    // the quad's own plane and flickering with it.
    SquareCorners(v + 4 * k, sq[k].a, sq[k].b, sq[k].size, sq[k].axis - s + 0.05f);
    c[k] = color;
    for (int q = 0; q < 4; ++q) ci[5 * k + q] = 4 * k + q;
    ci[5 * k + 4] = -1;
    mi[k] = k;
    ni[k] = 0;
  }
  vp->vertex.finishEditing();
  vp->orderedRGBA.finishEditing();
  fs->coordIndex.finishEditing();
  fs->materialIndex.finishEditing();
  fs->normalIndex.finishEditing();
}
// the in-plane position of voxel ijk on its slice, whose quad is centred on 0
void InPlane(int plane, const taVector3f& ijk, const taVector3i& d, float& a, float& b) {
  // Index 0 falls on the quad's left or lower edge: in a volume 91 voxels wide, x = 30 gives 30 -
  // 45.5 = -15.5.
  if (plane == BrainView::SAGITTAL) {
    a = ijk.y - d.y / 2.0f, b = ijk.z - d.z / 2.0f;
  } else if (plane == BrainView::CORONAL) {
    a = ijk.x - d.x / 2.0f, b = ijk.z - d.z / 2.0f;
  } else {
    a = ijk.x - d.x / 2.0f, b = ijk.y - d.y / 2.0f;
  }
}
}  // namespace

// Works in two passes: the first walks the units, numbers their rows and sorts the voxels into
// slices; the second writes each slice's squares and the two voxel tables. The sizes of the tables
// are known only after the first pass.
void BrainVolumeView::CreateFaceSets() {
  BrainView* bv = getBrainView();
  T3BrainNode* node = node_so();
  Network* nt = net();
  // Cleared before the early return, so that the tables name no voxels when nothing can be built.
  ClearUnitVoxels();
  if (!bv || !node || !nt || !brain_data) return;
  unit_rows.clear();
  row_units_.clear();
  // Marks which build of the network the unit pointers gathered below belong to. The methods that
  // use the rows later compare against it first.
  rows_gen_ = nt->struct_gen;
  const int plane = bv->view_plane;
  // Limited both by the view and by the face sets that exist; the lower bound of 0 keeps a
  // negative count from reaching the vector sizes.
  const int slices = std::max(0, std::min(bv->MaxSlices(), (int)node->unit_face_sets.size()));
  slice_squares_.assign(slices, {});
  std::vector<std::vector<Square>> sq(slices);
  int r = 0;
  for (int li = 0; li < nt->layers.leaves; ++li) {
    Layer* lay = nt->layers.Leaf(li);
    if (!LayerShown(lay)) continue;
    for (int ui = 0; ui < lay->units.leaves; ++ui) {
      Unit* u = lay->units.Leaf(ui);
      if (!UnitHasVoxels(u)) continue;
      // The row is given before the voxels are looked at, so a unit with no voxel inside the
      // volume still has one. AllocUnitViewData counts units in the same way.
      unit_rows.emplace(u, r);
      row_units_.push_back(u);
      for (int vi = 0; vi < u->voxels->size; ++vi) {
        const Voxel* vx = u->voxels->FastEl(vi);
        if (vx->size == 0.0f) continue;
        const taVector3f ijk = brain_data->WorldToIndex(vx->coord);
        const float axis = AxisCoord(plane, ijk);
        const int s = (int)axis;
        if (s < 0 || s >= slices) continue;
        Square q;
        InPlane(plane, ijk, bv->brain_dimensions, q.a, q.b);
        q.axis = axis;
        q.size = vx->size;
        q.ijk = ijk;
        q.vx = vx;
        sq[s].push_back(q);
        // Pushed in step with sq, so that entry k of both lists describes the same square.
        slice_squares_[s].push_back({u, r, axis});
      }
      ++r;
    }
  }
  const uint32_t red = T3Misc::makePackedRGBA(1.0f, 0.0f, 0.0f, 0.5f);
  const int filled = FilledSlices(sq, node->unit_face_sets, node->unit_vertex_props);
  const int n = SquareCount(sq, filled);
  unit_slice_voxels.SetGeom(2, 2, n);
  voxel_coords.SetGeom(2, 4, n);
  int e = 0;
  for (int s = 0; s < filled; ++s) {
    if (sq[s].empty()) continue;
    // the voxels a slice met last come first
    std::reverse(sq[s].begin(), sq[s].end());
    // Reversed together with sq: the colour update takes the row of square k from entry k of this
    // list.
    std::reverse(slice_squares_[s].begin(), slice_squares_[s].end());
    // The red is a placeholder until UpdateUnitValues_blocks writes the units' own colours.
    FillFaceSet(node->unit_face_sets[s], node->unit_vertex_props[s], sq[s], s, red);
    for (const Square& q : sq[s]) {
      taBase* vx = const_cast<Voxel*>(q.vx);
      // Both tables use the same frame e for a square, so a frame number found in one can be used
      // in the other.
      unit_slice_voxels.FastEl2d(0, e) = Variant(s);
      unit_slice_voxels.FastEl2d(1, e) = Variant(vx);
      voxel_coords.FastEl2d(0, e) = Variant(vx);
      voxel_coords.FastEl2d(1, e) = Variant(q.ijk.x);
      voxel_coords.FastEl2d(2, e) = Variant(q.ijk.y);
      voxel_coords.FastEl2d(3, e) = Variant(q.ijk.z);
      ++e;
    }
  }
}

void BrainVolumeView::CreateAtlasFaceSets(const taString& regexp, const QColor& color) {
  BrainView* bv = getBrainView();
  T3BrainNode* node = node_so();
  Network* nt = net();
  // Emptied before the checks, so that a call which draws nothing also reports no atlas voxels.
  atlas_slice_voxels.SetGeom(2, 4, 0);
  if (!bv || !node || !nt || !nt->brain_atlas.ptr() || !brain_data) return;
  BrainAtlas* atlas = nt->brain_atlas->Atlas();
  if (!atlas) return;
  const int plane = bv->view_plane;
  const int slices = std::max(0, std::min(bv->MaxSlices(), (int)node->atlas_face_sets.size()));
  std::vector<std::vector<Square>> sq(slices);
  for (const taVector3f& w : atlas->VoxelCoordinates(QString::fromStdString(regexp.str()))) {
    // The atlas gives world coordinates; converting them with the brain volume's own transform
    // puts the squares on the grid of the drawn slices.
    const taVector3f ijk = brain_data->WorldToIndex(w);
    const int s = (int)AxisCoord(plane, ijk);
    if (s < 0 || s >= slices) continue;
    Square q;
    InPlane(plane, ijk, bv->brain_dimensions, q.a, q.b);
    q.axis = AxisCoord(plane, ijk);
    // An atlas voxel covers one whole texel, whereas a unit's voxel brings its own size.
    q.size = 1.0f;
    q.ijk = ijk;
    sq[s].push_back(q);
  }
  const uint32_t packed = T3Misc::makePackedRGBA((float)color.redF(), (float)color.greenF(), (float)color.blueF(), 0.8f);
  const int filled = FilledSlices(sq, node->atlas_face_sets, node->atlas_vertex_props);
  atlas_slice_voxels.SetGeom(2, 4, SquareCount(sq, filled));
  int e = 0;
  for (int s = 0; s < filled; ++s) {
    if (sq[s].empty()) continue;
    std::reverse(sq[s].begin(), sq[s].end());
    FillFaceSet(node->atlas_face_sets[s], node->atlas_vertex_props[s], sq[s], s, packed);
    for (const Square& q : sq[s]) {
      atlas_slice_voxels.FastEl2d(0, e) = (float)s;
      atlas_slice_voxels.FastEl2d(1, e) = q.ijk.x;
      atlas_slice_voxels.FastEl2d(2, e) = q.ijk.y;
      atlas_slice_voxels.FastEl2d(3, e) = q.ijk.z;
      ++e;
    }
  }
}

void BrainVolumeView::Render_impl_blocks() {
  BrainView* bv = getBrainView();
  Network* nt = net();
  atlas_slice_voxels.SetGeom(2, 4, 0);   // none drawn unless the atlas is shown
  if (!bv || !nt) return;
  if (bv->show_atlas && nt->brain_atlas.ptr()) {
    if (BrainAtlas* atlas = nt->brain_atlas->Atlas()) {
      // the lowest matching index lends its colour, so every render looks the same
      const QSet<int> idx = BrainAtlasUtils::Indexes(*atlas, QString::fromStdString(bv->brain_area_regexp.str()));
      QColor col("#ffffff");
      if (!idx.isEmpty()) {
        // A QSet has no fixed order, so its first element could differ from run to run. For
        // matches 12, 3 and 7 the colour of label 3 is taken.
        const int lowest = *std::min_element(idx.begin(), idx.end());
        for (const BrainAtlasLabel& l : atlas->Labels(".*"))
          if ((int)l.Index() == lowest) col = l.Color();
      }
      CreateAtlasFaceSets(bv->brain_area_regexp, col);
    }
  }
  CreateFaceSets();
  // the addresses belong to the units the squares were just made from
  UpdateUnitViewBases(bv->unit_src.ptr());
  // This comes last because it ends by colouring the squares, which needs the rows that
  // CreateFaceSets has just made.
  UpdateSlices();
}

void BrainVolumeView::UpdateSlices() {
  BrainView* bv = getBrainView();
  T3BrainNode* node = node_so();
  if (!bv || !node) return;
  const float T = bv->SliceTransparencyDrawn();
  const int slices = std::min(bv->MaxSlices(), (int)node->slice_materials.size());
  for (int s = 0; s < slices && s < (int)slice_squares_.size(); ++s) {
    if (slice_squares_[s].empty() || !node->slice_materials[s]) continue;
    // The range counts slices from 1 and s from 0: with slice_start 5 and slice_end 10, s from 4
    // to 9 is shown and the others become fully transparent.
    const bool out = s < bv->slice_start - 1 || s > bv->slice_end - 1;
    node->slice_materials[s]->transparency = out ? 1.0f : T;
  }
  UpdateUnitValues_blocks();
}

// ---------------------------------------------------------------- values

void BrainVolumeView::AllocUnitViewData() {
  BrainView* bv = getBrainView();
  Network* nt = net();
  if (!bv || !nt) return;
  int U = 0;
  for (int li = 0; li < nt->layers.leaves; ++li) {
    Layer* lay = nt->layers.Leaf(li);
    if (!LayerShown(lay)) continue;
    // The test's result adds 0 or 1, so U is the number of rows CreateFaceSets gives out for the
    // same network.
    for (int ui = 0; ui < lay->units.leaves; ++ui) U += UnitHasVoxels(lay->units.Leaf(ui));
  }
  if (U == 0) return;
  // There is at least one column even when the view lists no variables.
  const int M = std::max(1, bv->membs.size);
  // The storage is kept while its shape still fits. Old addresses may remain in it, which is why
  // UpdateUnitViewBases clears it next.
  if (uvd_bases.dims() != 2 || uvd_bases.dim(0) != U || uvd_bases.dim(1) != M) uvd_bases.SetGeom(2, U, M);
}

void BrainVolumeView::UpdateUnitViewBases(Unit* /*src_u*/) {
  BrainView* bv = getBrainView();
  Network* nt = net();
  if (!bv || !nt) return;
  // rows made before the network was rebuilt name units that may be gone
  if (nt->struct_gen != rows_gen_) DropUnits();
  AllocUnitViewData();
  if (uvd_bases.dims() != 2) return;
  // Null marks an entry without an address. Columns and rows that the loops below pass over must
  // read as null and not as an earlier unit's address.
  uvd_bases.InitVals(nullptr);
  const int U = uvd_bases.dim(0);
  for (int q = 0; q < bv->membs.size && q < uvd_bases.dim(1); ++q) {
    MemberDef* md = bv->membs.FastEl(q);
    if (md->name.contains(".")) continue;   // connection, bias and sub-member variables: no address
    // Bounded by both counts, because the matrix is sized from the network as it is now and the
    // rows come from the last CreateFaceSets.
    for (int row = 0; row < (int)row_units_.size() && row < U; ++row) uvd_bases.FastEl2d(row, q) = md->GetOff(row_units_[row]);
  }
}

// Follows the address stored for the unit's row and the shown variable. When no value can be
// given, the result is the scale's reference value. base is set to null if the rows are outdated
// or the lookup fails, but keeps what the caller passed if there is no view or no variable is
// selected.
float BrainVolumeView::GetUnitDisplayVal(Unit* u, void*& base) {
  BrainView* bv = getBrainView();
  const float ref = bv ? bv->scaleRefValue() : 0.0f;
  if (!bv || bv->unit_disp_idx < 0) return ref;
  Network* nt = net();
  if (!nt || nt->struct_gen != rows_gen_) {   // rows of a network since rebuilt: no values
    base = nullptr;
    return ref;
  }
  auto row = unit_rows.find(u);
  // a unit without a row has no value (never the value of another unit's row)
  // (the view's index and value-type flag are members a script can set: the value is read
  // as the type of the member whose addresses the column holds, never past them)
  const MemberDef* md = bv->membs.SafeEl(bv->unit_disp_idx);
  if (row == unit_rows.end() || uvd_bases.dims() != 2 || row->second >= uvd_bases.dim(0) || !md || !md->type ||
      bv->unit_disp_idx >= uvd_bases.dim(1)) {
    base = nullptr;
    return ref;
  }
  base = uvd_bases.FastEl2d(row->second, bv->unit_disp_idx);
  // A null address is normal here: variables with a dot in their name never get one.
  if (!base) return ref;
  // The member's declared type decides how the bytes are read. A member of any other kind gives 0,
  // with base still holding its address.
  switch (md->type->kind) {
    case TypeDef::TK_FLOAT: return *static_cast<float*>(base);
    case TypeDef::TK_DOUBLE: return (float)*static_cast<double*>(base);
    case TypeDef::TK_INT: return (float)*static_cast<int*>(base);
    default: return 0.0f;
  }
}

void BrainVolumeView::UpdateUnitValues_blocks() {
  BrainView* bv = getBrainView();
  T3BrainNode* node = node_so();
  Network* nt = net();
  if (!bv || !node || !nt) return;
  if (nt->struct_gen != rows_gen_) {
    // the network was rebuilt since the squares were made: its units may be gone
    DropUnits();
    bv->ScheduleRender(true);
    return;
  }
  // each unit's colour once (the value at alpha 1 - (1 - |sc_val|) unit_trans), then its squares
  const float unit_trans = bv->view_params.unit_trans;
  row_colors_.resize(row_units_.size());
  for (std::size_t r = 0; r < row_units_.size(); ++r) {
    float val = 0.0f, sc_val = 0.0f;
    T3Color col;
    bv->GetUnitDisplayVals(this, row_units_[r], val, col, sc_val);
    // Values near the middle of the scale fade and the extremes stay solid. With unit_trans 0.6, a
    // scaled value of 0 gives alpha 0.4, -0.5 gives 0.7, and 1 or -1 gives 1.
    row_colors_[r] = T3Misc::makePackedRGBA(col[0], col[1], col[2], 1.0f - (1.0f - std::fabs(sc_val)) * unit_trans);
  }
  const int slices = std::min((int)slice_squares_.size(), (int)node->unit_vertex_props.size());
  for (int s = 0; s < slices; ++s) {
    const std::vector<SliceSquare>& sq = slice_squares_[s];
    SoVertexProperty* vp = node->unit_vertex_props[s];
    // The loop below writes one colour per entry of sq, so a colour field of another length is
    // skipped instead of being written past its end.
    if (sq.empty() || !vp || vp->orderedRGBA.getNum() != (int)sq.size()) continue;
    // the squares of a slice outside the shown range are hidden with it (slice s is slice
    // number s + 1 of the range)
    const bool hide = s < bv->slice_start - 1 || s > bv->slice_end - 1;
    uint32_t* c = vp->orderedRGBA.startEditing();
    // Alpha is the lowest byte of the packed colour, so the mask makes a square invisible and
    // keeps its red, green and blue: 0xff000080 becomes 0xff000000.
    for (std::size_t k = 0; k < sq.size(); ++k) c[k] = hide ? row_colors_[sq[k].row] & 0xffffff00u : row_colors_[sq[k].row];
    vp->orderedRGBA.finishEditing();
  }
}

TA_TYPE_REG(BrainVolumeView, T3DataViewPar, "the brain volume, its slices and the squares of units and atlas labels", "CAT_Display") {
  // These are memory addresses that mean nothing outside the running process, so they are kept out
  // of saved files and copies.
  reg.Member(&BrainVolumeView::uvd_bases, "uvd_bases", "NO_SAVE NO_COPY READ_ONLY HIDDEN", "make sure we have correct space in uvd storage");
  reg.Member(&BrainVolumeView::cur_disp_vals, "cur_disp_vals", "NO_SAVE NO_COPY READ_ONLY HIDDEN",
             "current display values to render --- extract from units and then use this to render to volume");
  reg.Method(&BrainVolumeView::BuildAll, "BuildAll", "", "makes the volume view again");
  reg.Method(&BrainVolumeView::net, "net", "", "the network");
  reg.Method(&BrainVolumeView::getBrainView, "getBrainView", "", "the brain view this volume belongs to");
  reg.Method(&BrainVolumeView::AllocUnitViewData, "AllocUnitViewData", "", "sizes the value addresses for the mapped units");
  reg.Method(&BrainVolumeView::InitDisplay, "InitDisplay", "", "takes the value addresses again");
  reg.Method(&BrainVolumeView::UpdateUnitViewBases, "UpdateUnitViewBases", "", "src_u only used for s./r. values", {"src_u"});
  reg.Method(&BrainVolumeView::UpdateUnitValues, "UpdateUnitValues", "", "*only* updates unit values");
  reg.Method(&BrainVolumeView::UpdateUnitValues_blocks, "UpdateUnitValues_blocks", "", "*only* updates unit values: optimized blocks mode");
  reg.Member(&BrainVolumeView::atlas_slice_voxels, "atlas_slice_voxels", "NO_SAVE NO_COPY READ_ONLY",
             "atlas voxels drawn as squares: one frame per square, slice by slice (the voxels met last first): its slice, then its voxel-index coordinates i, j, k");
  reg.Member(&BrainVolumeView::unit_slice_voxels, "unit_slice_voxels", "NO_SAVE NO_COPY READ_ONLY",
             "unit voxels per slice: one frame per square, in drawing order: its slice, then the Voxel it shows");
  reg.Member(&BrainVolumeView::voxel_coords, "voxel_coords", "NO_SAVE NO_COPY READ_ONLY",
             "placement of each unit voxel: one frame per square, as in unit_slice_voxels: the Voxel, then its voxel-index coordinates i, j, k");
  // base is handed back through a reference, which is why this method is registered with
  // RegRefMethod and not with reg.Method like those above.
  RegRefMethod(reg, &BrainVolumeView::GetUnitDisplayVal, "GetUnitDisplayVal", "",
             "the value of the shown variable in unit u; base takes the address it was read from", {"u", "base"});
  RegRefMethod(reg, &BrainVolumeView::UpdateAutoScale, "UpdateAutoScale", "", "update autoscale values", {"updated"});
}
