#pragma once
// iMainWindow: the application window over the root: menus (File, Edit, View, Help), a tool
// bar, the object browser docked on the left, the toolbox docked on the right, the selected
// object's property panel in the middle (a program's own panel in front of it: its run
// buttons, variables, element tree and script) and
// a status bar; a control panel shows as its own editor beside its properties, a data table
// as its rows in a spreadsheet (iDataTablePanel). Projects are opened, saved and closed from here.
// The message pane, docked at the bottom, keeps every report of the session.
// Edit > Undo / Redo act on the current project's history and name the step they take back.

#include "taString.h"

#include <QMainWindow>

#include <vector>

class QAction;
class QLabel;
class QTabWidget;
class iControlPanelEditor;
class iDataTablePanel;
class iMessagePane;
class iObjectBrowser;
class iProgramEditor;
class iProgramPanel;
class iPropertyEditor;
class iToolBoxDock;
class TypeDef;
class taBase;
class taRootBase;
class taProject;

class iMainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit iMainWindow(taRootBase* root, QWidget* parent = nullptr);
  ~iMainWindow() override;
  iObjectBrowser* browser() const { return browser_; }
  iPropertyEditor* editor() const { return editor_; }
  iProgramEditor* programEditor() const { return prog_editor_; }   // the program panel's tree
  iProgramPanel* programPanel() const { return prog_panel_; }
  iControlPanelEditor* panelEditor() const { return panel_editor_; }
  iDataTablePanel* dataPanel() const { return data_panel_; }   // a table's rows, editable
  iToolBoxDock* toolbox() const { return toolbox_; }
  iMessagePane* messages() const { return messages_; }
  QTabWidget* centerTabs() const { return tabs_; }
  // selects obj in the browser and edits it
  bool SelectObject(taBase* obj);
  // "BrowserSelectMe", "BrowserExpandAll" on obj
  void BrowserAction(taBase* obj, const taString& fun);
  taProject* CurrentProject() const;
  bool OpenProject(const taString& fname);
  bool SaveProject(taProject* prj, const taString& fname = "");
  // the project types File > New Project offers: the model families, then the plain ones
  std::vector<TypeDef*> ProjectTypes() const;
  // a new project of type td; std_setup: its wizard's standard network, tables and
  // programs with their defaults. Selected in the browser; null after a report.
  taProject* NewProject(TypeDef* td, const taString& name, bool std_setup);
  // shows every frame that has no tab yet (views made by scripts before the window opened,
  // the frames of a project just opened) as a tab
  void ShowFrames();
  // the folder of the script reference pages (empty when there is none)
  static taString ReferenceDir();
  // true when the project differs from what was opened or last saved (or has no file): what
  // a close or quit loses. Opened or saved here, a project is compared with its own saved
  // form as it was then (what a load settles -- derived sizes, names -- is no change);
  // otherwise with its file.
  static bool IsUnsaved(taProject* prj);
  // the project as it is now counts as what was opened or saved
  static void MarkClean(taProject* prj);
  // every project with a file that has no such mark yet (those opened before the window)
  void MarkOpenedClean();
  // what Save As proposes: the project's name in the folder of its file (else the current one)
  static taString SaveAsProposal(taProject* prj);
  // name for w's tab that no other tab of tabs has: name, else "name (2)", "name (3)" ...
  static QString DistinctTabText(QTabWidget* tabs, QWidget* w, const QString& name);
  // the title: the current project's name and file, then the program's
  void UpdateTitle();

 public slots:
  void EditObject(taBase* obj);
  void fileNewProject();
  void fileOpen();
  void fileSave();
  void fileSaveAs();
  void fileClose();
  void helpAbout();
  void helpReference();
  void editUndo();
  void editRedo();
  void UpdateUndoActions();   // texts and enabled state from the current project's history
 public:
  QAction* undoAction() const { return a_undo_; }
  QAction* redoAction() const { return a_redo_; }
 protected:
  void closeEvent(QCloseEvent* e) override;
 private:
  taRootBase* root_;
  iObjectBrowser* browser_;
  iPropertyEditor* editor_;
  iProgramEditor* prog_editor_;
  iProgramPanel* prog_panel_;
  iControlPanelEditor* panel_editor_;
  iDataTablePanel* data_panel_;
  iToolBoxDock* toolbox_;
  QTabWidget* tabs_;
  iMessagePane* messages_;
  QLabel* status_obj_;
  QAction* a_undo_;
  QAction* a_redo_;
};
