#pragma once

// A wrapped label that keeps its height for a width until its text, font or margins change.
// Layouts ask a widget without a layout of its own for its height on every pass, past their own
// caches: a page of wrapped texts laid its texts out again each time one card on it grew.

#include <QLabel>
#include <utility>
#include <vector>

namespace zedevid {

class MeasuredLabel : public QLabel {
 public:
  using QLabel::QLabel;
  int heightForWidth(int width) const override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  mutable QString measuredText_;
  mutable bool measuredWrap_ = false;
  mutable int measuredMargin_ = 0;
  mutable int measuredIndent_ = -1;
  mutable Qt::TextFormat measuredFormat_ = Qt::AutoText;
  mutable std::vector<std::pair<int, int>> heights_;
};

}  // namespace zedevid
