/*
 * Turns route locations into widgets and keeps them in two levels of page stacks: the root stack,
 * and one stack per branch shown inside the home shell. Navigation resolves a location through the
 * redirects, builds the page, puts it on the right stack and ends in `showTop`, which brings the
 * matching widgets forward and tells the listener. Pages with a way back are wrapped in a frame,
 * and that wrapping is also what lets the back keys, the mouse button and the back control act on
 * them. The shell is created once and survives while other root pages are discarded.
 */
#include "app/window/router_host.h"

#include <QApplication>
#include <QWindow>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/window/error_handling.h"
#include "app/core/widgets/qt_text.h"
#include "domain/logging/app_log.h"
#include "domain/services/outcome.h"

namespace zedevid {

namespace {

constexpr Tr kNotFound{"Page not found", "Page introuvable", "Страница не найдена"};
constexpr Tr kRouterBack{"Back", "Retour", "Назад"};

// A page with a back route: a bar with the back control, then the page.
class RouterBackFrame : public QWidget {
 public:
  // Adding `page` to the layout makes it a direct child of this frame, which `RouterHost::applyTo`
  // relies on to find it. The English text set at the end is only a start: `framed` retranslates
  // at once.
  RouterBackFrame(QWidget* page, std::function<void()> back, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new QWidget(this);
    auto* bar = new QHBoxLayout(strip);
    bar->setContentsMargins(12, 8, 12, 0);
    button_ = new QToolButton(strip);
    button_->setObjectName(QStringLiteral("routerBackButton"));
    button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button_->setArrowType(Qt::LeftArrow);
    button_->setAutoRaise(true);
    button_->setCursor(Qt::PointingHandCursor);
    connect(button_, &QToolButton::clicked, this, std::move(back));
    bar->addWidget(button_);
    bar->addStretch(1);
    layout->addWidget(strip);
    layout->addWidget(page, 1);
    // A page with a back control of its own shows only that one; the keys still go back.
    strip->setVisible(!page->property(kOwnBackControl).toBool());
    retranslate(Language::en);
  }
  void retranslate(Language language) {
    button_->setText(qs(kRouterBack.in(language)));
    button_->setToolTip(button_->text());
  }

 private:
  QToolButton* button_;
};

// Shown for a location that gives no page to build. The title stays blank until `applyContext`
// runs, which `build` sees to before it returns the page.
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
    : QStackedWidget(parent), table_(std::move(table)), redirect_(std::move(redirect)) {
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    // The shortcut and `keyPressEvent` are two ways in for the same keys, so both ask first
    // whether a popup took the Escape and then whether a layer is open, and only then go back.
    connect(shortcut, &QShortcut::activated, this, [this, escape = keys == QKeySequence(Qt::Key_Escape)] {
      if (escape && escapeForPopup_) return;
      if (!keyReachesLayer(escape)) goBack();
    });
  }
  // The mouse's back button, wherever the pointer is over the routed pages.
  qApp->installEventFilter(this);
}

RouterHost::~RouterHost() = default;

void RouterHost::addPage(const std::string& routeName, PageBuilder builder) { builders_[routeName] = std::move(builder); }

// Reaches hidden pages too, including those of branches not on screen, because switching to a kept
// page does not build it again and it would otherwise show the old language or style.
void RouterHost::setContext(const ScreenContext& context) {
  context_ = context;
  for (const auto& page : root_) applyTo(page.widget);
  for (const auto& [branch, stack] : branchStacks_) {
    for (const auto& page : stack) applyTo(page.widget);
  }
}

// A frame is not a Screen itself, so its own label is updated and the context handed to the Screen
// directly inside it.
void RouterHost::applyTo(QWidget* widget) {
  if (auto* frame = dynamic_cast<RouterBackFrame*>(widget)) {
    frame->retranslate(context_.language);
    const auto children = frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
      if (auto* screen = dynamic_cast<Screen*>(child)) screen->applyContext(context_);
    }
    return;
  }
  if (auto* screen = dynamic_cast<Screen*>(widget)) screen->applyContext(context_);
}

// Filling `content` marks the page as having a back route; `goBack` refuses pages where it is
// null.
RouterHost::Page RouterHost::framed(std::string location, QWidget* page) {
  auto* frame = new RouterBackFrame(page, [this] { goBack(); }, this);
  frame->retranslate(context_.language);
  return Page{std::move(location), frame, page};
}

bool RouterHost::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Installed on the application, so this sees events for every object in it. It only watches
  // Escape and never consumes it; the verdict is left in `escapeForPopup_` for the shortcut and
  // `keyPressEvent`.
  if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Judged when the press first arrives (it is seen again at every widget it travels through,
    // and the popup may close before the window's shortcut hears it); the release ends it.
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* surface = qobject_cast<QWindow*>(watched);
    if (type == QEvent::KeyRelease) {
      escapeForPopup_ = false;
      // Forgetting the press makes the next one count as new, even if its timestamp were the same.
      pressSeen_ = nullptr;
    } else if ((widget != nullptr || surface != nullptr) &&
               (pressSeen_ == nullptr || static_cast<QKeyEvent*>(event)->timestamp() != pressTime_)) {
      // Another press (a release that went to another program never reached this one).
      pressSeen_ = event;
      // The timestamp identifies a press: the same one arriving at a window and then at a widget
      // carries one time and is judged once, while a different time starts a new judgement.
      pressTime_ = static_cast<QKeyEvent*>(event)->timestamp();
      // The press is the popup's (a drop-down's list, a menu) or the dialog's when it goes to it.
      QWidget* layer = QApplication::activePopupWidget();
      if (layer == nullptr) layer = QApplication::activeModalWidget();
      // A press can arrive at a widget or at a native window. A widget belongs to the layer when
      // the layer is its window or its ancestor; a native window is compared with the layer's own
      // handle.
      escapeForPopup_ = layer != nullptr && (widget != nullptr ? widget->window() == layer || layer->isAncestorOf(widget)
                                                               : surface == layer->windowHandle());
    }
  }
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && (widget == this || isAncestorOf(widget)) && isVisible()) {
      // Consumed only if it went back; otherwise the press travels on to the widget under the
      // pointer.
      if (goBack()) return true;
    }
  }
  return QStackedWidget::eventFilter(watched, event);
}

// Returns true even when nothing is closed: Alt+Left, or Escape on a layer that refuses dismissal,
// is still used up so the page below does not move. Layers already dismissed are skipped, and the
// last match in child order wins.
bool RouterHost::keyReachesLayer(bool escape) {
  // A layer open over the window takes the back keys: Escape closes the newest one (unless it holds an
  // unfinished choice), and the page under it stays where it is.
  ModalOverlay* top = nullptr;
  // The layer has no meta-object of its own, so it is told apart by its C++ type.
  for (QWidget* child : window()->findChildren<QWidget*>()) {
    auto* layer = dynamic_cast<ModalOverlay*>(child);
    if (layer != nullptr && layer->isVisible() && !layer->dismissed()) top = layer;
  }
  if (top == nullptr) return false;
  if (escape && top->dismissesOnBarrier()) top->dismiss();
  return true;
}

void RouterHost::keyPressEvent(QKeyEvent* event) {
  const bool escape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
  if (escape && escapeForPopup_) {
    event->accept();
    return;
  }
  const bool back = escape || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier);
  if (back && keyReachesLayer(escape)) {
    event->accept();
    return;
  }
  if (back && goBack()) {
    event->accept();
    return;
  }
  QStackedWidget::keyPressEvent(event);
}

// Looks at the page really shown, which is the top of the current branch when the shell is on top.
// An unframed page answers false. A framed one is popped if something lies under it, as after a
// push; a lone framed root page goes to the fallback instead, if one is set.
bool RouterHost::goBack() {
  if (root_.empty()) return false;
  const Page& top = [&]() -> const Page& {
    if (root_.back().widget == shell_ && currentBranch_) {
      const auto& stack = branchStacks_[*currentBranch_];
      if (!stack.empty()) return stack.back();
    }
    return root_.back();
  }();
  if (top.content == nullptr) return false;
  if (canPop()) {
    pop();
  } else if (backFallback_) {
    go(*backFallback_);
  } else {
    return false;
  }
  return true;
}

// Does not return null unless the error replacement does. A failed outcome, or a route with no
// registered builder, gives the not-found page; a builder that throws or returns null is reported
// to the error handlers and gets a replacement page whose action pops or, with nothing to pop,
// goes to "/".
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

// Creates the shell on first use and each branch's widget on its first request, so a host that
// never opens a branch has no shell.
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
  // The reference points into the map, where a new index starts as null; assigning through it
  // stores the new widget.
  auto& widget = branchWidgets_[index];
  if (widget == nullptr) {
    widget = new QStackedWidget(branches_);
    branches_->addWidget(widget);
  }
  return widget;
}

// Skips the shell, which `shell_` still points to and later navigation reuses. Pages are removed
// with `deleteLater` because the navigation may come from a click inside the very page being
// dropped, whose handler is still running.
void RouterHost::clear(Stack& stack) {
  for (const auto& page : stack) {
    if (page.widget == shell_) continue;
    if (auto* owner = qobject_cast<QStackedWidget*>(page.widget->parentWidget())) owner->removeWidget(page.widget);
    page.widget->hide();
    page.widget->deleteLater();
  }
  stack.clear();
}

// For a branch location the root stack is cut down to the shell and that branch's stack is
// rebuilt, while other branches keep theirs. Any other location, including one that fails to
// resolve, replaces the whole root stack with one page.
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
    // With root pages [shell, A] the shell entry is kept and A is cleared. If the shell was not on
    // the root stack, because a full-window page had replaced it, it is put back with its branches
    // intact.
    root_ = kept.empty() ? Stack{{where, shell_}} : kept;
    auto& stack = branchStacks_[branch];
    clear(stack);
    // A child route opens over the root of its branch.
    if (outcome.match->stack.size() > 1) {
      // Without a location for the parent the branch stack stays empty, and the child below
      // becomes an unframed branch root.
      if (const auto parent = table_.locationOf(outcome.match->stack.front())) {
        const auto parentOutcome = navigate(table_, *parent, redirect_);
        QWidget* parentPage = build(parentOutcome);
        stackWidget->addWidget(parentPage);
        stack.push_back({parentOutcome.location.toString(), parentPage});
      }
    }
    QWidget* page = build(outcome);
    if (stack.empty()) {
      stackWidget->addWidget(page);
      stack.push_back({where, page});
    } else {
      Page framedPage = framed(where, page);
      stackWidget->addWidget(framedPage.widget);
      stack.push_back(framedPage);
    }
    currentBranch_ = branch;
  } else {
    // The old pages are set aside and cleared only after the new page is built and added.
    Stack old = std::move(root_);
    root_.clear();
    QWidget* page = build(outcome);
    // A full-window page of the signed-in program opened on its own still leads back to the dashboard.
    const bool standalone = backFallback_ && outcome.ok() && !outcome.match->branch && outcome.match->name() != "login" &&
                            outcome.match->name() != "walkthrough";
    const Page shown = standalone ? framed(where, page) : Page{where, page};
    addWidget(shown.widget);
    root_.push_back(shown);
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
  const Page page = framed(where, build(outcome));
  const bool onShell = !root_.empty() && root_.back().widget == shell_ && currentBranch_;
  // A page of the branch on screen opens inside the shell. A page of another branch, of no branch,
  // or an unresolved location goes on the root stack and covers the shell.
  if (onShell && outcome.ok() && outcome.match->branch == currentBranch_) {
    branchWidget(*currentBranch_)->addWidget(page.widget);
    branchStacks_[*currentBranch_].push_back(page);
  } else {
    addWidget(page.widget);
    root_.push_back(page);
  }
  showTop();
}

// Either level can supply the page below: a branch stack of two pages is enough under the shell,
// and so is a root stack of two. One page on each level gives false.
bool RouterHost::canPop() const {
  if (!root_.empty() && root_.back().widget == shell_ && currentBranch_) {
    const auto found = branchStacks_.find(*currentBranch_);
    if (found != branchStacks_.end() && found->second.size() > 1) return true;
  }
  return root_.size() > 1;
}

void RouterHost::pop() {
  if (!canPop()) return;
  // The branch stack is emptied down to its root before the root stack is touched, matching the
  // order `canPop` checks.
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
      // The shell is covered or absent, so the branch is opened again through `go`, which discards
      // the covering pages, runs the redirects and builds the page anew.
      go(found->second.back().location);
      return;
    }
    if (currentBranch_ == index && found->second.size() > 1) {
      // Copied out before the resize, since `clear` still needs the widgets: [root, a, b] leaves
      // [root] in the branch and hands a and b to `clear`.
      Stack above(found->second.begin() + 1, found->second.end());
      found->second.resize(1);
      clear(above);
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
  // Notifies from its destructor, so the listener runs after the widgets below have been switched
  // and reads the new location. With no root page the function has already returned and nobody is
  // told.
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

// Empty while a full-window page covers the shell, although `currentBranch_` still remembers the
// branch underneath.
std::optional<int> RouterHost::currentBranch() const {
  if (!root_.empty() && root_.back().widget == shell_) return currentBranch_;
  return std::nullopt;
}

// Gives the page itself rather than the frame around it.
QWidget* RouterHost::currentPage() const {
  if (root_.empty()) return nullptr;
  if (root_.back().widget == shell_ && currentBranch_) {
    const auto found = branchStacks_.find(*currentBranch_);
    if (found != branchStacks_.end() && !found->second.empty()) return found->second.back().page();
  }
  return root_.back().page();
}

}  // namespace zedevid
