#pragma once

// A row of widgets that wraps onto further lines when the width runs out, so a narrow pane shows
// every control whole instead of cutting the last ones at its edge. Items keep their size hints
// (never squeezed below them while the widest one fits); the layout's minimum width is its widest
// item, its height follows the width. Header-only: the widget folders include it as they need it.

#include <QLayout>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace zedevid {

class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr, int hSpacing = 6, int vSpacing = 4);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  // One line holding everything.
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  // How many lines the items take at `width` (hidden items take no room).
  int lineCount(int width) const;
  // While everything fits on one line, the last item stands at its right end (two groups pushed
  // apart); once the items wrap, every line starts at the left.
  void setPushLastApart(bool on) { pushLastApart_ = on; }

 private:
  // Places the items in `rect` (only measures when apply is false); gives the height used and the
  // number of lines.
  int arrange(const QRect& rect, bool apply, int* lines = nullptr) const;

  std::vector<QLayoutItem*> items_;
  int hSpacing_;
  int vSpacing_;
  bool pushLastApart_ = false;
};

inline FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing) : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

inline FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

inline void FlowLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

inline int FlowLayout::count() const { return static_cast<int>(items_.size()); }

inline QLayoutItem* FlowLayout::itemAt(int index) const { return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr; }

inline QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<std::size_t>(index)];
  items_.erase(items_.begin() + index);
  invalidate();
  return item;
}

inline int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

inline void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

inline QSize FlowLayout::sizeHint() const {
  int width = 0;
  int height = 0;
  int shown = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    width += hint.width();
    height = std::max(height, hint.height());
    ++shown;
  }
  const QMargins m = contentsMargins();
  return {width + std::max(0, shown - 1) * hSpacing_ + m.left() + m.right(), height + m.top() + m.bottom()};
}

inline QSize FlowLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem* item : items_) {
    if (!item->isEmpty()) size = size.expandedTo(item->sizeHint());
  }
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

inline int FlowLayout::lineCount(int width) const {
  int lines = 0;
  arrange(QRect(0, 0, width, 0), false, &lines);
  return lines;
}

inline int FlowLayout::arrange(const QRect& rect, bool apply, int* lines) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int line = 0;
  int count = 0;
  QLayoutItem* lastShown = nullptr;
  for (QLayoutItem* item : items_) {
    if (!item->isEmpty()) lastShown = item;
  }
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    if (line > 0 && x + hint.width() > area.x() + area.width()) {
      x = area.x();
      y += line + vSpacing_;
      line = 0;
    }
    if (line == 0) ++count;
    // A lone item wider than the line takes the line's width.
    const int w = std::min(hint.width(), std::max(0, area.width()));
    const bool apart = pushLastApart_ && item == lastShown && count == 1 && y == area.y();
    const int at = apart ? std::max(x, area.x() + area.width() - w) : x;
    if (apply) item->setGeometry(QRect(QPoint(at, y), QSize(area.width() > 0 ? w : hint.width(), hint.height())));
    x += hint.width() + hSpacing_;
    line = std::max(line, hint.height());
  }
  if (lines != nullptr) *lines = count;
  const QMargins m = contentsMargins();
  return y + line - rect.y() + m.bottom();
}

}  // namespace zedevid
