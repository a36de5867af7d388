#pragma once

// Lays a legend line's pieces out left to right, each after its own gap, within a room the chart
// gives it (its plot's width). A line that does not fit keeps its first piece alone on the first
// line and lets the others flow onto the lines below, so that a narrow chart's legend stays left of
// its price axis instead of running past it.

#include <QLayout>
#include <vector>

namespace zedevid {

class LegendLineLayout : public QLayout {
 public:
  explicit LegendLineLayout(QWidget* parent);
  ~LegendLineLayout() override;

  // `gap`: the space before the piece when it does not start a line.
  void addPiece(QWidget* piece, int gap);
  // The widest the line may be, margins included; none (QWIDGETSIZE_MAX): one line.
  void setRoom(int room);
  int room() const { return room_; }
  // How many lines the shown pieces take at the current room.
  int lineCount() const;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(pieces_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  QSize sizeHint() const override;
  QSize minimumSize() const override { return sizeHint(); }
  void setGeometry(const QRect& rect) override;

 private:
  struct Piece {
    QLayoutItem* item = nullptr;
    int gap = 0;
  };
  struct Line {
    std::vector<const Piece*> pieces;
    int width = 0;
    int height = 0;
  };
  std::vector<Line> arrange() const;

  std::vector<Piece> pieces_;
  int room_ = QWIDGETSIZE_MAX;
};

}  // namespace zedevid
