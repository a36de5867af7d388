#include "app/window/error_handling.h"

#include <QEvent>
#include <QLabel>
#include <QMetaEnum>
#include <QThread>
#include <QWidget>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>
#include <mutex>
#include <vector>

#include "app/core/widgets/blocking_error_screen.h"
#include "app/core/widgets/qt_text.h"
#include "domain/logging/app_log.h"
#include "domain/services/outcome.h"

namespace zedevid {

namespace {

struct Entry {
  const QObject* owner;
  GlobalErrorHandlers* handlers;
};

std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}

std::vector<Entry>& registry() {
  static std::vector<Entry> entries;
  return entries;
}

GlobalErrorHandlers& loggingOnly() {
  static GlobalErrorHandlers handlers(nullptr, [] { return false; });
  return handlers;
}

std::string describe(const QObject* receiver, const QEvent* event) {
  std::string what = "while handling ";
  const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
  const char* name = types.valueToKey(event->type());
  what += name != nullptr ? name : std::to_string(static_cast<int>(event->type()));
  what += " for ";
  // The dynamic type: most widgets here have no meta-object of their own.
  int status = 0;
  const char* mangled = typeid(*receiver).name();
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  what += status == 0 && demangled != nullptr ? demangled : mangled;
  std::free(demangled);
  if (!receiver->objectName().isEmpty()) what += " '" + toStd(receiver->objectName()) + "'";
  return what;
}

QtMessageHandler previousMessageHandler = nullptr;
thread_local bool inMessageHook = false;

void messageHook(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const bool onLoop = QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread();
  if ((type == QtCriticalMsg || type == QtFatalMsg) && onLoop && !inMessageHook) {
    inMessageHook = true;
    ToolkitErrorDetails details;
    details.error = toStd(message);
    details.library = "Qt";
    if (context.category != nullptr && std::string_view(context.category) != "default") details.context = context.category;
    details.description = details.error;
    ErrorHandlerRegistry::forObject(nullptr).onToolkitError(details);
    inMessageHook = false;
    // A fatal message still ends the process, as Qt does after its hook returns.
    if (type == QtFatalMsg && previousMessageHandler != nullptr) previousMessageHandler(type, context, message);
    return;
  }
  if (previousMessageHandler != nullptr) {
    previousMessageHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
}

[[noreturn]] void terminateHook() {
  std::string text = "terminate called without an active exception";
  if (const auto current = std::current_exception()) text = errorText(current);
  AppLog::e("Uncaught platform error: " + text, "Main", text);
  std::abort();
}

}  // namespace

void ErrorHandlerRegistry::add(const QObject* owner, GlobalErrorHandlers* handlers) {
  std::lock_guard lock(registryMutex());
  registry().push_back({owner, handlers});
}

void ErrorHandlerRegistry::remove(GlobalErrorHandlers* handlers) {
  std::lock_guard lock(registryMutex());
  std::erase_if(registry(), [handlers](const Entry& e) { return e.handlers == handlers; });
}

GlobalErrorHandlers& ErrorHandlerRegistry::forObject(const QObject* object) {
  std::lock_guard lock(registryMutex());
  const auto& entries = registry();
  for (const QObject* o = object; o != nullptr; o = o->parent()) {
    for (const Entry& e : entries) {
      if (e.owner == o) return *e.handlers;
    }
  }
  if (!entries.empty()) return *entries.front().handlers;
  return loggingOnly();
}

ErrorHandlerRegistration::~ErrorHandlerRegistration() {
  if (handlers_ != nullptr) ErrorHandlerRegistry::remove(handlers_);
}

void ErrorHandlerRegistration::add(const QObject* owner) const {
  if (handlers_ != nullptr) ErrorHandlerRegistry::add(owner, handlers_);
}

bool deliverGuarded(QObject* receiver, QEvent* event, const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (...) {
    const std::string error = errorText(std::current_exception());
    GlobalErrorHandlers& handlers = ErrorHandlerRegistry::forObject(receiver);
    if (receiver != nullptr && receiver->isWidgetType()) {
      ToolkitErrorDetails details;
      details.error = error;
      details.library = "Qt";
      details.context = describe(receiver, event);
      details.description = *details.context + ": " + error;
      handlers.onToolkitError(details);
    } else {
      handlers.onPlatformError(error, std::nullopt);
    }
    return true;
  }
}

void runGuarded(const QObject* context, const std::function<void()>& task) {
  try {
    task();
  } catch (...) {
    ErrorHandlerRegistry::forObject(context).onPlatformError(errorText(std::current_exception()), std::nullopt);
  }
}

ZedevidApplication::ZedevidApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ZedevidApplication::notify(QObject* receiver, QEvent* event) {
  return deliverGuarded(receiver, event, [&] { return QApplication::notify(receiver, event); });
}

void setupGlobalErrorHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    previousMessageHandler = qInstallMessageHandler(messageHook);
    std::set_terminate(terminateHook);
  });
}

QWidget* buildErrorReplacement(GlobalErrorHandlers& handlers, const ToolkitErrorDetails& details,
                               const Language* language, const AppThemeStyle* style, std::function<void()> onReload,
                               QWidget* parent) {
  const auto fatal = [&] {
    auto* box = new QLabel(qs(std::string(GlobalErrorHandlers::kFatalText)), parent);
    box->setObjectName(QStringLiteral("fatalErrorPlaceholder"));
    box->setAlignment(Qt::AlignCenter);
    box->setLayoutDirection(Qt::LeftToRight);
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(GlobalErrorHandlers::kFatalBackground));
    palette.setColor(QPalette::WindowText, Qt::white);
    box->setPalette(palette);
    QFont font = box->font();
    font.setPointSize(14);
    box->setFont(font);
    return static_cast<QWidget*>(box);
  };
  switch (handlers.replacementFor(details.error, details.stack, details.description)) {
    case ErrorReplacement::emptyBox: {
      auto* box = new QWidget(parent);
      box->setObjectName(QStringLiteral("emptyErrorBox"));
      box->setFixedSize(0, 0);
      return box;
    }
    case ErrorReplacement::fatalPlaceholder:
      return fatal();
    case ErrorReplacement::blockingErrorScreen:
      break;
  }
  try {
    GlobalErrorHandlers::BuildingErrorScreen guard(handlers);
    return buildBlockingErrorScreen(language, style, std::move(onReload), parent);
  } catch (...) {
    return fatal();
  }
}

}  // namespace zedevid
