/*
 * Turns calls about strategies into gateway requests, and the replies into strategy objects or
 * failures. Strategy reads pass each raw row through `readStrategyRow`, which puts nested reasons
 * and conditions in order before parsing. Saves, column updates and deletes send their request
 * from the callback of `checkStrategyUnlocked`, while publishing goes straight to the gateway.
 * Longer jobs are chained callbacks: duplicating is a full read followed by a create, and an
 * ancestor walk sends one read per level. Several callbacks capture `this`, so the repository must
 * outlive its pending requests.
 */
#include "app/features/strategies/data/strategy_repository.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include "domain/core/exceptions/app_exception.h"
#include "domain/logging/app_log.h"
#include "domain/validation/strategy_similarity_service.h"

namespace zedevid {
namespace {
constexpr const char* kStrategyRepositoryTag = "MyStrategyRepository";

// The gateway calls need a row reader. Writes pass this one because they only ask whether a row
// came back; the stream and the popularity call pass it so that they can parse raw rows inside
// their own try blocks.
Json strategyRowIdentity(const Json& row) { return row; }
// Nested rows come in no defined order: sorted as saved (position, then creation) before reading.
void sortSavedRows(Json& rows) {
  if (!rows.is_array()) return;
  // The key is (not placed, position, created_at, id). False sorts before true, so rows with a
  // numeric position come first: positions 2, null, 1 end up as 1, 2, null. Unplaced rows share
  // 0.0, which leaves their order to `created_at`, compared as text, and then to `id`.
  auto key = [](const Json& row) {
    const Json* position = row.is_object() && row.contains("position") ? &row["position"] : nullptr;
    const bool placed = position && position->is_number();
    return std::make_tuple(!placed, placed ? position->get<double>() : 0.0,
                           row.is_object() ? row.value("created_at", std::string()) : std::string(),
                           row.is_object() ? row.value("id", std::string()) : std::string());
  };
  // Stable, so rows that tie on the whole key keep the order in which they arrived.
  std::stable_sort(rows.begin(), rows.end(), [&](const Json& a, const Json& b) { return key(a) < key(b); });
}

// A row without embedded reasons is parsed as it came. Otherwise the sorting is done on a copy,
// since the input is const, and it must be finished before `fromMap` turns the lists into the
// strategy's reason map.
StrategyByMarket readStrategyRow(const Json& row) {
  if (!row.is_object() || !row.contains("strategy_reasons")) return StrategyByMarket::fromMap(row);
  Json sorted = row;
  Json& reasons = sorted["strategy_reasons"];
  sortSavedRows(reasons);
  if (reasons.is_array()) {
    for (auto& reason : reasons) {
      // The conditions are sorted within their own reason; a reason without the key is left alone,
      // so no empty list is added to it.
      if (reason.is_object() && reason.contains("composite_conditions")) sortSavedRows(reason["composite_conditions"]);
    }
  }
  return StrategyByMarket::fromMap(sorted);
}

// Lets a callback report an error and leave in one return statement. `done` is taken by const
// reference because the callbacks hold it as a const capture.
template <typename T>
void strategyFail(const Completion<T>& done, std::exception_ptr error) {
  done(Outcome<T>::failure(std::move(error)));
}

SupabaseQuery strategyEqualTo(const std::string& column, const std::string& value) {
  return SupabaseQuery().withFilter(QueryFilter(column, FilterType::equals, value));
}
}  // namespace

// The reason repository shares the gateway and gets its own copy of the id source. The gateway is
// held by reference and must outlive this object.
StrategyByMarketRepository::StrategyByMarketRepository(SupabaseService& gateway, IdSource ids)
    : gateway_(gateway), ids_(ids), reasons_(gateway, ids) {}

std::optional<std::string> StrategyByMarketRepository::currentUserId() const {
  const auto user = gateway_.repository().currentUser();
  if (!user) return std::nullopt;
  return user->id;
}

StreamSubscription StrategyByMarketRepository::getMyStrategiesStream(
    const std::string& userId, std::function<void(std::vector<StrategyByMarket>)> onData,
    std::function<void(std::exception_ptr)> onError) {
  return gateway_.stream<Json>(
      strategyRowIdentity, "strategies", {"id"}, strategyEqualTo("author_id", userId),
      [onData = std::move(onData)](std::vector<Json> rows) {
        std::vector<StrategyByMarket> strategies;
        strategies.reserve(rows.size());
        for (const auto& row : rows) {
          // The try block sits inside the loop so that one unreadable row costs only itself: of
          // three rows with a bad second one, `onData` still gets the first and the third. If no
          // row can be read, it gets an empty list.
          try {
            strategies.push_back(readStrategyRow(row));
          } catch (const std::exception& e) {
            AppLog::w("Skipping a strategy row that cannot be read", kStrategyRepositoryTag, e.what());
          }
        }
        onData(std::move(strategies));
      },
      std::move(onError));
}

void StrategyByMarketRepository::getMyStrategies(Completion<std::vector<StrategyByMarket>> done) {
  const auto user = currentUserId();
  if (!user) return done(Outcome<std::vector<StrategyByMarket>>::success({}));
  gateway_.select<StrategyByMarket>(readStrategyRow, "strategies", kStrategyFullColumns, strategyEqualTo("author_id", *user),
                                    std::move(done));
}

void StrategyByMarketRepository::getStrategyByMarket(const std::string& strategyId,
                                                     Completion<std::optional<StrategyByMarket>> done) {
  gateway_.select<StrategyByMarket>(readStrategyRow, SupabasePaths::strategyByMarket(strategyId), kStrategyFullColumns,
                                    std::nullopt, [done = std::move(done)](Outcome<std::vector<StrategyByMarket>> rows) {
                                      if (!rows) return strategyFail(done, rows.error());
                                      std::optional<StrategyByMarket> first;
                                      // No matching row is a success holding `nullopt`, not a
                                      // failure. `duplicateStrategy` and `walkAncestors` rely on
                                      // telling the two apart or treating them alike as they need.
                                      if (!rows.value().empty()) first = rows.value().front();
                                      done(Outcome<std::optional<StrategyByMarket>>::success(std::move(first)));
                                    });
}

// Works in up to three steps: read the row, obtain the reason map, then bring the indicator
// settings in line with it. `complete` holds the last step, so it runs the same way whether the
// reasons came with the row or from a second read.
void StrategyByMarketRepository::getFullStrategyByMarket(const std::string& strategyId,
                                                         Completion<std::optional<StrategyByMarket>> done) {
  using Answer = Outcome<std::optional<StrategyByMarket>>;
  // The parsed strategy no longer shows whether its row had a `strategy_reasons` key, so the
  // reader notes that beside it. This separates a strategy with no reasons, which needs no second
  // read, from a row that did not embed them.
  struct Read {
    StrategyByMarket strategy;
    bool withReasons = false;
  };
  auto read = [](const Json& row) {
    return Read{readStrategyRow(row), row.is_object() && row.contains("strategy_reasons")};
  };
  gateway_.select<Read>(read, SupabasePaths::strategyByMarket(strategyId), kStrategyFullColumns, std::nullopt,
                        [this, strategyId, done = std::move(done)](Outcome<std::vector<Read>> rows) {
    if (!rows) return strategyFail(done, rows.error());
    if (rows.value().empty()) return done(Answer::success(std::nullopt));
    // Copied out because `rows` ends with this callback, while `complete` may run after a further
    // request.
    const StrategyByMarket stored = rows.value().front().strategy;
    auto complete = [this, strategyId, stored, done](Outcome<ReasonCompositeMap> reasons) {
          if (!reasons) return strategyFail(done, reasons.error());
          StrategyByMarketChanges withReasons;
          withReasons.strategyReasonStringAndLogicalList = std::move(reasons).value();
          const StrategyByMarket full = stored.copyWith(withReasons);
          auto synchronized = full.getSynchronizedIndicatorSettings();
          // Settings that already match end the call here, so an ordinary read causes no write.
          if (indicatorSettingsInSync(full.indicatorSettings(), synchronized)) return done(Answer::success(full));
          StrategyByMarketChanges withSettings;
          withSettings.indicatorSettings = synchronized;
          const StrategyByMarket answer = full.copyWith(withSettings);
          // Another user's strategy is read with the settings it needs, never written.
          if (currentUserId() != full.userId()) return done(Answer::success(answer));
          // This update passes the lock check like other column updates, so it is refused while
          // the strategy is locked. The caller waits for the write to end but gets `answer` either
          // way: the read has succeeded, and the synchronised settings are computed again at the
          // next full read.
          updateStrategyByMarketByField(strategyId, {"indicator_settings", indicatorSettingsColumn(synchronized)},
                                        [answer, done](std::exception_ptr error) {
                                          if (error) {
                                            AppLog::e("Error updating synchronized indicator settings", kStrategyRepositoryTag,
                                                      errorText(error));
                                          }
                                          done(Answer::success(answer));
                                        });
    };
    // The row carries its reasons and their conditions in saved order; only a server that does not
    // embed them is asked again.
    if (rows.value().front().withReasons) {
      return complete(Outcome<ReasonCompositeMap>::success(stored.strategyReasonStringAndCompositeList()));
    }
    reasons_.getReasonStringWithCompositeConditionStringMap(strategyId, std::move(complete));
  });
}

void StrategyByMarketRepository::createStrategyByMarket(const StrategyByMarket& strategy,
                                                        Completion<StrategyByMarket> done) {
  // Only the fields set here are meant to change. An id or author that the strategy already has
  // stays, which is how saving an existing strategy keeps addressing its row.
  StrategyByMarketChanges identityChanges;
  // An id before the first attempt, so that a repeated save addresses the same row.
  if (strategy.id().empty()) identityChanges.id = ids_();
  // The backend makes the signed-in user the author of a new row; the map names them too.
  if (strategy.userId().empty()) identityChanges.userId = currentUserId().value_or("");
  const StrategyByMarket withId = strategy.copyWith(identityChanges);
  StrategyByMarketChanges hashed;
  // The hash is computed anew at each save, from the strategy about to be stored, and a hash the
  // caller passed in is replaced. It travels in the same transaction as the reasons.
  hashed.structuralHash = StrategySimilarityService::computeStructuralHash(withId);
  const StrategyByMarket toStore = withId.copyWith(hashed);
  // Built once and shared by the request and the reply. `reasons` is what is sent and `stored` is
  // what the caller gets back; building the payload a second time could draw other ids from
  // `ids_`, and the answer would then name rows that were not saved.
  auto payload = std::make_shared<ReasonsPayload>(reasonsPayload(toStore.strategyReasonStringAndCompositeList(), ids_));
  checkStrategyUnlocked(gateway_, toStore.id(), kStrategyRepositoryTag, [this, toStore, payload, done = std::move(done)](std::exception_ptr locked) {
    if (locked) return strategyFail(done, locked);
    // The content of the reply is not read; success alone means that both parts were stored. The
    // answer is therefore put together from `toStore` and the reason map of the payload.
    gateway_.rpcScalar<Json>(
        "save_strategy_with_reasons", Json{{"p_strategy", strategyWriteMap(toStore)}, {"p_reasons", payload->reasons}},
        [toStore, payload, done](Outcome<Json> result) {
          if (!result) return strategyFail(done, result.error());
          StrategyByMarketChanges stored;
          stored.strategyReasonStringAndLogicalList = payload->stored;
          done(Outcome<StrategyByMarket>::success(toStore.copyWith(stored)));
        });
  });
}

void StrategyByMarketRepository::updateStrategyByMarketByFields(const Json& columns, const std::string& strategyId,
                                                                WriteDone done) {
  // `columns` and `strategyId` are captured by value because the references may be gone when the
  // lock check answers.
  checkStrategyUnlocked(gateway_, strategyId, kStrategyRepositoryTag, [this, columns, strategyId, done = std::move(done)](std::exception_ptr locked) {
    if (locked) return done(locked);
    gateway_.update<Json>(strategyRowIdentity, SupabasePaths::strategyByMarket(strategyId), columns, std::nullopt,
                          [done](Outcome<std::vector<Json>> result) {
                            if (!result) return done(result.error());
                            // An update that matches no row is not an error for the gateway; it
                            // comes back as an empty list. Without this test a write that changed
                            // nothing would be reported as done.
                            if (result.value().empty()) return done(std::make_exception_ptr(PermissionException()));
                            done(nullptr);
                          });
  });
}

void StrategyByMarketRepository::updateStrategyByMarketByField(const std::string& strategyId, const ColumnValue& entry,
                                                               WriteDone done) {
  // The double braces build an object with one member, so the pair ("indicator_settings", x)
  // becomes {"indicator_settings": x}.
  updateStrategyByMarketByFields(Json{{entry.first, entry.second}}, strategyId, std::move(done));
}

// Writing `is_published` through `updateStrategyByMarketByField` instead would add the lock check
// and refuse the change while the strategy is locked.
void StrategyByMarketRepository::setPublished(const std::string& strategyId, bool published, WriteDone done) {
  // Visibility is no change of the strategy's logic: the backend allows it while a runner runs it.
  gateway_.update<Json>(strategyRowIdentity, SupabasePaths::strategyByMarket(strategyId), Json{{"is_published", published}},
                        std::nullopt, [done = std::move(done)](Outcome<std::vector<Json>> result) {
                          if (!result) return done(result.error());
                          if (result.value().empty()) return done(std::make_exception_ptr(PermissionException()));
                          done(nullptr);
                        });
}

void StrategyByMarketRepository::getOwnPublishedIds(Completion<std::set<std::string>> done) {
  const auto user = currentUserId();
  if (!user) return done(Outcome<std::set<std::string>>::success({}));
  // Both filters apply together: the author's rows, and of those the published ones. Only the `id`
  // column is requested, which is all the reader below uses.
  const SupabaseQuery query = strategyEqualTo("author_id", *user).withFilter({"is_published", FilterType::equals, true});
  gateway_.select<std::string>([](const Json& row) { return row.at("id").get<std::string>(); }, "strategies", "id", query,
                               [done = std::move(done)](Outcome<std::vector<std::string>> ids) {
                                 if (!ids) return strategyFail(done, ids.error());
                                 done(Outcome<std::set<std::string>>::success({ids.value().begin(), ids.value().end()}));
                               });
}

void StrategyByMarketRepository::isStrategyLocked(const std::string& strategyId, Completion<bool> done) {
  checkStrategyUnlocked(gateway_, strategyId, kStrategyRepositoryTag, [done = std::move(done)](std::exception_ptr locked) {
    // The check reports a lock and its own failure through the same exception, so both become true
    // here. This callback never receives a failure outcome.
    done(Outcome<bool>::success(locked != nullptr));
  });
}

// As with updates, the request goes out only once the check has passed, and an empty list of
// deleted rows counts as a refusal.
void StrategyByMarketRepository::deleteStrategyByMarket(const std::string& strategyId, WriteDone done) {
  checkStrategyUnlocked(gateway_, strategyId, kStrategyRepositoryTag, [this, strategyId, done = std::move(done)](std::exception_ptr locked) {
    if (locked) return done(locked);
    gateway_.remove<Json>(strategyRowIdentity, SupabasePaths::strategyByMarket(strategyId), std::nullopt,
                          [done](Outcome<std::vector<Json>> result) {
                            if (!result) return done(result.error());
                            if (result.value().empty()) return done(std::make_exception_ptr(PermissionException()));
                            done(nullptr);
                          });
  });
}

void StrategyByMarketRepository::duplicateStrategy(const std::string& strategyId, Completion<StrategyByMarket> done) {
  // The full read is used so that the copy gets the reason map and synchronised settings. For the
  // user's own strategy it may first write those settings back to the source.
  getFullStrategyByMarket(strategyId, [this, done = std::move(done)](Outcome<std::optional<StrategyByMarket>> source) {
    if (!source) return strategyFail(done, source.error());
    if (!source.value()) return strategyFail(done, std::make_exception_ptr(NotFoundException()));
    // The copy is saved like any new strategy, with its own lock check, hash and single
    // transaction. When nobody is signed in, `duplicateOf` receives an empty user id.
    createStrategyByMarket(duplicateOf(*source.value(), currentUserId().value_or(""), ids_), done);
  });
}

void StrategyByMarketRepository::getDescendants(const std::string& strategyId,
                                                Completion<std::vector<StrategyByMarket>> done) {
  // The session only decides whether to ask at all. The filter is on `parent_id`, not on the
  // author, so children made by other users are included when the backend returns them.
  if (!currentUserId()) return done(Outcome<std::vector<StrategyByMarket>>::success({}));
  gateway_.select<StrategyByMarket>(readStrategyRow, "strategies", kStrategyFullColumns, strategyEqualTo("parent_id", strategyId),
                                    std::move(done));
}

void StrategyByMarketRepository::getAncestors(const std::string& strategyId,
                                              Completion<std::vector<StrategyByMarket>> done) {
  getStrategyByMarket(strategyId, [this, done = std::move(done)](Outcome<std::optional<StrategyByMarket>> start) {
    // A failure to read the starting strategy reaches the caller, unlike failures further up the
    // chain. A starting row that does not exist, or has no parent, gives an empty list. The
    // starting strategy itself is not put in the list at this point.
    if (!start) return strategyFail(done, start.error());
    std::optional<std::string> next;
    if (start.value()) next = start.value()->parentId();
    walkAncestors(std::make_shared<std::vector<StrategyByMarket>>(), std::move(next), done);
  });
}

// A parent that cannot be read (gone, private or failing) and a parent met before end the chain
// with what was read so far.
void StrategyByMarketRepository::walkAncestors(std::shared_ptr<std::vector<StrategyByMarket>> found,
                                               std::optional<std::string> next,
                                               Completion<std::vector<StrategyByMarket>> done) {
  // An empty parent id ends the walk just as a missing one does.
  if (!next || next->empty()) return done(Outcome<std::vector<StrategyByMarket>>::success(*found));
  // Each level is requested from the callback of the level before it, so `found` fills in order,
  // nearest parent first. It is shared because it has to live on between these callbacks.
  getStrategyByMarket(*next, [this, found, done = std::move(done)](Outcome<std::optional<StrategyByMarket>> row) {
    if (!row || !row.value()) return done(Outcome<std::vector<StrategyByMarket>>::success(*found));
    const StrategyByMarket& strategy = *row.value();
    found->push_back(strategy);
    const auto& parent = strategy.parentId();
    // Checked before the next request, so a loop in the parent links cannot keep the walk going.
    // With A's parent B, B's parent C and C's parent B, the walk from A collects B and C, sees
    // that B is already there and answers [B, C].
    for (const auto& seen : *found) {
      if (parent && seen.id() == *parent) return done(Outcome<std::vector<StrategyByMarket>>::success(*found));
    }
    walkAncestors(found, parent, done);
  });
}

void StrategyByMarketRepository::getIndicatorPopularity(Completion<std::map<std::string, std::int64_t>> done) {
  using Answer = Outcome<std::map<std::string, std::int64_t>>;
  gateway_.rpc<Json>(strategyRowIdentity, "get_indicator_popularity", Json::object(),
                     [done = std::move(done)](Outcome<std::vector<Json>> rows) {
                       if (!rows) {
                         AppLog::w("Indicator popularity could not be read", kStrategyRepositoryTag, errorText(rows.error()));
                         return done(Answer::success({}));
                       }
                       try {
                         // `readIndicatorPopularity` takes one Json value, so the separate rows
                         // are gathered into an array first. No rows give an empty array.
                         Json list = Json::array();
                         for (const auto& row : rows.value()) list.push_back(row);
                         done(Answer::success(readIndicatorPopularity(list)));
                       } catch (const std::exception& e) {
                         AppLog::w("Indicator popularity could not be read", kStrategyRepositoryTag, e.what());
                         done(Answer::success({}));
                       }
                     });
}

}  // namespace zedevid
