/*
 * Places items left to right and wraps them onto new lines. DoLayout serves both the height query,
 * where it only measures, and setGeometry, where it moves the items, so both wrap alike. The
 * layout owns its items and deletes them when it is destroyed.
 */
#include "iFlowLayout.h"

#include <QWidget>

#include <algorithm>

iFlowLayout::iFlowLayout(QWidget* parent, int h_spacing, int v_spacing)
    : QLayout(parent), h_space_(h_spacing), v_space_(v_spacing) {
  setContentsMargins(0, 0, 0, 0);
}

iFlowLayout::~iFlowLayout() {
  while (QLayoutItem* it = takeAt(0)) delete it;
}

void iFlowLayout::insertWidget(int index, QWidget* w) {
  addChildWidget(w);
  // The index is clamped, so a negative one inserts at the front and one past the end appends.
  items_.insert(std::clamp(index, 0, (int)items_.size()), new QWidgetItem(w));
  invalidate();
}

void iFlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* iFlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int iFlowLayout::heightForWidth(int width) const { return DoLayout(QRect(0, 0, width, 0), true); }

void iFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  DoLayout(rect, false);
}

QSize iFlowLayout::sizeHint() const {
  // one line of everything: what the items ask for side by side
  int w = 0, h = 0;
  for (QLayoutItem* it : items_) {
    const QSize s = it->sizeHint();
    w += s.width() + (w ? h_space_ : 0);
    h = std::max(h, s.height());
  }
  const QMargins m = contentsMargins();
  return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

QSize iFlowLayout::minimumSize() const {
  QSize s;
  for (QLayoutItem* it : items_) s = s.expandedTo(it->minimumSize());
  const QMargins m = contentsMargins();
  return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int iFlowLayout::DoLayout(const QRect& rect, bool test_only) const {
  const QMargins m = contentsMargins();
  const QRect r = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  int x = r.x(), y = r.y(), line_h = 0;
  for (QLayoutItem* it : items_) {
    if (it->isEmpty()) continue;
    const QSize s = it->sizeHint();
    // QRect::right() is x + width - 1, hence the + 1. In a width of 100 with spacing 4, x is 64
    // after a 60 wide item: a 36 wide one still fits, a 37 wide one wraps. The line_h test keeps
    // an item wider than the whole line from leaving an empty line above it.
    if (x + s.width() > r.right() + 1 && line_h > 0) {   // the line is full: a new one
      x = r.x();
      y += line_h + v_space_;
      line_h = 0;
    }
    if (!test_only) it->setGeometry(QRect(QPoint(x, y), s));
    x += s.width() + h_space_;
    line_h = std::max(line_h, s.height());
  }
  return y + line_h - rect.y() + m.bottom();
}
