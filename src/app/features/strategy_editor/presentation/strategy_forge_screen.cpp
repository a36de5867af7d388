#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/state/async_value.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/application/strategy_builder_controller.h"
#include "app/features/strategy_editor/domain/condition_summary_formatter.h"
#include "app/features/strategy_editor/presentation/composite_condition_dialog.h"
#include "domain/candles/candles_feed.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/core/crypto.h"
#include "domain/core/enum_traits.h"
#include "domain/core/text.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {

namespace {
QString forgeText(Language l, const char* en, const char* fr, const char* ru) {
  return QString::fromUtf8(l == Language::fr ? fr : l == Language::ru ? ru : en);
}
}  // namespace

std::string newCompositeName(const std::vector<std::string>& existing) {
  const std::string base = "Nouvelle condition composite";
  auto taken = [&](const std::string& name) {
    return std::any_of(existing.begin(), existing.end(), [&](const std::string& e) { return equalsIgnoreCaseAscii(e, name); });
  };
  if (!taken(base)) return base;
  for (int n = 2;; ++n) {
    const std::string numbered = base + " " + std::to_string(n);
    if (!taken(numbered)) return numbered;
  }
}

StrategyForgeScreen::StrategyForgeScreen(ProviderContainer& container, std::string strategyId, QWidget* parent)
    : Screen(parent), container_(container), strategyId_(std::move(strategyId)) {
  setObjectName("strategyForgeScreen");
  auto* column = new QVBoxLayout(this);
  title_ = new QLabel(this);
  title_->setObjectName("forgeTitle");
  status_ = new QLabel(this);
  status_->setObjectName("forgeStatus");
  message_ = new QLabel(this);
  message_->setObjectName("forgeMessage");
  message_->setWordWrap(true);
  message_->hide();
  column->addWidget(title_);
  column->addWidget(status_);
  column->addWidget(message_);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  reasons_ = new QWidget;
  reasonsColumn_ = new QVBoxLayout(reasons_);
  scroll->setWidget(reasons_);
  column->addWidget(scroll, 1);
  if (!strategyId_.empty()) {
    subscription_ = container_.listen(
        fullStrategyProvider(strategyId_),
        [this](const auto*, const AsyncValue<std::optional<StrategyByMarket>>& value) {
          if (const auto* found = value.valueOrNull(); found && *found) onStrategy(**found);
          render();
        },
        true);
  }
  render();
}

StrategyForgeScreen::~StrategyForgeScreen() {
  subscription_ = {};
  if (engine_) engine_->dispose();
}

void StrategyForgeScreen::applyContext(const ScreenContext& context) {
  context_ = context;
  render();
}

void StrategyForgeScreen::onStrategy(const StrategyByMarket& strategy) {
  strategy_ = strategy;
  if (engine_) return;  // a refresh keeps the engine and its edits
  auto feed = std::make_unique<CandlesFeed>();
  auto handler = std::make_unique<IndicatorsHandler>();
  auto engine = std::make_unique<TradeController>(&strategy);
  engine->initNamesAndStrings(strategy.id(), strategy.indicatorSettings(), strategy.strategyReasonStringAndCompositeList(),
                              strategy.triggerFunctions());
  std::weak_ptr<int> alive = alive_;
  ProviderContainer* container = &container_;
  engine->setOnSaveTriggerFunctions([container, alive](const std::string& id, const std::vector<TriggerFunctionString>& functions) {
    if (alive.expired()) return;
    container->notifier(strategyBuilderControllerProvider).saveTriggerFunctions(id, functions, nullptr);
  });
  try {
    engine->init(*feed, *handler);
  } catch (const std::exception& error) {
    engine->dispose();
    handler->dispose();
    showMessage(getExceptionString(&error, context_.language), true);
    return;
  }
  feed_ = std::move(feed);
  handler_ = std::move(handler);
  engine_ = std::move(engine);
}

void StrategyForgeScreen::showMessage(const std::string& text, bool error) {
  message_->setText(qs(text));
  message_->setProperty("error", error);
  message_->setStyleSheet(error ? QStringLiteral("color: #ef4444;") : QStringLiteral("color: #22c55e;"));
  message_->show();
}

void StrategyForgeScreen::editComposite(const std::string& reasonId, const std::string& compositeId,
                                        const std::optional<CompositeConditionString>& edited) {
  if (!engine_) return;
  auto& parser = engine_->conditionParser();
  const ReasonCompositeMap snapshot = parser.reasonStrings().value_or(ReasonCompositeMap{});
  std::optional<CompositeConditionString> result = edited;
  if (!result) {
    for (const auto& [reason, composites] : snapshot) {
      for (const auto& c : composites) {
        if (reason.id() == reasonId && c.id() == compositeId) {
          result = CompositeConditionSettingsDialog::edit(this, engine_.get(), c, context_, {});
        }
      }
    }
  }
  if (!result) return;
  // The engine first, so the chart and the summaries follow at once; put back when refused.
  parser.updateCompositeCondition(*result);
  engine_->initStrategies();
  render();
  std::weak_ptr<int> alive = alive_;
  container_.read(strategyReasonStringServiceProvider)
      ->setCompositeConditionString(strategyId_, *result, reasonId,
                                    [this, alive, snapshot](Result<CompositeConditionString> saved) {
                                      if (alive.expired()) return;
                                      const Language l = context_.language;
                                      if (saved.isSuccess()) {
                                        showMessage(toStd(forgeText(l, "Condition updated successfully",
                                                                    "Condition mise à jour avec succès",
                                                                    "Условие успешно обновлено")),
                                                    false);
                                        return;
                                      }
                                      engine_->conditionParser().setReasonStrings(snapshot);
                                      engine_->initStrategies();
                                      render();
                                      showMessage(toStd(forgeText(l, "Error updating composite condition: ",
                                                                  "Erreur lors de la mise à jour de la condition composite : ",
                                                                  "Ошибка при обновлении составного условия: ")) +
                                                      getExceptionString(*saved.error(), l),
                                                  true);
                                    });
}

void StrategyForgeScreen::addComposite(const std::string& reasonId, std::optional<CompositeConditionString> composite) {
  if (!engine_ || adding_) return;
  if (!composite) {
    std::vector<std::string> names;
    for (const auto& [reason, composites] : engine_->conditionParser().reasonStrings().value_or(ReasonCompositeMap{})) {
      for (const auto& c : composites) names.push_back(c.name());
    }
    CompositeConditionString::Fields f;
    f.id = uuidV4();
    f.name = newCompositeName(names);
    composite = CompositeConditionString(std::move(f));
  }
  adding_ = true;
  render();
  std::weak_ptr<int> alive = alive_;
  container_.read(strategyReasonStringServiceProvider)
      ->setCompositeConditionString(strategyId_, *composite, reasonId,
                                    [this, alive, reasonId](Result<CompositeConditionString> saved) {
                                      if (alive.expired()) return;
                                      adding_ = false;
                                      if (saved.isSuccess()) {
                                        engine_->conditionParser().addCompositeConditionString(saved.value(), reasonId);
                                        engine_->initStrategies();
                                      } else {
                                        showMessage(getExceptionString(*saved.error(), context_.language), true);
                                      }
                                      render();
                                    });
}

void StrategyForgeScreen::render() {
  const Language l = context_.language;
  while (auto* item = reasonsColumn_->takeAt(0)) {
    if (auto* w = item->widget()) {
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete item;
  }
  if (strategyId_.empty()) {
    title_->setText(forgeText(l, "No strategy selected", "Aucune stratégie sélectionnée", "Стратегия не выбрана"));
    status_->clear();
    return;
  }
  if (!strategy_ || !engine_) {
    title_->setText(forgeText(l, "Strategy Editor", "Éditeur de stratégie", "Редактор стратегии"));
    status_->setText(forgeText(l, "Loading strategy...", "Chargement de la stratégie...", "Загрузка стратегии..."));
    return;
  }
  title_->setText(qs(strategy_->name()));
  status_->clear();
  int r = 0;
  for (const auto& [reason, composites] : engine_->conditionParser().reasonStrings().value_or(ReasonCompositeMap{})) {
    auto* card = new QFrame(reasons_);
    card->setObjectName(QStringLiteral("reasonCard_%1").arg(r));
    card->setFrameShape(QFrame::StyledPanel);
    auto* cardColumn = new QVBoxLayout(card);
    auto* name = new QLabel(QStringLiteral("<b>") + qs(reason.reason()).toHtmlEscaped() + QStringLiteral("</b>  (") +
                                qs(enumName(reason.category())) + QStringLiteral(")"),
                            card);
    cardColumn->addWidget(name);
    int c = 0;
    for (const auto& composite : composites) {
      const std::string summary = ConditionSummaryFormatter::formatComposite(composite, l);
      auto* tile = new QPushButton(card);
      tile->setObjectName(QStringLiteral("compositeCard_%1_%2").arg(r).arg(c++));
      tile->setText((summary.empty() || summary == composite.name() ? QString() : qs(summary) + QStringLiteral("\n")) +
                    qs(composite.name()));
      tile->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
      const std::string reasonId = reason.id(), compositeId = composite.id();
      connect(tile, &QPushButton::clicked, this, [this, reasonId, compositeId] { editComposite(reasonId, compositeId); });
      cardColumn->addWidget(tile);
    }
    auto* controls = new QHBoxLayout;
    auto* add = new QPushButton(adding_ ? forgeText(l, "Adding Condition...", "Ajout de la condition...", "Добавление условия...")
                                        : QStringLiteral("+ ") + forgeText(l, "Add Composite Condition", "Ajouter une condition composite",
                                                           "Добавить составное условие"),
                                card);
    add->setObjectName(QStringLiteral("addComposite_%1").arg(r));
    add->setMinimumSize(160, 46);
    add->setEnabled(!adding_);
    auto* presets = new QPushButton(forgeText(l, "Templates", "Modèles", "Шаблоны"), card);
    presets->setObjectName(QStringLiteral("addTemplate_%1").arg(r));
    presets->setMinimumSize(120, 46);
    presets->setEnabled(!adding_);
    const std::string reasonId = reason.id();
    connect(add, &QPushButton::clicked, this, [this, reasonId] { addComposite(reasonId); });
    connect(presets, &QPushButton::clicked, this, [this, reasonId] {
      auto picked = pickCompositeTemplate(this, context_.language);
      if (!picked || !engine_) return;
      auto built = picked->build(engine_->strategyIndicatorSettings());
      if (!built.composites.empty()) addComposite(reasonId, built.composites.front());
    });
    controls->addStretch();
    controls->addWidget(add);
    controls->addWidget(presets);
    controls->addStretch();
    cardColumn->addLayout(controls);
    reasonsColumn_->addWidget(card);
    ++r;
  }
  reasonsColumn_->addStretch();
}

}  // namespace zedevid
