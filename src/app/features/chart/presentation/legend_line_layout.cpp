/*
 * Breaks a row of widgets into lines by their size hints and places them there. arrange() decides
 * the break from the pieces that are not empty and the current room. lineCount(), sizeHint() and
 * setGeometry() each run it afresh, so the reported size and the placed pieces follow the same
 * break.
 */
#include "app/features/chart/presentation/legend_line_layout.h"

#include <QWidget>
#include <algorithm>

namespace zedevid {
namespace {
constexpr int kLineSpacing = 2;
}  // namespace

LegendLineLayout::LegendLineLayout(QWidget* parent) : QLayout(parent) {}

// Deleting an item leaves its widget alone; that belongs to its parent widget.
LegendLineLayout::~LegendLineLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void LegendLineLayout::addPiece(QWidget* piece, int gap) {
  addChildWidget(piece);
  pieces_.push_back({new QWidgetItem(piece), gap});
  invalidate();
}

void LegendLineLayout::addItem(QLayoutItem* item) { pieces_.push_back({item, 0}); }

QLayoutItem* LegendLineLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? pieces_[static_cast<std::size_t>(index)].item : nullptr;
}

QLayoutItem* LegendLineLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = pieces_[static_cast<std::size_t>(index)].item;
  pieces_.erase(pieces_.begin() + index);
  return item;
}

void LegendLineLayout::setRoom(int room) {
  if (room == room_) return;
  room_ = room;
  invalidate();
}

// With inner room 120, gaps of 6 and widths 40, 50 and 60, one line would need 162, so it wraps:
// 40 stands alone, 50 starts the second line and 60 joins it, as 50 + 6 + 60 = 116 fits.
std::vector<LegendLineLayout::Line> LegendLineLayout::arrange() const {
  const QMargins m = contentsMargins();
  std::vector<const Piece*> shown;
  int single = 0;
  for (const Piece& p : pieces_) {
    // A hidden widget's item is empty, so it takes neither width nor gap.
    if (p.item->isEmpty()) continue;
    single += (shown.empty() ? 0 : p.gap) + p.item->sizeHint().width();
    shown.push_back(&p);
  }
  // Without a set room the margins are not subtracted and the limit stays at Qt's maximum.
  const int inner = room_ == QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : room_ - m.left() - m.right();
  const bool wraps = single > inner;
  std::vector<Line> lines;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Piece* p = shown[i];
    const QSize hint = p->item->sizeHint();
    // Wrapped, the first piece (the line's name) keeps a line of its own.
    if (i == 0 || (wraps && (i == 1 || lines.back().width + p->gap + hint.width() > inner))) lines.push_back({});
    Line& line = lines.back();
    line.width += (line.pieces.empty() ? 0 : p->gap) + hint.width();
    line.height = std::max(line.height, hint.height());
    line.pieces.push_back(p);
  }
  return lines;
}

int LegendLineLayout::lineCount() const { return static_cast<int>(arrange().size()); }

QSize LegendLineLayout::sizeHint() const {
  const QMargins m = contentsMargins();
  int width = 0;
  int height = 0;
  const auto lines = arrange();
  for (const Line& line : lines) {
    width = std::max(width, line.width);
    height += line.height;
  }
  if (lines.size() > 1) height += kLineSpacing * static_cast<int>(lines.size() - 1);
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void LegendLineLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRect area = rect.marginsRemoved(contentsMargins());
  int y = area.top();
  for (const Line& line : arrange()) {
    int x = area.left();
    for (const Piece* p : line.pieces) {
      if (p != line.pieces.front()) x += p->gap;
      const QSize hint = p->item->sizeHint();
      // Pieces are centred in their line: one 14 high in a line of 20 starts 3 lower.
      p->item->setGeometry(QRect(QPoint(x, y + (line.height - hint.height()) / 2), hint));
      x += hint.width();
    }
    y += line.height + kLineSpacing;
  }
}

}  // namespace zedevid
