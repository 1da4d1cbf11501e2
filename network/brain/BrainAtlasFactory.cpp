/*
 * Picks the atlas class by suffix; case counts, so "A.XML" gives null.
 */
#include "BrainAtlasFactory.h"

#include "FSLBrainAtlas.h"

BrainAtlas* BrainAtlasFactory::CreateInstance(const QString& file_name) {
  if (file_name.endsWith(".xml", Qt::CaseSensitive)) return new FSLBrainAtlas(file_name);
  return nullptr;
}
