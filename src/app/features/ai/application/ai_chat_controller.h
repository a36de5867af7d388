#pragma once

// One copilot conversation: what the user types becomes a saved strategy. A Pine Script listing the
// local converter can translate is saved at once without the AI (the fast path); anything else goes
// with the conversation so far and a language directive to the "strategy-chat" function. A strategy
// JSON in the reply is completed, checked and saved through the one intake for AI-made strategies,
// and replaced in the reply by a confirmation. Every outcome ends as a message; nothing is thrown.
// One request at a time: a send while one runs is ignored. Loop thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/ai/data/ai_strategy_repository.h"
#include "app/features/strategies/domain/ai_chat_message.h"
#include "domain/core/broadcast.h"
#include "domain/core/date_time.h"
#include "domain/core/event_loop.h"
#include "domain/core/json.h"
#include "domain/models/ai/ai_provider.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

// The user's keys as the chat reads them: provider → key in the store's order, and the active one.
struct AiKeysView {
  std::vector<std::pair<AiProviderType, std::string>> keys;
  AiProviderType activeProvider = AiProviderType::openai;
};

struct AiChatDeps {
  EventLoop* loop = nullptr;
  std::function<void(const std::vector<AiStrategyRepository::ChatTurn>& history, const std::string& model,
                     const std::optional<std::string>& key, const std::string& provider,
                     const std::optional<std::string>& locale, Completion<Json> done)>
      sendChat;
  // Creates (`update` false) or overwrites a strategy; answers it as stored.
  std::function<void(const StrategyByMarket& strategy, bool update, Completion<StrategyByMarket> done)> save;
  std::function<std::optional<std::string>()> userId;
  std::function<AiKeysView()> keys;
  std::function<Language()> language;
  // The market of the workspace on screen, when there is one.
  std::function<std::optional<std::string>()> workspaceEpic;
};

class AiChatController {
 public:
  explicit AiChatController(AiChatDeps deps);

  const std::vector<ChatMessage>& messages() const { return messages_; }
  EventLoop& loop() { return *deps_.loop; }
  bool isLoading() const { return loading_; }
  // Emitted after every change of the conversation or of the loading state.
  Broadcast<int>& changes() { return changes_; }

  // The greeting follows the language; other messages keep theirs.
  void retranslate();
  void sendMessage(const std::string& text, const std::string& model, const std::optional<StrategyByMarket>& active = {});
  // Saves a strategy converted locally from Pine Script: over `edited` when given, else as a new one.
  // `leftOut`: what the conversion did not carry over, listed in the confirmation.
  void importLocalStrategy(const StrategyByMarket& strategy, const std::string& text,
                           const std::optional<StrategyByMarket>& edited = {}, const std::vector<std::string>& leftOut = {});

  // The JSON candidate of a reply and the block it stands in (step 15): a fenced json block, else an
  // object between the first "{" and the last "}" holding a strategy key.
  struct Candidate {
    std::string json;
    std::string block;
  };
  static std::optional<Candidate> findCandidate(const std::string& reply);
  // The completed strategy map of a reply's object (step 17), before the intake.
  static Json completeMap(Json map, const std::optional<StrategyByMarket>& active, const std::string& fallbackMarket,
                          const std::string& userId);

 private:
  ChatMessage greeting() const;
  ChatMessage notice(std::string text) const;
  void publish();
  void onReply(Json reply, std::string model, std::optional<StrategyByMarket> active);
  void onFailure(std::exception_ptr error, const std::string& provider);
  std::string fallbackMarket(const std::optional<StrategyByMarket>& active) const;

  AiChatDeps deps_;
  std::vector<ChatMessage> messages_;
  bool loading_ = false;
  Broadcast<int> changes_;
  // Answers that arrive after the controller has gone find this expired.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The prompt's send guard: one send per second, and after a rate-limit notice that names a wait
// ("⏳ ... 20s"), a countdown of that many seconds (15 when the number cannot be read) before the
// next. Ticks on the loop's clock.
class ChatSendGate {
 public:
  explicit ChatSendGate(EventLoop& loop) : loop_(loop) {}
  ~ChatSendGate();
  ChatSendGate(const ChatSendGate&) = delete;
  ChatSendGate& operator=(const ChatSendGate&) = delete;

  // Whether a send may go now; an accepted one starts the one-second gate.
  bool accept();
  bool busy() const;
  int countdown() const { return countdown_; }
  // Looks at the newest message of the conversation.
  void onMessage(const ChatMessage& message);
  void start(int seconds);
  Broadcast<int>& changes() { return changes_; }

 private:
  void tick();

  EventLoop& loop_;
  std::optional<DateTime> lastSend_;
  int countdown_ = 0;
  std::optional<TimerId> timer_;
  Broadcast<int> changes_;
};

}  // namespace zedevid
