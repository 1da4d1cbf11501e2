#pragma once
// FSLBrainAtlas: a brain atlas read from an FSL-layout XML file, owning its labels by value.
// The label volume is read once and kept until its file changes (path, size or time), so
// repeated voxel queries cost one scan each, not one file read each; several selections
// asked together share one scan.

#include <QStringList>
#include <memory>

#include "BrainAtlas.h"

class NiftiReader;

class FSLBrainAtlas : public BrainAtlas {
 public:
  explicit FSLBrainAtlas(const QString& file_name);
  ~FSLBrainAtlas() override;

  QString Name() const override { return name; }
  QString AtlasFilename() const override { return atlas_filename; }
  QString Description() const override { return description; }
  QString ImageFilename() const override { return image_filename; }
  QList<BrainAtlasLabel> Labels(const QString& regexp) const override;
  QList<taVector3f> VoxelCoordinates(const QString& regexp) const override;
  // one scan of the label volume for all selections
  std::vector<std::vector<Position>> VoxelPositions(const QStringList& regexps) const override;
  void SetLabels(const QList<BrainAtlasLabel>& l) override;
  bool Save(const QString& file_name) override;
  // false when the file could not be opened or parsed (the atlas is then empty)
  bool Loaded() const { return loaded; }
  // true when the label volume reads; else false, and why ("" when the reason was reported as
  // the file was read: a reference refused for where it leads)
  bool CheckVolume(QString& why) const;

 private:
  QString name;
  QString atlas_filename;
  QString description;
  QString image_filename;
  QList<BrainAtlasLabel> labels;
  bool loaded = false;
  QStringList image_refs;      // the header's label volume references
  bool image_refused = false;  // the one taken was refused (and reported)

  // the label volume and what identified its file when it was read
  mutable std::shared_ptr<NiftiReader> volume;
  mutable QString volume_path;
  mutable qint64 volume_size = -1;
  mutable qint64 volume_mtime = -1;
  // the label volume, read when its file changed; a refusal is warned about when report is set
  const NiftiReader* Volume(bool report = true) const;
};
