#pragma once

// The process-wide error hooks of the program on top of Qt. Every window registers its handlers
// with the objects it owns (its main window and its loop); an error is handled by the window the
// failing object belongs to, else by the first window. Errors escaping an event handler of a
// widget are toolkit errors; errors escaping a timer, a queued call or a task of the loop are
// platform errors. Critical messages of Qt are toolkit errors too; an exception that ends a thread
// is logged before the process stops.

#include <QApplication>
#include <functional>

#include "app/core/l10n/language.h"
#include "app/core/telemetry/global_error_handlers.h"

namespace zedevid {

struct AppThemeStyle;

class ErrorHandlerRegistry {
 public:
  // `owner` and every object below it report to `handlers` until `remove`.
  static void add(const QObject* owner, GlobalErrorHandlers* handlers);
  static void remove(GlobalErrorHandlers* handlers);
  // The handlers of the window `object` belongs to, else of the first window; a logging-only set
  // when no window is registered.
  static GlobalErrorHandlers& forObject(const QObject* object);
};

// Registers a window's objects for its lifetime.
class ErrorHandlerRegistration {
 public:
  ErrorHandlerRegistration() = default;
  explicit ErrorHandlerRegistration(GlobalErrorHandlers* handlers) : handlers_(handlers) {}
  ~ErrorHandlerRegistration();
  ErrorHandlerRegistration(const ErrorHandlerRegistration&) = delete;
  ErrorHandlerRegistration& operator=(const ErrorHandlerRegistration&) = delete;
  void add(const QObject* owner) const;

 private:
  GlobalErrorHandlers* handlers_ = nullptr;
};

// Runs `deliver` (the delivery of `event` to `receiver`); an exception escaping it goes to the
// receiver's handlers, and the event counts as handled.
bool deliverGuarded(QObject* receiver, QEvent* event, const std::function<bool()>& deliver);

// Runs a task of the loop owned by `context`; an exception escaping it is a platform error.
void runGuarded(const QObject* context, const std::function<void()>& task);

// The program's application object: every event passes `deliverGuarded`.
class ZedevidApplication : public QApplication {
 public:
  ZedevidApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Installs Qt's message hook (critical and fatal messages become toolkit errors; the rest print as
// before) and the hook of an exception that ends a thread. Once per process; later calls do nothing.
void setupGlobalErrorHandlers();

// What stands in for a page that failed to build, as `handlers` choose: an empty box, the fatal
// placeholder, or the incident page.
QWidget* buildErrorReplacement(GlobalErrorHandlers& handlers, const ToolkitErrorDetails& details,
                               const Language* language, const AppThemeStyle* style, std::function<void()> onReload,
                               QWidget* parent = nullptr);

}  // namespace zedevid
