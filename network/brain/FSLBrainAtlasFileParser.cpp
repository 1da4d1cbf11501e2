#include "FSLBrainAtlasFileParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "NiftiReader.h"
#include "taMisc.h"

FSLBrainAtlasFileParser::FSLBrainAtlasFileParser(const QString& file_name)
    : BrainAtlasFileParser(file_name), filename(file_name) {
  QFile file(filename);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  auto doc = std::make_unique<QDomDocument>();
  if (!doc->setContent(&file, false)) return;
  document = std::move(doc);
}

namespace {
// the image reference resolved inside the atlas folder, or empty with the reason
QString ResolveInside(const QString& folder, const QString& ref, QString& why) {
  if (!ref.startsWith('/')) {
    why = "it does not begin with \"/\", so it names a path beside the atlas folder";
    return QString();
  }
  QString base = QFileInfo(folder).canonicalFilePath();
  if (base.isEmpty()) base = QDir::cleanPath(folder);
  // an existing file is canonicalised through its links; a missing one lexically
  QFileInfo fi(base + ref);
  const QString resolved = fi.exists() ? fi.canonicalFilePath() : QDir::cleanPath(base + ref);
  if (!resolved.startsWith(base + "/")) {
    why = "it leads outside the atlas folder " + base;
    return QString();
  }
  // the files the volume is read from (a name without extension, the ".img" beside a
  // ".hdr") are checked through their links as well
  taString out;
  if (!NiftiReader::FilesInside((folder + ref).toStdString(), base.toStdString(), &out)) {
    why = QString::fromStdString(out.str());
    return QString();
  }
  return folder + ref;
}
}  // namespace

BrainAtlasInfo FSLBrainAtlasFileParser::ParseHeader() {
  BrainAtlasInfo info;
  if (!document) return info;
  info.atlas_filename = filename;
  const QDomElement root = document->documentElement();
  QDomNodeList names = root.elementsByTagName("name");
  if (!names.isEmpty()) info.name = names.at(0).toElement().text();
  QDomNodeList descs = root.elementsByTagName("description");
  if (!descs.isEmpty()) info.description = descs.at(0).toElement().text();
  const QString folder = QFileInfo(filename).absolutePath();
  QDomNodeList images = root.elementsByTagName("imagefile");
  image_refs.clear();
  image_refused = false;
  for (int i = 0; i < images.count(); ++i) {
    const QString ref = images.at(i).toElement().text();
    image_refs << ref;
    if (!ref.contains("1mm")) continue;
    QString why;
    const QString path = ResolveInside(folder, ref, why);
    if (path.isEmpty()) {
      // an error of the run: a planted reference is not merely a bad file
      taMisc::Error("Brain atlas", filename.toStdString(), "is skipped: its image file \"" +
                      ref.toStdString() + "\" is refused because", why.toStdString());
      info.image_filename.clear();
      image_refused = true;
      return info;
    }
    info.image_filename = path;
  }
  return info;
}

QList<BrainAtlasLabel> FSLBrainAtlasFileParser::ParseLabels() {
  QList<BrainAtlasLabel> out;
  if (!document) return out;
  QDomNodeList nodes = document->documentElement().elementsByTagName("label");
  for (int i = 0; i < nodes.count(); ++i) {
    const QDomElement e = nodes.at(i).toElement();
    const unsigned int index = e.attribute("index", "0").toUInt();
    const taVector3i center(e.attribute("x", "0").toInt(), e.attribute("y", "0").toInt(),
                            e.attribute("z", "0").toInt());
    const QColor color(e.attribute("color", "#ffffff"));
    out.append(BrainAtlasLabel(e.text(), index, color, center));
  }
  return out;
}
