/*
 * Keeps one user's alerts in memory and mirrors them to a file that other windows may also write.
 * Each edit first takes in the file's current text, because a save replaces the file whole and
 * would otherwise lose what another window added; then it changes the list, saves and emits the
 * new count. seen_ holds the text the list stands for, so a store does not take its own write for
 * a foreign one.
 */
#include "app/features/workspace/application/price_alert_store.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "domain/core/crypto.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr const char* kPriceAlertTag = "MarketAlertController";
}

PriceAlertStore::PriceAlertStore(EventLoop& loop, std::filesystem::path folder) : loop_(loop), folder_(std::move(folder)) {
  watch();
}

PriceAlertStore::~PriceAlertStore() {
  if (watchTimer_ != 0) loop_.cancel(watchTimer_);
}

// Each scheduled run arms the next one. The id is zero while no timer is pending, which is what
// the destructor tests.
void PriceAlertStore::watch() {
  watchTimer_ = loop_.schedule(kWatchEvery, [this] {
    watchTimer_ = 0;
    reloadIfChanged();
    watch();
  });
}

std::optional<std::filesystem::path> PriceAlertStore::file() const {
  if (!user_) return std::nullopt;
  // The user's id is not written into a file name as it is.
  return folder_ / ("price_alerts_" + sha256Hex(*user_).substr(0, 24) + ".json");
}

void PriceAlertStore::setUser(const std::optional<std::string>& userId) {
  if (userId == user_) return;
  user_ = userId;
  seen_.reset();
  load();
}

namespace {

std::optional<std::string> readAll(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Unlike reloadIfChanged, this clears the list first, so a user without a file, or no user at all,
// ends with an empty list and listeners still hear of it.
void PriceAlertStore::load() {
  alerts_.clear();
  seen_.reset();
  if (const auto path = file()) {
    if (auto text = readAll(*path)) {
      alerts_ = priceAlertsFromText(*text);
      seen_ = std::move(*text);
    }
  }
  changes_.emit(static_cast<int>(alerts_.size()));
}

// The file's text is compared, not its time: two writes within the file system's clock step
// carry the same time.
void PriceAlertStore::reloadIfChanged() {
  const auto path = file();
  if (!path) return;
  auto text = readAll(*path);
  if (!text || (seen_ && *seen_ == *text)) return;
  alerts_ = priceAlertsFromText(*text);
  seen_ = std::move(*text);
  changes_.emit(static_cast<int>(alerts_.size()));
}

bool PriceAlertStore::save() {
  const auto path = file();
  if (!path) return false;
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  const std::filesystem::path temporary = path->string() + ".tmp";
  std::string text = priceAlertsText(alerts_);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.good()) {
      AppLog::e("Failed to write the price alerts", kPriceAlertTag);
      return false;
    }
  }
  // The inner block has closed the stream by now, so the temporary file is no longer open when it
  // is moved. seen_ changes only after the rename: a failed save leaves it at the text last read
  // or written.
  std::filesystem::rename(temporary, *path, error);
  if (error) {
    AppLog::e("Failed to replace the price alerts: " + error.message(), kPriceAlertTag);
    return false;
  }
  seen_ = std::move(text);
  return true;
}

std::vector<PriceAlertItem> PriceAlertStore::alertsFor(const std::string& epic) const {
  std::vector<PriceAlertItem> found;
  for (const auto& a : alerts_) {
    if (a.epic == epic) found.push_back(a);
  }
  return found;
}

bool PriceAlertStore::add(const std::string& epic, double targetPrice, AlertTriggerCondition condition,
                          const std::string& note) {
  // Written as !(x > 0) so that NaN is refused too; isfinite is left to stop infinity.
  if (!user_ || !(targetPrice > 0) || !std::isfinite(targetPrice) || epic.empty()) return false;
  reloadIfChanged();
  PriceAlertItem a;
  a.id = uuidV4();
  a.epic = epic;
  a.targetPrice = targetPrice;
  a.condition = condition;
  const auto first = note.find_first_not_of(" \t\r\n");
  // Trims both ends: for two spaces, "dip" and a space, first is 2 and the last kept index 4, so 4
  // - 2 + 1 = 3 characters stay. A blank note becomes empty.
  a.note = first == std::string::npos ? std::string() : note.substr(first, note.find_last_not_of(" \t\r\n") - first + 1);
  alerts_.insert(alerts_.begin(), a);
  save();
  changes_.emit(static_cast<int>(alerts_.size()));
  return true;
}

void PriceAlertStore::remove(const std::string& id) {
  reloadIfChanged();
  std::erase_if(alerts_, [&id](const PriceAlertItem& a) { return a.id == id; });
  save();
  changes_.emit(static_cast<int>(alerts_.size()));
}

std::vector<PriceAlertItem> PriceAlertStore::onCandle(const std::string& epic, double high, double low) {
  std::vector<PriceAlertItem> fired;
  bool any = false;
  // Checks the list in memory first, so a candle that reaches no alert costs no file read.
  for (const auto& a : alerts_) any = any || (a.epic == epic && !a.triggered() && a.reachedBy(high, low));
  if (!any) return fired;
  // Another window may have fired it already.
  reloadIfChanged();
  for (auto& a : alerts_) {
    if (a.epic != epic || a.triggered() || !a.reachedBy(high, low)) continue;
    a.triggeredAt = loop_.now();
    fired.push_back(a);
  }
  if (fired.empty()) return fired;
  save();
  // The callbacks run over copies and after the save, so one that adds or removes alerts does not
  // disturb this loop.
  for (const auto& a : fired) {
    if (fired_) fired_(a);
  }
  changes_.emit(static_cast<int>(alerts_.size()));
  return fired;
}

}  // namespace zedevid
