#pragma once
// BrainAtlasFileComposerFactory: a composer for names ending in ".xml"; null otherwise.

#include <QString>

class BrainAtlasFileComposer;

class BrainAtlasFileComposerFactory {
 public:
  static BrainAtlasFileComposer* CreateInstance(const QString& file_name);
};
