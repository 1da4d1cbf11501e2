#pragma once
// iFlowLayout: widgets laid out left to right, wrapping onto further lines when the width is
// used up, so each keeps the width its text needs (rows of method buttons in a narrow panel).

#include <QLayout>
#include <QList>

class iFlowLayout : public QLayout {
 public:
  explicit iFlowLayout(QWidget* parent = nullptr, int h_spacing = 4, int v_spacing = 4);
  ~iFlowLayout() override;

  void insertWidget(int index, QWidget* w);
  void addItem(QLayoutItem* item) override;
  int count() const override { return items_.size(); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;

 private:
  int DoLayout(const QRect& rect, bool test_only) const;   // the height used
  QList<QLayoutItem*> items_;
  int h_space_, v_space_;
};
