// The video importer in the real program against a development backend whose "strategy-chat"
// forwards to the loopback AI provider, with the loopback caption service and oEmbed configured as
// the program's video sources: a trader stores an OpenAI key, opens the hub's importer tab, pastes a
// video link, gets the blueprint compiled from the chosen track's captions under the video's oEmbed
// title, and opens it in the editor: one stopped row with a fresh id and no AI manager. A caption
// service that gives no track names the failure and offers to paste notes. The copilot's YOUTUBE
// dialog reads the same captions into the chat input, and sending it stores one more stopped row.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractButton>
#include <QTest>
#include <fstream>
#include <sstream>

#include "app/core/widgets/modal_overlay.h"
#include "app/features/ai/presentation/ai_copilot_screen.h"
#include "app/features/ai/presentation/video_importer_screen.h"
#include "program_run.h"
#include "support/backend/dev_server_process.h"
#include "support/fakes/fake_ai_provider.h"
#include "support/fakes/fake_video_services.h"

namespace zedevid {
namespace video_import_journey_test {

using testing::DevBackend;
using testing::FakeAiProvider;
using testing::FakeVideoServices;

// Distinctive enough that finding it in a request, or not finding it, proves something: it is
// expected in the Authorization header and must be absent from the body.
constexpr const char* kKey = "sk-journey-V1de0Imp0rtKey42x";

// Builds the AI's answer from a stored strategy, wrapped in a sentence and a fenced JSON block, so
// the importer has to pick the JSON out of the text. The id, the running status and the enabled
// manager are set on purpose: the test later checks that none of them reaches the stored row.
std::string replyFixture() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/tests/fixtures/strategies/ema_cross_rsi_filter_atr.json");
  std::stringstream s;
  s << in.rdbuf();
  Json map = decodeJson(s.str());
  map["id"] = "3f6c2a9e-7b41-4d8a-9c5e-2a1b0c9d8e7f";
  map["status"] = "running";
  map["ai_manager"] = Json{{"isEnabled", true}, {"allowDirectExecution", true}};
  return "From the captions:\n```json\n" + map.dump(2) + "\n```";
}

// A missing label gives an empty string instead of a crash, so the function can be polled before
// the label exists and used in failure messages.
QString labelText(QWidget* w, const char* name) {
  auto* label = w->findChild<QLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QString();
}

TEST(VideoImportJourney, LinkCaptionsBlueprintAndOneStoppedRow) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  FakeAiProvider fake;
  FakeVideoServices video;
  // Declared after the two fakes and before the run. Locals are destroyed in reverse order, so the
  // program goes first, then this server, and the fakes it depends on last.
  testing::DevServerProcess server(loaded->server, loaded->db, loaded->dir + "/storage", loaded->secret(),
                                   {"--ai-provider-url", "openai=" + fake.url()});
  ASSERT_FALSE(server.url().empty());
  const Json user = loaded->signUp("video", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  testing::TempFolder folder("zedevid-video");
  auto preferences = std::make_shared<Preferences>(folder.path() / "prefs.json");
  // The callback changes the program's options so that captions and oEmbed data are both asked
  // from the one loopback service. It holds video by reference, which outlives the run.
  testing::ProgramRun run(server.url(), server.anonKey(), preferences, testing::ProgramRun::loopbackProbe(server.url()),
                          [&video](Program::Options& options) {
                            options.videoSources.captionService = video.url();
                            options.videoSources.oembed = video.url();
                          });
  run.program->mainWindow().window().resize(1280, 720);
  run.signIn(user["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard"));

  SettingsTab* settings = run.settingsTab();
  ASSERT_NE(settings, nullptr);
  testing::clickNamed(*settings, "aiKeysRow");
  ModalOverlay* layer = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (layer = run.window().window().findChild<ModalOverlay*>(QStringLiteral("aiKeysLayer"))) != nullptr; }, 20000));
  // Index 0 has to be OpenAI, since that is the provider the server above was told to forward to
  // the fake.
  layer->findChild<QComboBox*>(QStringLiteral("aiProvider"))->setCurrentIndex(0);
  layer->findChild<QLineEdit*>(QStringLiteral("aiKeyInput"))->setText(qs(kKey));
  QTest::mouseClick(testing::buttonIn(layer, "aiKeySave"), Qt::LeftButton);
  QTest::mouseClick(testing::buttonIn(layer, "aiKeysClose"), Qt::LeftButton);

  run.window().router().go("/strategy-hub");
  QAbstractButton* importerTab = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QWidget* page = run.window().router().currentPage();
        // Set anew on each poll, and to null when the page has no such button, so a pointer from a
        // page already left is never clicked.
        importerTab = page ? page->findChild<QAbstractButton*>(QStringLiteral("hubModeImporter")) : nullptr;
        return importerTab != nullptr && importerTab->isVisible();
      },
      20000));
  QTest::mouseClick(importerTab, Qt::LeftButton);
  VideoImporterScreen* importer = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        importer = testing::screenIn<VideoImporterScreen>(run.window().router().currentPage());
        return importer != nullptr && importer->isVisible();
      },
      20000));

  // No track: the failure names it and offers pasted notes.
  video.setCaptions(FakeVideoServices::Captions::none);
  auto* field = importer->findChild<QLineEdit*>(QStringLiteral("videoLinkField"));
  QTest::keyClicks(field, qs(std::string("https://www.youtube.com/watch?v=") + FakeVideoServices::kVideoId));
  QTest::mouseClick(importer->findChild<QPushButton*>(QStringLiteral("analyzeVideo")), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return labelText(importer, "importerErrorText").contains(QStringLiteral("No spoken captions")); },
                              20000))
      << toStd(labelText(importer, "importerErrorText"));
  EXPECT_EQ(importer->findChild<QPushButton*>(QStringLiteral("importerErrorAction"))->text(), QStringLiteral("Paste Notes"));
  // The failure has to come before the AI is asked: without captions there is nothing to send.
  EXPECT_TRUE(fake.requests().empty());

  // The spoken English track becomes the prompt; the reply a blueprint under the oEmbed title.
  video.setCaptions(FakeVideoServices::Captions::tracks);
  // The reply is set before the click that needs it. The link is still in the field, so the second
  // click on the same button is a retry of the same video.
  fake.setReply(replyFixture());
  QTest::mouseClick(importer->findChild<QPushButton*>(QStringLiteral("analyzeVideo")), Qt::LeftButton);
  // The title shows only when the captions, the AI's reply and the oEmbed data have all been
  // handled, so this one wait covers the whole chain. If it runs out, the importer's error text is
  // printed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return labelText(importer, "sourceVideoTitle") == QString::fromLatin1(FakeVideoServices::kTitle); },
                              30000))
      << toStd(labelText(importer, "importerErrorText"));
  // Asserted rather than expected, because the lines below index the first request.
  ASSERT_EQ(fake.requests().size(), 1u);
  EXPECT_EQ(fake.requests()[0].header("Authorization").value_or(""), std::string("Bearer ") + kKey);
  EXPECT_NE(fake.requests()[0].body.find("Today we trade the 9 EMA crossing above the 21 EMA."), std::string::npos);
  EXPECT_EQ(fake.requests()[0].body.find(kKey), std::string::npos);
  // The video's page, captions and embed data came through the window's HTTP client.
  ASSERT_FALSE(video.server().requests().empty());
  // A loop over an empty list would pass without checking anything, which is why the assertion
  // above comes first.
  for (const auto& request : video.server().requests()) {
    EXPECT_TRUE(request.header("X-Request-Id").has_value()) << request.path << " bypassed the HTTP client";
  }
  EXPECT_EQ(db.rows("select id from public.strategies where author_id = $1", {userId}).size(), 0u)
      << "nothing is stored before the trader opens it";

  QTest::mouseClick(importer->findChild<QPushButton*>(QStringLiteral("editBlueprint")), Qt::LeftButton);
  std::vector<std::vector<std::string>> rows;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // A manager can be absent as SQL NULL or as the JSON value null. nullif turns the second
        // into the first and coalesce makes it an empty string, so both read as "" while the
        // reply's enabled manager would show as text.
        rows = db.rows("select id::text, status, coalesce(nullif(ai_manager::text, 'null'), '') from public.strategies "
                       "where author_id = $1",
                       {userId});
        // Waits for exactly one row; a second one stored by the same click would let the wait run
        // out.
        return rows.size() == 1u;
      },
      20000));
  // The id in the reply must not be kept. The copilot part gets the same reply again, so a kept id
  // would clash there.
  EXPECT_NE(rows[0][0], "3f6c2a9e-7b41-4d8a-9c5e-2a1b0c9d8e7f");
  EXPECT_EQ(rows[0][1], "stopped");
  EXPECT_EQ(rows[0][2], "");
  EXPECT_TRUE(testing::reaches(run, "/strategy-builder?strategyId=" + rows[0][0])) << run.window().router().location();

  // The copilot's YOUTUBE dialog: the same captions become the chat input's prompt.
  const std::string firstId = rows[0][0];
  // The first row's id was copied before this point because rows is filled again below, where that
  // id keeps the importer's strategy out of the count.
  run.window().router().go("/strategy-hub?mode=copilot");
  AiCopilotScreen* copilot = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        copilot = testing::screenIn<AiCopilotScreen>(run.window().router().currentPage());
        return copilot != nullptr && copilot->isVisible();
      },
      20000));
  QTest::mouseClick(copilot->findChild<QPushButton*>(QStringLiteral("aiYoutube")), Qt::LeftButton);
  ModalOverlay* dialog = run.window().window().findChild<ModalOverlay*>(QStringLiteral("youtubeImportLayer"));
  ASSERT_NE(dialog, nullptr);
  // Uses the short link form, where the importer was given the watch address, so both forms have
  // to lead to the same video.
  dialog->findChild<QLineEdit*>(QStringLiteral("youtubeLink"))
      ->setText(qs(std::string("https://youtu.be/") + FakeVideoServices::kVideoId));
  QTest::mouseClick(testing::buttonIn(dialog, "youtubeImport"), Qt::LeftButton);
  auto* prompt = copilot->findChild<QLineEdit*>(QStringLiteral("aiPrompt"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompt->text().contains(QStringLiteral("Today we trade the 9 EMA")); }, 20000));
  EXPECT_TRUE(prompt->text().startsWith(
      QStringLiteral("Analyze the following YouTube video transcript titled \"EMA Pullback Masterclass\"")));
  // Still the one request made by the importer: filling the prompt is separate from sending it.
  EXPECT_EQ(fake.requests().size(), 1u) << "the import itself asks no AI";
  QTest::mouseClick(copilot->findChild<QPushButton*>(QStringLiteral("aiSend")), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        rows = db.rows("select id::text, status, coalesce(nullif(ai_manager::text, 'null'), '') from public.strategies "
                       "where author_id = $1 and id::text <> $2",
                       {userId, firstId});
        return rows.size() == 1u;
      },
      30000));
  ASSERT_EQ(fake.requests().size(), 2u);
  // Looks for a different sentence from the one awaited in the prompt, so the request has to carry
  // more of the transcript than its opening.
  EXPECT_NE(fake.requests()[1].body.find("Put the stop loss at 1.5 times ATR"), std::string::npos);
  // No new reply was set, so the fake answers with the same id, running status and enabled manager
  // as before. The chat's way of storing a strategy has to drop them just as the importer's did.
  EXPECT_NE(rows[0][0], "3f6c2a9e-7b41-4d8a-9c5e-2a1b0c9d8e7f");
  EXPECT_EQ(rows[0][1], "stopped");
  EXPECT_EQ(rows[0][2], "");
}

}  // namespace video_import_journey_test
}  // namespace zedevid
