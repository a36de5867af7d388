// The compare-values dialog offscreen, driven by object names: the preview tags follow the operator,
// a null test hides the target, bad numbers are refused with a message and block Save, the name
// field clears the custom label, and a fresh ValueWhen side needs a reason to name. With
// ZEDEVID_SCREENSHOT_DIR set it saves the dialog in each language.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"
#include "app/features/strategy_editor/presentation/compare_values_dialog.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {
namespace compare_values_dialog_test {

AtomicConditionsString compareRow(ConditionParams params) {
  AtomicConditionsString::Fields f;
  f.name = "CompareValuesCondition";
  f.params = std::move(params);
  return AtomicConditionsString(std::move(f));
}

struct DialogFixture {
  explicit DialogFixture(ConditionParams params = {}, Language language = Language::en)
      : dialog(container, &engine, compareRow(std::move(params)), language) {
    dialog.show();
    QCoreApplication::processEvents();
  }
  template <typename W = QWidget>
  W* find(const QString& name) {
    return dialog.findChild<W*>(name);
  }
  std::string tagText(const char* name) {
    auto* label = find<QLabel>(QLatin1String(name));
    return label ? toStd(label->text()) : std::string("<none>");
  }
  void click(const QString& name) {
    auto* button = find<QPushButton>(name);
    ASSERT_NE(button, nullptr) << toStd(name);
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  TradeController engine;
  ProviderContainer container;
  CompareValuesDialog dialog;
};

TEST(CompareValuesDialog, TheOperatorDrivesThePreviewAndTheTarget) {
  DialogFixture f;
  EXPECT_EQ(f.tagText("compareTagSource1"), "Close");
  EXPECT_EQ(f.tagText("compareTagOperator"), ">");
  EXPECT_EQ(f.tagText("compareTagSource2"), "0");
  EXPECT_TRUE(f.find<QPushButton>(QStringLiteral("compareOpGreater"))->isChecked());
  f.click(QStringLiteral("compareOpCrossover"));
  EXPECT_EQ(f.tagText("compareTagOperator"), "crossover");
  EXPECT_EQ(f.dialog.state().op, CompareOperator::crossover);
  EXPECT_NE(f.find(QStringLiteral("compareSide1")), nullptr);
  EXPECT_NE(f.find(QStringLiteral("compareSide2")), nullptr);
  EXPECT_EQ(toStd(f.find<QPushButton>(QStringLiteral("compareOpCrossover"))->toolTip()), "\u2197 - Crosses Above");
  // The chosen crossing wears its colour (success above, error below); the others a neutral border.
  QCoreApplication::processEvents();
  auto styleOf = [&](const char* name) { return toStd(f.find<QPushButton>(QString::fromLatin1(name))->styleSheet()); };
  EXPECT_NE(styleOf("compareOpCrossover").find("2px solid rgb(34,197,94)"), std::string::npos) << styleOf("compareOpCrossover");
  EXPECT_NE(styleOf("compareOpGreater").find("1px solid rgba(128,128,128,90)"), std::string::npos);
  f.click(QStringLiteral("compareOpCrossunder"));
  QCoreApplication::processEvents();
  EXPECT_NE(styleOf("compareOpCrossunder").find("2px solid rgb(239,68,68)"), std::string::npos);
  EXPECT_NE(styleOf("compareOpCrossover").find("1px solid"), std::string::npos);

  // A stored null test: two tags, no target editor, no operator chosen; Save keeps it.
  DialogFixture null({{"operator", "isNull"}});
  EXPECT_EQ(null.tagText("compareTagOperator"), "isNull");
  EXPECT_EQ(null.tagText("compareTagSource2"), "<none>");
  EXPECT_EQ(null.find(QStringLiteral("compareSide2")), nullptr);
  for (auto* button : null.find<QWidget>(QStringLiteral("compareOperatorPicker"))->findChildren<QPushButton*>()) {
    EXPECT_FALSE(button->isChecked()) << toStd(button->objectName());
  }
  EXPECT_EQ(*null.dialog.controller().buildResult().params()->find("operator"), "isNull");
}

TEST(CompareValuesDialog, BadNumbersAreRefusedAndKeepTheLastValue) {
  DialogFixture f;
  auto* value = f.find<QLineEdit>(QStringLiteral("compareSide2Value"));
  ASSERT_NE(value, nullptr);
  auto* save = f.find<QPushButton>(QStringLiteral("compareSave"));
  // The whole text at once, as a paste would give it.
  auto type = [&](const char* text) {
    value->setText(QString::fromUtf8(text));
    Q_EMIT value->textEdited(value->text());
  };
  type("12.5");
  EXPECT_EQ(*f.dialog.state().source2, StaticValueSource(12.5));
  for (const char* bad : {"", "abc", "inf", "nan", "0x10", "1,5"}) {
    SCOPED_TRACE(bad);
    type(bad);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(f.find<QLabel>(QStringLiteral("compareSide2ValueError"))->isVisible());
    EXPECT_EQ(toStd(f.find<QLabel>(QStringLiteral("compareSide2ValueError"))->text()), "Enter a number");
    EXPECT_EQ(*f.dialog.state().source2, StaticValueSource(12.5));
  }
  type("-1e2");
  EXPECT_TRUE(save->isEnabled());
  EXPECT_EQ(*f.dialog.state().source2, StaticValueSource(-100.0));
  f.click(QStringLiteral("compareSide2Preset70"));
  EXPECT_EQ(*f.dialog.state().source2, StaticValueSource(70.0));
  EXPECT_EQ(f.tagText("compareTagSource2"), "70");
  // A decimal comma is the point in French and Russian; the messages follow the language.
  for (Language l : {Language::fr, Language::ru}) {
    DialogFixture local({}, l);
    auto* field = local.find<QLineEdit>(QStringLiteral("compareSide2Value"));
    field->selectAll();
    field->del();
    QTest::keyClicks(field, QStringLiteral("1,5"));
    EXPECT_EQ(*local.dialog.state().source2, StaticValueSource(1.5));
    QTest::keyClicks(field, QStringLiteral("x"));
    EXPECT_EQ(toStd(local.find<QLabel>(QStringLiteral("compareSide2ValueError"))->text()), enterNumberText(l));
    EXPECT_EQ(*local.dialog.state().source2, StaticValueSource(1.5));
  }
}

TEST(CompareValuesDialog, NameTypesAndCancel) {
  DialogFixture f;
  auto* name = f.find<QLineEdit>(QStringLiteral("compareName"));
  QTest::keyClicks(name, QStringLiteral("Breakout"));
  EXPECT_EQ(f.dialog.state().currentCondition->customLabel(), std::optional<std::string>("Breakout"));
  name->selectAll();
  QTest::keyClick(name, Qt::Key_Delete);
  EXPECT_EQ(f.dialog.state().currentCondition->customLabel(), std::nullopt);
  EXPECT_EQ(toStd(name->placeholderText()), f.dialog.state().autoLabel);

  // Each type chip gives a fresh source of its kind; ValueWhen without reasons names none.
  f.click(QStringLiteral("compareSide1TypeValueWhen"));
  const auto* when = dynamic_cast<const ValueWhenSource*>(f.dialog.state().source1.get());
  ASSERT_NE(when, nullptr);
  EXPECT_EQ(when->conditionName(), "");
  EXPECT_EQ(when->maxLookback(), 100);
  f.click(QStringLiteral("compareSide1TypeIndicator"));
  EXPECT_EQ(*f.dialog.state().source1, IndicatorValueSource(IndicatorName::macd, 0, "macd", 0));
  EXPECT_NE(f.find(QStringLiteral("compareSide1NoIndicators")), nullptr);
  f.click(QStringLiteral("compareSide1TypeTrade"));
  EXPECT_EQ(*f.dialog.state().source1, TradeValueSource("takeProfit"));

  f.click(QStringLiteral("compareCancel"));
  EXPECT_EQ(f.dialog.result(), QDialog::Rejected);
}

TEST(CompareValuesDialog, SourceTypesAreSegmentsFrom500WideAndChipsBelow) {
  DialogFixture f;
  f.click(QStringLiteral("compareSide1TypeIndicator"));
  const auto first = f.dialog.state().source1->clone();
  auto* selector = f.find(QStringLiteral("compareSide1TypeSelector"));
  ASSERT_NE(selector, nullptr);
  ASSERT_GE(selector->width(), 500);
  EXPECT_TRUE(selector->property("segmented").toBool());
  // One row across the whole width, the segments touching.
  auto* candle = f.find<QPushButton>(QStringLiteral("compareSide1TypeCandle"));
  auto* when = f.find<QPushButton>(QStringLiteral("compareSide1TypeValueWhen"));
  auto* indicator = f.find<QPushButton>(QStringLiteral("compareSide1TypeIndicator"));
  EXPECT_EQ(candle->x(), 0);
  EXPECT_EQ(when->geometry().right(), selector->width() - 1);
  EXPECT_EQ(candle->y(), when->y());
  EXPECT_EQ(indicator->x(), candle->geometry().right() + 1);
  // Icon and whole label on each segment while they fit.
  for (auto* segment : {candle, indicator, when}) {
    EXPECT_FALSE(segment->icon().isNull()) << segment->objectName().toStdString();
    EXPECT_FALSE(segment->text().endsWith(QChar(0x2026))) << segment->text().toStdString();
  }
  // A second tap on the chosen segment changes nothing: the side keeps its source and stays chosen.
  IndicatorValueSource changed(IndicatorName::relativeStrengthIndex, 7, "rsi", 2);
  f.dialog.controller().updateSource1(changed);
  QCoreApplication::processEvents();
  indicator = f.find<QPushButton>(QStringLiteral("compareSide1TypeIndicator"));
  ASSERT_TRUE(indicator->isChecked());
  QTest::mouseClick(indicator, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(*f.dialog.state().source1, changed);
  EXPECT_TRUE(indicator->isChecked());

  // Narrower: wrapping chips 8 apart; the chosen chip reports again and resets the side.
  selector = f.find(QStringLiteral("compareSide1TypeSelector"));
  selector->resize(300, selector->heightForWidth(300));
  EXPECT_FALSE(selector->property("segmented").toBool());
  candle = f.find<QPushButton>(QStringLiteral("compareSide1TypeCandle"));
  indicator = f.find<QPushButton>(QStringLiteral("compareSide1TypeIndicator"));
  EXPECT_EQ(indicator->x(), candle->geometry().right() + 1 + 8);
  EXPECT_GT(f.find<QPushButton>(QStringLiteral("compareSide1TypeValueWhen"))->y(), candle->y()) << "wraps";
  QTest::mouseClick(indicator, Qt::LeftButton);
  EXPECT_EQ(*f.dialog.state().source1, *first);
}

// The Russian labels take the whole row: the icons give way rather than the labels being cut; as
// chips, with room to wrap, they come back.
TEST(CompareValuesDialog, RussianSegmentsKeepTheirWholeLabelsBeforeTheirIcons) {
  DialogFixture f({}, Language::ru);
  auto* selector = f.find(QStringLiteral("compareSide1TypeSelector"));
  ASSERT_NE(selector, nullptr);
  ASSERT_TRUE(selector->property("segmented").toBool());
  auto* fixed = f.find<QPushButton>(QStringLiteral("compareSide1TypeStatic"));
  EXPECT_EQ(fixed->text(), QStringLiteral("Фиксированное число"));
  EXPECT_TRUE(fixed->icon().isNull());
  selector->resize(300, selector->heightForWidth(300));
  EXPECT_FALSE(fixed->icon().isNull());
  EXPECT_LE(fixed->geometry().right(), 300);
}

TEST(CompareValuesDialog, Screenshots) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "pictures only with ZEDEVID_SCREENSHOT_DIR";
  applyApplicationTheme(obsidianHybridStyle());
  for (Language l : {Language::en, Language::fr, Language::ru}) {
    DialogFixture f({}, l);
    f.click(QStringLiteral("compareOpCrossover"));
    EXPECT_TRUE(f.dialog.grab().save(QStringLiteral("%1/compare_%2.png").arg(QString::fromUtf8(dir), qs(languageCode(l)))));
  }
}

}  // namespace compare_values_dialog_test
}  // namespace zedevid
