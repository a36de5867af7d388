/*
 * Compares the strategy being edited with its parent and shows the result as a card. setCurrent()
 * stores the edited strategy and lets watchParent() follow the parent through a provider; both
 * that subscription and the setter end in render(), which measures again and rewrites the card.
 * While the parent is being read only the analyzing line shows, and without a usable parent the
 * whole widget hides.
 */
#include "app/features/community/presentation/originality_meter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/community/presentation/community_texts.h"
#include "app/features/community/presentation/community_widgets.h"
#include "app/features/strategies/application/strategies_providers.h"

namespace zedevid {

namespace cmt = community_texts;
using namespace community_widgets;

namespace {


}  // namespace

// The container is held by reference and must outlive the meter. The closing render() runs with no
// strategy set, so the widget starts hidden.
StrategyOriginalityMeter::StrategyOriginalityMeter(ProviderContainer& container, QWidget* parent)
    : Screen(parent), container_(container) {
  setObjectName(QStringLiteral("originalityMeter"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  analyzing_ = roleLabel(TextStyle::bodySmall, "originalityAnalyzing", this);
  outer->addWidget(analyzing_);
  card_ = new QFrame(this);
  card_->setObjectName(QStringLiteral("originalityCard"));
  outer->addWidget(card_);
  auto* layout = new QVBoxLayout(card_);
  auto* header = new QHBoxLayout();
  auto* titles = new QVBoxLayout();
  title_ = roleLabel(TextStyle::titleSmall, "originalityTitle", card_);
  subtitle_ = roleLabel(TextStyle::bodySmall, "originalityParent", card_);
  titles->addWidget(title_);
  titles->addWidget(subtitle_);
  header->addLayout(titles, 1);
  verdict_ = roleLabel(TextStyle::labelMedium, "originalityVerdict", card_);
  toggle_ = new QPushButton(card_);
  toggle_->setObjectName(QStringLiteral("originalityToggle"));
  header->addWidget(verdict_);
  header->addWidget(toggle_);
  layout->addLayout(header);
  auto* figures = new QHBoxLayout();
  divergence_ = roleLabel(TextStyle::bodyMedium, "originalityDivergence", card_);
  similarity_ = roleLabel(TextStyle::bodyMedium, "originalitySimilarity", card_);
  figures->addWidget(divergence_);
  figures->addStretch(1);
  figures->addWidget(similarity_);
  layout->addLayout(figures);
  bar_ = new QProgressBar(card_);
  bar_->setObjectName(QStringLiteral("originalityBar"));
  // The bar counts in tenths of a percent, so 1000 stands for 100 % and render() multiplies the
  // percentage by 10.
  bar_->setRange(0, 1000);
  bar_->setTextVisible(false);
  bar_->setFixedHeight(6);
  layout->addWidget(bar_);
  jitter_ = roleLabel(TextStyle::warningText, "originalityJitter", card_);
  jitter_->setWordWrap(true);
  layout->addWidget(jitter_);
  facets_ = new QWidget(card_);
  facets_->setObjectName(QStringLiteral("originalityFacets"));
  auto* facetLayout = new QVBoxLayout(facets_);
  auto* facetRow = new QHBoxLayout();
  // The order indicators, logic, risk is repeated by the facet names and scores in render(), which
  // pair up with these labels by index.
  const char* names[] = {"facetIndicators", "facetLogic", "facetRisk"};
  for (int i = 0; i < 3; ++i) {
    facetLabels_[i] = roleLabel(TextStyle::bodySmall, names[i], facets_);
    facetRow->addWidget(facetLabels_[i], 1);
  }
  facetLayout->addLayout(facetRow);
  fingerprint_ = roleLabel(TextStyle::monoCaption, "originalityFingerprint", facets_);
  facetLayout->addWidget(fingerprint_);
  layout->addWidget(facets_);
  // Only the flag changes here; render() swaps the arrow and shows or hides the facets. The flag
  // is not reset by setCurrent(), so an opened card stays open while the strategy is edited.
  QObject::connect(toggle_, &QPushButton::clicked, this, [this] {
    expanded_ = !expanded_;
    render();
  });
  render();
}

void StrategyOriginalityMeter::applyContext(const ScreenContext& context) {
  language_ = context.language;
  render();
}

void StrategyOriginalityMeter::setCurrent(const StrategyByMarket& current) {
  current_ = current;
  const auto& parent = current.parentId();
  // An empty parent id is treated like a missing one, so no provider is asked for a strategy with
  // the id "".
  watchParent(parent && !parent->empty() ? parent : std::nullopt);
  // Needed even when the parent is unchanged: watchParent() then returns at once, yet the edited
  // strategy may differ and has to be measured again.
  render();
}

void StrategyOriginalityMeter::watchParent(const std::optional<std::string>& parentId) {
  // Editing the same fork keeps the subscription and the parent already read, so the card does not
  // fall back to the analyzing line with each change.
  if (parentId == parentId_) return;
  parentId_ = parentId;
  parentSubscription_ = Subscription();
  // The old parent is dropped before the new subscription starts, so the strategy is never
  // measured against the previous one. Done after listen(), this could overwrite a value already
  // delivered.
  parent_ = AsyncValue<std::optional<StrategyByMarket>>::loading();
  if (!parentId_) return;
  parentSubscription_ = container_.listen(
      fullStrategyProvider(*parentId_),
      [this](const auto*, const AsyncValue<std::optional<StrategyByMarket>>& next) {
        parent_ = next;
        render();
      },
      true);
}

void StrategyOriginalityMeter::render() {
  const bool hasParent = current_ && parentId_;
  // A null valueOrNull() means nothing has arrived yet. A pointer to an empty optional means the
  // read ended without finding a strategy, which is not loading.
  const bool loading = hasParent && !parent_.hasError() && !parent_.valueOrNull();
  // Three layers are checked in turn: no error, a value has arrived, and that value holds a
  // strategy. If one fails, parent stays null and the card is hidden, so an error shows no
  // message.
  const StrategyByMarket* parent =
      hasParent && !parent_.hasError() && parent_.valueOrNull() && *parent_.valueOrNull() ? &**parent_.valueOrNull() : nullptr;
  analyzing_->setVisible(loading);
  analyzing_->setText(tr3(cmt::kAnalyzing, language_));
  card_->setVisible(parent != nullptr);
  setVisible(loading || parent != nullptr);
  // The measuring below dereferences both parent and current_; a non-null parent implies that
  // current_ is set, through hasParent.
  if (!parent) return;
  const SimilarityResult& result = comparer_.measure(*parent, *current_);
  const bool original = isOriginalFork(result.overallSimilarity);
  title_->setText(tr3(cmt::kMeterTitle, language_));
  subtitle_->setText(tr3(cmt::kMeterVs, language_) + qs(parent->name()) + QStringLiteral(")"));
  verdict_->setText(qs(originalityVerdictText(original, language_)));
  verdict_->setProperty("original", original);
  // One colour serves both the verdict text and the card border, so the two cannot disagree.
  const QString colour = original ? QStringLiteral("#22c55e") : QStringLiteral("#f59e0b");
  verdict_->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
  card_->setStyleSheet(QStringLiteral("#originalityCard { border: 1px solid %1; border-radius: 10px; }").arg(colour));
  divergence_->setText(tr3(cmt::kDivergence, language_) + QStringLiteral(": ") + qs(originalityPercentText(result.divergencePercentage())));
  similarity_->setText(tr3(cmt::kSimilarity, language_) + QStringLiteral(": ") + qs(originalityPercentText(result.similarityPercentage())));
  // The cast cuts off and does not round: a divergence of 37.46 becomes 374.6 and sets the bar to
  // 374.
  bar_->setValue(static_cast<int>(result.divergencePercentage() * 10));
  jitter_->setVisible(result.hasParameterJitter);
  jitter_->setText(tr3(cmt::kJitter, language_));
  toggle_->setText(expanded_ ? QStringLiteral("▴") : QStringLiteral("▾"));
  facets_->setVisible(expanded_);
  // Names and scores must stay in the same order as facetLabels_, or a score would appear under
  // another facet's name.
  const Tr* facetNames[] = {&cmt::kIndicatorsFacet, &cmt::kLogicFacet, &cmt::kRiskFacet};
  const double scores[] = {result.indicatorSimilarity, result.conditionSimilarity, result.riskSimilarity};
  for (int i = 0; i < 3; ++i) facetLabels_[i]->setText(tr3(*facetNames[i], language_) + QStringLiteral("\n") + qs(facetPercentText(scores[i])));
  fingerprint_->setText(tr3(cmt::kFingerprint, language_) + QStringLiteral(": ") + qs(shortFingerprint(result.structuralHash)));
  // The label holds the shortened hash; the tooltip gives the full one.
  fingerprint_->setToolTip(qs(result.structuralHash));
}

}  // namespace zedevid
