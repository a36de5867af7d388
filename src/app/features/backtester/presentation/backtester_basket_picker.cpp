/*
 * Lets the user switch between a single asset and a weighted basket, and edit that basket. The
 * constructor builds the fixed widgets once and connects them to the controller; render then fills
 * them from the state. User actions change nothing in the basket here: they call the controller,
 * and the picker shows the outcome when render is next called with the new state. The asset cards
 * are the only part built dynamically, and the last shown assets, total and language decide
 * whether they are left alone, updated in place or rebuilt. While render runs, a flag keeps
 * guarded handlers from sending changes back to the controller.
 */
#include "app/features/backtester/presentation/backtester_basket_picker.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"

namespace zedevid {

namespace {

// Each text holds English, French and Russian in that order. The widgets get their words in render
// rather than in the constructor, so a language change needs no new picker.
inline constexpr Tr kBasketScope{"Portfolio Scope", "Portée du Portefeuille", "Охват портфеля"};
inline constexpr Tr kBasketSingle{"Single Asset", "Actif Unique", "Одиночный актив"};
inline constexpr Tr kBasketMode{"Multi-Asset Basket", "Panier Multi-Actifs", "Мультиактивная корзина"};
inline constexpr Tr kBasketPanelTitle{"Cross-Asset Allocation Basket", "Panier d'Allocation Multi-Actifs",
                                "Корзина кросс-активного распределения"};
inline constexpr Tr kBasketPanelLine{
    "Simulates a unified pooled equity margin account across multiple non-correlated instruments.",
    "Simule un compte sur marge à capital unifié sur plusieurs instruments non corrélés.",
    "Симулирует единый маржинальный счет с общим капиталом по нескольким некоррелированным инструментам."};
inline constexpr Tr kBasketPresets{"Presets:", "Préréglages :", "Пресеты:"};
// The id goes to the controller unchanged and has to be one that presetBasket knows; the label is
// only display text.
struct BasketPreset {
  const char* id;
  Tr label;
};
// The order here is the order of the chips, and render pairs label and chip by position.
inline constexpr BasketPreset kBasketPresetChips[] = {
    {"forex_majors", {"Forex Majors", "Majeures Forex", "Мажоры Форекс"}},
    {"us_indices", {"US Indices", "Indices US", "Индексы США"}},
    {"commodities", {"Commodities", "Matières Premières", "Сырьевые товары"}}};
inline constexpr Tr kBasketAdd{"Add Instrument to Basket...", "Ajouter un instrument au panier...",
                         "Добавить инструмент в корзину..."};
inline constexpr Tr kBasketEmpty{"No instruments in basket. Choose a preset or search above to add assets.",
                           "Aucun instrument dans le panier. Choisissez un préréglage ou recherchez ci-dessus.",
                           "В корзине нет инструментов. Выберите пресет или найдите актив выше."};
inline constexpr Tr kBasketWeight{"Weight:", "Poids :", "Вес:"};
inline constexpr Tr kBasketRemove{"Remove from basket", "Retirer du panier", "Удалить из корзины"};
inline constexpr Tr kBasketNormalised{"Weights automatically normalized to 100%", "Poids automatiquement normalisés à 100 %",
                                "Веса автоматически нормализованы до 100%"};

QString basketShareTag(double share, Language language) {
  const QString value = QString::number(share, 'f', 1);
  switch (language) {
    case Language::fr:
      return value + QStringLiteral(" % du panier");
    case Language::ru:
      return QStringLiteral("Доля ") + value + QStringLiteral("%");
    default:
      return value + QStringLiteral("% Share");
  }
}

}  // namespace

// English and French use the singular for exactly 1, so 0 takes the plural. Russian needs three
// forms, chosen from the last digits.
std::string basketInstrumentsConfigured(std::size_t count, Language language) {
  const std::string n = std::to_string(count);
  switch (language) {
    case Language::fr:
      return count == 1 ? "1 instrument configuré" : n + " instruments configurés";
    case Language::ru: {
      // The last two digits catch the exceptions 11 to 14. So 1 and 21 take the first form, 3 and
      // 22 the second, while 0, 5, 11 and 112 take the third: 112 ends in 2, but its last two
      // digits are 12.
      const std::size_t ten = count % 10, hundred = count % 100;
      if (ten == 1 && hundred != 11) return n + " настроенный инструмент";
      if (ten >= 2 && ten <= 4 && (hundred < 12 || hundred > 14)) return n + " настроенных инструмента";
      return n + " настроенных инструментов";
    }
    default:
      return count == 1 ? "1 Instrument Configured" : n + " Instruments Configured";
  }
}

// The share in percent, rounded to one decimal: weight 1 of 3 gives 333.33, rounded to 333, then
// 33.3. Each share is rounded alone, so three equal assets add up to 99.9 rather than 100.
double basketShare(double weight, double totalWeight) {
  // Written as a negation so that a NaN total gives 0 as well as a zero or negative one.
  if (!(totalWeight > 0)) return 0.0;
  return std::round(weight / totalWeight * 1000.0) / 10.0;
}

BacktesterBasketPicker::BacktesterBasketPicker(std::shared_ptr<BacktesterController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("basketPicker"));
  // The chosen segment reads as chosen.
  setStyleSheet(QStringLiteral("QPushButton:checked { background-color: rgba(139, 92, 246, 0.28); border: 1px solid #8B5CF6; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scope = new QHBoxLayout();
  scopeLabel_ = roleLabel(TextStyle::labelMuted, QStringLiteral("scopeLabel"), this);
  scopeLabel_->setWordWrap(false);
  // The two scope buttons are not in a button group; render sets both checked states from the one
  // mode flag, which keeps them opposite.
  single_ = new QPushButton(this);
  single_->setObjectName(QStringLiteral("scopeSingle"));
  single_->setCheckable(true);
  basket_ = new QPushButton(this);
  basket_->setObjectName(QStringLiteral("scopeBasket"));
  basket_->setCheckable(true);
  scope->addWidget(scopeLabel_);
  scope->addWidget(single_);
  scope->addWidget(basket_);
  scope->addStretch(1);
  layout->addLayout(scope);

  panel_ = new QFrame(this);
  panel_->setObjectName(QStringLiteral("basketPanel"));
  static_cast<QFrame*>(panel_)->setFrameShape(QFrame::StyledPanel);
  auto* panel = new QVBoxLayout(panel_);
  title_ = roleLabel(TextStyle::titleSmall, QStringLiteral("basketTitle"), panel_);
  line_ = roleLabel(TextStyle::bodySmall, QStringLiteral("basketLine"), panel_);
  line_->setWordWrap(true);
  panel->addWidget(title_);
  panel->addWidget(line_);
  auto* presetRow = new QHBoxLayout();
  presetsLabel_ = roleLabel(TextStyle::labelMuted, QStringLiteral("basketPresetsLabel"), panel_);
  presetRow->addWidget(presetsLabel_);
  for (const BasketPreset& p : kBasketPresetChips) {
    auto* chip = new QPushButton(panel_);
    chip->setObjectName(QStringLiteral("preset_") + QString::fromLatin1(p.id));
    // The handler captures its own copy of the id, so each chip keeps loading its own preset after
    // the loop has moved on.
    const std::string id = p.id;
    connect(chip, &QPushButton::clicked, this, [this, id] { controller_->loadPresetBasket(id); });
    presetRow->addWidget(chip);
    // Kept in the order of kBasketPresetChips, which render relies on when it labels the chips by
    // index.
    presets_.push_back(chip);
  }
  presetRow->addStretch(1);
  panel->addLayout(presetRow);
  auto* addRow = new QHBoxLayout();
  addField_ = new QLineEdit(panel_);
  addField_->setObjectName(QStringLiteral("basketAddField"));
  add_ = new QPushButton(QStringLiteral("+"), panel_);
  add_->setObjectName(QStringLiteral("basketAdd"));
  addRow->addWidget(addField_, 1);
  addRow->addWidget(add_);
  panel->addLayout(addRow);
  empty_ = roleLabel(TextStyle::bodySmall, QStringLiteral("basketEmpty"), panel_);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  panel->addWidget(empty_);
  // The cards live in a container of their own, so they can be rebuilt without touching the rest
  // of the panel, and the lookup by object name searches only here.
  assets_ = new QWidget(panel_);
  assetRows_ = new QVBoxLayout(assets_);
  assetRows_->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(assets_);
  auto* summary = new QHBoxLayout();
  summary_ = roleLabel(TextStyle::labelMedium, QStringLiteral("basketSummary"), panel_);
  normalised_ = roleLabel(TextStyle::captionText, QStringLiteral("basketNormalised"), panel_);
  summary->addWidget(summary_);
  summary->addStretch(1);
  summary->addWidget(normalised_);
  panel->addLayout(summary);
  layout->addWidget(panel_);

  connect(single_, &QPushButton::clicked, this, [this] {
    if (!rendering_) controller_->setMultiAssetMode(false);
  });
  connect(basket_, &QPushButton::clicked, this, [this] {
    if (!rendering_) controller_->setMultiAssetMode(true);
  });
  // Shared by the "+" button and the Enter key. The typed text is trimmed and upper-cased, so "
  // eurusd " becomes "EURUSD", and blank input does nothing. The text is copied before the field
  // is cleared. No display name is known at this point, so the epic stands in for it.
  const auto addTyped = [this] {
    const std::string epic = toStd(addField_->text().trimmed().toUpper());
    if (epic.empty()) return;
    addField_->clear();
    controller_->addBasketAsset(epic, epic);
  };
  connect(add_, &QPushButton::clicked, this, addTyped);
  connect(addField_, &QLineEdit::returnPressed, this, addTyped);
}

// Can be called on every state change: fixed texts and visibility are simply set again, while the
// cards are touched only when something they show has changed.
void BacktesterBasketPicker::render(const BacktesterState& s, Language l) {
  // Raised for the whole pass and lowered on the last line. An early return added in between would
  // leave it raised, and the scope buttons and weight sliders would then stop reaching the
  // controller.
  rendering_ = true;
  scopeLabel_->setText(qs(kBasketScope.in(l)));
  single_->setText(qs(kBasketSingle.in(l)));
  basket_->setText(qs(kBasketMode.in(l)));
  single_->setChecked(!s.isMultiAssetMode);
  basket_->setChecked(s.isMultiAssetMode);
  panel_->setVisible(s.isMultiAssetMode);
  title_->setText(qs(kBasketPanelTitle.in(l)));
  line_->setText(qs(kBasketPanelLine.in(l)));
  presetsLabel_->setText(qs(kBasketPresets.in(l)));
  for (std::size_t i = 0; i < presets_.size(); ++i) presets_[i]->setText(qs(kBasketPresetChips[i].label.in(l)));
  addField_->setPlaceholderText(qs(kBasketAdd.in(l)));
  empty_->setText(qs(kBasketEmpty.in(l)));
  // The hint and the summary line are opposites: an empty basket shows the hint alone, any other
  // the count and the note on normalised weights.
  empty_->setVisible(s.basketAssets.empty());
  summary_->setVisible(!s.basketAssets.empty());
  normalised_->setVisible(!s.basketAssets.empty());
  summary_->setText(qs(basketInstrumentsConfigured(s.basketAssets.size(), l)));
  normalised_->setText(qs(kBasketNormalised.in(l)));
  // The total is compared too because every share depends on it, and the language because the
  // cards carry words of their own.
  if (s.basketAssets != shownAssets_ || s.totalBasketWeight != shownTotal_ || l != shownLanguage_) renderAssets(s, l);
  rendering_ = false;
}

// Updates the cards in place when the same epics stand in the same order in the same language, and
// rebuilds them all otherwise. Adding, removing or reordering an asset therefore leads to a
// rebuild.
void BacktesterBasketPicker::renderAssets(const BacktesterState& s, Language l) {
  // Has to be worked out before the shown values are overwritten below, or it would compare the
  // new basket with itself. The size test comes first because std::equal reads as many elements
  // from the second list as the first one has.
  const bool sameAssets = l == shownLanguage_ && shownAssets_.size() == s.basketAssets.size() &&
                          std::equal(shownAssets_.begin(), shownAssets_.end(), s.basketAssets.begin(),
                                     [](const auto& a, const auto& b) { return a.epic == b.epic; });
  shownAssets_ = s.basketAssets;
  shownTotal_ = s.totalBasketWeight;
  shownLanguage_ = l;
  if (sameAssets) {
    // Only weights moved: the cards stay, so a slider being dragged keeps its grip.
    for (const PortfolioAssetConfig& asset : s.basketAssets) {
      // Cards are found by epic, which works because an epic is unique within the basket.
      auto* card = assets_->findChild<QFrame*>(QStringLiteral("basketAsset_") + qs(asset.epic));
      if (card == nullptr) continue;
      // Every card is refreshed, not just the one whose weight moved: going from weights 1 and 1
      // to 2 and 1 changes the shares from 50.0 and 50.0 to 66.7 and 33.3.
      card->findChild<QLabel*>(QStringLiteral("basketShare"))
          ->setText(basketShareTag(basketShare(asset.targetWeight, s.totalBasketWeight), l));
      card->findChild<QLabel*>(QStringLiteral("basketWeightValue"))->setText(QString::number(asset.targetWeight, 'f', 1));
    }
    return;
  }
  // takeAt hands the layout item over to the caller, and deleting the item does not delete its
  // widget, so both are disposed of separately.
  while (QLayoutItem* item = assetRows_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Deletion waits for the event loop, since this may run inside a click on the card's own
      // remove button. Hiding the card first keeps it from showing next to its replacement until
      // then.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  for (const PortfolioAssetConfig& asset : s.basketAssets) {
    auto* card = new QFrame(assets_);
    // The in-place update looks up this name and those of the share and weight labels, so they
    // have to change together.
    card->setObjectName(QStringLiteral("basketAsset_") + qs(asset.epic));
    card->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(card);
    auto* names = new QVBoxLayout();
    auto* name = roleLabel(TextStyle::bodyMedium, QStringLiteral("basketAssetName"), card);
    name->setText(qs(asset.displayName));
    auto* epic = roleLabel(TextStyle::captionText, QStringLiteral("basketAssetEpic"), card);
    epic->setText(qs(asset.epic));
    names->addWidget(name);
    names->addWidget(epic);
    row->addLayout(names, 3);
    auto* share = roleLabel(TextStyle::badgePrimary, QStringLiteral("basketShare"), card);
    share->setText(basketShareTag(basketShare(asset.targetWeight, s.totalBasketWeight), l));
    row->addWidget(share);
    auto* weightLabel = roleLabel(TextStyle::labelMuted, QStringLiteral("basketWeightLabel"), card);
    weightLabel->setText(qs(kBasketWeight.in(l)));
    row->addWidget(weightLabel);
    // 0.1 to 3.0 in steps of 0.1; the value label shows the weight itself.
    auto* slider = new QSlider(Qt::Horizontal, card);
    slider->setObjectName(QStringLiteral("basketWeight"));
    slider->setRange(1, 30);
    // The slider counts tenths, so the weight is clamped, multiplied by ten and rounded: 1.26
    // gives 13. A weight outside the range puts the slider at its end without changing the stored
    // weight.
    slider->setValue(static_cast<int>(std::lround(std::clamp(asset.targetWeight, 0.1, 3.0) * 10)));
    row->addWidget(slider, 3);
    auto* value = roleLabel(TextStyle::monoLabel, QStringLiteral("basketWeightValue"), card);
    value->setText(QString::number(asset.targetWeight, 'f', 1));
    row->addWidget(value);
    auto* remove = new QPushButton(QStringLiteral("\u2715"), card);
    remove->setObjectName(QStringLiteral("basketRemove"));
    remove->setToolTip(qs(kBasketRemove.in(l)));
    remove->setFlat(true);
    row->addWidget(remove);
    // Copied because the handlers outlive the state that the loop's reference points into.
    const std::string id = asset.epic;
    // Connected after the start value is set, so building a card does not report a clamped or
    // rounded weight back as if the user had chosen it. Dividing by 10.0 keeps the fraction:
    // position 15 sends 1.5.
    connect(slider, &QSlider::valueChanged, this, [this, id](int v) {
      if (!rendering_) controller_->updateBasketAssetWeight(id, v / 10.0);
    });
    connect(remove, &QPushButton::clicked, this, [this, id] { controller_->removeBasketAsset(id); });
    assetRows_->addWidget(card);
  }
}

}  // namespace zedevid
