#pragma once
// iBrainViewEditDialog: the atlas editor. The regular-expression dialog over the atlas's
// labels in editor mode, with a "Color" column showing each label's colour (double-click to
// edit it in a colour dialog), and two buttons that colour the rows passing the current
// filter from a chosen colour scale, in order or shuffled. Apply writes the label parts and
// all rows' colours back into the atlas (not to its file).
//
// A cancelled colour dialog keeps the cell's colour. The colour dialog is reached through
// get_color_hook, so that tests can answer it.

#include <QColor>

#include "iDialogRegexp.h"

class BrainAtlasRegexpPopulator;
class ColorScaleSpec;
class QModelIndex;
class taBrainAtlas;

class iBrainViewEditDialog : public iDialogRegexp {
  Q_OBJECT
 public:
  iBrainViewEditDialog(taiWidgetFieldRegexp* field, const QString& field_value, BrainAtlasRegexpPopulator* populator,
                       const taBase* field_owner, bool read_only, bool editor_mode, QWidget* parent = nullptr);

  // the colour column of the source model
  int colorColumn() const { return numLabelParts() + kFirstPartColumn; }
  QColor rowColor(int source_row) const;

  // the colour dialog: an invalid colour means cancelled; default QColorDialog::getColor
  static QColor (*get_color_hook)(const QColor& initial, QWidget* parent);
  // the colour-scale chooser: null means cancelled or nothing chosen; default the object
  // chooser over the root's palettes
  static ColorScaleSpec* (*choose_scale_hook)(const QString& prompt, QWidget* parent);
  // opens the editor on an atlas, modally (taBrainAtlas::EditAtlas in a GUI run)
  static void EditAtlas(taBrainAtlas* atlas);

 public slots:
  void itemClicked(const QModelIndex& index);
  void btnApply_clicked() override;
  void btnRandomColors_clicked();
  void btnColorsFromScale_clicked();

 protected:
  virtual void AddButtons();
  virtual void SetColors();
 private:
  BrainAtlasRegexpPopulator* atlas_populator() const;
  void SetCell(int source_row, const QColor& c);
  // colours the filtered rows from a chosen scale; shuffled: in a random order of the colours
  void ColorsFromScale(const QString& prompt, bool shuffled);
};
