/*
 * Shows a table of labels narrowed live by a regular expression, then writes back either the
 * expression or the edited labels. The constructor builds the widgets, fills the source model from
 * the populator, and only then sets the first expression. A text change runs through
 * ExpressionEdited, which hands the text to the proxy filter and rewrites the status line.
 * Applying sends the text to the opening field or, in editor mode, the rejoined labels to the
 * populator.
 */
#include "iDialogRegexp.h"
#include "iDialogRegexpPopulator.h"
#include "taiWidgetFieldRegexp.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExp>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

// Validity is worked out here and kept, so that the row test and the status text agree on it.
// invalidateFilter comes last because it makes the proxy test the rows again with the new
// expression.
void iRegexpLabelFilter::setExpression(const QString& regexp) {
  expr_ = regexp;
  QRegExp re(regexp, Qt::CaseSensitive, QRegExp::RegExp);
  valid_ = re.isValid();
  error_ = valid_ ? QString() : re.errorString();
  invalidateFilter();
}

bool iRegexpLabelFilter::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const {
  if (!valid_) return false;
  const QString label = sourceModel()->index(source_row, iDialogRegexp::kLabelColumn, source_parent).data().toString();
  QRegExp re(expr_, Qt::CaseSensitive, QRegExp::RegExp);
  // indexIn searches anywhere in the label, so "b" accepts "abc" while "^b" does not; an empty
  // expression accepts every row.
  return re.indexIn(label) >= 0;
}

iDialogRegexp::iDialogRegexp(taiWidgetFieldRegexp* field, const QString& field_value,
                             iDialogRegexpPopulator* populator, const taBase* field_owner, bool read_only,
                             bool editor_mode, QWidget* parent)
    : QDialog(parent), populator_(populator), read_only_(read_only), editor_mode_(editor_mode),
      field_(field), field_value_(field_value) {
  QString title = editor_mode ? "Label Editor" : "Regular Expression Editor";
  if (populator_) {
    // The source is set before anything else is asked of the populator, since the title, headings
    // and labels can depend on it. Without a populator the separator stays empty and Fill makes a
    // table with no rows.
    populator_->setSource(field_owner);
    populator_->adjustTitle(title, field_owner);
    separator_ = populator_->getSeparator();
  }
  setWindowTitle(title);
  setSizeGripEnabled(true);
  resize(900, 520);

  auto* lay = new QVBoxLayout(this);
  auto* prompt = new QLabel(editor_mode ? "Labels matching the filter (the label parts are editable):"
                                        : "Regular expression (case-sensitive, matches anywhere in a label):",
                            this);
  lay->addWidget(prompt);
  edit_ = new QLineEdit(this);
  edit_->setObjectName("regexp");
  edit_->setReadOnly(read_only);
  lay->addWidget(edit_);
  status_ = new QLabel(this);
  lay->addWidget(status_);

  model_ = new QStandardItemModel(this);
  proxy_ = new iRegexpLabelFilter(this);
  proxy_->setSourceModel(model_);
  table_ = new QTableView(this);
  table_->setModel(proxy_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  lay->addWidget(table_, 1);
  Fill();

  buttons_ = new QDialogButtonBox(this);
  if (read_only) {
    buttons_->addButton(QDialogButtonBox::Close);
  } else {
    buttons_->addButton(QDialogButtonBox::Ok);
    buttons_->addButton(QDialogButtonBox::Apply);
    buttons_->addButton(QDialogButtonBox::Cancel);
    if (!editor_mode) buttons_->addButton(QDialogButtonBox::Reset);
    connect(buttons_->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &iDialogRegexp::btnApply_clicked);
    if (QPushButton* r = buttons_->button(QDialogButtonBox::Reset))
      connect(r, &QPushButton::clicked, this, &iDialogRegexp::btnReset_clicked);
  }
  connect(buttons_, &QDialogButtonBox::accepted, this, &iDialogRegexp::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &iDialogRegexp::reject);
  lay->addWidget(buttons_);

  connect(edit_, &QLineEdit::textChanged, this, &iDialogRegexp::ExpressionEdited);
  // the atlas editor starts with every label shown; an expression field starts with its text
  setRegexp(editor_mode ? QString(".*") : field_value);
}

iDialogRegexp::~iDialogRegexp() = default;

void iDialogRegexp::Fill() {
  QStringList headings;
  if (populator_) headings = populator_->getHeadings(editor_mode_, num_extra_);
  // Headings list the label parts first and the extra columns last, so 5 headings with 2 extras
  // leave 3 part columns.
  num_parts_ = std::max(0, int(headings.size()) - num_extra_);
  QStringList cols{"#", "Label"};
  cols += headings;
  model_->setColumnCount(cols.size());
  model_->setHorizontalHeaderLabels(cols);
  const QStringList labels = populator_ ? populator_->getLabels() : QStringList();
  model_->setRowCount(labels.size());
  for (int r = 0; r < labels.size(); ++r) {
    auto* num = new QStandardItem(QString::number(r + 1));
    num->setEditable(false);
    model_->setItem(r, 0, num);
    auto* whole = new QStandardItem(labels[r]);
    whole->setEditable(false);
    model_->setItem(r, kLabelColumn, whole);
    // a label with fewer parts leaves the last columns empty; one with more keeps the rest
    // of its text in the last part column, so that joining the parts gives the label back
    QStringList parts = separator_.isEmpty() ? QStringList{labels[r]} : labels[r].split(separator_);
    // With 2 part columns and the separator "_", "a_b_c" splits into 3 parts: the first stays "a"
    // and the rest is joined again to "b_c".
    if (num_parts_ > 0 && parts.size() > num_parts_) {
      const QStringList rest = parts.mid(num_parts_ - 1);
      parts = parts.mid(0, num_parts_ - 1);
      parts.append(rest.join(separator_));
    }
    for (int p = 0; p < num_parts_; ++p) {
      auto* it = new QStandardItem(p < parts.size() ? parts[p] : QString());
      it->setEditable(editor_mode_ && !read_only_);
      model_->setItem(r, kFirstPartColumn + p, it);
    }
  }
  table_->resizeColumnsToContents();
}

QString iDialogRegexp::regexp() const { return edit_->text(); }

void iDialogRegexp::setRegexp(const QString& regexp) {
  // QLineEdit emits textChanged only when the text differs, so an equal text, such as an empty
  // field value on opening, is evaluated directly; otherwise the status line would stay blank.
  if (edit_->text() == regexp) ExpressionEdited(regexp);
  else edit_->setText(regexp);
}

int iDialogRegexp::matchCount() const { return proxy_->rowCount(); }

void iDialogRegexp::ExpressionEdited(const QString& text) {
  proxy_->setExpression(text);
  if (!proxy_->valid())
    status_->setText("Invalid regular expression: " + proxy_->error() + " -- it matches no label");
  else
    status_->setText(QString("%1 of %2 labels match").arg(proxy_->rowCount()).arg(model_->rowCount()));
}

// Reads the source model rather than the proxy, so labels hidden by the filter are included.
// Trailing empty parts are dropped only down to the part count of the whole label: with 3 part
// columns and "_", "a_b" fills "a", "b" and "" and comes back as "a_b", not "a_b_".
QStringList iDialogRegexp::editedLabels() const {
  QStringList out;
  for (int r = 0; r < model_->rowCount(); ++r) {
    QStringList parts;
    for (int p = 0; p < num_parts_; ++p) parts.append(model_->item(r, kFirstPartColumn + p)->text());
    // trailing parts the label never had stay away
    while (!parts.isEmpty() && parts.back().isEmpty() &&
           model_->item(r, kLabelColumn)->text().split(separator_).size() < parts.size())
      parts.removeLast();
    out.append(num_parts_ > 0 ? parts.join(separator_) : model_->item(r, kLabelColumn)->text());
  }
  return out;
}

void iDialogRegexp::btnApply_clicked() {
  if (read_only_) return;
  if (editor_mode_) {
    const QStringList labels = editedLabels();
    if (populator_) populator_->setLabels(labels);
    // The filter matches the whole-label column and editedLabels compares part counts with it, so
    // it has to follow the edits before the expression is evaluated again.
    for (int r = 0; r < labels.size(); ++r) model_->item(r, kLabelColumn)->setText(labels[r]);
    ExpressionEdited(edit_->text());
  } else if (field_) {
    field_->setText(edit_->text());
  }
}

void iDialogRegexp::btnReset_clicked() { setRegexp(field_value_); }

// The apply call is virtual, so a derived editor's own apply step runs before the dialog closes.
void iDialogRegexp::accept() {
  btnApply_clicked();
  QDialog::accept();
}
