// The editor's AI Instructions tab and the AI thoughts and Pine Script dialogs offscreen, over a
// scripted store: what each control writes (its own key, after a confirmation for turning the
// manager off and for granting direct execution), what a refused write puts back and says, the
// presets, the newest decisions, and the import dialog's two actions. Pictures in three languages
// and two sizes are saved when ZEDEVID_SCREENSHOT_DIR names a folder.

#include "app/features/ai/presentation/ai_instructions_tab.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/core/errors/exception_text.h"
#include "app/core/preferences/secure_credential_store.h"
#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/ai/application/ai_providers.h"
#include "app/features/ai/data/ai_keys.h"
#include "app/features/ai/presentation/ai_thoughts_dialog.h"
#include "app/features/ai/presentation/pine_script_import_dialog.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/json.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/supabase_service.h"

namespace zedevid {
namespace ai_instructions_tab_test {

// Drives real widgets while the fixture stands in for the backend. A write started by a control is
// parked in `merges` with its completion, so a test can read the exact patch, look at the widgets
// while the write is still running, and then end it with accept() or refuse(). The strategy and
// the decisions reach the tab through overridden providers that read the fixture's fields, so a
// test fills those fields before it builds the tab. Each test declares the fixture before the host
// widget, so the widgets are destroyed while the container, keys and store they point to still
// exist.
struct Merge {
  Json patch;
  std::function<void(Outcome<AiManagerProfile>)> done;
};

// Member order matters: `loop` is built before `gateway`, `secrets` before `keys`, and `container`
// comes last so that it is destroyed first, ahead of the objects its overrides refer to. Lambdas
// here capture `this`, so a fixture has to stay where it was built.
struct TabFixture {
  ManualEventLoop loop{DateTime::utc(2026, 12, 18, 9, 0)};
  SupabaseService gateway{loop};
  MemoryCredentialStore secrets;
  UserAiKeys keys{secrets, [] { return std::optional<std::string>("ann"); }};
  std::vector<Merge> merges;
  std::optional<StrategyByMarket> strategy;
  std::vector<AiStrategyLog> logs;
  std::shared_ptr<AutonomousAiController> autonomous;
  std::unique_ptr<ProviderContainer> container;

  // Without a profile the strategy carries no manager settings, which is how a test gets the tab's
  // defaults; the pictures pass one to show switches turned on.
  explicit TabFixture(std::optional<AiManagerProfile> profile = std::nullopt) {
    StrategyByMarket::Fields fields;
    fields.id = "s-1";
    fields.name = "EMA Trend";
    fields.recommendedMarkets = {"EURUSD"};
    fields.aiManager = std::move(profile);
    strategy = StrategyByMarket(std::move(fields));
    // This controller and the store handed out by deps() come from separate store() calls but push
    // into the same `merges`, so a test sees writes from both in one queue, in the order they were
    // made.
    autonomous = std::make_shared<AutonomousAiController>(store());
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        eventLoopProvider.overrideWithValue(&loop), supabaseServiceProvider.overrideWithValue(&gateway),
        autonomousAiControllerProvider.overrideWithValue(autonomous),
        fullStrategyProvider.overrideWith([this](const std::string&) {
          // The id is ignored: whatever strategy is asked for, the sink gets the one held by the
          // fixture at the moment the provider runs.
          return AsyncProvider<std::optional<StrategyByMarket>>(
              "fullStrategyProvider", [this](Ref&, AsyncSink<std::optional<StrategyByMarket>> sink) { sink.data(strategy); });
        }),
        aiLogsProvider.overrideWith([this](const std::string&) {
          // `logs` is read when the provider runs, not when the container is built, so a test can
          // still assign it after constructing the fixture.
          return AsyncProvider<std::vector<AiStrategyLog>>(
              "aiLogsProvider", [this](Ref&, AsyncSink<std::vector<AiStrategyLog>> sink) { sink.data(logs); });
        })});
  }
  AiManagerStore store() {
    AiManagerStore s;
    // `done` is kept and not called, which leaves the write in flight. That is what makes the
    // states between click and answer testable, such as a disabled switch.
    s.merge = [this](const std::string&, const Json& patch, std::function<void(Outcome<AiManagerProfile>)> done) {
      merges.push_back({patch, std::move(done)});
    };
    return s;
  }
  AiInstructionsDeps deps() {
    AiInstructionsDeps d;
    d.container = container.get();
    d.keys = &keys;
    d.store = store();
    return d;
  }
  // Ends the oldest write; at least one must be pending, since front() of an empty vector is
  // undefined. The entry is moved out and erased before `done` runs, because the completion may
  // start another write and push into the same vector. The answer is a default-constructed
  // profile, whatever the patch held.
  void accept() {
    auto m = std::move(merges.front());
    merges.erase(merges.begin());
    m.done(Outcome<AiManagerProfile>::success(AiManagerProfile()));
  }
  // Same order of steps as accept(), but the completion receives a StrategyLockedException, whose
  // translated text the tests expect as the tab's message.
  void refuse() {
    auto m = std::move(merges.front());
    merges.erase(merges.begin());
    m.done(Outcome<AiManagerProfile>::failure(std::make_exception_ptr(StrategyLockedException())));
  }
};

// Searches the whole subtree by object name and type. EXPECT is used because gtest's ASSERT macros
// cannot be used in a function that returns a value; a missing name is recorded as a failure and
// null is returned.
template <typename W = QWidget>
W* child(QWidget* in, const char* name) {
  auto* w = in->findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Returns the open layer of that name, or null. Dismissed layers are skipped because one may still
// sit in the widget tree, and a test that opens the same dialog twice must get the second one.
ModalOverlay* openLayer(QWidget& host, const char* name) {
  QCoreApplication::processEvents();
  // The layer has no meta-object of its own, so the widget tree is searched by its C++ type.
  for (auto* widget : host.findChildren<QWidget*>()) {
    auto* layer = dynamic_cast<ModalOverlay*>(widget);
    if (layer && !layer->dismissed() && layer->objectName() == QString::fromLatin1(name)) return layer;
  }
  return nullptr;
}

// Does nothing when the variable is unset or empty. The folder must already exist, since save()
// does not create it, and `name` needs its extension because Qt picks the image format from it.
void picture(QWidget* widget, const std::string& name) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  QCoreApplication::processEvents();
  widget->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + qs(name));
}

// All decisions share one creation time, so their order in a test is simply their order in the
// vector.
AiStrategyLog decision(const std::string& id, Json response, std::optional<std::string> summary = std::nullopt) {
  AiStrategyLog log;
  log.id = id;
  log.strategyId = "s-1";
  log.createdAt = DateTime::utc(2026, 12, 18, 8, 30);
  log.aiResponse = std::move(response);
  log.summary = std::move(summary);
  return log;
}

TEST(AiInstructionsTab, OpensWithTheDefaultsAndTheSwitchesWriteOnlyAfterTheirConfirmation) {
  TabFixture f;
  QWidget host;
  host.resize(1280, 720);
  auto* tab = new AiInstructionsTab(f.deps(), "s-1", &host);
  tab->resize(1280, 720);
  host.show();
  // rfind with position 0 can match only at the start, so this is a "starts with" check.
  EXPECT_EQ(tab->directives().toStdString().rfind("- Act as an institutional quantitative risk manager", 0), 0u);
  // The default directives already light the third preset, though no preset was clicked.
  EXPECT_EQ(tab->highlightedPresets(), (std::vector<bool>{false, false, true}));
  // The item's data is compared, not its label, because the data is the value that gets stored and
  // a label may be translated.
  EXPECT_EQ(child<QComboBox>(tab, "aiModel")->currentData().toString(), QStringLiteral("gpt-4o"));
  EXPECT_EQ(child<QComboBox>(tab, "aiGoal")->currentData().toString(), QStringLiteral("Maximize Pips"));
  // isHidden() reports the label's own state; isVisible() would also depend on its parents being
  // shown.
  EXPECT_TRUE(child<QLabel>(tab, "directWarning")->isHidden());

  // Direct execution: asked first; "Cancel" writes nothing, "Allow" writes the one key.
  child<QCheckBox>(tab, "directSwitch")->click();
  auto* ask = openLayer(host, "directExecutionDialog");
  ASSERT_NE(ask, nullptr);
  // click() has already toggled the box, so the tab must have put it back while the question is
  // open.
  EXPECT_FALSE(child<QCheckBox>(tab, "directSwitch")->isChecked()) << "off until confirmed";
  child<QPushButton>(ask, "confirmCancel")->click();
  EXPECT_TRUE(f.merges.empty());
  child<QCheckBox>(tab, "directSwitch")->click();
  child<QPushButton>(openLayer(host, "directExecutionDialog"), "confirmOk")->click();
  ASSERT_EQ(f.merges.size(), 1u);
  // The whole patch is compared, so a write that carried any other setting along would fail here.
  EXPECT_EQ(f.merges[0].patch, (Json{{"allow_direct_execution", true}}));
  EXPECT_FALSE(child<QLabel>(tab, "directWarning")->isHidden()) << "the warning shows at once";
  // Empties the queue, so that the size of 1 and index 0 below refer to the next write alone.
  f.accept();

  // The manager on: one write of the on/off key; off: asked first, "Cancel" leaves it on.
  child<QCheckBox>(tab, "autonomousSwitch")->click();
  ASSERT_EQ(f.merges.size(), 1u);
  EXPECT_EQ(f.merges[0].patch, (Json{{"is_enabled", true}}));
  f.accept();
  EXPECT_EQ(tab->message(), QStringLiteral("Autonomous AI enabled for EMA Trend"));
  child<QCheckBox>(tab, "autonomousSwitch")->click();
  auto* off = openLayer(host, "autonomousAiDisableDialog");
  ASSERT_NE(off, nullptr);
  EXPECT_NE(child<QLabel>(off, "confirmText")->text().indexOf(QStringLiteral("\"EMA Trend\"")), -1);
  child<QPushButton>(off, "confirmCancel")->click();
  EXPECT_TRUE(f.merges.empty());
  EXPECT_TRUE(child<QCheckBox>(tab, "autonomousSwitch")->isChecked());
}

// Walks through a switch, a combo box and the directives, refusing or accepting each write before
// the next so that index 0 is the current one. at(0) throws if a control wrote nothing, which
// gtest reports as a failure.
TEST(AiInstructionsTab, ARefusedWriteFallsBackAndSaysWhy) {
  TabFixture f;
  QWidget host;
  auto* tab = new AiInstructionsTab(f.deps(), "s-1", &host);
  host.show();
  const QString locked = qs(getExceptionString(StrategyLockedException(), Language::en));

  child<QCheckBox>(tab, "autonomousSwitch")->click();
  EXPECT_TRUE(child<QCheckBox>(tab, "autonomousSwitch")->isChecked()) << "shown at once";
  EXPECT_FALSE(child<QCheckBox>(tab, "autonomousSwitch")->isEnabled()) << "no second tap while writing";
  f.refuse();
  EXPECT_FALSE(child<QCheckBox>(tab, "autonomousSwitch")->isChecked());
  EXPECT_EQ(tab->message(), locked);

  // Unlike direct execution, this switch writes straight away, with no question first.
  child<QCheckBox>(tab, "haltSwitch")->click();
  EXPECT_EQ(f.merges.at(0).patch, (Json{{"allow_halt", true}}));
  f.refuse();
  EXPECT_FALSE(child<QCheckBox>(tab, "haltSwitch")->isChecked());

  auto* goal = child<QComboBox>(tab, "aiGoal");
  goal->setCurrentIndex(1);
  // setCurrentIndex() does not emit `activated`, which Qt reserves for a choice made by the user,
  // so the signal is sent by hand.
  Q_EMIT goal->activated(1);
  EXPECT_EQ(f.merges.at(0).patch, (Json{{"optimization_goal", "Minimize Drawdown"}}));
  f.accept();

  // The spaces around the text are there to be trimmed: "  - Hold in ranges.  " must be stored as
  // "- Hold in ranges.".
  child<QPlainTextEdit>(tab, "aiDirectives")->setPlainText(QStringLiteral("  - Hold in ranges.  "));
  child<QPushButton>(tab, "aiSaveInstructions")->click();
  EXPECT_FALSE(child<QPushButton>(tab, "aiSaveInstructions")->isEnabled()) << "no second save while one runs";
  EXPECT_EQ(f.merges.at(0).patch, (Json{{"system_prompt", "- Hold in ranges."}}));
  f.refuse();
  EXPECT_EQ(tab->message(), locked) << "a refused save is no success";
  // click() does nothing on a disabled button, so this second save also shows that the refusal
  // enabled it again.
  child<QPushButton>(tab, "aiSaveInstructions")->click();
  f.accept();
  EXPECT_EQ(tab->message(), QStringLiteral("AI Instructions saved successfully"));
}

TEST(AiInstructionsTab, PresetsHighlightByTheirMarkersAndTheNewestThreeDecisionsShow) {
  TabFixture f;
  // Four decisions for a list that shows three: the one with the rationale "Fourth" has to be left
  // out.
  f.logs = {decision("1", Json{{"bias_direction", "bullish"}, {"rationale", "Trend aligned on 15m and 1h"}}),
            decision("2", Json{{"bias_direction", "bearish"}, {"rationale", "Breakdown"}}),
            decision("3", Json()), decision("4", Json{{"bias_direction", "bullish"}, {"rationale", "Fourth"}})};
  // decision() stores a JSON null, which is still a value; reset() makes the response truly
  // absent. Such a row still counts among the three, with the bias NEUTRAL and a stock text.
  f.logs[2].aiResponse.reset();
  QWidget host;
  auto* tab = new AiInstructionsTab(f.deps(), "s-1", &host);
  host.show();
  child<QPushButton>(tab, "presetCapitalShield")->click();
  // The third preset goes dark, so the click replaced the default directives and did not add to
  // them.
  EXPECT_EQ(tab->highlightedPresets(), (std::vector<bool>{true, false, false}));
  // Highlights follow the text, not the last button clicked: typing these two lines lights two
  // presets at once.
  child<QPlainTextEdit>(tab, "aiDirectives")
      ->setPlainText(QStringLiteral("Maximize capital protection\nFocus on trend continuation"));
  EXPECT_EQ(tab->highlightedPresets(), (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(f.merges.empty()) << "presets store nothing";

  QCoreApplication::processEvents();
  const auto rows = tab->findChildren<QWidget*>(QStringLiteral("aiRecentRow"));
  int visible = 0;
  QStringList biases;
  for (auto* row : rows) {
    if (row->parent() == nullptr) continue;
    ++visible;
    biases << row->findChild<QLabel*>(QStringLiteral("aiRecentBias"))->text();
  }
  EXPECT_EQ(visible, 3);
  EXPECT_EQ(biases, (QStringList{QStringLiteral("BULLISH"), QStringLiteral("BEARISH"), QStringLiteral("NEUTRAL")}));
  EXPECT_EQ(aiDecisionRow(f.logs[2], Language::en).text, "Decision logged");
  EXPECT_EQ(aiDecisionRow(f.logs[2], Language::fr).bias, "NEUTRE");
}

// Calls apply() directly with callbacks that only count, so each case checks which of them ran.
// `direct` true is the generate action, false the insert action.
TEST(PineScriptImportDialog, ABlankCodeBlocksAndAConvertibleScriptIsSavedLocallyWithThePromptLeftInTheInput) {
  const std::string script =
      "//@version=5\nstrategy(\"EMA Cross\", overlay=true)\nfast = ta.ema(close, 9)\nslow = ta.ema(close, 21)\n"
      "plot(fast)\nif ta.crossover(fast, slow)\n    strategy.entry(\"Long\", strategy.long)\n"
      "if ta.crossunder(fast, slow)\n    strategy.close(\"Long\")\n";
  struct Case {
    const char* name;
    std::string code;
    bool direct;
    // Expected number of calls to each callback, in the order the rows below list them after
    // `direct`.
    int closed, sent, imported, notified;
  };
  // Blank code calls nothing. The convertible script is imported without sending when generated,
  // and only leaves a prompt and a notice when inserted. The `for` loop is not converted locally,
  // so generating sends the prompt to the chat instead: closed 1, sent 1, imported 0.
  const Case cases[] = {
      {"blank, insert", "  ", false, 0, 0, 0, 0},
      {"blank, generate", "", true, 0, 0, 0, 0},
      {"convertible, generate", script, true, 1, 0, 1, 0},
      {"convertible, insert", script, false, 1, 0, 0, 1},
      {"loop, generate", "//@version=5\nstrategy(\"L\")\nfor i = 0 to 3\n    x = i\n", true, 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop so that each case starts from zero, and before the dialog so that
    // they outlive the callbacks that refer to them.
    std::string prompt;
    int closed = 0, sent = 0, imported = 0, notified = 0;
    std::string importedText;
    PineScriptImportDeps deps;
    deps.setPrompt = [&](const std::string& p) { prompt = p; };
    deps.send = [&] { ++sent; };
    deps.importLocal = [&](const StrategyByMarket&, const std::string& text, const std::vector<std::string>&) {
      ++imported;
      importedText = text;
    };
    deps.notify = [&](const std::string&) { ++notified; };
    // Only counts, so the dialog survives its own "close" and its labels can still be read
    // afterwards.
    deps.close = [&] { ++closed; };
    PineScriptImportDialog dialog(deps, ScreenContext{}, nullptr);
    dialog.findChild<QPlainTextEdit*>(QStringLiteral("pineCode"))->setPlainText(qs(c.code));
    dialog.apply(c.direct);
    EXPECT_EQ(closed, c.closed);
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(imported, c.imported);
    EXPECT_EQ(notified, c.notified);
    if (c.closed == 0) {
      EXPECT_TRUE(prompt.empty());
      // The dialog is never shown, so isVisible() would be false in either case; isHidden() tells
      // whether the error label was revealed.
      EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("pineError"))->isHidden());
    } else {
      EXPECT_NE(prompt.find("pinescript"), std::string::npos) << "the prompt is in the chat input";
    }
    if (c.imported) {
      // The name comes from the script's own strategy("EMA Cross") call.
      EXPECT_EQ(importedText, "Convert PineScript: EMA Cross");
    }
  }
}

// Three languages by two sizes with four pictures each give 24 files. Apart from the lookups there
// is nothing to assert; the result is meant to be looked at.
TEST(AiManagerPictures, TabThoughtsAndPineDialogsInThreeLanguagesAndTwoSizes) {
  if (std::getenv("ZEDEVID_SCREENSHOT_DIR") == nullptr) GTEST_SKIP() << "no folder for pictures";
  AiManagerProfileChanges on;
  on.isEnabled = true;
  on.allowHalt = true;
  for (const Language language : {Language::en, Language::fr, Language::ru}) {
    for (const QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
      // A new fixture and host for each round, so no dialog or setting carries over into the next
      // picture.
      TabFixture f(AiManagerProfile::defaultProfile().copyWith(on));
      // The three rows differ in shape: a rationale, a suggested action besides it, and a summary
      // with no rationale.
      f.logs = {decision("1", Json{{"bias_direction", "bullish"}, {"rationale", "15m and 1h trends agree; spread 0.8 pips."}}),
                decision("2", Json{{"bias_direction", "bearish"}, {"suggested_action", "halt"}, {"rationale", "Daily loss limit reached."}}),
                decision("3", Json{{"bias_direction", "neutral"}}, std::string("Sideways range, held."))};
      ASSERT_TRUE(f.keys.save(AiProviderType::openai, "sk-proj-0123456789abcdef"));
      const ScreenContext context{language, &obsidianHybridStyle()};
      QWidget host;
      host.resize(size);
      auto* tab = new AiInstructionsTab(f.deps(), "s-1", &host);
      tab->resize(size);
      tab->applyContext(context);
      host.show();
      // Language and size go into the file name, for example a tag ending in "_1280x720", so the
      // rounds do not overwrite one another.
      const std::string tag = std::string(languageCode(language)) + "_" + std::to_string(size.width()) + "x" +
                              std::to_string(size.height());
      picture(&host, "ai_instructions_" + tag + ".png");
      auto* thoughts = showAiThoughtsDialog(&host, *f.container, *f.strategy, context);
      // The list is taken first: the panel's new rows replace widgets of the tree.
      AiThoughtsPanel* panel = nullptr;
      for (auto* w : thoughts->findChildren<QWidget*>()) {
        if ((panel = dynamic_cast<AiThoughtsPanel*>(w)) != nullptr) break;
      }
      ASSERT_NE(panel, nullptr);
      panel->setLogs(f.logs, false);
      picture(&host, "ai_thoughts_" + tag + ".png");
      // Dismissed before the next dialog opens, so that the following picture does not show two
      // layers stacked.
      thoughts->dismiss();
      // The callbacks stay empty because the dialog is only drawn here and neither of its actions
      // is triggered.
      PineScriptImportDeps pine;
      auto* layer = showPineScriptImportDialog(&host, context, pine);
      layer->findChild<QPlainTextEdit*>(QStringLiteral("pineCode"))
          ->setPlainText(QStringLiteral("//@version=5\nstrategy(\"EMA Cross\", overlay=true)\nfast = ta.ema(close, 9)\n"
                                        "slow = ta.ema(close, 21)\nplot(fast)\nr = ta.rsi(close, 14)\n"
                                        "if ta.crossover(fast, slow)\n    strategy.entry(\"Long\", strategy.long)\n"));
      picture(&host, "ai_pine_" + tag + ".png");
      layer->dismiss();
      // The answer is ignored and the layer is left open; it goes away with the host at the end of
      // the round.
      showAutonomousAiDisableDialog(&host, context, "EMA Trend", [](bool) {});
      picture(&host, "ai_disable_" + tag + ".png");
    }
  }
}

}  // namespace ai_instructions_tab_test
}  // namespace zedevid
