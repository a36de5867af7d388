#include "app/core/widgets/app_logo.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace zedevid {

QPixmap appLogoPixmap(int size, qreal devicePixelRatio) {
  QSvgRenderer renderer{QString::fromLatin1(kAppLogoResource)};
  if (!renderer.isValid()) return {};
  const int pixels = static_cast<int>(std::lround(size * devicePixelRatio));
  QPixmap pixmap(pixels, pixels);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, pixels, pixels));
  painter.end();
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

}  // namespace zedevid
