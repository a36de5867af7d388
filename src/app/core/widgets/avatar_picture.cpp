/*
 * Draws a user's round picture in one of two ways. avatarPixmap clips the decoded image to a
 * circle; when there are no bytes, or they do not decode, it fills the circle and writes the
 * initials it was given. Callers get those initials from avatarInitials beforehand.
 */
#include "app/core/widgets/avatar_picture.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"

namespace zedevid {

namespace {

// Skips leading punctuation, so "(anna" gives "A"; empty when the text has no letter or digit.
QString firstLetterOf(const QString& text) {
  for (const QChar c : text.trimmed()) {
    if (c.isLetterOrNumber()) return QString(c).toUpper();
  }
  return QString();
}

}  // namespace

QString avatarInitials(const QString& firstName, const QString& lastName, const QString& email) {
  const QString names = firstLetterOf(firstName) + firstLetterOf(lastName);
  if (!names.isEmpty()) return names;
  const QString mail = firstLetterOf(email);
  return mail.isEmpty() ? QStringLiteral("?") : mail;
}

QPixmap avatarPixmap(const std::optional<std::string>& bytes, const QString& initials, int size, const AppThemeStyle* style) {
  QPixmap out(size, size);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(QRectF(0, 0, size, size));
  QPixmap picture;
  if (bytes && !bytes->empty() &&
      picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<uint>(bytes->size()))) {
    painter.setClipPath(circle);
    // Scaled to cover the square, then centred: a 200 by 100 picture at size 40 becomes 80 by 40,
    // drawn at x = -20.
    const QPixmap scaled = picture.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawPixmap((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    return out;
  }
  painter.fillPath(circle, style != nullptr ? toQColor(style->primary) : QColor(0x60, 0x60, 0x70));
  QFont font = painter.font();
  // Two fifths of the size, at least 8 pixels: 40 gives 16, 18 gives 7 and so 8.
  font.setPixelSize(std::max(8, size * 2 / 5));
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(style != nullptr ? toQColor(style->onPrimary) : QColor(Qt::white));
  painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, initials);
  return out;
}

}  // namespace zedevid
