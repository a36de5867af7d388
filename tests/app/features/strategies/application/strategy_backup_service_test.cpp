// The backup service over an in-memory own store: export reads in full and falls back to the given
// strategy, failures answer false, and the import's naming, overwrite, lock and failure rules.

#include "app/features/strategies/application/strategy_backup_service.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "app/features/strategies/application/import_strategy_controller.h"
#include "app/features/strategies/application/strategy_library_providers.h"
#include "app/core/state/core_providers.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/json.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace backup_service_test {

// Each method calls its callback before it returns, so a test can read the outcome right after the
// call. The containers are independent: an id in rows is not found by a full read unless it is
// also in full, and an accepted write goes to written without changing rows.
class MemoryStore final : public StrategyBackupStore {
 public:
  std::vector<StrategyByMarket> rows;
  std::map<std::string, StrategyByMarket> full;
  std::set<std::string> locked;
  // Takes precedence over locked: while it is set, the check answers with a failure and the set of
  // ids is not consulted.
  bool lockCheckFails = false;
  bool readFails = false;
  // Matched by name and not by id, since a strategy imported as new reaches the store under a
  // generated id that the test did not choose.
  std::set<std::string> refusedNames;
  // Accepted writes in call order; a refused one leaves no entry, so the size is also the number
  // of successful saves.
  std::vector<StrategyByMarket> written;

  void getFullStrategyByMarket(const std::string& id, std::function<void(Outcome<std::optional<StrategyByMarket>>)> done) override {
    // An unknown id is a success that holds no strategy, not a failure. The export test uses this
    // to reach the fallback to the given strategy.
    const auto found = full.find(id);
    done(Outcome<std::optional<StrategyByMarket>>::success(found == full.end() ? std::nullopt
                                                                              : std::optional<StrategyByMarket>(found->second)));
  }
  void getMyStrategies(std::function<void(Outcome<std::vector<StrategyByMarket>>)> done) override {
    if (readFails) return done(Outcome<std::vector<StrategyByMarket>>::failure(std::make_exception_ptr(UnavailableException())));
    done(Outcome<std::vector<StrategyByMarket>>::success(rows));
  }
  void isStrategyLocked(const std::string& id, std::function<void(Outcome<bool>)> done) override {
    if (lockCheckFails) return done(Outcome<bool>::failure(std::make_exception_ptr(UnavailableException())));
    done(Outcome<bool>::success(locked.count(id) > 0));
  }
  void createStrategyByMarket(const StrategyByMarket& s, std::function<void(std::exception_ptr)> done) override {
    // The callback takes an exception pointer, where null means saved. The refusal returns before
    // push_back, so it concerns this one strategy and later ones can still be written.
    if (refusedNames.count(s.name()) > 0) return done(std::make_exception_ptr(PermissionException()));
    written.push_back(s);
    done(nullptr);
  }
};

// The owner is "someone" on purpose: an import run for "me" can then be seen to replace the user
// id.
StrategyByMarket named(const std::string& id, const std::string& name) {
  StrategyByMarketChanges changes;
  changes.name = name;
  return StrategyByMarket::createDefault(id, "someone").copyWith(changes);
}

// The loop and the store must be declared before the service, because members are built in
// declaration order and the service's constructor takes both. The lambdas hold this, so a fixture
// has to stay where it was built.
struct Fixture {
  // A fixed clock makes the file names predictable: this moment appears as 20260304_050607 in a
  // full backup and as 20260304_0506 in a single export.
  ManualEventLoop loop{DateTime::utc(2026, 3, 4, 5, 6, 7)};
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  std::vector<std::pair<std::string, std::string>> saved;
  bool cancel = false;
  bool saveThrows = false;
  int ids = 0;
  StrategyBackupService service{store,
                                StrategyFileDialogs{[this](const std::string& name, const std::string& bytes) {
                                                      // Tested before cancel, so throwing wins when both
                                                      // are set. The last export depends on that, as
                                                      // cancel is still true there.
                                                      if (saveThrows) throw std::runtime_error("disk full");
                                                      if (cancel) return false;
                                                      saved.emplace_back(name, bytes);
                                                      return true;
                                                    },
                                                    [] { return std::optional<PickedStrategyFile>(); }},
                                loop, [this] { return "id-" + std::to_string(++ids); }};

  // Works without turning the loop: the store answers inside each call, so the result has arrived
  // by the time executeImport returns. The import always runs for the user "me".
  StrategyImportResult import(StrategyImportConflictMode mode, std::vector<StrategyByMarket> strategies) {
    std::optional<Outcome<StrategyImportResult>> out;
    service.executeImport("me", mode, std::move(strategies), [&](Outcome<StrategyImportResult> r) { out = std::move(r); });
    EXPECT_TRUE(out.has_value());
    return out->value();
  }
};

TEST(StrategyBackupService, ExportReadsInFullAndFallsBackToTheGivenStrategy) {
  Fixture f;
  ReasonCompositeMap reasons;
  // One reason with one condition is the mark that tells the stored copy of "a" from the one
  // passed to the export, which has no reasons.
  reasons.set(ReasonString::newOne(ReasonCategory::buy, "r1"), {CompositeConditionString::newOne("c1")});
  StrategyByMarketChanges withReasons;
  withReasons.strategyReasonStringAndLogicalList = reasons;
  f.store->full.emplace("a", named("a", "Alpha").copyWith(withReasons));
  bool answer = false;
  // "a" is in the full store and "gone" is not, so this one call covers both the full read and the
  // fallback.
  f.service.exportAllStrategies({named("a", "Alpha"), named("gone", "Gone")}, [&](bool ok) { answer = ok; });
  EXPECT_TRUE(answer);
  ASSERT_EQ(f.saved.size(), 1u);
  EXPECT_EQ(f.saved[0].first, "zedevid_backup_20260304_050607.json");
  // The saved bytes go back through the import's own parser, so the check covers the whole round
  // trip, including the integrity data that the export wrote.
  const auto preview = StrategyBackupService::parseAndValidateJson(f.saved[0].second, f.saved[0].first);
  EXPECT_EQ(preview.integrityStatus, StrategyIntegrityStatus::verified);
  ASSERT_EQ(preview.strategies.size(), 2u);
  EXPECT_EQ(preview.strategies[0].strategyReasonStringAndCompositeList().size(), 1u) << "the full read";
  EXPECT_EQ(preview.strategies[1].name(), "Gone") << "written as given";

  f.service.exportSingleStrategy(named("b", "Trend Follow (EU)"), [&](bool ok) { answer = ok; });
  EXPECT_TRUE(answer);
  // The name is lower-cased and each space or bracket becomes one underscore: " (" gives two, and
  // ")" gives one, followed by the separator before the date. The time stops at the minute here,
  // unlike in the full backup.
  EXPECT_EQ(f.saved.back().first, "strategy_trend_follow__eu__20260304_0506.json");
  EXPECT_EQ(decodeJson(f.saved.back().second)["type"], "single_strategy");

  f.cancel = true;
  f.service.exportSingleStrategy(named("b", "B"), [&](bool ok) { answer = ok; });
  EXPECT_FALSE(answer) << "cancelled";
  f.saveThrows = true;
  // The cancelled export left false behind. Without this reset the next check would pass even if
  // the callback were not called.
  answer = true;
  f.service.exportAllStrategies({named("b", "B")}, [&](bool ok) { answer = ok; });
  EXPECT_FALSE(answer) << "a failing dialog";
}

TEST(StrategyBackupService, ImportAsNewNamesAndIds) {
  Fixture f;
  // The own name differs from the imported "Alpha" only in case, so the suffix in the result shows
  // that names are compared without regard to case.
  f.store->rows = {named("own-1", "alpha")};
  // The four cases are a clash with an own strategy, a free name, a clash inside the file, and a
  // name made of markup alone, which leaves nothing and gets the default name.
  const auto result = f.import(StrategyImportConflictMode::createAsNew,
                               {named("x", "Alpha"), named("y", "Beta"), named("z", "Beta"), named("w", "<i></i>")});
  EXPECT_EQ(result.importedCount, 4);
  EXPECT_EQ(result.failedCount, 0);
  ASSERT_EQ(f.store->written.size(), 4u);
  EXPECT_EQ(f.store->written[0].name(), "Alpha (Imported)");
  EXPECT_EQ(f.store->written[1].name(), "Beta");
  EXPECT_EQ(f.store->written[2].name(), "Beta (Imported)") << "a name saved earlier in the same file is taken";
  EXPECT_EQ(f.store->written[3].name(), "Imported Strategy");
  for (const auto& s : f.store->written) {
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    // It shows that the ids come from the generator and not from the file.
    EXPECT_EQ(s.id().rfind("id-", 0), 0u) << s.id();
    EXPECT_EQ(s.userId(), "me");
  }
}

TEST(StrategyBackupService, OverwriteOnlyTheUsersOwnUnlockedIds) {
  Fixture f;
  f.store->rows = {named("own-1", "Mine"), named("own-2", "Busy"), named("own-3", "Other")};
  f.store->locked = {"own-2"};
  // The order matters: "own-1" is saved as "Mine v2" first, which makes that name taken when
  // "foreign" arrives with the same one. "own-2" is locked and becomes the single failure, while
  // the entries around it still go through.
  const auto result = f.import(StrategyImportConflictMode::overwrite,
                               {named("own-1", "Mine v2"), named("own-2", "Busy v2"), named("foreign", "Mine v2")});
  EXPECT_EQ(result.importedCount, 2);
  EXPECT_EQ(result.failedCount, 1);
  EXPECT_EQ(result.messages,
            std::vector<std::string>{"Strategy \"Busy v2\" is currently active on a VPS runner and cannot be overwritten."});
  ASSERT_EQ(f.store->written.size(), 2u);
  EXPECT_EQ(f.store->written[0].id(), "own-1");
  EXPECT_EQ(f.store->written[0].name(), "Mine v2");
  EXPECT_NE(f.store->written[1].id(), "foreign") << "another user's id is imported as new";
  EXPECT_EQ(f.store->written[1].name(), "Mine v2 (Imported)");

  Fixture failing;
  failing.store->rows = {named("own-1", "Mine")};
  // Here "own-1" is not in the locked set, so the refusal can come only from the failing check.
  failing.store->lockCheckFails = true;
  const auto refused = failing.import(StrategyImportConflictMode::overwrite, {named("own-1", "Mine")});
  EXPECT_EQ(refused.importedCount, 0) << "a lock check that fails refuses the write";
  ASSERT_EQ(refused.messages.size(), 1u);
  // Only the start is compared, which ties the message to the strategy's name and leaves the
  // error's wording open.
  EXPECT_EQ(refused.messages[0].rfind("Error saving \"Mine\": ", 0), 0u) << refused.messages[0];
}

TEST(StrategyBackupService, FailuresOfOneStrategyAreCountedAndTheFirstReadFailsTheImport) {
  Fixture f;
  f.store->refusedNames = {"Bad"};
  const auto result = f.import(StrategyImportConflictMode::createAsNew, {named("a", "Bad"), named("b", "Good")});
  EXPECT_EQ(result.importedCount, 1);
  EXPECT_EQ(result.messages, std::vector<std::string>{"Error saving \"Bad\": PermissionException"});

  // The dialog's state around an import that fails as a whole, and the mode fixed while it runs.
  f.store->readFails = true;
  // The service belongs to the fixture, so the shared pointer gets a deleter that does nothing.
  // The container is declared after the fixture and is therefore destroyed before it.
  ProviderContainer container({strategyBackupServiceProvider.overrideWith([&f](Ref&) {
    return std::shared_ptr<StrategyBackupService>(&f.service, [](StrategyBackupService*) {});
  })});
  auto listening = container.listen(importStrategyControllerProvider, [](const ImportDialogState*, const ImportDialogState&) {});
  auto& controller = container.notifier(importStrategyControllerProvider);
  // The outer optional tells whether the callback ran and the inner one whether there is a result.
  // A failed import sets the outer and leaves the inner empty.
  std::optional<std::optional<StrategyImportResult>> answer;
  controller.executeImport("me", StrategyImportPreview{}, [&](std::optional<StrategyImportResult> r) { answer = r; });
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->has_value());
  EXPECT_FALSE(controller.state().isImporting);
  EXPECT_EQ(controller.state().executionError, std::optional<std::string>("UnavailableException"));
  f.store->readFails = false;
  f.store->rows.clear();
  controller.setConflictMode(StrategyImportConflictMode::overwrite);
  EXPECT_EQ(controller.state().conflictMode, StrategyImportConflictMode::overwrite);
  // The preview holds no strategies, so nothing is written, yet the run still ends with a result.
  // It uses the same controller as the failed run, which is what makes the cleared error text
  // meaningful.
  controller.executeImport("me", StrategyImportPreview{}, [&](std::optional<StrategyImportResult> r) { answer = r; });
  EXPECT_FALSE(controller.state().executionError.has_value()) << "a new start clears the text";
  EXPECT_TRUE(answer->has_value());
}

}  // namespace backup_service_test
}  // namespace zedevid
