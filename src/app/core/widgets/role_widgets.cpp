#include "app/core/widgets/role_widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/widgets/app_theme.h"

namespace zedevid {

QLabel* roleLabel(TextStyle style, const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  applyTextStyle(label, style);
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

QLabel* roleLabel(TextStyle style, const char* name, QWidget* parent) {
  return roleLabel(style, QString::fromLatin1(name), parent);
}

QPushButton* primaryButton(const char* name, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setProperty("kind", QStringLiteral("primary"));
  button->setMinimumHeight(56);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QPushButton* linkButton(const char* name, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setProperty("kind", QStringLiteral("link"));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QVBoxLayout* centredColumn(QWidget* page, int maxWidth, bool fill) {
  auto* outer = new QVBoxLayout(page);
  outer->setAlignment(fill ? Qt::AlignHCenter : Qt::AlignHCenter | Qt::AlignTop);
  auto* column = new QWidget(page);
  column->setMaximumWidth(maxWidth);
  column->setMinimumWidth(fill ? std::min(maxWidth, 560) : 320);
  outer->addWidget(column, fill ? 1 : 0);
  auto* layout = new QVBoxLayout(column);
  layout->setSpacing(10);
  return layout;
}

}  // namespace zedevid
