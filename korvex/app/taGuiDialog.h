#pragma once
// taGuiDialog: a dialog that scripts and wizards build and post. It holds a description of
// its contents (widgets, box layouts, labels, spaces, value fields bound to the caller's
// data, buttons that call an object's operation, a table editor); the GUI library builds real
// widgets from it when the dialog is posted (gui_post). Without a GUI, posting asks the
// message sink the prompt with the buttons "OK" and "Cancel", so a batch run takes the sink's
// default answer (OK) and goes on with the values the caller set up.
//
// Attributes are "key=value;" lists: label, tooltip, max_width, max_height. A button's URL is
// "path.Operation()": the object at that path from the root and one of its script-callable
// operations that needs no argument (CallUrl); nothing else is run.

#include "taNBase.h"
#include "taSmartRef.h"

#include <vector>

class DataTable;

class taGuiDialog : public taNBase {
 public:
  enum ElKind {
    EL_WIDGET, EL_VBOX, EL_HBOX, EL_LABEL, EL_SPACE, EL_STRETCH, EL_OBJPTR, EL_INTFIELD,
    EL_PUSHBUTTON, EL_TOOLBUTTON, EL_DATATABLE
  };
  // one piece of the dialog's contents, in the order it was added
  struct Element {
    ElKind kind = EL_WIDGET;
    taString name;
    taString parent;        // the widget (or, for layouts, the layout) it sits in
    taString layout;        // the layout it is added to
    taString attrs;         // "key=value;" pairs
    taString url;           // buttons: what they call
    int size = 0;           // spaces
    int* int_val = nullptr;             // int fields: the caller's value
    taSmartRef* obj_ref = nullptr;      // object pointers: the caller's reference
    TypeDef* obj_type = nullptr;        //   and the type it may point to
    taSmartRef table;                   // table editors: the table
    taString Attr(const taString& key) const;   // "" when the attribute is not given
  };

  taString prompt;     // text shown above the dialog's contents
  taString win_title;  // title of the dialog's window
  int width;           // asked-for width in pixels (0 = fit the contents)
  int height;          // asked-for height in pixels (0 = fit the contents)

  // back to an empty dialog: no prompt, no title, no asked-for size, no contents
  virtual void Reset();
  virtual void SetSize(int width, int height);
  void AddWidget(const taString& name, const taString& parent = "", const taString& layout = "",
                 const taString& attrs = "");
  void AddVBoxLayout(const taString& name, const taString& par_layout = "",
                     const taString& par_widget = "", const taString& attrs = "");
  void AddHBoxLayout(const taString& name, const taString& par_layout = "",
                     const taString& par_widget = "", const taString& attrs = "");
  void AddLabel(const taString& name, const taString& parent, const taString& layout,
                const taString& attrs);
  void AddSpace(int size, const taString& layout);
  void AddStretch(const taString& layout);
  void AddObjectPtr(taSmartRef* ref, TypeDef* type, const taString& name, const taString& parent,
                    const taString& layout, const taString& attrs = "");
  void AddIntField(int* val, const taString& name, const taString& parent, const taString& layout,
                   const taString& attrs = "");
  void AddPushButton(const taString& name, const taString& parent, const taString& layout,
                     const taString& url, const taString& attrs = "");
  void AddToolButton(const taString& name, const taString& parent, const taString& layout,
                     const taString& url, const taString& attrs = "");
  void AddDataTable(DataTable* table, const taString& name, const taString& parent,
                    const taString& layout, const taString& attrs = "");
  // replaces tag in every button URL by path (the object the buttons act on)
  void FixAllUrl(const taString& tag, const taString& path);
  const std::vector<Element>& elements() const { return els_; }
  const Element* FindElement(const taString& name) const;

  // shows the dialog; non-zero when it was confirmed
  virtual int PostDialog(bool modal = false);
  // a user can see and edit the dialogs; otherwise (-nogui, -nowin) PostDialog takes the
  // batch run's answer to the question what they ask
  static bool CanShow();
  // copy the values shown into the data (Apply) or the data into what is shown (Revert)
  virtual void Apply();
  virtual void Revert();

  // runs a button's URL; false, after a report, when it names no object or no operation that
  // can be called without arguments
  static bool CallUrl(const taString& url);

  // the GUI library's dialog: posts it (result as PostDialog), copies between it and the data
  struct GuiHooks {
    int (*post)(taGuiDialog* dlg, bool modal) = nullptr;
    void (*apply)(taGuiDialog* dlg) = nullptr;
    void (*revert)(taGuiDialog* dlg) = nullptr;
  };
  static GuiHooks gui_hooks;

  TA_BASEFUNS_NOCOPY(taGuiDialog, taNBase);
 private:
  void Add(Element&& el) { els_.push_back(std::move(el)); }
  std::vector<Element> els_;
  void Initialize();
  void Destroy() {}
};
