/*
 * Shows the objects below a root as a tree and lets the user edit that tree by menu and by drag
 * and drop. Nodes get their children on demand: when opened, or when FindNode walks down an
 * object's chain of owners to reach it. Menu entries and drops end in the same editing methods,
 * which first check that the list accepts the change, then take an undo step, then make the
 * change, and mostly withdraw the step if it fails. A node can outlast its object, with data()
 * null, until RemoveDead sweeps it out, so node data is tested before use.
 */
#include "iObjectBrowser.h"
#include "iBrowserNode.h"
#include "taBase.h"

#include "TypeDef.h"
#include "iMethodButtonMgr.h"
#include "taList_impl.h"
#include "taMisc.h"
#include "taSigLink.h"
#include "taSmartRef.h"
#include "taProject.h"
#include "taiMisc.h"
#include "taiQt.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

iObjectBrowser::iObjectBrowser(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("iObjectBrowser");
  setColumnCount(2);
  setHeaderLabels({"Object", "Type"});
  // the names first, at a width that shows them at the depth of a network's layers, the
  // types after them (scrolled to in a narrow dock): a stretched name column beside a fixed
  // type column left no room for the names once the dock was narrow
  header()->setSectionResizeMode(0, QHeaderView::Interactive);
  header()->setStretchLastSection(true);
  setColumnWidth(0, 230);
  setIndentation(14);
  setUniformRowHeights(true);
  setAlternatingRowColors(true);
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  connect(this, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* it) {
    // FindNode, ExpandRec and SetRoot call Populate as well, so it must bear being called again on
    // a node that is already filled.
    static_cast<iBrowserNode*>(it)->Populate();
  });
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
    auto* n = static_cast<iBrowserNode*>(cur);
    // cur is null when no item is current, and data() is null for a node whose object has gone but
    // which has not been swept out yet.
    if (n && n->data()) emit objectSelected(n->data());
  });
}

void iObjectBrowser::SetRoot(taBase* root) {
  // This deletes every item, the old root node among them, so root_node_ must be set anew before
  // anything reads it. A null root leaves an empty tree.
  clear();
  root_node_ = root ? new iBrowserNode(this, nullptr, root, "root") : nullptr;
  if (root_node_) {
    root_node_->Populate();
    root_node_->setExpanded(true);
  }
}

// Collects the owners from obj up to the root, then walks the same chain down through the nodes,
// filling each on the way. For a chain of obj, its list, a network and the root, the walk starts
// at index 2, the network, since the root node is already known.
iBrowserNode* iObjectBrowser::FindNode(taBase* obj) {
  if (!obj || !root_node_ || !root_node_->data()) return nullptr;
  std::vector<taBase*> chain;
  for (taBase* o = obj; o; o = o->GetOwner()) {
    chain.push_back(o);
    if (o == root_node_->data()) break;
  }
  // The climb ended at an object without an owner and not at the root, so obj lies outside this
  // tree.
  if (chain.back() != root_node_->data()) return nullptr;
  iBrowserNode* n = root_node_;
  for (int i = (int)chain.size() - 2; i >= 0 && n; --i) {
    n->Populate();
    iBrowserNode* c = n->FindChild(chain[i]);
    if (!c) {
      // an owner that the tree does not show (e.g. a group's bookkeeping): go past it
      continue;
    }
    n = c;
  }
  // When obj itself has no node, n is left at the nearest owner that has one; the test returns
  // null then, so that callers do not act on the wrong object.
  return n && n->data() == obj ? n : nullptr;
}

// Opens the ancestors first so that the node can be scrolled to. Making it the current item also
// emits objectSelected, through the connection made in the constructor, if another item was
// current before.
bool iObjectBrowser::SelectObject(taBase* obj) {
  iBrowserNode* n = FindNode(obj);
  if (!n) return false;
  for (QTreeWidgetItem* p = n->parent(); p; p = p->parent()) p->setExpanded(true);
  setCurrentItem(n);
  scrollToItem(n);
  return true;
}

void iObjectBrowser::ExpandRec(iBrowserNode* n, int depth) {
  // The starting node is depth 0, so nodes at depths 0 to 3 can open, four levels in all; this
  // also bounds the recursion.
  if (depth > 3) return;
  // The children must be there before they are counted: an unfilled node would pass the length
  // test below whatever its object holds.
  n->Populate();
  // long lists (a layer's units ...) stay folded: they would bury everything else
  if (depth > 0 && n->childCount() > 12) return;
  n->setExpanded(true);
  for (int i = 0; i < n->childCount(); ++i) ExpandRec(static_cast<iBrowserNode*>(n->child(i)), depth + 1);
}

bool iObjectBrowser::ExpandAll(taBase* obj) {
  iBrowserNode* n = FindNode(obj);
  if (!n) return false;
  for (QTreeWidgetItem* p = n->parent(); p; p = p->parent()) p->setExpanded(true);
  ExpandRec(n, 0);
  return true;
}

taBase* iObjectBrowser::SelectedObject() const {
  auto* n = static_cast<iBrowserNode*>(currentItem());
  return n ? n->data() : nullptr;
}

// Leaves the sweep to the event loop. The flag makes a burst of calls cost one sweep, however many
// objects went in it.
void iObjectBrowser::ScheduleRemoveDead() {
  if (purge_pending_) return;
  purge_pending_ = true;
  QTimer::singleShot(0, this, [this] { RemoveDead(); });
}

void iObjectBrowser::ScheduleRefreshTexts() {
  if (texts_pending_) return;
  // Shares one pass over the tree among the calls made before the timer fires. The flag is cleared
  // before the pass, so a change reported during it schedules another.
  texts_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    texts_pending_ = false;
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it) static_cast<iBrowserNode*>(*it)->UpdateText();
  });
}

void iObjectBrowser::RemoveDead() {
  purge_pending_ = false;
  // Dead nodes are gathered first and deleted afterwards, because a deletion during the walk would
  // shift the child indexes and could free items still on the stack.
  std::vector<QTreeWidgetItem*> dead;
  std::vector<QTreeWidgetItem*> stack;
  for (int i = 0; i < topLevelItemCount(); ++i) stack.push_back(topLevelItem(i));
  while (!stack.empty()) {
    QTreeWidgetItem* it = stack.back();
    stack.pop_back();
    // The walk does not go below a dead node: deleting an item deletes its children with it, so a
    // dead child listed as well would be deleted twice.
    if (!static_cast<iBrowserNode*>(it)->data()) { dead.push_back(it); continue; }
    for (int i = 0; i < it->childCount(); ++i) stack.push_back(it->child(i));
  }
  for (QTreeWidgetItem* it : dead) {
    if (it == root_node_) root_node_ = nullptr;
    delete it;
  }
}

// --- editing the tree

const char* iObjectBrowser::kMimeType = "application/x-korvex-object-path";

namespace {
// the member of its owner that a list is, when it is one
MemberDef* OwnerMember(const taList_impl* list) {
  taBase* own = list ? list->GetOwner() : nullptr;
  return own ? own->GetTypeDef()->FindMemberPtr(own, list) : nullptr;
}
taList_impl* OwnerList(const taBase* obj) {
  // Null for a null object, for one whose owner is not a list, and where the list says that it
  // does not own it. Duplicate, Delete and DropOn take null to mean that the object cannot be
  // handled as a list element.
  auto* l = obj ? dynamic_cast<taList_impl*>(obj->GetOwner()) : nullptr;
  return l && l->IsOwned(obj) ? l : nullptr;
}
bool IsWithin(const taBase* o, const taBase* top) {
  // The walk starts at o itself, so an object counts as within itself; DropOn relies on this to
  // refuse a group dropped onto itself.
  for (; o; o = o->GetOwner())
    if (o == top) return true;
  return false;
}
taUndoMgr* UndoOf(taBase* obj) {
  taProject* p = taProject::ProjectOf(obj);
  return p ? &p->undo_mgr : nullptr;
}
// the step of an operation, taken once it is known to go ahead; false: none was taken
bool Step(taBase* obj, const taString& action) {
  taUndoMgr* um = UndoOf(obj);
  // Also false for an object outside any project, which has no undo manager; the operation itself
  // still goes ahead.
  return um && um->SaveUndo(obj, action);
}
// an operation that failed after its step was taken: the step goes again
void Unstep(taBase* obj, bool stepped) {
  // Without this test, a failed operation that had recorded nothing would cancel the step of some
  // earlier one.
  if (stepped)
    if (taUndoMgr* um = UndoOf(obj)) um->CancelLastStep();
}
}  // namespace

std::vector<TypeDef*> iObjectBrowser::NewTypes(const taList_impl* list) {
  std::vector<TypeDef*> out;
  if (!list || !list->el_base) return out;
  // Walks the type tree downwards from the list's base type with a stack. A type that is left out
  // still has its children looked at, so an abstract base does not hide the concrete types below
  // it.
  std::vector<TypeDef*> todo{list->el_base};
  while (!todo.empty()) {
    TypeDef* td = todo.back();
    todo.pop_back();
    for (TypeDef* c : td->children) todo.push_back(c);
    // (the toolkit's own implementation bases say NO_INSTANCE of themselves, not of the
    // lists and groups made from them)
    if (!td->IsAbstract() && !td->HasOption("HIDDEN") && !td->options.Has("NO_INSTANCE") && list->ElTypeFits(td))
      out.push_back(td);
  }
  std::sort(out.begin(), out.end(), [list](TypeDef* a, TypeDef* b) {
    // the list's usual type first, then by name
    if ((a == list->el_typ) != (b == list->el_typ)) return a == list->el_typ;
    return a->name < b->name;
  });
  return out;
}

namespace {
// the categories a model reaches for first lead the New menu; the rest follow by name, Other last
const char* const kCategoryOrder[] = {"Data", "Network", "Specs", "Program", "Display"};

// Turns a CAT_ option's value into the name shown in the menu; a value without an entry is shown
// as it is. kCategoryOrder is compared with the result, so it must hold the labels: "Specs", not
// "Spec".
taString CategoryLabel(const taString& cat) {
  static const std::map<taString, taString> labels{
      {"Spec", "Specs"}, {"VirtEnv", "Virtual environment"}, {"ActR", "ACT-R"}, {"Bp", "Backprop"},
      {"Cs", "Constraint satisfaction"}, {"So", "Self-organizing"}, {"Image", "Images"}, {"Sound", "Audio"},
      {"Project", "Projects"}, {"Wizard", "Wizards"}, {"Thread", "Threads"}};
  auto it = labels.find(cat);
  return it == labels.end() ? cat : it->second;
}

// korvex's own kinds register no category of their own
const std::map<taString, taString>& KorvexCategories() {
  // NewCategoryOf returns these values without passing them through CategoryLabel, so they must be
  // written as the menu shows them.
  static const std::map<taString, taString> cats{
      {"taMatrix", "Data"}, {"DataTable", "Data"}, {"DataCol", "Data"}, {"DataSelectSpec", "Data"},
      {"taDataProc", "Data"}, {"Program", "Program"}, {"ProgVar", "Program"}, {"ProgEl", "Program"},
      {"ProgArg", "Program"}, {"ProgType", "Program"}, {"DynEnumType", "Program"}, {"DynEnumItem", "Program"},
      {"ControlPanel", "Program"}, {"taDataView", "Display"}, {"T3Panel", "Display"}, {"ColorScale", "Display"},
      {"ColorScaleSpec", "Display"}, {"ColorScaleColor", "Display"}, {"ViewColor", "Display"},
      {"taColor", "Display"}, {"taMath", "Math"}, {"RndSeed", "Math"}, {"Random", "Math"}, {"RandomSpec", "Math"}};
  return cats;
}

bool TypeNameLess(const TypeDef* a, const TypeDef* b) { return a->name < b->name; }

// the deepest type every one of types inherits from
TypeDef* CommonBase(const std::vector<TypeDef*>& types) {
  if (types.empty()) return nullptr;
  // Climbs from the first type and stops at the first base that all share, so the result may be
  // one of the types themselves. Null when they share none.
  for (TypeDef* b = types[0]; b; b = b->parent) {
    bool all = true;
    for (TypeDef* t : types) all = all && t->InheritsFrom(b);
    if (all) return b;
  }
  return nullptr;
}

// types (sorted) cut into menus of at most kNewMenuMax, each named by its first and last type
void SplitByName(std::vector<TypeDef*> types, iObjectBrowser::NewMenuGroup& g) {
  std::sort(types.begin(), types.end(), TypeNameLess);
  if ((int)types.size() <= iObjectBrowser::kNewMenuMax) {
    g.types.insert(g.types.end(), types.begin(), types.end());
    return;
  }
  // Both divisions round up, which evens out the menus: if the limit were 20, 45 types would give
  // 3 menus of 15 and not 20, 20 and 5.
  const int n_chunks = ((int)types.size() + iObjectBrowser::kNewMenuMax - 1) / iObjectBrowser::kNewMenuMax;
  const int per = ((int)types.size() + n_chunks - 1) / n_chunks;
  for (int i = 0; i < (int)types.size(); i += per) {
    iObjectBrowser::NewMenuGroup c;
    const int end = std::min((int)types.size(), i + per);
    c.types.assign(types.begin() + i, types.begin() + end);
    c.name = types[i]->name + " ... " + types[end - 1]->name;
    g.subs.push_back(std::move(c));
  }
}

// a sub-menu is named after what its types have in common
taString GroupName(const std::vector<TypeDef*>& types) {
  TypeDef* b = CommonBase(types);
  if (!b) return "Other";
  if (b->IsList()) return "Lists and groups";
  return b->name;
}

// a menu of types: flat when they fit; else grouped by the types just below their common base
// (a group is named after its own common base), groups of two or three taken into the menu
// itself while it stays short enough, leaves that are still too many cut by name
iObjectBrowser::NewMenuGroup ByHierarchy(const taString& name, std::vector<TypeDef*> types) {
  constexpr size_t kMax = iObjectBrowser::kNewMenuMax;
  iObjectBrowser::NewMenuGroup g;
  g.name = name;
  if (types.size() <= kMax) {
    std::sort(types.begin(), types.end(), TypeNameLess);
    g.types = std::move(types);
    return g;
  }
  // Null when the types have no base in common; all of them then go to the flat list and are cut
  // by name.
  TypeDef* base = CommonBase(types);
  std::map<TypeDef*, std::vector<TypeDef*>> below;   // by the type just below base on the way
  std::vector<TypeDef*> flat;
  for (TypeDef* t : types) {
    if (t == base || !base) {
      flat.push_back(t);
      continue;
    }
    // Climbs until c is a direct child of base. With base A, B below A and D below B, the type D
    // is filed under B.
    TypeDef* c = t;
    while (c->parent && c->parent != base) c = c->parent;
    below[c].push_back(t);
  }
  std::vector<std::vector<TypeDef*>> kids;
  for (auto& [c, ts] : below) {
    // A group of one would be a sub-menu with a single entry, so its type goes into the menu
    // itself.
    if (ts.size() == 1) flat.push_back(ts[0]);
    else kids.push_back(std::move(ts));
  }
  // Smallest first, so the loop below can stop at the first group that is too big to take in.
  std::stable_sort(kids.begin(), kids.end(), [](auto& a, auto& b) { return a.size() < b.size(); });
  // a sub-menu of two or three is more trouble than its entries
  size_t k = 0;
  // The sum counts one entry for each group still to come. If the limit were 20, with 10 flat
  // types and groups of 2, 3 and 9, the first gives 10 + 2 + 2 = 14 and the second 12 + 3 + 1 =
  // 16, so both are taken in; the group of 9 stays a sub-menu.
  while (k < kids.size() && kids[k].size() <= 3 && flat.size() + kids[k].size() + (kids.size() - k - 1) <= kMax) {
    flat.insert(flat.end(), kids[k].begin(), kids[k].end());
    ++k;
  }
  std::vector<iObjectBrowser::NewMenuGroup> subs;
  for (; k < kids.size(); ++k) {
    const taString nm = GroupName(kids[k]);
    // The recursion ends because each group is smaller than types: if all of them lay below one
    // child of base, CommonBase would have returned that child or a deeper type. The name is taken
    // first, as the move empties kids[k].
    subs.push_back(ByHierarchy(nm, std::move(kids[k])));
  }
  std::sort(subs.begin(), subs.end(), [](auto& a, auto& b) { return a.name < b.name; });
  iObjectBrowser::NewMenuGroup leaves;
  SplitByName(std::move(flat), leaves);
  g.types = std::move(leaves.types);
  g.subs = std::move(leaves.subs);
  g.subs.insert(g.subs.end(), subs.begin(), subs.end());
  // a menu holding little but one sub-menu is that sub-menu
  if (g.subs.size() == 1 && g.types.size() + g.subs[0].types.size() + g.subs[0].subs.size() <= kMax) {
    // The sub-menu is moved out to a local first, because the assignment to g.subs below destroys
    // the element that it came from.
    iObjectBrowser::NewMenuGroup only = std::move(g.subs[0]);
    g.types.insert(g.types.end(), only.types.begin(), only.types.end());
    std::sort(g.types.begin(), g.types.end(), TypeNameLess);
    g.subs = std::move(only.subs);
  }
  return g;
}

// how many elements of each type the lists of list's own type in its project hold (the
// browser's tree of the project, walked to a bound so that a big network does not stall a menu)
std::map<TypeDef*, int> TypesInUse(const taList_impl* list) {
  std::map<TypeDef*, int> n;
  taProject* prj = taProject::ProjectOf(const_cast<taList_impl*>(list));
  if (!prj) return n;
  TypeDef* list_t = list->GetTypeDef();
  std::vector<taBase*> todo{prj};
  // Counts visited objects against the bound. When it is reached the counts are partial, which
  // affects only the types that lead the menu, not which types it offers.
  int visited = 0;
  while (!todo.empty() && visited < 20000) {
    taBase* o = todo.back();
    todo.pop_back();
    ++visited;
    if (auto* l = dynamic_cast<taList_impl*>(o); l && l->GetTypeDef() == list_t) {
      for (int i = 0; i < l->size; ++i)
        if (taBase* e = l->FastEl_(i)) ++n[e->GetTypeDef()];
      // The elements of a matching list are counted but not walked into, so lists of the same type
      // nested inside them add nothing.
      continue;
    }
    std::vector<iBrowserNode::Child> kids;
    iBrowserNode::Children(o, kids);
    for (auto& k : kids) todo.push_back(k.obj);
  }
  return n;
}
}  // namespace

// The nearest type on the way up that has a category decides, and at each step a CAT_ option comes
// before the built-in table. Only when the whole line of parents gives nothing is a _List or
// _Group suffix cut off and the held type asked instead. A null td gives "Other".
taString iObjectBrowser::NewCategoryOf(const TypeDef* td) {
  const auto& korvex = KorvexCategories();
  for (const TypeDef* t = td; t; t = t->parent) {
    taString c = t->options.After("CAT_");
    if (!c.empty()) return CategoryLabel(c);
    auto it = korvex.find(t->name);
    if (it != korvex.end()) return it->second;
  }
  // a list or group: what it holds ("Layer_Group" holds layers)
  for (const char* suf : {"_List", "_Group"})
    if (td && td->name.endsWith(suf))
      if (TypeDef* held = TypeDef::FindGlobalTypeName(td->name.before(td->name.length() - (int)strlen(suf))))
        if (held != td) return NewCategoryOf(held);
  return "Other";
}

iObjectBrowser::NewMenuGroup iObjectBrowser::NewMenuLayout(const taList_impl* list) {
  NewMenuGroup root;
  root.name = "New";
  std::vector<TypeDef*> types = NewTypes(list);
  // A null list has no types and so leaves here, before list is dereferenced below. A short menu
  // keeps the order of NewTypes, the usual type first.
  if ((int)types.size() <= kNewMenuMax) {
    root.types = std::move(types);
    return root;
  }
  // first the types this project's lists of this kind hold, most first, and the list's own
  // element type; then everything by category
  // (a list that takes anything names its base as its usual type: that is no help here)
  TypeDef* usual = list->el_typ != list->el_base ? list->el_typ : nullptr;
  std::map<TypeDef*, int> used = TypesInUse(list);
  std::vector<TypeDef*> most;
  for (TypeDef* t : types)
    if (t == usual || used.count(t)) most.push_back(t);
  // The stable sort leaves types with equal counts in the name order that they came in. The usual
  // type may be in use nowhere; used[] then gives it a count of 0.
  std::stable_sort(most.begin(), most.end(), [&](TypeDef* a, TypeDef* b) {
    if ((a == usual) != (b == usual)) return a == usual;
    return used[a] > used[b];
  });
  // The cut comes before the table is added, so the leading part can have nine entries but the
  // table is not cut off.
  if (most.size() > 8) most.resize(8);
  // a table of its own is what an object kept by a program or a project most often is
  TypeDef* table = TypeDef::FindGlobalTypeName("DataTable");
  if (table && std::find(types.begin(), types.end(), table) != types.end() &&
      std::find(most.begin(), most.end(), table) == most.end())
    most.push_back(table);
  root.types = most;
  std::map<taString, std::vector<TypeDef*>> by_cat;
  // Every type is filed here, the leading ones too, so those appear a second time under their
  // category and the sub-menus stay complete.
  for (TypeDef* t : types) by_cat[NewCategoryOf(t)].push_back(t);
  std::vector<taString> order;
  for (const char* c : kCategoryOrder)
    if (by_cat.count(c)) order.push_back(c);
  for (auto& [c, ts] : by_cat)
    if (std::find(order.begin(), order.end(), c) == order.end() && c != "Other") order.push_back(c);
  if (by_cat.count("Other")) order.push_back("Other");
  for (const taString& c : order) root.subs.push_back(ByHierarchy(c, by_cat[c]));
  return root;
}

// Says why a list's contents may not be edited; an empty string means that they may. Whether a
// given type fits the list is a separate question, which callers put to ElTypeFits. A list that is
// not a member of its owner has no member options to refuse by.
taString iObjectBrowser::ListRefuses(const taList_impl* list) {
  if (!list) return "it is not in a list";
  MemberDef* md = OwnerMember(list);
  if (md && (md->HasOption("READ_ONLY") || md->HasOption("GUI_READ_ONLY")))
    return list->GetPathNames() + " is read-only";
  if (md && md->HasOption("LINK_GROUP"))
    return list->GetPathNames() + " only refers to objects that live elsewhere";
  return taString();
}

taBase* iObjectBrowser::NewIn(taBase* list_obj, TypeDef* td) {
  auto* list = dynamic_cast<taList_impl*>(list_obj);
  if (!list) {
    taMisc::Error("New:", list_obj ? list_obj->GetPathNames() : taString("(nothing)"), "is not a list: pick the list or group to add to");
    return nullptr;
  }
  if (taString why = ListRefuses(list); !why.empty()) {
    taMisc::Error("New: nothing can be added here:", why);
    return nullptr;
  }
  if (!td || td->IsAbstract() || !list->ElTypeFits(td)) {
    taMisc::Error("New:", list->GetPathNames(), "takes", list->el_base ? list->el_base->name : taString("no"),
                  "objects, and", td ? td->name : taString("(no type)"), "cannot be made there");
    return nullptr;
  }
  // Taken after the checks, so a refused request leaves no step, and before New_, so that the
  // record holds the list as it was.
  const bool stepped = Step(list, "New " + td->name);
  taBase* nw = list->New_(1, td);
  if (!nw) {
    Unstep(list, stepped);
    taMisc::Error("New: could not make a", td->name, "in", list->GetPathNames());
    return nullptr;
  }
  SelectObject(nw);
  return nw;
}

taBase* iObjectBrowser::Duplicate(taBase* obj) {
  taList_impl* list = OwnerList(obj);
  if (!list) {
    taMisc::Error("Duplicate:", obj ? obj->GetPathNames() : taString("(nothing)"),
                  "is part of its owner, not an element of a list: only list elements can be duplicated");
    return nullptr;
  }
  if (taString why = ListRefuses(list); !why.empty()) {
    taMisc::Error("Duplicate: nothing can be added here:", why);
    return nullptr;
  }
  if (!list->ElTypeFits(obj->GetTypeDef())) {
    taMisc::Error("Duplicate:", list->GetPathNames(), "takes only", list->el_base->name, "objects, not", obj->GetTypeDef()->name);
    return nullptr;
  }
  // The copy is made before the undo step, so an object that cannot be cloned leaves no step to
  // withdraw.
  taBase* dup = obj->Clone();
  if (!dup) {
    taMisc::Error("Duplicate: a", obj->GetTypeDef()->name, "cannot be copied");
    return nullptr;
  }
  const int idx = list->FindEl_(obj);
  const bool stepped = Step(list, "Duplicate " + obj->GetTypeDef()->name);
  if (!list->Insert_(dup, idx + 1)) {
    Unstep(list, stepped);
    // The list did not take the copy, so nothing owns it; taking a reference and dropping it again
    // releases it.
    taBase::Ref(dup);
    taBase::unRefDone(dup);
    taMisc::Error("Duplicate:", list->GetPathNames(), "did not take the copy of", obj->GetPathNames());
    return nullptr;
  }
  // A copy of "Hidden" becomes "Hidden_copy"; an object without a name leaves its copy's name
  // alone.
  if (!obj->GetName().empty()) dup->SetName(obj->GetName() + "_copy");
  dup->UpdateAfterEdit();
  SelectObject(dup);
  return dup;
}

// Finds the holders of smart references to obj through the clients of its signal link. An object
// without a link gives an empty list, and a holder with several references to obj appears once.
// Pointers of other kinds are not found.
std::vector<taBase*> iObjectBrowser::PointersTo(taBase* obj) {
  std::vector<taBase*> out;
  if (!obj || !obj->GetSigLink()) return out;
  for (ISigLinkClient* c : obj->GetSigLink()->clients()) {
    auto* ref = dynamic_cast<taSmartRef*>(c);
    taBase* holder = ref ? ref->GetOwner() : nullptr;
    if (!holder || IsWithin(holder, obj)) continue;   // its own parts pointing in
    if (std::find(out.begin(), out.end(), holder) == out.end()) out.push_back(holder);
  }
  return out;
}

bool iObjectBrowser::Delete(taBase* obj) {
  taList_impl* list = OwnerList(obj);
  if (!list) {
    taMisc::Error("Delete:", obj ? obj->GetPathNames() : taString("(nothing)"),
                  "is part of its owner, not an element of a list: it cannot be deleted on its own");
    return false;
  }
  if (taString why = ListRefuses(list); !why.empty()) {
    taMisc::Error("Delete: nothing can be removed here:", why);
    return false;
  }
  std::vector<taBase*> refs = PointersTo(obj);
  if (!refs.empty()) {
    taString who;
    for (size_t i = 0; i < refs.size() && i < 8; ++i) who += (i ? ", " : "") + refs[i]->GetPathNames();
    if (refs.size() > 8) who += ", ...";
    if (!taMisc::Confirm(obj->GetDisplayName() + " is pointed at by " + taString((int)refs.size()) +
                         " object(s): " + who + ". Delete it? Their pointers to it are cleared."))
      return false;
  }
  // The position is read while the object is still in the list, since it is needed afterwards to
  // choose the next selection.
  const int idx = list->FindEl_(obj);
  // the record holds the pointers at it too: an undo points them at it again
  taUndoMgr* um = UndoOf(list);
  const bool stepped = um && um->SaveUndoOfAll({list}, refs, "Delete " + obj->GetDisplayName());
  // the smart references clear themselves as the object goes
  if (!list->RemoveIdx(idx)) {
    Unstep(list, stepped);
    return false;
  }
  // Selects the element that moved into the gap, or the new last one: deleting index 2 of 3 leaves
  // size 2, and min(2, 1) picks index 1. An emptied list is selected itself.
  SelectObject(list->size > 0 ? list->SafeEl_(std::min(idx, list->size - 1)) : static_cast<taBase*>(list));
  return true;
}

bool iObjectBrowser::Rename(taBase* obj, const taString& nm) {
  const taString n = nm.trim();
  if (!obj || n.empty()) {
    taMisc::Error("Rename: a name must not be empty");
    return false;
  }
  if (obj->GetTypeDef()->FindMemberName("name") == nullptr) {
    taMisc::Error("Rename: a", obj->GetTypeDef()->name, "has no name of its own");
    return false;
  }
  if (n == obj->GetName()) return true;   // no change, no step
  const bool stepped = Step(obj, "Rename");
  if (!obj->SetName(n)) {
    Unstep(obj, stepped);
    taMisc::Error("Rename:", obj->GetPathNames(), "did not take the name", n.quoted());
    return false;
  }
  obj->UpdateAfterEdit();
  // The new name is shown on the next turn of the event loop, when the node texts are renewed.
  ScheduleRefreshTexts();
  return true;
}

taBase* iObjectBrowser::DropOn(taBase* obj, taBase* target, bool copy) {
  if (!obj || !target) return nullptr;
  // A target that is a list takes the object in, even if it is itself an element of another list.
  // Only a target that is no list stands for a position, the one just after it; idx stays -1 for
  // "at the end".
  auto* list = dynamic_cast<taList_impl*>(target);
  int idx = -1;
  if (!list) {   // onto an element: after it, in its list
    list = OwnerList(target);
    if (list) idx = list->FindEl_(target) + 1;
  }
  const taString what = obj->GetDisplayName() + " (" + obj->GetTypeDef()->name + ")";
  if (!list) {
    taMisc::Info("Drop:", target->GetPathNames(), "is not a list:", what, "was not moved");
    return nullptr;
  }
  if (taString why = ListRefuses(list); !why.empty()) {
    taMisc::Info("Drop:", what, "cannot go there:", why);
    return nullptr;
  }
  if (!list->ElTypeFits(obj->GetTypeDef())) {
    taMisc::Info("Drop:", list->GetPathNames(), "takes only", list->el_base->name, "objects:", what, "cannot go there");
    return nullptr;
  }
  taList_impl* from = OwnerList(obj);
  // Only a move needs the source list's consent; a copy may be taken out of a read-only list or
  // from a part of its owner.
  if (!copy && (!from || !ListRefuses(from).empty())) {
    taMisc::Info("Drop:", what, "cannot leave where it is (", from ? ListRefuses(from) : taString("it is part of its owner"), ")");
    return nullptr;
  }
  // This holds for copies as well as moves. A move would make the object its own owner further up
  // the chain.
  if (IsWithin(list, obj)) {
    taMisc::Info("Drop:", what, "cannot go inside itself");
    return nullptr;
  }
  taBase* moved = obj;
  const taString tname = obj->GetTypeDef()->name;
  if (copy) {
    moved = obj->Clone();
    // Without a clone no step is taken, and stepped is then false, so the Unstep below does
    // nothing.
    const bool stepped = moved && Step(list, "Copy " + tname);
    if (!moved || !list->Insert_(moved, idx)) {
      Unstep(list, stepped);
      if (moved) {
        taBase::Ref(moved);
        taBase::unRefDone(moved);
      }
      taMisc::Info("Drop:", list->GetPathNames(), "did not take a copy of", what);
      return nullptr;
    }
  } else if (from == list) {
    const int at = list->FindEl_(obj);
    // Taking the object out shifts the later ones down by one, hence idx - 1 when it moves towards
    // the end. In A B C D, dropping A on C gives idx 3 and to 2, so B C A D; dropping D on A gives
    // idx 1 and to 1, so A D B C.
    const int to = idx < 0 ? list->size - 1 : (idx > at ? idx - 1 : idx);
    if (to == at) return obj;   // dropped where it is: nothing moves, no step
    Step(list, "Move " + tname);
    list->MoveIdx(at, to);
  } else {
    // one record holds both lists and what points at the object, so that an undo puts it
    // back where it was with those pointers
    taUndoMgr* um = UndoOf(list);
    const bool stepped = um && um->SaveUndoOfAll({from, list}, PointersTo(obj), "Move " + tname);
    if (!list->Transfer_(obj)) {
      Unstep(list, stepped);
      taMisc::Info("Drop:", list->GetPathNames(), "did not take", what);
      return nullptr;
    }
    // The transferred object is taken to be last, and is moved from there to the place after the
    // target. Dropped on the first of three elements, idx is 1 and the size is now 4, so it goes
    // from 3 to 1.
    if (idx >= 0 && idx < list->size - 1) list->MoveIdx(list->size - 1, idx);
  }
  moved->UpdateAfterEdit();
  SelectObject(moved);
  return moved;
}

// Builds the menu for obj and hands it to the caller, who deletes it; a null obj gives an empty
// menu. The method groups come first, then New for a list that may be added to, then the editing
// entries, which are disabled where the operation would be refused.
QMenu* iObjectBrowser::MakeContextMenu(taBase* obj, QWidget* parent) {
  auto* menu = new QMenu(parent);
  if (!obj) return menu;
  // the object's own menu and button methods, grouped as its panel groups them
  std::map<taString, QMenu*> groups;
  for (MethodDef* m : obj->GetTypeDef()->methods()) {
    const taString grp = iMethodButtonMgr::MenuGroupOf(m, true);
    if (grp.empty()) continue;
    QMenu*& sub = groups[grp];
    if (!sub) sub = new QMenu(toQ(grp), menu);
    iMethodButtonMgr::AddMenuEntry(sub, obj, m, this);
  }
  for (auto& [grp, sub] : groups) menu->addMenu(sub);
  if (!groups.empty()) menu->addSeparator();
  // The entries hold a smart reference and not the bare pointer, so an entry triggered after the
  // object has gone does nothing.
  auto ref = std::make_shared<taSmartRef>();
  ref->set(obj);
  if (auto* list = dynamic_cast<taList_impl*>(obj); list && ListRefuses(list).empty()) {
    QMenu* nw = menu->addMenu("New");
    nw->setObjectName("New");
    // A std::function, so that the lambda can call itself for the sub-menus. It captures by
    // reference and so must run only inside this method; the triggered handlers outlive it and
    // capture by value.
    std::function<void(QMenu*, const NewMenuGroup&)> fill = [&](QMenu* m, const NewMenuGroup& g) {
      for (TypeDef* td : g.types) {
        QAction* a = m->addAction(toQ(td->name));
        a->setObjectName(toQ(td->name));
        if (!td->desc.empty()) a->setToolTip(taiMisc::ToolTipPreProcess(td->desc));
        connect(a, &QAction::triggered, this, [this, ref, td] {
          if (taBase* o = ref->ptr()) NewIn(o, td);
        });
      }
      if (!g.types.empty() && !g.subs.empty()) m->addSeparator();
      for (const NewMenuGroup& sg : g.subs) {
        QMenu* sm = m->addMenu(toQ(sg.name));
        sm->setObjectName(toQ(sg.name));
        sm->setToolTipsVisible(true);
        fill(sm, sg);
      }
    };
    nw->setToolTipsVisible(true);
    fill(nw, NewMenuLayout(list));
    nw->setEnabled(!nw->isEmpty());
  }
  const bool in_list = OwnerList(obj) && ListRefuses(OwnerList(obj)).empty();
  QAction* dup = menu->addAction("Duplicate", this, [this, ref] { if (taBase* o = ref->ptr()) Duplicate(o); });
  dup->setObjectName("Duplicate");
  dup->setEnabled(in_list);
  QAction* del = menu->addAction("Delete", this, [this, ref] { if (taBase* o = ref->ptr()) Delete(o); });
  del->setObjectName("Delete");
  del->setEnabled(in_list);
  QAction* ren = menu->addAction("Rename...", this, [this, ref] {
    taBase* o = ref->ptr();
    if (!o) return;
    bool ok = false;
    const QString nm = QInputDialog::getText(this, "Rename", toQ("New name of " + o->GetPathNames() + ":"),
                                             QLineEdit::Normal, toQ(o->GetName()), &ok);
    // The reference is read again because the object may have gone while the input dialog was
    // open.
    if (ok && ref->ptr()) Rename(ref->ptr(), fromQ(nm));
  });
  ren->setObjectName("Rename");
  ren->setEnabled(obj->GetTypeDef()->FindMemberName("name") != nullptr);
  return menu;
}

void iObjectBrowser::contextMenuEvent(QContextMenuEvent* e) {
  auto* n = static_cast<iBrowserNode*>(itemAt(viewport()->mapFromGlobal(e->globalPos())));
  if (!n || !n->data()) return;
  setCurrentItem(n);
  // exec blocks until the menu closes; the unique_ptr then deletes the menu, which would otherwise
  // stay a child of the browser after each click.
  std::unique_ptr<QMenu> menu(MakeContextMenu(n->data(), this));
  menu->exec(e->globalPos());
}

// Replaces the tree widget's own drag, which would remove the dragged rows after a move. Here the
// drag carries only the object's path from the root, and DropOn changes the objects themselves.
void iObjectBrowser::startDrag(Qt::DropActions) {
  taBase* obj = SelectedObject();
  if (!obj || !root_node_ || !root_node_->data()) return;
  auto* md = new QMimeData;
  md->setData(kMimeType, QByteArray::fromStdString(obj->GetPath(root_node_->data()).str()));
  md->setText(toQ(obj->GetPathNames()));
  auto* drag = new QDrag(this);
  drag->setMimeData(md);
  drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

// Resolves the path that startDrag wrote, starting from this browser's root. Null when the data
// has another format, the tree has no live root, or the path leads to nothing.
taBase* iObjectBrowser::DraggedObject(const QMimeData* md) const {
  if (!md || !md->hasFormat(kMimeType) || !root_node_ || !root_node_->data()) return nullptr;
  MemberDef* mdef = nullptr;
  const taString path = fromQ(QString::fromUtf8(md->data(kMimeType)));
  return root_node_->data()->FindFromPath(path, mdef);
}

void iObjectBrowser::dragEnterEvent(QDragEnterEvent* e) {
  // Only the format is tested while dragging; whether the target takes the object is decided at
  // the drop, where DropOn reports the reason for a refusal.
  if (e->mimeData()->hasFormat(kMimeType)) e->acceptProposedAction();
  else e->ignore();
}

void iObjectBrowser::dragMoveEvent(QDragMoveEvent* e) {
  if (e->mimeData()->hasFormat(kMimeType)) e->acceptProposedAction();
  else e->ignore();
}

void iObjectBrowser::dropEvent(QDropEvent* e) {
  taBase* obj = DraggedObject(e->mimeData());
  // Null over the empty area below the last node: a drop there has no target and is ignored.
  auto* n = static_cast<iBrowserNode*>(itemAt(e->pos()));
  if (!obj || !n || !n->data()) {
    e->ignore();
    return;
  }
  // The Ctrl key makes a copy whatever action the drag proposes; otherwise only a proposed copy
  // does, and anything else is a move.
  const bool copy = (e->keyboardModifiers() & Qt::ControlModifier) || e->dropAction() == Qt::CopyAction;
  if (DropOn(obj, n->data(), copy)) e->acceptProposedAction();
  else e->ignore();
}
