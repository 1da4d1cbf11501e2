#pragma once
// BrainAtlasFactory: makes the atlas kind a file name calls for (".xml": FSL); null otherwise.
// The caller owns the result.

#include <QString>

class BrainAtlas;

class BrainAtlasFactory {
 public:
  static BrainAtlas* CreateInstance(const QString& file_name);
};
