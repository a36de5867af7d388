/*
 * Chooses a chart feed for one broker and carries strategy commands to runners through database
 * rows. Pausing, resuming or stopping means finding the user's live runner sessions, inserting
 * rows into "runner_commands" and polling them until each is settled or time runs out; a launch
 * only marks the strategy row as running. Each step starts in the callback of the one before.
 * These callbacks copy what they need and hold a pointer to the gateway instead of `this`, so a
 * command under way survives the repository but needs the gateway and its event loop to stay
 * alive.
 */
#include "app/features/market_data/data/market_streaming_repository.h"

#include <algorithm>

#include "app/features/market_data/domain/runner_session.h"
#include "domain/core/enum_traits.h"
#include "domain/logging/app_log.h"
#include "domain/services/backend_exception.h"

namespace zedevid {

namespace {

constexpr std::string_view kRepositoryTag = "MarketStreaming";

// The crypto instruments that other brokers list under the Binance spot pair of the same name.
constexpr const char* kSharedCryptoPairs[] = {"BTCUSDT", "ETHUSDT", "SOLUSDT", "XRPUSDT", "ADAUSDT",
                                              "BNBUSDT", "DOGEUSDT", "LTCUSDT", "DOTUSDT", "AVAXUSDT"};
// Binance and Bybit are absent because they have feeds of their own, chosen before this list is
// consulted.
constexpr SupportedBroker kCryptoBrokers[] = {SupportedBroker::coinbasePro, SupportedBroker::kraken,
                                              SupportedBroker::okx, SupportedBroker::deribit, SupportedBroker::kucoin};

// Rethrowing is the way to look inside an exception pointer. The pointer must not be null.
std::string describeRepositoryError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// Failures reach callers as members of the error family.
std::exception_ptr asAppFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const BackendException& e) {
    // `raise()` throws the converted error, and the handler captures it as a pointer again, so
    // callers receive the type that was thrown.
    try {
      e.toAppException()->raise();
    } catch (...) {
      return std::current_exception();
    }
  } catch (const AppException&) {
    return error;
  } catch (...) {
  }
  // Reached by exceptions of any other origin, which become a general "unavailable".
  return std::make_exception_ptr(UnavailableException());
}

std::string actionName(StrategyControlAction action) {
  switch (action) {
    case StrategyControlAction::resume: return "RESUME";
    case StrategyControlAction::pause: return "PAUSE";
    case StrategyControlAction::stop: return "STOP";
  }
  return "";
}

// Only stop differs: the command column gets "EMERGENCY_STOP" while the payload still says "STOP".
// Pause and resume use the same word in both.
std::string runnerCommand(StrategyControlAction action) {
  return action == StrategyControlAction::stop ? "EMERGENCY_STOP" : actionName(action);
}

// The words stored in the strategy's own row, separate from the command words sent to runners.
std::string statusFor(StrategyControlAction action) {
  switch (action) {
    case StrategyControlAction::resume: return "running";
    case StrategyControlAction::pause: return "paused";
    case StrategyControlAction::stop: return "stopped";
  }
  return "";
}

// The gateway's calls take a reader for each row; this one hands the raw JSON through, since the
// callers look at only a few fields.
Json runnerRow(const Json& row) { return row; }

// The on-line sessions of the user (of one strategy when given).
void onlineSessions(SupabaseService& gateway, const std::string& userId, const std::optional<std::string>& strategyId,
                    std::function<void(Outcome<std::vector<RunnerSession>>)> done) {
  SupabaseQuery query = SupabaseQuery().withFilter({"user_id", FilterType::equals, userId});
  if (strategyId) query = query.withFilter({"strategy_id", FilterType::equals, *strategyId});
  // The callback runs after this function has returned, so it keeps a pointer to the loop for
  // reading the clock then.
  EventLoop* loop = &gateway.eventLoop();
  gateway.select<Json>(runnerRow, "runner_sessions", query, [loop, done](Outcome<std::vector<Json>> rows) {
    if (!rows) return done(Outcome<std::vector<RunnerSession>>::failure(rows.error()));
    // Taken once, when the rows arrive, so that all sessions are judged against the same instant.
    const DateTime now = loop->now();
    std::vector<RunnerSession> online;
    for (const Json& row : rows.value()) {
      // The guard is inside the loop: one unreadable row is logged and skipped, and the remaining
      // sessions still count.
      try {
        RunnerSession session = RunnerSession::fromMap(row, now);
        // A session without a token is dropped even if it is on line, because `controlStrategy`
        // addresses its commands by token.
        if (session.isActuallyOnline(now) && !session.runnerToken.empty()) online.push_back(std::move(session));
      } catch (const std::exception& e) {
        AppLog::w("Skipping unreadable runner session row", kRepositoryTag, e.what());
      }
    }
    done(Outcome<std::vector<RunnerSession>>::success(std::move(online)));
  });
}

// Waits until every command row is executed, failed or timed out, reading the rows 300 ms after the
// previous read answered; marks the unanswered ones "timeout" at the limit.
struct CommandWait {
  SupabaseService* gateway = nullptr;
  std::vector<std::string> ids;
  std::string what;
  RunnerCommandWait settings;
  DateTime startedAt;
  Done done;
  bool finished = false;

  // Lets the first result through and ignores later ones, so `done` is called at most once.
  void finish(std::exception_ptr error) {
    if (finished) return;
    finished = true;
    done(error);
  }
};

// Schedules a single read; the reply handler calls this again if rows are still open, so reads
// never overlap. The shared pointer in the callbacks keeps the state alive between rounds.
void pollCommands(const std::shared_ptr<CommandWait>& wait) {
  EventLoop& loop = wait->gateway->eventLoop();
  loop.schedule(wait->settings.pollPeriod, [wait] {
    if (wait->finished) return;
    EventLoop& loop = wait->gateway->eventLoop();
    // The limit is examined only when a poll is due, so it can be overrun a little. For example,
    // with a limit of 5 s, a period of 300 ms and instant replies, it is noticed at the 17th poll,
    // after 5.1 s.
    if (loop.now().difference(wait->startedAt) >= wait->settings.limit) {
      AppLog::w("Runner did not answer " + wait->what + " within " +
                    std::to_string(wait->settings.limit.count() / 1'000'000) + "s",
                kRepositoryTag);
      // These updates are not waited for. The caller gets its failure right after they are sent,
      // and an update that fails is only logged.
      for (const auto& id : wait->ids) {
        wait->gateway->update<Json>(runnerRow, "runner_commands/" + id, Json{{"status", "timeout"}}, std::nullopt,
                                    [id](Outcome<std::vector<Json>> result) {
                                      if (!result) {
                                        AppLog::w("Failed to update timed out command status: " +
                                                      describeRepositoryError(result.error()),
                                                  kRepositoryTag);
                                      }
                                    });
      }
      wait->finish(std::make_exception_ptr(GeneralException(
          "No runner acknowledged " + wait->what + " within " +
          std::to_string(wait->settings.limit.count() / 1'000'000) + "s")));
      return;
    }
    const auto query = SupabaseQuery().withFilter({"id", FilterType::inList, Json(wait->ids)});
    wait->gateway->select<Json>(runnerRow, "runner_commands", query, [wait](Outcome<std::vector<Json>> rows) {
      if (wait->finished) return;
      // A failed read says nothing about the commands, so it is logged and tried again; the time
      // limit ends a lasting outage.
      if (!rows) {
        AppLog::d("Polling error for " + wait->what + ": " + describeRepositoryError(rows.error()), kRepositoryTag);
        return pollCommands(wait);
      }
      // A failed row counts as settled too, so one failure does not end the wait while others are
      // open. With executed, failed and pending the count is 2 of 3 and polling goes on; when the
      // third is executed the wait ends with the failure. If several fail, the last one read
      // supplies the message.
      std::size_t final = 0;
      std::optional<std::string> failure;
      for (const Json& row : rows.value()) {
        const std::string status = row.value("status", "");
        if (status == "executed") ++final;
        if (status == "failed" || status == "timeout") {
          ++final;
          // The column may be missing or null, and then a text made from the status is used.
          const auto message = row.find("error_message");
          failure = message != row.end() && message->is_string() ? message->get<std::string>()
                                                                  : "The runner reported " + status;
        }
      }
      // Compared with the number of ids, not of rows returned, so a row absent from the reply
      // keeps the wait open.
      if (final < wait->ids.size()) return pollCommands(wait);
      if (failure) {
        wait->finish(std::make_exception_ptr(GeneralException(*failure)));
      } else {
        wait->finish(nullptr);
      }
    });
  });
}

void awaitCommands(SupabaseService& gateway, const std::vector<Json>& inserted, std::string what,
                   RunnerCommandWait settings, Done done) {
  auto wait = std::make_shared<CommandWait>();
  wait->gateway = &gateway;
  for (const Json& row : inserted) {
    // The ids in the insert's reply are the only link to the new rows; a row without a text id
    // cannot be followed and is left out.
    if (row.contains("id") && row["id"].is_string()) wait->ids.push_back(row["id"].get<std::string>());
  }
  wait->what = std::move(what);
  wait->settings = settings;
  // The limit runs from here, after the insert has been answered, so a slow insert does not use it
  // up.
  wait->startedAt = gateway.eventLoop().now();
  wait->done = std::move(done);
  // Without this check the comparison of 0 settled rows with 0 ids would end the wait as a
  // success, although no command is known to exist.
  if (wait->ids.empty()) {
    wait->finish(std::make_exception_ptr(GeneralException("The backend returned no command row")));
    return;
  }
  pollCommands(wait);
}

}  // namespace

// Separators are dropped and letters upper-cased before an exact comparison. For Kraken "btc/usdt"
// gives "BTCUSDT", while "BTC/USD" becomes "BTCUSD", which is not in the list and gives nothing.
std::optional<std::string> binanceFeedSymbolFor(SupportedBroker broker, const std::string& epic) {
  if (std::find(std::begin(kCryptoBrokers), std::end(kCryptoBrokers), broker) == std::end(kCryptoBrokers)) {
    return std::nullopt;
  }
  std::string symbol;
  for (const char c : epic) {
    if (c == '/' || c == '-' || c == '_') continue;
    // The cast matters because `toupper` is undefined for negative values, which a plain `char`
    // can hold.
    symbol.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  for (const char* pair : kSharedCryptoPairs) {
    if (symbol == pair) return symbol;
  }
  return std::nullopt;
}

// The gateway is kept by reference and must outlive the repository and any command still under
// way.
MarketStreamingRepository::MarketStreamingRepository(SupportedBroker broker, bool isDemo, bool readOnly,
                                                     SupabaseService& gateway, DirectFeedContext feeds,
                                                     RunnerCommandWait wait)
    : broker_(broker), isDemo_(isDemo), readOnly_(readOnly), gateway_(gateway), feeds_(std::move(feeds)), wait_(wait) {}

MarketStreamingRepository::~MarketStreamingRepository() = default;

ChartSubscriptionPtr MarketStreamingRepository::subscribeChartConsolidatedCandleData(
    CandleType, const std::string& epic, const std::vector<IndicatorSettings>&, Resolution resolution) {
  // The broker's own feed comes first and gets the epic unchanged; only the borrowed Binance feed
  // gets the cleaned symbol. With neither, the caller still receives a subscription object, not
  // null. The candle type and the indicators play no part in the choice.
  if (broker_ == SupportedBroker::binance) return std::make_shared<BinanceDirectChartSubscription>(epic, resolution, feeds_);
  if (broker_ == SupportedBroker::bybit) return std::make_shared<BybitDirectChartSubscription>(epic, resolution, feeds_);
  if (const auto symbol = binanceFeedSymbolFor(broker_, epic)) {
    return std::make_shared<BinanceDirectChartSubscription>(*symbol, resolution, feeds_);
  }
  return std::make_shared<EmptyChartSubscription>();
}

Subscription MarketStreamingRepository::subscribeTrade(TradeStreamListener listener) {
  // The stream ends before this function returns, so the listener must be ready for `onDone`
  // before it holds the subscription.
  if (listener.onDone) listener.onDone();
  return Subscription();
}

void MarketStreamingRepository::launchStrategyHeadless(CandleType, const std::string&, Resolution,
                                                       const std::string& strategyId, const std::string&, Done done) {
  AppLog::i("Initiating runner strategy session for " + strategyId + "...", kRepositoryTag);
  // A gateway that is not initialised counts as having no user; its repository is not touched in
  // that case.
  const auto user = gateway_.isInitialized() ? gateway_.repository().currentUser() : std::nullopt;
  if (!user) {
    AppLog::w("Failed to update strategy status in Supabase: no signed-in user", kRepositoryTag);
    return done(std::make_exception_ptr(UnauthenticatedException()));
  }
  SupabaseService* gateway = &gateway_;
  // Looks at all of the user's sessions, not those of this strategy: any live runner is enough for
  // a launch.
  onlineSessions(gateway_, user->id, std::nullopt, [gateway, strategyId, done](Outcome<std::vector<RunnerSession>> sessions) {
    if (!sessions) {
      AppLog::w("Failed to update strategy status in Supabase: " + describeRepositoryError(sessions.error()), kRepositoryTag);
      return done(asAppFailure(sessions.error()));
    }
    // Checked before the update, so a strategy is not marked running when no runner is there to
    // take it up.
    if (sessions.value().empty()) {
      AppLog::w("No live runner to start strategy " + strategyId, kRepositoryTag);
      return done(std::make_exception_ptr(GeneralException("No live runner is on line to run the strategy")));
    }
    // No command row is inserted and nothing is polled. Success means that the status was stored,
    // not that a runner has started the strategy.
    gateway->update<Json>(runnerRow, SupabasePaths::strategyByMarket(strategyId), Json{{"status", "running"}},
                          std::nullopt, [strategyId, done](Outcome<std::vector<Json>> result) {
                            if (!result) {
                              AppLog::w("Failed to update strategy status in Supabase: " + describeRepositoryError(result.error()),
                                        kRepositoryTag);
                              return done(asAppFailure(result.error()));
                            }
                            AppLog::i("Strategy " + strategyId + " marked running for Runner engine.", kRepositoryTag);
                            done(nullptr);
                          });
  });
}

void MarketStreamingRepository::controlStrategy(StrategyControlAction action, const std::string& strategyId,
                                                Done done) {
  const std::string name = actionName(action);
  AppLog::i("Dispatching runner control command: " + name + " for " + strategyId, kRepositoryTag);
  // The shared exit for failures: it logs the original error and then passes on the converted one,
  // so the detail stays in the log.
  const auto fail = [done](std::exception_ptr error) {
    AppLog::e("Failed to control strategy in runner mode", kRepositoryTag, describeRepositoryError(error));
    done(asAppFailure(error));
  };
  const auto user = gateway_.isInitialized() ? gateway_.repository().currentUser() : std::nullopt;
  if (!user) return fail(std::make_exception_ptr(UnauthenticatedException()));
  SupabaseService* gateway = &gateway_;
  const RunnerCommandWait settings = wait_;
  const std::string userId = user->id;
  // The status is written before a runner is looked for, so it stands even when the call later
  // fails because no session is found or no answer comes.
  gateway_.update<Json>(
      runnerRow, SupabasePaths::strategyByMarket(strategyId), Json{{"status", statusFor(action)}}, std::nullopt,
      [=](Outcome<std::vector<Json>> updated) {
        if (!updated) return fail(updated.error());
        // Here the strategy filter is given, so only runners holding a session for this strategy
        // receive the command.
        onlineSessions(*gateway, userId, strategyId, [=](Outcome<std::vector<RunnerSession>> sessions) {
          if (!sessions) return fail(sessions.error());
          if (sessions.value().empty()) {
            return fail(std::make_exception_ptr(GeneralException("No live runner runs strategy " + strategyId)));
          }
          const std::string command = runnerCommand(action);
          Json rows = Json::array();
          // One row for each session, addressed by its token. Two runners on the same strategy
          // mean two rows, and `done` reports success only after both are executed.
          for (const auto& session : sessions.value()) {
            rows.push_back(Json{{"user_id", userId},
                                {"strategy_id", strategyId},
                                {"runner_token", session.runnerToken},
                                {"command", command},
                                {"payload", Json{{"action", name}}},
                                {"status", "pending"}});
          }
          gateway->insert<Json>(runnerRow, "runner_commands", rows, [=](Outcome<std::vector<Json>> inserted) {
            if (!inserted) return fail(inserted.error());
            AppLog::i("Runner command " + command + " queued for strategy " + strategyId, kRepositoryTag);
            awaitCommands(*gateway, inserted.value(), command + " for strategy " + strategyId, settings,
                          [fail, done](std::exception_ptr error) {
                            if (error) return fail(error);
                            done(nullptr);
                          });
          });
        });
      });
}

void MarketStreamingRepository::setTradingExecutionDisabled(bool disabled, Done done) {
  // For a read-only broker the request is dropped with a warning and reported as a success.
  if (readOnly_) {
    AppLog::w("Cannot toggle trading execution for keyless broker " + std::string(enumName(broker_)), kRepositoryTag);
    return done(nullptr);
  }
  const auto fail = [done](std::exception_ptr error) {
    AppLog::w("Failed to insert runner_command for execution toggle: " + describeRepositoryError(error), kRepositoryTag);
    done(asAppFailure(error));
  };
  const auto user = gateway_.isInitialized() ? gateway_.repository().currentUser() : std::nullopt;
  if (!user) return fail(std::make_exception_ptr(UnauthenticatedException()));
  SupabaseService* gateway = &gateway_;
  const RunnerCommandWait settings = wait_;
  const std::string userId = user->id;
  const std::string command = disabled ? "PAUSE" : "RESUME";
  // A single row addressed to "all" instead of one per session, so one settled row ends the wait.
  // The broker and the demo flag travel in the payload.
  const Json row{{"user_id", userId},
                 {"runner_token", "all"},
                 {"command", command},
                 {"payload", Json{{"broker", std::string(enumName(broker_))}, {"is_demo", isDemo_}}},
                 {"status", "pending"}};
  // The sessions are used only to learn whether a runner is on line; their tokens are not needed.
  // Without one the row is not inserted, and the caller hears at once instead of waiting for the
  // limit.
  onlineSessions(gateway_, userId, std::nullopt, [=](Outcome<std::vector<RunnerSession>> sessions) {
    if (!sessions) return fail(sessions.error());
    if (sessions.value().empty()) {
      return fail(std::make_exception_ptr(GeneralException("No live runner is on line to " +
                                                           std::string(disabled ? "pause" : "resume"))));
    }
    gateway->insert<Json>(runnerRow, "runner_commands", row, [=](Outcome<std::vector<Json>> inserted) {
      if (!inserted) return fail(inserted.error());
      AppLog::i("Trading execution command queued to Runner via Supabase: " + command, kRepositoryTag);
      awaitCommands(*gateway, inserted.value(), command + " of all runners", settings, [fail, done](std::exception_ptr error) {
        if (error) return fail(error);
        done(nullptr);
      });
    });
  });
}

}  // namespace zedevid
