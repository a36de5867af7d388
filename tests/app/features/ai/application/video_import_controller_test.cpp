// The video importer's runs over a scripted transcript source, chat function and store: the link
// checks, one run at a time, pasted notes, the chosen provider kept, what a hostile reply becomes
// (a fresh stopped strategy without a manager, stored once), the failure sentences, and a silent
// caption service that ends the run at its limit on the fake clock.

#include "app/features/ai/application/video_import_controller.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/features/ai/data/video_transcript_source.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
// Named, not anonymous: the tests of one unity batch share their namespace-scope names.
namespace video_import_controller_test {

namespace vimt = video_import_texts;

struct Chat {
  std::vector<AiStrategyRepository::ChatTurn> history;
  std::string model;
  std::optional<std::string> key;
  std::string provider;
  Completion<Json> done;
};

std::string strategyFixture() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/tests/fixtures/strategies/ema_cross_rsi_filter_atr.json");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Importer {
  ManualEventLoop loop;
  std::vector<std::pair<std::string, std::function<void(TranscriptResult)>>> extractions;
  std::vector<Chat> chats;
  std::vector<StrategyByMarket> saved;
  std::vector<std::string> opened;
  AiKeysView keys{{{AiProviderType::openai, "sk-test-0123456789abcdef"}}, AiProviderType::openai};
  std::string model = "gpt-4o";
  std::unique_ptr<VideoImportController> controller;
  std::unique_ptr<VideoTranscriptSource> source;
  std::optional<std::string> stored;  // the recent tutorials' preference

  explicit Importer(bool realSource = false, std::optional<std::string> recent = std::nullopt) : stored(std::move(recent)) {
    VideoImportDeps deps;
    deps.loop = &loop;
    deps.loadRecent = [this] { return stored; };
    deps.saveRecent = [this](const std::string& text) { stored = text; };
    if (realSource) {
      // A caption service that never answers anything.
      source = std::make_unique<VideoTranscriptSource>(loop, [](HttpRequest, auto) {}, VideoSourceHosts{"https://captions.test"});
      deps.extractTranscript = [this](const std::string& link, auto done) { source->extractTranscript(link, std::move(done)); };
    } else {
      deps.extractTranscript = [this](const std::string& link, auto done) { extractions.emplace_back(link, std::move(done)); };
    }
    deps.sendChat = [this](const auto& history, const auto& m, const auto& key, const auto& provider, const auto&,
                           Completion<Json> done) { chats.push_back({history, m, key, provider, std::move(done)}); };
    deps.keys = [this] { return keys; };
    deps.model = [this] { return model; };
    deps.userId = [] { return std::optional<std::string>("user-1"); };
    deps.workspaceEpic = [] { return std::optional<std::string>("BTCUSDT"); };
    deps.save = [this](const StrategyByMarket& s, Completion<StrategyByMarket> done) {
      saved.push_back(s);
      done(Outcome<StrategyByMarket>::success(s));
    };
    deps.openEditor = [this](const std::string& id) { opened.push_back("editor:" + id); };
    deps.openLocation = [this](const std::string& l) { opened.push_back(l); };
    controller = std::make_unique<VideoImportController>(std::move(deps));
  }
  const VideoImportState& state() const { return controller->state(); }
  void transcript(std::string text) {
    VideoTranscript t;
    t.title = "EMA Pullback Masterclass";
    t.channelName = "Loopback Trading";
    t.duration = "12:07";
    t.videoId = "dQw4w9WgXcQ";
    t.transcript = std::move(text);
    extractions.back().second(TranscriptResult{t, {}});
  }
  void reply(std::string text) { chats.back().done(Outcome<Json>::success(Json{{"text", std::move(text)}})); }
};

TEST(VideoImportController, LinkChecksComeBeforeAnyRequestAndARunIsNeverStartedTwice) {
  Importer h;
  const struct {
    const char* link;
    const char* error;
  } refused[] = {{"   ", vimt::kEmptyLink}, {"https://vimeo.com/12345678901", vimt::kBadLink}};
  for (const auto& c : refused) {
    h.controller->updateUrlInput(c.link);
    h.controller->analyzeCurrentUrl();
    EXPECT_EQ(h.state().errorMessage, std::optional<std::string>(c.error)) << c.link;
    EXPECT_FALSE(h.state().isAnalyzing);
  }
  h.controller->updateUrlInput("  https://youtu.be/dQw4w9WgXcQ ");
  EXPECT_FALSE(h.state().errorMessage) << "typing clears the error";
  h.controller->analyzeCurrentUrl();
  h.controller->analyzeCurrentUrl();
  h.controller->analyzeManualTranscript(std::nullopt, "EMA cross notes");
  ASSERT_EQ(h.extractions.size(), 1u);
  EXPECT_EQ(h.extractions[0].first, "https://youtu.be/dQw4w9WgXcQ");
  EXPECT_TRUE(h.state().isAnalyzing);
  EXPECT_EQ(h.state().statusMessage, std::optional<std::string>(vimt::kExtracting));
  EXPECT_TRUE(h.chats.empty());
}

TEST(VideoImportController, AHostileReplyBecomesAFreshStoppedStrategyStoredOnce) {
  Importer h;
  Json forged = decodeJson(strategyFixture());
  forged["id"] = "someone-elses-strategy";
  forged["status"] = "running";
  forged["ai_manager"] = Json{{"isEnabled", true}, {"allowDirectExecution", true}};
  forged["rating"] = 5.0;
  h.controller->updateUrlInput("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
  h.controller->analyzeCurrentUrl();
  h.transcript("Buy when the 9 EMA crosses above the 21 EMA and the RSI is above 50. Put the stop loss at 1.5 ATR.");
  ASSERT_EQ(h.chats.size(), 1u);
  EXPECT_EQ(h.state().statusMessage, std::optional<std::string>(vimt::kCompiling));
  EXPECT_EQ(h.chats[0].provider, "openai");
  EXPECT_EQ(h.chats[0].key, std::optional<std::string>("sk-test-0123456789abcdef"));
  ASSERT_EQ(h.chats[0].history.size(), 1u);
  EXPECT_EQ(h.chats[0].history[0].role, "user");
  EXPECT_EQ(h.chats[0].history[0].text.rfind("Analyze the following YouTube video transcript titled \"EMA Pullback Masterclass\"", 0), 0u);
  EXPECT_NE(h.chats[0].history[0].text.find("Transcript:\nBuy when the 9 EMA"), std::string::npos);
  h.reply("Here is the blueprint:\n```json\n" + forged.dump() + "\n```\nEnjoy.");

  ASSERT_TRUE(h.state().currentStrategy);
  const VideoStrategyItem& item = *h.state().currentStrategy;
  ASSERT_TRUE(item.strategy);
  EXPECT_NE(item.strategy->id(), "someone-elses-strategy");
  EXPECT_EQ(item.strategy->id().size(), 36u);
  EXPECT_EQ(item.strategy->status(), StrategyStatus::stopped);
  EXPECT_EQ(item.strategy->aiManager(), nullptr);
  EXPECT_EQ(item.strategy->rating(), 0.0);
  EXPECT_EQ(item.id, item.strategy->id());
  EXPECT_EQ(item.videoTitle, "EMA Pullback Masterclass");
  EXPECT_EQ(item.channelName, "Loopback Trading");
  EXPECT_EQ(item.thumbnailUrl, "https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg");
  EXPECT_FALSE(h.state().isAnalyzing);
  EXPECT_FALSE(h.state().statusMessage);
  ASSERT_EQ(h.state().recent.size(), 1u);
  EXPECT_TRUE(h.saved.empty()) << "nothing is stored before the user opens it";

  h.controller->openInForge();
  h.controller->openInBacktester();
  ASSERT_EQ(h.saved.size(), 1u) << "the second button opens the row the first one wrote";
  ASSERT_EQ(h.opened.size(), 2u);
  EXPECT_EQ(h.opened[0], "editor:" + item.id);
  EXPECT_EQ(h.opened[1].rfind("/backtester?strategyId=" + item.id + "&epic=", 0), 0u);
}

TEST(VideoImportController, TheChosenProviderIsKeptAndFailuresBecomeTheirSentences) {
  const struct {
    const char* name;
    std::string model;
    std::function<void(Importer&)> act;  // after the request went (unused when no request goes)
    std::string error;
  } cases[] = {
      {"a Gemini pick with only an OpenAI key sends nothing", "gemini-2.5-pro", nullptr,
       "An API key for Google Gemini is required. Please add your AI key to continue."},
      {"an empty reply", "gpt-4o", [](Importer& h) { h.reply(""); }, vimt::kNoResponse},
      {"an error reply", "gpt-4o", [](Importer& h) { h.reply("Error: the model refused"); }, "Error: the model refused"},
      {"prose only", "gpt-4o", [](Importer& h) { h.reply("I cannot find a strategy in this video."); }, vimt::kNoJson},
      {"a refused key", "gpt-4o",
       [](Importer& h) { h.chats.back().done(Outcome<Json>::failure(std::make_exception_ptr(PermissionException()))); },
       "Invalid or expired AI API key. Please check your API key in AI settings."},
      {"no key at the backend", "gpt-4o",
       [](Importer& h) { h.chats.back().done(Outcome<Json>::failure(std::make_exception_ptr(UnauthenticatedException()))); },
       "An API key for OpenAI is required. Please add your AI key to continue."},
      {"an overloaded provider", "gpt-4o",
       [](Importer& h) {
         h.chats.back().done(Outcome<Json>::failure(std::make_exception_ptr(GeneralException("openai: 503 high demand"))));
       },
       "The OpenAI model is currently experiencing high demand (HTTP 503). Please try again in a few moments, or switch to "
       "another AI model in the selector above."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Importer h;
    h.model = c.model;
    h.controller->analyzeManualTranscript(std::string("  "), "EMA 9/21 cross with an RSI filter.");
    if (c.act) {
      ASSERT_EQ(h.chats.size(), 1u);
      c.act(h);
    } else {
      EXPECT_TRUE(h.chats.empty());
    }
    EXPECT_EQ(h.chats.size(), c.act ? 1u : 0u) << "no second provider is tried";
    EXPECT_EQ(h.state().errorMessage, std::optional<std::string>(c.error));
    EXPECT_FALSE(h.state().isAnalyzing);
    EXPECT_FALSE(h.state().currentStrategy);
  }
}

TEST(VideoImportController, PastedNotesCarryTheirOwnDefaults) {
  Importer h;
  h.controller->analyzeManualTranscript(std::nullopt, "   ");
  EXPECT_EQ(h.state().errorMessage, std::optional<std::string>(vimt::kEmptyNotes));
  h.controller->analyzeManualTranscript(std::nullopt, "  Buy the EMA cross when the trend is up.  ");
  ASSERT_EQ(h.chats.size(), 1u);
  EXPECT_NE(h.chats[0].history[0].text.find("titled \"Imported Strategy Transcript\""), std::string::npos);
  h.reply(strategyFixture());
  ASSERT_TRUE(h.state().currentStrategy);
  EXPECT_EQ(h.state().currentStrategy->channelName, "User Provided Notes");
  EXPECT_EQ(h.state().currentStrategy->duration, "Custom Input");
  EXPECT_EQ(h.state().currentStrategy->thumbnailUrl, "");
  EXPECT_EQ(h.state().currentStrategy->transcript, "Buy the EMA cross when the trend is up.");
}

TEST(VideoImportController, RecentTutorialsOutliveTheProgramNewestFirstAtMostFour) {
  std::optional<std::string> preference;
  std::string firstId;
  {
    Importer h;
    for (int i = 0; i < 5; ++i) {
      h.controller->analyzeManualTranscript("Notes " + std::to_string(i), "Buy the EMA cross.");
      h.reply(strategyFixture());
      if (i == 0) firstId = h.state().currentStrategy->id;
    }
    h.controller->openInForge();  // the newest is stored: reopened, it opens that row
    ASSERT_EQ(h.state().recent.size(), 4u);
    preference = h.stored;
  }
  ASSERT_TRUE(preference);
  Importer again(false, preference);
  const auto& recent = again.state().recent;
  ASSERT_EQ(recent.size(), 4u);
  EXPECT_EQ(recent[0].videoTitle, "Notes 4");
  EXPECT_EQ(recent[3].videoTitle, "Notes 1");
  for (const auto& item : recent) EXPECT_NE(item.id, firstId) << "the oldest of five is gone";
  EXPECT_TRUE(recent[0].saved);
  ASSERT_TRUE(recent[0].strategy);
  EXPECT_EQ(recent[0].strategy->id(), recent[0].id);
  EXPECT_FALSE(recent[0].longEntryLogic.empty());
  again.controller->selectRecentTutorial(recent[0]);
  again.controller->openInForge();
  EXPECT_TRUE(again.saved.empty()) << "a tutorial stored before opens its row again";
  EXPECT_EQ(again.opened, std::vector<std::string>{"editor:" + recent[0].id});
  EXPECT_TRUE(Importer(false, std::string("not json")).state().recent.empty());
}

TEST(VideoImportController, ASilentCaptionServiceEndsTheRunAtItsLimit) {
  Importer h(true);
  h.controller->updateUrlInput("dQw4w9WgXcQ");
  h.controller->analyzeCurrentUrl();
  EXPECT_TRUE(h.state().isAnalyzing);
  h.loop.advance(seconds(4));  // oEmbed's limit: the defaults stand
  h.loop.advance(seconds(10) - milliseconds(1));
  EXPECT_TRUE(h.state().isAnalyzing);
  h.loop.advance(milliseconds(1));
  h.loop.runPending();
  EXPECT_FALSE(h.state().isAnalyzing);
  EXPECT_EQ(h.state().errorMessage, std::optional<std::string>(video_texts::kNoCaptions));
  EXPECT_EQ(importErrorAction(*h.state().errorMessage, *h.state().errorMessage), ImportErrorAction::pasteNotes);
  EXPECT_TRUE(h.chats.empty());
  // The next try runs again.
  h.controller->analyzeCurrentUrl();
  EXPECT_TRUE(h.state().isAnalyzing);
}

}  // namespace video_import_controller_test
}  // namespace zedevid
