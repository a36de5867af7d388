/*
 * Renders the built-in vector logo into a pixmap at the screen's real pixel count, registering the
 * resources first.
 */
#include "app/core/widgets/app_logo.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

// At global scope, as the resource compiler names its function there.
static void registerZedevidAssets() { Q_INIT_RESOURCE(assets); }

namespace zedevid {

void registerAppAssets() {
  // A static's initialiser runs once, however often this is called.
  static const bool registered = (registerZedevidAssets(), true);
  (void)registered;
}

QPixmap appLogoPixmap(int size, qreal devicePixelRatio) {
  registerAppAssets();
  QSvgRenderer renderer{QString::fromLatin1(kAppLogoResource)};
  if (!renderer.isValid()) return {};
  // Device pixels: size 24 at a ratio of 1.5 gives 36.
  const int pixels = static_cast<int>(std::lround(size * devicePixelRatio));
  QPixmap pixmap(pixels, pixels);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, pixels, pixels));
  painter.end();
  // Set after painting; set earlier, the painter would scale its coordinates by the ratio too.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

}  // namespace zedevid
