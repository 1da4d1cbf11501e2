/*
 * Holds an FSL atlas in memory: the constructor takes the header and labels from the parser, while
 * the reader of the label volume is created on demand. Volume caches that reader, and both
 * CheckVolume and the voxel queries go through it. A voxel query turns regexps into label indexes,
 * scans the volume once for all of them and converts the hits to world positions. Save hands the
 * current labels, including those replaced through SetLabels, to a composer.
 */
#include "FSLBrainAtlas.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegExp>
#include <algorithm>
#include <climits>
#include <map>
#include <unordered_map>
#include <vector>

#include "FSLBrainAtlasFileComposer.h"
#include "FSLBrainAtlasFileParser.h"
#include "NiftiReader.h"

FSLBrainAtlas::FSLBrainAtlas(const QString& file_name) {
  FSLBrainAtlasFileParser parser(file_name);
  loaded = parser.Parsed();
  const BrainAtlasInfo info = parser.ParseHeader();
  name = info.name;
  atlas_filename = info.atlas_filename;
  description = info.description;
  image_filename = info.image_filename;
  labels = parser.ParseLabels();
  image_refs = parser.ImageRefs();
  image_refused = parser.ImageRefused();
}

bool FSLBrainAtlas::CheckVolume(QString& why) const {
  why.clear();
  // why stays empty in this case, so a caller can get false without a reason.
  if (image_refused) return false;
  if (image_filename.isEmpty()) {
    if (image_refs.isEmpty()) {
      why = "its header names no label volume (no <imagefile> element)";
    } else {
      QStringList shown;
      // At most three names are quoted, each cut to 80 characters, to keep the message short
      // whatever the header holds.
      for (const QString& r : image_refs.mid(0, 3)) shown << "\"" + (r.size() > 80 ? r.left(80) + "..." : r) + "\"";
      why = "no label volume it names (" + shown.join(", ") + (image_refs.size() > 3 ? ", ..." : "") +
            ") carries the resolution suffix \"1mm\" that marks the 1 mm volume an atlas reads";
    }
    return false;
  }
  const NiftiReader* rd = Volume(false);
  if (rd && rd->IsValid()) return true;
  why = "its label volume " + image_filename + " is refused: " +
        (rd ? QString::fromStdString(rd->Refusal().str()) : QString("it cannot be read"));
  return false;
}

FSLBrainAtlas::~FSLBrainAtlas() = default;

QList<BrainAtlasLabel> FSLBrainAtlas::Labels(const QString& regexp) const {
  QList<BrainAtlasLabel> out;
  QRegExp re(regexp, Qt::CaseSensitive, QRegExp::RegExp);
  if (!re.isValid()) return out;
  for (const BrainAtlasLabel& l : labels)
    if (re.indexIn(l.Text()) >= 0) out.append(l);
  return out;
}

// The cache owns the returned reader, and a later call that finds the file changed replaces it, so
// do not keep the pointer across calls. report has an effect only when a new reader is built.
const NiftiReader* FSLBrainAtlas::Volume(bool report) const {
  if (image_filename.isEmpty()) return nullptr;
  QFileInfo fi(image_filename);
  // -1 stands for a missing file, so the file's later appearance changes the cache key and forces
  // a new read.
  const qint64 size = fi.exists() ? fi.size() : -1;
  const qint64 mtime = fi.exists() ? fi.lastModified().toMSecsSinceEpoch() : -1;
  // A reader that turned out invalid is cached as well; it is not retried until the path, size or
  // modification time changes.
  if (volume && volume_path == image_filename && volume_size == size && volume_mtime == mtime)
    return volume.get();
  // read only from inside the atlas folder, checked again now that the files are opened
  const QString folder = QFileInfo(atlas_filename).absolutePath();
  volume = std::make_shared<NiftiReader>(image_filename.toStdString(), folder.toStdString(), report);
  volume_path = image_filename;
  volume_size = size;
  volume_mtime = mtime;
  return volume.get();
}

QList<taVector3f> FSLBrainAtlas::VoxelCoordinates(const QString& regexp) const {
  QList<taVector3f> out;
  const std::vector<std::vector<Position>> p = VoxelPositions(QStringList{regexp});
  out.reserve(int(p[0].size()));
  for (const Position& v : p[0]) out.append(taVector3f(v.x, v.y, v.z));
  return out;
}

std::vector<std::vector<FSLBrainAtlas::Position>> FSLBrainAtlas::VoxelPositions(const QStringList& regexps) const {
  const int na = int(regexps.size());
  // Sized up front so that the early returns also give one list per regexp; VoxelCoordinates
  // relies on this when it takes p[0].
  std::vector<std::vector<Position>> out(na);
  // label indexes compared as 64-bit numbers against the volume's own values, so an index
  // above 32767 is found in a wide volume and never aliases a negative 16-bit value
  std::vector<std::vector<std::int64_t>> want(na);
  std::int64_t lo = INT64_MAX, hi = INT64_MIN;
  for (int a = 0; a < na; ++a) {
    for (const BrainAtlasLabel& l : Labels(regexps[a])) {
      const std::int64_t v = std::int64_t(l.Index());
      want[a].push_back(v);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // lo still exceeds hi only when no label was selected, and then the volume need not be opened.
  if (lo > hi) return out;
  const NiftiReader* rd = Volume();
  if (!rd || !rd->IsValid()) return out;

  // value -> slot of the areas that select it; most values select one area, so a slot is
  // an area number and values shared by several areas get slots past na
  std::vector<std::vector<int>> shared;   // slot - na -> its areas
  // With two areas, a value selected by both gets slot 2, held in shared[0]; another value with
  // the same pair reuses that slot.
  auto slot_of = [&](std::vector<int>& areas) -> int {
    if (areas.size() == 1) return areas[0];
    for (std::size_t s = 0; s < shared.size(); ++s)
      if (shared[s] == areas) return na + int(s);
    shared.push_back(areas);
    return na + int(shared.size() - 1);
  };
  std::map<std::int64_t, std::vector<int>> areas_of;
  for (int a = 0; a < na; ++a)
    for (std::int64_t v : want[a]) {
      auto& l = areas_of[v];
      // Areas are visited in ascending order, so checking back() is enough to drop an index
      // repeated within one area, and equal sets compare equal in slot_of.
      if (l.empty() || l.back() != a) l.push_back(a);
    }
  // the scan only records (voxel, slot) of hits, so it stays a tight loop; a table over the
  // selected index range when it is small (atlas indexes are), else a map
  std::vector<std::size_t> hit_voxel;
  std::vector<int> hit_slot;
  constexpr std::uint64_t kMaxTable = std::uint64_t(1) << 20;
  // Both bounds come from unsigned int indexes, so the 64-bit difference cannot overflow. For
  // indexes 3 and 7 the table has 5 entries, and a voxel of value 5 finds -1 and is passed over.
  if (std::uint64_t(hi - lo) < kMaxTable) {
    std::vector<int> table(std::size_t(hi - lo) + 1, -1);
    for (auto& [v, areas] : areas_of) table[std::size_t(v - lo)] = slot_of(areas);
    const int* tb = table.data();
    rd->ForEachValueInRange(lo, hi, [&](std::size_t i, std::int64_t v) {
      // This lookup has no bounds check: it relies on the scan passing only values from lo to hi.
      const int slot = tb[std::size_t(v - lo)];
      if (slot >= 0) {
        hit_voxel.push_back(i);
        hit_slot.push_back(slot);
      }
    });
  } else {
    std::unordered_map<std::int64_t, int> table;
    for (auto& [v, areas] : areas_of) table[v] = slot_of(areas);
    rd->ForEachValueInRange(lo, hi, [&](std::size_t i, std::int64_t v) {
      auto it = table.find(v);
      if (it != table.end()) {
        hit_voxel.push_back(i);
        hit_slot.push_back(it->second);
      }
    });
  }
  std::vector<std::vector<std::size_t>> hits(na);
  for (std::size_t h = 0; h < hit_voxel.size(); ++h) {
    const int slot = hit_slot[h];
    if (slot < na) hits[slot].push_back(hit_voxel[h]);
    else for (int a : shared[slot - na]) hits[a].push_back(hit_voxel[h]);
  }

  const taVector3i dims = rd->Dimensions();
  const std::size_t nx = dims.x, nxy = std::size_t(dims.x) * dims.y;
  for (int a = 0; a < na; ++a) {
    std::vector<Position>& o = out[a];
    o.reserve(hits[a].size());
    for (std::size_t i : hits[a]) {
      float w[3];
      // Splits the linear voxel number with x running fastest: for dimensions 4, 3, 2, voxel 17
      // gives x = 17 % 4 = 1, y = 4 % 3 = 1 and z = 17 / 12 = 1.
      rd->IndexToWorld(float(i % nx), float((i / nx) % dims.y), float(i / nxy), w);
      o.push_back({w[0], w[1], w[2]});
    }
  }
  return out;
}

void FSLBrainAtlas::SetLabels(const QList<BrainAtlasLabel>& l) {
  // An empty list is ignored, so the labels cannot be cleared this way.
  if (!l.isEmpty()) labels = l;
}

bool FSLBrainAtlas::Save(const QString& file_name) {
  FSLBrainAtlasFileComposer composer(file_name);
  BrainAtlasInfo info;
  info.name = name;
  info.description = description;
  info.atlas_filename = atlas_filename;
  // Only the file name is passed on, behind a slash: "/data/atlas/vol.nii.gz" becomes
  // "/vol.nii.gz". The atlas's own image_filename keeps its full path.
  info.image_filename = "/" + QFileInfo(image_filename).fileName();
  composer.ComposeHeader(info);
  composer.ComposeLabels(labels);
  return composer.Save();
}
