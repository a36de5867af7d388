#include "app/core/widgets/role_widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zedevid {

QLabel* roleLabel(const char* role, const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setProperty("role", QString::fromLatin1(role));
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

QLabel* roleLabel(const char* role, const char* name, QWidget* parent) {
  return roleLabel(role, QString::fromLatin1(name), parent);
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
