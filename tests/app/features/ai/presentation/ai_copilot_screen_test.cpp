// The copilot conversation on screen: without a key it invites the user to add one; with one it
// shows the messages as the controller holds them, sends the prompt once while a request runs, and
// its builder button opens the saved strategy. The hub opens on the copilot for "?mode=copilot" and
// "Create with AI". Pictures of the conversation and the key dialog in three languages and two sizes
// are saved when ZEDEVID_SCREENSHOT_DIR names a folder.

#include "app/features/ai/presentation/ai_copilot_screen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>
#include <memory>
#include <set>

#include "app/core/preferences/secure_credential_store.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/ai/application/ai_chat_controller.h"
#include "app/features/ai/data/ai_keys.h"
#include "app/features/ai/presentation/ai_keys_tile.h"
#include "app/features/ai/presentation/strategy_hub_tab.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
// Named, not anonymous: the tests of one unity batch share their namespace-scope names.
namespace ai_copilot_screen_test {

struct Fixture {
  ManualEventLoop loop;
  MemoryCredentialStore store;
  UserAiKeys keys{store, [] { return std::optional<std::string>("ann"); }};
  Language language = Language::en;
  std::vector<Completion<Json>> pending;
  std::vector<std::string> opened;
  std::shared_ptr<AiChatController> chat;

  Fixture() {
    AiChatDeps deps;
    deps.loop = &loop;
    deps.sendChat = [this](const auto&, const auto&, const auto&, const auto&, const auto&, Completion<Json> done) {
      pending.push_back(std::move(done));
    };
    deps.save = [](const StrategyByMarket& s, bool, Completion<StrategyByMarket> done) {
      done(Outcome<StrategyByMarket>::success(s));
    };
    deps.userId = [] { return std::optional<std::string>("ann"); };
    deps.keys = [this] { return AiKeysView{keys.allKeys(), keys.activeProvider()}; };
    deps.language = [this] { return language; };
    chat = std::make_shared<AiChatController>(std::move(deps));
  }
  AiCopilotDeps copilot() {
    AiCopilotDeps d;
    d.chat = chat;
    d.keys = &keys;
    d.openStrategy = [this](const std::string& id) { opened.push_back(id); };
    d.openKeyDialog = [this](QWidget* host, const ScreenContext& c) { showAiKeyDialog(host, keys, c); };
    return d;
  }
};

class Placeholder : public Screen {
 public:
  using Screen::Screen;
  void applyContext(const ScreenContext&) override {}
};

void picture(QWidget* widget, const std::string& name) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  QCoreApplication::processEvents();
  widget->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + qs(name));
}

TEST(AiCopilotScreen, WithoutAKeyItInvitesToAddOne) {
  Fixture f;
  QWidget host;
  host.resize(1280, 720);
  auto* screen = new AiCopilotScreen(f.copilot(), &host);
  screen->resize(1280, 720);
  screen->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  host.show();
  EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("aiCopilotNoKey"))->isVisible());
  EXPECT_FALSE(screen->findChild<QListView*>(QStringLiteral("aiConversation"))->isVisible());
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("aiCopilotAddKey")), Qt::LeftButton);
  auto* layer = host.findChild<ModalOverlay*>(QStringLiteral("aiKeysLayer"));
  ASSERT_NE(layer, nullptr);
  layer->findChild<QLineEdit*>(QStringLiteral("aiKeyInput"))->setText(QStringLiteral("not-a-key"));
  QTest::mouseClick(layer->findChild<QPushButton*>(QStringLiteral("aiKeySave")), Qt::LeftButton);
  EXPECT_EQ(layer->findChild<QLabel*>(QStringLiteral("aiKeyOutcome"))->text(), QStringLiteral("Please enter a valid API key"));
  EXPECT_TRUE(f.keys.activeProviders().empty()) << "a key of the wrong form is not stored";
  layer->findChild<QLineEdit*>(QStringLiteral("aiKeyInput"))->setText(QStringLiteral("\"sk-proj-0123456789abcdef\u00A0\""));
  QTest::mouseClick(layer->findChild<QPushButton*>(QStringLiteral("aiKeySave")), Qt::LeftButton);
  EXPECT_EQ(f.keys.key(AiProviderType::openai), "sk-proj-0123456789abcdef") << "quotes and the no-break space are cleaned";
  EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("aiCopilotNoKey"))->isVisible());
  EXPECT_TRUE(screen->findChild<QListView*>(QStringLiteral("aiConversation"))->isVisible());
}

TEST(AiCopilotScreen, SendsOnceShowsTheReplyAndOpensTheSavedStrategy) {
  Fixture f;
  ASSERT_TRUE(f.keys.save(AiProviderType::openai, "sk-proj-0123456789abcdef"));
  QWidget host;
  host.resize(1280, 720);
  auto* screen = new AiCopilotScreen(f.copilot(), &host);
  screen->resize(1280, 720);
  screen->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  host.show();
  auto* prompt = screen->findChild<QLineEdit*>(QStringLiteral("aiPrompt"));
  auto* sendButton = screen->findChild<QPushButton*>(QStringLiteral("aiSend"));
  prompt->setText(QStringLiteral("EMA 9/21 cross with RSI filter"));
  QTest::mouseClick(sendButton, Qt::LeftButton);
  prompt->setText(QStringLiteral("again"));
  QTest::keyClick(prompt, Qt::Key_Return);
  EXPECT_EQ(f.pending.size(), 1u) << "nothing more is sent while a request runs";
  EXPECT_FALSE(prompt->isEnabled());
  f.pending[0](Outcome<Json>::success(Json{{"text", "Done:\n```json\n{\"name\": \"Trend\", \"epic\": \"EURUSD\"}\n```\nEnjoy."}}));
  auto* list = screen->findChild<QListView*>(QStringLiteral("aiConversation"));
  ASSERT_EQ(list->model()->rowCount(), 3);
  const QModelIndex last = list->model()->index(2, 0);
  ASSERT_TRUE(f.chat->messages().back().strategyId.has_value());
  EXPECT_TRUE(prompt->isEnabled());
  QCoreApplication::processEvents();
  const QRect button = ChatMessageDelegate::buttonRect(list->visualRect(last), last.data().toString(), false, list->font());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
  EXPECT_EQ(f.opened, std::vector<std::string>{*f.chat->messages().back().strategyId});
}

// The copilot has no tab of its own: the hub opens on it when asked (the list's "Create with AI", the
// route's mode) and shows no tab as selected meanwhile.
TEST(AiCopilotScreen, TheHubOpensOnTheCopilotWhenAsked) {
  Fixture f;
  auto* list = new Placeholder;
  StrategyHubBodies bodies;
  bodies.list = list;
  bodies.copilot = [&f](QWidget* parent) -> Screen* { return new AiCopilotScreen(f.copilot(), parent); };
  StrategyHubTab hub(bodies);
  hub.applyContext(ScreenContext{Language::fr, &obsidianHybridStyle()});
  auto* pages = hub.findChild<QStackedWidget*>();
  EXPECT_EQ(pages->currentWidget(), list);
  hub.setSubMode(StrategyHubSubMode::aiCopilot);
  EXPECT_NE(dynamic_cast<AiCopilotScreen*>(pages->currentWidget()), nullptr);
  EXPECT_FALSE(hub.findChild<QAbstractButton*>(QStringLiteral("hubModeForge"))->isChecked());

  bodies.list = new Placeholder;
  StrategyHubTab direct(bodies, std::make_shared<StrategyHubSubMode>(StrategyHubSubMode::aiCopilot));
  EXPECT_NE(dynamic_cast<AiCopilotScreen*>(direct.findChild<QStackedWidget*>()->currentWidget()), nullptr);
}

// Under the prompt, the import buttons and the engine picker, and above it the cost line, read whole
// in a pane as narrow as the workspace leaves beside the chart (250), at its usual width and full
// width: what does not fit on the line moves to the next one, and nothing runs past the pane's edge.
TEST(AiCopilotScreen, TheActionButtonsReadWholeInANarrowPane) {
  const QFont bareFont = QApplication::font();
  const QPalette barePalette = QApplication::palette();
  applyApplicationTheme(obsidianHybridStyle());
  const auto bare = qScopeGuard([&] {
    qApp->setStyleSheet(QString());
    QApplication::setFont(bareFont);
    QApplication::setPalette(barePalette);
  });
  struct Case {
    Language language;
    int width;
    bool oneLine;  // everything on the first line
  };
  for (const Case& c : {Case{Language::en, 250, false}, Case{Language::fr, 250, false}, Case{Language::ru, 250, false},
                        Case{Language::en, 444, false}, Case{Language::fr, 444, false}, Case{Language::ru, 444, false},
                        Case{Language::en, 900, true}, Case{Language::fr, 900, true}, Case{Language::ru, 900, true}}) {
    SCOPED_TRACE(std::string(languageCode(c.language)) + " " + std::to_string(c.width));
    Fixture f;
    ASSERT_TRUE(f.keys.save(AiProviderType::openai, "sk-proj-0123456789abcdef"));
    QWidget host;
    host.resize(c.width, 720);
    auto* screen = new AiCopilotScreen(f.copilot(), &host);
    // As the workspace's side pane places it: its width whatever the content would like.
    screen->setGeometry(0, 0, c.width, 720);
    screen->applyContext(ScreenContext{c.language, &obsidianHybridStyle()});
    host.show();
    QCoreApplication::processEvents();
    // A content that asks for more than the pane would be clamped wider and cut by the window.
    EXPECT_EQ(screen->width(), c.width);
    std::set<int> lines;
    for (const char* name : {"aiAttachData", "aiChart", "aiYoutube", "aiPineScript", "aiEngineGroup"}) {
      auto* w = screen->findChild<QWidget*>(QString::fromLatin1(name));
      ASSERT_NE(w, nullptr) << name;
      EXPECT_TRUE(w->isVisible()) << name;
      EXPECT_GE(w->width(), w->sizeHint().width()) << name;
      const QRect r(w->mapTo(&host, QPoint(0, 0)), w->size());
      EXPECT_GE(r.left(), 0) << name;
      EXPECT_LE(r.right(), c.width - 1) << name;
      EXPECT_LE(r.bottom(), 719) << name;
      lines.insert(r.top());
    }
    EXPECT_EQ(lines.size() == 1, c.oneLine);
    // The cost line above the prompt: the estimate and the efficiency mark read whole too.
    for (const char* name : {"aiCostEstimate", "aiEfficiency"}) {
      auto* label = screen->findChild<QLabel*>(QString::fromLatin1(name));
      EXPECT_GE(label->width(), label->sizeHint().width()) << name;
      const QRect r(label->mapTo(&host, QPoint(0, 0)), label->size());
      EXPECT_TRUE(r.left() >= 0 && r.right() < c.width) << name;
    }
    // The picker stays within its 150 and keeps the prompt above it.
    auto* engine = screen->findChild<QComboBox*>(QStringLiteral("aiEngine"));
    EXPECT_LE(engine->width(), 150);
    auto* prompt = screen->findChild<QLineEdit*>(QStringLiteral("aiPrompt"));
    EXPECT_LT(prompt->mapTo(&host, QPoint(0, prompt->height())).y(), *lines.begin());
  }
}

TEST(AiCopilotScreen, Pictures) {
  if (std::getenv("ZEDEVID_SCREENSHOT_DIR") == nullptr) GTEST_SKIP() << "no folder for pictures";
  for (const Language language : {Language::en, Language::fr, Language::ru}) {
    for (const QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
      Fixture f;
      f.language = language;
      f.chat->retranslate();
      ASSERT_TRUE(f.keys.save(AiProviderType::openai, "sk-proj-0123456789abcdef"));
      QWidget host;
      host.setStyleSheet(QString());
      host.resize(size);
      auto* screen = new AiCopilotScreen(f.copilot(), &host);
      screen->resize(size);
      screen->applyContext(ScreenContext{language, &obsidianHybridStyle()});
      host.show();
      f.chat->sendMessage("EMA 9/21 cross with RSI filter", "gpt-4o");
      f.pending[0](Outcome<Json>::success(
          Json{{"text", "Here is a trend follower with a momentum filter.\n```json\n{\"name\": \"EMA Trend\", \"epic\": "
                        "\"EURUSD\"}\n```\nBacktest it before you run it."}}));
      f.chat->sendMessage("make it faster", "gpt-4o");
      f.pending[1](Outcome<Json>::failure(std::make_exception_ptr(AiBurstRateLimitException(0))));
      const std::string tag = std::string(languageCode(language)) + "_" + std::to_string(size.width()) + "x" +
                              std::to_string(size.height());
      picture(&host, "ai_copilot_" + tag + ".png");
      showAiKeyDialog(&host, f.keys, ScreenContext{language, &obsidianHybridStyle()});
      picture(&host, "ai_key_dialog_" + tag + ".png");
    }
  }
}

}  // namespace ai_copilot_screen_test
}  // namespace zedevid
