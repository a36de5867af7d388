// The chat input's video import dialog, offscreen and by object name: the link check asks nothing,
// the dialog is locked while the transcript comes, a failure keeps it open with the link, a success
// fills the chat input and closes it, and an answer after the dialog closed changes nothing. The
// copilot's "YOUTUBE" button opens it. Pictures in three languages are saved when
// ZEDEVID_SCREENSHOT_DIR names a folder.

#include "app/features/ai/presentation/youtube_import_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/core/preferences/secure_credential_store.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/ai/application/ai_chat_controller.h"
#include "app/features/ai/application/youtube_import.h"
#include "app/features/ai/data/ai_keys.h"
#include "app/features/ai/presentation/ai_copilot_screen.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
// Named, not anonymous: the tests of one unity batch share their namespace-scope names.
namespace youtube_import_dialog_test {

struct Fixture {
  std::vector<std::string> asked;
  std::vector<std::function<void(TranscriptResult)>> held;
  std::vector<std::string> prompts;
  std::vector<std::string> notes;
  std::shared_ptr<YoutubeImportController> controller;
  QWidget host;

  Fixture() {
    YoutubeImportDeps deps;
    deps.extractTranscript = [this](const std::string& link, std::function<void(TranscriptResult)> done) {
      asked.push_back(link);
      held.push_back(std::move(done));
    };
    controller = std::make_shared<YoutubeImportController>(std::move(deps));
    host.resize(1280, 720);
    host.show();
  }
  ModalOverlay* open(Language language) {
    YoutubeImportDialogDeps deps;
    deps.controller = controller;
    deps.setPrompt = [this](const std::string& p) { prompts.push_back(p); };
    deps.notify = [this](const std::string& n) { notes.push_back(n); };
    return showYoutubeImportDialog(&host, ScreenContext{language, &obsidianHybridStyle()}, std::move(deps));
  }
  template <typename T>
  T* child(QWidget* in, const char* name) {
    auto* found = in->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  static TranscriptResult transcript(std::string title, std::string text) {
    VideoTranscript t;
    t.title = std::move(title);
    t.transcript = std::move(text);
    return TranscriptResult{t, {}};
  }
};

void picture(QWidget* widget, const std::string& name) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  QCoreApplication::processEvents();
  widget->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + qs(name));
}

TEST(YoutubeImportDialog, TheLinkCheckAsksNothingAndAFailureKeepsTheDialogOpen) {
  Fixture f;
  auto* layer = f.open(Language::en);
  auto* link = f.child<QLineEdit>(layer, "youtubeLink");
  auto* importButton = f.child<QPushButton>(layer, "youtubeImport");
  auto* linkError = f.child<QLabel>(layer, "youtubeLinkError");
  const struct {
    const char* text;
    const char* message;
  } refused[] = {{"", "Please enter a URL"}, {"https://vimeo.com/42", "Please enter a valid YouTube video URL"}};
  for (const auto& r : refused) {
    link->setText(QString::fromUtf8(r.text));
    QTest::mouseClick(importButton, Qt::LeftButton);
    EXPECT_TRUE(linkError->isVisible());
    EXPECT_EQ(toStd(linkError->text()), r.message);
  }
  EXPECT_TRUE(f.asked.empty()) << "a refused link asks nothing";

  link->setText(QStringLiteral("  https://www.youtube.com/watch?v=aBcDeFgHiJ1 "));
  QTest::keyClick(link, Qt::Key_Return);
  EXPECT_EQ(f.asked, std::vector<std::string>{"https://www.youtube.com/watch?v=aBcDeFgHiJ1"}) << "the link is trimmed";
  EXPECT_FALSE(linkError->isVisible());
  EXPECT_TRUE(f.child<QWidget>(layer, "youtubeProgress")->isVisible());
  EXPECT_EQ(toStd(f.child<QLabel>(layer, "youtubeProgressText")->text()), "Extracting transcript...");
  EXPECT_FALSE(link->isEnabled());
  EXPECT_FALSE(importButton->isEnabled());
  EXPECT_FALSE(f.child<QPushButton>(layer, "youtubeCancel")->isEnabled());
  picture(layer, "youtube-import-running-en.png");

  f.held[0](TranscriptResult::failed(video_texts::kNotConfigured));
  EXPECT_FALSE(layer->dismissed()) << "a failure keeps the dialog open";
  auto* failure = f.child<QLabel>(layer, "youtubeFailure");
  EXPECT_TRUE(failure->isVisible());
  EXPECT_EQ(toStd(failure->text()), std::string("Error: ") + video_texts::kNotConfigured);
  EXPECT_EQ(link->text(), QStringLiteral("  https://www.youtube.com/watch?v=aBcDeFgHiJ1 ")) << "the link is kept";
  EXPECT_TRUE(link->isEnabled());
  EXPECT_TRUE(importButton->isEnabled());
  EXPECT_FALSE(f.child<QWidget>(layer, "youtubeProgress")->isVisible());
  EXPECT_TRUE(f.prompts.empty());
  picture(layer, "youtube-import-error-en.png");
}

TEST(YoutubeImportDialog, ASuccessFillsTheChatInputInTheDialogsLanguageAndClosesIt) {
  const struct {
    Language language;
    const char* title;
    const char* errorPrefix;
    const char* note;
  } cases[] = {
      {Language::en, "Import from YouTube", "Error: ",
       "Transcript imported! Press Send to generate. You can tune any estimated parameters directly in the Builder."},
      {Language::fr, "Importer depuis YouTube", "Erreur : ",
       "Transcription importée ! Appuyez sur Envoyer pour générer. Vous pouvez ajuster les paramètres estimés "
       "directement dans le Builder."},
      {Language::ru, "Импорт из YouTube", "Ошибка: ",
       "Расшифровка импортирована! Нажмите «Отправить» для генерации. Вы сможете скорректировать любые параметры "
       "прямо в Конструкторе."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Fixture f;
    auto* layer = f.open(c.language);
    EXPECT_NE(f.child<QLabel>(layer, "youtubeTitle")->text().indexOf(QString::fromUtf8(c.title)), -1);
    f.child<QLineEdit>(layer, "youtubeLink")->setText(QStringLiteral("https://youtu.be/aBcDeFgHiJ1"));
    QTest::mouseClick(f.child<QPushButton>(layer, "youtubeImport"), Qt::LeftButton);
    // First a failure in the language, then a second try that succeeds without a title.
    f.held[0](TranscriptResult::failed("No usable spoken transcript found in this video."));
    EXPECT_EQ(toStd(f.child<QLabel>(layer, "youtubeFailure")->text()),
              std::string(c.errorPrefix) + "No usable spoken transcript found in this video.");
    picture(layer, "youtube-import-error-" + std::string(languageCode(c.language)) + ".png");
    QTest::mouseClick(f.child<QPushButton>(layer, "youtubeImport"), Qt::LeftButton);
    ASSERT_EQ(f.held.size(), 2u);
    f.held[1](Fixture::transcript("", "Buy when RSI crosses 30."));
    EXPECT_EQ(f.prompts,
              std::vector<std::string>{youtubeImportPrompt(youtube_import_texts::kDefaultTitle.str(c.language),
                                                           "Buy when RSI crosses 30.", c.language)});
    EXPECT_TRUE(layer->dismissed());
    EXPECT_EQ(f.notes, std::vector<std::string>{c.note});
  }
}

TEST(YoutubeImportDialog, AnAnswerAfterTheDialogClosedChangesNothing) {
  Fixture f;
  auto* layer = f.open(Language::en);
  f.child<QLineEdit>(layer, "youtubeLink")->setText(QStringLiteral("https://youtu.be/aBcDeFgHiJ1"));
  QTest::mouseClick(f.child<QPushButton>(layer, "youtubeImport"), Qt::LeftButton);
  layer->dismiss();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  f.held[0](Fixture::transcript("Late", "words"));
  EXPECT_TRUE(f.prompts.empty());
  EXPECT_TRUE(f.notes.empty());
  EXPECT_FALSE(f.controller->isLoading()) << "the controller still settles for the next dialog";
}

TEST(YoutubeImportDialog, TheCopilotsYoutubeButtonOpensItOverTheChatInput) {
  ManualEventLoop loop;
  MemoryCredentialStore store;
  UserAiKeys keys{store, [] { return std::optional<std::string>("ann"); }};
  ASSERT_TRUE(keys.save(AiProviderType::openai, "sk-proj-0123456789abcdef"));
  AiChatDeps chatDeps;
  chatDeps.loop = &loop;
  chatDeps.sendChat = [](const auto&, const auto&, const auto&, const auto&, const auto&, Completion<Json>) {};
  chatDeps.userId = [] { return std::optional<std::string>("ann"); };
  chatDeps.keys = [&keys] { return AiKeysView{keys.allKeys(), keys.activeProvider()}; };
  chatDeps.language = [] { return Language::en; };
  Fixture f;
  AiCopilotDeps deps;
  deps.chat = std::make_shared<AiChatController>(std::move(chatDeps));
  deps.keys = &keys;
  deps.youtubeImport = f.controller;
  auto* screen = new AiCopilotScreen(std::move(deps), &f.host);
  screen->resize(1280, 720);
  screen->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  screen->show();
  QTest::mouseClick(f.child<QPushButton>(screen, "aiYoutube"), Qt::LeftButton);
  auto* layer = f.host.findChild<ModalOverlay*>(QStringLiteral("youtubeImportLayer"));
  ASSERT_NE(layer, nullptr);
  f.child<QLineEdit>(layer, "youtubeLink")->setText(QStringLiteral("https://youtu.be/aBcDeFgHiJ1"));
  QTest::mouseClick(f.child<QPushButton>(layer, "youtubeImport"), Qt::LeftButton);
  f.held.at(0)(Fixture::transcript("RSI Bounce", "Buy at RSI 30."));
  EXPECT_EQ(toStd(f.child<QLineEdit>(screen, "aiPrompt")->text()),
            youtubeImportPrompt("RSI Bounce", "Buy at RSI 30.", Language::en));
  EXPECT_EQ(toStd(f.child<QLabel>(screen, "aiCopilotStatus")->text()),
            youtube_import_texts::kImported.str(Language::en));
}

}  // namespace youtube_import_dialog_test
}  // namespace zedevid
