/*
 * Builds a search dialog for strategies whose contents are drawn from one controller state. Typed
 * text and category clicks go to the controller, its change signal calls render(), and render()
 * throws the result rows away and builds them again from the state. The star and delete buttons on
 * a row call the controller too, and their outcome shows for two seconds in a coloured line at the
 * bottom. open() puts the dialog into a modal layer and sets overlay_, which close() then uses to
 * take the whole layer down.
 */
#include "app/features/workspace/presentation/strategy_search_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/theme/responsive.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/workspace/domain/workspace_panel_texts.h"
#include "domain/core/text.h"

namespace zedevid {

namespace sst = workspace_panel_texts;

namespace {

// Turns a theme role into text for a style sheet or QColor. A context without a style gives the
// caller's fallback, so the dialog can be built before or without a theme. name() yields #rrggbb
// without an alpha part.
QString colourOf(const ScreenContext& context, Argb AppThemeStyle::*role, const char* fallback) {
  if (context.style == nullptr) return QString::fromLatin1(fallback);
  return toQColor(context.style->*role).name();
}

}  // namespace

// Builds the fixed frame once; the rows come later from render(). The category buttons are made
// twice, as a sidebar and as chips, and `phone` decides here which set is visible; a later resize
// does not switch them. texts() must run after all labels and buttons are registered, and the
// first render() comes last because it needs rows_, filters_ and the controller.
StrategySearchDialog::StrategySearchDialog(std::unique_ptr<StrategySearchController> controller,
                                           std::function<void(const StrategySearchItem&)> onStrategySelected,
                                           const ScreenContext& context, bool phone, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), onSelected_(std::move(onStrategySelected)), context_(context) {
  setObjectName(QStringLiteral("strategySearchDialog"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* titleRow = new QHBoxLayout;
  title_ = roleLabel(TextStyle::titleLarge, "strategySearchTitle", this);
  titleRow->addWidget(title_, 1);
  auto* closeButton = new QToolButton(this);
  closeButton->setObjectName(QStringLiteral("strategySearchClose"));
  closeButton->setIcon(makeIcon(closeIcon(), QColor(colourOf(context_, &AppThemeStyle::onSurface, "#64748b")), 18));
  closeButton->setAutoRaise(true);
  titleRow->addWidget(closeButton);
  column->addLayout(titleRow);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("strategySearchField"));
  field_->setClearButtonEnabled(true);
  field_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
  field_->setStyleSheet(QStringLiteral("QLineEdit#strategySearchField { border-radius: 12px; padding: 8px 12px; }"));
  column->addWidget(field_);
  auto* body = new QHBoxLayout;
  body->setSpacing(16);
  auto* sidebar = new QWidget(this);
  sidebar->setObjectName(QStringLiteral("strategySearchSidebar"));
  sidebar->setFixedWidth(220);
  auto* side = new QVBoxLayout(sidebar);
  side->setContentsMargins(0, 0, 0, 0);
  side->setSpacing(4);
  // The label is kept as a pointer to the translatable text, not as a finished string, so that
  // texts() can fill the same button again in another language.
  struct Entry {
    StrategySearchFilter filter;
    const char* name;
    const Tr* label;
    const char* icon;
  };
  // The order matters: the sidebar loop below puts its headings before index 0 and index 2, so the
  // first two entries stand under the personal heading and the last two under the community one. A
  // new entry also needs the loop's bound of 4 raised, while the chips take the whole array.
  const Entry entries[] = {{StrategySearchFilter::favorites, "strategySearchFavorites", &sst::kFavorites, "★"},
                           {StrategySearchFilter::myStrategy, "strategySearchMine", &sst::kMyStrategy, "👤"},
                           {StrategySearchFilter::top, "strategySearchTop", &sst::kTop, "🏆"},
                           {StrategySearchFilter::trending, "strategySearchTrending", &sst::kTrending, "↗"}};
  // Creates a heading without text and registers it in sections_; texts() writes the words.
  auto section = [&](const char* name, const Tr& text) {
    auto* label = roleLabel(TextStyle::labelSmall, name, sidebar);
    sections_.emplace_back(label, &text);
    side->addWidget(label);
  };
  // Makes one category button for either set. `look` is a style sheet in which %1 becomes the
  // container colour and %2 the text colour of the checked button. Each button goes into
  // filterLabels_ for its text and into filters_ for its checked state, so both sets follow the
  // same state.
  auto makeFilter = [this](const Entry& e, const QString& name, QWidget* parent, const QString& look) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    filterLabels_.emplace_back(button, QString::fromUtf8(e.icon), e.label);
    button->setCheckable(true);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(look.arg(colourOf(context_, &AppThemeStyle::primaryContainer, "#334155"),
                                   colourOf(context_, &AppThemeStyle::primary, "#60a5fa")));
    // Copied out of the entry because the click handler outlives the constructor's local array, to
    // which `e` refers.
    const StrategySearchFilter filter = e.filter;
    connect(button, &QPushButton::clicked, this, [this, filter] {
      // While a search is active the categories do nothing; a selected one stays selected.
      if (!controller_->state().isSearchActive()) controller_->setFilter(filter);
      // A checkable button flips itself on a click, so clicking the selected category would
      // uncheck it. Rendering at once sets the mark back from the state, even if the filter did
      // not change.
      render();
    });
    filters_.emplace_back(e.filter, button);
    return button;
  };
  for (int i = 0; i < 4; ++i) {
    if (i == 0) section("strategySearchPersonal", sst::kPersonal);
    if (i == 2) {
      side->addSpacing(16);
      section("strategySearchCommunity", sst::kCommunity);
    }
    side->addWidget(makeFilter(entries[i], QString::fromLatin1(entries[i].name), sidebar,
                               QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; border-radius: 8px; }"
                                              "QPushButton:checked { background: %1; color: %2; font-weight: 600; }")));
  }
  // On a phone the categories are a row of chips above the results instead.
  auto* chips = new QScrollArea(this);
  chips->setObjectName(QStringLiteral("strategySearchChips"));
  chips->setFrameShape(QFrame::NoFrame);
  chips->setWidgetResizable(true);
  chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chips->setFixedHeight(44);
  auto* chipRow = new QWidget(chips);
  auto* chipLine = new QHBoxLayout(chipRow);
  chipLine->setContentsMargins(0, 0, 0, 0);
  chipLine->setSpacing(8);
  for (const Entry& e : entries) {
    chipLine->addWidget(makeFilter(e, QString::fromLatin1(e.name) + QStringLiteral("Chip"), chipRow,
                                   QStringLiteral("QPushButton { padding: 6px 12px; border-radius: 16px; border: 1px solid %1; }"
                                                  "QPushButton:checked { background: %1; color: %2; font-weight: 600; }")));
  }
  chipLine->addStretch(1);
  chips->setWidget(chipRow);
  // Inserting at count() appends, and as the body is added further down, the chips end up between
  // the field and the results.
  column->insertWidget(column->count(), chips);
  chips->setVisible(phone);
  sidebar->setVisible(!phone);
  side->addStretch(1);
  body->addWidget(sidebar);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::VLine);
  divider->setVisible(!phone);
  body->addWidget(divider);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("strategySearchResults"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  results_ = new QWidget(scroll);
  rows_ = new QVBoxLayout(results_);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(4);
  scroll->setWidget(results_);
  body->addWidget(scroll, 1);
  column->addLayout(body, 1);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("strategySearchMessage"));
  message_->setWordWrap(true);
  message_->hide();
  column->addWidget(message_);
  setMinimumSize(phone ? 0 : 400, 600);
  texts();

  connect(closeButton, &QToolButton::clicked, this, [this] { close(); });
  connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { controller_->onSearchChanged(toStd(text)); });
  // Both subscriptions capture `this`, so the destructor has to close them.
  changes_ = controller_->changes().listen([this](const int&) { render(); });
  favoriteFailures_ = controller_->favoriteFailures().listen([this](const std::exception_ptr& error) {
    showMessage(qs(sst::kFavoriteFailed.in(context_.language)) + qs(getExceptionString(error, context_.language)), false);
  });
  render();
}

// Ends the subscriptions before the members and child widgets go, so that no late signal renders
// into widgets that are already destroyed.
StrategySearchDialog::~StrategySearchDialog() {
  changes_.close();
  favoriteFailures_.close();
}

// Shows the dialog over the host's window and returns it; the layer's panel is its Qt parent. The
// screen type is taken from the width of the whole window, not of the host widget.
StrategySearchDialog* StrategySearchDialog::open(QWidget* host, std::unique_ptr<StrategySearchController> controller,
                                                 std::function<void(const StrategySearchItem&)> onStrategySelected,
                                                 const ScreenContext& context) {
  // Phone-sized windows get the chips and a dialog as wide as it may be, at most 600.
  const bool phone = screenTypeForWidth(host->window()->width()) == ScreenType::mobile;
  // The widths include the side margins set below: 632 less 2 × 16 leaves 600 for a phone's
  // dialog, and 848 less 2 × 24 leaves 800 otherwise.
  auto* overlay = new ModalOverlay(host->window(), ModalOverlay::Placement::centredDialog, phone ? 632 : 848);
  overlay->setObjectName(QStringLiteral("strategySearchLayer"));
  if (context.style != nullptr) {
    overlay->panel()->setStyleSheet(QStringLiteral("QFrame#modalPanel { background: %1; border-radius: 16px; }")
                                        .arg(toQColor(context.style->surface).name()));
  }
  auto* dialog = new StrategySearchDialog(std::move(controller), std::move(onStrategySelected), context, phone, overlay->panel());
  // Set before the layer opens, so that close() dismisses the layer instead of deleting the dialog
  // alone inside it.
  dialog->overlay_ = overlay;
  overlay->content()->setContentsMargins(phone ? 16 : 24, 16, phone ? 16 : 24, 16);
  overlay->content()->addWidget(dialog);
  overlay->open();
  // The on-screen keyboard would cover a phone's results.
  if (!phone) dialog->field_->setFocus();
  return dialog;
}

// The fixed labels get their words from texts(); the rows carry words and colours from the time
// they were built, so they have to be rendered anew.
void StrategySearchDialog::applyContext(const ScreenContext& context) {
  context_ = context;
  texts();
  render();
}

void StrategySearchDialog::texts() {
  const Language l = context_.language;
  title_->setText(qs(sst::kStrategies.in(l)));
  field_->setPlaceholderText(QStringLiteral("⌕  ") + qs(sst::kSearchHint.in(l)));
  for (auto& [label, text] : sections_) label->setText(qs(text->in(l)));
  for (auto& [button, icon, text] : filterLabels_) button->setText(icon + QStringLiteral("  ") + qs(text->in(l)));
}

// Hides QWidget::close(), which is not virtual: a call through a QWidget pointer would not come
// here. Without a layer the deletion is deferred, because the call can come from a click handler
// of one of the dialog's own buttons.
void StrategySearchDialog::close() {
  if (overlay_ != nullptr) {
    overlay_->dismiss();
  } else {
    deleteLater();
  }
}

// Rebuilds the results from the state. The cases are tested in order: loading, nothing asked for
// yet, then the sections of a search or of a category. Each early return leaves a single centred
// label in the list.
void StrategySearchDialog::render() {
  const StrategySearchState& s = controller_->state();
  const Language l = context_.language;
  // During a search no category is marked and all are disabled; when it ends, the selected one is
  // marked again from the state.
  for (auto& [filter, button] : filters_) {
    button->setChecked(!s.isSearchActive() && filter == s.selectedFilter());
    button->setEnabled(!s.isSearchActive());
  }
  // takeAt() hands the item over, so it is deleted here, while its widget is deleted later:
  // render() can run inside the click of a star in one of these very rows. The stretch at the end
  // has no widget, hence the test.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  auto centred = [this](const char* name, const Tr& text) {
    auto* label = roleLabel(TextStyle::bodyMedium, name, results_);
    label->setText(qs(text.in(context_.language)));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    rows_->addWidget(label, 1);
  };
  if (s.isLoading()) {
    auto* busy = roleLabel(TextStyle::bodyMedium, "strategySearchLoading", results_);
    busy->setText(QStringLiteral("…"));
    busy->setAlignment(Qt::AlignCenter);
    rows_->addWidget(busy, 1);
    return;
  }
  if (!s.results()) return centred("strategySearchStartTyping", sst::kStartTyping);
  // Counts sections, not rows. A category with a title but no strategies counts as one and shows
  // its bare heading, while a search with no match in either list stays at 0 and gets the "nothing
  // found" text.
  int entries = 0;
  if (s.isSearchActive()) {
    if (!s.favoriteMatches().empty()) {
      addHeader(qs(sst::kFavoritesHeading.in(l)));
      for (const auto& item : s.favoriteMatches()) addRow(item, true, s.isOwner(item), true);
      entries += 1;
    }
    if (!s.myMatches().empty()) {
      addHeader(qs(sst::kMyStrategiesHeading.in(l)));
      // Matches of the user's own strategies are passed as owned without asking, so each gets a
      // delete button; the star still depends on the favourites.
      for (const auto& item : s.myMatches()) addRow(item, s.isFavorite(item.id), true, false);
      entries += 1;
    }
  } else if (!s.categoryResults().empty() || !s.categoryTitle().empty()) {
    addHeader(qs(s.categoryTitle()));
    for (const auto& item : s.categoryResults()) addRow(item, s.isFavorite(item.id), s.isOwner(item), false);
    entries += 1;
  }
  if (entries == 0) return centred("strategySearchNothingFound", sst::kNoStrategiesFound);
  // Takes up the spare height, so that a short list stays at the top instead of being spread out.
  rows_->addStretch(1);
}

void StrategySearchDialog::addHeader(const QString& title) {
  auto* header = roleLabel(TextStyle::labelMedium, "strategySearchHeader", results_);
  header->setText(title);
  header->setContentsMargins(4, 8, 4, 4);
  rows_->addWidget(header);
}

// Adds one row with star, name over markets, and a delete button for the owner. The handlers hold
// their own copy of the item, as the state's lists can change while the row is on screen.
// `favoritesSection` is passed on to toggleStar(), where it settles the direction of the change.
void StrategySearchDialog::addRow(const StrategySearchItem& item, bool isFavorite, bool isOwner, bool favoritesSection) {
  const Language l = context_.language;
  auto* row = new QFrame(results_);
  row->setObjectName(QStringLiteral("strategySearchTile"));
  row->setProperty("strategyId", qs(item.id));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(4, 4, 4, 4);
  auto* star = new QToolButton(row);
  star->setObjectName(QStringLiteral("strategySearchStar"));
  star->setAutoRaise(true);
  star->setText(isFavorite ? QStringLiteral("★") : QStringLiteral("☆"));
  star->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 18px; }")
                          .arg(isFavorite ? colourOf(context_, &AppThemeStyle::warning, "#f59e0b")
                                          : colourOf(context_, &AppThemeStyle::outline, "#64748b")));
  line->addWidget(star);
  auto* open = new QPushButton(row);
  open->setObjectName(QStringLiteral("strategySearchOpen"));
  open->setFlat(true);
  open->setCursor(Qt::PointingHandCursor);
  const QString name = item.name.empty() ? qs(sst::kStrategyName.in(l)) : qs(item.name);
  const QString markets = item.recommendedMarkets.empty() ? qs(sst::kNoMarkets.in(l)) : qs(join(item.recommendedMarkets, ", "));
  open->setText(name + QStringLiteral("\n") + markets);
  open->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 8px; }"));
  line->addWidget(open, 1);
  if (isOwner) {
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("strategySearchDelete"));
    remove->setAutoRaise(true);
    remove->setIcon(makeIcon(trashIcon(), QColor(colourOf(context_, &AppThemeStyle::error, "#ef4444")), 18));
    remove->setIconSize(QSize(18, 18));
    connect(remove, &QToolButton::clicked, this, [this, item] { confirmDelete(item); });
    line->addWidget(remove);
  }
  connect(star, &QToolButton::clicked, this, [this, item, favoritesSection] { toggleStar(item, favoritesSection); });
  connect(open, &QPushButton::clicked, this, [this, item] {
    // The pick is not waited for: the dialog closes at once.
    auto selected = onSelected_;
    close();
    if (selected) selected(item);
  });
  rows_->addWidget(row);
}

// Asks the controller to add or remove a favourite; without a signed-in user or an id nothing
// happens, and the check also guards the dereference below. The message appears at once, without
// waiting for the outcome. A failure arrives through favoriteFailures() and replaces it.
void StrategySearchDialog::toggleStar(const StrategySearchItem& item, bool favoritesSection) {
  const StrategySearchState& s = controller_->state();
  if (!s.currentUserId() || item.id.empty()) return;
  // A star in the favourites section always removes. Elsewhere it inverts the present state, read
  // before the call so that the message names the change that was asked for.
  const bool next = favoritesSection ? false : !s.isFavorite(item.id);
  controller_->toggleFavorite(next, item.id, *s.currentUserId());
  const Language l = context_.language;
  const QString name = item.name.empty() ? qs(sst::kStrategyName.in(l)) : qs(item.name);
  showMessage(name + qs((next ? sst::kAddedToFavorites : sst::kRemovedFromFavorites).in(l)),
              next ? colourOf(context_, &AppThemeStyle::success, "#16a34a") : colourOf(context_, &AppThemeStyle::primary, "#2563eb"));
}

// Asks in a second layer over the same window before anything is deleted. Cancel only dismisses
// that layer.
void StrategySearchDialog::confirmDelete(const StrategySearchItem& item) {
  const Language l = context_.language;
  auto* overlay = new ModalOverlay(window(), ModalOverlay::Placement::centredDialog, 420);
  overlay->setObjectName(QStringLiteral("strategySearchDeleteLayer"));
  if (context_.style != nullptr) {
    overlay->panel()->setStyleSheet(QStringLiteral("QFrame#modalPanel { background: %1; border-radius: 16px; }")
                                        .arg(toQColor(context_.style->surface).name()));
  }
  auto* title = roleLabel(TextStyle::titleMedium, "strategySearchDeleteTitle", overlay->panel());
  title->setText(qs(sst::kDeleteStrategy.in(l)));
  auto* text = roleLabel(TextStyle::bodyMedium, "strategySearchDeleteText", overlay->panel());
  text->setWordWrap(true);
  text->setText(qs(sst::kDeleteAskA.in(l)) + qs(item.name) + qs(sst::kDeleteAskB.in(l)));
  overlay->content()->addWidget(title);
  overlay->content()->addWidget(text);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(qs(sst::kCancel.in(l)), overlay->panel());
  cancel->setObjectName(QStringLiteral("strategySearchDeleteCancel"));
  auto* confirm = new QPushButton(qs(sst::kDelete.in(l)), overlay->panel());
  confirm->setObjectName(QStringLiteral("strategySearchDeleteConfirm"));
  confirm->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(colourOf(context_, &AppThemeStyle::error, "#ef4444")));
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  overlay->content()->addLayout(buttons);
  QPointer<ModalOverlay> layer(overlay);
  connect(cancel, &QPushButton::clicked, overlay, [layer] {
    if (layer) layer->dismiss();
  });
  // The question and the deletion can both outlast the dialog, so the handlers hold guarded
  // pointers, which turn null when their object is destroyed, instead of `this`.
  QPointer<StrategySearchDialog> self(this);
  connect(confirm, &QPushButton::clicked, overlay, [self, layer, item] {
    if (layer) layer->dismiss();
    if (!self) return;
    // The answer may come after the dialog was closed, so `self` is tested again inside the
    // callback. The language is also read there, so the message follows a change made in the
    // meantime. A null error means success.
    self->controller_->deleteStrategy(item.id, [self, item](std::exception_ptr error) {
      if (!self) return;
      const Language language = self->context_.language;
      if (!error) {
        self->showMessage(qs(sst::kDeletedA.in(language)) + qs(item.name) + qs(sst::kDeletedB.in(language)), true);
      } else {
        self->showMessage(qs(sst::kDeleteFailed.in(language)) + qs(getExceptionString(error, language)), false);
      }
    });
  });
  overlay->open();
}

// Picks green or red and passes the colour on to the other overload. A string literal as second
// argument would land here, since a pointer converts to bool before it converts to QString;
// colours have to be passed as QString.
void StrategySearchDialog::showMessage(const QString& text, bool success) {
  showMessage(text, success ? colourOf(context_, &AppThemeStyle::success, "#16a34a") : colourOf(context_, &AppThemeStyle::error, "#dc2626"));
}

void StrategySearchDialog::showMessage(const QString& text, const QString& background) {
  message_->setText(text);
  message_->setStyleSheet(QStringLiteral("QLabel#strategySearchMessage { background: %1; color: white; border-radius: 8px; padding: 8px 12px; }")
                              .arg(background));
  message_->show();
  QPointer<QLabel> shown(message_);
  const QString current = text;
  // Hides the message after two seconds, but only if it is still the same text. With A shown at 0
  // ms and B at 1500 ms, A's timer fires at 2000 ms, finds B and leaves it; B goes at 3500 ms.
  // With the label as context, the timer's call is dropped if the label is destroyed first.
  QTimer::singleShot(2000, message_, [shown, current] {
    if (shown && shown->text() == current) shown->hide();
  });
}

}  // namespace zedevid
