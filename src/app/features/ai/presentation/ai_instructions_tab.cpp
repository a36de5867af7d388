/*
 * Builds the page on which a user sets up the AI manager of one strategy, together with the two
 * confirmation dialogs and the log-to-row conversion it uses. State flows one way: a click starts
 * a write through the instructions controller or the shared autonomous controller, and their
 * listeners call render(), which repaints the controls from controller state and the last strategy
 * received. Stored keys, the strategy and its logs feed render() through subscriptions of their
 * own. The directives text is the exception: the editor holds it, render() leaves it alone, and it
 * reaches the controller when Save is pressed. Callbacks that may outlive the page check a weak
 * token before touching it.
 */
#include "app/features/ai/presentation/ai_instructions_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/ai/application/ai_providers.h"
#include "app/features/ai/data/ai_keys.h"
#include "app/features/ai/presentation/ai_keys_tile.h"
#include "app/features/ai/presentation/ai_manager_texts.h"
#include "app/features/ai/presentation/ai_thoughts_dialog.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategies/application/strategy_reason_string_service.h"
#include "domain/core/json.h"
#include "domain/core/text.h"
#include "domain/models/ai/ai_model_catalog.h"
#include "domain/models/ai/quant_ai_decision.h"

namespace zedevid {

namespace amt = ai_manager_texts;

namespace {

// The values as they are stored and compared, kept in English whatever the language of the page.
// kGoalLabels gives the shown text for the same index, so the two arrays must keep the same order
// and length, and render() counts on there being three.
const char* const kGoals[] = {"Maximize Pips", "Minimize Drawdown", "Balanced Growth"};
const Tr* const kGoalLabels[] = {&amt::kMaximizePips, &amt::kMinimizeDrawdown, &amt::kBalancedGrowth};

// The style selector names the frame's object name because QLabel is itself a QFrame: a plain
// QFrame rule would draw the border around the labels inside the card as well. The name must
// therefore be a valid style sheet id.
QFrame* card(QWidget* parent, const char* name) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid #334155; border-radius: 10px; }").arg(QString::fromLatin1(name)));
  return frame;
}

// The one colour argument fills both the text and the border, since arg() replaces every
// occurrence of %1.
void setBadge(QLabel* badge, const std::string& text, const char* colour) {
  badge->setText(qs(text));
  badge->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %1; border-radius: 6px; padding: 1px 6px; "
                                      "font-size: 10px; font-weight: 600; }")
                           .arg(QString::fromLatin1(colour)));
}

// A row with a title, a badge, a line of explanation and a switch at the right.
QCheckBox* switchRow(QVBoxLayout* into, QWidget* parent, QLabel*& title, QLabel*& badge, QLabel*& line, const char* name) {
  // The three label pointers are handed back through reference parameters, so the caller's members
  // are set once this returns. Object names come from the prefix: "halt" gives haltTitle,
  // haltBadge, haltLine and haltSwitch. The texts stay empty here, as render() fills them in the
  // current language.
  auto* row = new QHBoxLayout;
  auto* text = new QVBoxLayout;
  auto* head = new QHBoxLayout;
  title = roleLabel(TextStyle::titleSmall, QString::fromLatin1(name) + QStringLiteral("Title"), parent);
  title->setWordWrap(false);
  badge = new QLabel(parent);
  badge->setObjectName(QString::fromLatin1(name) + QStringLiteral("Badge"));
  head->addWidget(title);
  head->addWidget(badge);
  head->addStretch(1);
  text->addLayout(head);
  line = roleLabel(TextStyle::labelMuted, QString::fromLatin1(name) + QStringLiteral("Line"), parent);
  text->addWidget(line);
  row->addLayout(text, 1);
  auto* toggle = new QCheckBox(parent);
  toggle->setObjectName(QString::fromLatin1(name) + QStringLiteral("Switch"));
  row->addWidget(toggle, 0, Qt::AlignVCenter);
  into->addLayout(row);
  return toggle;
}

// Shared body of both dialogs. Cancel answers false and the confirm button answers true; closing
// the overlay by other means does not reach the callback from here, so callers must treat silence
// as no change. The returned overlay is already open.
ModalOverlay* confirmation(QWidget* host, const ScreenContext& context, const char* name, const std::string& title,
                           const std::string& question, const std::string& confirm, std::function<void(bool)> answered) {
  auto* overlay = new ModalOverlay(host, ModalOverlay::Placement::centredDialog, 460);
  overlay->setObjectName(QString::fromLatin1(name));
  auto* panel = overlay->panel();
  auto* heading = roleLabel(TextStyle::titleMedium, "confirmTitle", panel);
  heading->setText(QStringLiteral("⚠ ") + qs(title));
  heading->setStyleSheet(QStringLiteral("color: #f59e0b;"));
  auto* text = roleLabel(TextStyle::bodyMedium, "confirmText", panel);
  text->setText(qs(question));
  auto* buttons = new QHBoxLayout;
  auto* cancel = new QPushButton(qs(amt::kCancel.str(context.language)), panel);
  cancel->setObjectName(QStringLiteral("confirmCancel"));
  auto* ok = new QPushButton(qs(confirm), panel);
  ok->setObjectName(QStringLiteral("confirmOk"));
  ok->setStyleSheet(QStringLiteral("color: #ef4444;"));
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  overlay->content()->addWidget(heading);
  overlay->content()->addWidget(text);
  overlay->content()->addLayout(buttons);
  // Both handlers share one holder for the callback. Whichever button comes first takes the
  // function out and leaves null behind, so a second click, or a click on the other button, finds
  // nothing to call and the question is answered at most once. The local f also keeps the function
  // alive while it runs.
  auto once = std::make_shared<std::function<void(bool)>>(std::move(answered));
  QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay, once] {
    if (auto f = std::exchange(*once, nullptr)) f(false);
    overlay->dismiss();
  });
  QObject::connect(ok, &QPushButton::clicked, overlay, [overlay, once] {
    if (auto f = std::exchange(*once, nullptr)) f(true);
    overlay->dismiss();
  });
  overlay->open();
  return overlay;
}

}  // namespace

// The strategy's name is placed between two translated halves of the question, so a translation
// can put words on either side of it.
ModalOverlay* showAutonomousAiDisableDialog(QWidget* host, const ScreenContext& context, const std::string& strategyName,
                                            std::function<void(bool)> answered) {
  const Language l = context.language;
  return confirmation(host, context, "autonomousAiDisableDialog", amt::kTurnOffTitle.str(l),
                      amt::kTurnOffStart.str(l) + strategyName + amt::kTurnOffEnd.str(l), amt::kTurnOff.str(l),
                      std::move(answered));
}

ModalOverlay* showDirectExecutionDialog(QWidget* host, const ScreenContext& context, std::function<void(bool)> answered) {
  const Language l = context.language;
  return confirmation(host, context, "directExecutionDialog", amt::kDirectTitle.str(l), amt::kDirectQuestion.str(l),
                      amt::kAllow.str(l), std::move(answered));
}

// Reduces a log to one line of text and a bias. The text is the first non-blank one of the
// decision's rationale, the log's summary and its market context, with a fixed phrase last. For
// example, with no response, a summary of two spaces and the market context "Range day", the row
// reads "Range day".
AiDecisionRow aiDecisionRow(const AiStrategyLog& log, Language language) {
  AiDecisionRow row;
  std::optional<QuantAiDecision> decision;
  if (log.aiResponse && log.aiResponse->is_object()) {
    try {
      // A response that cannot be read as a decision is swallowed, leaving decision empty, so one
      // malformed log falls back to its summary instead of breaking the whole list.
      decision = QuantAiDecision::fromMap(*log.aiResponse);
    } catch (const std::exception&) {
    }
  }
  // Blank counts as absent, but trimming is only for the test; the text shown keeps its own
  // spacing.
  auto present = [](const std::optional<std::string>& s) { return s && !trim(*s).empty(); };
  if (decision && !trim(decision->rationale()).empty()) {
    row.text = decision->rationale();
  } else if (present(log.summary)) {
    row.text = *log.summary;
  } else if (present(log.marketContext)) {
    row.text = *log.marketContext;
  } else {
    row.text = amt::kDecisionLogged.str(language);
  }
  if (decision && decision->biasDirection() == BiasDirection::bullish) {
    // The tone picks the colour in render(): 1 gives the positive style, -1 the negative one, and
    // the untouched default goes with the neutral cases.
    row.bias = "BULLISH";
    row.tone = 1;
  } else if (decision && decision->biasDirection() == BiasDirection::bearish) {
    row.bias = "BEARISH";
    row.tone = -1;
  } else if (decision) {
    row.bias = "NEUTRAL";
  } else {
    // With no decision the translated word is used, upper-cased through QString so that letters
    // outside ASCII change too.
    row.bias = qs(amt::kNeutral.str(language)).toUpper().toStdString();
  }
  return row;
}

// The order matters: the widgets come first, then the controllers, then the subscriptions and
// signal connections, since render() and onStrategy() use all of the earlier parts. The closing
// render() gives the labels their texts.
AiInstructionsTab::AiInstructionsTab(AiInstructionsDeps deps, std::string strategyId, QWidget* parent)
    : Screen(parent), deps_(std::move(deps)), strategyId_(std::move(strategyId)) {
  setObjectName(QStringLiteral("aiInstructionsTab"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* page = new QWidget(scroll);
  scroll->setWidget(page);
  auto* column = new QVBoxLayout(page);
  column->setSpacing(12);

  // Header.
  auto* header = new QHBoxLayout;
  auto* headText = new QVBoxLayout;
  title_ = roleLabel(TextStyle::titleMedium, "aiInstructionsTitle", page);
  subtitle_ = roleLabel(TextStyle::labelMuted, "aiInstructionsSubtitle", page);
  headText->addWidget(title_);
  headText->addWidget(subtitle_);
  header->addLayout(headText, 1);
  liveThoughts_ = new QPushButton(page);
  liveThoughts_->setObjectName(QStringLiteral("liveThoughts"));
  header->addWidget(liveThoughts_, 0, Qt::AlignTop);
  column->addLayout(header);

  // Status and model.
  auto* status = card(page, "aiStatusCard");
  auto* statusColumn = new QVBoxLayout(status);
  autonomousSwitch_ = switchRow(statusColumn, status, autonomousTitle_, autonomousBadge_, autonomousLine_, "autonomous");
  auto* modelRow = new QHBoxLayout;
  modelTitle_ = roleLabel(TextStyle::titleSmall, "aiModelTitle", status);
  model_ = new QComboBox(status);
  model_->setObjectName(QStringLiteral("aiModel"));
  // The model id travels as item data, which is what gets stored and looked up; the display name
  // is only shown, with the id standing in where that name is empty.
  for (const auto& m : AiModelCatalog::models()) {
    model_->addItem(qs(m.displayName().empty() ? m.id() : m.displayName()), qs(m.id()));
  }
  keyTitle_ = roleLabel(TextStyle::titleSmall, "aiKeyTitle", status);
  keyButton_ = new QPushButton(status);
  keyButton_->setObjectName(QStringLiteral("aiKeyStatus"));
  modelRow->addWidget(modelTitle_);
  modelRow->addWidget(model_, 1);
  modelRow->addSpacing(12);
  modelRow->addWidget(keyTitle_);
  modelRow->addWidget(keyButton_);
  statusColumn->addLayout(modelRow);
  column->addWidget(status);

  // Directives.
  auto* editor = card(page, "aiDirectivesCard");
  auto* editorColumn = new QVBoxLayout(editor);
  auto* editorHead = new QHBoxLayout;
  directivesTitle_ = roleLabel(TextStyle::titleSmall, "aiDirectivesTitle", editor);
  directivesTitle_->setWordWrap(false);
  reset_ = new QPushButton(editor);
  reset_->setObjectName(QStringLiteral("aiDirectivesReset"));
  reset_->setFlat(true);
  editorHead->addWidget(directivesTitle_, 1);
  editorHead->addWidget(reset_);
  editorColumn->addLayout(editorHead);
  directivesLine_ = roleLabel(TextStyle::labelMuted, "aiDirectivesLine", editor);
  editorColumn->addWidget(directivesLine_);
  auto* presetRow = new QHBoxLayout;
  presetsTitle_ = roleLabel(TextStyle::labelSmall, "aiPresetsTitle", editor);
  presetsTitle_->setWordWrap(false);
  presetRow->addWidget(presetsTitle_);
  // The order of the chips is a contract: presets_[0] to presets_[2] are matched by index with the
  // handlers below, with highlightedPresets() and with the chip texts in render().
  for (const char* name : {"presetCapitalShield", "presetTrendMomentum", "presetBalancedQuant"}) {
    auto* chip = new QPushButton(editor);
    chip->setObjectName(QString::fromLatin1(name));
    presets_.push_back(chip);
    presetRow->addWidget(chip);
  }
  presetRow->addStretch(1);
  editorColumn->addLayout(presetRow);
  directives_ = new QPlainTextEdit(editor);
  directives_->setObjectName(QStringLiteral("aiDirectives"));
  // Nine lines of the editor's font plus 12 pixels: a line spacing of 16 gives 9 * 16 + 12 = 156.
  // Longer directives scroll inside the editor.
  directives_->setFixedHeight(directives_->fontMetrics().lineSpacing() * 9 + 12);
  editorColumn->addWidget(directives_);
  column->addWidget(editor);

  // Permissions.
  auto* permissions = card(page, "aiPermissionsCard");
  auto* permissionsColumn = new QVBoxLayout(permissions);
  permissionsTitle_ = roleLabel(TextStyle::titleSmall, "aiPermissionsTitle", permissions);
  permissionsColumn->addWidget(permissionsTitle_);
  directSwitch_ = switchRow(permissionsColumn, permissions, directTitle_, directBadge_, directLine_, "direct");
  directWarning_ = roleLabel(TextStyle::warningText, "directWarning", permissions);
  directWarning_->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #f59e0b; border-radius: 6px; padding: 6px; }"));
  permissionsColumn->addWidget(directWarning_);
  haltSwitch_ = switchRow(permissionsColumn, permissions, haltTitle_, haltBadge_, haltLine_, "halt");
  auto* goalRow = new QHBoxLayout;
  auto* goalText = new QVBoxLayout;
  goalTitle_ = roleLabel(TextStyle::titleSmall, "aiGoalTitle", permissions);
  goalLine_ = roleLabel(TextStyle::labelMuted, "aiGoalLine", permissions);
  goalText->addWidget(goalTitle_);
  goalText->addWidget(goalLine_);
  goalRow->addLayout(goalText, 1);
  goal_ = new QComboBox(permissions);
  goal_->setObjectName(QStringLiteral("aiGoal"));
  // The visible text is left empty because it depends on the language; render() sets it. The data
  // is the stored value.
  for (const char* g : kGoals) goal_->addItem(QString(), QString::fromLatin1(g));
  goalRow->addWidget(goal_, 0, Qt::AlignVCenter);
  permissionsColumn->addLayout(goalRow);
  column->addWidget(permissions);

  // Save and its outcome.
  auto* saveRow = new QHBoxLayout;
  message_ = roleLabel(TextStyle::bodySmall, "aiInstructionsMessage", page);
  message_->hide();
  save_ = primaryButton("aiSaveInstructions", page);
  save_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  saveRow->addWidget(message_, 1);
  saveRow->addWidget(save_, 0, Qt::AlignRight | Qt::AlignVCenter);
  column->addLayout(saveRow);

  // Recent decisions.
  auto* recent = card(page, "aiRecentCard");
  auto* recentColumn = new QVBoxLayout(recent);
  auto* recentHead = new QHBoxLayout;
  recentTitle_ = roleLabel(TextStyle::titleSmall, "aiRecentTitle", recent);
  recentTitle_->setWordWrap(false);
  viewThoughts_ = linkButton("viewAiThoughts", recent);
  recentHead->addWidget(recentTitle_, 1);
  recentHead->addWidget(viewThoughts_);
  recentColumn->addLayout(recentHead);
  recentRows_ = new QVBoxLayout;
  recentColumn->addLayout(recentRows_);
  column->addWidget(recent);
  column->addStretch(1);

  // The controllers and what they listen to.
  ProviderContainer& container = *deps_.container;
  autonomous_ = container.read(autonomousAiControllerProvider);
  std::optional<StrategyByMarket> first;
  try {
    const auto value = container.read(fullStrategyProvider(strategyId_));
    // Two levels are tested: a null pointer means no value is available, while an empty optional
    // means the value holds no strategy. In both cases the page starts without a strategy and the
    // subscription below can supply it.
    if (const auto* found = value.valueOrNull(); found && *found) first = **found;
  } catch (const std::exception&) {
  }
  strategy_ = first;
  // A store passed in the dependencies takes precedence over the container's own. The controller
  // must exist before the strategy subscription, whose callback passes strategies on to it.
  controller_ = std::make_unique<AiInstructionsController>(deps_.store ? *deps_.store : aiManagerStore(container),
                                                           strategyId_, first);
  // Done before textChanged is connected, so this first fill does not trigger a render.
  fillDirectives();
  instructionsSubscription_ = controller_->listen([this](const AiInstructionsState&) { render(); });
  autonomousSubscription_ = autonomous_->listen([this](const AutonomousAiState&) { render(); });
  if (deps_.keys) keysSubscription_ = deps_.keys->changes().listen([this](int) { render(); });
  try {
    strategySubscription_ = container.listen(
        fullStrategyProvider(strategyId_),
        [this](const auto*, const AsyncValue<std::optional<StrategyByMarket>>& value) {
          // Updates that carry no strategy are skipped, so the page keeps the last one it received
          // while a reload is under way.
          if (const auto* found = value.valueOrNull(); found && *found) onStrategy(**found);
        },
        false);
    logsSubscription_ = container.listen(
        aiLogsProvider(strategyId_),
        [this](const auto*, const AsyncValue<std::vector<AiStrategyLog>>& value) {
          logsLoading_ = value.isLoading();
          // A missing value becomes an empty list; logsLoading_ is what separates "still loading"
          // from "no logs" in render().
          logs_ = value.valueOrNull() ? *value.valueOrNull() : std::vector<AiStrategyLog>{};
          render();
        },
        true);
  } catch (const std::exception&) {
    // If listening throws, the recent card shows its empty line instead of the loading mark.
    logsLoading_ = false;
  }

  // The switches use clicked and the combo boxes use activated because those signals report user
  // actions. render() moves the same controls with setChecked and setCurrentIndex, which do not
  // emit them, so repainting does not start a write.
  connect(autonomousSwitch_, &QCheckBox::clicked, this, [this](bool on) { onAutonomousToggled(on); });
  connect(directSwitch_, &QCheckBox::clicked, this, [this](bool on) { onDirectToggled(on); });
  connect(haltSwitch_, &QCheckBox::clicked, this, [this](bool on) {
    // The write may finish after the page is gone. The weak pointer expires along with alive_, so
    // the callback tests it before using the captured this; the other writes here follow the same
    // pattern.
    std::weak_ptr<int> alive = alive_;
    controller_->setHalt(on, [this, alive](const AiManagerWrite& w) {
      if (!alive.expired()) report(w, "");
    });
  });
  connect(goal_, &QComboBox::activated, this, [this](int index) {
    const std::string goal = goal_->itemData(index).toString().toStdString();
    // Picking the entry that is already stored writes nothing. An empty value is ignored too,
    // which covers an empty stored goal that render() has added as an extra entry.
    if (rendering_ || goal.empty() || goal == controller_->state().optimizationGoal) return;
    std::weak_ptr<int> alive = alive_;
    controller_->updateOptimizationGoal(goal, [this, alive](const AiManagerWrite& w) {
      if (!alive.expired()) report(w, "");
    });
  });
  connect(model_, &QComboBox::activated, this, [this](int index) {
    const std::string model = model_->itemData(index).toString().toStdString();
    if (rendering_ || model.empty() || model == controller_->state().provider) return;
    std::weak_ptr<int> alive = alive_;
    controller_->updateModel(model, [this, alive](const AiManagerWrite& w) {
      if (!alive.expired()) report(w, "");
    });
  });
  connect(keyButton_, &QPushButton::clicked, this, [this] {
    if (!deps_.keys) return;
    const std::string model = controller_->state().provider;
    // A model outside the catalogue still needs a provider for the key dialog, so one is deduced
    // from its id. render() resolves the provider the same way, which keeps the button's label and
    // the dialog it opens in agreement.
    const auto found = AiModelCatalog::findModel(model);
    showAiKeyDialog(window(), *deps_.keys, context_, found ? found->provider() : AiModelCatalog::deduceProvider(model));
  });
  connect(reset_, &QPushButton::clicked, this, [this] { applyPreset(amt::kDefaultDirectives); });
  connect(presets_[0], &QPushButton::clicked, this, [this] { applyPreset(amt::kCapitalShield); });
  connect(presets_[1], &QPushButton::clicked, this, [this] { applyPreset(amt::kTrendMomentum); });
  connect(presets_[2], &QPushButton::clicked, this, [this] { applyPreset(amt::kDefaultDirectives); });
  // Each edit re-renders so that the preset chips follow the text. This cannot loop, because
  // render() changes the placeholder and not the text itself.
  connect(directives_, &QPlainTextEdit::textChanged, this, [this] { render(); });
  connect(save_, &QPushButton::clicked, this, [this] {
    // Keeps a second save from starting while one is running; render() also disables the button
    // for that time.
    if (controller_->state().isSaving) return;
    std::weak_ptr<int> alive = alive_;
    controller_->saveSettings(directives_->toPlainText().toStdString(), [this, alive](const AiManagerWrite& w) {
      if (!alive.expired()) report(w, amt::kSaved.str(context_.language));
    });
  });
  auto openThoughts = [this] {
    if (strategy_) showAiThoughtsDialog(window(), *deps_.container, *strategy_, context_);
  };
  connect(liveThoughts_, &QPushButton::clicked, this, openThoughts);
  connect(viewThoughts_, &QPushButton::clicked, this, openThoughts);
  render();
}

AiInstructionsTab::~AiInstructionsTab() = default;

void AiInstructionsTab::applyContext(const ScreenContext& context) {
  context_ = context;
  render();
}

// The earlier strategy is copied before the member is replaced, because the controller compares
// old and new. The editor is filled on the first strategy only. Starting without one, filledFor_
// is empty, so the first arrival fills the editor and records the id; on the next, filledFor_
// matches and previous is set, so unsaved edits survive the update.
void AiInstructionsTab::onStrategy(const std::optional<StrategyByMarket>& strategy) {
  const std::optional<StrategyByMarket> previous = strategy_;
  strategy_ = strategy;
  controller_->strategyChanged(previous, strategy);
  if (filledFor_ != strategyId_ || !previous) fillDirectives();
  render();
}

void AiInstructionsTab::fillDirectives() {
  // With no strategy at hand, text that was filled from one earlier is kept and not replaced by
  // the defaults.
  if (!strategy_ && !filledFor_.empty()) return;
  const std::string stored = strategy_ && strategy_->aiManager() ? strategy_->aiManager()->systemPrompt() : "";
  // A stored prompt of nothing but white space counts as unset and shows the default directives.
  // filledFor_ is recorded only for a real strategy, so defaults shown while waiting do not block
  // the later fill.
  const std::string text = trim(stored).empty() ? std::string(amt::kDefaultDirectives) : stored;
  directives_->setPlainText(qs(text));
  if (strategy_) filledFor_ = strategyId_;
}

// Changes the editor only; nothing is stored until Save. Setting the text fires textChanged, and
// the render that follows lights the matching chip. The cleared style sheet removes the red or
// green left by an earlier report().
void AiInstructionsTab::applyPreset(const char* text) {
  directives_->setPlainText(qs(std::string(trim(text))));
  message_->setText(qs(amt::kPresets.str(context_.language)));
  message_->setStyleSheet(QString());
  message_->show();
}

// Turning on writes at once, turning off asks first. The click has already flipped the check box,
// so the paths that do not write straight away call render() to set it back to the stored
// position.
void AiInstructionsTab::onAutonomousToggled(bool on) {
  if (!strategy_) return render();
  // A copy, so that the write and its message concern the strategy that was shown at the click
  // even if an update replaces strategy_ before the answer or the result arrives.
  const StrategyByMarket strategy = *strategy_;
  std::weak_ptr<int> alive = alive_;
  auto toggle = [this, alive, strategy](bool value) {
    autonomous_->toggleAutonomousAi(value, strategy, [this, alive, strategy, value](const AiManagerWrite& w) {
      if (alive.expired()) return;
      const Language l = context_.language;
      report(w, (value ? amt::kEnabledFor.str(l) : amt::kDisabledFor.str(l)) + strategy.name());
    });
  };
  if (on) return toggle(true);
  render();  // the switch shows the stored position until the answer
  showAutonomousAiDisableDialog(window(), context_, strategy.name(), [alive, toggle](bool yes) {
    if (yes && !alive.expired()) toggle(false);
  });
}

// The mirror image of the autonomous switch: here granting permission needs the confirmation and
// withdrawing it is written immediately. If the dialog is cancelled, the switch already shows the
// stored value.
void AiInstructionsTab::onDirectToggled(bool on) {
  std::weak_ptr<int> alive = alive_;
  auto write = [this, alive](bool value) {
    controller_->setDirectExecution(value, [this, alive](const AiManagerWrite& w) {
      if (!alive.expired()) report(w, "");
    });
  };
  if (!on) return write(false);
  render();
  showDirectExecutionDialog(window(), context_, [alive, write](bool yes) {
    if (yes && !alive.expired()) write(true);
  });
}

// Common end of every write. An error is shown in red; a stored write shows its success text in
// green, unless that text is empty, as it is for the halt, direct, goal and model changes, which
// leave the message line as it was. The final render() brings the controls back in line with the
// state, also after a failure.
void AiInstructionsTab::report(const AiManagerWrite& write, const std::string& success) {
  if (write.error) {
    message_->setText(qs(getExceptionString(*strategyFailure(write.error), context_.language)));
    message_->setStyleSheet(QStringLiteral("color: #ef4444;"));
    message_->setProperty("error", true);
    message_->show();
  } else if (write.stored && !success.empty()) {
    message_->setText(qs(success));
    message_->setStyleSheet(QStringLiteral("color: #22c55e;"));
    message_->setProperty("error", false);
    message_->show();
  }
  render();
}

QString AiInstructionsTab::directives() const { return directives_->toPlainText(); }

// Presets are recognised by a marker phrase, so a preset stays lit after small edits that keep its
// marker. The third entry means "neither marker": a wholly custom text gives {false, false, true},
// and a text with both markers gives {true, true, false}.
std::vector<bool> AiInstructionsTab::highlightedPresets() const {
  const std::string text(trim(directives_->toPlainText().toStdString()));
  const bool shield = contains(text, amt::kCapitalShieldMarker);
  const bool trend = contains(text, amt::kTrendMomentumMarker);
  return {shield, trend, !shield && !trend};
}

// isVisible() is false while the page itself is not on screen, so isHidden(), which reflects the
// label's own hide(), lets a set message be read even then.
QString AiInstructionsTab::message() const { return message_->isVisible() || !message_->isHidden() ? message_->text() : QString(); }

void AiInstructionsTab::render() {
  // Guards against re-entry: a signal or listener set off by the updates below returns here
  // instead of starting a nested repaint. The flag is cleared on the last line, so an early return
  // added in between would have to clear it too, or the page would stop updating.
  if (rendering_) return;
  rendering_ = true;
  const Language l = context_.language;
  const AiInstructionsState& s = controller_->state();
  title_->setText(qs(amt::kTitle.str(l)));
  subtitle_->setText(qs(amt::kSubtitle.str(l)));
  liveThoughts_->setText(qs(amt::kLiveThoughts.str(l)));

  const bool on = strategy_ && autonomous_->state().resolveAiEnabled(*strategy_);
  autonomousTitle_->setText(qs(amt::kAutonomous.str(l)));
  setBadge(autonomousBadge_, on ? amt::kActive.str(l) : amt::kOff.str(l), on ? "#22c55e" : "#94a3b8");
  autonomousLine_->setText(qs(amt::kAutonomousLine.str(l)));
  autonomousSwitch_->setChecked(on);
  // Locked without a strategy to write to, and while a change for this strategy is still under
  // way.
  autonomousSwitch_->setEnabled(strategy_ && !autonomous_->state().isUpdating(strategyId_));

  modelTitle_->setText(qs(amt::kModel.str(l)));
  // A stored model that is not in the list falls back to gpt-4o, then to the first entry. This
  // affects only what the box shows: setCurrentIndex does not emit activated, so the stored value
  // is not overwritten.
  int modelIndex = model_->findData(qs(s.provider));
  if (modelIndex < 0) modelIndex = model_->findData(QStringLiteral("gpt-4o"));
  if (modelIndex < 0) modelIndex = 0;
  model_->setCurrentIndex(modelIndex);
  keyTitle_->setText(qs(amt::kApiKey.str(l)));
  const auto known = AiModelCatalog::findModel(s.provider);
  const AiProviderType providerType = known ? known->provider() : AiModelCatalog::deduceProvider(s.provider);
  const bool hasKey = deps_.keys && deps_.keys->key(providerType).has_value();
  // Without a key store there is nothing to show or open, so the button disappears.
  keyButton_->setVisible(deps_.keys != nullptr);
  keyButton_->setText(qs(std::string(aiProviderLabel(providerType)) + " · " +
                         (hasKey ? "✓ " + amt::kKeyStored.str(l) : "+ " + amt::kKeyMissing.str(l))));
  keyButton_->setStyleSheet(hasKey ? QStringLiteral("color: #22c55e;") : QStringLiteral("color: #f59e0b;"));

  directivesTitle_->setText(qs(amt::kDirectives.str(l)));
  reset_->setText(qs(amt::kReset.str(l)));
  directivesLine_->setText(qs(amt::kDirectivesLine.str(l)));
  presetsTitle_->setText(qs(amt::kPresets.str(l)));
  const Tr* chipTexts[] = {&amt::kCapitalShieldChip, &amt::kTrendMomentumChip, &amt::kBalancedChip};
  const auto lit = highlightedPresets();
  for (std::size_t i = 0; i < presets_.size(); ++i) {
    presets_[i]->setText(qs(chipTexts[i]->str(l)));
    presets_[i]->setProperty("highlighted", static_cast<bool>(lit[i]));
    presets_[i]->setStyleSheet(lit[i] ? QStringLiteral("QPushButton { border: 2px solid #6366f1; background: rgba(99,102,241,0.18); "
                                                       "border-radius: 12px; padding: 3px 10px; }")
                                      : QStringLiteral("QPushButton { border: 1px solid #475569; border-radius: 12px; padding: 3px 10px; }"));
  }
  directives_->setPlaceholderText(qs(amt::kHint.str(l)));

  permissionsTitle_->setText(qs(amt::kPermissions.str(l)));
  directTitle_->setText(qs(amt::kDirect.str(l)));
  setBadge(directBadge_, s.allowDirectExecution ? amt::kDirectOn.str(l) : amt::kDirectOff.str(l),
           s.allowDirectExecution ? "#f59e0b" : "#94a3b8");
  directLine_->setText(qs(amt::kDirectLine.str(l)));
  directSwitch_->setChecked(s.allowDirectExecution);
  directWarning_->setText(qs(amt::kDirectWarning.str(l)));
  directWarning_->setVisible(s.allowDirectExecution);
  haltTitle_->setText(qs(amt::kHalt.str(l)));
  setBadge(haltBadge_, s.allowHalt ? amt::kHaltOn.str(l) : amt::kHaltOff.str(l), s.allowHalt ? "#22c55e" : "#94a3b8");
  haltLine_->setText(qs(amt::kHaltLine.str(l)));
  haltSwitch_->setChecked(s.allowHalt);
  goalTitle_->setText(qs(amt::kGoal.str(l)));
  goalLine_->setText(qs(amt::kGoalLine.str(l)));
  for (int i = 0; i < 3; ++i) goal_->setItemText(i, qs(kGoalLabels[i]->str(l)));
  // A stored goal outside the three stays shown as it is stored.
  while (goal_->count() > 3) goal_->removeItem(3);
  // The search goes by stored value and so works in any language. "Balanced Growth" gives index 2;
  // a value such as "Custom" gives -1, is appended as the fourth entry and selected at index 3.
  int goalIndex = goal_->findData(qs(s.optimizationGoal));
  if (goalIndex < 0) {
    goal_->addItem(qs(s.optimizationGoal), qs(s.optimizationGoal));
    goalIndex = 3;
  }
  goal_->setCurrentIndex(goalIndex);

  save_->setText(qs(s.isSaving ? amt::kSaving.str(l) : amt::kSave.str(l)));
  // Stays disabled until a strategy has arrived, and during a save.
  save_->setEnabled(!s.isSaving && strategy_.has_value());

  recentTitle_->setText(qs(amt::kRecent.str(l)));
  viewThoughts_->setText(qs(amt::kViewThoughts.str(l)));
  // takeAt() hands the item over to the caller, and deleting an item does not delete its widget,
  // so both are deleted; the loop ends when the layout is empty and returns null.
  while (auto* item = recentRows_->takeAt(0)) {
    delete item->widget();  // rows hold no handler that could be running now
    delete item;
  }
  if (logsLoading_) {
    auto* loading = roleLabel(TextStyle::labelMuted, "aiRecentLoading", this);
    loading->setText(QStringLiteral("…"));
    recentRows_->addWidget(loading);
  } else if (logs_.empty()) {
    auto* empty = roleLabel(TextStyle::labelMuted, "aiRecentEmpty", this);
    empty->setText(qs(amt::kNoLogs.str(l)));
    recentRows_->addWidget(empty);
  } else {
    // At most three rows, taken from the front of the list in the order the logs were delivered.
    for (std::size_t i = 0; i < logs_.size() && i < 3; ++i) {
      const auto row = aiDecisionRow(logs_[i], l);
      auto* line = new QWidget(this);
      line->setObjectName(QStringLiteral("aiRecentRow"));
      auto* h = new QHBoxLayout(line);
      h->setContentsMargins(0, 2, 0, 2);
      auto* text = roleLabel(TextStyle::bodySmall, "aiRecentText", line);
      text->setText(qs(row.text));
      // Limits a long rationale to two lines: with a line spacing of 16 the label is at most 34
      // pixels high.
      text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
      auto* bias = roleLabel(row.tone > 0 ? TextStyle::valuePositive : row.tone < 0 ? TextStyle::valueNegative
                                                                                   : TextStyle::labelMuted,
                             "aiRecentBias", line);
      bias->setText(qs(row.bias));
      bias->setWordWrap(false);
      h->addWidget(text, 1);
      h->addWidget(bias);
      recentRows_->addWidget(line);
    }
  }
  rendering_ = false;
}

}  // namespace zedevid
