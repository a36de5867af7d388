#pragma once

// A small turning arc for a busy control: it stands over a button in place of its icon or its text,
// and lets the clicks through. Hidden while not spinning. (Built in role_widgets.cpp.)

#include <QColor>
#include <QWidget>

class QPushButton;
class QVariantAnimation;

namespace zedevid {

class BusyRing : public QWidget {
 public:
  explicit BusyRing(QColor color, QWidget* parent = nullptr, int size = 16);
  void setSpinning(bool on);
  bool spinning() const;
  void setColor(QColor color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  QVariantAnimation* spin_;
  int angle_ = 0;
};

// Where a button's ring stands: over its icon (left of the text) or over its centre (in place of
// its text). Also follows the button's later resizes.
enum class RingPlace { icon, centre };
BusyRing* addBusyRing(QPushButton* button, RingPlace place);

}  // namespace zedevid
