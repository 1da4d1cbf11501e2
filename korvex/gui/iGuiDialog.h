#pragma once
// iGuiDialog: the window of a posted taGuiDialog, built from its description: the prompt on
// top, the widgets and box layouts in the order they were added, value fields bound to the
// caller's data, buttons that write the fields back, run their URL and show the data again,
// and OK/Cancel. OK writes the fields back and confirms; Cancel, Escape and the window's
// close button leave the data as it was and answer 0.

#include "taString.h"

#include <QDialog>
#include <QPointer>

#include <map>
#include <vector>

class QBoxLayout;
class QComboBox;
class QSpinBox;
class iDataTableEditor;
class taGuiDialog;

class iGuiDialog : public QDialog {
  Q_OBJECT
 public:
  iGuiDialog(taGuiDialog* dlg, QWidget* parent = nullptr);
  ~iGuiDialog() override;
  void Apply();    // fields into the data
  void Revert();   // data into the fields
  taGuiDialog* data() const { return dlg_; }
  // the window of a posted dialog, or null
  static iGuiDialog* Find(const taGuiDialog* dlg);
  static void InstallHooks();
  static int Post(taGuiDialog* dlg, bool modal);
 public slots:
  void accept() override;
 private:
  void Build();
  QBoxLayout* LayoutFor(const taString& layout, const taString& parent);
  taGuiDialog* dlg_;
  QBoxLayout* body_lay_ = nullptr;
  QWidget* body_ = nullptr;
  std::map<taString, QWidget*> widgets_;
  std::map<taString, QBoxLayout*> layouts_;
  struct IntField { int* val; QSpinBox* box; };
  std::vector<IntField> ints_;
  std::vector<std::pair<int, QComboBox*>> objs_;   // element index, its choice
  std::vector<iDataTableEditor*> tables_;
};
