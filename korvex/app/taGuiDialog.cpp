/*
 * Records a dialog as a flat list of elements that name their parent widget and layout, then shows
 * it through hooks or falls back to a plain question. Scripts fill it with the Add calls, may
 * rewrite button URLs with FixAllUrl, and call PostDialog for the answer. Apply and Revert pass
 * through the hooks and then signal the dialog's clients. A button's URL stays text until CallUrl
 * resolves it against the root object and calls the operation.
 */
#include "taGuiDialog.h"
#include "DataTable.h"
#include "taMisc.h"

// One set of hooks shared by all dialogs. Each is tested before use: post in CanShow, apply and
// revert in their own methods.
taGuiDialog::GuiHooks taGuiDialog::gui_hooks;

taString taGuiDialog::Element::Attr(const taString& key) const {
  // "label=a b; tooltip=c;": the value runs to the next semicolon
  int pos = 0;
  const taString a = attrs;
  // For "label=a b; tooltip=c;" the first semicolon is at 9, giving the pair "label=a b" and the
  // value "a b"; the scan goes on at 10 and yields "tooltip=c". When a key occurs twice, the first
  // one wins.
  while (pos < a.length()) {
    int semi = a.index(';', pos);
    // The last pair may lack its semicolon; it then runs to the end of the text.
    if (semi < 0) semi = a.length();
    taString pair = a.at(pos, semi - pos).trim();
    int eq = pair.index('=');
    // Requiring eq > 0 skips pieces with no equals sign or no key. The key is trimmed but blanks
    // right after the equals sign stay in the value.
    if (eq > 0 && pair.before(eq).trim() == key) return pair.after(eq);
    pos = semi + 1;
  }
  return taString();
}

void taGuiDialog::Initialize() {
  width = 0;
  height = 0;
}

// Returns the dialog to its empty state so that it can be filled again. Pointers obtained from
// FindElement are invalid afterwards.
void taGuiDialog::Reset() {
  prompt = "";
  win_title = "";
  width = 0;
  height = 0;
  els_.clear();
}

void taGuiDialog::SetSize(int w, int h) {
  width = w;
  height = h;
}

void taGuiDialog::AddWidget(const taString& name, const taString& parent, const taString& layout,
                            const taString& attrs) {
  Element e; e.kind = EL_WIDGET; e.name = name; e.parent = parent; e.layout = layout; e.attrs = attrs;
  Add(std::move(e));
}
// The layout comes before the widget here and in AddHBoxLayout, the reverse of AddWidget and
// AddLabel. Swapped arguments still compile, since both are strings.
void taGuiDialog::AddVBoxLayout(const taString& name, const taString& par_layout,
                                const taString& par_widget, const taString& attrs) {
  Element e; e.kind = EL_VBOX; e.name = name; e.layout = par_layout; e.parent = par_widget; e.attrs = attrs;
  Add(std::move(e));
}
void taGuiDialog::AddHBoxLayout(const taString& name, const taString& par_layout,
                                const taString& par_widget, const taString& attrs) {
  Element e; e.kind = EL_HBOX; e.name = name; e.layout = par_layout; e.parent = par_widget; e.attrs = attrs;
  Add(std::move(e));
}
void taGuiDialog::AddLabel(const taString& name, const taString& parent, const taString& layout,
                           const taString& attrs) {
  Element e; e.kind = EL_LABEL; e.name = name; e.parent = parent; e.layout = layout; e.attrs = attrs;
  Add(std::move(e));
}
// Spaces and stretches carry no name or parent, only the layout they sit in.
void taGuiDialog::AddSpace(int size, const taString& layout) {
  Element e; e.kind = EL_SPACE; e.size = size; e.layout = layout;
  Add(std::move(e));
}
void taGuiDialog::AddStretch(const taString& layout) {
  Element e; e.kind = EL_STRETCH; e.layout = layout;
  Add(std::move(e));
}
// The caller's reference is held by address, so it must outlive its use by the dialog.
void taGuiDialog::AddObjectPtr(taSmartRef* ref, TypeDef* type, const taString& name,
                               const taString& parent, const taString& layout, const taString& attrs) {
  Element e; e.kind = EL_OBJPTR; e.obj_ref = ref; e.obj_type = type; e.name = name;
  e.parent = parent; e.layout = layout; e.attrs = attrs;
  Add(std::move(e));
}
// Keeps the address of the caller's integer, not its value: the variable has to stay alive while
// the dialog may use it, so a local of a function that returns earlier will not do.
void taGuiDialog::AddIntField(int* val, const taString& name, const taString& parent,
                              const taString& layout, const taString& attrs) {
  Element e; e.kind = EL_INTFIELD; e.int_val = val; e.name = name; e.parent = parent;
  e.layout = layout; e.attrs = attrs;
  Add(std::move(e));
}
// The url is stored unchecked; a wrong path or operation is reported only when CallUrl runs.
void taGuiDialog::AddPushButton(const taString& name, const taString& parent, const taString& layout,
                                const taString& url, const taString& attrs) {
  Element e; e.kind = EL_PUSHBUTTON; e.name = name; e.parent = parent; e.layout = layout;
  e.url = url; e.attrs = attrs;
  Add(std::move(e));
}
void taGuiDialog::AddToolButton(const taString& name, const taString& parent, const taString& layout,
                                const taString& url, const taString& attrs) {
  Element e; e.kind = EL_TOOLBUTTON; e.name = name; e.parent = parent; e.layout = layout;
  e.url = url; e.attrs = attrs;
  Add(std::move(e));
}
void taGuiDialog::AddDataTable(DataTable* table, const taString& name, const taString& parent,
                               const taString& layout, const taString& attrs) {
  Element e; e.kind = EL_DATATABLE; e.name = name; e.parent = parent; e.layout = layout; e.attrs = attrs;
  Add(std::move(e));
  // This relies on Add appending to the end of els_; if it inserted elsewhere, the table would
  // land on another element.
  els_.back().table = table;   // a smart reference: it follows the element into the vector
}

void taGuiDialog::FixAllUrl(const taString& tag, const taString& path) {
  // A dot is added after path, so the tag has to cover the dot in the URL: tag "this." with path
  // ".programs[0]" turns "this.Run()" into ".programs[0].Run()". Elements without a URL are left
  // alone.
  for (Element& e : els_)
    if (!e.url.empty()) e.url.gsub(tag, path + ".");
}

// Returns the first element of that name, or null. The pointer goes into els_, so adding elements
// or calling Reset can invalidate it.
const taGuiDialog::Element* taGuiDialog::FindElement(const taString& name) const {
  for (const Element& e : els_)
    if (e.name == name) return &e;
  return nullptr;
}

// Needs an active GUI, windows not turned off and a post hook installed; PostDialog depends on the
// last of these to call the hook without testing it again.
bool taGuiDialog::CanShow() { return taMisc::gui_active && !taMisc::gui_no_win && gui_hooks.post; }

int taGuiDialog::PostDialog(bool modal) {
  // without windows (-nowin) nobody can answer a dialog: take the batch run's answer
  if (CanShow()) return gui_hooks.post(this, modal);
  const taString q = win_title.empty() ? prompt : win_title + ": " + prompt;
  // Choice gives the index of the button, so OK (0) becomes 1 and Cancel (1) becomes 0. The modal
  // argument has no effect on this route.
  return taMisc::Choice(q, "OK", "Cancel") == 0 ? 1 : 0;
}

void taGuiDialog::Apply() {
  // The hook runs before the signal, so clients that react to it find the values already copied.
  // Without a hook the signal is still sent.
  if (gui_hooks.apply) gui_hooks.apply(this);
  SigEmitUpdated();
}

void taGuiDialog::Revert() {
  if (gui_hooks.revert) gui_hooks.revert(this);
  SigEmitUpdated();
}

// Runs the operation a button names. ".programs[0].Run()" loses its "()" and is split at the last
// dot, index 12, into the path ".programs[0]" and the operation "Run". The parentheses are
// optional. False is returned after a report when the text, the object or the operation does not
// fit.
bool taGuiDialog::CallUrl(const taString& url) {
  taString u = url.trim();
  if (u.endsWith("()")) u = u.before(u.length() - 2);
  // Searched from the end because the path may contain dots itself. A missing root object is
  // reported with the same message as a missing dot.
  const int dot = u.index('.', -1);
  if (dot < 0 || !tabMisc::root) {
    taMisc::Error("taGuiDialog:", "the button's action", url, "is not of the form path.Operation()");
    return false;
  }
  const taString path = u.before(dot);
  const taString meth = u.after(dot);
  MemberDef* md = nullptr;
  // ".Save()" has its only dot at 0, which leaves an empty path and so means the root object
  // itself.
  taBase* obj = path.empty() ? tabMisc::root : tabMisc::root->FindFromPath(path, md);
  // a path that ends on a value member names that member's owner, not an object
  const bool value_member = md && md->type->kind != TypeDef::TK_CLASS &&
                            md->type->kind != TypeDef::TK_PTR && md->type->kind != TypeDef::TK_SMARTREF;
  if (!obj || value_member) {
    taMisc::Error("taGuiDialog:", "the button's action", url, "names no object at", path);
    return false;
  }
  MethodDef* mth = obj->GetTypeDef()->FindMethodName(meth);
  // The call below passes no arguments, so an operation with a required one is refused; one whose
  // arguments all have defaults is accepted.
  if (!mth || mth->MinArgs() > 0) {
    taMisc::Error("taGuiDialog:", "the button's action", url, "names no operation of",
                  obj->GetTypeDef()->name, "that can be called without arguments");
    return false;
  }
  mth->Call(obj, {});
  // True means that the operation was found and called; its own result is dropped.
  return true;
}

// AddObjectPtr and AddIntField are not registered here; both take raw addresses of C++ variables.
TA_TYPE_REG(taGuiDialog, taNBase, "a dialog built and posted by scripts", "") {
  reg.Member(&taGuiDialog::prompt, "prompt", "", "text shown above the dialog's contents");
  reg.Member(&taGuiDialog::win_title, "win_title", "", "title of the dialog's window");
  reg.Member(&taGuiDialog::width, "width", "", "asked-for width in pixels (0 = fit the contents)");
  reg.Member(&taGuiDialog::height, "height", "", "asked-for height in pixels (0 = fit the contents)");
  reg.Method(&taGuiDialog::Reset, "Reset", "", "clear the dialog");
  reg.Method(&taGuiDialog::SetSize, "SetSize", "", "set the size of the dialog", {"width", "height"});
  reg.Method(&taGuiDialog::AddWidget, "AddWidget", "", "add a widget",
             {"name", "parent", "layout", "attributes"}, {"", "", "", ""});
  reg.Method(&taGuiDialog::AddVBoxLayout, "AddVBoxLayout", "", "add a vertical box layout",
             {"name", "par_layout", "par_widget", "attributes"}, {"", "", "", ""});
  reg.Method(&taGuiDialog::AddHBoxLayout, "AddHBoxLayout", "", "add a horizontal box layout",
             {"name", "par_layout", "par_widget", "attributes"}, {"", "", "", ""});
  reg.Method(&taGuiDialog::AddLabel, "AddLabel", "", "add a label",
             {"name", "parent", "layout", "attributes"}, {"", "", "", ""});
  reg.Method(&taGuiDialog::AddSpace, "AddSpace", "", "add a fixed space to a layout", {"size", "layout"});
  reg.Method(&taGuiDialog::AddStretch, "AddStretch", "", "add a stretch to a layout", {"layout"});
  reg.Method(&taGuiDialog::AddPushButton, "AddPushButton", "",
             "add a push button that calls url (path.Operation())",
             {"name", "parent", "layout", "url", "attributes"}, {"", "", "", "", ""});
  reg.Method(&taGuiDialog::AddToolButton, "AddToolButton", "",
             "add a tool button that calls url (path.Operation())",
             {"name", "parent", "layout", "url", "attributes"}, {"", "", "", "", ""});
  reg.Method(&taGuiDialog::AddDataTable, "AddDataTable", "", "add an editor of a data table",
             {"table", "name", "parent", "layout", "attributes"}, {"", "", "", "", ""});
  reg.Method(&taGuiDialog::FixAllUrl, "FixAllUrl", "", "replace tag in every button URL by path",
             {"tag", "path"});
  reg.Method(&taGuiDialog::PostDialog, "PostDialog", "", "show the dialog; non-zero when confirmed",
             {"modal"}, {"false"});
  reg.Method(&taGuiDialog::Apply, "Apply", "", "copy the values shown into the data");
  reg.Method(&taGuiDialog::Revert, "Revert", "", "show the data's current values");
}
