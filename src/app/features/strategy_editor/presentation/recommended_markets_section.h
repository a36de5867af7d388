#pragma once

// The markets a strategy is meant to run on, as chips (the first is its primary market), with a
// broker choice that only scopes the search, and a search field that opens the window's market
// search. Each change is written at once through `StrategyPropertiesController`, outside the
// form's autosave; the chips show the stored list, so a refused write leaves them as they were.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"
#include "domain/models/broker/supported_broker.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace zedevid {

// Opens the market search for `broker` seeded with `seed`; `picked` gets the chosen market's epic
// and instrument name.
using MarketPicker = std::function<void(QWidget* host, SupportedBroker broker, const std::string& seed,
                                        std::function<void(const std::string& epic, const std::string& name)> picked)>;

class RecommendedMarketsSection : public QWidget {
 public:
  RecommendedMarketsSection(ProviderContainer& container, MarketPicker picker,
                            std::function<void(const std::string&, bool)> showMessage, QWidget* parent = nullptr);

  // The stored record: its list redraws the chips; the first record picks the broker.
  void showStrategy(const std::string& strategyId, const std::vector<std::string>& markets,
                    std::optional<SupportedBroker> storedBroker);
  void setLanguage(Language language);
  void setLocked(bool locked);
  // As a pick from the search: an epic already listed (exactly) writes nothing.
  void addMarket(const std::string& epic, const std::string& label);
  void removeMarket(const std::string& epic);
  SupportedBroker selectedBroker() const { return broker_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void openSearch();
  void render();

  ProviderContainer& container_;
  MarketPicker picker_;
  std::function<void(const std::string&, bool)> showMessage_;
  std::string strategyId_;
  std::vector<std::string> markets_;
  SupportedBroker broker_ = SupportedBroker::igGroup;
  bool brokerChosen_ = false;
  Language language_ = Language::en;
  bool locked_ = false;
  QLabel* title_;
  QLabel* description_;
  QWidget* chips_;
  QHBoxLayout* chipRow_;
  QWidget* addRow_;
  QComboBox* brokers_;
  QLineEdit* search_;
};

}  // namespace zedevid
