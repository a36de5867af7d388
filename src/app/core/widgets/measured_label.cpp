/*
 * Remembers label heights by width, so repeated layout queries skip QLabel's text measuring.
 * heightForWidth drops the stored heights when a compared property differs, and changeEvent drops
 * them for font, style and similar changes.
 */
#include "app/core/widgets/measured_label.h"

#include <QEvent>

namespace zedevid {

int MeasuredLabel::heightForWidth(int width) const {
  // Compared on every call, since these setters do not reach changeEvent.
  if (text() != measuredText_ || wordWrap() != measuredWrap_ || margin() != measuredMargin_ || indent() != measuredIndent_ ||
      textFormat() != measuredFormat_) {
    measuredText_ = text();
    measuredWrap_ = wordWrap();
    measuredMargin_ = margin();
    measuredIndent_ = indent();
    measuredFormat_ = textFormat();
    heights_.clear();
  }
  for (const auto& [w, h] : heights_) {
    if (w == width) return h;
  }
  const int height = QLabel::heightForWidth(width);
  // A few widths: a page asks at its width and at its width beside a scroll bar.
  if (heights_.size() == 4) heights_.erase(heights_.begin());
  // At most four widths are held; the oldest entry makes room.
  heights_.emplace_back(width, height);
  return height;
}

void MeasuredLabel::changeEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
    case QEvent::LayoutDirectionChange:
      heights_.clear();
      break;
    default:
      break;
  }
  // The base class runs after the clearing, so a height requested meanwhile is measured anew.
  QLabel::changeEvent(event);
}

}  // namespace zedevid
