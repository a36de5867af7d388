// The process-wide hooks on Qt's offscreen platform: an exception escaping a paint, a loop task or
// a timer is handled by the window it belongs to, and a page that fails to build is replaced as
// the handlers choose.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <stdexcept>

#include "app/support/fake_http.h"
#include "app/routing/route_table.h"
#include "app/window/error_handling.h"
#include "app/window/qt_event_loop.h"
#include "app/window/router_host.h"

namespace zedevid {
namespace {

using testing::RecordingTelemetry;

// Paints nothing and throws from inside the paint event. The exception leaves paintEvent on the
// way to Qt's own code, so the hook around event delivery has to stop it.
class FailingPaint : public QWidget {
 public:
  using QWidget::QWidget;
  int painted = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Counted before the throw, so the number shows that a paint was entered even though it never
    // finishes.
    ++painted;
    throw std::out_of_range("equity curve index 512");
  }
};

// One window's handlers, reporting to a recording sink on a fixed clock.
struct WindowHandlers {
  // The clock function reads this field at each call, so a test moves time forward by assigning to
  // it.
  DateTime now = DateTime::utc(2024, 5, 2);
  RecordingTelemetry sink;
  // The order of these members matters: the telemetry points at the sink, the handlers at the
  // telemetry and the registration at the handlers. Members are destroyed in reverse, so the
  // registration goes first, while what it points at still exists. The lambdas hold the address of
  // this object, so it must stay where it was built.
  UiCrashTelemetry telemetry{[this]() -> ApiTelemetry* { return &sink; }, [this] { return now; }, "2.0.0+3"};
  GlobalErrorHandlers handlers{&telemetry, [] { return true; }};
  ErrorHandlerRegistration registration{&handlers};
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : sink.events) out.push_back(e.name);
    return out;
  }
};

// Several short rounds rather than one, because handling one event may queue another for the next
// round. Each round stops early when nothing is pending.
void turnLoop() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Two windows are registered, and the failing chart is a child of the second. The chart itself is
// never registered, so its owner has to be found from its window; falling back to the window
// registered first would put the event in the wrong sink.
TEST(GlobalErrorHooks, AnExceptionEscapingAPaintIsAToolkitErrorOfItsWindow) {
  WindowHandlers first, second;
  QWidget other;
  first.registration.add(&other);
  QWidget window;
  second.registration.add(&window);
  auto* chart = new FailingPaint(&window);
  chart->setObjectName(QStringLiteral("equityChart"));
  window.resize(200, 100);
  chart->resize(200, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // repaint() paints before it returns, whereas update() would only queue a paint.
  chart->repaint();
  turnLoop();
  // At least one, not exactly one: showing the window may already have painted the chart.
  ASSERT_GE(chart->painted, 1);
  EXPECT_TRUE(first.sink.events.empty()) << "the error belongs to the second window";
  ASSERT_FALSE(second.sink.events.empty());
  EXPECT_EQ(second.sink.events[0].name, "qt_ui_render_error");
  const Json& details = *second.sink.events[0].details.errorDetails;
  EXPECT_NE(details["error"].get<std::string>().find("equity curve index 512"), std::string::npos);
  EXPECT_NE(details["context"].get<std::string>().find("FailingPaint 'equityChart'"), std::string::npos);
  // The window goes on: a later paint still reaches the widget.
  const int before = chart->painted;
  chart->repaint();
  EXPECT_GT(chart->painted, before);
}

// Each failing task is queued ahead of a working one, so 1 and 2 appear in the list only if the
// loop survives the exception before them.
TEST(GlobalErrorHooks, LoopTasksAndTimersThatThrowArePlatformErrorsAndTheLoopGoesOn) {
  WindowHandlers window;
  QtEventLoop loop;
  window.registration.add(loop.context());
  std::vector<int> ran;
  loop.post([] { throw std::runtime_error("StateError: stream closed twice"); });
  loop.post([&] { ran.push_back(1); });
  loop.schedule(Duration::zero(), [] { throw std::logic_error("FormatException: bad candle row"); });
  loop.schedule(Duration::zero(), [&] { ran.push_back(2); });
  turnLoop();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(window.names(), (std::vector<std::string>{"platform_uncaught_error", "platform_uncaught_error"}));

  // A Qt timer outside the loop: the application object's hook catches it.
  window.now = window.now.add(seconds(20));
  // This timer has no context object, so no registered object leads to a window; the event still
  // has to reach the only one registered. It is the third, after the two from the loop.
  QTimer::singleShot(0, [] { throw std::runtime_error("timer without an owner failed"); });
  turnLoop();
  ASSERT_EQ(window.sink.events.size(), 3u);
  EXPECT_EQ(window.sink.events[2].name, "platform_uncaught_error");
}

// The message is handled inside the qCritical call itself, so the event is expected without
// turning the loop.
TEST(GlobalErrorHooks, CriticalMessagesOfQtAreToolkitErrors) {
  setupGlobalErrorHandlers();
  WindowHandlers window;
  QWidget mainWindow;
  window.registration.add(&mainWindow);  // messages without an object go to the first window
  qCritical("QWidget::setLayout: cannot set a layout twice on the order ticket");
  ASSERT_EQ(window.sink.events.size(), 1u);
  EXPECT_EQ(window.sink.events[0].name, "qt_ui_render_error");
  // Warnings stay on the console.
  qWarning("QFont: point size below 1");
  EXPECT_EQ(window.sink.events.size(), 1u);
}

// The second field of a route is the key under which the host looks up its page builder, so it
// must match the names given to addPage.
RouteTable pagesTable() {
  std::vector<RouteDefinition> routes;
  routes.push_back({"/", "home", std::nullopt, {}, {}});
  routes.push_back({"/throws", "throws", std::nullopt, {}, {}});
  routes.push_back({"/overflows", "overflows", std::nullopt, {}, {}});
  routes.push_back({"/empty", "empty", std::nullopt, {}, {}});
  return RouteTable(std::move(routes));
}

// Covers three ways to fail: an exception, an exception whose text reports an overflowing row, and
// a builder that returns no widget.
TEST(GlobalErrorHooks, APageThatFailsToBuildIsReplacedAsTheHandlersChoose) {
  WindowHandlers window;
  RouterHost host(pagesTable(), GlobalRedirect{});
  window.registration.add(&host);
  host.addPage("home", [&](const RouteMatch&) { return new QWidget(&host); });
  host.addPage("throws", [](const RouteMatch&) -> QWidget* { throw std::runtime_error("portfolio rows missing"); });
  host.addPage("overflows",
               [](const RouteMatch&) -> QWidget* { throw std::runtime_error("The row overflowed by 12 pixels"); });
  host.addPage("empty", [](const RouteMatch&) -> QWidget* { return nullptr; });

  struct Case {
    const char* location;
    const char* incidentButton;
    const char* objectName;
  };
  // A case sets one of the two names and leaves the other null. A null button name selects the
  // check for the empty box, which then needs objectName.
  for (const Case c : {Case{"/throws", "incidentReload", nullptr}, Case{"/overflows", nullptr, "emptyErrorBox"},
                       Case{"/empty", "incidentReload", nullptr}}) {
    // The cases run at 20, 40 and 60 seconds past the start of the fixed clock.
    window.now = window.now.add(seconds(20));
    host.go(c.location);
    QWidget* page = host.currentPage();
    // Fatal on purpose, since the lines below use the page through this pointer.
    ASSERT_NE(page, nullptr) << c.location;
    if (c.incidentButton != nullptr) {
      EXPECT_NE(page->findChild<QPushButton*>(QString::fromLatin1(c.incidentButton)), nullptr) << c.location;
    } else {
      EXPECT_EQ(page->objectName(), QString::fromLatin1(c.objectName)) << c.location;
      EXPECT_EQ(page->size(), QSize(0, 0));
    }
  }
  // The failures were reported; the layout-only one was logged but not sent.
  ASSERT_EQ(window.sink.events.size(), 2u);
  EXPECT_NE((*window.sink.events[0].details.errorDetails)["error"].get<std::string>().find("portfolio rows missing"),
            std::string::npos);
}

TEST(GlobalErrorHooks, AFailureWhileTheIncidentPageIsBuiltDrawsTheFatalPlaceholder) {
  WindowHandlers window;
  // Marks the handlers as already building an error page for as long as this object lives. It
  // needs a name: an unnamed temporary would be gone before the next statement.
  GlobalErrorHandlers::BuildingErrorScreen building(window.handlers);
  std::unique_ptr<QWidget> box(
      buildErrorReplacement(window.handlers, {"std::bad_alloc", std::nullopt, "Qt", std::nullopt, ""}, nullptr, nullptr, {}));
  auto* label = qobject_cast<QLabel*>(box.get());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Fatal error occurred."));
  // The value is read as alpha, red, green, blue: FF is opaque, then 0B, 0E, 14, which is red 11,
  // green 14, blue 20.
  EXPECT_EQ(label->palette().color(QPalette::Window), QColor::fromRgba(0xFF0B0E14));
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(label->font().pointSize(), 14);
}

}  // namespace
}  // namespace zedevid
