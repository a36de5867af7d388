/*
 * Turns a tutorial link or pasted notes into a strategy blueprint on screen, with the work itself
 * left to the controller. User actions call the controller, its change signal comes back through
 * onState, and render then redraws the texts, the recent chips and both panels from the
 * controller's state. Chips and panel contents are thrown away and rebuilt on each render, so
 * nothing may hold on to them or keep state in them. The model list follows the user's keys
 * through fillModels. The error bar is opened by showBar and closed by its own buttons or the
 * start of a run; render changes its texts but not its visibility.
 */
#include "app/features/ai/presentation/video_importer_screen.h"

#include <algorithm>
#include <map>

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

#include "app/core/widgets/qt_text.h"
#include "app/features/ai/data/ai_keys.h"
#include "app/features/ai/presentation/video_importer_texts.h"
#include "domain/core/text.h"
#include "domain/models/ai/ai_model_catalog.h"

namespace zedevid {

namespace vit = video_importer_texts;

namespace {

// Widths of this screen, not of the window, from which resizeEvent sets a row side by side.
// Between 768 and 1049 the link row is on one line while the panels are still stacked.
constexpr int kImporterSideBySideWidth = 1050;
constexpr int kImporterLinkRowWidth = 768;

QLabel* importerLabel(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QFrame* importerPanel(const QString& name, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setMinimumHeight(240);
  // The layout installs itself on the frame. renderPanels casts it back to QVBoxLayout, so its
  // type must not change here alone.
  new QVBoxLayout(frame);
  return frame;
}

// Empties a layout for rebuilding. Taking an item out of a layout does not delete its widget,
// which still belongs to the parent panel, so widgets are dealt with one by one and nested layouts
// are emptied before they are deleted.
void clearImporterLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    // Later: a button's own click may have brought us here. Out of sight and nameless meanwhile.
    if (QWidget* w = item->widget()) {
      w->hide();
      // The old widget lives on until the event loop runs again; without a name it cannot be found
      // in place of its successor, which gets the same object name.
      w->setObjectName(QString());
      w->deleteLater();
    }
    // A nested layout is its own item.
    if (QLayout* l = item->layout()) clearImporterLayout(l);
    delete item;
  }
}

// Gathers the keys and the active provider at the moment of the call; it is rebuilt for each use,
// so key changes are picked up.
AiKeysView importerKeysView(UserAiKeys& keys) {
  AiKeysView view;
  view.keys = keys.allKeys();
  view.activeProvider = keys.activeProvider();
  return view;
}

}  // namespace

// Builds the fixed widgets, fills the link field from the controller before its signals are
// connected, then subscribes and draws once. `deps.controller` must be set, as it is used
// throughout without a test.
VideoImporterScreen::VideoImporterScreen(VideoImporterDeps deps, QWidget* parent) : Screen(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("videoImporterScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);
  auto* content = new QWidget(scroll);
  scroll->setWidget(content);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 16, 24, 16);
  column->setSpacing(10);

  auto* hero = new QFrame(content);
  hero->setObjectName(QStringLiteral("videoImporterHero"));
  hero->setFrameShape(QFrame::StyledPanel);
  auto* heroColumn = new QVBoxLayout(hero);
  title_ = importerLabel(QStringLiteral("importerTitle"), hero);
  QFont big = title_->font();
  big.setPointSizeF(big.pointSizeF() * 1.3);
  big.setBold(true);
  title_->setFont(big);
  heroColumn->addWidget(title_);
  intro_ = importerLabel(QStringLiteral("importerIntro"), hero);
  heroColumn->addWidget(intro_);

  auto* config = new QHBoxLayout;
  chosenAi_ = new QLabel(hero);
  config->addWidget(chosenAi_);
  engine_ = new QComboBox(hero);
  engine_->setObjectName(QStringLiteral("importerEngine"));
  engine_->setMaximumWidth(310);
  config->addWidget(engine_, 1);
  config->addStretch(1);
  keyStatus_ = new QPushButton(hero);
  keyStatus_->setObjectName(QStringLiteral("importerKeyStatus"));
  config->addWidget(keyStatus_);
  heroColumn->addLayout(config);

  auto* captionRow = new QHBoxLayout;
  urlCaption_ = new QLabel(hero);
  captionRow->addWidget(urlCaption_);
  captionRow->addStretch(1);
  pasteNotesLink_ = new QPushButton(hero);
  pasteNotesLink_->setObjectName(QStringLiteral("pasteNotesLink"));
  pasteNotesLink_->setFlat(true);
  captionRow->addWidget(pasteNotesLink_);
  heroColumn->addLayout(captionRow);

  linkRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
  auto* field = new QHBoxLayout;
  link_ = new QLineEdit(hero);
  link_->setObjectName(QStringLiteral("videoLinkField"));
  link_->setPlaceholderText(QStringLiteral("https://www.youtube.com/watch?v=..."));
  link_->setText(qs(deps_.controller->state().urlInput));
  field->addWidget(link_, 1);
  clear_ = new QPushButton(hero);
  clear_->setObjectName(QStringLiteral("clearLink"));
  field->addWidget(clear_);
  paste_ = new QPushButton(hero);
  paste_->setObjectName(QStringLiteral("pasteLink"));
  field->addWidget(paste_);
  linkRow_->addLayout(field, 1);
  analyze_ = new QPushButton(hero);
  analyze_->setObjectName(QStringLiteral("analyzeVideo"));
  linkRow_->addWidget(analyze_);
  heroColumn->addLayout(linkRow_);

  bar_ = new QFrame(hero);
  bar_->setObjectName(QStringLiteral("importerError"));
  bar_->setFrameShape(QFrame::StyledPanel);
  bar_->setStyleSheet(QStringLiteral("#importerError { border: 1px solid #EF4444; border-radius: 6px; }"));
  auto* barRow = new QHBoxLayout(bar_);
  barText_ = importerLabel(QStringLiteral("importerErrorText"), bar_);
  barRow->addWidget(barText_, 1);
  barAction_button_ = new QPushButton(bar_);
  barAction_button_->setObjectName(QStringLiteral("importerErrorAction"));
  barRow->addWidget(barAction_button_);
  barDismiss_ = new QPushButton(bar_);
  barDismiss_->setObjectName(QStringLiteral("importerErrorDismiss"));
  barRow->addWidget(barDismiss_);
  // Hidden until showBar has a text for it.
  bar_->hide();
  heroColumn->addWidget(bar_);

  recent_ = new QFrame(hero);
  recent_->setObjectName(QStringLiteral("recentTutorials"));
  new QHBoxLayout(recent_);
  heroColumn->addWidget(recent_);
  column->addWidget(hero);

  panels_ = new QBoxLayout(QBoxLayout::LeftToRight);
  source_ = importerPanel(QStringLiteral("sourceAnalysisPanel"), content);
  blueprint_ = importerPanel(QStringLiteral("extractedBlueprintPanel"), content);
  // The panels share the width 5 to 6, so of 1100 px about 500 go to the source and 600 to the
  // blueprint.
  panels_->addWidget(source_, 5);
  panels_->addWidget(blueprint_, 6);
  column->addLayout(panels_);
  column->addStretch(1);

  // `textEdited` reports typing only. With `textChanged`, the setText in onState would be sent
  // back to the controller as if the user had typed it.
  connect(link_, &QLineEdit::textEdited, this, [this](const QString& text) { deps_.controller->updateUrlInput(toStd(text)); });
  connect(link_, &QLineEdit::returnPressed, this, [this] { analyze(); });
  // This one also has to react to text set by code, so that the clear button matches the field
  // after a paste or a restored link.
  connect(link_, &QLineEdit::textChanged, this, [this](const QString& text) { clear_->setVisible(!text.isEmpty()); });
  // The field is not emptied here: it follows the controller's state in onState, as it does after
  // a paste.
  connect(clear_, &QPushButton::clicked, this, [this] { deps_.controller->clearUrlInput(); });
  connect(paste_, &QPushButton::clicked, this, [this] {
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty()) deps_.controller->updateUrlInput(std::string(trim(toStd(text))));
  });
  connect(analyze_, &QPushButton::clicked, this, [this] { analyze(); });
  connect(pasteNotesLink_, &QPushButton::clicked, this, [this] { showManualTranscriptDialog(); });
  connect(keyStatus_, &QPushButton::clicked, this, [this] {
    if (deps_.openKeyDialog) deps_.openKeyDialog(this, context_);
  });
  connect(engine_, &QComboBox::currentIndexChanged, this, [this](int index) {
    const std::string model = toStd(engine_->itemData(index).toString());
    // An index of -1 has no data and yields an empty id. Past this test the engine is known to be
    // set, because fillModels adds no entries without one.
    if (model.empty()) return;
    deps_.engine->updateEngine(model);
    // The pick's provider becomes the active one, so the pick survives the next key change.
    if (deps_.keys) deps_.keys->setActiveProvider(AiModelCatalog::deduceProvider(model));
    render();
  });
  connect(barDismiss_, &QPushButton::clicked, this, [this] { bar_->hide(); });
  connect(barAction_button_, &QPushButton::clicked, this, [this] {
    // showBar stored what the button is for; the bar closes first, then the matching dialog opens.
    // Both key actions open the same one.
    const BarAction action = barAction_;
    bar_->hide();
    if (action == BarAction::pasteNotes) return showManualTranscriptDialog();
    if ((action == BarAction::aiSettings || action == BarAction::configureKey) && deps_.openKeyDialog) {
      deps_.openKeyDialog(this, context_);
    }
  });
  // The callbacks capture this screen, so the subscriptions are kept as members and must not
  // outlive it.
  subscription_ = deps_.controller->changes().listen([this](int) { onState(); });
  if (deps_.keys) {
    keySubscription_ = deps_.keys->changes().listen([this](int) {
      // A key change can alter the order, the marks and the resolved model, so the list is
      // refilled before render reads the engine for the key status.
      fillModels();
      render();
    });
  }
  // An error already set when the screen opens was shown by the screen before it, if at all.
  shownError_ = deps_.controller->state().errorMessage;
  // Taken from the state as it is, so a run already under way when the screen opens is not
  // mistaken for a new start in onState.
  lastAnalyzing_ = deps_.controller->state().isAnalyzing;
  // Comes before render because it may replace the engine's model, from which render derives the
  // provider.
  fillModels();
  render();
}

VideoImporterScreen::~VideoImporterScreen() = default;

void VideoImporterScreen::applyContext(const ScreenContext& context) {
  context_ = context;
  render();
}

// Rebuilds the model list from the current keys and selects what the engine resolves to. Without
// keys or an engine it leaves the list as it is, which at construction means empty.
void VideoImporterScreen::fillModels() {
  if (!deps_.keys || !deps_.engine) return;
  const AiKeysView view = importerKeysView(*deps_.keys);
  // Every provider's models, those the user holds a key for first, each marked.
  std::map<AiProviderType, std::optional<std::string>> keys;
  for (const auto& [provider, key] : view.keys) keys[provider] = key;
  const auto models = AiModelCatalog::prioritizedModels(keys);
  const auto hasKey = [&keys](AiProviderType provider) {
    const auto found = keys.find(provider);
    // A stored key of nothing but spaces counts as no key, so its models get no mark.
    return found != keys.end() && found->second && !trim(*found->second).empty();
  };
  std::string selected = deps_.engine->resolve(view);
  const auto listed = [&models](const std::string& id) {
    return std::any_of(models.begin(), models.end(), [&id](const AiModelInfo& m) { return m.id() == id; });
  };
  // The resolved model may not be in the catalog's list. The first entry is then chosen and
  // written back to the engine, so that the model shown and the one used stay the same.
  if (!listed(selected) && !models.empty()) {
    selected = models.front().id();
    deps_.engine->updateEngine(selected);
  }
  // Clearing, adding and selecting all emit currentIndexChanged. Unblocked, the handler would take
  // them for a pick by the user, changing the engine and the active provider.
  engine_->blockSignals(true);
  engine_->clear();
  for (const auto& model : models) {
    const bool keyed = hasKey(model.provider());
    engine_->addItem(qs(model.displayName()) + (keyed ? QStringLiteral("  \u2713") : QString()), qs(model.id()));
    // The id sits in the default user role, which itemData and findData read; the key flag goes
    // into the next role so it does not replace the id.
    engine_->setItemData(engine_->count() - 1, keyed, Qt::UserRole + 1);
  }
  // findData returns -1 when nothing matches, which is raised to the first entry; with an empty
  // list no entry becomes current.
  engine_->setCurrentIndex(std::max(0, engine_->findData(qs(selected))));
  engine_->blockSignals(false);
}

// Runs on every change the controller reports. It compares the new state with `shownError_` and
// `lastAnalyzing_` to tell a new error or a fresh start from a mere progress report, then redraws.
void VideoImporterScreen::onState() {
  const VideoImportState& s = deps_.controller->state();
  // During a run the field is left alone; otherwise it follows the controller.
  if (!s.isAnalyzing && toStd(link_->text()) != s.urlInput) link_->setText(qs(s.urlInput));
  // An error is announced once. If "A" stays in the state through later changes, a dismissed bar
  // stays closed; once the error is cleared, `shownError_` becomes empty too and a second "A"
  // opens the bar again.
  if (s.errorMessage && s.errorMessage != shownError_) {
    const ImportErrorAction action = importErrorAction(*s.errorMessage, *s.errorMessage);
    showBar(*s.errorMessage, action == ImportErrorAction::pasteNotes   ? BarAction::pasteNotes
                             : action == ImportErrorAction::aiSettings ? BarAction::aiSettings
                                                                        : BarAction::none);
  }
  shownError_ = s.errorMessage;
  // Only the step from idle to analyzing closes the bar, which removes the message of an earlier
  // attempt without hiding one raised later in the run.
  if (s.isAnalyzing && !lastAnalyzing_) bar_->hide();
  lastAnalyzing_ = s.isAnalyzing;
  render();
}

// `barAction_` is set before render, which takes the button's label and visibility from it, and
// the bar is shown last so that it appears complete.
void VideoImporterScreen::showBar(const std::string& text, BarAction action) {
  barAction_ = action;
  barText_->setText(qs(text));
  render();
  bar_->show();
}

// Checks the link and the key before handing over to the controller. A failed check ends in the
// error bar and no run starts.
void VideoImporterScreen::analyze() {
  const std::string text(trim(toStd(link_->text())));
  const Language l = context_.language;
  if (text.empty()) return showBar(std::string(vit::kEmptyField.in(l)), BarAction::none);
  // analyzeCurrentUrl takes no link, so the trimmed text is stored in the controller first; " abc
  // " is stored as "abc".
  deps_.controller->updateUrlInput(text);
  const AiProviderType provider = AiModelCatalog::deduceProvider(deps_.engine ? deps_.engine->resolve(importerKeysView(*deps_.keys)) : "gpt-4o");
  // The key has to belong to the provider of the chosen model; one for another provider does not
  // help. The message names the provider and the bar's button leads to the key dialog.
  if (!deps_.keys || !deps_.keys->key(provider)) {
    return showBar(std::string(vit::kMissingKeyStart.in(l)) + std::string(aiProviderLabel(provider)) +
                       std::string(vit::kMissingKeyEnd.in(l)),
                   BarAction::configureKey);
  }
  deps_.controller->analyzeCurrentUrl();
}

void VideoImporterScreen::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  // Goes by the screen's new width, so it also adapts when the window stays the same but the
  // screen gets less room. 1050 puts the panels side by side, 1049 stacks them.
  panels_->setDirection(event->size().width() >= kImporterSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  linkRow_->setDirection(event->size().width() >= kImporterLinkRowWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Redraws everything that depends on language, keys or controller state, and may be called at any
// time after construction. It leaves the link field's text alone, so a redraw does not disturb
// typing.
void VideoImporterScreen::render() {
  const Language l = context_.language;
  const VideoImportState& s = deps_.controller->state();
  title_->setText(qs(vit::kTitle.in(l)));
  intro_->setText(qs(vit::kIntro.in(l)));
  chosenAi_->setText(qs(vit::kChosenAi.in(l)));
  // Without an engine or keys a fixed model id is used, so the key button still has a provider to
  // name.
  const AiProviderType provider =
      AiModelCatalog::deduceProvider(deps_.engine && deps_.keys ? deps_.engine->resolve(importerKeysView(*deps_.keys)) : "gpt-4o");
  const bool hasKey = deps_.keys && deps_.keys->key(provider).has_value();
  const std::string label(aiProviderLabel(provider));
  keyStatus_->setText(hasKey ? qs(label + " " + std::string(vit::kKeyActive.in(l)))
                             : qs(std::string(vit::kAddKey.in(l)) + " (" + label + ")"));
  urlCaption_->setText(qs(vit::kUrlCaption.in(l)));
  pasteNotesLink_->setText(qs(vit::kPasteNotesLink.in(l)));
  clear_->setText(qs(vit::kClear.in(l)));
  clear_->setToolTip(qs(vit::kClear.in(l)));
  clear_->setVisible(!link_->text().isEmpty());
  paste_->setText(qs(vit::kPaste.in(l)));
  analyze_->setText(buttonText(qs(s.isAnalyzing ? vit::kAnalyzing.in(l) : vit::kAnalyze.in(l))));
  analyze_->setEnabled(!s.isAnalyzing);
  // Some messages offer no action; the button then keeps a label but stays hidden.
  barAction_button_->setVisible(barAction_ != BarAction::none);
  barAction_button_->setText(qs(barAction_ == BarAction::pasteNotes     ? vit::kPasteNotes.in(l)
                                : barAction_ == BarAction::configureKey ? vit::kConfigureKey.in(l)
                                                                        : vit::kAiSettings.in(l)));
  barDismiss_->setText(qs(vit::kDismiss.in(l)));

  // Recent tutorials: chips that restore a blueprint without a request.
  auto* recentLayout = recent_->layout();
  // This may run inside the click of a chip that is being removed, which is why clearing defers
  // the deletion.
  clearImporterLayout(recentLayout);
  recent_->setVisible(!s.recent.empty());
  if (!s.recent.empty()) {
    recentLayout->addWidget(new QLabel(qs(vit::kRecent.in(l)), recent_));
    for (const VideoStrategyItem& item : s.recent) {
      auto* chip = new QPushButton(qs(item.videoTitle), recent_);
      chip->setObjectName(QStringLiteral("recentTutorial"));
      chip->setCheckable(true);
      // With a blueprint on show its id decides which chip is checked; without one, the chip whose
      // link is in the field. Since chips are rebuilt here, the toggle caused by a click does not
      // last beyond the next render.
      chip->setChecked(s.currentStrategy ? s.currentStrategy->id == item.id : s.urlInput == item.videoUrl);
      // The item is captured by value, because the controller's recent list can change while the
      // chip still exists.
      connect(chip, &QPushButton::clicked, this, [this, item] { deps_.controller->selectRecentTutorial(item); });
      recentLayout->addWidget(chip);
    }
    // addStretch belongs to the box layout, not to QLayout; the cast holds because the constructor
    // gave `recent_` a QHBoxLayout.
    static_cast<QHBoxLayout*>(recentLayout)->addStretch(1);
  }
  renderPanels();
}

// Fills both panels from scratch: captions and hints while there is no blueprint, otherwise the
// video's facts on the left and the strategy on the right. A blueprint in the state takes
// precedence over a running analysis, so it stays visible until the controller drops it.
void VideoImporterScreen::renderPanels() {
  const Language l = context_.language;
  const VideoImportState& s = deps_.controller->state();
  auto* sourceColumn = static_cast<QVBoxLayout*>(source_->layout());
  auto* blueprintColumn = static_cast<QVBoxLayout*>(blueprint_->layout());
  clearImporterLayout(sourceColumn);
  clearImporterLayout(blueprintColumn);
  // Adds one label at the end of a column and returns it for further styling. The column must be
  // the panel's top-level layout, since its parent widget becomes the label's parent.
  auto add = [](QVBoxLayout* column, const QString& name, const std::string& text, bool bold = false) {
    QLabel* label = importerLabel(name, column->parentWidget());
    label->setText(qs(text));
    if (bold) {
      QFont f = label->font();
      f.setBold(true);
      label->setFont(f);
    }
    column->addWidget(label);
    return label;
  };
  if (!s.currentStrategy) {
    // During a run the title shows the controller's status message if it has one; the other three
    // texts are fixed per language.
    add(sourceColumn, QStringLiteral("sourceTitle"),
        s.isAnalyzing ? s.statusMessage.value_or(std::string(vit::kSourceCaption.in(l))) : std::string(vit::kSourceCaption.in(l)), true)
        ->setAlignment(Qt::AlignCenter);
    add(sourceColumn, QStringLiteral("sourceText"), std::string(s.isAnalyzing ? vit::kSourceAnalyzingText.in(l) : vit::kSourceIdle.in(l)))
        ->setAlignment(Qt::AlignCenter);
    add(blueprintColumn, QStringLiteral("blueprintTitle"), std::string(s.isAnalyzing ? vit::kSynthesis.in(l) : vit::kBlueprint.in(l)), true)
        ->setAlignment(Qt::AlignCenter);
    add(blueprintColumn, QStringLiteral("blueprintText"),
        std::string(s.isAnalyzing ? vit::kBlueprintAnalyzing.in(l) : vit::kBlueprintIdle.in(l)))
        ->setAlignment(Qt::AlignCenter);
    sourceColumn->addStretch(1);
    blueprintColumn->addStretch(1);
    return;
  }
  const VideoStrategyItem& item = *s.currentStrategy;
  add(sourceColumn, QStringLiteral("sourceCaption"), std::string(vit::kSourceCaption.in(l)), true);
  // Joins only the parts that exist: "Channel · 12:30" with a duration, "Channel" without one, and
  // the sample mark last.
  std::string facts = item.duration.empty() ? item.channelName : item.channelName + " · " + item.duration;
  if (item.sample) facts += " · " + std::string(vit::kSample.in(l));
  add(sourceColumn, QStringLiteral("sourceVideoTitle"), item.videoTitle, true);
  add(sourceColumn, QStringLiteral("sourceChannel"), facts);
  add(sourceColumn, QStringLiteral("highlightsCaption"), std::string(vit::kHighlights.in(l)), true);
  // Highlights come first, then an excerpt of the transcript, and a fixed note if there is
  // neither.
  if (!item.transcriptHighlights.empty()) {
    for (const TranscriptHighlight& h : item.transcriptHighlights) {
      add(sourceColumn, QStringLiteral("transcriptHighlight"), h.timestamp + "  " + h.text);
    }
  } else if (item.transcript.empty()) {
    add(sourceColumn, QStringLiteral("transcriptHighlight"), std::string(vit::kNoHighlights.in(l)));
  } else {
    add(sourceColumn, QStringLiteral("transcriptHighlight"),
        utf16Length(item.transcript) > 250 ? std::string(utf16Prefix(item.transcript, 250)) + "..." : item.transcript);
  }
  sourceColumn->addStretch(1);

  // The caption serves as the name when there is no strategy or its name is empty.
  const std::string name = item.strategy && !item.strategy->name().empty() ? item.strategy->name() : std::string(vit::kBlueprint.in(l));
  add(blueprintColumn, QStringLiteral("blueprintName"), name, true);
  add(blueprintColumn, QStringLiteral("indicatorsCaption"), std::string(vit::kIndicators.in(l)), true);
  for (const ExtractedIndicator& e : item.indicators) {
    add(blueprintColumn, QStringLiteral("blueprintIndicator"), e.label + ": " + e.name + " — " + e.params);
  }
  add(blueprintColumn, QStringLiteral("longEntryCaption"), std::string(vit::kLongEntry.in(l)), true);
  add(blueprintColumn, QStringLiteral("longEntryLogic"), item.longEntryLogic);
  add(blueprintColumn, QStringLiteral("blueprintRisk"),
      std::string(vit::kStopLoss.in(l)) + ": " + item.stopLoss + "    " + std::string(vit::kTakeProfit.in(l)) + ": " + item.takeProfit);
  // A nested layout: its buttons are children of the panel, and the next render removes them
  // through the recursion in clearImporterLayout.
  auto* buttons = new QHBoxLayout;
  auto* backtest = new QPushButton(qs(vit::kBacktest.in(l)), blueprint_);
  backtest->setObjectName(QStringLiteral("backtestBlueprint"));
  auto* edit = new QPushButton(qs(vit::kEdit.in(l)), blueprint_);
  edit->setObjectName(QStringLiteral("editBlueprint"));
  buttons->addWidget(backtest, 6);
  buttons->addWidget(edit, 5);
  blueprintColumn->addLayout(buttons);
  blueprintColumn->addStretch(1);
  // Both calls pass no strategy and rely on the controller's current one; the buttons are created
  // only when there is one.
  connect(backtest, &QPushButton::clicked, this, [this] { deps_.controller->openInBacktester(); });
  connect(edit, &QPushButton::clicked, this, [this] { deps_.controller->openInForge(); });
}

// Opens the form for pasted notes and returns at once, as show does not wait. Its texts are set
// here a single time, so a language change does not reach a form that is already open.
void VideoImporterScreen::showManualTranscriptDialog() {
  const Language l = context_.language;
  // In Qt these two flags together have the value of Qt::Tool, so the form is a tool window over
  // this one and not a popup that closes on an outside click.
  auto* dialog = new QDialog(this, Qt::Popup | Qt::Dialog);
  dialog->setObjectName(QStringLiteral("manualTranscriptDialog"));
  // Both cancelling and submitting go through close, which is what frees the form; the screen as
  // parent covers the case where it is still open.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(qs(vit::kNotesTitle.in(l)));
  dialog->setMaximumWidth(600);
  // Follows the screen with 20 px to spare on each side, within 360 to 600: a screen of 500 gives
  // 460, one of 300 gives 360, one of 1000 gives 600.
  dialog->setMinimumWidth(std::min(600, std::max(360, width() - 40)));
  auto* column = new QVBoxLayout(dialog);
  auto* heading = importerLabel(QStringLiteral("notesHeading"), dialog);
  heading->setText(qs(vit::kNotesTitle.in(l)));
  QFont f = heading->font();
  f.setBold(true);
  heading->setFont(f);
  column->addWidget(heading);
  auto* intro = importerLabel(QStringLiteral("notesIntro"), dialog);
  intro->setText(qs(vit::kNotesIntro.in(l)));
  column->addWidget(intro);
  auto* nameCaption = importerLabel(QStringLiteral("notesNameCaption"), dialog);
  nameCaption->setText(qs(vit::kNotesName.in(l)));
  column->addWidget(nameCaption);
  auto* name = new QLineEdit(dialog);
  name->setObjectName(QStringLiteral("notesTitle"));
  name->setPlaceholderText(qs(vit::kNotesNameHint.in(l)));
  column->addWidget(name);
  auto* textCaption = importerLabel(QStringLiteral("notesTextCaption"), dialog);
  textCaption->setText(qs(vit::kNotesText.in(l)));
  column->addWidget(textCaption);
  auto* notes = new QPlainTextEdit(dialog);
  notes->setObjectName(QStringLiteral("notesTranscript"));
  notes->setPlaceholderText(qs(vit::kNotesTextHint.in(l)));
  const int line = notes->fontMetrics().lineSpacing();
  // Room for 6 to 12 lines of text plus 12 px; with a line spacing of 16 that is 108 to 204 px.
  notes->setMinimumHeight(line * 6 + 12);
  notes->setMaximumHeight(line * 12 + 12);
  column->addWidget(notes);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = new QPushButton(qs(vit::kCancel.in(l)), dialog);
  cancel->setObjectName(QStringLiteral("notesCancel"));
  auto* submit = new QPushButton(qs(vit::kGenerate.in(l)), dialog);
  submit->setObjectName(QStringLiteral("notesSubmit"));
  actions->addWidget(cancel);
  actions->addWidget(submit);
  column->addLayout(actions);
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::close);
  connect(submit, &QPushButton::clicked, dialog, [this, dialog, name, notes] {
    const std::string transcript(trim(toStd(notes->toPlainText())));
    // Blank notes do nothing and leave the form open, so the name already typed is kept.
    if (transcript.empty()) return;
    const std::string title(trim(toStd(name->text())));
    // Both texts are copied out before closing, because closing schedules the deletion of the form
    // and its fields.
    dialog->close();
    // The name is optional: a blank one is passed as no value, not as an empty string.
    deps_.controller->analyzeManualTranscript(title.empty() ? std::nullopt : std::optional<std::string>(title), transcript);
  });
  // The size has to be settled before the move, which centres by the form's width: 600 in a screen
  // of 1000 starts at x = 200, always 40 px below the top edge.
  dialog->adjustSize();
  dialog->move(mapToGlobal(QPoint(std::max(0, (width() - dialog->width()) / 2), 40)));
  dialog->show();
  name->setFocus();
}

}  // namespace zedevid
