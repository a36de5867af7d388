// The copilot's two costly paths. A 200 KB reply (prose around a fenced strategy of 40 indicators
// and 300 conditions): its JSON found, completed, checked and read into a strategy; goals median
// <= 10 ms, p99 <= 20 ms on one core. A conversation of 500 messages offscreen at 1440x900: a wheel
// step (scroll and paint) p95 <= 8 ms and max <= 16.7 ms, appending a message <= 4 ms, opening the
// screen <= 150 ms. Each reports its median, p95/p99 and max as counters.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "app/core/preferences/secure_credential_store.h"
#include "app/core/theme/app_theme_style.h"
#include "app/features/ai/application/ai_chat_controller.h"
#include "app/features/strategies/application/ai_strategy_intake.h"
#include "app/features/ai/data/ai_keys.h"
#include "app/features/ai/presentation/ai_copilot_screen.h"
#include "domain/core/json.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void report(benchmark::State& state, std::vector<double> samples, double high) {
  // Without samples no counter is set, since samples.back() below needs at least one.
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  // The clamp matters for q = 1, where q * count would point one past the end.
  auto at = [&](double q) { return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * samples.size()))]; };
  state.counters["median_ms"] = at(0.5);
  // The label follows the percentile asked for: 0.99 is above 0.98 and is reported as p99, 0.95 as
  // p95.
  state.counters[high > 0.98 ? "p99_ms" : "p95_ms"] = at(high);
  state.counters["max_ms"] = samples.back();
}

std::string fixture() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_ROOT) + "/tests/fixtures/strategies/ema_cross_rsi_filter_atr.json");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The fixture strategy grown to 40 indicators and 300 conditions (20 reasons of three composites of
// five comparisons), in a reply padded with prose to 200 KB.
std::string largeReply() {
  Json map = decodeJson(fixture());
  // Copied out before indicator_settings is replaced below, then used as the mould for the 40
  // copies.
  const Json indicator = map["indicator_settings"]["1"];
  Json indicators = Json::object();
  // The conditions below name indicators by these ids, so the range must stay in step with a and
  // b. The lengths run from 6 to 45, which keeps the copies different.
  for (int i = 1; i <= 40; ++i) {
    Json copy = indicator;
    copy["id"] = i;
    copy["inputIndicators"]["length"]["value"] = 5 + i;
    indicators[std::to_string(i)] = copy;
  }
  map["indicator_settings"] = indicators;
  const Json reasonTemplate = map["strategy_reasons"][0];
  const Json child = reasonTemplate["value"][0]["children"]["0"];
  Json reasons = Json::array();
  const char* categories[] = {"buy", "sell", "close"};
  // Counts conditions across the whole map, 0 to 299, so the indicator pairs move on instead of
  // starting over in each composite.
  int n = 0;
  for (int r = 0; r < 20; ++r) {
    Json reason = reasonTemplate;
    reason["key"]["id"] = "reason-" + std::to_string(r);
    reason["key"]["reason"] = "Rule " + std::to_string(r);
    reason["key"]["category"] = categories[r % 3];
    Json composites = Json::array();
    for (int c = 0; c < 3; ++c) {
      Json composite = reasonTemplate["value"][0];
      composite["id"] = "composite-" + std::to_string(r) + "-" + std::to_string(c);
      composite["name"] = "Composite " + std::to_string(r) + "." + std::to_string(c);
      Json children = Json::object();
      for (int k = 0; k < 5; ++k, ++n) {
        Json cond = child;
        // Ids wrap within 1 to 40: condition 0 compares 1 with 8, condition 35 compares 36 with 3.
        // The gap of 7 means an indicator is never compared with itself.
        const int a = n % 40 + 1;
        const int b = (n + 7) % 40 + 1;
        // The source is JSON text held in a string value, so its quotes are escaped once more when
        // the whole map is encoded.
        cond["params"]["source1"] = "{\"type\":\"indicator\",\"indicatorName\":\"exponentialMovingAverage\",\"indicatorId\":" +
                                    std::to_string(a) + ",\"curveName\":\"EMA\",\"offset\":0}";
        cond["params"]["source2"] = "{\"type\":\"indicator\",\"indicatorName\":\"exponentialMovingAverage\",\"indicatorId\":" +
                                    std::to_string(b) + ",\"curveName\":\"EMA\",\"offset\":0}";
        children[std::to_string(k)] = cond;
      }
      composite["children"] = children;
      // The digits match the children's keys, so this text has to change together with the loop
      // that writes keys 0 to 4.
      composite["expression_string"] = "0 AND 1 AND (2 OR 3) AND 4";
      composites.push_back(composite);
    }
    reason["value"] = composites;
    reasons.push_back(reason);
  }
  map["strategy_reasons"] = reasons;
  // The fence is closed before the padding starts, so the added sentences stay outside the JSON.
  // Padding stops with the first whole sentence that reaches 204,800 bytes.
  std::string reply = "Here is the strategy you asked for, with every rule spelled out.\n\n```json\n" + encodeJson(map) + "\n```\n";
  while (reply.size() < 200 * 1024) reply += "The rules above keep risk small while the trend is young. ";
  return reply;
}

// The reply is built once, untimed. A sample covers finding the JSON, decoding, completing and
// preparing it, and ends before the outcome is inspected.
void BM_LargeReplyToStrategy(benchmark::State& state) {
  const std::string reply = largeReply();
  std::vector<double> samples;
  std::size_t conditions = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const auto candidate = AiChatController::findCandidate(reply);
    Json map = AiChatController::completeMap(decodeJson(candidate->json), std::nullopt, "EURUSD", "user-1");
    const AiIntakeOutcome outcome = AiStrategyIntake::prepare(std::move(map), nullptr, "user-1");
    samples.push_back(ms(Clock::now() - start));
    // Holds the number of reason entries in the last strategy made, reported as "reasons"; it
    // stays 0 if no round yields a strategy.
    if (outcome.strategy) conditions = outcome.strategy->strategyReasonStringAndCompositeList().entries().size();
    benchmark::DoNotOptimize(conditions);
  }
  state.counters["reply_kb"] = static_cast<double>(reply.size()) / 1024.0;
  state.counters["reasons"] = static_cast<double>(conditions);
  report(state, samples, 0.99);
}
BENCHMARK(BM_LargeReplyToStrategy)->Unit(benchmark::kMillisecond)->Iterations(200);

// Member order matters: keys is built from secrets, and chat's callbacks point at loop and at this
// object, so chat is declared last and released first. The captured this also means the object
// must stay where it was built.
struct Conversation {
  ManualEventLoop loop;
  MemoryCredentialStore secrets;
  UserAiKeys keys{secrets, [] { return std::optional<std::string>("ann"); }};
  std::shared_ptr<AiChatController> chat;

  Conversation() {
    keys.save(AiProviderType::openai, "sk-proj-0123456789abcdef");
    AiChatDeps deps;
    deps.loop = &loop;
    // Calls done before returning, so no network wait enters the figures.
    deps.sendChat = [](const auto&, const auto&, const auto&, const auto&, const auto&, Completion<Json> done) {
      done(Outcome<Json>::success(Json{{"text", "A measured answer about entries, exits and the stop that goes with them; "
                                                "it runs over a few lines so that rows differ in height."}}));
    };
    deps.save = [](const StrategyByMarket& s, bool, Completion<StrategyByMarket> done) { done(Outcome<StrategyByMarket>::success(s)); };
    deps.userId = [] { return std::optional<std::string>("ann"); };
    deps.keys = [this] { return AiKeysView{keys.allKeys(), keys.activeProvider()}; };
    deps.language = [] { return Language::en; };
    chat = std::make_shared<AiChatController>(std::move(deps));
    for (int i = 0; i < 250; ++i) chat->sendMessage("Question number " + std::to_string(i) + " about the EMA filter", "gpt-4o");
  }
  // The screen shares ownership of chat but gets a bare pointer to keys, so the Conversation must
  // outlive the screen.
  AiCopilotDeps deps() {
    AiCopilotDeps d;
    d.chat = chat;
    d.keys = &keys;
    return d;
  }
};

// The conversation is built once, untimed, while every round opens a new screen. That screen is
// destroyed after its sample has been taken.
void BM_ConversationOpen(benchmark::State& state) {
  Conversation c;
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    AiCopilotScreen screen(c.deps());
    screen.applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
    screen.resize(1440, 900);
    screen.show();
    // Delivers the events that show queued; the repaint after it paints at once, so a paint of the
    // screen falls inside the sample.
    QApplication::processEvents();
    screen.repaint();
    samples.push_back(ms(Clock::now() - start));
  }
  report(state, samples, 0.95);
}
BENCHMARK(BM_ConversationOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ConversationWheelStep(benchmark::State& state) {
  Conversation c;
  AiCopilotScreen screen(c.deps());
  screen.applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  screen.resize(1440, 900);
  screen.show();
  QApplication::processEvents();
  auto* list = screen.findChild<QListView*>(QStringLiteral("aiConversation"));
  auto* viewport = list->viewport();
  std::vector<double> samples;
  int direction = 1;
  for (auto _ : state) {
    const QScrollBar* bar = list->verticalScrollBar();
    // Turns round at either end, because a step against the stop would scroll nothing and look
    // cheap. A positive delta scrolls up, hence -1 at the top.
    if (bar->value() <= bar->minimum()) direction = -1;
    if (bar->value() >= bar->maximum()) direction = 1;
    const auto start = Clock::now();
    // 120 is Qt's angle delta for one notch of an ordinary wheel; the pixel delta is left null.
    QWheelEvent wheel(QPointF(200, 200), viewport->mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, 120 * direction),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent runs the handler before it returns and repaint does not queue, so both costs fall
    // between the two clock readings.
    QApplication::sendEvent(viewport, &wheel);
    viewport->repaint();
    samples.push_back(ms(Clock::now() - start));
  }
  report(state, samples, 0.95);
}
BENCHMARK(BM_ConversationWheelStep)->Unit(benchmark::kMillisecond)->Iterations(400);

// The list grows while it is measured: 50 rounds take it from 500 messages to 600.
void BM_ConversationAppend(benchmark::State& state) {
  Conversation c;
  AiCopilotScreen screen(c.deps());
  screen.applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  screen.resize(1440, 900);
  screen.show();
  QApplication::processEvents();
  auto* list = screen.findChild<QListView*>(QStringLiteral("aiConversation"));
  std::vector<double> samples;
  int i = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    // A question and its answer: two messages, each a refresh of the list and a paint.
    c.chat->sendMessage("One more question " + std::to_string(i++), "gpt-4o");
    list->viewport()->repaint();
    // Halved to give a cost per message, so the max counter is the mean of the slowest pair.
    samples.push_back(ms(Clock::now() - start) / 2.0);
  }
  report(state, samples, 0.95);
}
BENCHMARK(BM_ConversationAppend)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace zedevid

int main(int argc, char** argv) {
  // Has to come before QApplication is built, which is when Qt picks its platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Removes the arguments Qt knows from argc and argv, and the benchmark library reads what is
  // left.
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
