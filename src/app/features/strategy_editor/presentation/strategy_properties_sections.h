#pragma once

// The Properties tab's sections that write at once, each through the properties controller and
// each showing what is stored (a change shows once the strategy has read again): the timeframes,
// the recommended markets, the technical indicators and the AI manager. Other features' dialogs
// (the indicator catalogue and settings, the market search, the AI key dialog) come from the window
// through `propertiesSectionHostProvider`; without them their buttons are not shown.

#include <QLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/strategies/application/ai_manager_controllers.h"
#include "domain/core/subscription.h"
#include "domain/engine/indicators_handler.h"
#include "domain/models/ai/ai_provider.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/strategy/strategy_by_market.h"

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zedevid {

struct PropertiesSectionHost {
  using IndicatorList = std::vector<IndicatorSettings>;
  // The catalogue over `parent` with the strategy's list; `changed` gets each new list.
  std::function<QDialog*(QWidget* parent, IndicatorList current, Language language,
                         std::function<void(const IndicatorList&)> changed)>
      openCatalogue;
  // One indicator's settings with its live preview on `handler`; `finished` once, none for Cancel.
  std::function<QDialog*(QWidget* parent, IndicatorSettings settings, IndicatorsHandler& handler,
                         std::vector<Resolution> timeframes, Language language,
                         std::function<void(std::optional<IndicatorSettings>)> finished)>
      openSettings;
  // The broker's market search seeded with `query`; `chosen` gets the epic and instrument name.
  std::function<void(QWidget* host, SupportedBroker broker, const std::string& query, const ScreenContext& context,
                     std::function<void(const std::string& epic, const std::string& name)> chosen)>
      openMarketSearch;
  // The user's AI keys: whether one is stored for the provider, its changes, and the key dialog.
  std::function<bool(AiProviderType)> hasKey;
  std::function<Subscription(std::function<void()>)> listenKeys;
  std::function<void(QWidget* host, const ScreenContext& context, AiProviderType provider)> openKeyDialog;
};
// None until the window gives it.
extern const Provider<std::shared_ptr<const PropertiesSectionHost>> propertiesSectionHostProvider;
// The AI manager's key-by-key writes: the store the window's container gives the strategies.
extern const Provider<AiManagerStore> propertiesAiManagerStoreProvider;

// Lays its items left to right and wraps them onto further lines.
class WrapRowLayout : public QLayout {
 public:
  explicit WrapRowLayout(QWidget* parent, int spacing = 6);
  ~WrapRowLayout() override;
  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;
  void clear();

 private:
  int arrange(const QRect& rect, bool apply) const;
  std::vector<QLayoutItem*> items_;
  int spacing_;
};

// What every section is told by the tab.
class PropertiesSection : public QWidget {
 public:
  using Message = std::function<void(const std::string& text, bool error)>;
  PropertiesSection(ProviderContainer& container, Message message, QWidget* parent);
  void showStrategy(const StrategyByMarket& strategy);
  void setLanguage(Language language);
  void setLocked(bool locked);

 protected:
  virtual void render() = 0;
  ProviderContainer& container_;
  Message message_;
  std::optional<StrategyByMarket> strategy_;
  Language language_ = Language::en;
  bool locked_ = false;
  std::shared_ptr<const PropertiesSectionHost> host() const;
  ScreenContext context() const;
};

class ResolutionsSection : public PropertiesSection {
 public:
  ResolutionsSection(ProviderContainer& container, Message message, QWidget* parent);

 private:
  void render() override;
  void write(const std::vector<Resolution>& list);
  QLabel* mainLabel_;
  QLabel* mainHint_;
  QComboBox* main_;
  QLabel* secondLabel_;
  QLabel* secondHint_;
  QComboBox* second_;
  QWidget* chips_;
  WrapRowLayout* chipsLayout_;
  bool filling_ = false;
};

class RecommendedMarketsSection : public PropertiesSection {
 public:
  RecommendedMarketsSection(ProviderContainer& container, Message message, QWidget* parent);
  SupportedBroker selectedBroker() const { return broker_.value_or(SupportedBroker::igGroup); }
  void selectBroker(SupportedBroker broker);
  // Adds an epic unless it is listed already; the message names `label`.
  void addMarket(const std::string& epic, const std::string& label);

 private:
  void render() override;
  QLabel* label_;
  QLabel* hint_;
  QWidget* chips_;
  WrapRowLayout* chipsLayout_;
  QWidget* addRow_;
  QComboBox* brokers_;
  QLineEdit* search_;
  QToolButton* predefined_;
  std::optional<SupportedBroker> broker_;
  std::string shownFor_;
};

class TechnicalIndicatorsSection : public PropertiesSection {
 public:
  TechnicalIndicatorsSection(ProviderContainer& container, Message message, QWidget* parent);
  ~TechnicalIndicatorsSection() override;
  // The list the chips show: the optimistic copy while a write runs, else the stored one.
  std::vector<IndicatorSettings> shownList() const;
  void openSettings(std::int64_t id);
  void openCatalogue();

 private:
  void render() override;
  QLabel* label_;
  QLabel* hint_;
  QLabel* empty_;
  QWidget* chips_;
  WrapRowLayout* chipsLayout_;
  QPushButton* add_;
  Subscription override_;
  std::string overrideFor_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class AiStrategyQuantSection : public PropertiesSection {
 public:
  AiStrategyQuantSection(ProviderContainer& container, Message message, QWidget* parent);
  ~AiStrategyQuantSection() override;

 private:
  void render() override;
  void merge(const char* key, const std::string& value);
  void toggle(bool on);
  QLabel* title_;
  QLabel* enableLabel_;
  QLabel* enableHint_;
  QCheckBox* enabled_;
  QWidget* details_;
  QLabel* modelLabel_;
  QLabel* modelHint_;
  QComboBox* model_;
  QLabel* keyLabel_;
  QLabel* keyHint_;
  QPushButton* key_;
  QLabel* goalLabel_;
  QLabel* goalHint_;
  QComboBox* goal_;
  QLabel* scheduleLabel_;
  QLabel* scheduleHint_;
  QComboBox* schedule_;
  // The form's values: the stored profile's at each read, the user's choice until the next.
  bool on_ = false;
  std::string modelId_ = "gpt-4o";
  std::string goalValue_ = "Maximize Pips";
  std::string scheduleValue_ = "0 0 * * *";
  std::string filledFor_;
  bool filling_ = false;
  Subscription keys_;
  Subscription autonomous_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
