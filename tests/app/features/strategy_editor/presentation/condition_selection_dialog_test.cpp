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

namespace zedevid {
namespace condition_selection_dialog_test {

struct PickerFixture {
  explicit PickerFixture(Language language)
      : dialog({{ConditionTarget{4, IndicatorName::pivotPointHighLow}, "Pivot Points"},
                {ConditionTarget{9, IndicatorName::macd}, "MACD"}},
               language) {
    dialog.show();
  }
  QListWidget* list(const char* name) { return dialog.findChild<QListWidget*>(QLatin1String(name)); }
  std::string title() { return toStd(dialog.findChild<QLabel*>(QStringLiteral("conditionSelectionTitle"))->text()); }
  void tapRow(const char* name, int row) {
    QListWidget* l = list(name);
    ASSERT_NE(l, nullptr);
    ASSERT_LT(row, l->count());
    const QRect at = l->visualItemRect(l->item(row));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at.center());
  }
  ConditionSelectionDialog dialog;
};

TEST(ConditionSelectionDialog, TargetsThenCandidatesThenAPick) {
  PickerFixture f(Language::en);
  EXPECT_EQ(f.title(), "1. Select Target");
  ASSERT_EQ(f.list("conditionTargets")->count(), 3);
  EXPECT_TRUE(f.list("conditionTargets")->item(0)->text().endsWith(QStringLiteral("Global / Strategy Conditions")));
  EXPECT_TRUE(f.list("conditionTargets")->item(2)->text().endsWith(QStringLiteral("MACD")));

  // Strategy-wide: every name of no indicator kind, in catalogue order.
  f.tapRow("conditionTargets", 0);
  EXPECT_EQ(f.title(), "2. Select Condition");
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
  f.tapRow("conditionCandidates", 0);
  EXPECT_EQ(f.dialog.result(), QDialog::Accepted);
  ASSERT_TRUE(f.dialog.picked());
  EXPECT_EQ(f.dialog.picked()->name(), "BearishRoleReversal");
  ASSERT_TRUE(f.dialog.picked()->params());
  EXPECT_EQ(*f.dialog.picked()->params()->find("indicatorId"), "4");
}

TEST(ConditionSelectionDialog, SearchesInTheScreensLanguageAndCancelYieldsNothing) {
  const std::vector<std::string> wide = getAvailableConditionsForTarget(std::nullopt);
  // Every candidate matches the empty query; the localised name matches in any case.
  EXPECT_EQ(ConditionSelectionDialog::matching(wide, QString(), Language::en).size(), wide.size());
  const QString frenchName = qs(getLocalizedConditionName("RandomCondition", nullptr, Language::fr));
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
    QTest::mouseClick(f.dialog.findChild<QPushButton*>(QStringLiteral("conditionSelectionBack")), Qt::LeftButton);
    QTest::mouseClick(f.dialog.findChild<QPushButton*>(QStringLiteral("conditionSelectionCancel")), Qt::LeftButton);
    EXPECT_EQ(f.dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(f.dialog.picked());
  }
}

}  // namespace condition_selection_dialog_test
}  // namespace zedevid
