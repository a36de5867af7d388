/*
 * Draws the strategy hub from the controller's state and passes user actions on to the controller,
 * the open and AI callbacks or the runner. The constructor builds the fixed widgets once and
 * subscribes; each state change then runs render, which sets texts and visibility, opens or closes
 * the import dialog and builds the cards anew. Layout that depends on width runs apart from that:
 * eventFilter turns resizes of the header and the card area into arrangeHeader and placeCards.
 * With a runner, a card also gets a deploy button or a menu, and a changed menu state rebuilds the
 * cards.
 */
#include "app/features/strategies/presentation/strategy_hub_screen.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/busy_ring.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/strategies/domain/strategy_vps_menu.h"
#include "app/features/strategies/presentation/import_strategy_dialog.h"
#include "app/features/strategies/presentation/strategy_hub_texts.h"

namespace zedevid {

namespace sht = strategy_hub_texts;

namespace {

// The button comes without text, because the text depends on the language and is set by render or
// makeCard.
QPushButton* namedButton(const char* name, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// Outlined in the primary colour on a light tint of it.
QPushButton* aiButton(const char* name, QWidget* parent) {
  auto* button = namedButton(name, parent);
  button->setProperty("kind", QStringLiteral("primaryTint"));
  button->setIcon(makeIcon(sparkleIcon(), QColor(0x63, 0x66, 0xf1), 18));
  button->setStyleSheet(QStringLiteral("QPushButton { color: #6366f1; border: 1px solid #6366f1; border-radius: 6px;"
                                       " background: rgba(99,102,241,0.10); padding: 6px 14px; }"
                                       " QPushButton:hover { background: rgba(99,102,241,0.18); }"
                                       " QPushButton:disabled { color: rgba(99,102,241,0.45); border-color: rgba(99,102,241,0.35); }"));
  return button;
}

// The colour tints an entry's icon; openVpsMenu gives the text the tone's colour only for errors.
// A plain tone leaves the switch and takes the grey below.
QColor vpsMenuColor(VpsMenuTone tone) {
  switch (tone) {
    case VpsMenuTone::warning: return QColor(0xf9, 0x73, 0x16);
    case VpsMenuTone::success: return QColor(0x22, 0xc5, 0x5e);
    case VpsMenuTone::primary: return QColor(0x63, 0x66, 0xf1);
    case VpsMenuTone::error: return QColor(0xef, 0x44, 0x44);
    case VpsMenuTone::plain: break;
  }
  return QColor(0xcb, 0xd5, 0xe1);
}

// Maps an entry's value to its icon. A value that is not listed gets the warning icon, so a new
// menu entry needs a line here to have its own.
IconShape vpsMenuIcon(const std::string& value) {
  if (value == "switch_vps") return forwardArrowIcon();
  if (value == "toggle_ai" || value == "ai_thoughts") return sparkleIcon();
  if (value == "config") return settingsIcon();
  if (value == "incidents") return shieldIcon();
  if (value == "unload") return exportIcon();
  return warningIcon();
}

QFrame* panel(const char* name, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setFrameShape(QFrame::StyledPanel);
  return frame;
}

}  // namespace

// createWithAi and runner may both be empty. Without the first, the two AI buttons stay hidden;
// without the second, cards offer neither deploying nor a runner menu.
StrategyHubScreen::StrategyHubScreen(std::shared_ptr<StrategyHubController> controller, QWidget* parent,
                                     std::function<void(const std::string&)> openStrategy,
                                     std::function<void()> createWithAi, std::shared_ptr<StrategyRunnerActions> runner)
    : Screen(parent),
      controller_(std::move(controller)),
      openStrategy_(std::move(openStrategy)),
      createWithAi_(std::move(createWithAi)),
      runner_(std::move(runner)) {
  setObjectName(QStringLiteral("strategyHub"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("strategyListScroll"));
  // The page follows the viewport's width, which lets the cards reflow into fewer columns when the
  // window narrows.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* page = new QWidget(scroll);
  auto* centre = new QHBoxLayout(page);
  auto* content = new QWidget(page);
  content->setMaximumWidth(static_cast<int>(kStrategyListMaxWidth));
  content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  centre->addWidget(content, 1, Qt::AlignTop);
  scroll->setWidget(page);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);

  header_ = new QWidget(content);
  header_->setObjectName(QStringLiteral("listHeader"));
  // Ignored lets the header become narrower than its row of buttons. With a policy that respects
  // the row's minimum width, the header could not shrink to the widths at which arrangeHeader
  // picks a narrower form.
  header_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  title_ = roleLabel(TextStyle::headlineMedium, QStringLiteral("hubTitle"), header_);
  subtitle_ = roleLabel(TextStyle::bodyMedium, QStringLiteral("hubSubtitle"), header_);
  subtitle_->setWordWrap(true);
  import_ = namedButton("importJson", header_);
  backup_ = namedButton("backupJson", header_);
  create_ = primaryButton("createStrategy", header_);
  create_->setMinimumHeight(0);
  create_->setProperty("tourTarget", QStringLiteral("strategy_create_btn"));
  create_->setIcon(makeIcon(plusIcon(), Qt::white, 18));
  createRing_ = addBusyRing(create_, RingPlace::icon);
  headerAi_ = aiButton("createWithAi", header_);
  headerAi_->setVisible(static_cast<bool>(createWithAi_));
  for (QPushButton* button : {import_, backup_}) button->setProperty("kind", QStringLiteral("outlined"));
  import_->setIcon(makeIcon(importIcon(), QColor(0x94, 0xa3, 0xb8), 18));
  backup_->setIcon(makeIcon(exportIcon(), QColor(0x94, 0xa3, 0xb8), 18));
  layout->addWidget(header_);
  // The header's own width decides its arrangement, so its resizes are watched and not those of
  // the screen.
  header_->installEventFilter(this);

  messageBar_ = panel("hubMessageBar", this);
  auto* bar = new QHBoxLayout(messageBar_);
  message_ = roleLabel(TextStyle::bodyMedium, QStringLiteral("hubMessage"), messageBar_);
  dismiss_ = linkButton("dismissMessage", messageBar_);
  bar->addWidget(message_, 1);
  bar->addWidget(dismiss_);
  layout->addWidget(messageBar_);

  deleteBox_ = panel("deleteConfirmation", this);
  auto* del = new QHBoxLayout(deleteBox_);
  deleteQuestion_ = roleLabel(TextStyle::warningText, QStringLiteral("deleteQuestion"), deleteBox_);
  confirmDelete_ = namedButton("confirmDelete", deleteBox_);
  cancelDelete_ = namedButton("cancelDelete", deleteBox_);
  del->addWidget(deleteQuestion_, 1);
  del->addWidget(confirmDelete_);
  del->addWidget(cancelDelete_);
  layout->addWidget(deleteBox_);


  status_ = roleLabel(TextStyle::labelMuted, QStringLiteral("hubStatus"), content);
  layout->addWidget(status_);
  // Turns while the first list loads.
  listLoading_ = new BusyRing(QColor(0x8b, 0x5c, 0xf6), content, 28);
  listLoading_->setObjectName(QStringLiteral("listLoading"));
  layout->addWidget(listLoading_, 0, Qt::AlignHCenter);

  emptyPanel_ = panel("emptyState", content);
  emptyPanel_->setMaximumWidth(640);
  auto* empty = new QVBoxLayout(emptyPanel_);
  empty->setContentsMargins(32, 32, 32, 32);
  empty->setSpacing(12);
  auto* icon = new QLabel(QStringLiteral("✦"), emptyPanel_);
  icon->setObjectName(QStringLiteral("emptyIcon"));
  icon->setAlignment(Qt::AlignCenter);
  icon->setFixedSize(72, 72);
  icon->setStyleSheet(QStringLiteral("font-size: 32px; border-radius: 36px; background: rgba(120, 120, 255, 0.15);"));
  emptyTitle_ = roleLabel(TextStyle::titleMedium, QStringLiteral("hubEmpty"), emptyPanel_);
  emptyText_ = roleLabel(TextStyle::bodyMedium, QStringLiteral("emptyText"), emptyPanel_);
  for (QLabel* label : {emptyTitle_, emptyText_}) {
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
  }
  getStarted_ = primaryButton("getStarted", emptyPanel_);
  getStarted_->setMinimumHeight(0);
  getStartedRing_ = addBusyRing(getStarted_, RingPlace::centre);
  emptyAi_ = aiButton("emptyCreateWithAi", emptyPanel_);
  emptyAi_->setVisible(static_cast<bool>(createWithAi_));
  empty->addWidget(icon, 0, Qt::AlignHCenter);
  empty->addWidget(emptyTitle_);
  empty->addWidget(emptyText_);
  auto* emptyButtons = new QHBoxLayout;
  emptyButtons->setSpacing(12);
  emptyButtons->addStretch(1);
  emptyButtons->addWidget(emptyAi_);
  emptyButtons->addWidget(getStarted_);
  emptyButtons->addStretch(1);
  empty->addLayout(emptyButtons);
  // Centred by stretches, not by an alignment: an aligned widget gets its one-line height and clips the
  // wrapped title and text (French and Russian wrap).
  auto* emptyRow = new QHBoxLayout();
  emptyRow->addStretch(1);
  emptyRow->addWidget(emptyPanel_, 4);
  emptyRow->addStretch(1);
  layout->addLayout(emptyRow);

  rowsArea_ = new QWidget(content);
  rowsArea_->setObjectName(QStringLiteral("strategyList"));
  grid_ = new QGridLayout(rowsArea_);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(static_cast<int>(kStrategyGridSpacing));
  // Keeps the rows at the top when the area is taller than they are, instead of spreading them
  // over the height.
  grid_->setAlignment(Qt::AlignTop);
  rowsArea_->installEventFilter(this);
  layout->addWidget(rowsArea_);
  layout->addStretch(1);

  connect(dismiss_, &QPushButton::clicked, this, [this] { controller_->dismissMessage(); });
  // Both create buttons share this action. The language is read at the click, so the new
  // strategy's default name follows a language change made after the screen was built.
  const auto create = [this] { controller_->createStrategy(sht::kNewStrategy.str(language_), openStrategy_); };
  connect(create_, &QPushButton::clicked, this, create);
  connect(getStarted_, &QPushButton::clicked, this, create);
  for (QPushButton* button : {headerAi_, emptyAi_}) {
    connect(button, &QPushButton::clicked, this, [this] {
      if (createWithAi_) createWithAi_();
    });
  }
  connect(import_, &QPushButton::clicked, this, [this] { controller_->importJson(); });
  connect(backup_, &QPushButton::clicked, this, [this] { controller_->backupAll(); });
  connect(confirmDelete_, &QPushButton::clicked, this, [this] { controller_->confirmDelete(); });
  connect(cancelDelete_, &QPushButton::clicked, this, [this] { controller_->cancelDelete(); });
  // The handler ignores the state it is given: render reads the controller's current state itself.
  subscription_ = controller_->onChanged().listen([this](const StrategyHubState&) { render(); });
  // A card's runner menu comes and goes with its session; the AI entry follows the AI switch.
  if (runner_) {
    vpsMenus_ = runner_->listenVpsMenus([this] {
      // shownMenus_ records what each card was built with, the absence of a menu included. The
      // cards are rebuilt only when the runner now reports something else, for example a menu
      // where none was shown. One difference is enough, since renderRows rebuilds all cards and
      // refills the map.
      for (const auto& strategy : controller_->state().strategies) {
        const auto shown = shownMenus_.find(strategy.id());
        if (shown == shownMenus_.end() || shown->second != runner_->vpsMenuOf(strategy)) return renderRows();
      }
    });
  }
  // No resize has arrived yet, so the header gets its first layout and the widgets their first
  // texts here.
  arrangeHeader();
  render();
}

// The widget already has its new size when the filter sees the event. The event is passed on and
// not consumed, so the widget still handles it.
bool StrategyHubScreen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (watched == header_) arrangeHeader();
    if (watched == rowsArea_) placeCards();
  }
  return Screen::eventFilter(watched, event);
}

ScreenType StrategyHubScreen::screenType() const { return screenTypeForWidth(window()->width()); }

// Chooses the header's form from the screen type and the header's width, then lays out the same
// widgets again. Buttons and labels are kept, so their texts, states and connections survive the
// change.
void StrategyHubScreen::arrangeHeader() {
  const ListHeaderArrangement arrangement = listHeaderArrangement(screenType(), header_->width());
  // Resizes come often while a window is dragged; the layout is built again only when the form
  // really changes.
  if (arrangement_ == arrangement) return;
  arrangement_ = arrangement;
  // A widget accepts a new layout only once the old one is gone. Deleting a layout removes its
  // nested layouts but leaves the widgets alive, and on the first call there is none to delete.
  delete header_->layout();
  // Indexed by the value of ListHeaderButton, so this order must match the enum. The AI slot is
  // null without a callback, and the loop below then skips it.
  QPushButton* byKind[] = {import_, backup_, createWithAi_ ? headerAi_ : nullptr, create_};
  std::vector<QPushButton*> buttons;
  for (const ListHeaderButton b : listHeaderOrder(arrangement)) {
    if (QPushButton* button = byKind[static_cast<int>(b)]) buttons.push_back(button);
  }
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  if (arrangement == ListHeaderArrangement::besideTitle) {
    auto* line = new QHBoxLayout(header_);
    line->setContentsMargins(0, 0, 0, 0);
    line->addLayout(texts, 1);
    row->addStretch(1);
    for (QPushButton* button : buttons) row->addWidget(button);
    line->addLayout(row);
    // Keeps the buttons level with the title when the subtitle makes the text block taller than
    // they are.
    line->setAlignment(row, Qt::AlignTop);
  } else if (arrangement == ListHeaderArrangement::belowTitle) {
    auto* column = new QVBoxLayout(header_);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(texts);
    for (QPushButton* button : buttons) row->addWidget(button);
    row->addStretch(1);
    column->addLayout(row);
  } else {
    auto* column = new QVBoxLayout(header_);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(texts);
    // The stacked form sets its own order and does not use the list built above. Import and backup
    // share one line in equal halves, while the other buttons take the full width.
    if (createWithAi_) column->addWidget(headerAi_);
    column->addWidget(create_);
    row->addWidget(import_, 1);
    row->addWidget(backup_, 1);
    column->addLayout(row);
  }
  header_->setProperty("arrangement", arrangement == ListHeaderArrangement::besideTitle  ? QStringLiteral("besideTitle")
                                      : arrangement == ListHeaderArrangement::belowTitle ? QStringLiteral("belowTitle")
                                                                                         : QStringLiteral("stacked"));
}

// Sets the cards' height and places them in the grid. It runs after each rebuild and on each
// resize of the area; the column count must be at least one, because it is used as a divisor.
void StrategyHubScreen::placeCards() {
  const int columns = strategyGridColumns(rowsArea_->width());
  const int height = strategyCardHeight(screenType());
  // Done before the early return: the screen type can change the height while the number of
  // columns stays the same.
  for (QWidget* card : cards_) card->setFixedHeight(height);
  // The grid is as tall as its rows; the page scrolls, the rows never squeeze.
  const int rows = (static_cast<int>(cards_.size()) + columns - 1) / columns;
  // Seven cards in three columns give (7 + 3 - 1) / 3 = 3 rows, so three heights and two gaps. No
  // cards give no rows, and the test for that avoids counting minus one gap.
  rowsArea_->setMinimumHeight(rows == 0 ? 0 : rows * height + (rows - 1) * static_cast<int>(kStrategyGridSpacing));
  // With the same columns and each card already in the grid, only heights needed an update.
  // renderRows sets columns_ to 0 so that new cards do not stop here.
  if (columns == columns_ && grid_->count() == static_cast<int>(cards_.size())) return;
  for (QWidget* card : cards_) grid_->removeWidget(card);
  // Covers the old count as well as the new. Going from three columns to two sets column 2 back to
  // 0; with its stretch left at 1 the empty column would still claim width.
  for (int c = 0; c < std::max(columns, columns_); ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
  columns_ = columns;
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    // Fills row by row: with three columns the fifth card has index 4 and lands in row 1, column
    // 1, both counted from 0.
    grid_->addWidget(cards_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
  }
}

// Texts are set by value and do not follow the language, so a new context needs a full render,
// open import dialog included.
void StrategyHubScreen::applyContext(const ScreenContext& context) {
  language_ = context.language;
  render();
}

// Turns a notice into text in the current language. Most kinds are a fixed phrase followed by the
// strategy's name; the failure kinds also use the count or the stored exception.
QString StrategyHubScreen::messageText(const HubMessage& m) const {
  const auto l = language_;
  const QString name = qs(m.name);
  switch (m.kind) {
    case HubNotice::created: return qs(sht::kCreated.in(l)) + name;
    case HubNotice::exported: return qs(sht::kExported.in(l)) + name;
    case HubNotice::notExported: return qs(sht::kNotExported.in(l));
    case HubNotice::backupSaved: return qs(sht::kBackupSaved.in(l));
    case HubNotice::imported: return qs(sht::kImported.in(l));
    // A failed import carries either a ready text in name, shown as it is, or a number of errors.
    // With an empty name and a count of 3, the 3 is set between the two phrase halves.
    case HubNotice::importFailed:
      if (!m.name.empty()) return name;
      return qs(sht::kImportErrorsBefore.in(l)) + QString::number(m.count) + qs(sht::kImportErrorsAfter.in(l));
    case HubNotice::createFailed: return qs(sht::kCreateFailed.in(l)) + qs(getExceptionString(m.failure, l));
    case HubNotice::duplicated: return qs(sht::kDuplicated.in(l)) + name;
    case HubNotice::deleted: return qs(sht::kDeleted.in(l)) + name;
    case HubNotice::published: return qs(sht::kPublished.in(l)) + name;
    case HubNotice::unpublished: return qs(sht::kUnpublished.in(l)) + name;
    case HubNotice::started: return qs(sht::kStarted.in(l)) + name;
    case HubNotice::stopped: return qs(sht::kStopped.in(l)) + name;
    case HubNotice::deleteBlocked: return qs(sht::kDeleteBlocked.in(l)) + name;
    case HubNotice::failed: break;
  }
  // Reached by the general failure, which puts the strategy's name before the error when there is
  // one, as in "Alpha: …".
  const QString failure = qs(getExceptionString(m.failure, l));
  return m.name.empty() ? failure : name + QStringLiteral(": ") + failure;
}

// Sets everything from the state without comparing it with what is on screen, so it can run after
// any change and in any state. New widgets that depend on language or state have to be updated
// here.
void StrategyHubScreen::render() {
  const auto l = language_;
  const StrategyHubState& s = controller_->state();
  title_->setText(qs(sht::kTitle.in(l)));
  subtitle_->setText(qs(sht::kSubtitle.in(l)));
  create_->setText(qs(sht::kCreate.in(l)));
  import_->setText(qs(sht::kImport.in(l)));
  backup_->setText(qs(sht::kBackup.in(l)));
  dismiss_->setText(qs(sht::kDismiss.in(l)));
  headerAi_->setText(qs(sht::kCreateWithAi.in(l)));
  emptyAi_->setText(qs(sht::kCreateWithAi.in(l)));
  // Creating, importing and the AI entries need a signed-in user and no creation under way, which
  // also stops a second press from starting another creation.
  const bool idle = s.signedIn && !s.creating;
  for (QPushButton* button : {create_, import_, getStarted_, headerAi_, emptyAi_}) {
    button->setEnabled(idle);
    button->setProperty("busy", s.creating);
  }
  // A backup also needs at least one strategy to write.
  backup_->setEnabled(idle && !s.strategies.empty());
  // While a creation runs the create button's ring stands where its icon was, and "Get Started"'s
  // in place of its text (kept as wide as the text).
  QPixmap blank(18, 18);
  // A new pixmap's content is undefined, so it is cleared before use. The empty icon has the size
  // of the plus icon, so the button's text does not move while the ring turns.
  blank.fill(Qt::transparent);
  create_->setIcon(s.creating ? QIcon(blank) : makeIcon(plusIcon(), Qt::white, 18));
  createRing_->setSpinning(s.creating);
  const QString started = qs(sht::kGetStarted.in(l));
  // Measured from the text before it is cleared below, with 32 pixels added for the space around
  // it; measuring the empty button would let it shrink.
  getStarted_->setMinimumWidth(getStarted_->fontMetrics().horizontalAdvance(started) + 32);
  getStarted_->setText(s.creating ? QString() : started);
  getStartedRing_->setSpinning(s.creating);

  messageBar_->setVisible(s.message.has_value());
  if (s.message) {
    message_->setText(messageText(*s.message));
    message_->setProperty("isError", s.message->isError());
    messageBar_->setProperty("isError", s.message->isError());
    message_->setStyleSheet(s.message->isError() ? QStringLiteral("color: #c62828;") : QStringLiteral("color: #2e7d32;"));
  }

  deleteBox_->setVisible(s.pendingDelete.has_value());
  if (s.pendingDelete) {
    QString name;
    // The state holds only the id of the strategy to delete, so its name is looked up in the
    // current list.
    for (const auto& strategy : s.strategies) {
      if (strategy.id() == *s.pendingDelete) name = qs(strategy.name());
    }
    deleteQuestion_->setText(qs(sht::kDeleteQuestion.in(l)) + QStringLiteral("\"") + name + QStringLiteral("\""));
    confirmDelete_->setText(qs(sht::kConfirmDelete.in(l)));
    cancelDelete_->setText(qs(sht::kCancel.in(l)));
  }

  renderImport();

  // True when the list itself can be shown. A reload with five strategies present keeps them
  // visible; a load with none yet shows the status line and the ring, and an error hides the list
  // even if strategies are held.
  const bool listed = s.signedIn && !s.listError && !(s.loading && s.strategies.empty());
  if (!s.signedIn) {
    status_->setText(qs(sht::kSignIn.in(l)));
  } else if (s.listError) {
    status_->setText(qs(getExceptionString(s.listError, l)));
  } else {
    // Also set when the list is shown, but the label is then hidden by the line after the
    // branches.
    status_->setText(qs(sht::kLoading.in(l)));
  }
  status_->setVisible(!listed);
  listLoading_->setSpinning(s.signedIn && !s.listError && s.loading && s.strategies.empty());
  emptyTitle_->setText(qs(sht::kEmptyTitle.in(l)));
  emptyText_->setText(qs(sht::kEmptyText.in(l)));
  // The empty panel and the card area exclude each other, and both are hidden while the status
  // line is shown.
  emptyPanel_->setVisible(listed && s.strategies.empty());
  rowsArea_->setVisible(listed && !s.strategies.empty());
  renderRows();
}

// Brings the dialog in line with the state: opens it when a step appears, updates it while the
// step lasts and removes it when the step ends.
void StrategyHubScreen::renderImport() {
  // The dialog lives as long as the controller's import step.
  if (!controller_->state().importStep) {
    if (importDialog_ != nullptr) {
      ImportStrategyDialog* done = importDialog_;
      // The member is cleared before the dialog is hidden, so a render caused by hiding it finds
      // no dialog to close again. The dialog may be the source of the current event, hence the
      // delayed deletion.
      importDialog_ = nullptr;
      done->hide();
      done->deleteLater();
    }
    return;
  }
  const bool opening = importDialog_ == nullptr;
  // Filled by render before it is opened, so it does not appear empty. Later renders reuse the
  // same dialog and do not open it again.
  if (opening) importDialog_ = new ImportStrategyDialog(controller_, this);
  importDialog_->render(language_);
  if (opening) importDialog_->open();
}

// Replaces all cards with new ones built from the current list. Cards hold no state of their own
// that must survive, since what they show comes from the controller and the runner.
void StrategyHubScreen::renderRows() {
  for (QWidget* card : cards_) {
    grid_->removeWidget(card);
    // A card may be the sender of the click that led here; it goes once the event is handled.
    card->setProperty("deleted", true);
    card->hide();
    card->deleteLater();
  }
  // Both containers are emptied together: cards_ must not keep pointers to cards about to be
  // deleted, and shownMenus_ must not keep entries for strategies that have left the list.
  cards_.clear();
  shownMenus_.clear();
  for (const auto& strategy : controller_->state().strategies) cards_.push_back(makeCard(strategy));
  // Makes the column count differ from any real one, so placeCards puts the new cards into the
  // grid.
  columns_ = 0;
  placeCards();
}

// Builds one card with its texts, states and connections. A card is not updated afterwards; a
// change of state replaces it through renderRows.
QWidget* StrategyHubScreen::makeCard(const StrategyByMarket& strategy) {
  const auto l = language_;
  const StrategyHubState& s = controller_->state();
  auto* card = panel("strategyRow", rowsArea_);
  card->setProperty("strategyId", qs(strategy.id()));
  card->setProperty("strategyName", qs(strategy.name()));
  card->setMaximumWidth(static_cast<int>(kStrategyCardMaxWidth));
  // The grid column alone decides the width, so a long name wraps instead of widening the column.
  // The height is fixed by placeCards.
  card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 16, 16, 16);
  auto* name = roleLabel(TextStyle::titleSmall, QStringLiteral("strategyName"), card);
  name->setText(qs(strategy.name()));
  name->setWordWrap(true);
  auto* status = roleLabel(TextStyle::labelMuted, QStringLiteral("strategyStatus"), card);
  // Indexed by the status value, so the order of the texts must match the enum.
  status->setText(qs(sht::kStatuses[static_cast<int>(strategy.status())].in(l)));
  // A parent id that is present but empty counts as no parent, and the card then gets the original
  // badge.
  const bool fork = strategy.parentId() && !strategy.parentId()->empty();
  auto* lineage = roleLabel(fork ? TextStyle::badgeInfo : TextStyle::badgePrimary, QStringLiteral("strategyLineage"), card);
  lineage->setText(qs((fork ? sht::kForkBadge : sht::kOriginalBadge).in(l)));
  const bool locked = s.lockedIds.count(strategy.id()) > 0;
  if (locked) name->setText(name->text() + QStringLiteral(" 🔒"));
  auto* lockedBadge = roleLabel(TextStyle::badgeInfo, QStringLiteral("strategyLocked"), card);
  lockedBadge->setText(qs(sht::kLockedBadge.in(l)));
  lockedBadge->setToolTip(qs(sht::kLockedTip.in(l)));
  lockedBadge->setVisible(locked);
  const bool aiOn = strategy.aiManager() != nullptr && strategy.aiManager()->isEnabled();
  auto* aiBadge = roleLabel(TextStyle::badgePrimary, QStringLiteral("strategyAi"), card);
  aiBadge->setText(qs(sht::kAiBadge.in(l)));
  aiBadge->setToolTip(qs(sht::kAiTip.in(l)));
  aiBadge->setVisible(aiOn);
  // Run and stop go to the strategy's runner and wait for its acknowledgement.
  const bool requested = s.controlRequested.count(strategy.id()) > 0;
  // Any status other than stopped offers the stop control, not just running.
  const bool active = strategy.status() != StrategyStatus::stopped;
  auto* control = namedButton(active ? "stopStrategy" : "runStrategy", card);
  control->setText(qs((requested ? sht::kRequested : active ? sht::kStop : sht::kRun).in(l)));
  control->setEnabled(!requested);
  control->setProperty("requested", requested);
  auto* publish = new QCheckBox(qs(sht::kPublish.in(l)), card);
  publish->setObjectName(QStringLiteral("publishStrategy"));
  // Set before the toggled signal is connected below. The other way round, building the card of a
  // published strategy would send a publish request on each render.
  publish->setChecked(s.publishedIds.count(strategy.id()) > 0);
  auto* open = namedButton("openStrategy", card);
  open->setText(qs(sht::kOpen.in(l)));
  auto* exportButton = namedButton("exportStrategy", card);
  exportButton->setText(qs(sht::kExport.in(l)));
  auto* duplicate = namedButton("duplicateStrategy", card);
  duplicate->setText(qs(sht::kDuplicate.in(l)));
  auto* remove = namedButton("deleteStrategy", card);
  remove->setText(qs(sht::kDelete.in(l)));
  // A strategy traders use stays as it is: the server refuses its deletion anyway.
  remove->setEnabled(!locked);
  if (locked) remove->setToolTip(qs(sht::kCannotDeleteLocked.in(l)));
  column->addWidget(name);
  auto* badges = new QHBoxLayout;
  badges->addWidget(status);
  badges->addWidget(lineage);
  badges->addWidget(lockedBadge);
  badges->addWidget(aiBadge);
  badges->addStretch(1);
  badges->addWidget(control);
  column->addLayout(badges);
  column->addStretch(1);
  column->addWidget(publish);
  auto* actions = new QGridLayout;
  actions->addWidget(open, 0, 0);
  actions->addWidget(exportButton, 0, 1);
  actions->addWidget(duplicate, 1, 0);
  actions->addWidget(remove, 1, 1);
  column->addLayout(actions);
  // The handlers keep copies of the id, because the reference points into the controller's list,
  // which can change before a click.
  const std::string id = strategy.id();
  connect(publish, &QCheckBox::toggled, this, [this, id](bool on) { controller_->setPublished(id, on); });
  connect(open, &QPushButton::clicked, this, [this, id] {
    if (openStrategy_) openStrategy_(id);
  });
  connect(exportButton, &QPushButton::clicked, this, [this, id] { controller_->exportStrategy(id); });
  connect(duplicate, &QPushButton::clicked, this, [this, id] { controller_->duplicateStrategy(id); });
  connect(remove, &QPushButton::clicked, this, [this, id] { controller_->requestDelete(id); });
  connect(control, &QPushButton::clicked, this, [this, id, active] {
    if (active) {
      controller_->stopStrategy(id);
    } else {
      controller_->runStrategy(id);
    }
  });
  if (runner_) {
    const std::optional<VpsMenuState> menu = runner_->vpsMenuOf(strategy);
    // Recorded even when there is no menu, so the menu listener can tell a card without one from a
    // card it has not seen.
    shownMenus_[strategy.id()] = menu;
    if (!menu) {
      // Puts the strategy on one of the user's runner servers.
      static constexpr Tr kDeployToVps{"Deploy to VPS", "Déployer sur le VPS", "Развернуть на VPS"};
      auto* deploy = namedButton("deployToVps", card);
      deploy->setText(qs(kDeployToVps.in(l)));
      // Placed in a third row of the actions, across both columns.
      actions->addWidget(deploy, 2, 0, 1, 2);
      // Holds a copy of the whole strategy, as the runner takes the strategy and not its id.
      connect(deploy, &QPushButton::clicked, this, [this, strategy] { runner_->deployToVps(strategy); });
    } else {
      auto* menuButton = namedButton("vpsMenu", card);
      menuButton->setText(QStringLiteral("⋮"));
      menuButton->setToolTip(qs(kVpsMenuTooltip.in(l)));
      menuButton->setFlat(true);
      menuButton->setStyleSheet(QStringLiteral("QPushButton { color: #94a3b8; font-size: 18px; padding: 2px 8px; }"));
      badges->addWidget(menuButton);
      const bool aiEnabled = menu->aiEnabled;
      // The AI switch and the lock are those the card was built with. A change in the menu state
      // or the controller's state rebuilds the card and with it this handler.
      connect(menuButton, &QPushButton::clicked, this, [this, menuButton, strategy, aiEnabled, locked] {
        openVpsMenu(menuButton, strategy, aiEnabled, locked);
      });
    }
  }
  return card;
}

// Builds the popup from buttons set into widget actions, which allows a coloured text and a fixed
// height for each entry. It is made anew for each opening and deletes itself when closed.
void StrategyHubScreen::openVpsMenu(QPushButton* from, const StrategyByMarket& strategy, bool aiEnabled, bool locked) {
  // The menu belongs to the screen: a card rebuilt meanwhile leaves it whole.
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("vpsMenuPopup"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const VpsMenuEntry& entry : vpsMenuEntries(aiEnabled, locked)) {
    const QColor colour = vpsMenuColor(entry.tone);
    auto* row = new QPushButton(menu);
    row->setObjectName(QStringLiteral("vpsMenuEntry"));
    row->setProperty("value", qs(entry.value));
    row->setFlat(true);
    row->setFixedHeight(48);
    row->setMaximumWidth(340);
    row->setEnabled(entry.enabled);
    row->setIcon(makeIcon(vpsMenuIcon(entry.value), colour, 16));
    const QString text = qs(entry.text.in(language_));
    // Cut to 280 pixels to leave room for the icon and the padding within the maximum width of
    // 340; the tooltip carries the full text.
    row->setText(row->fontMetrics().elidedText(text, Qt::ElideRight, 280));
    row->setToolTip(text);
    const bool error = entry.tone == VpsMenuTone::error;
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 16px; border: none; color: %1; }"
                                      " QPushButton:hover { background: rgba(148,163,184,0.12); }"
                                      " QPushButton:disabled { color: rgba(148,163,184,0.45); }")
                           .arg(error ? colour.name() : QStringLiteral("#e2e8f0")));
    auto* action = new QWidgetAction(menu);
    // The action takes ownership of the button, and the menu owns the action, so both go with the
    // menu.
    action->setDefaultWidget(row);
    menu->addAction(action);
    // Value and strategy are copied, because the click comes after this method has returned and
    // the loop's entry is gone.
    connect(row, &QPushButton::clicked, this, [this, menu, value = entry.value, strategy] {
      // A click on an embedded button does not close the menu as a plain entry would, so it is
      // closed here, before the choice can open anything else. Deletion on close waits for the
      // event loop, so the handler can still finish.
      menu->close();
      if (runner_) runner_->chooseVpsMenuEntry(value, strategy);
    });
  }
  // Opens at the button's lower left corner and returns at once; the choice arrives later through
  // the handlers above.
  menu->popup(from->mapToGlobal(QPoint(0, from->height())));
}

}  // namespace zedevid
