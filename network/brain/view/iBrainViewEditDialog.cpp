/*
 * Lets the user recolour the labels of a brain atlas in a table. While the dialog is open the
 * colours live as text in one column of the model, and they reach the atlas only on Apply. A
 * double-click changes one cell and a chosen colour scale changes the rows that pass the filter;
 * both write through SetCell, and Apply reads the rows back through rowColor. Positions in the
 * table are mapped through the proxy to source rows, because filtering makes the two differ.
 */
#include "iBrainViewEditDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include "BrainAtlasRegexpPopulator.h"
#include "ColorScaleColor_List.h"
#include "ColorScaleSpec.h"
#include "int_Array.h"
#include "iDialogObjChooser.h"
#include "taBrainAtlas.h"
#include "taMisc.h"
#include "taRootBase.h"

namespace {
QColor DefaultGetColor(const QColor& initial, QWidget* parent) {
  return QColorDialog::getColor(initial, parent, QString(), QColorDialog::ColorDialogOptions());
}

ColorScaleSpec* DefaultChooseScale(const QString& prompt, QWidget* parent) {
  iDialogObjChooser chooser(tabMisc::root, ColorScaleSpec::StatTypeDef(), prompt.toStdString(), parent);
  if (chooser.exec() != QDialog::Accepted) return nullptr;
  return dynamic_cast<ColorScaleSpec*>(chooser.chosen());
}

// a scale that cannot give n colours at any size is given up on after this many tries
constexpr int kMaxScaleTries = 64;
}  // namespace

QColor (*iBrainViewEditDialog::get_color_hook)(const QColor&, QWidget*) = &DefaultGetColor;
ColorScaleSpec* (*iBrainViewEditDialog::choose_scale_hook)(const QString&, QWidget*) = &DefaultChooseScale;

// The base constructor has to run first, since the buttons, table and model used here are its
// members. AddButtons and SetColors are virtual, but called from a constructor they run this
// class's versions, not those of a subclass.
iBrainViewEditDialog::iBrainViewEditDialog(taiWidgetFieldRegexp* field, const QString& field_value,
                                           BrainAtlasRegexpPopulator* populator, const taBase* field_owner,
                                           bool read_only, bool editor_mode, QWidget* parent)
    : iDialogRegexp(field, field_value, populator, field_owner, read_only, editor_mode, parent) {
  AddButtons();
  SetColors();
  connect(table_, &QTableView::doubleClicked, this, &iBrainViewEditDialog::itemClicked);
}

BrainAtlasRegexpPopulator* iBrainViewEditDialog::atlas_populator() const {
  return static_cast<BrainAtlasRegexpPopulator*>(populator_);
}

void iBrainViewEditDialog::AddButtons() {
  if (!editor_mode_) return;
  QPushButton* rnd = buttons_->addButton("RandomColors", QDialogButtonBox::ActionRole);
  rnd->setToolTip("generates random colors for the currently-selected items (according to the current filter) "
                  "from a selected color scale");
  connect(rnd, &QPushButton::clicked, this, &iBrainViewEditDialog::btnRandomColors_clicked);
  QPushButton* scl = buttons_->addButton("ColorsFromScale", QDialogButtonBox::ActionRole);
  scl->setToolTip("generates colors for the currently-selected items (according to the current filter) "
                  "from a selected color scale");
  connect(scl, &QPushButton::clicked, this, &iBrainViewEditDialog::btnColorsFromScale_clicked);
}

// The cell's text, such as "#ff8000", is the stored colour that rowColor parses back; the
// background only shows it. The model takes ownership of the new item and deletes the one it
// replaces, so no pointer to a cell's item may be kept across this call.
void iBrainViewEditDialog::SetCell(int source_row, const QColor& c) {
  auto* it = new QStandardItem(c.name());
  it->setEditable(false);
  it->setBackground(QBrush(c, Qt::SolidPattern));
  model_->setItem(source_row, colorColumn(), it);
}

void iBrainViewEditDialog::SetColors() {
  if (num_extra_ < 1 || !atlas_populator()) return;   // no colour column
  const QList<QColor> colors = atlas_populator()->getColors();
  for (int i = 0; i < colors.size() && i < model_->rowCount(); ++i) SetCell(i, colors[i]);
  table_->horizontalHeader()->setToolTip("Double-click on Color to edit with a color editor dialog");
}

QColor iBrainViewEditDialog::rowColor(int source_row) const {
  QStandardItem* it = model_->item(source_row, colorColumn());
  return it ? QColor(it->text()) : QColor();
}

void iBrainViewEditDialog::itemClicked(const QModelIndex& index) {
  // The clicked index belongs to the filtered table, so it is mapped to the source row before the
  // column test and the write.
  const QModelIndex src = proxy_->mapToSource(index);
  if (!src.isValid() || src.column() != colorColumn() || num_extra_ < 1 || read_only_) return;
  const QColor c = get_color_hook(rowColor(src.row()), this);
  if (!c.isValid()) return;   // cancelled: the cell keeps its colour
  SetCell(src.row(), c);
}

void iBrainViewEditDialog::btnApply_clicked() {
  iDialogRegexp::btnApply_clicked();
  if (!editor_mode_ || read_only_ || num_extra_ < 1 || !atlas_populator()) return;
  QList<QColor> colors;
  // Runs over all source rows, including those the filter hides, because a colour's position in
  // the list is its label's row. A row without a cell adds an invalid colour, which keeps the
  // later ones in place.
  for (int r = 0; r < model_->rowCount(); ++r) colors.append(rowColor(r));
  atlas_populator()->setColors(colors);
  atlas_populator()->colors = colors;
}

void iBrainViewEditDialog::ColorsFromScale(const QString& prompt, bool shuffled) {
  ColorScaleSpec* spec = choose_scale_hook(prompt, this);
  if (!spec) return;
  const int n = proxy_->rowCount();
  if (n == 0) return;
  ColorScaleColor_List scale;
  int divs = n;
  // A scale may return fewer colours than asked for, so the request grows by 2 until there are
  // enough. For 10 rows it asks for 10, 12, 14 and so on, up to 136 on the last try.
  for (int tries = 0; tries < kMaxScaleTries; ++tries, divs += 2) {
    spec->GenColors(&scale, divs);
    if (scale.size >= n) break;
  }
  if (scale.size < n) {
    taMisc::Warning("Colour scale", spec->name, "gives fewer than", taString(n), "colours; the labels are unchanged");
    return;
  }
  int_Array order;
  order.SetSize(n);
  order.FillSeq(0, 1);
  if (shuffled) order.Permute(-1);
  // With the signals blocked the proxy hears of no change while the loop still maps its rows. The
  // table hears of none either, so its viewport is repainted by hand afterwards.
  model_->blockSignals(true);
  for (int i = 0; i < n; ++i) {
    const int src_row = proxy_->mapToSource(proxy_->index(i, 0)).row();
    const taString hex = "#" + scale.SafeEl(order[i])->main().toString();
    SetCell(src_row, QColor(QString::fromStdString(hex.str())));
  }
  model_->blockSignals(false);
  table_->viewport()->update();
}

void iBrainViewEditDialog::btnColorsFromScale_clicked() {
  ColorsFromScale("select a colorscale to apply to the currently-selected labels", false);
}

void iBrainViewEditDialog::btnRandomColors_clicked() {
  ColorsFromScale("select a colorscale to select random colors from -- Rainbow is generally a good choice", true);
}

void iBrainViewEditDialog::EditAtlas(taBrainAtlas* atlas) {
  if (!atlas) return;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    taMisc::Error("Brain atlas", atlas->name, ": EditAtlas opens a window and needs the GUI (run without -nogui);",
                  "in scripts use SetColorString and the label queries");
    return;
  }
  // The dialog works with the populator until it is destroyed, so it is deleted first.
  auto* pop = new BrainAtlasRegexpPopulator;
  auto* dlg = new iBrainViewEditDialog(nullptr, QString::fromStdString(atlas->name.str()), pop, atlas, false, true);
  dlg->exec();
  delete dlg;
  delete pop;
}
