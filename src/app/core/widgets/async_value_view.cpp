/*
 * Builds the centred, word-wrapped label that AsyncValueView shows when an error has no builder or
 * its builder returns null.
 */
#include "app/core/widgets/async_value_view.h"
#include "app/core/widgets/app_theme.h"

namespace zedevid {

QLabel* makeErrorMessageView(const std::string& message, QWidget* parent) {
  auto* label = new QLabel(qs(message), parent);
  label->setObjectName(QStringLiteral("errorMessage"));
  applyTextStyle(label, TextStyle::errorTitle);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

}  // namespace zedevid
