// The copilot conversation over a scripted chat function and store: what a reply becomes (prose kept,
// one block replaced, a fresh stopped strategy whatever the reply claims), what an update keeps, the
// fast path and the refused script, the key fallback, and the notice of each failure.

#include "app/features/ai/application/ai_chat_controller.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/features/strategies/application/ai_strategy_intake.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/regex.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

struct SentChat {
  std::vector<AiStrategyRepository::ChatTurn> history;
  std::string model;
  std::optional<std::string> key;
  std::string provider;
  std::optional<std::string> locale;
  Completion<Json> done;
};

struct Harness {
  ManualEventLoop loop;
  std::vector<SentChat> sent;
  std::vector<std::pair<StrategyByMarket, bool>> saved;
  std::optional<std::exception_ptr> saveFailure;
  AiKeysView keys{{{AiProviderType::openai, "sk-test-0123456789abcdef"}}, AiProviderType::openai};
  Language language = Language::en;
  std::unique_ptr<AiChatController> chat;

  Harness() {
    AiChatDeps deps;
    deps.loop = &loop;
    deps.sendChat = [this](const auto& history, const auto& model, const auto& key, const auto& provider, const auto& locale,
                           Completion<Json> done) { sent.push_back({history, model, key, provider, locale, std::move(done)}); };
    deps.save = [this](const StrategyByMarket& s, bool update, Completion<StrategyByMarket> done) {
      if (saveFailure) return done(Outcome<StrategyByMarket>::failure(*saveFailure));
      saved.emplace_back(s, update);
      done(Outcome<StrategyByMarket>::success(s));
    };
    deps.userId = [] { return std::optional<std::string>("user-1"); };
    deps.keys = [this] { return keys; };
    deps.language = [this] { return language; };
    chat = std::make_unique<AiChatController>(std::move(deps));
  }

  void reply(const std::string& text) { sent.back().done(Outcome<Json>::success(Json{{"text", text}, {"tokenCount", 42}})); }
  void fail(std::exception_ptr e) { sent.back().done(Outcome<Json>::failure(e)); }
  const ChatMessage& last() const { return chat->messages().back(); }
};

std::string fixture(const char* name) {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/tests/fixtures/strategies/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A strategy map a reply might carry, with what a hostile reply would try to set.
Json forgedStrategy() {
  Json map = decodeJson(fixture("ema_cross_rsi_filter_atr.json"));
  map["status"] = "running";
  map["ai_manager"] = Json{{"isEnabled", true}, {"allowDirectExecution", true}};
  map["rating"] = 5.0;
  map["is_verified"] = true;
  map["followers_count"] = 9000;
  map["parent_id"] = "someone-elses-strategy";
  return map;
}

const Regex kUuidV4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

TEST(AiChatController, AFencedStrategyAmidProseBecomesOneFreshStoppedStrategy) {
  Harness h;
  ASSERT_EQ(h.chat->messages().size(), 1u) << "the greeting";
  h.chat->sendMessage("  EMA 9/21 cross with RSI filter ", "gpt-4o");
  ASSERT_EQ(h.sent.size(), 1u);
  EXPECT_TRUE(h.chat->isLoading());
  EXPECT_EQ(h.sent[0].provider, "openai");
  EXPECT_EQ(h.sent[0].key, "sk-test-0123456789abcdef");
  EXPECT_EQ(h.sent[0].locale, "en");
  ASSERT_EQ(h.sent[0].history.size(), 2u);
  EXPECT_EQ(h.sent[0].history[0].role, "model");
  EXPECT_EQ(h.sent[0].history[1].text,
            "EMA 9/21 cross with RSI filter\n\n[MANDATORY SYSTEM DIRECTIVE: You MUST communicate, explain, summarize, and "
            "answer in ENGLISH.]");
  h.chat->sendMessage("another one", "gpt-4o");
  EXPECT_EQ(h.sent.size(), 1u) << "one request at a time";

  const Json forged = forgedStrategy();
  h.reply("Here is a trend follower.\n```json\n" + forged.dump(2) + "\n```\nBacktest it before going live.");
  EXPECT_FALSE(h.chat->isLoading());
  ASSERT_EQ(h.saved.size(), 1u);
  const StrategyByMarket& s = h.saved[0].first;
  EXPECT_FALSE(h.saved[0].second) << "created, not updated";
  EXPECT_TRUE(kUuidV4.hasMatch(s.id())) << s.id();
  EXPECT_NE(s.id(), forged["id"].get<std::string>());
  EXPECT_EQ(s.status(), StrategyStatus::stopped);
  EXPECT_EQ(s.aiManager(), nullptr);
  EXPECT_EQ(s.userId(), "user-1");
  EXPECT_EQ(s.rating(), 0.0);
  EXPECT_FALSE(s.isVerified());
  EXPECT_EQ(s.followersCount(), 0);
  EXPECT_FALSE(s.parentId().has_value());

  const ChatMessage& m = h.last();
  EXPECT_EQ(m.role, "model");
  EXPECT_EQ(m.model, "gpt-4o");
  EXPECT_EQ(m.tokenCount, 42);
  EXPECT_EQ(m.strategyId, s.id());
  EXPECT_EQ(m.text, "Here is a trend follower.\n✅ Strategy Generated Successfully!\n\nI have created \"" + s.name() +
                        "\" and saved it to your database.\n\nTap the button below to open it in the Strategy Builder!\n"
                        "Backtest it before going live.");
}

TEST(AiChatController, AnUpdateKeepsTheEditedStrategysIdStatusAndManager) {
  Harness h;
  Json stored = decodeJson(fixture("ema_cross_rsi_filter_atr.json"));
  stored["status"] = "running";
  stored["ai_manager"] = Json{{"isEnabled", true}};
  const StrategyByMarket active = StrategyByMarket::fromMap(stored);
  h.chat->sendMessage("tighten the stop", "gpt-4o", active);
  ASSERT_EQ(h.sent.size(), 1u);
  EXPECT_NE(h.sent[0].history.back().text.find("Do NOT change the strategy ID (" + active.id() + ")"), std::string::npos);
  Json reply = forgedStrategy();
  reply["id"] = "0b7c6a52-1111-4222-8333-444455556666";
  reply["status"] = "stopped";
  reply["ai_manager"] = nullptr;
  h.reply("```json\n" + reply.dump() + "\n```");
  ASSERT_EQ(h.saved.size(), 1u);
  EXPECT_TRUE(h.saved[0].second);
  EXPECT_EQ(h.saved[0].first.id(), active.id());
  EXPECT_EQ(h.saved[0].first.status(), StrategyStatus::running);
  ASSERT_NE(h.saved[0].first.aiManager(), nullptr);
  EXPECT_TRUE(h.saved[0].first.aiManager()->isEnabled());
  EXPECT_NE(h.last().text.find("✅ Strategy Updated Successfully!"), std::string::npos);
}

TEST(AiChatController, ValidatorErrorsAndStoreRefusalsSaveNothingAndSaySo) {
  Harness h;
  h.chat->sendMessage("make it", "gpt-4o");
  Json bad = forgedStrategy();
  bad["indicator_settings"]["1"]["indicatorName"] = "magicIndicator";
  h.reply("Before\n```json\n" + bad.dump() + "\n```\nAfter");
  EXPECT_TRUE(h.saved.empty());
  EXPECT_FALSE(h.last().strategyId.has_value());
  EXPECT_EQ(h.last().text.rfind("Before\n❌ Strategy Generation Failed!", 0), 0u) << h.last().text;
  EXPECT_NE(h.last().text.find("magicIndicator"), std::string::npos) << "the error is named";
  EXPECT_NE(h.last().text.find("\nAfter"), std::string::npos);

  h.saveFailure = std::make_exception_ptr(StrategyLockedException());
  h.chat->sendMessage("again", "gpt-4o");
  h.reply("```json\n" + forgedStrategy().dump() + "\n```");
  EXPECT_FALSE(h.last().strategyId.has_value());
  EXPECT_NE(h.last().text.find("❌ Strategy Generation Failed!"), std::string::npos);
}

TEST(AiChatController, FindsTheCandidateAsTheRepliesGiveIt) {
  struct Row {
    std::string reply;
    std::optional<std::string> json;
  };
  const std::vector<Row> rows{
      {"a\n```json\n{\"name\": \"X\"}\n```\nb", "{\"name\": \"X\"}"},
      {"prose {\"name\": \"Y\", \"epic\": \"EURUSD\"} more", "{\"name\": \"Y\", \"epic\": \"EURUSD\"}"},
      {"prose {\"colour\": \"blue\"} more", std::nullopt},
      {"no braces at all", std::nullopt},
      {"} backwards {", std::nullopt},
      {"{ not json }", std::nullopt},
  };
  for (const Row& row : rows) {
    const auto c = AiChatController::findCandidate(row.reply);
    EXPECT_EQ(c ? std::optional<std::string>(c->json) : std::nullopt, row.json) << row.reply;
  }
  // A long reply with an unclosed fence stays within the bounded search.
  const auto huge = AiChatController::findCandidate("```json {" + std::string(300000, ' ') + "\"name\": \"Z\"}");
  ASSERT_TRUE(huge.has_value());
}

TEST(AiChatController, CompletesTheMapOfANewStrategy) {
  const Json map = AiChatController::completeMap(
      Json{{"name", "N"},
           {"recommended_markets", Json::array({1, 2})},
           {"indicatorSettings", Json::array({Json{{"id", 1}, {"inputIndicators", Json::array({Json{{"name", "length"}}})}},
                                              Json{{"noId", true}}, Json{{"id", 2}}})},
           {"direction", "long"}},
      std::nullopt, "EURUSD", "user-1");
  EXPECT_EQ(map["recommended_markets"], Json::array({"1", "2"}));
  EXPECT_FALSE(map.contains("epic"));
  EXPECT_EQ(map["resolutions"], Json::array({"MINUTE"}));
  EXPECT_EQ(map["max_consecutive_loss"], 3);
  EXPECT_EQ(map["contract_size"], 1.0);
  EXPECT_EQ(map["status"], "stopped");
  EXPECT_EQ(map["price_domain"], "mid");
  EXPECT_EQ(map["author_id"], "user-1");
  ASSERT_EQ(map["indicator_settings"].size(), 2u);
  EXPECT_TRUE(map["indicator_settings"]["1"]["inputIndicators"].contains("length"));
  EXPECT_EQ(map["properties"]["direction"], "long");
  EXPECT_EQ(AiChatController::completeMap(Json{{"name", "N"}}, std::nullopt, "GBPUSD", "")["epic"], "GBPUSD");
}

TEST(AiChatController, AConvertibleScriptIsSavedLocallyWithoutAnyRequest) {
  Harness h;
  const std::string script =
      "//@version=5\nstrategy(\"EMA Cross\", overlay=true)\nfast = ta.ema(close, 9)\nslow = ta.ema(close, 21)\n"
      "if ta.crossover(fast, slow)\n    strategy.entry(\"Long\", strategy.long)\n"
      "if ta.crossunder(fast, slow)\n    strategy.close(\"Long\")\n";
  h.chat->sendMessage(script, "gpt-4o");
  EXPECT_TRUE(h.sent.empty()) << "nothing is sent";
  EXPECT_FALSE(h.chat->isLoading());
  ASSERT_EQ(h.saved.size(), 1u);
  EXPECT_TRUE(kUuidV4.hasMatch(h.saved[0].first.id())) << "not the converter's pinescript_ id: " << h.saved[0].first.id();
  EXPECT_EQ(h.saved[0].first.status(), StrategyStatus::stopped);
  ASSERT_EQ(h.chat->messages().size(), 3u);
  EXPECT_EQ(h.chat->messages()[1].role, "user");
  EXPECT_EQ(h.last().model, "Fast-Path (0 tokens)");
  EXPECT_EQ(h.last().strategyId, h.saved[0].first.id());
  EXPECT_EQ(h.last().text.rfind("Strategy \"EMA Cross\" created instantly via local transpiler (0 tokens used).", 0), 0u)
      << h.last().text;
  EXPECT_EQ(h.last().text.find("100%"), std::string::npos);
}

TEST(AiChatController, ARefusedScriptShowsItsReasonThenGoesToTheAiAsTheOptimisersPrompt) {
  Harness h;
  const std::string script =
      "//@version=5\nstrategy(\"Loopy\")\nfast = ta.ema(close, 9)\nlongCondition = close > fast\nfor i = 0 to 3\n    x = i\n"
      "if longCondition\n    strategy.entry(\"L\", strategy.long)\n";
  h.chat->sendMessage(script, "gpt-4o");
  EXPECT_TRUE(h.saved.empty());
  ASSERT_EQ(h.sent.size(), 1u);
  ASSERT_EQ(h.chat->messages().size(), 3u);
  EXPECT_EQ(h.chat->messages()[1].text, script.substr(0, script.size() - 1)) << "the conversation shows what was typed";
  EXPECT_EQ(h.chat->messages()[2].text,
            "The local converter could not convert this script: The script uses a loop (for or while). Sending it to "
            "the AI instead.");
  EXPECT_EQ(h.sent[0].history.size(), 2u) << "the notice is not sent";
  EXPECT_NE(h.sent[0].history.back().text.find("Convert the following optimized"), std::string::npos);
}

TEST(AiChatController, WithoutAKeyForTheModelTheActiveProvidersFirstModelIsUsed) {
  Harness h;
  h.keys = AiKeysView{{{AiProviderType::anthropic, "sk-ant-0123456789"}}, AiProviderType::anthropic};
  h.chat->sendMessage("hello", "gpt-4o");
  ASSERT_EQ(h.sent.size(), 1u);
  EXPECT_EQ(h.sent[0].provider, "anthropic");
  EXPECT_EQ(h.sent[0].key, "sk-ant-0123456789");
  EXPECT_NE(h.sent[0].model, "gpt-4o");
  h.reply("plain answer");
  EXPECT_EQ(h.last().model, "gpt-4o") << "labelled with the model asked for";
  EXPECT_EQ(h.last().text, "plain answer");
}

TEST(AiChatController, EachFailureGivesItsNoticeAndNeverAnExceptionName) {
  struct Row {
    std::exception_ptr error;
    Language language;
    std::string notice;
  };
  const std::vector<Row> rows{
      {std::make_exception_ptr(UnauthenticatedException()), Language::en,
       "⚠️ An API key for OpenAI is required. Please add your AI key to continue."},
      {std::make_exception_ptr(PermissionException()), Language::en,
       "⚠️ Your API key is invalid or has expired. Please update it in the settings."},
      {std::make_exception_ptr(AiBurstRateLimitException(0)), Language::en,
       "⏳ Too many requests sent in a short period. Please wait a few seconds before trying again."},
      {std::make_exception_ptr(AiBurstRateLimitException(0)), Language::fr,
       "⏳ Trop de requêtes envoyées en peu de temps. Veuillez patienter quelques secondes avant de réessayer."},
      {std::make_exception_ptr(GeneralException("AI provider error (503): overloaded")), Language::en,
       "⚠️ This model is currently experiencing high demand. Spikes in demand are usually temporary. Please try again "
       "later."},
      {std::make_exception_ptr(GeneralException("API key not valid. Please pass a valid API key.")), Language::en,
       "⚠️ Your API key is invalid or has expired. Please update it in the settings."},
      {std::make_exception_ptr(GeneralException("Model gpt-9 does not exist")), Language::en,
       "⚠️ Model gpt-9 does not exist"},
  };
  for (const Row& row : rows) {
    Harness h;
    h.language = row.language;
    h.chat->sendMessage("hello", "gpt-4o");
    h.fail(row.error);
    EXPECT_EQ(h.last().text, row.notice);
    EXPECT_EQ(h.last().model, "System");
    EXPECT_EQ(h.chat->messages()[1].text, "hello") << "the user's message stays";
    EXPECT_FALSE(h.chat->isLoading());
  }
  for (const auto& error : {std::make_exception_ptr(DeadlineExceededException()), std::make_exception_ptr(UnavailableException()),
                            std::make_exception_ptr(InvalidArgumentException())}) {
    Harness h;
    h.chat->sendMessage("hello", "gpt-4o");
    h.fail(error);
    EXPECT_EQ(h.last().text.rfind("⚠️ ", 0), 0u);
    EXPECT_EQ(h.last().text.find("Exception"), std::string::npos) << h.last().text;
  }
}

TEST(AiChatController, TheGreetingFollowsTheLanguageAndNoticesMaskKeys) {
  Harness h;
  h.language = Language::fr;
  h.chat->retranslate();
  EXPECT_EQ(h.chat->messages()[0].text.rfind("Quelle stratégie", 0), 0u);
  h.chat->sendMessage("hello", "gpt-4o");
  h.fail(std::make_exception_ptr(GeneralException("Incorrect API key provided: sk-live-abcdefghijklmnop")));
  EXPECT_EQ(h.last().text.find("abcdefghijklmnop"), std::string::npos) << h.last().text;
}

TEST(ChatSendGate, OneSendASecondAndTheNamedWaitOnTheClock) {
  ManualEventLoop loop;
  ChatSendGate gate(loop);
  EXPECT_TRUE(gate.accept());
  EXPECT_FALSE(gate.accept()) << "a second press within the second";
  loop.advance(milliseconds(999));
  EXPECT_FALSE(gate.accept());
  loop.advance(milliseconds(1));
  EXPECT_TRUE(gate.accept());

  auto notice = [](std::string text) {
    ChatMessage m;
    m.role = "model";
    m.text = std::move(text);
    return m;
  };
  gate.onMessage(notice("⏳ Too many requests sent in a short period. Please wait a few seconds before trying again."));
  EXPECT_EQ(gate.countdown(), 0) << "the copilot's own notice names no wait";
  gate.onMessage(notice("⏳ Slow down: retry in 20s"));
  EXPECT_EQ(gate.countdown(), 20);
  EXPECT_FALSE(gate.accept());
  loop.advance(seconds(19));
  EXPECT_EQ(gate.countdown(), 1);
  loop.advance(seconds(1));
  EXPECT_EQ(gate.countdown(), 0);
  EXPECT_TRUE(gate.accept());
  gate.onMessage(notice("⏳ wait " + std::string(20, '9') + "s"));
  EXPECT_EQ(gate.countdown(), 15) << "digits that form no number";
  gate.onMessage(notice("⏳ again in 3s"));
  EXPECT_EQ(gate.countdown(), 3) << "a new notice restarts the count";
  loop.advance(seconds(3));
  EXPECT_EQ(gate.countdown(), 0);
  EXPECT_EQ(loop.timerCount(), 0u);
}

TEST(AiStrategyIntake, ANewStrategyFromAConverterGetsAFreshIdAndNoManager) {
  StrategyByMarket built = StrategyByMarket::fromMap(forgedStrategy());
  const AiIntakeOutcome out = AiStrategyIntake::prepare(built, nullptr, "user-9");
  ASSERT_TRUE(out.strategy) << out.refusal();
  EXPECT_NE(out.strategy->id(), built.id());
  EXPECT_EQ(out.strategy->status(), StrategyStatus::stopped);
  EXPECT_EQ(out.strategy->aiManager(), nullptr);
  EXPECT_EQ(out.strategy->userId(), "user-9");
  EXPECT_FALSE(AiStrategyIntake::prepare(Json::array(), nullptr, "u").strategy);

  // Its reasons and composites are rows of their own: the reply's ids ("r1") would meet the rows of
  // the last strategy made from the same reply. Texts, order and the conditions' shape stay.
  const auto& before = built.strategyReasonStringAndCompositeList();
  const auto& after = out.strategy->strategyReasonStringAndCompositeList();
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(after.size(), before.size());
  auto was = before.begin();
  for (auto is = after.begin(); is != after.end(); ++is, ++was) {
    EXPECT_TRUE(kUuidV4.hasMatch(is->first.id())) << is->first.id();
    EXPECT_EQ(is->first.reason(), was->first.reason());
    ASSERT_EQ(is->second.size(), was->second.size());
    for (std::size_t c = 0; c < is->second.size(); ++c) {
      EXPECT_TRUE(kUuidV4.hasMatch(is->second[c].id())) << is->second[c].id();
      EXPECT_EQ(is->second[c].children().size(), was->second[c].children().size());
      EXPECT_EQ(is->second[c].expressionString(), was->second[c].expressionString());
    }
  }
  const AiIntakeOutcome again = AiStrategyIntake::prepare(built, nullptr, "user-9");
  ASSERT_TRUE(again.strategy);
  EXPECT_NE(again.strategy->strategyReasonStringAndCompositeList().begin()->first.id(), after.begin()->first.id());
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

TEST(AiStrategyIntake, AnUpdateKeepsOnlyTheRuleIdsTheEditedStrategyOwns) {
  const StrategyByMarket edited = StrategyByMarket::fromMap(decodeJson(fixture("ema_cross_rsi_filter_atr.json")));
  auto firstIds = [](const StrategyByMarket& s) {
    const auto& [reason, composites] = *s.strategyReasonStringAndCompositeList().begin();
    return std::make_pair(reason.id(), composites.empty() ? std::string() : composites.front().id());
  };
  // The reply repeats the strategy's own rules: their rows are updated in place.
  const AiIntakeOutcome own = AiStrategyIntake::prepare(decodeJson(fixture("ema_cross_rsi_filter_atr.json")), &edited, "user-1");
  ASSERT_TRUE(own.strategy) << own.refusal();
  EXPECT_EQ(own.strategy->id(), edited.id());
  EXPECT_EQ(firstIds(*own.strategy), firstIds(edited));
  // The same rules over a strategy that owns none of them (another strategy's rows): fresh ids.
  const StrategyByMarket other = StrategyByMarket::createDefault("other-1", "user-1");
  const AiIntakeOutcome foreign = AiStrategyIntake::prepare(decodeJson(fixture("ema_cross_rsi_filter_atr.json")), &other, "user-1");
  ASSERT_TRUE(foreign.strategy) << foreign.refusal();
  EXPECT_EQ(foreign.strategy->id(), "other-1");
  EXPECT_NE(firstIds(*foreign.strategy).first, firstIds(edited).first);
  EXPECT_NE(firstIds(*foreign.strategy).second, firstIds(edited).second);
}

}  // namespace
}  // namespace zedevid
