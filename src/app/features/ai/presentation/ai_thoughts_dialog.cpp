/*
 * Builds a panel that keeps a strategy's logs, filter and query as plain fields and redraws itself
 * from them. Input handlers, the log stream and the autonomous controller all change or signal
 * state and then end in render(), which recounts the chips and rebuilds the rows. The switch does
 * not hold the on/off state itself: it asks the controller for a change and shows what the
 * controller reports. Callbacks that may arrive late check a weak pointer to alive_ before they
 * touch the panel. A free function at the end places the panel in a modal overlay.
 */
#include "app/features/ai/presentation/ai_thoughts_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/ai/application/ai_providers.h"
#include "app/features/ai/presentation/ai_instructions_tab.h"
#include "app/features/ai/presentation/ai_manager_texts.h"
#include "app/features/strategies/application/strategy_reason_string_service.h"

namespace zedevid {

namespace amt = ai_manager_texts;

namespace {

// Indexed by chip number, which is also cast to ThoughtFilter and used to index the counts. The
// order here, in kFilterAccents and in the enum must stay the same.
const Tr* const kFilterLabels[] = {&amt::kFilterAll,     &amt::kFilterBullish, &amt::kFilterBearish,
                                   &amt::kFilterNeutral, &amt::kFilterVetoed,  &amt::kFilterBreaker};
// Border colour of a chip while it is selected; an unselected chip gets a grey border instead.
const char* const kFilterAccents[] = {"#6366f1", "#22c55e", "#ef4444", "#6366f1", "#ef4444", "#ef4444"};

// Pads both parts to two digits, so 9:05 gives "09:05". The date is not part of the text.
std::string clock(const DateTime& at) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", at.hour(), at.minute());
  return text;
}

}  // namespace

// The widgets come first, because the stream and controller callbacks set up at the end lead to
// render(), which writes to nearly all of them. The container is used only during construction;
// what is needed later is kept in members.
AiThoughtsPanel::AiThoughtsPanel(ProviderContainer& container, StrategyByMarket strategy, const ScreenContext& context,
                                 std::function<void()> close, QWidget* parent)
    : QWidget(parent), strategy_(std::move(strategy)), context_(context) {
  setObjectName(QStringLiteral("aiThoughtsPanel"));
  autonomous_ = container.read(autonomousAiControllerProvider);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);

  auto* header = new QHBoxLayout;
  auto* headText = new QVBoxLayout;
  auto* titleRow = new QHBoxLayout;
  title_ = roleLabel(TextStyle::titleMedium, "aiThoughtsTitle", this);
  title_->setWordWrap(false);
  badge_ = new QLabel(this);
  badge_->setObjectName(QStringLiteral("aiThoughtsState"));
  auto* live = new QLabel(this);
  live->setObjectName(QStringLiteral("aiThoughtsLive"));
  live->setText(QStringLiteral("● ") + qs(amt::kLiveStream.str(context.language)));
  live->setStyleSheet(QStringLiteral("color: #22c55e; font-size: 10px; font-weight: 600;"));
  titleRow->addWidget(title_);
  titleRow->addWidget(badge_);
  titleRow->addWidget(live);
  titleRow->addStretch(1);
  headText->addLayout(titleRow);
  subtitle_ = roleLabel(TextStyle::labelMuted, "aiThoughtsSubtitle", this);
  headText->addWidget(subtitle_);
  header->addLayout(headText, 1);
  search_ = new QPushButton(QStringLiteral("⌕"), this);
  search_->setObjectName(QStringLiteral("aiThoughtsSearch"));
  search_->setFixedWidth(32);
  header->addWidget(search_, 0, Qt::AlignTop);
  column->addLayout(header);

  searchField_ = new QLineEdit(this);
  searchField_->setObjectName(QStringLiteral("aiThoughtsSearchField"));
  searchField_->setClearButtonEnabled(true);
  column->addWidget(searchField_);
  auto* chipRow = new QHBoxLayout;
  // The count must match the entries of kFilterLabels and kFilterAccents, as render() indexes both
  // by chip.
  for (int i = 0; i < 6; ++i) {
    auto* chip = new QPushButton(this);
    chip->setObjectName(QStringLiteral("thoughtFilter%1").arg(i));
    chip->setCheckable(true);
    chips_.push_back(chip);
    chipRow->addWidget(chip);
    connect(chip, &QPushButton::clicked, this, [this, i] { setFilter(static_cast<ThoughtFilter>(i)); });
  }
  chipRow->addStretch(1);
  column->addLayout(chipRow);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  list_ = new QWidget(scroll);
  rows_ = new QVBoxLayout(list_);
  rows_->setSpacing(6);
  scroll->setWidget(list_);
  column->addWidget(scroll, 1);

  auto* footer = new QHBoxLayout;
  footerLabel_ = roleLabel(TextStyle::titleSmall, "aiThoughtsFooterLabel", this);
  footerLabel_->setWordWrap(false);
  footerSwitch_ = new QCheckBox(this);
  footerSwitch_->setObjectName(QStringLiteral("aiThoughtsSwitch"));
  close_ = new QPushButton(this);
  close_->setObjectName(QStringLiteral("aiThoughtsClose"));
  footer->addWidget(footerLabel_);
  footer->addWidget(footerSwitch_);
  footer->addStretch(1);
  footer->addWidget(close_);
  column->addLayout(footer);

  connect(close_, &QPushButton::clicked, this, [close] {
    if (close) close();
  });
  // Closing the search also drops its filter. query_ is cleared before the field, so the
  // textChanged signal reaches setQuery() with an equal value and returns there, leaving one
  // render() for the click.
  connect(search_, &QPushButton::clicked, this, [this] {
    searchOpen_ = !searchOpen_;
    if (!searchOpen_) {
      query_.clear();
      searchField_->clear();
    }
    render();
  });
  connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) { setQuery(text.toStdString()); });
  // Uses clicked, not toggled: render() calls setChecked(), which emits toggled but not clicked,
  // so a redraw never starts a write.
  connect(footerSwitch_, &QCheckBox::clicked, this, [this](bool on) {
    // The write and the confirmation can both finish after the panel is gone; an expired pointer
    // tells them to leave it alone.
    std::weak_ptr<int> alive = alive_;
    auto toggle = [this, alive](bool value) {
      autonomous_->toggleAutonomousAi(value, strategy_, [this, alive](const AiManagerWrite& w) {
        // Success needs no handling here, since the controller's listener redraws on state
        // changes. An error takes the subtitle's place in red until the next render() restores
        // text and style.
        if (alive.expired() || !w.error) return;
        subtitle_->setText(qs(getExceptionString(*strategyFailure(w.error), context_.language)));
        subtitle_->setStyleSheet(QStringLiteral("color: #ef4444;"));
      });
    };
    if (on) return toggle(true);
    // The click has already unchecked the box, while the controller still holds the old state.
    // Redrawing puts the tick back until the user confirms, so a cancelled dialog needs no undo.
    render();
    showAutonomousAiDisableDialog(window(), context_, strategy_.name(), [alive, toggle](bool yes) {
      if (yes && !alive.expired()) toggle(false);
    });
  });
  autonomousSubscription_ = autonomous_->listen([this](const AutonomousAiState&) { render(); });
  // If the repository cannot be read or the watch cannot start, the panel still opens, showing the
  // empty state instead of the loading dots.
  try {
    repository_ = container.read(aiStrategyRepositoryProvider);
    stream_ = repository_->watchAiLogs(
        strategy_.id(),
        [this, alive = std::weak_ptr<int>(alive_)](std::vector<AiStrategyLog> logs) {
          if (!alive.expired()) setLogs(std::move(logs), false);
        },
        [this, alive = std::weak_ptr<int>(alive_)](std::exception_ptr) {
          // A stream error also ends the loading state, and the list becomes empty.
          if (!alive.expired()) setLogs({}, false);
        });
  } catch (const std::exception&) {
    loading_ = false;
  }
  render();
}

// Replaces the whole list, so a caller passes the full set of logs and not just the new ones.
void AiThoughtsPanel::setLogs(std::vector<AiStrategyLog> logs, bool loading) {
  logs_ = std::move(logs);
  loading_ = loading;
  render();
}

void AiThoughtsPanel::setFilter(ThoughtFilter filter) {
  filter_ = filter;
  render();
}

// The equality test stops redraws for text that is already applied. A non-empty query opens the
// search, but emptying it leaves the field open, so that deleting the last letter does not hide
// the field being typed in.
void AiThoughtsPanel::setQuery(const std::string& query) {
  if (query == query_) return;
  query_ = query;
  if (!query.empty()) searchOpen_ = true;
  render();
}

// Redraws everything from the fields and the controller's state, so it can be called after any
// change and in any order. The rows are deleted and made again each time, so no pointer to a row
// may be kept across a call.
void AiThoughtsPanel::render() {
  const Language l = context_.language;
  const bool on = autonomous_->state().resolveAiEnabled(strategy_);
  title_->setText(qs(amt::kThoughtsTitle.str(l)));
  badge_->setText(qs(on ? amt::kActive.str(l) : amt::kOff.str(l)));
  badge_->setStyleSheet(on ? QStringLiteral("color: #22c55e; font-weight: 600;") : QStringLiteral("color: #94a3b8;"));
  std::string sub = amt::kStreamFor.str(l) + strategy_.name();
  if (!logs_.empty()) sub += " · " + std::to_string(logs_.size()) + amt::kThoughtsCount.str(l);
  subtitle_->setText(qs(sub));
  subtitle_->setStyleSheet(QString());
  search_->setToolTip(qs(searchOpen_ ? amt::kSearchClose.str(l) : amt::kSearchOpen.str(l)));
  search_->setStyleSheet(query_.empty() ? QString() : QStringLiteral("color: #6366f1;"));
  searchField_->setPlaceholderText(qs(amt::kSearchHint.str(l)));
  // Without logs there is nothing to search, so the field stays hidden even if the search was
  // opened.
  searchField_->setVisible(!logs_.empty() && (searchOpen_ || !query_.empty()));

  // Counted before filtering, so the numbers do not change with the selected chip or the query.
  const auto counts = countThoughts(logs_);
  for (std::size_t i = 0; i < chips_.size(); ++i) {
    auto* chip = chips_[i];
    chip->setText(qs(kFilterLabels[i]->str(l)) + QStringLiteral("  ") + QString::number(counts[i]));
    const bool selected = static_cast<int>(filter_) == static_cast<int>(i);
    chip->setChecked(selected);
    chip->setStyleSheet(selected ? QStringLiteral("QPushButton { border: 2px solid %1; border-radius: 12px; padding: 3px 10px; }")
                                       .arg(QString::fromLatin1(kFilterAccents[i]))
                                 : QStringLiteral("QPushButton { border: 1px solid #475569; border-radius: 12px; padding: 3px 10px; }"));
    // The first four chips show whenever there are logs; the last two need a match. With counts
    // 12, 5, 4, 3, 0, 1 the vetoed chip is hidden and the breaker chip is shown.
    chip->setVisible(!logs_.empty() && (i < 4 || counts[i] > 0));
  }

  // takeAt() hands over the layout item but not its widget, so both are deleted. The stretch item
  // has no widget, and deleting null does nothing.
  while (auto* item = rows_->takeAt(0)) {
    delete item->widget();  // rows hold no handler that could be running now
    delete item;
  }
  shown_ = 0;
  if (loading_) {
    auto* loading = roleLabel(TextStyle::labelMuted, "aiThoughtsLoading", list_);
    loading->setText(QStringLiteral("…"));
    rows_->addWidget(loading);
  } else if (logs_.empty()) {
    auto* empty = roleLabel(TextStyle::titleSmall, "aiThoughtsEmpty", list_);
    empty->setText(qs(amt::kNoThoughts.str(l)));
    empty->setAlignment(Qt::AlignCenter);
    auto* line = roleLabel(TextStyle::labelMuted, "aiThoughtsEmptyLine", list_);
    line->setText(qs(amt::kNoLogs.str(l)));
    line->setAlignment(Qt::AlignCenter);
    rows_->addWidget(empty);
    rows_->addWidget(line);
  } else {
    const auto shown = filterThoughts(logs_, filter_, query_);
    if (shown.empty()) {
      auto* none = roleLabel(TextStyle::labelMuted, "aiThoughtsNoMatch", list_);
      none->setText(qs(amt::kNoMatch.str(l)));
      none->setAlignment(Qt::AlignCenter);
      rows_->addWidget(none);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const auto row = aiDecisionRow(shown[i], l);
      auto* card = new QFrame(list_);
      card->setObjectName(QStringLiteral("thoughtLogCard"));
      card->setStyleSheet(QStringLiteral("QFrame#thoughtLogCard { border: 1px solid #334155; border-radius: 8px; }"));
      auto* v = new QVBoxLayout(card);
      auto* head = new QHBoxLayout;
      auto* when = roleLabel(TextStyle::monoCaption, "thoughtTime", card);
      // The tag goes to the first row of the filtered list, which relies on the logs arriving
      // newest first.
      when->setText(qs(clock(shown[i].createdAt) + (i == 0 ? "  · " + amt::kLatest.str(l) : std::string())));
      when->setWordWrap(false);
      // Only the sign of the tone matters: above zero is styled as positive, below as negative,
      // and zero as muted.
      auto* bias = roleLabel(row.tone > 0 ? TextStyle::valuePositive : row.tone < 0 ? TextStyle::valueNegative
                                                                                   : TextStyle::labelMuted,
                             "thoughtBias", card);
      bias->setText(qs(row.bias));
      bias->setWordWrap(false);
      head->addWidget(when, 1);
      head->addWidget(bias);
      v->addLayout(head);
      auto* text = roleLabel(TextStyle::bodySmall, "thoughtText", card);
      text->setText(qs(row.text));
      v->addWidget(text);
      rows_->addWidget(card);
      // Counts log cards only, so shownRows() is 0 for the loading, empty and no-match texts.
      ++shown_;
    }
  }
  // The clearing loop removed the previous stretch as well; it is added again to keep a few rows
  // at the top.
  rows_->addStretch(1);

  footerLabel_->setText(qs(amt::kAutonomous.str(l)));
  footerSwitch_->setChecked(on);
  // Locked while a write for this strategy is under way, so a second click cannot start another.
  footerSwitch_->setEnabled(!autonomous_->state().isUpdating(strategy_.id()));
  close_->setText(qs(amt::kClose.str(l)));
}

// The overlay has to exist first, since the panel takes it as the target of its close action and
// its inner panel as parent. The minimum height is 60% of the host's height at opening: a host of
// 900 gives 540, and later resizing does not change it.
ModalOverlay* showAiThoughtsDialog(QWidget* host, ProviderContainer& container, const StrategyByMarket& strategy,
                                   const ScreenContext& context) {
  auto* overlay = new ModalOverlay(host, ModalOverlay::Placement::centredDialog, 720);
  overlay->setObjectName(QStringLiteral("aiThoughtsLayer"));
  auto* panel = new AiThoughtsPanel(container, strategy, context, [overlay] { overlay->dismiss(); }, overlay->panel());
  panel->setMinimumHeight(static_cast<int>(host->height() * 0.6));
  overlay->content()->addWidget(panel);
  overlay->open();
  return overlay;
}

}  // namespace zedevid
