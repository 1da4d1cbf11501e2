/*
 * Queries and edits atlases purely through the BrainAtlas interface, keeping no state of its own.
 * Queries filter the label list the atlas returns, asking for ".*" when they need the whole of it.
 * Edits change a returned copy of that list, so nothing reaches the atlas until the copy goes back
 * through SetLabels.
 */
#include "BrainAtlasUtils.h"

#include <QDir>
#include <memory>

#include "BrainAtlas.h"
#include "BrainAtlasFileParser.h"
#include "BrainAtlasFileParserFactory.h"

QList<BrainAtlasInfo> BrainAtlasUtils::AtlasInfosAvailable(const QString& folder) {
  QList<BrainAtlasInfo> out;
  QDir dir(folder);
  // The name filter ignores case by default but the parser factory does not, so "A.XML" is listed
  // here, gets an empty header and is dropped below.
  const QStringList entries = dir.entryList(QStringList() << "*.xml");
  for (const QString& e : entries) {
    const BrainAtlasInfo info = ParseAtlasHeader(dir.filePath(e));
    if (!info.atlas_filename.isEmpty() && !info.image_filename.isEmpty()) out.append(info);
  }
  return out;
}

QStringList BrainAtlasUtils::AtlasesAvailable(const QString& folder) {
  QStringList out;
  for (const BrainAtlasInfo& i : AtlasInfosAvailable(folder)) out << i.atlas_filename;
  return out;
}

BrainAtlasInfo BrainAtlasUtils::ParseAtlasHeader(const QString& file) {
  std::unique_ptr<BrainAtlasFileParser> p(BrainAtlasFileParserFactory::CreateInstance(file));
  if (!p) return BrainAtlasInfo();
  return p->ParseHeader();
}

QStringList BrainAtlasUtils::Labels(const BrainAtlas& atlas, const QString& regexp) {
  QStringList out;
  for (const BrainAtlasLabel& l : atlas.Labels(regexp)) out << l.Text();
  return out;
}

QList<QColor> BrainAtlasUtils::Colors(const BrainAtlas& atlas, const QString& regexp) {
  QList<QColor> out;
  for (const BrainAtlasLabel& l : atlas.Labels(regexp)) out << l.Color();
  return out;
}

// Keeps label order and repeats, so entry i matches entry i of Labels and Colors for the same
// regexp.
QList<int> BrainAtlasUtils::IndexList(const BrainAtlas& atlas, const QString& regexp) {
  QList<int> out;
  for (const BrainAtlasLabel& l : atlas.Labels(regexp)) out << int(l.Index());
  return out;
}

QSet<int> BrainAtlasUtils::Indexes(const BrainAtlas& atlas, const QString& regexp) {
  QSet<int> out;
  for (const BrainAtlasLabel& l : atlas.Labels(regexp)) out.insert(int(l.Index()));
  return out;
}

QString BrainAtlasUtils::Label(const BrainAtlas& atlas, unsigned int index) {
  QString out;
  // There is no early exit: when labels share the index the last one's text is returned, and no
  // match gives an empty string.
  for (const BrainAtlasLabel& l : atlas.Labels(".*"))
    if (l.Index() == index) out = l.Text();
  return out;
}

// No match returns a default QColor, for which isValid() is false.
QColor BrainAtlasUtils::Color(const BrainAtlas& atlas, unsigned int index) {
  QColor out;
  for (const BrainAtlasLabel& l : atlas.Labels(".*"))
    if (l.Index() == index) out = l.Color();
  return out;
}

// Compares the whole text exactly, not as a regexp; no match gives 0.
unsigned int BrainAtlasUtils::Index(const BrainAtlas& atlas, const QString& label) {
  unsigned int out = 0;
  for (const BrainAtlasLabel& l : atlas.Labels(".*"))
    if (l.Text() == label) out = l.Index();
  return out;
}

void BrainAtlasUtils::SetColor(BrainAtlas& atlas, const QColor& color, unsigned int index) {
  QList<BrainAtlasLabel> all = atlas.Labels(".*");
  for (BrainAtlasLabel& l : all) {
    if (l.Index() == index) {
      l.SetColor(color);
      break;
    }
  }
  atlas.SetLabels(all);
}

void BrainAtlasUtils::SetColors(BrainAtlas& atlas, const QList<QColor>& colors) {
  QList<BrainAtlasLabel> all = atlas.Labels(".*");
  // Colours pair with labels by position, so a count mismatch, say 3 colours for 4 labels, changes
  // nothing.
  if (colors.size() != all.size()) return;
  for (int i = 0; i < all.size(); ++i) all[i].SetColor(colors[i]);
  atlas.SetLabels(all);
}

void BrainAtlasUtils::SetLabels(BrainAtlas& atlas, const QStringList& texts) {
  QList<BrainAtlasLabel> all = atlas.Labels(".*");
  if (texts.size() != all.size()) return;
  for (int i = 0; i < all.size(); ++i) all[i].SetText(texts[i]);
  atlas.SetLabels(all);
}
