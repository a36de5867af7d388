// The copilot chat through the window's HTTP client, the gateway and the repository, as the window
// wires them: once the chat function's host failed often enough for its breaker to open, the next
// chat is refused at once, with no retry armed on the clock, and says so in the user's language.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/network/http_service.h"
#include "app/features/ai/application/ai_chat_controller.h"
#include "app/features/ai/data/ai_strategy_repository.h"
#include "support/backend/gateway_harness.h"
#include "app/support/fake_http.h"

namespace zedevid {
namespace {

HttpServiceOptions seeded() {
  HttpServiceOptions options;
  options.randomSeed = 7;
  return options;
}

struct Chain {
  // Nothing listens there: the function's requests go through the window's client to the sender.
  testing::GatewayHarness h{"http://127.0.0.1:9"};
  testing::FakeSender sender;
  OVHttpService http{sender, h.loop, seeded()};
  AiStrategyRepository repository{h.gateway, &http};
  Language language = Language::en;
  std::unique_ptr<AiChatController> chat;

  Chain() {
    AiChatDeps deps;
    deps.loop = &h.loop;
    deps.sendChat = [this](const auto& history, const auto& model, const auto& key, const auto& provider,
                           const auto& locale, Completion<Json> done) {
      repository.sendChatActivity(history, model, key, provider, locale, std::move(done));
    };
    deps.save = [](const StrategyByMarket& s, bool, Completion<StrategyByMarket> done) {
      ADD_FAILURE() << "a failed chat saved a strategy";
      done(Outcome<StrategyByMarket>::success(s));
    };
    deps.userId = [] { return std::optional<std::string>("user-1"); };
    deps.keys = [] { return AiKeysView{{{AiProviderType::openai, "sk-test-0123456789abcdef"}}, AiProviderType::openai}; };
    deps.language = [this] { return language; };
    chat = std::make_unique<AiChatController>(std::move(deps));
  }

  const std::string& lastText() const { return chat->messages().back().text; }
};

TEST(AiChatWithOpenBreaker, TheNextChatFailsAtOnceAndSaysWhy) {
  struct Row {
    Language language;
    std::string notice;
  };
  const std::vector<Row> rows{
      {Language::en,
       "⚠️ The AI service failed several times in a row, so requests to it are paused for about 20 seconds. Nothing "
       "was sent and nothing was saved. Please try again shortly."},
      {Language::fr,
       "⚠️ Le service d'IA a échoué plusieurs fois de suite : ses requêtes sont suspendues pendant environ 20 "
       "secondes. Rien n'a été envoyé ni enregistré. Veuillez réessayer dans un instant."},
      {Language::ru,
       "⚠️ Сервис ИИ несколько раз подряд не ответил, поэтому запросы к нему приостановлены примерно на 20 секунд. "
       "Ничего не отправлено и не сохранено. Попробуйте ещё раз чуть позже."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(languageCode(row.language)));
    Chain c;
    c.language = row.language;
    // The function answers 503 until the host's breaker opens; each of these chats is answered.
    for (int i = 0; i < CircuitBreaker::kFailureThreshold; ++i) {
      c.chat->sendMessage("a trend strategy", "gpt-4o");
      ASSERT_EQ(c.sender.pending.size(), 1u) << "chat " << i;
      c.sender.reply(503, R"({"error":"AI provider error (503): overloaded"})", {{"content-type", "application/json"}});
      c.h.loop.runPending();
      ASSERT_FALSE(c.chat->isLoading()) << "chat " << i;
    }
    ASSERT_EQ(c.http.breakerFor(c.sender.sent.front().url).state(), CircuitState::open);

    const DateTime before = c.h.loop.now();
    const std::size_t armed = c.h.loop.scheduledDelays().size();
    c.chat->sendMessage("a trend strategy", "gpt-4o");
    c.h.loop.runPending();
    EXPECT_FALSE(c.chat->isLoading()) << "the chat still waits for an answer";
    EXPECT_EQ(c.sender.sent.size(), static_cast<std::size_t>(CircuitBreaker::kFailureThreshold)) << "nothing is sent";
    EXPECT_EQ(c.h.loop.scheduledDelays().size(), armed) << "a retry was put on the clock";
    EXPECT_EQ(c.h.loop.timerCount(), 0u);
    EXPECT_EQ(c.h.loop.now(), before);
    EXPECT_EQ(c.lastText(), row.notice);
  }
}

}  // namespace
}  // namespace zedevid
