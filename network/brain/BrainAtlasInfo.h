#pragma once
// BrainAtlasInfo: the header of an atlas file: its name, description, the atlas file's own
// path and the absolute path of its label volume.

#include <QString>

struct BrainAtlasInfo {
  QString name;
  QString description;
  QString atlas_filename;
  QString image_filename;
};
