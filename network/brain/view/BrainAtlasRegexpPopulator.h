#pragma once
// BrainAtlasRegexpPopulator: feeds the regular-expression dialogs over atlas labels (a
// layer's brain_area, the brain view's fields, the atlas editor) with an atlas's labels, cut
// at "/" into hemisphere, lobe, gyrus, tissue type and cell type, and with their colours for
// the editor's colour column. The atlas comes from the dialog's owner: an atlas itself, a
// network's chosen atlas, or a layer's network's. Without one the labels are read from the
// default atlas file under the application folder. Labels and colours are cached from the
// first call; edits go back to the atlas only.

#include "iDialogRegexpPopulator.h"

#include <QColor>
#include <QList>

class taBrainAtlas;

class BrainAtlasRegexpPopulator : public iDialogRegexpPopulator {
 public:
  taBrainAtlas* atlas = nullptr;   // not owned
  QStringList labels;              // cached label texts
  QStringList headings;            // cached part headings
  QString filename;                // atlas file used when there is no atlas
  QList<QColor> colors;            // cached label colours

  BrainAtlasRegexpPopulator() = default;
  ~BrainAtlasRegexpPopulator() override;

  // the five part headings, then "Color" (extra_cols 1) when color is set
  QStringList getHeadings(bool color, int& extra_cols) override;
  QStringList getLabels() override;
  void setLabels(const QStringList& list) override;
  QString getSeparator() const override { return "/"; }
  void setSource(const taBase* owner) override;
  void adjustTitle(QString& title, const taBase* owner) override;
  QList<QColor> getColors();
  void setColors(const QList<QColor>& list);

  static void Register();   // under its type name, for TYPE_BrainAtlasRegexpPopulator
 private:
  // the labels or colours of the default atlas file (made and dropped)
  template <class Get> auto FromDefaultFile(Get get);
};
