#pragma once

// What the sign-in screen and its fields share: the colour text and the eye icon. Read only by their own
// files.

#include <QPointer>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/features/authentication/presentation/authentication_texts.h"
#include "app/features/authentication/domain/auth_validators.h"
#include "app/core/errors/exception_text.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {

inline constexpr const char* kBullets = "••••••••••••";
// The one password rule, stated where it is enforced.
inline constexpr const char* kWait = "…";

inline QString css(Argb argb, double alpha = 1.0) {
  QColor c = toQColor(argb);
  c.setAlphaF(c.alphaF() * alpha);
  return c.name(QColor::HexArgb);
}

// An open eye while the text is hidden, a struck-out one while it shows.
inline QIcon eyeIcon(bool struck) {
  QPixmap pixmap(40, 40);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x94, 0x8f, 0xa3), 3));
  QPainterPath lid;
  lid.moveTo(4, 20);
  lid.quadTo(20, 2, 36, 20);
  lid.quadTo(20, 38, 4, 20);
  p.drawPath(lid);
  p.drawEllipse(QPointF(20, 20), 5, 5);
  if (struck) p.drawLine(8, 34, 32, 6);
  return QIcon(pixmap);
}

}  // namespace

}  // namespace zedevid
