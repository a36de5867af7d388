#include "app/core/widgets/async_value_view.h"

namespace zedevid {

QLabel* makeErrorMessageView(const std::string& message, QWidget* parent) {
  auto* label = new QLabel(qs(message), parent);
  label->setObjectName(QStringLiteral("errorMessage"));
  label->setProperty("role", QStringLiteral("errorTitle"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

}  // namespace zedevid
