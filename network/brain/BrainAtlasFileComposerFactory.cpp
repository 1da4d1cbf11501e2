/*
 * Picks the composer by the output name's suffix alone; case counts, so "A.XML" gives null.
 */
#include "BrainAtlasFileComposerFactory.h"

#include "FSLBrainAtlasFileComposer.h"

BrainAtlasFileComposer* BrainAtlasFileComposerFactory::CreateInstance(const QString& file_name) {
  if (file_name.endsWith(".xml", Qt::CaseSensitive)) return new FSLBrainAtlasFileComposer(file_name);
  return nullptr;
}
