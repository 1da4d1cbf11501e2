#include "FSLBrainAtlas.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegExp>
#include <unordered_set>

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

const NiftiReader* FSLBrainAtlas::Volume() const {
  if (image_filename.isEmpty()) return nullptr;
  QFileInfo fi(image_filename);
  const qint64 size = fi.exists() ? fi.size() : -1;
  const qint64 mtime = fi.exists() ? fi.lastModified().toMSecsSinceEpoch() : -1;
  if (volume && volume_path == image_filename && volume_size == size && volume_mtime == mtime)
    return volume.get();
  volume = std::make_shared<NiftiReader>(image_filename.toStdString());
  volume_path = image_filename;
  volume_size = size;
  volume_mtime = mtime;
  return volume.get();
}

QList<taVector3f> FSLBrainAtlas::VoxelCoordinates(const QString& regexp) const {
  QList<taVector3f> out;
  const QList<BrainAtlasLabel> sel = Labels(regexp);
  if (sel.isEmpty()) return out;
  // indexes compared as 64-bit numbers against the volume's own values, so an index above
  // 32767 is found in a wide volume and never aliases a negative 16-bit value
  std::unordered_set<std::int64_t> want;
  for (const BrainAtlasLabel& l : sel) want.insert(std::int64_t(l.Index()));
  const NiftiReader* rd = Volume();
  if (!rd || !rd->IsValid()) return out;
  const taVector3i dims = rd->Dimensions();
  const std::size_t nx = dims.x, nxy = std::size_t(dims.x) * dims.y;
  std::vector<std::size_t> hits;
  if (want.size() == 1) {
    const std::int64_t w = *want.begin();
    rd->ForEachValue([&](std::size_t i, std::int64_t v) { if (v == w) hits.push_back(i); });
  } else {
    rd->ForEachValue([&](std::size_t i, std::int64_t v) { if (want.count(v)) hits.push_back(i); });
  }
  out.reserve(int(hits.size()));
  for (std::size_t i : hits) {
    const float x = float(i % nx), y = float((i / nx) % dims.y), z = float(i / nxy);
    out.append(rd->IndexToWorld(taVector3f(x, y, z)));
  }
  return out;
}

void FSLBrainAtlas::SetLabels(const QList<BrainAtlasLabel>& l) {
  if (!l.isEmpty()) labels = l;
}

bool FSLBrainAtlas::Save(const QString& file_name) {
  FSLBrainAtlasFileComposer composer(file_name);
  BrainAtlasInfo info;
  info.name = name;
  info.description = description;
  info.atlas_filename = atlas_filename;
  info.image_filename = "/" + QFileInfo(image_filename).fileName();
  composer.ComposeHeader(info);
  composer.ComposeLabels(labels);
  return composer.Save();
}
