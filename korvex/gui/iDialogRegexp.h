#pragma once
// iDialogRegexp: edits a regular expression against the labels it will be matched with. The
// labels fill a table, one row per label, cut at the populator's separator into its heading
// columns; the table shows only the rows the current expression matches (case-sensitive,
// anywhere in the label), and says how many match or why the expression is invalid.
//
// Apply writes the expression into the field that opened the dialog (OK applies and closes;
// Cancel leaves the field as it was; Reset shows the field's text again). In editor mode the
// label parts are editable and Apply hands the edited labels, parts joined with the separator,
// back to the populator; derived editors add their own columns after the label parts.
//
// Source columns: 0 the row number, 1 the whole label, 2 .. 2+n-1 the n label parts, then
// the populator's extra columns.

#include <QDialog>
#include <QSortFilterProxyModel>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class iDialogRegexpPopulator;
class taBase;
class taiWidgetFieldRegexp;

// rows whose whole label (source column 1) the expression matches; none when it is invalid
class iRegexpLabelFilter : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void setExpression(const QString& regexp);
  bool valid() const { return valid_; }
  QString error() const { return error_; }
 protected:
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;
 private:
  QString expr_;
  bool valid_ = true;
  QString error_;
};

class iDialogRegexp : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kLabelColumn = 1;
  static constexpr int kFirstPartColumn = 2;

  // field may be null (nothing to write the expression into); the populator is not owned
  iDialogRegexp(taiWidgetFieldRegexp* field, const QString& field_value, iDialogRegexpPopulator* populator,
                const taBase* field_owner, bool read_only, bool editor_mode = false, QWidget* parent = nullptr);
  ~iDialogRegexp() override;

  QString regexp() const;
  void setRegexp(const QString& regexp);
  int matchCount() const;

  iDialogRegexpPopulator* populator() const { return populator_; }
  bool editorMode() const { return editor_mode_; }
  bool readOnly() const { return read_only_; }
  QStandardItemModel* sourceModel() const { return model_; }
  iRegexpLabelFilter* proxyModel() const { return proxy_; }
  QTableView* tableView() const { return table_; }
  QDialogButtonBox* buttonBox() const { return buttons_; }
  QLineEdit* regexpEdit() const { return edit_; }
  QLabel* statusLabel() const { return status_; }
  int numLabelParts() const { return num_parts_; }
  int numExtraColumns() const { return num_extra_; }
  // the labels of the table as edited, parts joined with the separator
  QStringList editedLabels() const;

 public slots:
  virtual void btnApply_clicked();
  void btnReset_clicked();
  void accept() override;

 protected:
  iDialogRegexpPopulator* populator_;
  bool read_only_;
  bool editor_mode_;
  int num_parts_ = 0;
  int num_extra_ = 0;
  QStandardItemModel* model_;
  iRegexpLabelFilter* proxy_;
  QTableView* table_;
  QDialogButtonBox* buttons_;

 private:
  void Fill();
  void ExpressionEdited(const QString& text);
  taiWidgetFieldRegexp* field_;
  QString field_value_;
  QString separator_;
  QLineEdit* edit_;
  QLabel* status_;
};
