/*
 * Draws the two release-notes dialogs and the cards they share. The first follows the controller's
 * state, and closing it acknowledges the running version, except when it gives way to the history.
 * The history works on its own copy of the notes: each choice goes into a
 * WhatsNewHistoryController first, and the items are then drawn anew from there. An item's button
 * closes its dialog before openReleaseNoteRoute pushes the route or shows a short message in the
 * window. Both dialogs open without blocking and delete themselves when closed.
 */
#include "app/features/whats_new/presentation/whats_new_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "domain/core/event_loop.h"

namespace zedevid {

namespace {

constexpr Tr kNotesTitle{"What's New & Release Notes", "Nouveautés & Notes de version", "Что нового и примечания к релизу"};
// Each translation needs its %1, which render() replaces with the version.
constexpr Tr kNotesWelcome{"Welcome to version %1!", "Bienvenue dans la version %1 !", "Добро пожаловать в версию %1!"};
constexpr Tr kNotesChanged{"Here is what changed in this release", "Voici ce qui a changé dans cette version",
                           "Вот что изменилось в этом обновлении"};
constexpr Tr kNotesGotIt{"Got it, continue", "Compris, continuer", "Понятно, продолжить"};
constexpr Tr kNotesHistory{"Version History", "Historique des versions", "История версий"};
constexpr Tr kNotesHistoryTitle{"Release Notes History", "Historique des notes de version", "История примечаний к релизам"};
constexpr Tr kNotesClose{"Close", "Fermer", "Закрыть"};
constexpr Tr kNotesSearch{"Search release notes (e.g. broker, drawdown, vps)...",
                          "Rechercher des notes de version (ex. courtier, drawdown, vps)...",
                          "Поиск по примечаниям (напр. брокер, просадка, vps)..."};
constexpr Tr kNotesAll{"All", "Tous", "Все"};
constexpr Tr kNotesNothing{"No release items found matching your filters.",
                           "Aucun élément trouvé correspondant à vos filtres.",
                           "Элементы релиза не найдены по указанным фильтрам."};
constexpr Tr kNotesRouteUnavailable{"Navigation route unavailable.", "Itinéraire de navigation non disponible.",
                                    "Маршрут навигации недоступен."};
constexpr Duration kNotesMessageTime = seconds(4);

// Colours come from the theme when the context has one; the fixed values let the dialogs be drawn
// without it. The risk orange is the same in both cases.
QColor notesColor(const ScreenContext& context, ReleaseNoteColor role) {
  const AppThemeStyle* s = context.style;
  const auto pick = [s](Argb AppThemeStyle::*field, QColor fallback) { return s != nullptr ? toQColor(s->*field) : fallback; };
  switch (role) {
    case ReleaseNoteColor::primary: return pick(&AppThemeStyle::primary, QColor(0x63, 0x66, 0xf1));
    case ReleaseNoteColor::info: return pick(&AppThemeStyle::info, QColor(0x38, 0xbd, 0xf8));
    case ReleaseNoteColor::success: return pick(&AppThemeStyle::success, QColor(0x22, 0xc5, 0x5e));
    case ReleaseNoteColor::riskOrange: return QColor(0xF9, 0x73, 0x16);
    case ReleaseNoteColor::muted: return pick(&AppThemeStyle::onSurfaceVariant, QColor(0x9c, 0xa3, 0xaf));
    case ReleaseNoteColor::tertiary: return pick(&AppThemeStyle::tertiary, QColor(0xa7, 0x8b, 0xfa));
    case ReleaseNoteColor::secondary: return pick(&AppThemeStyle::secondary, QColor(0x94, 0xa3, 0xb8));
  }
  return QColor(0x9c, 0xa3, 0xaf);
}

IconShape notesIcon(ReleaseNoteIcon icon) {
  switch (icon) {
    case ReleaseNoteIcon::sparkles: return sparkleIcon();
    case ReleaseNoteIcon::zap: return statusIcon();
    case ReleaseNoteIcon::link: return connectBrokerIcon();
    case ReleaseNoteIcon::shieldCheck: return shieldIcon();
    case ReleaseNoteIcon::wrench: return wrenchIcon();
    case ReleaseNoteIcon::server: return vpsIcon();
    case ReleaseNoteIcon::chartColumn: return backtesterIcon();
    case ReleaseNoteIcon::layoutDashboard: return dashboardIcon();
  }
  return statusIcon();
}

// Gives the "#AARRGGBB" form that Qt style sheets read: the fallback primary 6366f1 at 0.5 becomes
// "#806366f1". The colour is taken by value, so the caller's keeps its own alpha.
QString rgba(QColor color, double alpha) {
  color.setAlphaF(alpha);
  return color.name(QColor::HexArgb);
}

// One colour makes the whole chip: the text takes it in full, and `fill` and `border` are the
// opacities, from 0 to 1, at which it paints the background and the edge.
QLabel* notesChip(const QString& text, const QColor& color, double fill, double border, const char* name, QWidget* parent) {
  auto* chip = new QLabel(text, parent);
  chip->setObjectName(QString::fromLatin1(name));
  chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; "
                                     "padding: 2px 8px; font-size: 11px; font-weight: 600; }")
                          .arg(color.name(), rgba(color, fill), rgba(color, border)));
  return chip;
}

// The dialogs' items, 10 apart, inside a scroll area of a bounded height.
QVBoxLayout* notesItemList(QWidget* dialog, QVBoxLayout* column, int height) {
  auto* scroll = new QScrollArea(dialog);
  scroll->setObjectName(QStringLiteral("releaseNoteItems"));
  // The inner widget follows the width of the viewport, so the cards' texts wrap instead of
  // running out sideways.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFixedHeight(height);
  auto* inner = new QWidget(scroll);
  auto* list = new QVBoxLayout(inner);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(10);
  scroll->setWidget(inner);
  column->addWidget(scroll);
  // Callers add cards to this layout and take its parentWidget(), the inner widget, as the cards'
  // parent.
  return list;
}

// Widgets go through deleteLater because a click inside a card can lead here: act() acknowledges,
// which changes the state the dialog redraws from, and the clicked button must outlive its own
// signal. takeAt hands over the layout item, so that is deleted here; a stretch is an item without
// a widget.
void clearLayout(QVBoxLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
}

// The dialogs size their lists from the host's window, as they have no height of their own yet.
// With 800 the first dialog's list gets 0.55 of it, 440, cut to its limit of 420; a window 500
// high gives 275.
int windowHeight(QWidget* parent) {
  const QWidget* window = parent != nullptr ? parent->window() : nullptr;
  return window != nullptr ? window->height() : 800;
}

}  // namespace

// Shows one item in the context's language. The card keeps no link to the dialog it stands in:
// what its button does is left to `onAction`, since the two dialogs answer a click differently.
WhatsNewItemCard::WhatsNewItemCard(const ReleaseNoteItem& item, const ScreenContext& context,
                                   std::function<void(const ReleaseNoteItem&)> onAction, QWidget* parent)
    : QFrame(parent) {
  const Language l = context.language;
  setObjectName(QStringLiteral("releaseNoteItem"));
  setProperty("itemId", QString::fromStdString(item.id));
  const QColor primary = notesColor(context, ReleaseNoteColor::primary);
  const QColor border = context.style ? toQColor(context.style->borderSecondary) : QColor(0x33, 0x41, 0x55);
  const QColor surface = context.style ? toQColor(item.isHighlight ? context.style->surfaceContainerHigh
                                                                   : context.style->surfaceContainerLow)
                                       : QColor(0x1e, 0x29, 0x3b);
  // The selector names this very object, because QLabel is a QFrame too and a plain QFrame rule
  // would draw the box around each label in the card. The object name therefore has to be set
  // before this line.
  setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: %3px solid %4; border-radius: 12px; }")
                    .arg(objectName(), surface.name(), item.isHighlight ? QStringLiteral("1.5") : QStringLiteral("1"),
                         item.isHighlight ? rgba(primary, 0.5) : border.name()));
  const QString tagLabel = qs(releaseNoteTagLabel(item.tag).in(l));
  setAccessibleName(tagLabel + QStringLiteral(": ") + qs(localizedTitle(item, l)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(6);
  auto* chips = new QHBoxLayout;
  chips->setSpacing(6);
  const QColor tagColor = notesColor(context, releaseNoteTagColor(item.tag));
  QLabel* tag = notesChip(tagLabel, tagColor, 0.15, 0.35, "releaseNoteTag", this);
  chips->addWidget(tag);
  if (const auto pill = audiencePill(item, l)) {
    chips->addWidget(notesChip(qs(pill->text), notesColor(context, pill->color), 0.15, 0.40, "releaseNoteAudience", this));
  }
  if (item.isHighlight) {
    auto* mark = new QLabel(this);
    mark->setObjectName(QStringLiteral("releaseNoteHighlight"));
    mark->setPixmap(renderIcon(sparkleIcon(), primary, 16, devicePixelRatioF()));
    chips->addWidget(mark);
  }
  chips->addStretch(1);
  column->addLayout(chips);
  auto* title = new QLabel(qs(localizedTitle(item, l)), this);
  title->setObjectName(QStringLiteral("releaseNoteTitle"));
  title->setWordWrap(true);
  applyTextStyle(title, TextStyle::titleStrong);
  column->addWidget(title);
  auto* description = new QLabel(qs(localizedDescription(item, l)), this);
  description->setObjectName(QStringLiteral("releaseNoteDescription"));
  description->setWordWrap(true);
  applyTextStyle(description, TextStyle::descriptionText);
  column->addWidget(description);
  const auto label = localizedActionLabel(item, l);
  // A button needs both a route and a label. The built-in item on live prices has neither and is
  // shown as text only.
  if (item.actionRoute && label) {
    action_ = new QPushButton(makeIcon(notesIcon(effectiveIcon(item)), primary, 16), qs(*label), this);
    action_->setObjectName(QStringLiteral("releaseNoteAction"));
    action_->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(action_);
    column->addLayout(row);
    // The item is captured by value, because the reference given to the constructor may be gone
    // when the click comes.
    QObject::connect(action_, &QPushButton::clicked, this, [item, onAction] {
      if (onAction) onAction(item);
    });
  }
}

// Builds the fixed parts once and leaves all that depends on the notes (version, badge, title,
// items, history button) to render(). The container is kept by reference and has to outlive the
// dialog.
WhatsNewDialog::WhatsNewDialog(ProviderContainer& container, const ScreenContext& context, bool forced,
                               WhatsNewNavigation navigation, QWidget* parent)
    : QDialog(parent), container_(container), context_(context), navigation_(std::move(navigation)) {
  const Language l = context.language;
  setObjectName(QStringLiteral("whatsNewDialog"));
  setWindowTitle(qs(kNotesTitle.in(l)));
  setAccessibleName(qs(kNotesTitle.in(l)));
  setModal(true);
  // 520 of content and the two side margins of 24.
  setFixedWidth(520 + 48);
  // In a narrow window the two buttons are stacked, the confirming one on top, instead of sharing
  // a row.
  const bool compact = parent != nullptr && parent->window()->width() < 600;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(10);
  auto* header = new QHBoxLayout;
  const QColor primary = notesColor(context, ReleaseNoteColor::primary);
  versionChip_ = notesChip({}, primary, 0.15, 0.4, "whatsNewVersion", this);
  header->addWidget(versionChip_);
  badgeChip_ = notesChip({}, notesColor(context, ReleaseNoteColor::info), 0.15, 0.4, "whatsNewBadge", this);
  header->addWidget(badgeChip_);
  header->addStretch(1);
  auto* close = new QPushButton(makeIcon(closeIcon(), notesColor(context, ReleaseNoteColor::muted), 18), {}, this);
  close->setObjectName(QStringLiteral("whatsNewClose"));
  close->setFlat(true);
  close->setAutoDefault(false);
  close->setToolTip(qs(kNotesClose.in(l)));
  header->addWidget(close);
  column->addLayout(header);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("whatsNewTitle"));
  title_->setWordWrap(true);
  applyTextStyle(title_, TextStyle::titleLarge);
  column->addWidget(title_);
  auto* changed = new QLabel(qs(kNotesChanged.in(l)), this);
  changed->setObjectName(QStringLiteral("whatsNewSubtitle"));
  applyTextStyle(changed, TextStyle::captionText);
  column->addWidget(changed);
  items_ = notesItemList(this, column, std::clamp(static_cast<int>(windowHeight(parent) * 0.55), 240, 420));

  auto* gotIt = new QPushButton(qs(kNotesGotIt.in(l)), this);
  gotIt->setObjectName(QStringLiteral("whatsNewGotIt"));
  gotIt->setProperty("filled", true);
  // Enter confirms the dialog. The other buttons give up auto-default, which a push button in a
  // QDialog has from the start, so that focus on one of them does not move the default there.
  gotIt->setDefault(true);
  history_ = new QPushButton(makeIcon(bookIcon(), primary, 16), qs(kNotesHistory.in(l)), this);
  history_->setObjectName(QStringLiteral("whatsNewHistory"));
  history_->setAutoDefault(false);
  if (compact) {
    column->addWidget(gotIt);
    column->addWidget(history_);
  } else {
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(history_);
    buttons->addStretch(1);
    buttons->addWidget(gotIt);
    column->addLayout(buttons);
  }
  connect(close, &QPushButton::clicked, this, [this] { dismiss(); });
  connect(gotIt, &QPushButton::clicked, this, [this] { dismiss(); });
  connect(history_, &QPushButton::clicked, this, [this] { openHistory(); });

  // The backend's notes may arrive while the dialog is open, and the listener then redraws it. The
  // widgets render() touches all have to exist before this line.
  subscription_ = container_.listen(whatsNewControllerProvider,
                                    [this](const WhatsNewState*, const WhatsNewState& state) { render(state); });
  // The first drawing uses the state as it is now, without waiting for a change.
  render(container_.read(whatsNewControllerProvider));
  // Sent from the constructor, so it counts openings and not redraws.
  container_.notifier(whatsNewControllerProvider).trackDialogViewed(forced);
}

// Runs at the start and again on each change of the state, so it sets every part that depends on
// the note, also hiding a badge that the new note lacks.
void WhatsNewDialog::render(const WhatsNewState& state) {
  const Language l = context_.language;
  const ReleaseNote& note = state.activeReleaseNote;
  versionChip_->setText(qs(note.formattedVersion()));
  const auto badge = localizedBadge(note, l);
  badgeChip_->setVisible(badge.has_value());
  if (badge) badgeChip_->setText(qs(*badge));
  title_->setText(qs(kNotesWelcome.in(l)).arg(qs(note.version())));
  // The stretch goes with the cards and is added again after the loop; otherwise one more would be
  // left behind by each redraw.
  clearLayout(items_);
  for (const ReleaseNoteItem& item : note.items()) {
    items_->addWidget(new WhatsNewItemCard(item, context_, [this](const ReleaseNoteItem& i) { act(i); }, items_->parentWidget()));
  }
  items_->addStretch(1);
  // A history of a single note would show nothing new.
  history_->setVisible(state.allNotes.size() > 1);
}

// The common way out for the close icon, the confirming button, Escape, the window's own close and
// an item's button. `done_` lets it work once, so the version is acknowledged a single time, and
// not at all after openHistory() has set the flag.
void WhatsNewDialog::dismiss() {
  if (done_) return;
  done_ = true;
  container_.notifier(whatsNewControllerProvider).acknowledge();
  QDialog::accept();
}

// QDialog calls reject() when the window is closed by its frame, so that counts as acknowledging
// too.
void WhatsNewDialog::reject() { dismiss(); }

// Escape is handled and accepted here, so it goes no further; other keys, Enter for the default
// button among them, keep QDialog's behaviour.
void WhatsNewDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    dismiss();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void WhatsNewDialog::act(const ReleaseNoteItem& item) {
  if (!item.actionRoute) return;
  const std::string route = *item.actionRoute;
  container_.notifier(whatsNewControllerProvider).trackItemActionClicked(item.id, route);
  // Copied before the dialog closes, so nothing after dismiss() reads its members.
  const ScreenContext context = context_;
  const WhatsNewNavigation navigation = navigation_;
  // The dialog closes first, so the new screen or the message does not come up behind a modal
  // dialog.
  dismiss();
  openReleaseNoteRoute(route, context, navigation);
}

// Swaps this dialog for the history. `finished` is emitted here as on any other close, so the
// callback given to showWhatsNewDialog runs when the history opens, not when it closes.
void WhatsNewDialog::openHistory() {
  if (done_) return;
  // Set before closing, so that a later call of dismiss() cannot acknowledge the version.
  done_ = true;
  WhatsNewController& controller = container_.notifier(whatsNewControllerProvider);
  controller.trackHistoryViewed();
  std::vector<ReleaseNote> notes = container_.read(whatsNewControllerProvider).allNotes;
  // The history is given this dialog's parent and not the dialog itself, which deletes itself
  // after closing and would take a child with it.
  QWidget* host = parentWidget();
  const ScreenContext context = context_;
  const WhatsNewNavigation navigation = navigation_;
  // Closed without acknowledging: the notes stay unread.
  QDialog::done(QDialog::Rejected);
  auto* history = new WhatsNewHistoryDialog(std::move(notes), context, navigation, host);
  history->setAttribute(Qt::WA_DeleteOnClose);
  history->open();
}

// Takes the notes as they were on opening and has no link to the controller's state, so notes that
// arrive later do not appear until it is opened again. The choices live in `history_`; the widgets
// only show them.
WhatsNewHistoryDialog::WhatsNewHistoryDialog(std::vector<ReleaseNote> notes, const ScreenContext& context,
                                             WhatsNewNavigation navigation, QWidget* parent)
    : QDialog(parent), history_(std::move(notes)), context_(context), navigation_(std::move(navigation)) {
  const Language l = context.language;
  setObjectName(QStringLiteral("whatsNewHistoryDialog"));
  setWindowTitle(qs(kNotesHistoryTitle.in(l)));
  setModal(true);
  setFixedWidth(520 + 48);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(10);
  const QColor primary = notesColor(context, ReleaseNoteColor::primary);
  auto* header = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(renderIcon(bookIcon(), primary, 20, devicePixelRatioF()));
  header->addWidget(icon);
  auto* title = new QLabel(qs(kNotesHistoryTitle.in(l)), this);
  title->setObjectName(QStringLiteral("whatsNewHistoryTitle"));
  applyTextStyle(title, TextStyle::titleStrong);
  header->addWidget(title, 1);
  auto* close = new QPushButton(makeIcon(closeIcon(), notesColor(context, ReleaseNoteColor::muted), 18), {}, this);
  close->setObjectName(QStringLiteral("whatsNewHistoryCloseIcon"));
  close->setFlat(true);
  close->setAutoDefault(false);
  close->setToolTip(qs(kNotesClose.in(l)));
  header->addWidget(close);
  column->addLayout(header);

  versions_ = new QComboBox(this);
  versions_->setObjectName(QStringLiteral("whatsNewHistoryVersions"));
  // Entries follow the order of the notes, so the box's index can be passed to selectIndex
  // unchanged.
  for (const ReleaseNote& note : history_.notes()) {
    versions_->addItem(qs(note.formattedVersion() + " — " + localizedTitle(note, l)));
  }
  column->addWidget(versions_);

  auto* searchRow = new QHBoxLayout;
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("whatsNewHistorySearch"));
  search_->setPlaceholderText(qs(kNotesSearch.in(l)));
  searchRow->addWidget(search_, 1);
  clear_ = new QPushButton(makeIcon(closeIcon(), notesColor(context, ReleaseNoteColor::muted), 14), {}, this);
  clear_->setObjectName(QStringLiteral("whatsNewHistoryClear"));
  clear_->setFlat(true);
  // No button in this dialog is auto-default, so Enter in the search field presses none of them.
  clear_->setAutoDefault(false);
  clear_->setVisible(false);
  searchRow->addWidget(clear_);
  column->addLayout(searchRow);

  // One row of chips that scrolls sideways when the labels are long (Russian).
  QScrollArea* chipScroll = sidewaysScrollArea("whatsNewHistoryChips", this);
  auto* chipStrip = new QWidget(chipScroll);
  auto* chipRow = new QHBoxLayout(chipStrip);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(6);
  // Creates one chip and appends it to `chips_`. A click only stores the tag; renderChips then
  // decides what is checked, and renderItems what is listed.
  const auto addChip = [&](const QString& text, std::optional<ReleaseNoteTag> tag) {
    auto* chip = new QPushButton(text, chipStrip);
    // Keeps the label whole: the strip grows wider than the dialog and scrolls, where the layout
    // would otherwise squeeze the buttons.
    chip->setMinimumWidth(chip->sizeHint().width());
    chip->setObjectName(tag ? QString::fromStdString("whatsNewChip_" + std::string(releaseNoteTagName(*tag)))
                            : QStringLiteral("whatsNewChip_all"));
    chip->setCheckable(true);
    chip->setAutoDefault(false);
    chipRow->addWidget(chip);
    chips_.push_back(chip);
    connect(chip, &QPushButton::clicked, this, [this, tag] {
      history_.selectTag(tag);
      renderChips();
      renderItems();
    });
  };
  // The chip without a tag has to be added first and the others in the order of kReleaseNoteTags,
  // because renderChips finds them by position.
  addChip(qs(kNotesAll.in(l)), std::nullopt);
  for (const ReleaseNoteTag tag : kReleaseNoteTags) addChip(qs(releaseNoteTagLabel(tag).in(l)), tag);
  chipRow->addStretch(1);
  chipScroll->setWidget(chipStrip);
  chipScroll->setFixedHeight(chipStrip->sizeHint().height() + 14);
  column->addWidget(chipScroll);

  items_ = notesItemList(this, column, std::clamp(static_cast<int>(windowHeight(parent) * 0.45), 200, 360));
  empty_ = new QLabel(qs(kNotesNothing.in(l)), this);
  empty_->setObjectName(QStringLiteral("whatsNewHistoryEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  column->addWidget(empty_);

  auto* done = new QPushButton(qs(kNotesClose.in(l)), this);
  done->setObjectName(QStringLiteral("whatsNewHistoryClose"));
  done->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(done);
  column->addLayout(buttons);

  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(done, &QPushButton::clicked, this, &QDialog::reject);
  // Connected after the box is filled: the first addItem moves the index from -1 to 0, and the
  // handler needs `items_` and `empty_`, which did not exist then.
  connect(versions_, &QComboBox::currentIndexChanged, this, [this](int index) {
    history_.selectIndex(index);
    renderItems();
  });
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    history_.setSearchQuery(text.toStdString());
    // Follows the stored query, which has no blanks around it, so typing only spaces does not
    // bring up the clear button.
    clear_->setVisible(!history_.state().searchQuery.empty());
    renderItems();
  });
  // Emptying the field raises textChanged, and that handler resets the query, hides this button
  // and redraws the items.
  connect(clear_, &QPushButton::clicked, this, [this] { search_->clear(); });
  renderChips();
  renderItems();
}

// A checkable button flips itself on each click, so the marks are set again from the stored tag.
// Clicking the "All" chip while it is checked would otherwise leave no chip checked.
void WhatsNewHistoryDialog::renderChips() {
  const auto selected = history_.state().selectedTag;
  chips_[0]->setChecked(!selected.has_value());
  // Position 0 is the chip for all, so tag i sits at i + 1: `feature` at 1, `vps` at 6. With no
  // tag selected none of these comparisons holds.
  for (std::size_t i = 0; i < std::size(kReleaseNoteTags); ++i) chips_[i + 1]->setChecked(selected == kReleaseNoteTags[i]);
}

// Replaces the whole list after each choice. Without notes, or when the filter passes nothing, the
// list holds only its stretch and the notice below it is shown.
void WhatsNewHistoryDialog::renderItems() {
  clearLayout(items_);
  const std::vector<ReleaseNoteItem> shown = history_.shownItems(context_.language);
  for (const ReleaseNoteItem& item : shown) {
    items_->addWidget(new WhatsNewItemCard(
        item, context_,
        [this](const ReleaseNoteItem& i) {
          // Differs from act() in the first dialog: the click is not logged and nothing is
          // acknowledged, the history just closes before the route opens.
          if (!i.actionRoute) return;
          const std::string route = *i.actionRoute;
          const ScreenContext context = context_;
          const WhatsNewNavigation navigation = navigation_;
          reject();
          openReleaseNoteRoute(route, context, navigation);
        },
        items_->parentWidget()));
  }
  items_->addStretch(1);
  empty_->setVisible(shown.empty());
}

// Returns at once, as open() does not wait for the user. `closed` hangs on `finished`, which
// QDialog emits for accepting and rejecting alike, so it runs whichever way the dialog ends.
void showWhatsNewDialog(ProviderContainer& container, QWidget* host, const ScreenContext& context, bool forced,
                        WhatsNewNavigation navigation, std::function<void()> closed) {
  auto* dialog = new WhatsNewDialog(container, context, forced, std::move(navigation), host);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QDialog::finished, dialog, [closed](int) {
    if (closed) closed();
  });
  dialog->open();
}

// The last step of an item's button in both dialogs, run after the dialog has closed. A route
// outside the allowed list is not pushed; the window shows a message instead, or nothing when no
// window was given.
void openReleaseNoteRoute(const std::string& route, const ScreenContext& context, const WhatsNewNavigation& navigation) {
  if (releaseNoteRouteAllowed(route)) {
    if (navigation.push) navigation.push(route);
    return;
  }
  if (navigation.window == nullptr) return;
  auto* message = new QLabel(qs(kNotesRouteUnavailable.in(context.language)), navigation.window);
  message->setObjectName(QStringLiteral("whatsNewRouteUnavailable"));
  const QColor error = context.style ? toQColor(context.style->error) : QColor(0xef, 0x44, 0x44);
  message->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 8px; padding: 10px 16px; }")
                             .arg(error.name()));
  // The label is in no layout, so it has to be sized to its text before its width and height are
  // used below.
  message->adjustSize();
  const QSize room = navigation.window->size();
  // Centred, 32 above the bottom edge: in a window of 1280 by 800, a label of 240 by 36 goes to
  // 520, 732. The place is worked out once and does not follow a later resize.
  message->move((room.width() - message->width()) / 2, room.height() - message->height() - 32);
  message->show();
  message->raise();
  if (navigation.loop != nullptr) {
    // The window owns the label and may be destroyed within these four seconds; the QPointer is
    // null by then and the timer does nothing.
    QPointer<QLabel> shown(message);
    navigation.loop->schedule(kNotesMessageTime, [shown] {
      if (shown) shown->deleteLater();
    });
  }
}

}  // namespace zedevid
