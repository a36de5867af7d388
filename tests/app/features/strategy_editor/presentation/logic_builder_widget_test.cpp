// The logic builder on the offscreen platform, driven by object names: appending by tap, the
// preview and badge, reordering and deleting by drop, the texts in each language. With
// ZEDEVID_SCREENSHOT_DIR set it saves the builder in each language.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/presentation/composite_condition_dialog.h"
#include "app/features/strategy_editor/presentation/logic_builder_widget.h"

namespace zedevid {
namespace logic_builder_widget_test {

// Feeds the logic builder with clicks and hand-built drag events and compares the expressions it
// reports. BuilderFixture keeps the reports in order, so the last one is the current state and
// their number tells whether an action reported at all. Blocks are found by position, as in
// logicBlock_2, so the name of a block changes when the row does, while its id stays. The last
// test turns to the dialog around the builder, whose Apply button depends on the same validation.
struct BuilderFixture {
  // Declared ahead of the widget because the widget's callback appends to it: the list is then
  // built first and destroyed last. The callback holds this, so the fixture must stay where it was
  // made.
  std::vector<CompositeConditionString> reported;
  LogicBuilderWidget widget{nullptr, CompositeConditionString::newOne("c1"),
                            [this](const CompositeConditionString& c) { reported.push_back(c); }, {}};
  // The widget is really shown, since isVisible() on its children is false as long as their window
  // is hidden.
  BuilderFixture() {
    widget.setStyleSheet(themeStyleSheet(obsidianHybridStyle()));
    widget.applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
    widget.resize(720, 760);
    widget.show();
  }
  // A missing name is recorded as a failure but still returned as null, so callers that use the
  // pointer directly need the name to exist.
  template <typename W = QWidget>
  W* find(const char* name) {
    auto* w = widget.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  std::string text(const char* name) { return toStd(find<QLabel>(name)->text()); }
  void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
  // A report without an expression is listed as an empty string, which keeps one entry for each
  // report.
  std::vector<std::string> expressions() const {
    std::vector<std::string> out;
    for (const auto& c : reported) out.push_back(c.expressionString().value_or(""));
    return out;
  }
  // Plays a drag without moving the mouse. The payload is a block's id under the default format,
  // or a panel token's name under kLogicTokenMime. sendEvent returns only after delivery, so the
  // local mime data outlives both events.
  void drop(QWidget* target, const std::string& payload, const char* format = kLogicBlockMime) {
    QMimeData mime;
    mime.setData(QLatin1String(format), QByteArray::fromStdString(payload));
    // The drag enter must come first: QApplication passes the drop to the widget that accepted the
    // enter, which can be a parent of the target.
    QDragEnterEvent enter(QPoint(2, 2), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent event(QPointF(2, 2), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
  }
};

TEST(LogicBuilderWidget, AppendingReportsAndValidates) {
  BuilderFixture f;
  EXPECT_TRUE(f.text("logicBuilderBadge").empty());
  EXPECT_FALSE(f.find<QPushButton>("logicBuilderClearAll")->isVisible());
  f.click("logicBuilderDel");  // nothing to remove, nothing reported
  EXPECT_TRUE(f.reported.empty());
  f.click("logicTokenRandom");
  EXPECT_EQ(f.text("logicBuilderBadge"), "Valid Rule");
  f.click("logicTokenAnd");
  EXPECT_EQ(f.text("logicBuilderBadge"), "Incomplete Expression");
  EXPECT_TRUE(f.find<QLabel>("logicBuilderMessage")->isVisible());
  EXPECT_NE(f.text("logicBuilderMessage").find("Incomplete expression: ends with operator 'AND'"), std::string::npos);
  f.click("logicTokenPositionState");
  // Conditions appear as the numbers of their children, operators as words. There is one report
  // for each token and none for the earlier delete on the empty row.
  EXPECT_EQ(f.expressions(), (std::vector<std::string>{"0", "0 AND", "0 AND 1"}));
  EXPECT_EQ(f.text("logicBuilderBadge"), "Valid Rule");
  EXPECT_NE(f.text("logicBuilderSummary").find("AND"), std::string::npos);
  EXPECT_TRUE(f.find<QPushButton>("logicBuilderClearAll")->isVisible());
  EXPECT_EQ(f.reported.back().children().at(0).second.name(), "RandomCondition");
  // The token brings its condition with parameters already filled in, so the rule is valid without
  // opening any settings.
  EXPECT_EQ(*f.reported.back().children().at(0).second.params()->find("ratio"), "0.5");

  QTest::keyClicks(f.find<QLineEdit>("logicBuilderName"), QStringLiteral(" 2"));
  // The starting name is French although the context is English; typing adds to its end.
  EXPECT_EQ(f.reported.back().name(), "Nouvelle condition composite 2");
}

TEST(LogicBuilderWidget, DropsReorderDeleteOrKeep) {
  BuilderFixture f;
  f.click("logicTokenRandom");
  f.click("logicTokenAnd");
  f.click("logicTokenPositionState");
  QCoreApplication::processEvents();
  // Taken before the first drop because positions shift afterwards, and the id is what the drops
  // carry.
  const std::string first = f.widget.model().row()[0].id();
  // The first block dropped on the third takes its place: AND, B, A.
  f.drop(f.find("logicBlock_2"), first);
  // The numbers are given anew from left to right. The row A AND B was "0 AND 1"; moved to AND, B,
  // A it reads "AND 0 1", where 0 now stands for B.
  EXPECT_EQ(f.reported.back().expressionString(), "AND 0 1");
  EXPECT_EQ(f.widget.model().row()[2].id(), first);
  // The count is compared because a needless report of an unchanged expression would not show in
  // the text.
  const auto reports = f.reported.size();
  // On the free part of the expression area, or on itself: it stays.
  f.drop(f.find("logicBuilderExpression"), first);
  // Position 2 now holds the dragged block itself.
  f.drop(f.find("logicBlock_2"), first);
  EXPECT_EQ(f.reported.size(), reports);
  // Inside the builder, outside the area: it goes.
  f.drop(f.find("logicBuilderPreview")->parentWidget(), first);
  EXPECT_EQ(f.reported.back().expressionString(), "AND 0");
  // A panel token dropped anywhere in the area is appended at the end.
  f.drop(f.find("logicBuilderExpression"), "OR", kLogicTokenMime);
  EXPECT_EQ(f.reported.back().expressionString(), "AND 0 OR");
  // The close mark deletes its block.
  QCoreApplication::processEvents();
  // Position 0 holds the AND, so the row that is left is the condition and the OR.
  QTest::mouseClick(f.find<QToolButton>("logicBlockClose_0"), Qt::LeftButton);
  EXPECT_EQ(f.reported.back().expressionString(), "0 OR");
}

TEST(LogicBuilderWidget, TextsInEachLanguageAndScreenshots) {
  BuilderFixture f;
  f.click("logicTokenOpen");
  f.click("logicTokenRandom");
  f.click("logicTokenOr");
  f.click("logicTokenTimeSlot");
  f.click("logicTokenClose");
  // The last AND leaves "( 0 OR 1 ) AND" unfinished, which gives the badge a text to show in each
  // language.
  f.click("logicTokenAnd");
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  for (Language l : {Language::en, Language::fr, Language::ru}) {
    // The same widget changes language with its row in place, so texts that are already on screen
    // have to be renewed.
    f.widget.applyContext(ScreenContext{l, &obsidianHybridStyle()});
    QCoreApplication::processEvents();
    const std::string badge = f.text("logicBuilderBadge");
    EXPECT_EQ(badge, l == Language::fr ? "Expression incomplète" : l == Language::ru ? "Неполное выражение" : "Incomplete Expression");
    EXPECT_EQ(toStd(f.find<QPushButton>("logicTokenCompare")->text()),
              l == Language::fr ? "Comparer" : l == Language::ru ? "Сравнить" : "Compare");
    if (dir) {
      // As the program shows it: inside the composite dialog, under the window's theme.
      applyApplicationTheme(obsidianHybridStyle());
      CompositeConditionSettingsDialog dialog(nullptr, f.widget.model().composite(), ScreenContext{l, &obsidianHybridStyle()}, {});
      dialog.show();
      QCoreApplication::processEvents();
      const QString file = QStringLiteral("%1/logic_builder_%2.png").arg(QString::fromUtf8(dir), qs(languageCode(l)));
      EXPECT_TRUE(dialog.grab().save(file)) << toStd(file);
    }
  }
}

TEST(CompositeConditionSettingsDialog, ApplyOnlyForAValidRuleOrAnEmptyComposite) {
  // Builds a composite for the checks below. With children it has two under the keys 0 and 1, the
  // numbers the expressions refer to; without them the composite is empty.
  auto with = [](std::optional<std::string> expression, bool children) {
    CompositeConditionString::Fields f;
    f.id = "c";
    f.name = "C";
    f.expressionString = std::move(expression);
    if (children) {
      AtomicConditionsString::Fields a;
      a.name = "CandleIsBullish";
      f.children = {{"0", AtomicConditionsString(a)}, {"1", AtomicConditionsString(a)}};
    }
    return CompositeConditionString(f);
  };
  // No value means no refusal. A composite with neither children nor expression passes, while an
  // empty expression beside two children is refused below.
  EXPECT_EQ(CompositeConditionSettingsDialog::applyRefusal(with(std::nullopt, false), Language::en), std::nullopt);
  EXPECT_EQ(CompositeConditionSettingsDialog::applyRefusal(with(" 0 AND 1 ", true), Language::en), std::nullopt);
  EXPECT_EQ(CompositeConditionSettingsDialog::applyRefusal(with("", true), Language::ru), "Неполное выражение");
  EXPECT_EQ(CompositeConditionSettingsDialog::applyRefusal(with("0 AND", true), Language::en),
            "Incomplete expression: ends with operator 'AND'");
  // The sign && is not taken for AND. Only the presence of a refusal is checked here, not its
  // wording.
  EXPECT_TRUE(CompositeConditionSettingsDialog::applyRefusal(with("0 && 1", true), Language::en).has_value());

  // The dialog's Apply follows the builder's reports.
  CompositeConditionSettingsDialog dialog(nullptr, with("0 AND 1", true), ScreenContext{Language::fr, &obsidianHybridStyle()}, {});
  auto* apply = dialog.findChild<QPushButton*>(QStringLiteral("compositeDialogApply"));
  ASSERT_NE(apply, nullptr);
  EXPECT_EQ(toStd(apply->text()), "Appliquer");
  EXPECT_TRUE(apply->isEnabled());
  // Turns "0 AND 1" into "0 AND 1 OR", which ends with an operator.
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("logicTokenOr")), Qt::LeftButton);
  EXPECT_FALSE(apply->isEnabled());
  // The reason stays in English even though the dialog is in French.
  EXPECT_EQ(toStd(apply->toolTip()), "Incomplete expression: ends with operator 'OR'");
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR")) {
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(QString::fromUtf8(dir) + QStringLiteral("/composite_dialog_fr.png")));
  }
}

}  // namespace logic_builder_widget_test
}  // namespace zedevid
