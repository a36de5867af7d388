/*
 * Picks a translation as a QString, makes a named card frame and empties a layout.
 */
#pragma once

// Small helpers the community's views share.

#include <QFrame>
#include <QLayout>
#include <QString>
#include <QWidget>

#include "app/core/l10n/language.h"
#include "app/core/widgets/qt_text.h"

namespace zedevid::community_widgets {

inline QString tr3(const Tr& text, Language language) { return qs(text.in(language)); }

inline QFrame* card(const char* name, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setFrameShape(QFrame::StyledPanel);
  return frame;
}

inline void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // The widget may be the sender of the signal being handled, so it is hidden now and
      // destroyed only when control returns to the event loop.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

}  // namespace zedevid::community_widgets
