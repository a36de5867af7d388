// One column of the builder: the reasons of one category, the drop target of their cards.

#include "app/features/strategy_editor/presentation/strategy_builder_panel.h"
#include "app/features/strategy_editor/presentation/strategy_builder_parts.h"

namespace zedevid {

// ---- Column ----

ReasonColumn::ReasonColumn(StrategyBuilderPanel& panel, ReasonCategory category, QWidget* parent)
    : QFrame(parent), panel_(panel), category_(category) {
  // The category's enum name ends the object names of the column, its badge and its two buttons,
  // so a lookup by name can tell one column from another.
  setObjectName(QStringLiteral("reasonColumn.") + qs(std::string(enumName(category))));
  setAcceptDrops(true);
  // `setHover` styles the frame through this property, so the border shows only on widgets that
  // carry it.
  setProperty("editorRole", QStringLiteral("column"));
  setFrameShape(QFrame::StyledPanel);
  setHover(false);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(16, 16, 16, 16);
  auto* column = column_;
  header_ = new QHBoxLayout;
  auto* header = header_;
  header->setSpacing(8);
  title_ = new ClampedLabel(1, this);
  title_->setObjectName(QStringLiteral("columnTitle"));
  QFont f = title_->font();
  f.setBold(true);
  title_->setFont(f);
  badge_ = new QLabel(this);
  badge_->setObjectName(QStringLiteral("columnBadge.") + qs(std::string(enumName(category))));
  header->addWidget(title_, 1);
  header->addWidget(badge_);
  column->addLayout(header);
  // The cards have a layout of their own, so a card's index in it matches its place in the list
  // that `refresh` walks, with no header or label to count past.
  cards_ = new QVBoxLayout;
  cards_->setSpacing(12);
  column->addLayout(cards_);
  empty_ = new QLabel(this);
  empty_->setObjectName(QStringLiteral("columnEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  column->addWidget(empty_);
  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("dropHint"));
  hint_->setAlignment(Qt::AlignCenter);
  hint_->setWordWrap(true);
  hint_->hide();
  column->addWidget(hint_);
  addArea_ = new QWidget(this);
  auto* add = new QHBoxLayout(addArea_);
  add->setContentsMargins(0, 0, 0, 0);
  addReason_ = new QPushButton(addArea_);
  addReason_->setObjectName(QStringLiteral("addReason.") + qs(std::string(enumName(category))));
  addReason_->setStyleSheet(QStringLiteral("QPushButton { background: #22c55e; color: white; padding: 6px 12px; border-radius: 6px; }"
                                           "QPushButton:disabled { background: rgba(34,197,94,0.4); }"));
  templates_ = new QPushButton(addArea_);
  templates_->setObjectName(QStringLiteral("addReasonTemplate.") + qs(std::string(enumName(category))));
  bpShrinkable({addReason_, templates_});
  add->addStretch(1);
  add->addWidget(addReason_);
  add->addWidget(templates_);
  add->addStretch(1);
  column->addWidget(addArea_);
  column->addStretch(1);

  connect(addReason_, &QPushButton::clicked, this, [this] {
    // `adding_` is set through `setLoading`, and the refresh that follows disables both buttons; a
    // click that still arrives while an add runs is dropped here.
    if (adding_) return;
    std::weak_ptr<int> alive = alive_;
    // The callback may be called after the column is gone, so it tests the weak pointer before it
    // touches a member.
    auto setLoading = [this, alive](bool on) {
      if (alive.expired()) return;
      adding_ = on;
      panel_.refresh();
    };
    showCreateReasonAction(panel_.strategyId(), category_, panel_.actionContext(), setLoading,
                           panel_.findChild<QPushButton*>(QStringLiteral("defaultCompositesChip"))->isChecked(),
                           panel_.container(), panel_.engine());
  });
  connect(templates_, &QPushButton::clicked, this, [this] {
    auto picked = pickReasonTemplate(this, panel_.actionContext().language);
    // A picker closed without a choice leaves the column as it was.
    if (!picked) return;
    std::weak_ptr<int> alive = alive_;
    // The template's composites are built from the indicator settings the strategy has at this
    // moment, then handed to the same create action as the plain button, with the template's
    // title.
    auto built = picked->build(panel_.engine().strategyIndicatorSettings());
    showCreateReasonAction(panel_.strategyId(), category_, panel_.actionContext(),
                           [this, alive](bool on) {
                             if (alive.expired()) return;
                             adding_ = on;
                             panel_.refresh();
                           },
                           true, panel_.container(), panel_.engine(), built.composites, picked->title);
  });
}

void ReasonColumn::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  fitHeader();
}

// Narrower than 140 the column is compact: smaller margins and the badge as a dot. The badge is a
// dot as well when its word would cut the title beside it; the word is then its tooltip.
void ReasonColumn::fitHeader() {
  // Until the first `refresh` has set the word there is nothing to measure or fit.
  if (badgeWord_.isEmpty()) return;
  const bool narrow = width() < 140;
  // A width of 139 gives margins of 8, a width of 140 gives 16; the layout is touched only when
  // the value changes, as this runs on every resize.
  const int margin = narrow ? 8 : 16;
  if (column_->contentsMargins().left() != margin) column_->setContentsMargins(margin, margin, margin, margin);
  const bool active = badgeActive_.value_or(false);
  const QString word = QStringLiteral("\u25CF ") + badgeWord_;
  const QString wordStyle = active ? QStringLiteral("color: #22c55e; border: 1px solid #22c55e; border-radius: 9px; padding: 1px 8px;")
                                   : QStringLiteral("color: #94a3b8; border: 1px solid rgba(148,163,184,0.3); border-radius: 9px; padding: 1px 8px;");
  // The word's width is kept between resizes; `refresh` sets it to -1 when the word, its language
  // or the active state changes, and the badge is then measured again.
  if (badgeWordWidth_ < 0) {
    // Measured in its own look, as the layout will size it: the pill's border and padding come
    // from its sheet, and a guess of them cut the title by a pixel or two.
    badge_->setText(word);
    badge_->setStyleSheet(wordStyle);
    badge_->setToolTip(QString());
    badge_->ensurePolished();
    badgeWordWidth_ = badge_->sizeHint().width();
    // Measuring has left the full word on the badge, so the recorded state must say so. Otherwise
    // the early return below could keep the word where a dot is due, or skip the dot's new colour.
    badgeCompact_ = false;
  }
  // With a contents width of 200, margins of 16 and a spacing of 8, room is 200 - 32 - 8 = 160: a
  // title of 100 beside a badge of 60 keeps the word, one pixel more turns it into the dot.
  const int room = contentsRect().width() - 2 * margin - header_->spacing();
  const bool compact = narrow || title_->sizeHint().width() + badgeWordWidth_ > room;
  if (badgeCompact_ == compact) return;
  badgeCompact_ = compact;
  badge_->setText(compact ? QStringLiteral("\u25CF") : word);
  badge_->setToolTip(compact ? badgeWord_ : QString());
  badge_->setStyleSheet(compact ? QStringLiteral("color: %1; padding: 0px 2px;").arg(active ? QStringLiteral("#22c55e") : QStringLiteral("#94a3b8"))
                                : wordStyle);
}

void ReasonColumn::setHover(bool hover) {
  // A property selector: the object names hold dots, and a plain QFrame rule would reach the labels.
  setStyleSheet(hover ? QStringLiteral("QFrame[editorRole=\"column\"] { border: 2px solid #22c55e; border-radius: 12px; "
                                       "background: rgba(34,197,94,0.08); }")
                      : QStringLiteral("QFrame[editorRole=\"column\"] { border: 1.5px solid rgba(100,116,139,0.5); "
                                       "border-radius: 12px; }"));
}

// The payload must split into exactly two lines, the reason id and the name of the category it
// comes from. A card of this column's own category is refused, since the move would change
// nothing, and outside edit mode no drag is taken.
bool ReasonColumn::accepts(const QMimeData* data) const {
  if (!editMode_ || data == nullptr || !data->hasFormat(QString::fromLatin1(kReasonDragMime))) return false;
  const QStringList parts = QString::fromUtf8(data->data(QString::fromLatin1(kReasonDragMime))).split(QLatin1Char('\n'));
  return parts.size() == 2 && parts[1] != qs(std::string(enumName(category_)));
}

void ReasonColumn::dragEnterEvent(QDragEnterEvent* event) {
  if (!accepts(event->mimeData())) return event->ignore();
  event->acceptProposedAction();
  setHover(true);
  hint_->setText(QStringLiteral("+ ") + bpT(kBpDropHere, panel_.actionContext().language) + title_->text());
  hint_->show();
  // The hint takes the place of the empty text; `refresh` keeps that text hidden for as long as
  // the hint is shown.
  empty_->hide();
}

void ReasonColumn::dragLeaveEvent(QDragLeaveEvent* event) {
  QFrame::dragLeaveEvent(event);
  setHover(false);
  hint_->hide();
  // The hint is hidden before this call, because `refresh` decides from it whether the empty text
  // comes back.
  panel_.refresh();
}

void ReasonColumn::dropEvent(QDropEvent* event) {
  // The hover look is cleared before the payload is judged, so a refused drop resets the column
  // too.
  setHover(false);
  hint_->hide();
  if (!accepts(event->mimeData())) return event->ignore();
  event->acceptProposedAction();
  const QStringList parts = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(kReasonDragMime))).split(QLatin1Char('\n'));
  const std::string reasonId = toStd(parts[0]);
  // The payload carries only the id, so the reason is looked up in the engine's three lists. An id
  // found in none of them, such as a reason removed during the drag, moves nothing.
  for (ReasonCategory c : {ReasonCategory::buy, ReasonCategory::sell, ReasonCategory::close}) {
    for (const Reason* r : bpListOf(panel_.engine(), c)) {
      if (r->id() == reasonId) {
        // The action gets a copy, so it does not hang on a pointer into the engine's lists while
        // the move is under way.
        const Reason dropped = *r;
        showMoveReasonToCategoryAction(panel_.strategyId(), panel_.actionContext(), dropped, panel_.container(), category_,
                                       panel_.engine());
        return;
      }
    }
  }
}

// Brings the whole column in line with the given list, and can be called at any time: texts,
// badge, cards and buttons are set from the arguments, the engine and `adding_`. Cards are reused
// rather than rebuilt, so a card widget lives as long as its reason stays in the list.
void ReasonColumn::refresh(const std::vector<const Reason*>& reasons, bool editMode, Language language) {
  editMode_ = editMode;
  title_->setFullText(bpT(bpTitleOf(category_), language));
  const bool active = bpCategoryActive(panel_.engine(), category_);
  if (badgeActive_ != active || badgeWord_.isEmpty() || badge_->property("language").toInt() != static_cast<int>(language)) {
    badgeActive_ = active;
    badge_->setProperty("language", static_cast<int>(language));
    badge_->setProperty("active", active);
    badgeWord_ = bpT(active ? kBpActive : kBpInactive, language);
    badgeWordWidth_ = -1;
  }
  // Called even when the badge is unchanged, since a new title text can alter the room left for
  // the word.
  fitHeader();
  // Cards are kept by reason id; the ones whose reason left the list go.
  std::map<std::string, ReasonCard*> next;
  int index = 0;
  for (const Reason* reason : reasons) {
    ReasonCard* card = nullptr;
    if (auto it = byId_.find(reason->id()); it != byId_.end()) {
      card = it->second;
      // Taking each reused card out of `byId_` leaves there just the cards to remove. With cards a
      // and b and the new list b, c: b is reused, c is created and a is left over.
      byId_.erase(it);
    } else {
      card = new ReasonCard(panel_, *reason, this);
    }
    card->showReason(*reason, editMode, language);
    // A new card has index -1 and is always inserted; a kept one moves only if its place differs.
    // Going from a, b to b, a, b is moved to 0 and a is then already at 1.
    if (cards_->indexOf(card) != index) {
      cards_->removeWidget(card);
      cards_->insertWidget(index, card);
    }
    next[reason->id()] = card;
    ++index;
  }
  for (auto& [id, card] : byId_) {
    cards_->removeWidget(card);
    // A card may be the sender of the click that led here; it goes once the event is handled.
    card->setProperty("deleted", true);
    card->hide();
    card->deleteLater();
  }
  byId_ = std::move(next);
  empty_->setText(editMode ? bpT(kBpNoConditions, language) + QStringLiteral("\n") + bpT(kBpDragHere, language)
                           : bpT(kBpNoConditions, language));
  // `isHidden` reads the hint's own flag, so the test also holds while the column itself is not
  // yet on screen.
  empty_->setVisible(reasons.empty() && hint_->isHidden());
  addArea_->setVisible(editMode);
  addReason_->setText(adding_ ? bpT(kBpAddingReason, language) : QStringLiteral("+ ") + bpT(kBpAddReason, language));
  addReason_->setEnabled(!adding_);
  templates_->setText(bpT(kBpTemplates, language));
  templates_->setEnabled(!adding_);
}

}  // namespace zedevid
