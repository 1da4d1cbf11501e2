#pragma once
// FSLBrainAtlasFileParser: reads an FSL-layout atlas XML file into a DOM at construction.
//
// The label volume reference ("imagefile") is input from a file that may have been planted
// in the user's atlas folder, so it is accepted only when it begins with "/", contains
// "1mm" and, resolved and canonicalised, names a path inside the atlas file's own folder;
// any other reference is skipped with a warning naming the atlas file.

#include <QDomDocument>
#include <QStringList>
#include <memory>

#include "BrainAtlasFileParser.h"

class FSLBrainAtlasFileParser : public BrainAtlasFileParser {
 public:
  explicit FSLBrainAtlasFileParser(const QString& file_name);
  FSLBrainAtlasFileParser(const FSLBrainAtlasFileParser&) = delete;
  FSLBrainAtlasFileParser& operator=(const FSLBrainAtlasFileParser&) = delete;

  BrainAtlasInfo ParseHeader() override;
  QList<BrainAtlasLabel> ParseLabels() override;
  bool Parsed() const { return document != nullptr; }
  // after ParseHeader: every label volume reference the header gives, and whether the one
  // taken was refused (reported then)
  const QStringList& ImageRefs() const { return image_refs; }
  bool ImageRefused() const { return image_refused; }

 private:
  QString filename;
  QStringList image_refs;
  bool image_refused = false;
  std::unique_ptr<QDomDocument> document;
};
