/*
 * Builds an atlas XML tree in memory, then writes it out in one go. ComposeHeader comes first, as
 * it creates the root element under which ComposeLabels hangs the label list. Both only grow the
 * shared document; the disk is untouched until Save serialises it.
 */
#include "FSLBrainAtlasFileComposer.h"

#include "taFiler.h"

FSLBrainAtlasFileComposer::FSLBrainAtlasFileComposer(const QString& file_name)
    : BrainAtlasFileComposer(file_name), filename(file_name) {}

void FSLBrainAtlasFileComposer::addElement(QDomDocument& doc, QDomNode& parent, const QString& tag,
                                           const QString& text) {
  QDomElement e = doc.createElement(tag);
  parent.appendChild(e);
  // A null text leaves the element childless, while an empty one still gets a text node;
  // ComposeHeader turns null into "" for that.
  if (!text.isNull()) e.appendChild(doc.createTextNode(text));
}

void FSLBrainAtlasFileComposer::ComposeHeader(const BrainAtlasInfo& info) {
  document.appendChild(document.createProcessingInstruction("xml", "version='1.0' encoding='UTF-8'"));
  QDomElement atlas = document.createElement("atlas");
  atlas.setAttribute("version", "1.0");
  document.appendChild(atlas);
  QDomElement header = document.createElement("header");
  atlas.appendChild(header);
  addElement(document, header, "name", info.name.isNull() ? QString("") : info.name);
  addElement(document, header, "description", info.description.isNull() ? QString("") : info.description);
  addElement(document, header, "type", "Label");
  QDomElement images = document.createElement("images");
  header.appendChild(images);
  const QString img = info.image_filename.isNull() ? QString("") : info.image_filename;
  addElement(document, images, "imagefile", img);
  addElement(document, images, "summaryimagefile", img);
}

void FSLBrainAtlasFileComposer::ComposeLabels(const QList<BrainAtlasLabel>& labels) {
  QDomElement root = document.documentElement();
  // No root means ComposeHeader has not run; the labels are then dropped silently.
  if (root.isNull()) return;
  QDomElement data = document.createElement("data");
  root.appendChild(data);
  for (const BrainAtlasLabel& l : labels) {
    QDomElement e = document.createElement("label");
    data.appendChild(e);
    e.appendChild(document.createTextNode(l.Text()));
    // These attribute names must match those FSLBrainAtlasFileParser::ParseLabels reads, which
    // falls back to defaults for a missing one.
    e.setAttribute("x", l.Center().x);
    e.setAttribute("y", l.Center().y);
    e.setAttribute("z", l.Center().z);
    e.setAttribute("index", l.Index());
    // name() gives "#rrggbb", so an alpha value is not kept.
    e.setAttribute("color", l.Color().name());
  }
}

bool FSLBrainAtlasFileComposer::Save() {
  // through the writer every save uses: written aside and renamed, so a link planted at the
  // target is replaced by the new file, never written through
  const QByteArray bytes = document.toByteArray(1);
  // The nullptr gives up the reason for a failure; the caller learns only that it failed.
  return taFiler::WriteFileAtomic(filename.toStdString(), std::string(bytes.constData(), size_t(bytes.size())), false,
                                  nullptr);
}
