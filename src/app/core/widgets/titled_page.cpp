/*
 * Builds a page holding one title label and registers such pages by route; the text is set in
 * applyContext, so a new language reaches a page already built.
 */
#include "app//core/widgets/titled_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/core/widgets/page_registry.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"

namespace zedevid {

TitledPage::TitledPage(Tr title, QWidget* parent) : Screen(parent), title_(title) {
  setObjectName(QStringLiteral("screen"));
  auto* layout = new QVBoxLayout(this);
  layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_ = roleLabel(TextStyle::headlineMedium, QStringLiteral("pageTitle"), this);
  layout->addWidget(label_);
}

void TitledPage::applyContext(const ScreenContext& context) { label_->setText(qs(title_.in(context.language))); }

void addTitledPlaceholder(PageRegistry& pages, const std::string& routeName, Tr title) {
  // The title is captured by value, because the factory runs after this function has returned.
  pages.addPage(routeName, [title](const RouteMatch&) -> QWidget* { return new TitledPage(title); });
}

}  // namespace zedevid
