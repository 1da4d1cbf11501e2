#pragma once
// FSLBrainAtlasFileComposer: writes an atlas in the FSL XML layout (one-space indentation).
// Save writes beside the target, syncs and renames (through taFiler, as every save does), so a
// failed save leaves the old file and a link at the target is replaced, not written through.

#include <QDomDocument>

#include "BrainAtlasFileComposer.h"

class FSLBrainAtlasFileComposer : public BrainAtlasFileComposer {
 public:
  explicit FSLBrainAtlasFileComposer(const QString& file_name);
  FSLBrainAtlasFileComposer(const FSLBrainAtlasFileComposer&) = delete;
  FSLBrainAtlasFileComposer& operator=(const FSLBrainAtlasFileComposer&) = delete;

  void ComposeHeader(const BrainAtlasInfo& info) override;
  void ComposeLabels(const QList<BrainAtlasLabel>& labels) override;
  bool Save() override;

 private:
  QString filename;
  QDomDocument document;
  void addElement(QDomDocument& doc, QDomNode& parent, const QString& tag, const QString& text);
};
