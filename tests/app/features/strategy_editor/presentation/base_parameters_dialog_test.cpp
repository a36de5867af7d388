// The advanced-properties dialog offscreen, driven by object names: its starting state from a
// record, the window switch filling its length, the record Save yields, and the composite settings
// dialog's badges and buttons.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/presentation/base_parameters_dialog.h"

namespace zedevid {
namespace base_parameters_dialog_test {

// Looks a widget up by object name and type through the whole tree below root, so the tests don't
// depend on the layout. EXPECT_ is used because gtest's ASSERT_ macros don't compile in a function
// that returns a value.
template <typename W>
W* child(QWidget& root, const char* name) {
  auto* w = root.findChild<W*>(QLatin1String(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

TEST(BaseParametersDialog, StartsFromTheRecordAndSavesTheFields) {
  BaseParametersDialog bare(BaseConditionParameters{}, Language::en);
  // Shown first because isVisible() is false for children of a hidden window, which would make the
  // check on the length field meaningless.
  bare.show();
  EXPECT_FALSE(child<QCheckBox>(bare, "advancedInvert")->isChecked());
  EXPECT_FALSE(child<QCheckBox>(bare, "advancedWindow")->isChecked());
  EXPECT_FALSE(child<QWidget>(bare, "advancedPeriod")->isVisible());
  EXPECT_TRUE(child<QLineEdit>(bare, "advancedShift")->text().isEmpty());
  EXPECT_EQ(bare.record(), BaseConditionParameters{});

  // Turning the window on with an empty, "0" or "1" length fills it with 5; "3" stays.
  for (const char* typed : {"", "0", "1", "3"}) {
    BaseParametersDialog d(BaseConditionParameters{}, Language::en);
    d.show();
    child<QLineEdit>(d, "advancedPeriod")->setText(QString::fromLatin1(typed));
    // Clicks near the left edge, on the box itself: the default is the widget's centre, which can
    // fall outside a check box's clickable area when the widget is wider than its label.
    QTest::mouseClick(child<QCheckBox>(d, "advancedWindow"), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(toStd(child<QLineEdit>(d, "advancedPeriod")->text()), std::string(typed) == "3" ? "3" : "5") << typed;
  }

  // A record with occurrences but no window opens with the window on at 5.
  BaseParametersDialog d(BaseConditionParameters{true, false, std::nullopt, 2, 3}, Language::fr);
  // The record's values in order: inverted, not all candles, no length, 2 occurrences, shift 3.
  d.show();
  EXPECT_TRUE(child<QCheckBox>(d, "advancedInvert")->isChecked());
  EXPECT_TRUE(child<QCheckBox>(d, "advancedWindow")->isChecked());
  EXPECT_EQ(toStd(child<QLineEdit>(d, "advancedPeriod")->text()), "5");
  EXPECT_EQ(toStd(child<QLineEdit>(d, "advancedYTime")->text()), "2");
  EXPECT_EQ(toStd(child<QLineEdit>(d, "advancedShift")->text()), "3");
  EXPECT_EQ(toStd(child<QPushButton>(d, "advancedSave")->text()), "Enregistrer");
  // Digits only.
  QTest::keyClicks(child<QLineEdit>(d, "advancedShift"), QStringLiteral("-.x4"));
  // The shift already holds "3", so of the four typed characters just the 4 is added, giving "34".
  EXPECT_EQ(toStd(child<QLineEdit>(d, "advancedShift")->text()), "34");
  QTest::mouseClick(child<QPushButton>(d, "advancedAllCandles"), Qt::LeftButton);
  EXPECT_TRUE(child<QLabel>(d, "advancedAllNote")->isVisible());
  // Choosing all candles drops the occurrence count of 2, while the filled-in length of 5 is now
  // part of the record. The extra parentheses keep the macro from splitting the braces at their
  // commas.
  EXPECT_EQ(d.record(), (BaseConditionParameters{true, true, 5, std::nullopt, 34}));
  QTest::mouseClick(child<QCheckBox>(d, "advancedWindow"), Qt::LeftButton, {}, QPoint(4, 4));
  // Switching the window off clears the length and the all-candles choice together; the inversion
  // and the shift don't depend on the window and stay.
  EXPECT_EQ(d.record(), (BaseConditionParameters{true, false, std::nullopt, std::nullopt, 34}));
  QTest::mouseClick(child<QPushButton>(d, "advancedCancel"), Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST(BaseParametersDialog, TheCompositeSettingsShowTheBadges) {
  CompositeConditionString::Fields f;
  f.id = "c";
  f.name = "Trend";
  f.period = 3;
  f.yTime = 2;
  CompositeParametersDialog dialog(CompositeConditionString(f), Language::en);
  dialog.show();
  EXPECT_EQ(toStd(dialog.windowTitle()), "CompositeCondition of 'Trend'");
  EXPECT_EQ(toStd(child<QLabel>(dialog, "badge_window")->text()), "Lookback: 3 candles");
  EXPECT_EQ(toStd(child<QLabel>(dialog, "badge_atLeast")->text()), "At least 2x in window");
  QTest::mouseClick(child<QPushButton>(dialog, "compositeParametersApply"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Apply without an edit must give back an equal record, so f is copied into the dialog above
  // rather than moved.
  EXPECT_EQ(dialog.current(), CompositeConditionString(f));
}

}  // namespace base_parameters_dialog_test
}  // namespace zedevid
