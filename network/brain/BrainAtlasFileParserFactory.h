#pragma once
// BrainAtlasFileParserFactory: a parser for names ending in ".xml"; null otherwise.

#include <QString>

class BrainAtlasFileParser;

class BrainAtlasFileParserFactory {
 public:
  static BrainAtlasFileParser* CreateInstance(const QString& file_name);
};
