/*
 * Shows a strategy's recommended markets as a row of chips and passes additions and removals on to
 * the properties controller. `showStrategy`, `setLanguage` and `setLocked` each store their value
 * and call `render`, which rebuilds the row from the members. A click or typing in the search
 * field runs `openSearch`, whose picker answers through a callback into `addMarket`; a chip's
 * button runs `removeMarket`. Neither of these two changes `markets_`: the row changes when
 * `showStrategy` is called with the new list.
 */
#include "app/features/strategy_editor/presentation/recommended_markets_section.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/application/strategy_properties_controller.h"
#include <QPointer>

namespace zedevid {

namespace {

struct RmText {
  const char* en;
  const char* fr;
  const char* ru;
  // Any language other than French and Russian falls back to English.
  QString str(Language l) const { return QString::fromUtf8(l == Language::fr ? fr : l == Language::ru ? ru : en); }
};

constexpr RmText kRmTitle{"Recommended Markets", "Marchés recommandés", "Рекомендуемые рынки"};
constexpr RmText kRmDescription{"The broker market EPIC codes representing the assets recommended for this strategy.",
                                "Les codes EPIC des marchés du courtier pour les actifs recommandés pour cette stratégie.",
                                "Коды EPIC рынков брокера для активов, рекомендуемых этой стратегии."};
constexpr RmText kRmSearch{"Search markets to add...", "Rechercher des marchés à ajouter...", "Найти рынки для добавления..."};
constexpr RmText kRmRemove{"Remove", "Retirer", "Удалить"};

QString rmAdded(const std::string& label, Language l) {
  const QString name = QStringLiteral("\"") + qs(label) + QStringLiteral("\"");
  if (l == Language::fr) return QStringLiteral("Marché ") + name + QStringLiteral(" ajouté aux marchés recommandés");
  if (l == Language::ru) return QStringLiteral("Рынок ") + name + QStringLiteral(" добавлен в рекомендуемые рынки");
  return QStringLiteral("Market ") + name + QStringLiteral(" added to recommended markets");
}

}  // namespace

RecommendedMarketsSection::RecommendedMarketsSection(ProviderContainer& container, MarketPicker picker,
                                                     std::function<void(const std::string&, bool)> showMessage, QWidget* parent)
    : QWidget(parent), container_(container), picker_(std::move(picker)), showMessage_(std::move(showMessage)) {
  setObjectName(QStringLiteral("recommendedMarketsSection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  title_ = new QLabel(this);
  QFont f = title_->font();
  f.setBold(true);
  title_->setFont(f);
  description_ = new QLabel(this);
  description_->setWordWrap(true);
  description_->setStyleSheet(QStringLiteral("color: #94a3b8;"));
  chips_ = new QWidget(this);
  chipRow_ = new QHBoxLayout(chips_);
  chipRow_->setContentsMargins(0, 0, 0, 0);
  addRow_ = new QWidget(this);
  auto* row = new QHBoxLayout(addRow_);
  row->setContentsMargins(0, 0, 0, 0);
  brokers_ = new QComboBox(addRow_);
  brokers_->setObjectName(QStringLiteral("marketBroker"));
  // The enum's number is stored as the item's data and cast back when an item is chosen, so the
  // enumerators must count up from 0 in the order of `names`.
  for (std::size_t i = 0; i < EnumTraits<SupportedBroker>::names.size(); ++i) {
    const auto broker = static_cast<SupportedBroker>(i);
    brokers_->addItem(qs(std::string(displayName(broker))), static_cast<int>(i));
  }
  search_ = new QLineEdit(addRow_);
  search_->setObjectName(QStringLiteral("marketSearch"));
  // A line edit has no clicked signal, so mouse releases on it are caught in `eventFilter`.
  search_->installEventFilter(this);
  row->addWidget(brokers_);
  row->addWidget(search_, 1);
  column->addWidget(title_);
  column->addWidget(description_);
  column->addWidget(chips_);
  column->addWidget(addRow_);
  // `activated` fires for the user's choice but not for `setCurrentIndex`, so `render` can set the
  // box without coming back here.
  connect(brokers_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) broker_ = static_cast<SupportedBroker>(brokers_->itemData(index).toInt());
  });
  // `textEdited` reports typing only; with `textChanged`, the `setText` after a pick would open
  // the search again.
  connect(search_, &QLineEdit::textEdited, this, [this] { openSearch(); });
  render();
}

bool RecommendedMarketsSection::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::MouseButtonRelease && search_->isEnabled()) openSearch();
  // The event is passed on, so the field still handles the click itself.
  return QWidget::eventFilter(watched, event);
}

void RecommendedMarketsSection::showStrategy(const std::string& strategyId, const std::vector<std::string>& markets,
                                             std::optional<SupportedBroker> storedBroker) {
  if (strategyId != strategyId_) brokerChosen_ = false;
  strategyId_ = strategyId;
  markets_ = markets;
  // The broker is settled once per strategy id. A later record of the same strategy redraws the
  // chips but keeps the broker, including one the user has chosen since.
  if (!brokerChosen_) {
    // The stored broker, else the one the primary market names, else IG Group.
    const std::optional<SupportedBroker> detected = markets.empty() ? std::nullopt : tryDetectFromEpic(markets.front());
    broker_ = storedBroker.value_or(detected.value_or(SupportedBroker::igGroup));
    brokerChosen_ = true;
  }
  render();
}

void RecommendedMarketsSection::setLanguage(Language language) {
  language_ = language;
  render();
}

void RecommendedMarketsSection::setLocked(bool locked) {
  locked_ = locked;
  render();
}

void RecommendedMarketsSection::openSearch() {
  if (locked_ || !picker_ || strategyId_.empty()) return;
  // The picker may answer after this section has been destroyed; the guarded pointer is then null
  // and the pick is dropped.
  QPointer<RecommendedMarketsSection> self(this);
  const std::string seed = toStd(search_->text());
  picker_(this, broker_, seed, [self](const std::string& epic, const std::string& name) {
    if (self.isNull()) return;
    // A market without a name is announced by its epic.
    self->addMarket(epic, name.empty() ? epic : name);
    self->search_->setText(qs(epic));
  });
}

void RecommendedMarketsSection::addMarket(const std::string& epic, const std::string& label) {
  // The lock is tested again here, as it may have been set while the search was open.
  if (locked_ || strategyId_.empty() || epic.empty()) return;
  if (std::find(markets_.begin(), markets_.end(), epic) != markets_.end()) return;
  // The new epic goes at the end of a copy, so the first market, which is the primary one, stays
  // first; the controller gets both the new list and the old one.
  std::vector<std::string> next = markets_;
  next.push_back(epic);
  container_.notifier(strategyPropertiesControllerProvider).updateRecommendedMarkets(next, markets_, strategyId_);
  if (showMessage_) showMessage_(toStd(rmAdded(label, language_)), false);
}

// Drops each entry equal to `epic` and keeps the order of the rest. Removing A from A, B, C gives
// B, C, which makes B the primary market.
void RecommendedMarketsSection::removeMarket(const std::string& epic) {
  if (locked_ || strategyId_.empty()) return;
  std::vector<std::string> next;
  for (const auto& m : markets_) {
    if (m != epic) next.push_back(m);
  }
  container_.notifier(strategyPropertiesControllerProvider).updateRecommendedMarkets(next, markets_, strategyId_);
}

void RecommendedMarketsSection::render() {
  title_->setText(kRmTitle.str(language_));
  description_->setText(kRmDescription.str(language_));
  search_->setPlaceholderText(kRmSearch.str(language_));
  brokers_->setCurrentIndex(brokers_->findData(static_cast<int>(broker_)));
  addRow_->setVisible(!locked_);
  // Empties the row completely, the closing stretch included; that item has no widget, hence the
  // inner test. `takeAt` hands the item over to the caller, so it is deleted here, apart from its
  // widget.
  while (auto* item = chipRow_->takeAt(0)) {
    if (auto* w = item->widget()) {
      // Out of the tree at once (a lookup by name finds only the shown chips), deleted once the
      // click that may have led here has returned.
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete item;
  }
  for (const std::string& epic : markets_) {
    auto* chip = new QFrame(chips_);
    chip->setObjectName(QStringLiteral("marketChip.") + qs(epic));
    chip->setProperty("editorRole", QStringLiteral("marketChip"));
    chip->setStyleSheet(QStringLiteral("QFrame[editorRole=\"marketChip\"] { border: 1px solid rgba(100,116,139,0.6); "
                                       "border-radius: 10px; }"));
    auto* line = new QHBoxLayout(chip);
    line->setContentsMargins(8, 2, 4, 2);
    line->addWidget(new QLabel(qs(epic), chip));
    if (!locked_) {
      auto* remove = new QPushButton(QStringLiteral("\u2715"), chip);
      remove->setObjectName(QStringLiteral("removeMarket"));
      remove->setToolTip(kRmRemove.str(language_));
      remove->setFixedSize(22, 22);
      remove->setStyleSheet(QStringLiteral("padding: 0px; color: #ef4444; font-weight: 700;"));
      // The epic is captured by value, because the loop's reference points into `markets_`, which
      // `showStrategy` replaces while the button may still exist.
      connect(remove, &QPushButton::clicked, this, [this, epic] { removeMarket(epic); });
      line->addWidget(remove);
    }
    chipRow_->addWidget(chip);
  }
  // The stretch was taken out with the old chips, so it is added anew to keep the chips at the
  // start of the row.
  chipRow_->addStretch(1);
  chips_->setVisible(!markets_.empty());
}

}  // namespace zedevid
