#pragma once
// iMainWindow: the application window over the root: menus (File, Edit, View, Help), a tool
// bar, the object browser docked on the left, the toolbox docked on the right, the selected
// object's property panel in the middle (with the program editor beside it for programs) and
// a status bar; a control panel shows as its own editor beside its properties. Projects are opened, saved and closed from here.

#include "taString.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QTabWidget;
class iControlPanelEditor;
class iObjectBrowser;
class iProgramEditor;
class iPropertyEditor;
class iToolBoxDock;
class taBase;
class taRootBase;
class taProject;

class iMainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit iMainWindow(taRootBase* root, QWidget* parent = nullptr);
  iObjectBrowser* browser() const { return browser_; }
  iPropertyEditor* editor() const { return editor_; }
  iProgramEditor* programEditor() const { return prog_editor_; }
  iControlPanelEditor* panelEditor() const { return panel_editor_; }
  iToolBoxDock* toolbox() const { return toolbox_; }
  QTabWidget* centerTabs() const { return tabs_; }
  // selects obj in the browser and edits it
  bool SelectObject(taBase* obj);
  // "BrowserSelectMe", "BrowserExpandAll" on obj
  void BrowserAction(taBase* obj, const taString& fun);
  taProject* CurrentProject() const;
  bool OpenProject(const taString& fname);
  bool SaveProject(taProject* prj, const taString& fname = "");

 public slots:
  void EditObject(taBase* obj);
  void fileOpen();
  void fileSave();
  void fileSaveAs();
  void fileClose();
  void helpAbout();
 protected:
  void closeEvent(QCloseEvent* e) override;
 private:
  taRootBase* root_;
  iObjectBrowser* browser_;
  iPropertyEditor* editor_;
  iProgramEditor* prog_editor_;
  iControlPanelEditor* panel_editor_;
  iToolBoxDock* toolbox_;
  QTabWidget* tabs_;
  QLabel* status_obj_;
};
