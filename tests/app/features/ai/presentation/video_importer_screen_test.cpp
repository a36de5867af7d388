// The video importer on screen: the hub's importer tab, an empty field and a keyless provider
// stopped before any request, each failure shown once with its follow-up (pasted notes or the key
// dialog), the notes dialog handing over its text, and the blueprint's buttons storing the
// strategy once. Pictures in three languages and two sizes are saved when ZEDEVID_SCREENSHOT_DIR
// names a folder.

#include "app/features/ai/presentation/video_importer_screen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "app/core/preferences/secure_credential_store.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/ai/data/ai_keys.h"
#include "app/features/ai/presentation/strategy_hub_tab.h"
#include "app/support/screen_text_walk.h"
#include "domain/models/ai/ai_model_catalog.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
// Named, not anonymous: the tests of one unity batch share their namespace-scope names.
namespace video_importer_screen_test {

const char* kReply =
    "Blueprint:\n```json\n{\"name\": \"EMA Pullback\", \"epic\": \"EURUSD\", \"indicator_settings\": [{\"id\": 1, "
    "\"indicatorName\": \"ema\", \"inputIndicators\": [{\"title\": \"Length\", \"type\": \"int\", \"value\": 9}]}]}\n```";

struct Fixture {
  ManualEventLoop loop;
  MemoryCredentialStore store;
  UserAiKeys keys{store, [] { return std::optional<std::string>("ann"); }};
  std::vector<std::pair<std::string, std::function<void(TranscriptResult)>>> extractions;
  std::vector<Completion<Json>> chats;
  std::vector<std::string> saved;
  std::vector<std::string> opened;
  int keyDialogs = 0;
  std::shared_ptr<VideoImportController> controller;
  std::shared_ptr<SelectedAiEngine> engine = std::make_shared<SelectedAiEngine>();

  Fixture() {
    VideoImportDeps deps;
    deps.loop = &loop;
    deps.extractTranscript = [this](const std::string& link, auto done) { extractions.emplace_back(link, std::move(done)); };
    deps.sendChat = [this](const auto&, const auto&, const auto&, const auto&, const auto&, Completion<Json> done) {
      chats.push_back(std::move(done));
    };
    deps.keys = [this] { return AiKeysView{keys.allKeys(), keys.activeProvider()}; };
    deps.model = [this] { return engine->resolve(AiKeysView{keys.allKeys(), keys.activeProvider()}); };
    deps.userId = [] { return std::optional<std::string>("ann"); };
    deps.save = [this](const StrategyByMarket& s, Completion<StrategyByMarket> done) {
      saved.push_back(s.id());
      done(Outcome<StrategyByMarket>::success(s));
    };
    deps.openEditor = [this](const std::string& id) { opened.push_back("editor:" + id); };
    deps.openLocation = [this](const std::string& l) { opened.push_back(l); };
    controller = std::make_shared<VideoImportController>(std::move(deps));
  }
  VideoImporterScreen* make(QWidget* host, Language language = Language::en) {
    VideoImporterDeps d;
    d.controller = controller;
    d.keys = &keys;
    d.engine = engine;
    d.openKeyDialog = [this](QWidget*, const ScreenContext&) { ++keyDialogs; };
    auto* screen = new VideoImporterScreen(std::move(d), host);
    screen->applyContext(ScreenContext{language, &obsidianHybridStyle()});
    return screen;
  }
  void transcript() {
    VideoTranscript t;
    t.title = "EMA Pullback Masterclass";
    t.channelName = "Loopback Trading";
    t.duration = "12:07";
    t.videoId = "dQw4w9WgXcQ";
    t.transcript = "We buy when the 9 EMA crosses above the 21 EMA in an uptrend. The stop loss goes under the swing low.";
    extractions.back().second(TranscriptResult{t, {}});
  }
};

template <typename T>
T* child(QWidget* w, const char* name) {
  auto* found = w->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

void picture(QWidget* widget, const std::string& name) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  QCoreApplication::processEvents();
  widget->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + qs(name));
}

class Placeholder : public Screen {
 public:
  using Screen::Screen;
  void applyContext(const ScreenContext&) override {}
};

TEST(VideoImporterScreen, TheHubOpensTheImporterFromItsTab) {
  Fixture f;
  StrategyHubBodies bodies;
  bodies.list = new Placeholder;
  bodies.importer = [&f](QWidget* p) -> Screen* { return f.make(p); };
  StrategyHubTab hub(std::move(bodies));
  hub.applyContext(ScreenContext{Language::fr, &obsidianHybridStyle()});
  auto* tab = hub.findChild<QAbstractButton*>(QStringLiteral("hubModeImporter"));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->text(), QStringLiteral("YouTube vers Stratégie (Importateur vidéo)"));
  hub.resize(1280, 720);
  hub.show();
  QTest::mouseClick(tab, Qt::LeftButton);
  EXPECT_NE(dynamic_cast<VideoImporterScreen*>(hub.findChild<QStackedWidget*>()->currentWidget()), nullptr);
  EXPECT_TRUE(tab->isChecked());
}

TEST(VideoImporterScreen, StopsBeforeAnyRequestWithoutALinkOrAKey) {
  Fixture f;
  QWidget host;
  host.resize(1280, 720);
  auto* screen = f.make(&host);
  host.show();
  QTest::mouseClick(child<QPushButton>(screen, "analyzeVideo"), Qt::LeftButton);
  EXPECT_EQ(child<QLabel>(screen, "importerErrorText")->text(), QStringLiteral("Please enter a valid YouTube video URL"));
  EXPECT_FALSE(child<QPushButton>(screen, "importerErrorAction")->isVisible());
  QTest::keyClicks(child<QLineEdit>(screen, "videoLinkField"), QStringLiteral("  https://youtu.be/dQw4w9WgXcQ "));
  QTest::mouseClick(child<QPushButton>(screen, "analyzeVideo"), Qt::LeftButton);
  EXPECT_EQ(child<QLabel>(screen, "importerErrorText")->text(),
            QStringLiteral("Please configure your OpenAI API key to analyze this video."));
  EXPECT_TRUE(f.extractions.empty());
  EXPECT_EQ(f.controller->state().urlInput, "https://youtu.be/dQw4w9WgXcQ") << "the trimmed link is kept";
  QTest::mouseClick(child<QPushButton>(screen, "importerErrorAction"), Qt::LeftButton);
  EXPECT_EQ(f.keyDialogs, 1);
}

TEST(VideoImporterScreen, EachFailureIsShownOnceWithItsFollowUp) {
  const struct {
    std::string error;
    const char* action;  // nullptr: none
    bool opensNotes;
  } cases[] = {
      {video_texts::kNotConfigured, "Paste Notes", true},
      {video_texts::kUnavailable, "Paste Notes", true},
      {"Invalid or expired AI API key. Please check your API key in AI settings.", "AI Settings", false},
      {"Please enter a valid YouTube video URL or 11-character video ID.", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    Fixture f;
    ASSERT_TRUE(f.keys.save(AiProviderType::openai, "sk-proj-0123456789abcdef"));
    QWidget host;
    host.resize(1280, 720);
    auto* screen = f.make(&host);
    host.show();
    QTest::keyClicks(child<QLineEdit>(screen, "videoLinkField"), QStringLiteral("dQw4w9WgXcQ"));
    QTest::keyClick(child<QLineEdit>(screen, "videoLinkField"), Qt::Key_Return);
    QTest::keyClick(child<QLineEdit>(screen, "videoLinkField"), Qt::Key_Return);
    ASSERT_EQ(f.extractions.size(), 1u) << "Enter twice starts one analysis";
    f.extractions[0].second(TranscriptResult::failed(c.error));
    auto* bar = child<QWidget>(screen, "importerError");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(child<QLabel>(screen, "importerErrorText")->text(), qs(c.error));
    auto* action = child<QPushButton>(screen, "importerErrorAction");
    EXPECT_EQ(action->isVisible(), c.action != nullptr);
    if (c.action) {
      EXPECT_EQ(action->text(), QString::fromUtf8(c.action));
    }
    // Dismissed, it stays hidden through later changes.
    QTest::mouseClick(child<QPushButton>(screen, "importerErrorDismiss"), Qt::LeftButton);
    f.controller->selectRecentTutorial(VideoStrategyItem{});
    EXPECT_FALSE(bar->isVisible());
    if (c.opensNotes) {
      f.controller->updateUrlInput("dQw4w9WgXcQ");
      f.controller->analyzeCurrentUrl();
      f.extractions.back().second(TranscriptResult::failed(c.error));
      QTest::mouseClick(child<QPushButton>(screen, "importerErrorAction"), Qt::LeftButton);
      EXPECT_NE(screen->findChild<QDialog*>(QStringLiteral("manualTranscriptDialog")), nullptr);
    }
  }
}

TEST(VideoImporterScreen, NotesBecomeABlueprintWhoseButtonsStoreItOnce) {
  Fixture f;
  ASSERT_TRUE(f.keys.save(AiProviderType::openai, "sk-proj-0123456789abcdef"));
  QWidget host;
  host.resize(1440, 900);
  auto* screen = f.make(&host);
  host.show();
  screen->showManualTranscriptDialog();
  auto* dialog = screen->findChild<QDialog*>(QStringLiteral("manualTranscriptDialog"));
  ASSERT_NE(dialog, nullptr);
  child<QLineEdit>(dialog, "notesTitle")->setText(QStringLiteral("My scalper"));
  QTest::mouseClick(child<QPushButton>(dialog, "notesSubmit"), Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible()) << "a blank transcript is ignored";
  EXPECT_TRUE(f.chats.empty());
  child<QPlainTextEdit>(dialog, "notesTranscript")->setPlainText(QStringLiteral("Buy the 9 EMA cross above the 21 EMA."));
  QTest::mouseClick(child<QPushButton>(dialog, "notesSubmit"), Qt::LeftButton);
  ASSERT_EQ(f.chats.size(), 1u);
  EXPECT_EQ(child<QPushButton>(screen, "analyzeVideo")->text(), QStringLiteral("Analyzing Video && Indicators..."));
  EXPECT_EQ(child<QLabel>(screen, "blueprintTitle")->text(), QStringLiteral("AI Synthesis in Progress"));
  f.chats[0](Outcome<Json>::success(Json{{"text", kReply}}));
  QCoreApplication::processEvents();
  EXPECT_EQ(child<QLabel>(screen, "sourceVideoTitle")->text(), QStringLiteral("My scalper"));
  EXPECT_EQ(child<QLabel>(screen, "blueprintName")->text(), QStringLiteral("EMA Pullback"));
  EXPECT_EQ(child<QLabel>(screen, "blueprintIndicator")->text(), QStringLiteral("Indicator 1: EMA — Length: 9"));
  QTest::mouseClick(child<QPushButton>(screen, "editBlueprint"), Qt::LeftButton);
  QCoreApplication::processEvents();
  QTest::mouseClick(child<QPushButton>(screen, "backtestBlueprint"), Qt::LeftButton);
  ASSERT_EQ(f.saved.size(), 1u);
  ASSERT_EQ(f.opened.size(), 2u);
  EXPECT_EQ(f.opened[0], "editor:" + f.saved[0]);
}

// Idle and with a blueprint shown, in each language: no identifier, nothing left in English, no
// button whose "&" turns into a shortcut mark.
TEST(VideoImporterScreen, ReadsInEachLanguage) {
  Fixture f;
  ASSERT_TRUE(f.keys.save(AiProviderType::openai, "sk-proj-0123456789abcdef"));
  QWidget host;
  host.resize(1440, 900);
  auto* screen = f.make(&host);
  host.show();
  text_walk::Rules rules;
  // The tutorial's and the blueprint's own words (its title, quotes under their fixed "Key Insight"
  // tags, rules), the example link, the engine's model names.
  rules.owned = [](const QString& key) {
    for (const char* name : {"source", "blueprintName", "blueprintIndicator", "longEntryLogic", "recentTutorial",
                             "transcriptHighlight", "videoLinkField"}) {
      if (key.startsWith(QString::fromLatin1(name))) return true;
    }
    return key.contains(QStringLiteral("QComboBox"));
  };
  // French keeps the English risk labels.
  rules.shared = QRegularExpression(QStringLiteral("^Stop Loss: .*Take Profit: .*$"));
  auto walk = [&](const char* step) {
    text_walk::ShownTexts english;
    for (Language l : {Language::en, Language::fr, Language::ru}) {
      screen->applyContext(ScreenContext{l, &obsidianHybridStyle()});
      QCoreApplication::processEvents();
      const text_walk::ShownTexts texts = text_walk::shownTexts(*screen);
      for (const std::string& fault : text_walk::faults(texts, english, l, rules)) ADD_FAILURE() << step << ": " << fault;
      if (l == Language::en) english = texts;
    }
  };
  walk("idle");
  screen->showManualTranscriptDialog();
  auto* dialog = screen->findChild<QDialog*>(QStringLiteral("manualTranscriptDialog"));
  ASSERT_NE(dialog, nullptr);
  child<QLineEdit>(dialog, "notesTitle")->setText(QStringLiteral("My scalper"));
  child<QPlainTextEdit>(dialog, "notesTranscript")->setPlainText(QStringLiteral("Buy the 9 EMA cross above the 21 EMA."));
  QTest::mouseClick(child<QPushButton>(dialog, "notesSubmit"), Qt::LeftButton);
  ASSERT_EQ(f.chats.size(), 1u);
  walk("analysing");
  f.chats[0](Outcome<Json>::success(Json{{"text", kReply}}));
  QCoreApplication::processEvents();
  walk("blueprint");
}

TEST(VideoImporterScreen, Pictures) {
  if (std::getenv("ZEDEVID_SCREENSHOT_DIR") == nullptr) GTEST_SKIP() << "no folder for pictures";
  for (const Language language : {Language::en, Language::fr, Language::ru}) {
    for (const QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
      const std::string tag = std::string(languageCode(language)) + "_" + std::to_string(size.width()) + "x" +
                              std::to_string(size.height());
      Fixture f;
      ASSERT_TRUE(f.keys.save(AiProviderType::openai, "sk-proj-0123456789abcdef"));
      QWidget host;
      host.resize(size);
      auto* screen = f.make(&host, language);
      screen->resize(size);
      host.show();
      f.controller->updateUrlInput("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
      f.controller->analyzeCurrentUrl();
      f.extractions.back().second(TranscriptResult::failed(video_texts::kNotConfigured));
      picture(&host, "video_importer_error_" + tag + ".png");
      f.controller->analyzeCurrentUrl();
      f.transcript();
      f.chats.back()(Outcome<Json>::success(Json{{"text", kReply}}));
      picture(&host, "video_importer_blueprint_" + tag + ".png");
      screen->showManualTranscriptDialog();
      auto* dialog = screen->findChild<QDialog*>(QStringLiteral("manualTranscriptDialog"));
      QCoreApplication::processEvents();
      picture(dialog, "video_importer_notes_" + tag + ".png");
    }
  }
}

TEST(VideoImporterScreen, TheEnginePickerListsEveryModelKeyedProvidersFirstAndKeepsThePicksProvider) {
  Fixture f;
  ASSERT_TRUE(f.keys.save(AiProviderType::anthropic, "sk-ant-0123456789abcdef"));
  ASSERT_TRUE(f.keys.save(AiProviderType::groq, "gsk_0123456789abcdef"));
  f.keys.setActiveProvider(AiProviderType::anthropic);
  QWidget host;
  auto* screen = f.make(&host);
  auto* engine = child<QComboBox>(screen, "importerEngine");
  const auto& catalogue = AiModelCatalog::models();
  ASSERT_EQ(engine->count(), static_cast<int>(catalogue.size())) << "every provider's models are offered";
  bool keyedPart = true;
  int keyed = 0;
  for (int i = 0; i < engine->count(); ++i) {
    const auto model = AiModelCatalog::findModel(toStd(engine->itemData(i).toString()));
    ASSERT_TRUE(model) << toStd(engine->itemText(i));
    const bool hasKey = model->provider() == AiProviderType::anthropic || model->provider() == AiProviderType::groq;
    if (!hasKey) keyedPart = false;
    EXPECT_TRUE(hasKey || !keyedPart) << "a keyed model after an unkeyed one: " << model->id();
    EXPECT_EQ(engine->itemData(i, Qt::UserRole + 1).toBool(), hasKey) << model->id();
    EXPECT_TRUE(engine->itemText(i).startsWith(qs(model->displayName())));
    keyed += hasKey ? 1 : 0;
  }
  EXPECT_EQ(keyed, static_cast<int>(AiModelCatalog::getModelsForProvider(AiProviderType::anthropic).size() +
                                    AiModelCatalog::getModelsForProvider(AiProviderType::groq).size()));
  EXPECT_EQ(AiModelCatalog::deduceProvider(toStd(engine->currentData().toString())), AiProviderType::anthropic)
      << "the active provider's model is shown";

  const std::string groqModel = AiModelCatalog::getModelsForProvider(AiProviderType::groq).front().id();
  engine->setCurrentIndex(engine->findData(qs(groqModel)));
  EXPECT_EQ(f.keys.activeProvider(), AiProviderType::groq);
  // The pick's provider is the active one, so the pick is what the next request uses.
  EXPECT_EQ(f.engine->resolve(AiKeysView{f.keys.allKeys(), f.keys.activeProvider()}), groqModel);
  EXPECT_EQ(toStd(engine->currentData().toString()), groqModel);
}

}  // namespace video_importer_screen_test
}  // namespace zedevid
