/*
 * Shows a title and one button in a centred column, and runs the given callback when the button is
 * clicked.
 */
#include "app/features/walkthrough/presentation/walkthrough_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/features/walkthrough/presentation/walkthrough_texts.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"

namespace zedevid {

WalkthroughPage::WalkthroughPage(std::function<void()> done, QWidget* parent) : Screen(parent) {
  setObjectName(QStringLiteral("screen"));
  auto* layout = centredColumn(this, 600);
  layout->addSpacing(80);
  title_ = roleLabel(TextStyle::headlineMedium, QStringLiteral("walkthroughTitle"), this);
  continue_ = new QPushButton(this);
  continue_->setObjectName(QStringLiteral("walkthroughContinue"));
  // The callback is moved into the connection, which ends with the page.
  connect(continue_, &QPushButton::clicked, this, [done = std::move(done)] { done(); });
  layout->addWidget(title_);
  layout->addWidget(continue_);
}

// The constructor leaves both widgets without text; this fills them, and runs again for a new
// language.
void WalkthroughPage::applyContext(const ScreenContext& context) {
  title_->setText(qs(walkthrough_texts::kWalkthrough.in(context.language)));
  continue_->setText(qs(walkthrough_texts::kContinue.in(context.language)));
}

}  // namespace zedevid
