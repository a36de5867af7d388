/*
 * Reads the signed-in user's accounts, deals and runner sessions, each query filtered by the
 * user's id. Without a user the fetches succeed with an empty list and the watch returns an empty
 * subscription. Deals come in pages: fetchDeals() builds the query and readPage() repeats it,
 * collecting rows in a shared DealPages until a short page ends the chain.
 */
#include "app/features/runner/data/account_ledger_repository.h"

#include <memory>

#include "domain/core/json.h"

namespace zedevid {
namespace {

// The state of one fetchDeals() call. Each pending callback shares ownership, so it lives until
// the last page; the gateway is not owned and must outlive the reads.
struct DealPages {
  SupabaseService* gateway = nullptr;
  SupabaseQuery query;
  int pageSize = 0;
  std::vector<AccountDeal> deals;
  Completion<std::vector<AccountDeal>> done;
};

// The deals collected so far give the next offset. With 2300 rows and pages of 1000 it reads
// 0-999, 1000-1999 and 2000-2999, and the 300 rows of the third end it; exactly 2000 rows cost a
// third, empty read. A short page means the end, so pageSize must not exceed what the backend
// returns per read.
void readPage(const std::shared_ptr<DealPages>& pages) {
  const auto first = static_cast<std::int64_t>(pages->deals.size());
  pages->gateway->select<AccountDeal>(
      [](const Json& row) { return AccountDeal::fromRow(row); }, "deal_history", "*",
      pages->query.withRange(first, first + pages->pageSize - 1), [pages](Outcome<std::vector<AccountDeal>> rows) {
        // One failed page fails the whole fetch; the deals already read are not delivered.
        if (!rows) return pages->done(Outcome<std::vector<AccountDeal>>::failure(rows.error()));
        const bool last = static_cast<int>(rows.value().size()) < pages->pageSize;
        auto& page = rows.value();
        pages->deals.insert(pages->deals.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
        if (last) return pages->done(Outcome<std::vector<AccountDeal>>::success(std::move(pages->deals)));
        readPage(pages);
      });
}

}  // namespace

// Without a user, done runs before this function returns.
void AccountLedgerRepository::fetchAccounts(Completion<std::vector<LinkedBrokerAccount>> done) {
  const auto user = currentUserId();
  if (!user) return done(Outcome<std::vector<LinkedBrokerAccount>>::success({}));
  gateway_.select<LinkedBrokerAccount>([](const Json& row) { return LinkedBrokerAccount::fromRow(row); },
                                       "broker_accounts", "*",
                                       SupabaseQuery().withFilter({"user_id", FilterType::equals, *user}), std::move(done));
}

void AccountLedgerRepository::fetchDeals(std::optional<DateTime> since, Completion<std::vector<AccountDeal>> done,
                                         int pageSize) {
  const auto user = currentUserId();
  if (!user) return done(Outcome<std::vector<AccountDeal>>::success({}));
  auto pages = std::make_shared<DealPages>();
  pages->gateway = &gateway_;
  // A size of 0 must not get through: no page would ever be shorter, and the reading would not
  // end.
  pages->pageSize = pageSize > 0 ? pageSize : kPageSize;
  pages->done = std::move(done);
  // The id breaks ties so that pages neither repeat nor skip a row.
  auto query = SupabaseQuery()
                   .withFilter({"user_id", FilterType::equals, *user})
                   .withOrder({"opened_at", false})
                   .withOrder({"id", true});
  // Either time is enough: a deal opened on Monday and closed on Wednesday belongs to a window
  // that starts on Tuesday.
  if (since) {
    const std::string at = since->toUtc().toIso8601String();
    query = query.withFilter({"", FilterType::or_, "opened_at.gte." + at + ",closed_at.gte." + at});
  }
  pages->query = std::move(query);
  readPage(pages);
}

void AccountLedgerRepository::fetchSessions(Completion<std::vector<RunnerSession>> done) {
  const auto user = currentUserId();
  if (!user) return done(Outcome<std::vector<RunnerSession>>::success({}));
  // Taken once, so every row is mapped against the same moment.
  const DateTime now = gateway_.eventLoop().now();
  gateway_.select<RunnerSession>([now](const Json& row) { return RunnerSession::fromMap(row, now); }, "runner_sessions",
                                 SupabaseQuery().withFilter({"user_id", FilterType::equals, *user}), std::move(done));
}

// The rows are discarded: changed is only a signal to fetch again.
StreamSubscription AccountLedgerRepository::watchAccounts(std::function<void()> changed) {
  const auto user = currentUserId();
  if (!user) return {};
  return gateway_.stream<Json>([](const Json& row) { return row; }, "broker_accounts", {"id"},
                               SupabaseQuery().withFilter({"user_id", FilterType::equals, *user}),
                               [changed = std::move(changed)](std::vector<Json>) { changed(); });
}

}  // namespace zedevid
