// The release-note dialogs offscreen: each way of dismissing acknowledges the running version, the
// history does not; an item's action names itself, acknowledges and opens its screen, while a route
// off the shell's list only shows "Navigation route unavailable." for a while.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "app/core/preferences/preferences.h"
#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/features/whats_new/presentation/whats_new_dialog.h"
#include "domain/core/json.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// The item cards shown, once the replaced ones are gone.
std::size_t itemCards(QWidget* dialog) {
  // No event loop is running here, so processEvents alone leaves objects handed to deleteLater in
  // the tree, and findChildren would still count the old cards.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::size_t count = 0;
  for (QFrame* frame : dialog->findChildren<QFrame*>()) {
    // The name is needed because labels are QFrames as well and turn up in the same search.
    if (frame->objectName() == QStringLiteral("releaseNoteItem")) ++count;
  }
  return count;
}

struct DialogFixture {
  explicit DialogFixture(Language language = Language::en) : context{language, &obsidianHybridStyle()} {
    std::filesystem::create_directories(folder);
    preferences = std::make_shared<Preferences>(folder / "preferences.json");
    container = std::make_unique<ProviderContainer>(
        std::vector<Override>{appVersionProvider.overrideWithValue(std::string("1.1.0+3")),
                              whatsNewControllerProvider.overrideWith([this] {
                                WhatsNewController::Dependencies deps;
                                deps.local = std::make_shared<WhatsNewLocalRepository>(preferences.get());
                                // Answers within the call, so the remote notes are already merged
                                // when open() goes on to show the dialog.
                                deps.fetchRemote = [this](std::function<void(std::vector<ReleaseNote>)> done) {
                                  done(remote);
                                };
                                deps.logEvent = [this](const Json& metadata) { events.push_back(metadata); };
                                // Closes the circle: the controller asks for a dialog, and the
                                // dialog gets the same container to acknowledge through. The
                                // window and container are looked up at the time of the call, when
                                // both exist.
                                deps.showDialog = [this](bool forced, std::function<void()> closed) {
                                  showWhatsNewDialog(*container, window.get(), context, forced, navigation(),
                                                     std::move(closed));
                                };
                                return std::make_unique<WhatsNewController>(std::move(deps));
                              })},
        nullptr, &loop);
    window->resize(1280, 720);
    window->show();
  }
  // The window goes first because the dialogs inside it work with the container; the container
  // follows while the lists its callbacks write to still exist. The folder can only go once the
  // preferences' users are gone.
  ~DialogFixture() {
    window.reset();
    container.reset();
    std::filesystem::remove_all(folder);
  }
  // Pushing a route is only recorded. The manual loop is handed over so that a test can move the
  // message's time on by itself, and the window is where that message appears.
  WhatsNewNavigation navigation() {
    WhatsNewNavigation n;
    n.push = [this](const std::string& route) { pushed.push_back(route); };
    n.loop = &loop;
    n.window = window.get();
    return n;
  }
  WhatsNewController& notes() { return container->notifier(whatsNewControllerProvider); }
  // Opens the dialog as the start-up prompt does.
  WhatsNewDialog* open(bool forced = false) {
    // The answer is ignored, but the check is still needed: it fetches the remote notes and sets
    // the unread mark the tests look at.
    notes().checkShouldPrompt([](bool) {});
    // The flag does not decide whether the dialog opens, only how it was asked for. The callback
    // counts closings.
    notes().showWhatsNewDialog(forced, [this] { ++closed; });
    QCoreApplication::processEvents();
    // Null when no dialog came up, so tests assert on it before using it.
    return window->findChild<WhatsNewDialog*>();
  }
  std::optional<std::string> stored() const { return preferences->getString(WhatsNewLocalRepository::kLastSeenKey); }
  bool unread() { return container->read(hasUnreadWhatsNewProvider); }
  // Null as long as no message is on screen, which is how the tests see that it has gone.
  QLabel* message() const { return window->findChild<QLabel*>(QStringLiteral("whatsNewRouteUnavailable")); }

  // Shared by all fixtures of this process, so one has to be destroyed before the next is built;
  // otherwise an acknowledgement would carry over.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zedevid-notes-dialog-" + std::to_string(::getpid()));
  ScreenContext context;
  // Starts at a fixed time and moves only when a test advances it.
  ManualEventLoop loop{DateTime::utc(2026, 12, 30, 9)};
  std::shared_ptr<Preferences> preferences;
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  std::vector<ReleaseNote> remote;
  std::vector<Json> events;
  std::vector<std::string> pushed;
  int closed = 0;
};

TEST(WhatsNewDialog, EveryDismissalAcknowledgesTheRunningVersion) {
  const std::vector<std::string> ways = {"Escape", "close", "got it"};
  for (const std::string& way : ways) {
    // Each way needs its own fixture, since the first dismissal stores 1.1.0 and would leave
    // nothing unread for the next.
    DialogFixture f;
    WhatsNewDialog* dialog = f.open();
    ASSERT_NE(dialog, nullptr) << way;
    EXPECT_TRUE(f.unread()) << way;
    // The program runs as 1.1.0+3, so this also shows that the build part stays out of the title.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("whatsNewTitle"))->text(), QStringLiteral("Welcome to version 1.1.0!"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("whatsNewVersion"))->text(), QStringLiteral("v1.1.0"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("whatsNewBadge"))->text(), QStringLiteral("Major Release"));
    // The four items of the built-in 1.1.0 note, as no remote note is set.
    EXPECT_EQ(itemCards(dialog), 4u) << way;
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("whatsNewHistory"))->isHidden()) << "two notes: history";
    if (way == "Escape") QTest::keyClick(dialog, Qt::Key_Escape);
    if (way == "close") QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("whatsNewClose")), Qt::LeftButton);
    if (way == "got it") QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("whatsNewGotIt")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.stored(), "1.1.0") << way;
    EXPECT_FALSE(f.unread()) << way;
    // Exactly once: a button that acknowledges and then closes must not report the closing twice.
    EXPECT_EQ(f.closed, 1) << way;
    EXPECT_FALSE(f.container->read(whatsNewControllerProvider).isModalShowing) << way;
    // The view is logged on opening, ahead of the acknowledgement, and open() without a flag
    // counts as the start-up prompt.
    EXPECT_EQ(f.events.front()["source"], "auto_startup") << way;
  }
}

TEST(WhatsNewDialog, TheHistoryAcknowledgesNothingAndFiltersTheItems) {
  DialogFixture f;
  WhatsNewDialog* dialog = f.open(true);
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("whatsNewHistory")), Qt::LeftButton);
  QCoreApplication::processEvents();
  // Searched from the window, since the history is a dialog of its own and need not be a child of
  // the first one.
  auto* history = f.window->findChild<WhatsNewHistoryDialog*>();
  ASSERT_NE(history, nullptr);
  // Moving on to the history is the one way out of the dialog that leaves the version unread.
  EXPECT_EQ(f.stored(), std::nullopt);
  EXPECT_TRUE(f.unread());
  auto* versions = history->findChild<QComboBox*>(QStringLiteral("whatsNewHistoryVersions"));
  ASSERT_EQ(versions->count(), 2);
  EXPECT_EQ(versions->itemText(0), QStringLiteral("v1.1.0 — Brokers Direct Connectivity & Advanced Risk Controls"));
  auto* search = history->findChild<QLineEdit*>(QStringLiteral("whatsNewHistorySearch"));
  // Typed with spaces around it to show that the box's text reaches the controller trimmed.
  QTest::keyClicks(search, QStringLiteral(" drawdown "));
  QCoreApplication::processEvents();
  EXPECT_EQ(history->history().state().searchQuery, "drawdown");
  EXPECT_EQ(itemCards(history), 1u);
  EXPECT_FALSE(history->findChild<QPushButton*>(QStringLiteral("whatsNewHistoryClear"))->isHidden());
  // Typing adds to what the box holds, so the old query has to go first.
  search->clear();
  QTest::keyClicks(search, QStringLiteral("vps"));
  // Both filters now apply, and no item of 1.1.0 carries the broker tag and matches "vps", so the
  // empty message takes the place of the cards.
  QTest::mouseClick(history->findChild<QPushButton*>(QStringLiteral("whatsNewChip_broker")), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_FALSE(history->findChild<QLabel*>(QStringLiteral("whatsNewHistoryEmpty"))->isHidden());
  EXPECT_EQ(itemCards(history), 0u);
  // The broker item's action in the history: no event, no acknowledgement, the screen opens.
  search->clear();
  QCoreApplication::processEvents();
  // Taken before the click, because opening the dialog has already logged events.
  const std::size_t before = f.events.size();
  QPushButton* connect = nullptr;
  // All item actions share one object name, so hidden ones are skipped. Clearing the search left
  // the broker tag selected, which is why the button found has to be the broker item's.
  for (auto* button : history->findChildren<QPushButton*>(QStringLiteral("releaseNoteAction"))) {
    if (!button->isHidden()) connect = button;
  }
  ASSERT_NE(connect, nullptr);
  QTest::mouseClick(connect, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.pushed, std::vector<std::string>{"/broker-integration"});
  // In the history an action opens its screen and nothing more; the same click in the dialog logs
  // an event and acknowledges.
  EXPECT_EQ(f.events.size(), before);
  EXPECT_EQ(f.stored(), std::nullopt);
}

TEST(WhatsNewDialog, AnItemsActionOpensOnlyTheShellsRoutes) {
  struct Case {
    const char* what;
    Language language;
    std::string route;
    bool opens;
    QString message;
  };
  // The refused rows differ in kind: a screen the notes may not open, an address outside the
  // program and a route carrying a parameter. Each uses another language, so the message's
  // translations are covered along the way.
  const Case cases[] = {
      {"a shell route", Language::en, "/settings/risk", true, {}},
      {"a route of another screen", Language::en, "/login", false, QStringLiteral("Navigation route unavailable.")},
      {"an outside address", Language::fr, "https://example.org/offer", false,
       QStringLiteral("Itinéraire de navigation non disponible.")},
      {"a route with a parameter", Language::ru, "/broker-workspace/binance", false,
       QStringLiteral("Маршрут навигации недоступен.")},
  };
  for (const Case& c : cases) {
    DialogFixture f(c.language);
    // The backend's note for the running version, written by the service role, replaces the built-in.
    ReleaseNoteItem item{"remote-route", ReleaseNoteTag::risk, "Go", "", std::nullopt, c.route, "Configure Risk", "all", false};
    // Set before open(), because the fetch answers during the check. The version has to equal the
    // running 1.1.0 exactly; otherwise the built-in note would stay the active one.
    f.remote = {ReleaseNote("1.1.0", DateTime::local(2026, 12, 1), "Remote", "", std::nullopt, {item})};
    WhatsNewDialog* dialog = f.open();
    ASSERT_NE(dialog, nullptr);
    // The built-in note would show four cards, so a single one proves the replacement. It also
    // means there is just one action button to find.
    ASSERT_EQ(itemCards(dialog), 1u) << c.what << ": the remote note is shown";
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("releaseNoteAction")), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Holds for refused routes too: the click acknowledges whether or not a screen opens.
    EXPECT_EQ(f.stored(), "1.1.0") << c.what << ": an action acknowledges";
    EXPECT_EQ(f.events.back()["analytics_action"], "whats_new_acknowledged") << c.what;
    // The click is logged before the acknowledgement, which makes it the last event but one. It
    // carries the route as stored, even when that route is then refused.
    EXPECT_EQ(f.events[f.events.size() - 2],
              (Json{{"analytics_action", "whats_new_cta_clicked"}, {"version", "1.1.0"}, {"item_id", "remote-route"},
                    {"target_route", c.route}}))
        << c.what;
    EXPECT_EQ(f.pushed, c.opens ? std::vector<std::string>{c.route} : std::vector<std::string>{}) << c.what;
    if (c.opens) {
      EXPECT_EQ(f.message(), nullptr) << c.what;
      continue;
    }
    ASSERT_NE(f.message(), nullptr) << c.what;
    EXPECT_EQ(f.message()->text(), c.message) << c.what;
    // Advancing the manual loop fires the message's timer without the test having to wait.
    f.loop.advance(seconds(4));
    // The label is removed through a deferred deletion, so without this it would still be found
    // after its time is up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.message(), nullptr) << c.what << ": gone after four seconds";
  }
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

// Pictures of the what's-new dialog and the history in each language, for looking at; only with
// ZEDEVID_ONBOARDING_SHOTS naming a folder.
TEST(WhatsNewDialog, PicturesInEachLanguage) {
  const char* folder = std::getenv("ZEDEVID_ONBOARDING_SHOTS");
  // An unset and an empty variable both skip, so an ordinary run writes no files.
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "ZEDEVID_ONBOARDING_SHOTS names no folder";
  const std::pair<Language, const char*> languages[] = {{Language::en, "en"}, {Language::fr, "fr"}, {Language::ru, "ru"}};
  for (const auto& [language, code] : languages) {
    DialogFixture f(language);
    WhatsNewDialog* dialog = f.open(true);
    ASSERT_NE(dialog, nullptr);
    QCoreApplication::processEvents();
    // The language code keeps the pictures apart, as in whats-new-fr.png. The folder is read as
    // UTF-8 since a path may hold letters outside Latin-1.
    dialog->grab().save(QStringLiteral("%1/whats-new-%2.png").arg(QString::fromUtf8(folder), QString::fromLatin1(code)));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("whatsNewHistory")), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The history is reached through the dialog's own button, so the picture shows it as a user
    // would first see it, with no filter set.
    auto* history = f.window->findChild<WhatsNewHistoryDialog*>();
    ASSERT_NE(history, nullptr);
    history->grab().save(QStringLiteral("%1/whats-new-history-%2.png").arg(QString::fromUtf8(folder), QString::fromLatin1(code)));
  }
}

}  // namespace
}  // namespace zedevid
