/*
 * Builds a dock with one page per toolbox section and one button per element type. The constructor
 * lets the registered fill functions describe the sections in a temporary viewer and then turns
 * that description into widgets. A button either starts a drag that carries its type's name or,
 * when clicked, asks the program editor to add the type at its current place. The lookup functions
 * rely on the page texts and object names set during construction.
 */
#include "iToolBoxDock.h"
#include "ProgEl.h"
#include "ToolBoxRegistrar.h"
#include "TypeDef.h"
#include "iProgramEditor.h"
#include "iToolBoxDockViewer.h"
#include "taiMisc.h"
#include "taiQt.h"

#include <QApplication>
#include <QDrag>
#include <QFrame>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolBox>
#include <QVBoxLayout>

const char* iToolBoxButton::kMimeType = "application/x-korvex-progel-type";

// The toolbar name can only be asked of an instance, so a temporary token is made for it. Types
// that are not a ProgEl, or that yield no token, keep the type name; a null type gives an empty
// label.
QString iToolBoxButton::LabelOf(TypeDef* type) {
  taString label = type ? type->name : taString();
  if (taBase* tok = type ? type->MakeToken() : nullptr) {
    if (auto* pe = dynamic_cast<ProgEl*>(tok)) label = pe->GetToolbarName();
    // The token starts without a reference held here; taking one and releasing it disposes of the
    // token, after its name has been copied into label.
    taBase::Ref(tok);
    taBase::unRefDone(tok);
  }
  return toQ(label);
}

iToolBoxButton::iToolBoxButton(TypeDef* type, QWidget* parent) : QToolButton(parent), type_(type) {
  setText(LabelOf(type));
  setObjectName(toQ(type->name));
  setToolTip(taiMisc::ToolTipPreProcess(type->name + (type->desc.empty() ? taString() : ": " + type->desc)));
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setMinimumSize(64, 40);
}

void iToolBoxButton::mousePressEvent(QMouseEvent* e) {
  // Remembered so that mouseMoveEvent can measure how far the pointer has gone since the press.
  press_pos_ = e->pos();
  QToolButton::mousePressEvent(e);
}

void iToolBoxButton::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton) ||
      (e->pos() - press_pos_).manhattanLength() < QApplication::startDragDistance()) {
    QToolButton::mouseMoveEvent(e);
    return;
  }
  // The drag takes over the mouse, so the button may never see the release; without this it could
  // stay drawn as pressed.
  setDown(false);
  auto* drag = new QDrag(this);
  auto* md = new QMimeData;
  md->setData(kMimeType, QByteArray::fromStdString(type_->name.str()));
  md->setText(toQ(type_->name));
  // The drag object takes ownership of the mime data.
  drag->setMimeData(md);
  drag->exec(Qt::CopyAction);
}

iToolBoxDock::iToolBoxDock(QWidget* parent) : QDockWidget("Toolbox", parent) {
  setObjectName("iToolBoxDock");
  box_ = new QToolBox(this);
  iToolBoxDockViewer content;
  ToolBoxRegistrar::FillToolBoxAll(&content);
  for (int s = 0; s < content.n_sections(); ++s) {
    const iToolBoxDockViewer::Section* sec = content.GetSection(s);
    auto* page = new QWidget(box_);
    page->setObjectName(toQ(sec->name));
    auto* lay = new QVBoxLayout(page);
    lay->setSpacing(2);
    for (const auto& it : sec->items) {
      if (it.separator) {
        auto* line = new QFrame(page);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        lay->addWidget(line);
        continue;
      }
      if (!it.type) continue;
      auto* b = new iToolBoxButton(it.type, page);
      b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      connect(b, &QToolButton::clicked, this, [this, b] {
        // Tested at click time because the editor is set after construction and may be null; a
        // click then does nothing.
        if (editor_) editor_->AddAtCurrent(b->type());
      });
      lay->addWidget(b);
    }
    lay->addStretch();
    box_->addItem(page, toQ(sec->name));
  }
  setWidget(box_);
}

int iToolBoxDock::FindSection(const taString& name) const {
  for (int i = 0; i < box_->count(); ++i)
    if (fromQ(box_->itemText(i)) == name) return i;
  return -1;
}

iToolBoxButton* iToolBoxDock::FindButton(const taString& section, const taString& type_name) const {
  int s = FindSection(section);
  if (s < 0) return nullptr;
  // Searches by object name, which the button's constructor sets to the type name; the visible
  // label may be a different toolbar name. Gives null when the page has no such button.
  return box_->widget(s)->findChild<iToolBoxButton*>(toQ(type_name));
}
