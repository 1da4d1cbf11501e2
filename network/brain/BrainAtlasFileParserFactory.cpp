/*
 * Picks the parser by suffix without opening the file; "A.XML" gives null.
 */
#include "BrainAtlasFileParserFactory.h"

#include "FSLBrainAtlasFileParser.h"

BrainAtlasFileParser* BrainAtlasFileParserFactory::CreateInstance(const QString& file_name) {
  if (file_name.endsWith(".xml", Qt::CaseSensitive)) return new FSLBrainAtlasFileParser(file_name);
  return nullptr;
}
