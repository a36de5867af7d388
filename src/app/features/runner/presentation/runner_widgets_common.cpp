/*
 * Turns palette colours into style sheet text and builds the frames and labels the runner screens
 * share; tintedBox() and setColourRole() both get their colour text from rgba().
 */
#include "app/features/runner/presentation/runner_widgets_common.h"

#include "app/core/widgets/qt_text.h"

namespace zedevid::runner_ui {

const AppThemeStyle& styleOf(const ScreenContext& context) { return context.style ? *context.style : obsidianHybridStyle(); }

QString rgba(Argb colour, double opacity) {
  // The opacity scales the colour's own alpha and the result is truncated: alpha 255 at 0.12 gives
  // 30.6, written as 30.
  const int a = static_cast<int>(((colour >> 24) & 255) * opacity);
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg((colour >> 16) & 255)
      .arg((colour >> 8) & 255)
      .arg(colour & 255)
      .arg(a);
}

QFrame* tintedBox(Argb colour, QWidget* parent) {
  auto* box = new QFrame(parent);
  // ".QFrame": the box only, not the labels (frames too) inside it.
  box->setStyleSheet(QStringLiteral(".QFrame{background:%1;border:1px solid %2;border-radius:10px;}")
                         .arg(rgba(colour, 0.12), rgba(colour, 0.45)));
  return box;
}

QLabel* label(const std::string& text, QWidget* parent, const char* objectName, bool wrap) {
  auto* l = new QLabel(qs(text), parent);
  l->setWordWrap(wrap);
  // Plain text keeps Qt from reading markup in names or messages.
  l->setTextFormat(Qt::PlainText);
  if (objectName) l->setObjectName(QString::fromLatin1(objectName));
  return l;
}

void dropLater(QWidget* widget) {
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

void setColourRole(QWidget* widget, const char* role, Argb colour) {
  widget->setProperty("colourRole", QString::fromLatin1(role));
  // The colour is appended, so declarations already in the sheet stay in force.
  widget->setStyleSheet(widget->styleSheet() + QStringLiteral("color:%1;").arg(rgba(colour)));
}

}  // namespace zedevid::runner_ui
