// The condition picker offscreen, driven by object names: the two steps and their texts, the
// candidates of each target, the search in the screen's language, and the row a pick yields.
// With ZEDEVID_SCREENSHOT_DIR set it saves the second step in each language.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/presentation/condition_selection_dialog.h"
#include "domain/conditions/value_source.h"
#include "domain/core/json.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"
#include "domain/models/indicators/indicator_settings.h"

namespace zedevid {
namespace condition_selection_dialog_test {

// Drives the picker with mouse clicks and typed keys aimed at object names, so the tests rest on
// those names and on the order target, search, candidate. PickerFixture opens the dialog on two
// fixed indicator targets, and tapRow carries it from one step to the next. The second test takes
// its targets from a TradeController instead, and the third also calls the static filter without a
// dialog. What was chosen is read back through result() and picked() after the click.
struct PickerFixture {
  // The two targets become rows 1 and 2, because the dialog puts the strategy-wide entry at row 0.
  // The id travels with the target: the pivots' 4 comes back as the text "4" in the picked row's
  // indicatorId parameter.
  explicit PickerFixture(Language language)
      : dialog({{ConditionTarget{4, IndicatorName::pivotPointHighLow}, "Pivot Points"},
                {ConditionTarget{9, IndicatorName::macd}, "MACD"}},
               language) {
    dialog.show();
  }
  QListWidget* list(const char* name) { return dialog.findChild<QListWidget*>(QLatin1String(name)); }
  std::string title() { return toStd(dialog.findChild<QLabel*>(QStringLiteral("conditionSelectionTitle"))->text()); }
  // The ASSERT macros need a void function and leave only that function. With a missing list or a
  // row past the end, the failure is recorded, no click is sent, and the calling test carries on.
  void tapRow(const char* name, int row) {
    QListWidget* l = list(name);
    ASSERT_NE(l, nullptr);
    ASSERT_LT(row, l->count());
    // visualItemRect answers in viewport coordinates, so the click below goes to the viewport and
    // not to the list widget around it.
    const QRect at = l->visualItemRect(l->item(row));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at.center());
  }
  ConditionSelectionDialog dialog;
};

TEST(ConditionSelectionDialog, TargetsThenCandidatesThenAPick) {
  PickerFixture f(Language::en);
  EXPECT_EQ(f.title(), "1. Select Target");
  ASSERT_EQ(f.list("conditionTargets")->count(), 3);
  // Only the end of the text is compared, which leaves room for anything the row shows ahead of
  // the label.
  EXPECT_TRUE(f.list("conditionTargets")->item(0)->text().endsWith(QStringLiteral("Global / Strategy Conditions")));
  EXPECT_TRUE(f.list("conditionTargets")->item(2)->text().endsWith(QStringLiteral("MACD")));

  // Strategy-wide: every name of no indicator kind, in catalogue order.
  f.tapRow("conditionTargets", 0);
  EXPECT_EQ(f.title(), "2. Select Condition");
  // The number is tied to the catalogue: a strategy-wide condition added or taken away changes it,
  // and the 73 of the pivots further down moves in the same way with theirs.
  EXPECT_EQ(f.list("conditionCandidates")->count(), 142);
  QTest::mouseClick(f.dialog.findChild<QPushButton*>(QStringLiteral("conditionSelectionBack")), Qt::LeftButton);
  EXPECT_EQ(f.title(), "1. Select Target");
  // An indicator without conditions of its own offers none; the pivots offer theirs.
  f.tapRow("conditionTargets", 2);
  EXPECT_EQ(f.list("conditionCandidates")->count(), 0);
  QTest::mouseClick(f.dialog.findChild<QPushButton*>(QStringLiteral("conditionSelectionBack")), Qt::LeftButton);
  f.tapRow("conditionTargets", 1);
  EXPECT_EQ(f.list("conditionCandidates")->count(), 73);

  // The query is matched by name, readable name or localised name, not trimmed.
  QTest::keyClicks(f.dialog.findChild<QLineEdit*>(QStringLiteral("conditionSearch")), QStringLiteral("bearishrole"));
  ASSERT_EQ(f.list("conditionCandidates")->count(), 1);
  // Row 0 counts within the filtered list, so this is the search result and not the first pivot
  // condition of the catalogue.
  f.tapRow("conditionCandidates", 0);
  EXPECT_EQ(f.dialog.result(), QDialog::Accepted);
  // An ASSERT, because the next lines dereference the pick.
  ASSERT_TRUE(f.dialog.picked());
  EXPECT_EQ(f.dialog.picked()->name(), "BearishRoleReversal");
  ASSERT_TRUE(f.dialog.picked()->params());
  EXPECT_EQ(*f.dialog.picked()->params()->find("indicatorId"), "4");
}

// Takes the defaults of the kind, overwrites the length in their JSON map and parses the map back.
// A length of 0 or less leaves the default alone; the RSI uses that, and its label then reads "RSI
// 14".
IndicatorSettings averageOf(std::int64_t id, IndicatorName name, int length) {
  Json map = IndicatorSettings::createDefault(id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name)).toMap();
  if (length > 0) map["inputIndicators"]["length"]["value"] = length;
  return IndicatorSettings::fromMap(map);
}

TEST(ConditionSelectionDialog, AMovingAverageOffersReadyCrossesOfTheOtherAveragesAndTheClose) {
  // Two EMAs of one kind, an SMA and an RSI: the averages are named by their length, and each
  // average's list starts with its crosses; the RSI gets none.
  TradeController engine;
  // Ids 12 and 13 have the same kind and the same length, which is what makes the second one
  // appear as "EMA 21 (2)".
  std::vector<IndicatorSettings> settings{averageOf(11, IndicatorName::exponentialMovingAverage, 9),
                                          averageOf(12, IndicatorName::exponentialMovingAverage, 21),
                                          averageOf(13, IndicatorName::exponentialMovingAverage, 21),
                                          averageOf(14, IndicatorName::relativeStrengthIndex, 0)};
  // The settings have to be in the engine before targetsOf runs, since that call is given nothing
  // but the engine and a language.
  engine.initNamesAndStrings("s1", settings, {}, {});
  engine.indicatorsHandler().updateIndicators(settings);
  const auto targets = ConditionSelectionDialog::targetsOf(&engine, Language::en);
  // Stops the test on a wrong size, because targets[3] is read below.
  ASSERT_EQ(targets.size(), 4u);
  std::vector<std::string> labels;
  for (const auto& t : targets) labels.push_back(t.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"EMA 9", "EMA 21", "EMA 21 (2)", "RSI 14"}));
  EXPECT_TRUE(targets[3].ready.empty());

  // The labels are the expected start of the list for EMA 9: three crosses above, three below,
  // then two comparisons with a value, so 8 rows. EMA 9 is not offered a cross with itself.
  struct Case {
    Language language;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases{
      {Language::en,
       {"Crosses above EMA 21", "Crosses above EMA 21 (2)", "Crosses above the close", "Crosses below EMA 21",
        "Crosses below EMA 21 (2)", "Crosses below the close", "Above a value", "Below a value"}},
      {Language::fr,
       {"Croise au-dessus de EMA 21", "Croise au-dessus de EMA 21 (2)", "Croise au-dessus de la clôture",
        "Croise en dessous de EMA 21", "Croise en dessous de EMA 21 (2)", "Croise en dessous de la clôture",
        "Au-dessus d'une valeur", "En dessous d'une valeur"}},
      {Language::ru,
       {"Пересекает снизу вверх EMA 21", "Пересекает снизу вверх EMA 21 (2)", "Пересекает снизу вверх цену закрытия",
        "Пересекает сверху вниз EMA 21", "Пересекает сверху вниз EMA 21 (2)", "Пересекает сверху вниз цену закрытия",
        "Выше значения", "Ниже значения"}},
  };
  for (const Case& c : cases) {
    // Adds the language code to each failure message of this pass.
    SCOPED_TRACE(std::string(languageCode(c.language)));
    ConditionSelectionDialog dialog(ConditionSelectionDialog::targetsOf(&engine, c.language), c.language);
    dialog.show();
    auto* targetList = dialog.findChild<QListWidget*>(QStringLiteral("conditionTargets"));
    // Row 1 is EMA 9, as row 0 holds the strategy-wide entry.
    QTest::mouseClick(targetList->viewport(), Qt::LeftButton, {}, targetList->visualItemRect(targetList->item(1)).center());
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("conditionCandidates"));
    // item() returns null past the end, so a list that is too short has to stop the test before
    // the loop reads its rows.
    ASSERT_GE(list->count(), static_cast<int>(c.labels.size()));
    for (std::size_t i = 0; i < c.labels.size(); ++i) {
      EXPECT_TRUE(list->item(static_cast<int>(i))->text().endsWith(qs(c.labels[i]))) << toStd(list->item(static_cast<int>(i))->text());
    }
    if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR")) {
      QCoreApplication::processEvents();
      EXPECT_TRUE(dialog.grab().save(QStringLiteral("%1/condition_picker_ema_%2.png").arg(QString::fromUtf8(dir), qs(languageCode(c.language)))));
    }
    // The catalogue's own conditions of the kind follow the ready ones.
    EXPECT_EQ(list->count(), static_cast<int>(c.labels.size() + getAvailableConditionsForTarget(ConditionTarget{11, IndicatorName::exponentialMovingAverage}).size()));
  }

  // A search keeps the matching ready rows; the pick is a compare of the two curves.
  ConditionSelectionDialog dialog(ConditionSelectionDialog::targetsOf(&engine, Language::en), Language::en);
  dialog.show();
  auto* targetList = dialog.findChild<QListWidget*>(QStringLiteral("conditionTargets"));
  QTest::mouseClick(targetList->viewport(), Qt::LeftButton, {}, targetList->visualItemRect(targetList->item(1)).center());
  // The lower-case phrase is found inside "Crosses below EMA 21" and "Crosses below EMA 21 (2)",
  // hence the two rows. Row 0 is then the cross with id 12, not id 13.
  QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("conditionSearch")), QStringLiteral("below ema 21"));
  auto* list = dialog.findChild<QListWidget*>(QStringLiteral("conditionCandidates"));
  ASSERT_EQ(list->count(), 2);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  ASSERT_TRUE(dialog.picked());
  const AtomicConditionsString& row = *dialog.picked();
  EXPECT_EQ(row.name(), "CompareValuesCondition");
  const ConditionParams& params = *row.params();
  // The "below" row becomes the operator "crossunder", and the automatic label shows the same
  // direction as a falling arrow between the two names.
  EXPECT_EQ(*params.find("operator"), "crossunder");
  EXPECT_EQ(*params.find("autoLabel"), "EMA 9 \u2198 EMA 21");
  // Each source is stored in the parameters as JSON text, so it is decoded first and only then
  // read as a ValueSource.
  const auto left = ValueSource::fromJson(decodeJson(*params.find("source1")));
  const auto right = ValueSource::fromJson(decodeJson(*params.find("source2")));
  // One curve name serves both sides because ids 11 and 12 are of the same kind. Only the id tells
  // the expected left source from the right one.
  const auto curve = engine.indicatorsHandler().getIndicatorById(11)->availableCurveNames().front();
  EXPECT_EQ(*left, IndicatorValueSource(IndicatorName::exponentialMovingAverage, 11, curve));
  EXPECT_EQ(*right, IndicatorValueSource(IndicatorName::exponentialMovingAverage, 12, curve));
}

TEST(ConditionSelectionDialog, SearchesInTheScreensLanguageAndCancelYieldsNothing) {
  const std::vector<std::string> wide = getAvailableConditionsForTarget(std::nullopt);
  // Every candidate matches the empty query; the localised name matches in any case.
  EXPECT_EQ(ConditionSelectionDialog::matching(wide, QString(), Language::en).size(), wide.size());
  const QString frenchName = qs(getLocalizedConditionName("RandomCondition", nullptr, Language::fr));
  // The capitals show that letter case does not matter for the localised name either.
  const auto french = ConditionSelectionDialog::matching(wide, frenchName.toUpper(), Language::fr);
  EXPECT_NE(std::find(french.begin(), french.end(), "RandomCondition"), french.end()) << toStd(frenchName);
  // The French name is no English one: it finds nothing in English unless it reads the same.
  if (frenchName != qs(getLocalizedConditionName("RandomCondition", nullptr, Language::en))) {
    const auto english = ConditionSelectionDialog::matching(wide, frenchName, Language::en);
    EXPECT_EQ(std::find(english.begin(), english.end(), "RandomCondition"), english.end());
  }

  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (dir) applyApplicationTheme(obsidianHybridStyle());
  for (Language l : {Language::en, Language::fr, Language::ru}) {
    PickerFixture f(l);
    EXPECT_EQ(toStd(f.dialog.findChild<QPushButton*>(QStringLiteral("conditionSelectionCancel"))->text()),
              l == Language::fr ? "Annuler" : l == Language::ru ? "Отмена" : "Cancel");
    f.tapRow("conditionTargets", 0);
    EXPECT_EQ(f.title(), l == Language::fr ? "2. Sélectionner la condition" : l == Language::ru ? "2. Выберите условие" : "2. Select Condition");
    if (dir) {
      QCoreApplication::processEvents();
      EXPECT_TRUE(f.dialog.grab().save(QStringLiteral("%1/condition_picker_%2.png").arg(QString::fromUtf8(dir), qs(languageCode(l)))));
    }
    // Goes back first, so Cancel is pressed on the first step after a target was chosen and given
    // up. That earlier choice must not leave a pick behind.
    QTest::mouseClick(f.dialog.findChild<QPushButton*>(QStringLiteral("conditionSelectionBack")), Qt::LeftButton);
    QTest::mouseClick(f.dialog.findChild<QPushButton*>(QStringLiteral("conditionSelectionCancel")), Qt::LeftButton);
    EXPECT_EQ(f.dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(f.dialog.picked());
  }
}

}  // namespace condition_selection_dialog_test
}  // namespace zedevid
