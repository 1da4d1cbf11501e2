#pragma once
// iDialogRegexpPopulator: what a regular-expression dialog shows and edits: the labels an
// expression is matched against, the separator that cuts each label into parts, and a
// heading per part. A populator takes its labels from an owner object (setSource) and adds
// that owner to the dialog's title (adjustTitle). In editor mode the dialog hands edited
// labels back through setLabels.
//
// Populators are made by type name, so that a member's REGEXP_DIALOG editor finds the one
// its TYPE_ directive names; an application registers its populators at GUI start-up.

#include "taString.h"

#include <QString>
#include <QStringList>

#include <functional>

class taBase;

class iDialogRegexpPopulator {
 public:
  iDialogRegexpPopulator() = default;
  iDialogRegexpPopulator(const iDialogRegexpPopulator&) = delete;
  iDialogRegexpPopulator& operator=(const iDialogRegexpPopulator&) = delete;
  virtual ~iDialogRegexpPopulator();

  // headings of the label parts, then of the extra columns editor_mode adds; extra_cols
  // is set to the number of those extra columns
  virtual QStringList getHeadings(bool editor_mode, int& extra_cols) = 0;
  virtual QStringList getLabels() = 0;
  virtual void setLabels(const QStringList& labels) = 0;
  virtual QString getSeparator() const = 0;
  // the object whose labels are shown; null changes nothing
  virtual void setSource(const taBase* owner) = 0;
  // appends the owner's context to a dialog title
  virtual void adjustTitle(QString& title, const taBase* owner) = 0;

  using Factory = std::function<iDialogRegexpPopulator*()>;
  static void Register(const taString& type_name, Factory make);
  // a new populator of that type name (the caller owns it); null when none is registered
  static iDialogRegexpPopulator* Make(const taString& type_name);
};
