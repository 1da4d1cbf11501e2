/*
 * Turns a graph view's settings into widgets and back. A fill shows the view's axes and lines and
 * remembers the column texts and switches it put up; an apply compares the widgets with that
 * memory, writes the view, and refreshes it when its settings text differs from before. Widget
 * handlers queue the apply instead of running it, and listen to signals that setting a value from
 * code does not raise, so a fill does not trigger them. Filling and writing return early until
 * InitPanel_impl has built the widgets.
 */
#include "iViewPanelOfGraphTable.h"
#include "GraphTableView.h"
#include "DataCol.h"
#include "taMisc.h"
#include "taProject.h"
#include "taiQt.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
const char* kRowNum = "(row number)";
const char* kNone = "(none)";

QString Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return QString(buf);
}

// the field's number; false (out untouched) when it holds none
bool ReadNum(const QLineEdit* f, float& out) {
  const std::string txt = f->text().trimmed().toStdString();
  char* end = nullptr;
  const double v = std::strtod(txt.c_str(), &end);
  // strtod has to stop at the end of the text, so 12 and 1e3 pass and 12abc does not; the 3.0e38
  // limit lies below the largest float, about 3.4e38, so the cast cannot overflow
  if (txt.empty() || !end || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
  out = (float)v;
  return true;
}

// a colour channel into 0..1 (0 for one that is no number)
qreal Unit(float v) { return std::isfinite(v) ? std::min(std::max((qreal)v, 0.0), 1.0) : 0.0; }

QLabel* Heading(const char* text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

// selects the item of that text, adding it when the list lacks it (a chosen column that
// the table does not have now stays chosen)
void SelectText(QComboBox* cb, const QString& text) {
  int i = cb->findText(text);
  if (i < 0) {
    cb->addItem(text);
    i = cb->count() - 1;
  }
  cb->setCurrentIndex(i);
}

}  // namespace

iViewPanelOfGraphTable::iViewPanelOfGraphTable(GraphTableView* v) : iViewPanel(v) {}

// the constructor only takes a GraphTableView, which makes the cast valid; the result is null once
// dv_ is null
GraphTableView* iViewPanelOfGraphTable::getGraphView() const { return static_cast<GraphTableView*>(dv_); }

iViewPanelOfGraphTable::RangeRow iViewPanelOfGraphTable::MakeRange(QWidget* parent, const char* axis) {
  RangeRow rr;
  auto* row = new QWidget(parent);
  auto* hl = new QHBoxLayout(row);
  hl->setContentsMargins(0, 0, 0, 0);
  auto end = [&](const char* label, const char* which, QCheckBox*& chk, QLineEdit*& fld) {
    chk = new QCheckBox(label, row);
    chk->setObjectName(QString("%1_fix_%2").arg(axis, which));
    chk->setToolTip(QString("fix the %1 of the %2 axis at the value beside (else it follows the data)")
                        .arg(which == std::string("min") ? "start" : "end", axis));
    fld = new QLineEdit(row);
    fld->setObjectName(QString("%1_%2").arg(axis, which));
    fld->setMinimumWidth(50);
    fld->setMaximumWidth(90);
    fld->setPlaceholderText("auto");
    // the click handler copies the field's pointer and these two flags: fld is a reference into
    // the RangeRow being built, which the connection outlives
    const bool is_min = which == std::string("min"), is_x = axis == std::string("x");
    // fixing an end starts from where it is drawn now
    connect(chk, &QCheckBox::clicked, this, [this, fld = fld, is_min, is_x](bool on) {
      fld->setEnabled(on);
      // a value already in the field is kept; only an empty one takes the drawn end
      if (on && fld->text().trimmed().isEmpty())
        if (GraphTableView* v = getGraphView())
          fld->setText(Num(is_x ? (is_min ? v->XMin() : v->XMax()) : (is_min ? v->YMin() : v->YMax())));
      if (!on) fld->clear();
      Apply_Async();
    });
    // typing only marks the panel dirty, since a half-typed number is not yet a value to apply;
    // Return queues the apply
    connect(fld, &QLineEdit::textEdited, this, &iViewPanel::Changed);
    connect(fld, &QLineEdit::returnPressed, this, &iViewPanel::Apply_Async);
    hl->addWidget(chk);
    hl->addWidget(fld);
  };
  end("min", "min", rr.fix_min, rr.min);
  hl->addSpacing(8);
  end("max", "max", rr.fix_max, rr.max);
  hl->addStretch(1);
  return rr;
}

void iViewPanelOfGraphTable::InitPanel_impl() {
  auto* w = new QWidget;
  auto* lay = new QVBoxLayout(w);
  lay->setContentsMargins(4, 4, 4, 4);
  lay->setSpacing(4);

  lay->addWidget(Heading("X axis", w));
  cmbXCol = new QComboBox(w);
  cmbXCol->setObjectName("x_col");
  cmbXCol->setToolTip("the column whose values run along the x axis, or the row number");
  cmbXCol->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  connect(cmbXCol, QOverload<int>::of(&QComboBox::activated), this, [this](int) { Apply_Async(); });
  lay->addWidget(cmbXCol);
  x_range = MakeRange(w, "x");
  // RangeRow does not keep the row widget, but it is the parent of the row's boxes
  lay->addWidget(x_range.fix_min->parentWidget());

  lay->addWidget(Heading("Y axis", w));
  y_range = MakeRange(w, "y");
  lay->addWidget(y_range.fix_min->parentWidget());

  lay->addWidget(Heading("Lines", w));
  auto* grid_w = new QWidget(w);
  auto* grid = new QGridLayout(grid_w);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(2);
  for (int i = 0; i < kRows; ++i) {
    PlotRow& pr = plots[i];
    const QString n = QString::number(i + 1);
    pr.on = new QCheckBox(grid_w);
    pr.on->setObjectName("plot_on_" + n);
    pr.on->setToolTip("draw this line");
    connect(pr.on, &QCheckBox::clicked, this, [this] { Apply_Async(); });
    pr.col = new QComboBox(grid_w);
    pr.col->setObjectName("plot_col_" + n);
    pr.col->setToolTip("the column this line plots");
    pr.col->setMinimumContentsLength(5);
    pr.col->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(pr.col, QOverload<int>::of(&QComboBox::activated), this, [this, i](int idx) {
      // item 0 is (none): a row without a column cannot be switched on
      plots[i].on->setEnabled(idx > 0);
      if (idx > 0) plots[i].on->setChecked(true);   // a column just chosen is drawn
      Apply_Async();
    });
    pr.color = new QToolButton(grid_w);
    pr.color->setObjectName("plot_color_" + n);
    pr.color->setToolTip("the colour of this line");
    pr.color->setAutoRaise(false);
    connect(pr.color, &QToolButton::clicked, this, [this, i] { PickColor(i); });
    pr.style = new QComboBox(grid_w);
    pr.style->setObjectName("plot_style_" + n);
    pr.style->setToolTip("solid, dashed or dotted");
    // the item order has to follow LineStyle's values, since fill and apply cast between index and
    // enum
    pr.style->addItems({"solid", "dashed", "dotted"});
    connect(pr.style, QOverload<int>::of(&QComboBox::activated), this, [this](int) { Apply_Async(); });
    grid->addWidget(new QLabel(n, grid_w), i, 0);
    grid->addWidget(pr.on, i, 1);
    grid->addWidget(pr.col, i, 2);
    grid->addWidget(pr.color, i, 3);
    grid->addWidget(pr.style, i, 4);
  }
  grid->setColumnStretch(2, 1);
  lay->addWidget(grid_w);
  lay->addStretch(1);
  setCentralWidget(w);
  MakeButtons();
}

void iViewPanelOfGraphTable::ShowColor(int row) {
  QPixmap pm(22, 14);
  pm.fill(plots[row].rgb);
  plots[row].color->setIcon(QIcon(pm));
}

void iViewPanelOfGraphTable::setPlotColor(int row, const QColor& c) {
  if (row < 0 || row >= kRows || !c.isValid()) return;
  // the button only holds an icon, so the chosen colour is kept here for the apply to read
  plots[row].rgb = c;
  ShowColor(row);
  Apply_Async();
}

void iViewPanelOfGraphTable::PickColor(int row) {
  QColor c = QColorDialog::getColor(plots[row].rgb, this, "Line " + QString::number(row + 1) + " Colour");
  // a cancelled dialog returns an invalid colour, which leaves the row as it was
  if (c.isValid()) setPlotColor(row, c);
}

void iViewPanelOfGraphTable::UpdatePanel_impl() {
  GraphTableView* v = getGraphView();
  if (!v || !cmbXCol) return;
  QStringList names, plotable;   // the x axis takes a scalar column, a line a matrix one too
  for (DataCol* c : v->AxisCols()) names << toQ(c->name);
  for (DataCol* c : v->PlotableCols()) plotable << toQ(c->name);

  cmbXCol->clear();
  cmbXCol->addItem(kRowNum);
  cmbXCol->addItems(names);
  // the row number wins over a column; then comes the chosen name, then the column the view
  // reports by itself, and the row number again when there is none
  if (v->x_axis.row_num) cmbXCol->setCurrentIndex(0);
  else if (!v->x_axis.col_name.empty() || v->XCol()) SelectText(cmbXCol, toQ(v->x_axis.col_name.empty() ? v->XCol()->name : v->x_axis.col_name));
  else cmbXCol->setCurrentIndex(0);
  // taken from the box after the fill, so an untouched box compares equal on apply
  shown_x_ = cmbXCol->currentText();

  // an end that follows the data is empty ("auto")
  auto range = [](RangeRow& rr, const GraphAxisBase& ax) {
    rr.fix_min->setChecked(ax.fix_min);
    rr.min->setText(ax.fix_min ? Num(ax.min) : QString());
    rr.min->setEnabled(ax.fix_min);
    rr.fix_max->setChecked(ax.fix_max);
    rr.max->setText(ax.fix_max ? Num(ax.max) : QString());
    rr.max->setEnabled(ax.fix_max);
  };
  range(x_range, v->x_axis);
  range(y_range, v->y_axis);

  const bool chosen = v->PlotsChosen();
  // while no plots are chosen the rows mirror the lines drawn now: with two lines, rows 1 and 2
  // show their columns switched on, and rows 3 to 8 show (none), off and disabled
  const std::vector<GraphTableView::Line> lines = chosen ? std::vector<GraphTableView::Line>() : v->Lines();
  for (int i = 0; i < kRows; ++i) {
    PlotRow& pr = plots[i];
    const GraphPlotView* pv = v->Plot(i);
    pr.col->clear();
    pr.col->addItem(kNone);
    pr.col->addItems(plotable);
    QString col;
    bool on = pv->on;
    if (chosen) col = toQ(pv->col_name);
    else if (i < (int)lines.size()) {
      col = toQ(lines[i].col->name);
      on = true;
    }
    if (col.isEmpty()) pr.col->setCurrentIndex(0);
    else SelectText(pr.col, col);
    pr.on->setChecked(!col.isEmpty() && on);
    pr.on->setEnabled(!col.isEmpty());
    shown_col_[i] = pr.col->currentText();
    shown_on_[i] = pr.on->isChecked();
    pr.rgb = QColor::fromRgbF(Unit(pv->color.r), Unit(pv->color.g), Unit(pv->color.b));
    ShowColor(i);
    pr.style->setCurrentIndex((int)pv->line_style);
  }
}

void iViewPanelOfGraphTable::GetValue_impl() {
  GraphTableView* v = getGraphView();
  if (!v || !cmbXCol) return;
  const taString before = v->ChoicesText();
  taProject* prj = v->GetMyOwner<taProject>();
  // saved before the first write, so that the step holds the old settings
  const bool step = prj && prj->undo_mgr.SaveUndo(v, "Graph Settings");

  if (cmbXCol->currentText() != shown_x_) {
    // with the row number picked, the former column name stays in col_name
    v->x_axis.row_num = cmbXCol->currentIndex() <= 0;
    if (!v->x_axis.row_num) v->x_axis.col_name = fromQ(cmbXCol->currentText());
  }
  // a range end that is not a number, or a range whose min is not below its max, is refused
  // with a message: that axis keeps its range
  auto range = [&](const RangeRow& rr, GraphAxisBase& ax, const char* axis) {
    const bool fmin = rr.fix_min->isChecked(), fmax = rr.fix_max->isChecked();
    // values are read into copies, which start from the axis's own, so a refused end leaves the
    // axis alone
    float mn = ax.min, mx = ax.max;
    auto read = [&](bool fix, const QLineEdit* fld, float& val, const char* which) {
      if (!fix || ReadNum(fld, val)) return true;
      taMisc::Error("Graph view", v->GetName(), ": the", axis, "axis's", which, "\"" + fromQ(fld->text()) + "\"",
                    "is not a number -- the axis keeps its range");
      return false;
    };
    // the first bad end stops the reading, so one message appears even when both are wrong
    if (!read(fmin, rr.min, mn, "min") || !read(fmax, rr.max, mx, "max")) return;
    // two fixed ends need min below max: 5 and 5 is refused, while a fixed 5 beside a free end
    // passes
    if (fmin && fmax && !(mn < mx)) {
      taMisc::Error("Graph view", v->GetName(), ": the", axis, "axis's min", taString(mn), "is not below its max",
                    taString(mx), "-- the axis keeps its range");
      return;
    }
    ax.fix_min = fmin;
    ax.fix_max = fmax;
    // a free end keeps its stored value; only its flag is cleared
    if (fmin) ax.min = mn;
    if (fmax) ax.max = mx;
  };
  range(x_range, v->x_axis, "x");
  range(y_range, v->y_axis, "y");

  // one change writes all the rows: if rows 1 and 2 mirror the table's lines and row 2 is switched
  // off, row 1's column is stored too, not just row 2's switch
  bool cols_changed = false;
  for (int i = 0; i < kRows; ++i)
    cols_changed = cols_changed || plots[i].col->currentText() != shown_col_[i] || plots[i].on->isChecked() != shown_on_[i];
  for (int i = 0; i < kRows; ++i) {
    const PlotRow& pr = plots[i];
    GraphPlotView* pv = v->Plot(i);
    if (cols_changed) {
      pv->col_name = pr.col->currentIndex() <= 0 ? taString() : fromQ(pr.col->currentText());
      pv->on = pr.on->isChecked();
    }
    pv->color.Set((float)pr.rgb.redF(), (float)pr.rgb.greenF(), (float)pr.rgb.blueF());
    // a box with nothing selected has index -1, which becomes the first style
    pv->line_style = (GraphPlotView::LineStyle)std::max(0, pr.style->currentIndex());
  }
  // nothing differs, for instance after a refused range: the undo step is dropped and the view is
  // not refreshed
  if (v->ChoicesText() == before) {
    // cancelled only if SaveUndo made a step here, so that no earlier step is taken away
    if (step) prj->undo_mgr.CancelLastStep();
    return;
  }
  v->UpdateAfterEdit();
}
