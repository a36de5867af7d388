/*
 * Shows a banner with a clickable header and a grid of four cards that can be folded away. The
 * folded state lives in communityManifestoControllerProvider: a click calls toggle there, the
 * listener set in the constructor calls render, and render reads the value back and updates the
 * widgets. Width takes a separate path, from a Resize event of the card area through eventFilter
 * to arrange. Texts are set in applyLanguage, which the constructor runs once and which must run
 * again when the language changes.
 */
#include "app/features/community/presentation/community_manifesto_banner.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/community/application/community_providers.h"

namespace zedevid {

namespace {

constexpr Tr kManifestoTitle{"The Community Zedevid Manifesto", "Le Pacte de Zedevid Communautaire", "Манифест Сообщества Zedevid"};
constexpr Tr kManifestoTagline{"Zero gurus, zero signal marketing: the algorithm validated by real profits is the only star.",
                      "Zéro gourou, zéro vente de signaux : l'algorithme prouvé par les gains réels est la seule star.",
                      "Никаких гуру и продажи сигналов: алгоритм, подтвержденный реальной прибылью — единственная звезда."};
constexpr Tr kManifestoCollapse{"Collapse manifesto", "Réduire le manifeste", "Свернуть манифест"};
constexpr Tr kManifestoExpand{"Expand manifesto", "Déplier le manifeste", "Развернуть манифест"};

struct ManifestoPillar {
  // A CSS colour, pasted into the glyph's style sheet.
  const char* accent;
  const char* glyph;
  Tr title;
  Tr body;
};

// The index of a pillar here is also its index in cards_, pillarTitles_ and pillarBodies_, so
// those arrays need as many slots as this one has entries.
const std::array<ManifestoPillar, 4> kManifestoPillars{{
    {"#6366f1", "★",
     {"1. The Algorithm is the Star", "1. L'Algorithme est la Star", "1. Алгоритм — главная звезда"},
     {"100% anonymous creators. No hype or verbal promises: only auditable mathematical metrics matter.",
      "Créateurs 100 % anonymes. Aucune promesse verbale : seules les performances mathématiques vérifiables font foi.",
      "Создатели полностью анонимны. Никаких пустых обещаний: только проверяемая математическая статистика."}},
    {"#22c55e", "⑂",
     {"2. Free to Copy", "2. Copie gratuite", "2. Бесплатное копирование"},
     {"Every published strategy can be copied at no cost: no subscription, no fee, no paid signal.",
      "Chaque stratégie publiée se copie gratuitement : ni abonnement, ni commission, ni signal payant.",
      "Любую опубликованную стратегию можно скопировать бесплатно: без подписки, комиссий и платных сигналов."}},
    {"#a855f7", "🔒",
     {"3. Immutability & Security", "3. Immutabilité & Protection", "3. Неизменяемость и защита"},
     {"Once adopted by community traders, a strategy can no longer be edited or deleted by its author, securing your capital.",
      "Dès qu'une stratégie est adoptée par la communauté, elle ne peut plus être modifiée ni supprimée par son créateur, "
      "protégeant vos fonds.",
      "Как только стратегия взята в работу сообществом, автор больше не может ее изменить или удалить, что защищает ваш "
      "депозит."}},
    {"#f97316", "◎",
     {"4. Open Source & <75% Threshold", "4. Open Source & Seuil <75 %", "4. Открытый код и порог <75%"},
     {"Anyone can inspect and fork. A correspondence strictly below 75% is required to claim an independent original creation.",
      "Chacun peut inspecter et copier. Une correspondance strictement inférieure à 75 % est requise pour revendiquer une "
      "création originale.",
      "Любой может скопировать и изучить. Схожесть должна быть строго меньше 75% для признания оригинальной разработки."}},
}};

}  // namespace

// Both limits are exclusive: 901 gives four columns, 900 gives two, 550 gives one. Three is not
// offered; with four cards it would leave one alone in the second row.
int manifestoPillarColumns(int width) {
  if (width > 900) return 4;
  if (width > 550) return 2;
  return 1;
}

CommunityManifestoBanner::CommunityManifestoBanner(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), container_(container) {
  setObjectName(QStringLiteral("manifestoBanner"));
  // The selector names this object, so the border is not passed on to the labels and cards inside.
  setStyleSheet(QStringLiteral("#manifestoBanner { border: 1.2px solid rgba(99, 102, 241, 0.30); border-radius: 16px; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("manifestoHeader"));
  header_->setCursor(Qt::PointingHandCursor);
  // A plain QWidget has no clicked signal, so clicks on the header are caught in eventFilter. The
  // toggle button inside takes its own mouse events, so a click on it is not counted twice.
  header_->installEventFilter(this);
  auto* head = new QHBoxLayout(header_);
  head->setContentsMargins(0, 0, 0, 0);
  auto* icon = new QLabel(QStringLiteral("✦"), header_);
  icon->setFixedSize(32, 32);
  icon->setAlignment(Qt::AlignCenter);
  icon->setStyleSheet(QStringLiteral("background: rgba(99, 102, 241, 0.15); border: 1px solid rgba(99, 102, 241, 0.40);"
                                     " border-radius: 8px; color: #6366f1;"));
  auto* titles = new QVBoxLayout();
  title_ = roleLabel(TextStyle::titleMedium, "manifestoTitle", header_);
  tagline_ = roleLabel(TextStyle::bodySmall, "manifestoTagline", header_);
  tagline_->setWordWrap(true);
  titles->addWidget(title_);
  titles->addWidget(tagline_);
  toggle_ = new QPushButton(header_);
  toggle_->setObjectName(QStringLiteral("manifestoToggle"));
  toggle_->setFlat(true);
  head->addWidget(icon);
  head->addLayout(titles, 1);
  head->addWidget(toggle_, 0, Qt::AlignTop);
  column->addWidget(header_);

  divider_ = new QFrame(this);
  divider_->setFrameShape(QFrame::HLine);
  column->addWidget(divider_);
  pillars_ = new QWidget(this);
  pillars_->setObjectName(QStringLiteral("manifestoPillars"));
  // The card area's own resize is watched, since its width decides the column count.
  pillars_->installEventFilter(this);
  grid_ = new QGridLayout(pillars_);
  grid_->setContentsMargins(20, 20, 20, 20);
  for (std::size_t i = 0; i < kManifestoPillars.size(); ++i) {
    auto* card = new QFrame(pillars_);
    card->setObjectName(QStringLiteral("manifestoPillar"));
    card->setStyleSheet(QStringLiteral("#manifestoPillar { border: 1px solid rgba(148, 163, 184, 0.20); border-radius: 12px; }"));
    auto* inner = new QVBoxLayout(card);
    auto* line = new QHBoxLayout();
    auto* glyph = new QLabel(QString::fromUtf8(kManifestoPillars[i].glyph), card);
    glyph->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(QString::fromLatin1(kManifestoPillars[i].accent)));
    pillarTitles_[i] = roleLabel(TextStyle::titleSmall, "manifestoPillarTitle", card);
    pillarBodies_[i] = roleLabel(TextStyle::bodySmall, "manifestoPillarBody", card);
    pillarBodies_[i]->setWordWrap(true);
    line->addWidget(glyph);
    line->addWidget(pillarTitles_[i], 1);
    inner->addLayout(line);
    inner->addWidget(pillarBodies_[i]);
    inner->addStretch(1);
    card->setProperty("accent", QString::fromLatin1(kManifestoPillars[i].accent));
    // Filled in order, so a non-null last entry tells arrange that the cards are complete.
    cards_[i] = card;
  }
  column->addWidget(pillars_);
  connect(toggle_, &QPushButton::clicked, this, [this] { container_.notifier(communityManifestoControllerProvider).toggle(); });
  // The values passed in are ignored because render reads the provider itself, as it also must
  // when called from applyLanguage.
  subscription_ = container_.listen(
      communityManifestoControllerProvider, [this](const bool*, const bool&) { render(); }, false);
  // Puts the cards into grid cells; until then they are just children of pillars_. applyLanguage
  // then ends in render, which sets the first visibility.
  arrange();
  applyLanguage(language_);
}

void CommunityManifestoBanner::applyLanguage(Language l) {
  // Stored first, because render picks the toggle's tooltip with it.
  language_ = l;
  title_->setText(qs(kManifestoTitle.in(l)));
  tagline_->setText(qs(kManifestoTagline.in(l)));
  for (std::size_t i = 0; i < kManifestoPillars.size(); ++i) {
    const QString title = qs(kManifestoPillars[i].title.in(l));
    pillarTitles_[i]->setText(title);
    pillarTitles_[i]->setToolTip(title);
    pillarBodies_[i]->setText(qs(kManifestoPillars[i].body.in(l)));
  }
  render();
}

// Can be repeated freely: it sets the widgets from the provider's current value and keeps no copy
// that could go stale.
void CommunityManifestoBanner::render() {
  const bool expanded = container_.read(communityManifestoControllerProvider);
  divider_->setVisible(expanded);
  // A hidden widget takes no room in the layout, so the banner shrinks to its header.
  pillars_->setVisible(expanded);
  toggle_->setText(expanded ? QStringLiteral("▴") : QStringLiteral("▾"));
  toggle_->setToolTip(qs((expanded ? kManifestoCollapse : kManifestoExpand).in(language_)));
  toggle_->setProperty("expanded", expanded);
}

void CommunityManifestoBanner::arrange() {
  // The pillars' own width, without the grid's margins.
  if (cards_.back() == nullptr) return;
  // 40 is the left and right grid margin, 20 each, set in the constructor, and must follow it. A
  // card area of 930 leaves 890, hence two columns.
  const int columns = manifestoPillarColumns(pillars_->width() - 40);
  // A resize within the same range ends here, without taking the grid apart.
  if (columns == columns_) return;
  columns_ = columns;
  // removeWidget takes a card out of the layout but leaves it alive as a child of pillars_, so it
  // can be added again.
  for (QFrame* card : cards_) grid_->removeWidget(card);
  for (int i = 0; i < static_cast<int>(cards_.size()); ++i) {
    // Row and column are the quotient and remainder, counted from 0: with two columns, card 3 goes
    // to row 1, column 1.
    grid_->addWidget(cards_[static_cast<std::size_t>(i)], i / columns, i % columns, Qt::AlignTop);
  }
  // Goes over four columns, the largest count, because QGridLayout keeps old stretch values: after
  // a change from four to two, columns 2 and 3 would still claim width.
  for (int c = 0; c < 4; ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
  grid_->setHorizontalSpacing(14);
  grid_->setVerticalSpacing(columns == 1 ? 12 : 14);
}

bool CommunityManifestoBanner::eventFilter(QObject* watched, QEvent* event) {
  // Events may come while the children are being made.
  if (pillars_ == nullptr || grid_ == nullptr) return QFrame::eventFilter(watched, event);
  // The new width is already in place when this event arrives. It is not returned as handled,
  // since the card area still needs it to lay out its cards.
  if (watched == pillars_ && event->type() == QEvent::Resize) arrange();
  // Acts on the release of the left button; returning true ends the event here, while other
  // buttons go on to the base class.
  if (watched == header_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    container_.notifier(communityManifestoControllerProvider).toggle();
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace zedevid
