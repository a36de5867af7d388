// The atomic parameters dialog offscreen, driven by object names: each kind gets its panel or its
// generic controls, edits change only the working copy (Close yields nothing), refused numbers keep
// the last good value and hold Apply back in every language, the time slot keeps successive edits,
// the random, position and candle panels write their params, and a reference that would close a
// loop is refused with its text. With ZEDEVID_SCREENSHOT_DIR set it saves the panels in each language.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/presentation/atomic_parameters_dialog.h"
#include "app/features/strategy_editor/presentation/composite_reference_parameters_editor.h"
#include "domain/candles/candles_feed.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {
namespace atomic_parameters_dialog_test {

// Builds the dialog, or one of its panels, on a real TradeController, acts on the child widgets
// and reads back the condition row the dialog holds. A test makes a row with this helper, hands it
// to Fixture, which shows the dialog, then types or clicks and compares the current row, the
// labels and the state of the buttons. Hooks replace the time picker and the random draw, so
// results can be foretold. The static edit() is tested apart, because it blocks until the dialog
// is closed. Composite references need an engine loaded with composites before the editor is made.
AtomicConditionsString row(std::string name, std::optional<ConditionParams> params = std::nullopt,
                           std::optional<std::string> label = std::nullopt) {
  AtomicConditionsString::Fields f;
  f.name = std::move(name);
  f.params = std::move(params);
  f.customLabel = std::move(label);
  return AtomicConditionsString(std::move(f));
}

// Keeps three cases apart that are easily confused: a row without params, params without the key,
// and a key with an empty value, which comes back as an empty string.
std::string param(const AtomicConditionsString& r, const char* key) {
  if (!r.params()) return "<no params>";
  const std::string* v = r.params()->find(key);
  return v ? *v : "<missing>";
}

// Owns an engine and a shown dialog for one row, and reaches the dialog's children by object name,
// so renaming a widget breaks the tests that use it.
struct Fixture {
  explicit Fixture(AtomicConditionsString condition, Language language = Language::en, AtomicDialogHooks hooks = {},
                   std::string composite = "Edited")
      : dialog(condition, &engine, std::move(composite), language, std::move(hooks)) {
    dialog.show();
    // Delivers the events that showing the dialog has queued, so that the widgets are up to date
    // before a test looks at them.
    QCoreApplication::processEvents();
  }
  // Gives null when there is no such child of that type, which the tests use to state that a
  // control is absent.
  template <typename W = QWidget>
  W* find(const QString& name) {
    return dialog.findChild<W*>(name);
  }
  std::string text(const char* name) {
    auto* label = find<QLabel>(QLatin1String(name));
    // A missing label gives a marker text, so the comparison fails with a readable message and
    // there is no null access.
    return label ? toStd(label->text()) : std::string("<none>");
  }
  // Returns nothing because gtest's fatal checks need a void function. Such a failure ends this
  // helper, not the test that called it.
  void click(const char* name) {
    auto* button = find<QPushButton>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    // A real mouse event, so a disabled button stays unpressed, as it would for a user.
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  // The whole text at once, as a paste.
  void type(const char* name, const QString& text) {
    auto* field = find<QLineEdit>(QLatin1String(name));
    ASSERT_NE(field, nullptr) << name;
    field->setText(text);
    // Qt sends textEdited for a user's typing but not for setText, so it is sent by hand here.
    // Without it, handlers connected to that signal wouldn't run.
    Q_EMIT field->textEdited(text);
    QCoreApplication::processEvents();
  }
  // Must stay declared before the dialog, which receives its address: members are built in this
  // order and destroyed in reverse, so the engine outlives the dialog.
  TradeController engine;
  AtomicParametersDialog dialog;
};

TEST(AtomicParametersDialog, EachKindGetsItsPanelOrItsControls) {
  Fixture time(row("IsInSelectedTime", ConditionParams{}));
  EXPECT_EQ(time.dialog.editorKind(), AtomicEditorKind::timeSlot);
  EXPECT_NE(time.find(QStringLiteral("timeSlotEditor")), nullptr);
  // The panel takes the place of the generic fields; the same params must not be editable in two
  // places.
  EXPECT_EQ(time.find(QStringLiteral("atomicInput_startHour")), nullptr);

  Fixture candle(row("CandleXTimePassed"));
  ASSERT_NE(candle.find(QStringLiteral("candleTimeEditor")), nullptr);
  EXPECT_EQ(candle.text("candleTimePercent"), "100%");  // the input's default 1.0
  EXPECT_EQ(candle.text("candleTimeRatio"), "ratio: 1.00");

  // The name starts like the one above, yet this condition has four inputs and gets generic
  // controls. Choosing the panel by the beginning of the name would go wrong here.
  Fixture mixed(row("CandleXTimePassedOrLogicalStrategy"));
  EXPECT_EQ(mixed.find(QStringLiteral("candleTimeEditor")), nullptr);
  EXPECT_NE(mixed.find<QLineEdit>(QStringLiteral("atomicInput_value")), nullptr);
  EXPECT_NE(mixed.find<QComboBox>(QStringLiteral("atomicInput_category")), nullptr);
  EXPECT_NE(mixed.find<QLineEdit>(QStringLiteral("atomicInput_reason")), nullptr);
  EXPECT_NE(mixed.find<QLineEdit>(QStringLiteral("atomicInput_logicalStrategyName")), nullptr);

  Fixture random(row("RandomCondition", ConditionParams{{"ratio", "0.5"}}));
  EXPECT_NE(random.find(QStringLiteral("randomEditor")), nullptr);
  Fixture direction(row("CurrentDealDirectionIsSell"));
  EXPECT_NE(direction.find(QStringLiteral("dealDirectionEditor")), nullptr);
  // The engine is new and holds no composites, so the name "Gone" can't be found and the reference
  // is tagged as broken.
  Fixture reference(row("LogicalStrategyIsMet", ConditionParams{{"logicalStrategyName", "Gone"}}));
  EXPECT_NE(reference.find(QStringLiteral("compositeReferenceEditor")), nullptr);
  EXPECT_EQ(reference.text("compositeReferenceTag"), "BROKEN REFERENCE");
}

TEST(AtomicParametersDialog, GenericControlsWriteTheWorkingCopy) {
  Fixture wick(row("LowerWickSizeRatioIsLessThanX"));
  auto* slider = wick.find<QSlider>(QStringLiteral("atomicInput_value"));
  ASSERT_NE(slider, nullptr);
  // Setting the middle of the range avoids depending on the slider's own steps: halfway must give
  // 0.5 whatever its end positions are.
  slider->setValue((slider->minimum() + slider->maximum()) / 2);
  EXPECT_EQ(param(wick.dialog.current(), "value"), "0.5");
  // The caption has two decimals where the stored param has "0.5".
  EXPECT_TRUE(wick.text("atomicInput_value_caption").ends_with(": 0.50"));

  Fixture tipping(row("RsiTippingPointCompare"));
  auto* toggle = tipping.find<QCheckBox>(QStringLiteral("atomicInput_aboveSma"));
  ASSERT_NE(toggle, nullptr);
  // The starting state isn't assumed. The box is flipped twice, and the two values written must
  // differ and be the words "true" or "false".
  toggle->setChecked(!toggle->isChecked());
  const std::string first = param(tipping.dialog.current(), "aboveSma");
  toggle->setChecked(!toggle->isChecked());
  EXPECT_NE(first, param(tipping.dialog.current(), "aboveSma"));
  EXPECT_TRUE(first == "true" || first == "false");

  Fixture mixed(row("CandleXTimePassedOrLogicalStrategy", ConditionParams{{"reason", "Long"}}));
  mixed.type("atomicInput_reason", QString());
  EXPECT_EQ(param(mixed.dialog.current(), "reason"), "");  // the key stays, empty
  auto* category = mixed.find<QComboBox>(QStringLiteral("atomicInput_category"));
  EXPECT_EQ(category->currentIndex(), 0);
  // Qt sends activated when a user picks an entry, not when the index is set in code, so the
  // signal is called directly. Entry 2 stands for "close".
  category->activated(2);
  EXPECT_EQ(param(mixed.dialog.current(), "category"), "close");
}

TEST(AtomicParametersDialog, RefusedNumbersKeepTheLastValueInEveryLanguage) {
  struct Case {
    const char* typed;
    Language language;
    const char* message;
  };
  // Whole numbers from 0 to 999.
  const Case wholes[] = {
      {"", Language::en, "Enter a whole number"},
      {"abc", Language::fr, "Saisissez un nombre entier"},
      {"inf", Language::ru, "Введите целое число"},
      {"nan", Language::en, "Enter a whole number"},
      {"0x10", Language::fr, "Saisissez un nombre entier"},
      {"1000", Language::en, "Enter a value from 0 to 999"},
      {"-1", Language::ru, "Введите значение от 0 до 999"},
  };
  for (const Case& c : wholes) {
    // A new dialog for each row, so the 4 expected after the refusal is the value given here and
    // not one left by an earlier row.
    Fixture f(row("ReachedRsiPreviousOverbought", ConditionParams{{"countLookingStartIndex", "4"}}), c.language);
    f.type("atomicInput_countLookingStartIndex", QString::fromUtf8(c.typed));
    EXPECT_EQ(f.text("atomicInput_countLookingStartIndex_error"), c.message) << c.typed;
    EXPECT_EQ(param(f.dialog.current(), "countLookingStartIndex"), "4") << c.typed;
    // The text on screen and the stored value now disagree. Apply is held back so that the old 4
    // isn't saved while the field shows something else.
    EXPECT_FALSE(f.find<QPushButton>(QStringLiteral("atomicParametersApply"))->isEnabled()) << c.typed;
    // A good number after a bad one must be stored and must release Apply again, so a refusal
    // doesn't stick.
    f.type("atomicInput_countLookingStartIndex", QStringLiteral("12"));
    EXPECT_EQ(param(f.dialog.current(), "countLookingStartIndex"), "12");
    EXPECT_TRUE(f.find<QPushButton>(QStringLiteral("atomicParametersApply"))->isEnabled()) << c.typed;
  }
  // An unbounded decimal: the comma reads as the point in French and Russian only.
  const std::pair<Language, const char*> commas[] = {{Language::en, "0.8"}, {Language::fr, "1.5"}, {Language::ru, "1.5"}};
  // In English "1,5" is refused and the 0.8 given at the start stays. In French and Russian it is
  // stored as 1.5, with a point, so the saved text doesn't depend on the language.
  for (const auto& [language, stored] : commas) {
    Fixture f(row("LowerWickSizeRatioIsGreaterThanX", ConditionParams{{"value", "0.8"}}), language);
    f.type("atomicInput_value", QStringLiteral("1,5"));
    EXPECT_EQ(param(f.dialog.current(), "value"), stored) << languageCode(language);
  }
  // One dialog takes the whole series of bad texts. The row starts without params and must still
  // have none afterwards, so a refusal doesn't even create an empty set.
  Fixture en(row("LowerWickSizeRatioIsGreaterThanX"), Language::en);
  for (const char* bad : {"", "abc", "inf", "nan", "0x10"}) {
    en.type("atomicInput_value", QString::fromUtf8(bad));
    EXPECT_EQ(en.text("atomicInput_value_error"), "Enter a number") << bad;
    EXPECT_EQ(param(en.dialog.current(), "value"), "<no params>") << bad;
  }
}

TEST(AtomicParametersDialog, LabelIndicatorAndCloseYieldNothing) {
  // The id " 42x" is not a number. It is shown as it stands, leading space included, inside the
  // text for an unknown indicator. The custom label also replaces the condition's name in the
  // title and the type line.
  Fixture labelled(row("CandleIsBullish", ConditionParams{{"indicatorId", " 42x"}}, "Green bar"), Language::fr);
  EXPECT_EQ(toStd(labelled.dialog.windowTitle()), "Paramètres de 'Green bar'");
  EXPECT_EQ(labelled.text("atomicParametersType"), "Type : Green bar");
  EXPECT_EQ(toStd(labelled.find<QLineEdit>(QStringLiteral("atomicParametersIndicator"))->text()),
            "Indicateur inconnu ( 42x)");
  EXPECT_FALSE(labelled.find<QLineEdit>(QStringLiteral("atomicParametersIndicator"))->isEnabled());
  labelled.type("atomicParametersLabel", QString());
  // A cleared label becomes no label at all, not an empty one, unlike the "reason" param above,
  // which keeps its key with an empty value.
  EXPECT_FALSE(labelled.dialog.current().customLabel().has_value());

  // Close after edits yields nothing; Apply without edits yields the row as given.
  TradeController engine;
  const AtomicConditionsString given = row("RandomCondition", ConditionParams{{"ratio", "0.5"}});
  // edit() runs its own event loop and returns when the dialog closes, so the clicks are queued
  // beforehand and fire inside that loop. Placed after the call, they would never be reached.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    // Changes the ratio before closing, so the empty result shows that an edit is really thrown
    // away.
    QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("randomPreset25")), Qt::LeftButton);
    QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("atomicParametersClose")), Qt::LeftButton);
  });
  EXPECT_FALSE(AtomicParametersDialog::edit(nullptr, &engine, given, "Edited", Language::en).has_value());
  // A single shot fires once, so the second dialog needs its own.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("atomicParametersApply")), Qt::LeftButton);
  });
  EXPECT_EQ(AtomicParametersDialog::edit(nullptr, &engine, given, "Edited", Language::en), given);
}

TEST(AtomicParametersDialog, TimeSlotKeepsSuccessiveEdits) {
  // The picker's answers in the order they are used up: first the start, then the end.
  std::vector<std::pair<int, int>> answers{{7, 5}, {16, 30}};
  AtomicDialogHooks hooks;
  hooks.timePicker = [&answers](QWidget*, int, int) -> std::optional<std::pair<int, int>> {
    // With the answers used up, the hook acts like a picker that was dismissed.
    if (answers.empty()) return std::nullopt;
    const auto next = answers.front();
    answers.erase(answers.begin());
    return next;
  };
  Fixture f(row("IsInSelectedTime"), Language::en, hooks);
  f.click("timeSlotStart");
  // The second edit has to build on the first. If it started again from the row given at the
  // beginning, the 7:05 just chosen would be lost.
  f.click("timeSlotEnd");
  const auto& p = *f.dialog.current().params();
  EXPECT_EQ(*p.find("startHour"), "7");
  EXPECT_EQ(*p.find("startMinute"), "5");
  EXPECT_EQ(*p.find("endHour"), "16");
  EXPECT_EQ(*p.find("endMinute"), "30");
  // The params hold "7" and "5" without padding; the button pads them to 07:05.
  EXPECT_TRUE(toStd(f.find<QPushButton>(QStringLiteral("timeSlotStart"))->text()).ends_with("07:05"));
  EXPECT_TRUE(toStd(f.find<QPushButton>(QStringLiteral("timeSlotEnd"))->text()).ends_with("16:30"));
  // The slot ends later on the same day than it starts, so there is no overnight note.
  EXPECT_EQ(f.find(QStringLiteral("timeSlotOvernight")), nullptr);
  f.click("timeSlotStart");  // the picker is dismissed: nothing changes
  EXPECT_EQ(*f.dialog.current().params()->find("startHour"), "7");
  f.click("timeSlotDay7");
  // The row had no weekdays, so the click adds day 7 to the default of days 1 to 5.
  EXPECT_EQ(*f.dialog.current().params()->find("weekdays"), "1,2,3,4,5,7");
  f.click("timeSlotMarket");
  ASSERT_NE(f.find<QComboBox>(QStringLiteral("timeSlotCalendar")), nullptr);
  EXPECT_TRUE(f.text("timeSlotCalendarInfo").find("Gold (XAU/USD)") != std::string::npos);
}

TEST(AtomicParametersDialog, RandomAndPositionPanelsWriteTheirParams) {
  AtomicDialogHooks hooks;
  // A fixed draw makes the outcome of the roll known in advance.
  hooks.draw = [] { return 0.07; };
  Fixture random(row("RandomCondition", ConditionParams{{"ratio", "0.333"}}), Language::en, hooks);
  // 0.333 is shown as 33% and lies on none of the presets, so no chip may be marked.
  EXPECT_EQ(random.text("randomPercent"), "33%");
  for (const char* chip : {"randomPreset10", "randomPreset25", "randomPreset50", "randomPreset75", "randomPreset90"}) {
    EXPECT_FALSE(random.find<QPushButton>(QLatin1String(chip))->property("selected").toBool()) << chip;
  }
  random.click("randomPreset25");
  EXPECT_EQ(param(random.dialog.current(), "ratio"), "0.25");
  EXPECT_TRUE(random.find<QPushButton>(QStringLiteral("randomPreset25"))->property("selected").toBool());
  // The slider counts in percent: 100 is written as 1.0, with its decimal.
  random.find<QSlider>(QStringLiteral("randomSlider"))->setValue(100);
  EXPECT_EQ(param(random.dialog.current(), "ratio"), "1.0");
  random.click("randomRoll");
  // The draw of 0.07 is below the ratio of 1.0 just set, so the condition would trigger.
  EXPECT_EQ(random.text("randomRollResult"), "Rolled 7.0% -> Passed (Condition would trigger)");

  Fixture direction(row("CurrentDealDirectionIsSell", std::nullopt, "Shorts"));
  // The row has no params; the direction is read from the condition's name.
  EXPECT_TRUE(direction.find<QPushButton>(QStringLiteral("dealDirectionSell"))->isChecked());
  direction.click("dealDirectionBuy");
  // Choosing a direction rewrites the name as well as the params: the form with the direction in
  // its name becomes the general one with a "direction" param. The custom label has to survive
  // this change.
  EXPECT_EQ(direction.dialog.current().name(), "CurrentDealDirectionIs");
  EXPECT_EQ(param(direction.dialog.current(), "direction"), "BUY");
  EXPECT_EQ(direction.dialog.current().customLabel(), "Shorts");
  EXPECT_TRUE(direction.find<QPushButton>(QStringLiteral("dealDirectionBuy"))->isChecked());
  EXPECT_TRUE(direction.text("dealDirectionLive").find("Flat (No active trades)") != std::string::npos);
  direction.click("dealDirectionNone");
  // No position has a condition name of its own and isn't a value of "direction".
  EXPECT_EQ(direction.dialog.current().name(), "CurrentDealDirectionIsNone");
}

TEST(AtomicParametersDialog, CandlePanelShowsTheOffsetOnTheChart) {
  struct Case {
    std::int64_t seconds;
    double ratio;
    const char* line;
  };
  // 900 s at 0.5 is 450 s, shown as 7m 30s. 14400 s at 0.5 is 7200 s, shown as 120m: minutes
  // aren't turned into hours, and zero seconds are left out.
  const Case cases[] = {{900, 0.5, "On current 15m chart: triggers after 7m 30s into each candle"},
                        {14400, 0.5, "On current 4h chart: triggers after 120m into each candle"}};
  for (const Case& c : cases) {
    TradeController engine;
    const DateTime open = DateTime::utc(2026, 3, 2, 8);
    // The second time is the first plus the candle's length in milliseconds. This one candle is
    // all the engine is given, so its length has to supply both the name of the chart and the
    // offset.
    const Candle candle(open, DateTime::fromMillisecondsSinceEpoch(open.millisecondsSinceEpoch() + c.seconds * 1000, true),
                        1, 2, 0.5, 1.5, 10);
    engine.feed().addAll(std::span<const Candle>(&candle, 1));
    CandleTimeRatioEditor editor(c.ratio, &engine, Language::en, nullptr);
    EXPECT_TRUE(toStd(editor.findChild<QLabel*>(QStringLiteral("candleTimeOffset"))->text()).ends_with(c.line));
  }
  // Without candles the line is left out; 0.504 reads as the half.
  TradeController empty;
  CandleTimeRatioEditor editor(0.504, &empty, Language::en, nullptr);
  // The editor itself is never shown, so isVisible would be false for its children in any case.
  // isHidden tells whether the label was hidden on purpose.
  EXPECT_TRUE(editor.findChild<QLabel*>(QStringLiteral("candleTimeOffset"))->isHidden());
  EXPECT_EQ(toStd(editor.findChild<QLabel*>(QStringLiteral("candleTimePercent"))->text()), "50%");
  // The preset is matched with some tolerance: 0.504 isn't equal to 0.5 but still marks the chip
  // that agrees with the 50% shown.
  EXPECT_TRUE(editor.findChild<QPushButton*>(QStringLiteral("candleTimePreset50"))->property("selected").toBool());
}

// Makes a composite with a single condition: a reference to another composite when a name is
// given, or else a plain candle check that ends the chain.
CompositeConditionString composite(const std::string& id, const std::string& name, std::optional<std::string> refersTo) {
  CompositeConditionString::Fields f;
  f.id = id;
  f.name = name;
  AtomicConditionsString::Fields a;
  a.name = refersTo ? "CompositeConditionIsMet" : "CandleIsBullish";
  if (refersTo) a.params = ConditionParams{{"logicalStrategyName", *refersTo}, {"category", "buy"}, {"reason", "Long"}};
  f.children.push_back({"0", AtomicConditionsString(a)});
  // The expression names its child by the key given just above, so the two have to match.
  f.expressionString = "0";
  return CompositeConditionString(std::move(f));
}

// Fills an engine with one buy reason whose composites form a loop of three, plus Delta, which
// refers to nothing and is therefore a valid target to start from.
void loadLoop(TradeController& engine) {
  ReasonString::Fields r;
  r.id = "r1";
  r.reason = "Long";
  r.category = ReasonCategory::buy;
  ReasonCompositeMap map;
  // Alpha -> Gamma -> Beta -> Alpha
  map.set(ReasonString(r), {composite("a", "Alpha", "Gamma"), composite("b", "Beta", "Alpha"),
                            composite("g", "Gamma", "Beta"), composite("d", "Delta", std::nullopt)});
  engine.conditionParser().setReasonStrings(std::move(map));
  // Runs after the composites have been handed over, since it is meant to work on them.
  engine.initStrategies();
}

TEST(AtomicParametersDialog, AReferenceThatClosesALoopIsRefusedWithItsText) {
  const std::pair<Language, const char*> languages[] = {{Language::en, "Circular dependency loop detected"},
                                                        {Language::fr, "Boucle de dépendance circulaire détectée"},
                                                        {Language::ru, "Обнаружена циклическая зависимость"}};
  for (const auto& [language, text] : languages) {
    TradeController engine;
    loadLoop(engine);
    const AtomicConditionsString given =
        row("CompositeConditionIsMet", ConditionParams{{"logicalStrategyName", "Delta"}, {"category", "buy"},
                                                       {"reason", "Long"}});
    // Declared before the editor, whose callback writes to it by reference, so that it is still
    // there whenever the editor reports.
    std::optional<AtomicConditionsString> reported;
    CompositeReferenceParametersEditor editor(given, &engine, "Alpha", language,
                                              [&](const AtomicConditionsString& next) { reported = next; });
    editor.show();
    QCoreApplication::processEvents();
    // Gamma refers to Beta, which refers back to the edited Alpha: its tile names the loop.
    bool loopTile = false;
    // Buttons of other kinds are skipped by the beginning of their names. The status is compared
    // as a number, because the tile carries it in a Qt property.
    for (auto* tile : editor.findChildren<QPushButton*>()) {
      if (!tile->objectName().startsWith(QStringLiteral("compositeReferenceTile"))) continue;
      if (tile->property("status").toInt() == static_cast<int>(TargetSelectionStatus::circularDependency)) {
        loopTile = true;
        // A refused tile can't be clicked, and it gives its reason in its own label.
        EXPECT_FALSE(tile->isEnabled());
        EXPECT_TRUE(toStd(tile->findChild<QLabel*>()->text()).find(text) != std::string::npos);
      }
    }
    // Without this, the checks in the loop would pass unnoticed if no tile had the status.
    EXPECT_TRUE(loopTile) << languageCode(language);
    // Forgets earlier reports, so what is checked below comes from the typed name.
    reported.reset();
    auto* name = editor.findChild<QLineEdit*>(QStringLiteral("compositeReferenceName"));
    // Typed in lower case, the name must still be recognised as Gamma and refused, so a different
    // spelling doesn't get round the loop check.
    name->setText(QStringLiteral("gamma"));
    // setText alone doesn't send this signal, as in Fixture's type().
    name->textEdited(name->text());
    QCoreApplication::processEvents();
    auto* refusal = editor.findChild<QLabel*>(QStringLiteral("compositeReferenceManualRefusal"));
    EXPECT_EQ(toStd(refusal->text()), text);
    // The editor does report after a refusal, but with the row as it was, so the caller keeps the
    // target that works.
    ASSERT_TRUE(reported);
    EXPECT_EQ(param(*reported, "logicalStrategyName"), "Delta");  // unchanged
  }
}

TEST(AtomicParametersDialog, Screenshots) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  // A normal run needs no pictures and no folder, so the test is reported as skipped, not as
  // passed.
  if (!dir) GTEST_SKIP() << "pictures only with ZEDEVID_SCREENSHOT_DIR";
  // The theme applies to the whole application, so it is set once, before the first dialog is
  // built.
  applyApplicationTheme(obsidianHybridStyle());
  const QString d = QString::fromUtf8(dir);
  for (Language l : {Language::en, Language::fr, Language::ru}) {
    const QString code = qs(languageCode(l));
    {
      // A slot from 22 to 6 runs past midnight, which the time-slot test above doesn't cover.
      // startMinute is left out on purpose of the row's default.
      Fixture f(row("IsInSelectedTime", ConditionParams{{"startHour", "22"}, {"endHour", "6"}, {"endMinute", "0"}}), l);
      // save() returns false when the file can't be written, for example when the folder doesn't
      // exist, so that shows up as a failure.
      EXPECT_TRUE(f.dialog.grab().save(QStringLiteral("%1/timeslot_%2.png").arg(d, code)));
      f.click("timeSlotSameEveryDay");
      auto* same = f.find<QCheckBox>(QStringLiteral("timeSlotSameEveryDay"));
      same->setChecked(false);
      QCoreApplication::processEvents();
      EXPECT_TRUE(f.dialog.grab().save(QStringLiteral("%1/timeslot_daily_%2.png").arg(d, code)));
    }
    {
      AtomicDialogHooks hooks;
      // A fixed draw keeps the pictures the same from run to run; 0.4213 is below the ratio of
      // 0.5, so the roll passes.
      hooks.draw = [] { return 0.4213; };
      Fixture f(row("RandomCondition", ConditionParams{{"ratio", "0.5"}}), l, hooks);
      f.click("randomRoll");
      EXPECT_TRUE(f.dialog.grab().save(QStringLiteral("%1/random_%2.png").arg(d, code)));
    }
    {
      Fixture f(row("CurrentDealDirectionIs", ConditionParams{{"direction", "SELL"}}), l);
      EXPECT_TRUE(f.dialog.grab().save(QStringLiteral("%1/direction_%2.png").arg(d, code)));
    }
    {
      Fixture f(row("ReachedRsiPreviousOverbought"), l);
      // One above the upper limit of 999, so the picture includes the error text.
      f.type("atomicInput_countLookingStartIndex", QStringLiteral("1000"));
      EXPECT_TRUE(f.dialog.grab().save(QStringLiteral("%1/generic_%2.png").arg(d, code)));
    }
    {
      // Fixture isn't used here, because it builds the dialog together with an empty engine. The
      // loop has to be loaded before the dialog reads the composites.
      TradeController engine;
      loadLoop(engine);
      AtomicParametersDialog dialog(row("CompositeConditionIsMet", ConditionParams{{"logicalStrategyName", "Delta"},
                                                                                   {"category", "buy"},
                                                                                   {"reason", "Long"}}),
                                    &engine, "Alpha", l);
      dialog.show();
      QCoreApplication::processEvents();
      EXPECT_TRUE(dialog.grab().save(QStringLiteral("%1/reference_loop_%2.png").arg(d, code)));
    }
  }
}

}  // namespace atomic_parameters_dialog_test
}  // namespace zedevid
