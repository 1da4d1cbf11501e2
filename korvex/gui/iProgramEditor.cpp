/*
 * Shows a program's init_code and prog_code as a tree and adds new elements to it by drop or at
 * the current item. The tree is never patched: Refresh drops all signal links, clears the items
 * and builds everything again through AddList, which watches objects as it goes. Signals from
 * watched objects queue one such rebuild, while AddElement and SetProgram rebuild at once. Items
 * refer to their objects by pointer, so a rebuild finds the earlier selection by comparing
 * addresses.
 */
#include "iProgramEditor.h"
#include "taProject.h"
#include "ProgEl.h"
#include "ProgArg_List.h"
#include "ProgEl_List.h"
#include "Program.h"
#include "TypeDef.h"
#include "iToolBoxDock.h"
#include "taMisc.h"
#include "taiQt.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {
// Both roles sit on column 0 of an item: the object it stands for, and whether that object is
// shown as a list.
constexpr int kObjRole = Qt::UserRole + 1;
constexpr int kIsListRole = Qt::UserRole + 2;
}  // namespace

iProgramEditor::iProgramEditor(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("iProgramEditor");
  setColumnCount(2);
  setHeaderLabels({"Program element", "Type"});
  header()->setSectionResizeMode(0, QHeaderView::Stretch);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  viewport()->setAcceptDrops(true);
}

iProgramEditor::~iProgramEditor() { Unwatch(); }

// Only a link that was really made is recorded, so Unwatch removes exactly those.
void iProgramEditor::Watch(taBase* obj) {
  if (obj && obj->AddSigClient(this)) watched_.push_back(obj);
}

void iProgramEditor::Unwatch() {
  for (taBase* o : watched_) o->RemoveSigClient(this);
  watched_.clear();
}

void iProgramEditor::SetProgram(Program* prog) {
  prog_ = prog;
  Refresh();
}

// Calls itself for the lists nested in an element, so the tree gets as deep as the code does. A
// null parent makes a top-level item.
void iProgramEditor::AddList(QTreeWidgetItem* parent, ProgEl_List* list, const taString& label) {
  auto* li = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  li->setText(0, toQ(label));
  li->setData(0, kObjRole, QVariant::fromValue<void*>(list));
  li->setData(0, kIsListRole, true);
  QFont f = li->font(0);
  f.setItalic(true);
  li->setFont(0, f);
  Watch(list);
  for (int i = 0; i < list->size; ++i) {
    ProgEl* el = list->FastEl(i);
    if (!el) continue;
    auto* ei = new QTreeWidgetItem(li);
    ei->setText(0, toQ(el->GetDisplayName()));
    ei->setText(1, toQ(el->GetTypeDef()->name));
    ei->setData(0, kObjRole, QVariant::fromValue<void*>(el));
    ei->setData(0, kIsListRole, false);
    Watch(el);
    // a call's arguments: each picked shows its expression to edit
    for (MemberDef* md : el->GetTypeDef()->members()) {
      // A static member has no place inside el, so GetOff could not give this element's own
      // argument list.
      if (md->is_static || !md->type || !md->type->InheritsFrom(ProgArg_List::StatTypeDef())) continue;
      auto* args = static_cast<ProgArg_List*>(md->GetOff(el));
      auto* ai = new QTreeWidgetItem(ei);
      ai->setText(0, toQ(md->name));
      ai->setData(0, kObjRole, QVariant::fromValue<void*>(args));
      ai->setData(0, kIsListRole, true);
      QFont f = ai->font(0);
      f.setItalic(true);
      ai->setFont(0, f);
      for (int a = 0; a < args->size; ++a) {
        ProgArg* pa = args->FastEl(a);
        auto* it = new QTreeWidgetItem(ai);
        // A blank expression is spelled out: an argument n with only spaces in it reads "n =
        // (default)".
        it->setText(0, toQ(pa->name + " = " + (pa->expr.trim().empty() ? taString("(default)") : pa->expr)));
        it->setText(1, toQ(pa->arg_type));
        it->setData(0, kObjRole, QVariant::fromValue<void*>(pa));
        it->setData(0, kIsListRole, false);
        Watch(pa);
      }
    }
    std::vector<ProgEl_List*> kids;
    el->GetChildLists(kids);
    for (size_t k = 0; k < kids.size(); ++k) {
      // The label is the name of the member that holds the list, or "code" when the list is no
      // direct member of el.
      MemberDef* md = el->FindMemberPtr(kids[k]);
      AddList(ei, kids[k], md ? md->name : taString("code"));
    }
  }
  li->setExpanded(true);
}

void iProgramEditor::Refresh() {
  // Cleared first, so a refresh still queued on the timer finds nothing to do.
  refresh_pending_ = false;
  // Read before clear() deletes the items; afterwards cur is only compared, not followed.
  taBase* cur = ItemObject(currentItem());
  {
    // the rebuild passes through no current item and back: the element's panel beside the
    // tree must not follow that, or what is typed there and not applied yet is lost
    QSignalBlocker block(this);
    Unwatch();
    clear();
    if (prog_) {
      Watch(prog_);
      AddList(nullptr, &prog_->init_code, "init_code");
      AddList(nullptr, &prog_->prog_code, "prog_code");
      expandAll();
      // the element picked stays picked while it is there (a watched object's pointer is live)
      if (QTreeWidgetItem* it = FindItem(cur)) setCurrentItem(it);
    }
  }
  // The blocker swallowed the tree's own signal, so a real change of object is announced here by
  // hand. The previous item is passed as null because clear() deleted it.
  if (ItemObject(currentItem()) != cur) emit currentItemChanged(currentItem(), nullptr);
}

// New_ puts the element at the end, and it is then moved to idx. With three elements and idx 1 the
// new one lands at 3, and MoveIdx(3, 1) places it second. An idx of -1, or one at or past the last
// place, leaves it at the end.
ProgEl* iProgramEditor::AddElement(TypeDef* type, ProgEl_List* list, int idx) {
  if (!list) return nullptr;
  if (!type || !type->InheritsFrom(ProgEl::StatTypeDef())) {
    taMisc::Error("Program editor:", type ? type->name : taString("(none)"), "is not a program element");
    return nullptr;
  }
  const bool stepped = taProject::SaveUndoOf(list, "New " + type->name);
  taBase* nb = list->New_(1, type);
  auto* el = dynamic_cast<ProgEl*>(nb);
  // Nothing was made, so the undo step saved above would undo nothing; it is cancelled only if it
  // was really saved.
  if (!nb && stepped) taProject::ProjectOf(list)->undo_mgr.CancelLastStep();
  if (el && idx >= 0 && idx < list->size - 1) list->MoveIdx(list->size - 1, idx);
  Refresh();
  if (QTreeWidgetItem* it = FindItem(el)) setCurrentItem(it);
  return el;
}

// Turns an item into a list and a place in it. Empty space means the end of prog_code, a list item
// the end of that list (idx stays -1), and an element the place just after it: one at index 1
// gives idx 2.
bool iProgramEditor::DropTarget(QTreeWidgetItem* item, ProgEl_List*& list, int& idx) const {
  list = nullptr;
  idx = -1;
  if (!prog_) return false;
  if (!item) {
    list = &prog_->prog_code;
    return true;
  }
  auto* obj = static_cast<taBase*>(item->data(0, kObjRole).value<void*>());
  // (a call's arguments and their list take no elements)
  if (item->data(0, kIsListRole).toBool()) {
    list = dynamic_cast<ProgEl_List*>(obj);
    return list != nullptr;
  }
  auto* el = dynamic_cast<ProgEl*>(obj);
  list = el ? dynamic_cast<ProgEl_List*>(el->GetOwner()) : nullptr;
  if (!list) return false;
  idx = list->FindEl_(el) + 1;
  return true;
}

taBase* iProgramEditor::ItemObject(QTreeWidgetItem* item) const {
  return item ? static_cast<taBase*>(item->data(0, kObjRole).value<void*>()) : nullptr;
}

bool iProgramEditor::ItemIsList(QTreeWidgetItem* item) const {
  return item && item->data(0, kIsListRole).toBool();
}

// Walks the whole tree comparing addresses without following obj. The iterator wants a non-const
// tree, hence the cast.
QTreeWidgetItem* iProgramEditor::FindItem(taBase* obj) const {
  if (!obj) return nullptr;
  for (QTreeWidgetItemIterator it(const_cast<iProgramEditor*>(this)); *it; ++it)
    if (ItemObject(*it) == obj) return *it;
  return nullptr;
}

// Uses the same rule as a drop on the current item, so with none current the element goes to the
// end of prog_code.
ProgEl* iProgramEditor::AddAtCurrent(TypeDef* type) {
  ProgEl_List* list = nullptr;
  int idx = -1;
  if (!DropTarget(currentItem(), list, idx)) return nullptr;
  return AddElement(type, list, idx);
}

void iProgramEditor::dragEnterEvent(QDragEnterEvent* e) {
  if (prog_ && e->mimeData()->hasFormat(iToolBoxButton::kMimeType)) e->acceptProposedAction();
  else QTreeWidget::dragEnterEvent(e);
}

void iProgramEditor::dragMoveEvent(QDragMoveEvent* e) {
  if (prog_ && e->mimeData()->hasFormat(iToolBoxButton::kMimeType)) e->acceptProposedAction();
  else QTreeWidget::dragMoveEvent(e);
}

void iProgramEditor::dropEvent(QDropEvent* e) {
  if (!prog_ || !e->mimeData()->hasFormat(iToolBoxButton::kMimeType)) {
    QTreeWidget::dropEvent(e);
    return;
  }
  const taString tname = fromQ(QString::fromUtf8(e->mimeData()->data(iToolBoxButton::kMimeType)));
  ProgEl_List* list = nullptr;
  int idx = -1;
  if (DropTarget(itemAt(e->pos()), list, idx)) {
    // The drag carries just a type name; if the lookup gives null, AddElement reports it and adds
    // nothing.
    AddElement(TypeDef::FindGlobalTypeName(tname), list, idx);
    e->acceptProposedAction();
  }
}

void iProgramEditor::SigLinkRecv(taSigLink*, int sls, void*, void*) {
  if (sls == SLS_ITEM_DELETING || refresh_pending_) return;
  // several signals of one change make one refresh, once idle
  refresh_pending_ = true;
  // The flag is tested again when the timer fires, since a direct Refresh may have done the work
  // meanwhile.
  QTimer::singleShot(0, this, [this] { if (refresh_pending_) Refresh(); });
}

void iProgramEditor::SigLinkDestroying(taSigLink* dl) {
  taBase* gone = dl ? dl->data() : nullptr;
  // Taken out before anything else, so that a later Unwatch does not call RemoveSigClient on an
  // object that is gone.
  watched_.erase(std::remove(watched_.begin(), watched_.end(), gone), watched_.end());
  if (gone == prog_) {
    prog_ = nullptr;
    Unwatch();
    clear();
  } else {
    refresh_pending_ = true;
    QTimer::singleShot(0, this, [this] { if (refresh_pending_) Refresh(); });
  }
}
