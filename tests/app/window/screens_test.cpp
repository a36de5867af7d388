/*
 * Drives real widgets and reads back what a user would see: error pages, the router's branches and
 * stacks, the async value view, and whole programs with more than one window. Widgets are looked
 * up by object name, so those names are part of what the tests fix. Clicks and choices take effect
 * within the call, while posted tasks and timers need the test to turn the event loop by hand.
 * Tests that start a Program give it a preferences file in a fresh temporary folder, declared
 * first so that it outlives the program.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <unistd.h>
#include <stdexcept>

#include "app/features/data_management/application/data_management_providers.h"
#include "app/core/preferences/preferences.h"
#include "app/features/runner/application/runner_providers.h"
#include "app/core/l10n/app_locale.h"
#include "app/routing/route_table.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/theme/theme_style.h"
#include "app/window/app_main.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/async_value_view.h"
#include "app/core/widgets/blocking_error_screen.h"
#include "app/window/error_handling.h"
#include "app/window/qt_event_loop.h"
#include "app/core/widgets/qt_text.h"
#include "app/window/router_host.h"
#include "app/window/window_application.h"

namespace zedevid {
namespace {

// A missing label gives a readable marker such as "<no incidentTitle>", so the comparison fails
// with the name in its message instead of crashing on a null pointer. The search covers
// descendants of root, not root itself.
QString textOf(QWidget& root, const char* name) {
  auto* label = root.findChild<QLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// An empty folder for the length of one test, named after the process and the test. Declare it
// before whatever uses its files, so that it is removed last.
class TempFolder {
 public:
  TempFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("zedevid-ui-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left, since a stored
    // preferences file would change the first screen.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A null language and a null style stand for the defaults, English and the obsidian palette. The
// screens take pointers, which is why the other languages are named variables that outlive them.
TEST(BlockingErrorScreen, WithoutThemeOrLanguageDrawsTheDefaultPaletteInEnglish) {
  int reloads = 0;
  BlockingErrorScreen screen(nullptr, nullptr, [&] { ++reloads; });
  EXPECT_EQ(textOf(screen, "incidentTitle"), qs("Technical Incident Under Resolution"));
  EXPECT_EQ(textOf(screen, "incidentSafe"), qs("Your data, strategies, and open market positions are completely secure."));
  EXPECT_EQ(screen.palette().color(QPalette::Window), toQColor(obsidianHybridStyle().surface));
  EXPECT_EQ(screen.layoutDirection(), Qt::LeftToRight);
  auto* reload = screen.findChild<QPushButton*>(QStringLiteral("incidentReload"));
  ASSERT_NE(reload, nullptr);
  EXPECT_EQ(reload->text(), qs("Reload Screen"));
  EXPECT_TRUE(reload->isEnabled());
  // The click is delivered directly, so the callback has run by the time this returns and no loop
  // turn is needed.
  QTest::mouseClick(reload, Qt::LeftButton);
  EXPECT_EQ(reloads, 1);

  const Language russian = Language::ru;
  // The reload callback is left empty here, as this screen is only read and never clicked.
  BlockingErrorScreen ru(&russian, &classicStyle(), {});
  EXPECT_EQ(textOf(ru, "incidentTitle"), qs("Устранение технического сбоя"));
  EXPECT_EQ(ru.findChild<QPushButton*>(QStringLiteral("incidentReload"))->text(), qs("Перезагрузить экран"));
  EXPECT_EQ(ru.palette().color(QPalette::Window), toQColor(classicStyle().surface));

  const Language french = Language::fr;
  FallbackErrorScreen fallback(&french);
  EXPECT_EQ(textOf(fallback, "fallbackText"),
            qs("Zedevid a rencontré une erreur inattendue.\nVeuillez recharger l'application."));
  // This screen is given no style, so its background is checked against the obsidian palette's
  // dimmer surface.
  EXPECT_EQ(fallback.palette().color(QPalette::Window), toQColor(obsidianHybridStyle().surfaceDim));
}

// A page that can be recognised by its route name and that keeps the language of the last context
// it was given.
class NamedPage : public Screen {
 public:
  NamedPage(const std::string& name, QWidget* parent) : Screen(parent) { setObjectName(qs(name)); }
  void applyContext(const ScreenContext& context) override { language = context.language; }
  Language language = Language::en;
};

// The third field is the branch: none for "/" and "/broken", 0 for the dashboard, 5 for the
// settings. A child's path is relative to its parent, so "risk" opens at "/settings/risk".
RouteTable shellTable() {
  std::vector<RouteDefinition> routes;
  routes.push_back({"/", "home", std::nullopt, {}, {}});
  routes.push_back({"/broken", "broken", std::nullopt, {}, {}});
  routes.push_back({"/dashboard", "dashboard", 0, {}, {}});
  routes.push_back({"/settings", "settings", 5, {{"risk", "riskSettings", 5, {}, {}}}, {}});
  return RouteTable(std::move(routes));
}

std::unique_ptr<RouterHost> hostWithPages() {
  auto host = std::make_unique<RouterHost>(shellTable(), GlobalRedirect{});
  for (const char* name : {"home", "dashboard", "settings", "riskSettings"}) {
    // The builder outlives this function, so it takes the raw pointer: a reference to the local
    // unique_ptr would dangle after the return, while the host itself stays at the same address.
    // The names are string literals and last as long as the program.
    host->addPage(name, [name, raw = host.get()](const RouteMatch&) { return new NamedPage(name, raw); });
  }
  host->addPage("broken", [](const RouteMatch&) -> QWidget* { throw std::runtime_error("layout failed"); });
  return host;
}

TEST(RouterHost, BranchesKeepTheirStacksAndChildrenOpenOverTheirRoot) {
  auto host = hostWithPages();
  // Going straight to a child also places its parent beneath it, so there is something to pop
  // although "/settings" was never opened by itself.
  host->go("/settings/risk");
  EXPECT_EQ(host->currentBranch(), 5);
  EXPECT_EQ(host->currentPage()->objectName(), QStringLiteral("riskSettings"));
  EXPECT_TRUE(host->canPop());
  host->goBranch(0);  // never visited: opens at its first route
  EXPECT_EQ(host->location(), "/dashboard");
  host->goBranch(5);  // comes back where it was
  EXPECT_EQ(host->location(), "/settings/risk");
  host->pop();
  EXPECT_EQ(host->location(), "/settings");
  EXPECT_FALSE(host->canPop());

  // The context must reach the page already on screen, not just pages built later.
  host->setContext({Language::ru, &classicStyle()});
  EXPECT_EQ(static_cast<NamedPage*>(host->currentPage())->language, Language::ru);
  // An unknown location still yields a page, and it is drawn in the language set above.
  host->go("/nowhere");
  EXPECT_EQ(host->currentPage()->findChild<QLabel*>(QStringLiteral("notFoundTitle"))->text(), qs("Страница не найдена"));
}

TEST(RouterHost, AScreenThatFailsShowsTheIncidentPageWhoseReloadGoesBackOrHome) {
  auto host = hostWithPages();
  host->go("/");
  // push keeps "/" underneath, which gives the reload a page to go back to; go, used further down,
  // does not.
  host->push("/broken");
  auto* reload = host->currentPage()->findChild<QPushButton*>(QStringLiteral("incidentReload"));
  ASSERT_NE(reload, nullptr);
  QTest::mouseClick(reload, Qt::LeftButton);  // pushed over another page: back to it
  EXPECT_EQ(host->location(), "/");
  EXPECT_EQ(host->currentPage()->objectName(), QStringLiteral("home"));

  host->go("/broken");  // the first page of its navigator: replaced by "/"
  // Looked up again, because the earlier button belonged to an incident page that has been left.
  reload = host->currentPage()->findChild<QPushButton*>(QStringLiteral("incidentReload"));
  ASSERT_NE(reload, nullptr);
  QTest::mouseClick(reload, Qt::LeftButton);
  EXPECT_EQ(host->location(), "/");
}

// Posted tasks are expected before timers of zero delay, and each kind in the order it was added.
TEST(QtEventLoop, RunsPostedTasksInOrderAndForgetsCancelledTimers) {
  QtEventLoop loop;
  std::vector<int> ran;
  loop.post([&] { ran.push_back(1); });
  loop.post([&] { ran.push_back(2); });
  // If this timer fired in spite of being cancelled, 99 would appear in the list and fail the
  // comparison below.
  const auto cancelled = loop.schedule(Duration::zero(), [&] { ran.push_back(99); });
  loop.schedule(Duration::zero(), [&] { ran.push_back(3); });
  loop.cancel(cancelled);
  loop.cancel(cancelled);  // twice is harmless
  EXPECT_TRUE(ran.empty());  // nothing runs before the loop turns
  // Stops as soon as three entries are there and gives up after five turns, so a lost task fails
  // the test rather than hanging it.
  for (int i = 0; i < 5 && ran.size() < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  // Neither the timer that fired nor the cancelled one may stay on the books.
  EXPECT_EQ(loop.timerCount(), 0u);
}

TEST(WindowApplication, LanguageAndPaletteChoicesReachEveryOpenWindow) {
  TempFolder folder;
  // LC_ALL and LC_MESSAGES take precedence over LANG, so both are removed to let LANG decide. This
  // comes before the Program is built, which picks its first language at the start.
  qunsetenv("LC_ALL");
  qunsetenv("LC_MESSAGES");
  qputenv("LANG", "en_US.UTF-8");
  Program program(folder.path() / "preferences.json");
  auto& main = program.mainWindow();
  auto& sub = program.openWindow();
  QCoreApplication::processEvents();
  // The pointer is kept across the change of language and read again afterwards, so the open page
  // has to update its texts in place rather than be replaced.
  auto* subScreen = sub.router().currentPage();
  ASSERT_NE(subScreen, nullptr);
  EXPECT_EQ(textOf(*subScreen, "languageTitle"), QStringLiteral("Language"));
  EXPECT_EQ(textOf(*subScreen, "themeStyleSubtitle"), QStringLiteral("Razodido Rezera"));

  // The user picks French in the main window's chooser.
  auto* chooser = main.router().currentPage()->findChild<QComboBox*>(QStringLiteral("languageChoice"));
  ASSERT_NE(chooser, nullptr);
  // Index 1 is French and index 2 Russian. Changing the index from code emits the same signal as a
  // change by the user, and both windows must have followed before the next line.
  chooser->setCurrentIndex(1);
  EXPECT_EQ(textOf(*main.router().currentPage(), "languageTitle"), QStringLiteral("Langue"));
  EXPECT_EQ(textOf(*subScreen, "languageTitle"), QStringLiteral("Langue"));
  EXPECT_EQ(textOf(*subScreen, "appearanceHeader"), QStringLiteral("Apparence"));
  EXPECT_EQ(sub.router().currentPage()->findChild<QComboBox*>(QStringLiteral("languageChoice"))->itemText(2),
            QStringLiteral("Russe"));
  // Stored as well as shown, which the window opened at the end depends on.
  EXPECT_EQ(program.preferences()->getString("selected_locale"), "fr");

  // And Classic Slate in the sub-window.
  sub.container().notifier(themeStyleProvider).setStyle(ThemeStyleType::classic);
  EXPECT_EQ(main.window().palette().color(QPalette::Window), toQColor(classicStyle().surface));
  EXPECT_EQ(textOf(*main.router().currentPage(), "themeStyleSubtitle"), qs("Ardoise Classique"));

  // A window opened later starts with the stored choices.
  auto& later = program.openWindow();
  QCoreApplication::processEvents();
  EXPECT_EQ(textOf(*later.router().currentPage(), "preferencesHeader"), qs("Préférences"));
  EXPECT_EQ(later.window().palette().color(QPalette::Window), toQColor(classicStyle().surface));
}

// The folder is new and holds no preferences file, so only the environment can decide the
// language.
TEST(WindowApplication, TheSystemLanguageDecidesTheFirstScreenWithoutAStoredChoice) {
  TempFolder folder;
  qunsetenv("LC_ALL");
  qunsetenv("LC_MESSAGES");
  qputenv("LANG", "ru_RU.UTF-8");
  Program program(folder.path() / "preferences.json");
  auto* screen = program.mainWindow().router().currentPage();
  EXPECT_EQ(textOf(*screen, "appearanceHeader"), qs("Внешний вид"));
  EXPECT_EQ(textOf(*screen, "languageSubtitle"), qs("Русский"));
  EXPECT_EQ(textOf(*screen, "versionFooter"), qs("Zedevid v1.0.0 (Build 1)"));
  // The environment is shared by the whole process, so LANG is left at English for the tests that
  // follow.
  qputenv("LANG", "en_US.UTF-8");
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

// One view is taken through loading, data, reloading and failure, since what it shows depends on
// the value carried over from before.
TEST(AsyncValueView, KeepsDataWhileReloadingAndShowsTheUserTextOfErrors) {
  int errorBuilds = 0;
  // The three arguments build the content for data, loading and errors. The empty second one means
  // the standard progress view.
  AsyncValueView<int> view(
      [](const int& n) {
        auto* label = new QLabel(QString::number(n));
        label->setObjectName(QStringLiteral("data"));
        return label;
      },
      {},
      [&](const std::exception_ptr&) -> QWidget* {
        ++errorBuilds;
        return nullptr;  // nothing: the standard error view stands in
      });
  // There is no earlier value to keep, so the progress view is the only thing to show.
  view.setValue(AsyncValue<int>::loading(), Language::en);
  EXPECT_EQ(view.content()->objectName(), QStringLiteral("asyncProgress"));
  const auto loaded = AsyncValue<int>::data(7);
  view.setValue(loaded, Language::en);
  EXPECT_EQ(static_cast<QLabel*>(view.content())->text(), QStringLiteral("7"));
  view.setValue(AsyncValue<int>::loading().copyWithPrevious(loaded), Language::en);
  EXPECT_EQ(static_cast<QLabel*>(view.content())->text(), QStringLiteral("7"));  // no flashing progress

  // This error still carries the earlier 7. Unlike a reload, it must not go on showing the old
  // data: the error builder runs once and the error text replaces the number.
  const auto failed =
      AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("Exception: gateway timeout"))).copyWithPrevious(loaded);
  // The raw text "Exception: gateway timeout" is not shown; the user gets the French sentence for
  // a timeout.
  view.setValue(failed, Language::fr);
  EXPECT_EQ(errorBuilds, 1);
  EXPECT_EQ(view.content()->objectName(), QStringLiteral("errorMessage"));
  EXPECT_EQ(static_cast<QLabel*>(view.content())->text(), qs("Délai d'attente dépassé"));

  AsyncValueView<int> plain([](const int&) { return new QLabel(); });
  // A null exception_ptr must not be rethrown, so the view has to recognise it and fall back to
  // the general message.
  plain.setValue(AsyncValue<int>::error(nullptr), Language::ru);
  EXPECT_EQ(static_cast<QLabel*>(plain.content())->text(), qs("Произошла непредвиденная ошибка"));
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

// Each window of the program reports to its own handlers: its main window and its loop belong to it.
TEST(GlobalErrorHooks, EveryWindowRegistersItsOwnHandlers) {
  TempFolder folder;
  Program program(folder.path() / "preferences.json");
  auto& main = program.mainWindow();
  auto& sub = program.openWindow();
  // Addresses are compared, because the question is which window's handlers are found, not whether
  // two of them look alike.
  EXPECT_EQ(&ErrorHandlerRegistry::forObject(&main.window()), &main.errorHandlers());
  EXPECT_EQ(&ErrorHandlerRegistry::forObject(main.loop().context()), &main.errorHandlers());
  EXPECT_EQ(&ErrorHandlerRegistry::forObject(sub.loop().context()), &sub.errorHandlers());
  EXPECT_EQ(&ErrorHandlerRegistry::forObject(sub.router().currentPage()), &sub.errorHandlers());
  // Without an owner, the first window's.
  EXPECT_EQ(&ErrorHandlerRegistry::forObject(nullptr), &main.errorHandlers());

  // A task of the sub-window that throws leaves both windows running.
  bool after = false;
  // The failing task is posted first, so the second one runs only if the sub-window's loop carries
  // on after the exception.
  sub.loop().post([] { throw std::runtime_error("workspace stream failed"); });
  sub.loop().post([&] { after = true; });
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(after);

  // The historical-data entries: one cache and downloader per window, a controller per resolution.
  const auto cache = main.container().read(localCandleCacheServiceProvider);
  ASSERT_NE(cache, nullptr);
  // Reading twice from one container must give the same object, while the sub-window's container
  // below builds its own.
  EXPECT_EQ(main.container().read(localCandleCacheServiceProvider), cache);
  EXPECT_NE(sub.container().read(localCandleCacheServiceProvider), cache);
  // The provider is chosen by its argument, so the controller must come back with the resolution
  // it was asked for.
  const auto hourly = main.container().read(historicalDataDownloaderControllerProvider(Resolution::HOUR));
  ASSERT_NE(hourly, nullptr);
  EXPECT_EQ(hourly->state().resolution, Resolution::HOUR);
  EXPECT_NE(main.container().read(marketDataImportControllerProvider), nullptr);

  // The platform status entry starts signed out: every broker operational.
  const auto status = main.container().read(systemStatusProvider);
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->state().allOperational);
}

}  // namespace
}  // namespace zedevid
