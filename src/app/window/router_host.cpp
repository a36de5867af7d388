#include "app/window/router_host.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/core/widgets/app_theme.h"
#include "app/window/error_handling.h"
#include "app/core/widgets/qt_text.h"
#include "domain/logging/app_log.h"
#include "domain/services/outcome.h"

namespace zedevid {

namespace {

constexpr Tr kNotFound{"Page not found", "Page introuvable", "Страница не найдена"};

class NotFoundPage : public Screen {
 public:
  NotFoundPage(std::string location, QWidget* parent) : Screen(parent), location_(std::move(location)) {
    setObjectName(QStringLiteral("screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    title_ = new QLabel(this);
    applyTextStyle(title_, TextStyle::errorTitle);
    title_->setObjectName(QStringLiteral("notFoundTitle"));
    title_->setAlignment(Qt::AlignCenter);
    auto* where = new QLabel(qs(location_), this);
    applyTextStyle(where, TextStyle::monoCaption);
    where->setAlignment(Qt::AlignCenter);
    layout->addWidget(title_);
    layout->addWidget(where);
  }
  void applyContext(const ScreenContext& context) override { title_->setText(qs(kNotFound.in(context.language))); }

 private:
  std::string location_;
  QLabel* title_;
};

}  // namespace

RouterHost::RouterHost(RouteTable table, GlobalRedirect redirect, QWidget* parent)
    : QStackedWidget(parent), table_(std::move(table)), redirect_(std::move(redirect)) {}

RouterHost::~RouterHost() = default;

void RouterHost::addPage(const std::string& routeName, PageBuilder builder) { builders_[routeName] = std::move(builder); }

void RouterHost::setContext(const ScreenContext& context) {
  context_ = context;
  for (const auto& page : root_) applyTo(page.widget);
  for (const auto& [branch, stack] : branchStacks_) {
    for (const auto& page : stack) applyTo(page.widget);
  }
}

void RouterHost::applyTo(QWidget* widget) {
  if (auto* screen = dynamic_cast<Screen*>(widget)) screen->applyContext(context_);
}

QWidget* RouterHost::build(const NavigationOutcome& outcome) {
  QWidget* widget = nullptr;
  const auto builder = outcome.ok() ? builders_.find(outcome.match->name()) : builders_.end();
  if (builder == builders_.end()) {
    if (outcome.error) AppLog::w(*outcome.error, "RouterHost");
    widget = new NotFoundPage(outcome.location.toString(), this);
  } else {
    std::optional<ToolkitErrorDetails> failure;
    try {
      widget = builder->second(*outcome.match);
    } catch (...) {
      failure.emplace();
      failure->error = errorText(std::current_exception());
      failure->context = "while building the page " + outcome.location.toString();
      failure->description = *failure->context + ": " + failure->error;
    }
    if (widget == nullptr) {
      if (!failure) {
        failure.emplace();
        failure->error = "The page " + outcome.location.toString() + " built nothing";
        failure->description = failure->error;
      }
      GlobalErrorHandlers& handlers = ErrorHandlerRegistry::forObject(this);
      handlers.onToolkitError(*failure);
      widget = buildErrorReplacement(handlers, *failure, &context_.language, context_.style, [this] {
        if (canPop()) {
          pop();
        } else {
          go("/");
        }
      });
    }
  }
  applyTo(widget);
  return widget;
}

QStackedWidget* RouterHost::branchWidget(int index) {
  if (shell_ == nullptr) {
    branches_ = new QStackedWidget();
    if (shellBuilder_) {
      shell_ = shellBuilder_(branches_, this);
    } else {
      shell_ = new QWidget(this);
      auto* layout = new QVBoxLayout(shell_);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(branches_);
    }
    shell_->setObjectName(QStringLiteral("homeShell"));
    addWidget(shell_);
  }
  auto& widget = branchWidgets_[index];
  if (widget == nullptr) {
    widget = new QStackedWidget(branches_);
    branches_->addWidget(widget);
  }
  return widget;
}

void RouterHost::clear(Stack& stack) {
  for (const auto& page : stack) {
    if (page.widget == shell_) continue;
    if (auto* owner = qobject_cast<QStackedWidget*>(page.widget->parentWidget())) owner->removeWidget(page.widget);
    page.widget->hide();
    page.widget->deleteLater();
  }
  stack.clear();
}

void RouterHost::go(const std::string& location) {
  const auto outcome = navigate(table_, location, redirect_);
  lastRedirects_ = outcome.redirects;
  const std::string where = outcome.location.toString();
  if (outcome.ok() && outcome.match->branch) {
    const int branch = *outcome.match->branch;
    auto* stackWidget = branchWidget(branch);
    Stack kept;
    for (const auto& page : root_) {
      if (page.widget == shell_) kept.push_back(page);
    }
    for (auto& page : root_) {
      if (page.widget != shell_) {
        Stack one{page};
        clear(one);
      }
    }
    root_ = kept.empty() ? Stack{{where, shell_}} : kept;
    auto& stack = branchStacks_[branch];
    clear(stack);
    // A child route opens over the root of its branch.
    if (outcome.match->stack.size() > 1) {
      if (const auto parent = table_.locationOf(outcome.match->stack.front())) {
        const auto parentOutcome = navigate(table_, *parent, redirect_);
        QWidget* parentPage = build(parentOutcome);
        stackWidget->addWidget(parentPage);
        stack.push_back({parentOutcome.location.toString(), parentPage});
      }
    }
    QWidget* page = build(outcome);
    stackWidget->addWidget(page);
    stack.push_back({where, page});
    currentBranch_ = branch;
  } else {
    Stack old = std::move(root_);
    root_.clear();
    QWidget* page = build(outcome);
    addWidget(page);
    root_.push_back({where, page});
    for (auto& p : old) {
      if (p.widget != shell_) {
        Stack one{p};
        clear(one);
      }
    }
  }
  showTop();
}

void RouterHost::push(const std::string& location) {
  const auto outcome = navigate(table_, location, redirect_);
  lastRedirects_ = outcome.redirects;
  const std::string where = outcome.location.toString();
  QWidget* page = build(outcome);
  const bool onShell = !root_.empty() && root_.back().widget == shell_ && currentBranch_;
  if (onShell && outcome.ok() && outcome.match->branch == currentBranch_) {
    branchWidget(*currentBranch_)->addWidget(page);
    branchStacks_[*currentBranch_].push_back({where, page});
  } else {
    addWidget(page);
    root_.push_back({where, page});
  }
  showTop();
}

bool RouterHost::canPop() const {
  if (!root_.empty() && root_.back().widget == shell_ && currentBranch_) {
    const auto found = branchStacks_.find(*currentBranch_);
    if (found != branchStacks_.end() && found->second.size() > 1) return true;
  }
  return root_.size() > 1;
}

void RouterHost::pop() {
  if (!canPop()) return;
  if (root_.back().widget == shell_ && currentBranch_ && branchStacks_[*currentBranch_].size() > 1) {
    auto& stack = branchStacks_[*currentBranch_];
    Stack one{stack.back()};
    stack.pop_back();
    clear(one);
  } else {
    Stack one{root_.back()};
    root_.pop_back();
    clear(one);
  }
  showTop();
}

void RouterHost::goBranch(int index) {
  const auto found = branchStacks_.find(index);
  if (found != branchStacks_.end() && !found->second.empty()) {
    if (root_.empty() || root_.back().widget != shell_) {
      go(found->second.back().location);
      return;
    }
    currentBranch_ = index;
    showTop();
    return;
  }
  if (const auto first = table_.firstLocationOfBranch(index)) go(*first);
}

void RouterHost::refresh() {
  const std::string where = location();
  go(where.empty() ? std::string("/") : where);
}

void RouterHost::showTop() {
  if (root_.empty()) return;
  struct Tell {
    std::function<void()>& listener;
    ~Tell() {
      if (listener) listener();
    }
  } tell{locationListener_};
  setCurrentWidget(root_.back().widget);
  if (root_.back().widget == shell_ && currentBranch_) {
    auto* widget = branchWidget(*currentBranch_);
    branches_->setCurrentWidget(widget);
    const auto& stack = branchStacks_[*currentBranch_];
    if (!stack.empty()) widget->setCurrentWidget(stack.back().widget);
  }
}

std::string RouterHost::location() const {
  if (root_.empty()) return {};
  if (root_.back().widget == shell_ && currentBranch_) {
    const auto found = branchStacks_.find(*currentBranch_);
    if (found != branchStacks_.end() && !found->second.empty()) return found->second.back().location;
  }
  return root_.back().location;
}

std::optional<int> RouterHost::currentBranch() const {
  if (!root_.empty() && root_.back().widget == shell_) return currentBranch_;
  return std::nullopt;
}

QWidget* RouterHost::currentPage() const {
  if (root_.empty()) return nullptr;
  if (root_.back().widget == shell_ && currentBranch_) {
    const auto found = branchStacks_.find(*currentBranch_);
    if (found != branchStacks_.end() && !found->second.empty()) return found->second.back().widget;
  }
  return root_.back().widget;
}

}  // namespace zedevid
