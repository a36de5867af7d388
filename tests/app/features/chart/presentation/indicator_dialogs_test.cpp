// The indicator dialogs over a real chart controller on the fake clock, driven by object names:
// every kind added from the add dialog on 500 candles shows without an error line; search, double
// clicks and stars; the settings dialog's field refusals, live preview, Cancel restoring, a colour
// that recolours its element only, and the chart disposed under an open dialog. Saves pictures
// (EN, FR, RU; 1280x720 and 1440x900; a compact window) when ZEDEVID_SCREENSHOT_DIR names a folder.

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "app/features/chart/chart_fakes.h"
#include "app/features/chart/presentation/chart_view.h"
#include "app/features/chart/presentation/indicator_settings_dialog.h"
#include "app/features/chart/presentation/indicators_dialog.h"
#include "app/core/widgets/qt_text.h"
#include "domain/core/enum_traits.h"

namespace zedevid {
namespace {

using namespace chart_testing;

// In-memory favorites store. A toggle lands in writes at once, but the store itself raises no
// change signal; a test that wants the dialog to see a change emits onChanged() by hand.
class DialogFakeFavorites final : public IndicatorFavorites {
 public:
  std::optional<std::string> userId() const override { return user; }
  std::vector<std::string> favorites() const override { return list; }
  void toggle(const std::string& name, bool add, const std::string&) override {
    writes.push_back(name);
    // A removal is noted in writes but leaves list as it was; the tests here only add stars.
    if (add) list.push_back(name);
  }
  // A present id means signed in. A test resets it to play a signed-out user.
  std::optional<std::string> user = "u1";
  std::vector<std::string> list;
  std::vector<std::string> writes;
};

// Refuses every address, so no click in a test can start a browser.
class NoLinks final : public LinkOpener {
 public:
  bool canOpen(const std::string&) const override { return false; }
  bool open(const std::string&) override { return false; }
};

// Stands in for the native save dialog, which would block the test waiting for a person. It
// answers at once with path, where nullopt plays a cancelled dialog, and keeps the proposed names
// in asked.
class FakeSnapshotFiles final : public SnapshotFileDialog {
 public:
  std::optional<std::string> askSavePath(QWidget*, const std::string& suggested) override {
    asked.push_back(suggested);
    return path;
  }
  std::optional<std::string> path;
  std::vector<std::string> asked;
};

// Does nothing while ZEDEVID_SCREENSHOT_DIR is unset. The result of the save is ignored, so a
// picture that can't be written doesn't fail the test.
void saveDialogShot(QWidget& w, const std::string& name) {
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR")) w.grab().save(QString::fromStdString(std::string(dir) + "/" + name));
}

// A chart controller on the fake clock with a real ChartView over it. Member order matters: chart
// is declared before host and so destroyed after it, which means the view, a child of host, goes
// away while the controller still exists. The constructor's callback captures this, so a fixture
// must stay where it was built.
struct ChartViewFixture {
  explicit ChartViewFixture(int candles = 500, std::vector<Candle> history = {}) {
    // Without a history the bars start candles - 1 minutes before kTen, so 500 bars start 499
    // minutes earlier. With a history the candles argument is ignored, which is why callers that
    // bring their own bars pass 0.
    chart.load(history.empty() ? bars(kTen.subtract(minutes(candles - 1)), candles) : std::move(history));
    host.resize(1280, 720);
    // The view's timers run on the fake loop, so time passes for them only when a test advances
    // it.
    services.loop = &chart.loop;
    services.favorites = favorites;
    // Answers inside the call, with a single count. That is enough to put relativeStrengthIndex at
    // the head of the Top view.
    services.popularity = [](std::function<void(IndicatorPopularity)> done) { done({{"relativeStrengthIndex", 3}}); };
    services.urls = std::make_shared<NoLinks>();
    services.files = files;
    // The empty deleter makes this pointer non-owning. chart.controller keeps the ownership; an
    // ordinary shared_ptr here would delete the controller a second time.
    controller = std::shared_ptr<ChartController>(chart.controller.get(), [](ChartController*) {});
    // The callback replaces stored with the complete list at each save, so a stored list that is
    // still empty proves that nothing was saved.
    view = new ChartView(controller, services, {}, [this](std::vector<IndicatorSettings> l) { stored = std::move(l); }, &host);
    view->resize(1280, 720);
    // isVisible() is true only when the ancestors are shown too, so without this the visibility
    // checks in the tests would fail.
    host.show();
  }
  // Goes through the toolbar button rather than calling the view, so the button's wiring is tested
  // as well.
  IndicatorsDialog* openAdd() {
    QTest::mouseClick(view->findChild<QToolButton*>(QStringLiteral("indicatorsButton")), Qt::LeftButton);
    return view->indicatorsDialog();
  }
  // Clicks the middle of a kind's tile in the add dialog. The ASSERT leaves this helper only: a
  // missing tile marks the test as failed, but the caller carries on with its next step.
  void clickTile(IndicatorsDialog& dialog, IndicatorName n) {
    // The name is passed with its explicit size because enumName gives a view, which need not end
    // in a null character. For bollingerBands the object looked for is
    // indicatorTile_bollingerBands.
    auto* tile = dialog.findChild<QWidget*>(QStringLiteral("indicatorTile_") + QString::fromUtf8(enumName(n).data(), static_cast<int>(enumName(n).size())));
    ASSERT_NE(tile, nullptr) << enumName(n);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, tile->height() / 2));
  }
  chart_testing::Fixture chart;
  QWidget host;
  ChartViewServices services;
  std::shared_ptr<DialogFakeFavorites> favorites = std::make_shared<DialogFakeFavorites>();
  std::shared_ptr<FakeSnapshotFiles> files = std::make_shared<FakeSnapshotFiles>();
  std::shared_ptr<ChartController> controller;
  ChartView* view = nullptr;
  std::vector<IndicatorSettings> stored;
};

// Runs one legend of six rows through a short window, expanded, collapsed and a tall window. The
// short window's row count is measured and then reused, since it depends on the fonts of the
// machine.
TEST(IndicatorDialogs, ALegendTooTallForItsPanelFoldsIntoAnOverflowToggle) {
  ChartViewFixture f;
  std::vector<IndicatorSettings> six;
  for (std::int64_t id = 1; id <= 6; ++id) {
    // Odd ids become simple averages and even ids exponential ones, three of each.
    const IndicatorName kind = id % 2 == 0 ? IndicatorName::exponentialMovingAverage : IndicatorName::simpleMovingAverage;
    six.push_back(IndicatorSettings::createDefault(id, kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind)));
  }
  f.controller->updateIndicators(six);
  // Counts the rows on screen. A row that doesn't exist and a row that is hidden both count as not
  // shown.
  const auto shownRows = [&] {
    int shown = 0;
    for (std::int64_t id = 1; id <= 6; ++id) {
      auto* row = f.view->findChild<QWidget*>(QStringLiteral("legendRow_%1").arg(id));
      if (row != nullptr && row->isVisible()) ++shown;
    }
    return shown;
  };
  auto* toggle = f.view->findChild<QToolButton*>(QStringLiteral("legendOverflowToggle"));
  ASSERT_NE(toggle, nullptr);
  // A short window: the first rows, and the count of the others over an up arrow.
  f.host.resize(1280, 330);
  // The view is not resized along with its host, so both need the new size. The events are then
  // processed so that the layout has settled before rows are counted.
  f.view->resize(1280, 330);
  QApplication::processEvents();
  ASSERT_TRUE(toggle->isVisible());
  const int shortShown = shownRows();
  // At least one row has to stay and at least one has to fold. A stricter number would tie the
  // test to one font.
  EXPECT_GE(shortShown, 1);
  EXPECT_LT(shortShown, 6);
  // The count is that of the folded rows: with two rows on screen the text is +4, then the arrow
  // on a second line.
  EXPECT_EQ(toggle->text(), QStringLiteral("+%1\n▲").arg(6 - shortShown));
  // Expanded: every row and a down arrow without a count; collapsed again as before.
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_EQ(shownRows(), 6);
  EXPECT_EQ(toggle->text(), QStringLiteral("▼"));
  QTest::mouseClick(toggle, Qt::LeftButton);
  // Collapsing must give back exactly the rows that were shown before the expansion.
  EXPECT_EQ(shownRows(), shortShown);
  // A tall window has room for all six: no toggle.
  f.host.resize(1280, 1000);
  f.view->resize(1280, 1000);
  QApplication::processEvents();
  EXPECT_EQ(shownRows(), 6);
  EXPECT_FALSE(toggle->isVisible());
}

// The WCAG contrast of two opaque colours.
double contrastOf(QColor a, QColor b) {
  // Relative luminance: each channel is made linear first, then weighted, green counting most. The
  // result runs from 0 for black to 1 for white.
  const auto luminance = [](QColor c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour is put on top, so the order of the arguments doesn't matter. Black and
  // white give (1 + 0.05) / (0 + 0.05) = 21, equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Reads the plate's real colour and opacity from a grabbed row, blends it over each possible
// background and measures the title colour against the result. Making the plate more transparent
// or lighter is what this test would catch.
TEST(IndicatorDialogs, EightLegendRowsSitOnAPlateThatKeepsTheirTextReadableOverAnyCandle) {
  ChartViewFixture f;
  std::vector<IndicatorSettings> eight;
  const IndicatorName kinds[] = {IndicatorName::simpleMovingAverage, IndicatorName::exponentialMovingAverage,
                                 IndicatorName::bollingerBands,      IndicatorName::wma,
                                 IndicatorName::relativeStrengthIndex, IndicatorName::macd,
                                 IndicatorName::atr,                 IndicatorName::stochastic};
  // After the loop id holds the number of indicators, 8, and serves as the upper bound of the row
  // loop below.
  std::int64_t id = 0;
  for (IndicatorName kind : kinds) {
    ++id;
    eight.push_back(IndicatorSettings::createDefault(id, kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind)));
  }
  f.controller->updateIndicators(eight);
  f.host.resize(1440, 900);
  f.view->resize(1440, 900);
  QApplication::processEvents();
  const QColor text(0xCB, 0xD5, 0xE1);  // the rows' title colour
  // Whatever is drawn under a row: a white wick, a green and a red body, the dark chart.
  const QColor under[] = {QColor(Qt::white), QColor(0x22, 0xC5, 0x5E), QColor(0xEF, 0x44, 0x44), QColor(0x0B, 0x0E, 0x14)};
  int checked = 0;
  for (std::int64_t i = 1; i <= id; ++i) {
    auto* row = f.view->findChild<QWidget*>(QStringLiteral("legendRow_%1").arg(i));
    ASSERT_NE(row, nullptr) << i;
    // Rows folded into the overflow toggle can't be judged. The count of checked rows at the end
    // keeps the test from passing when nearly everything is folded.
    if (!row->isVisible()) continue;
    ++checked;
    const QImage image = row->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Left of the title, inside the row's margin: the plate alone.
    const QColor plate = QColor::fromRgba(image.pixel(3 * image.devicePixelRatio(), image.height() / 2));
    for (const QColor& candle : under) {
      // Ordinary source-over blending per channel. A black plate with alpha 0.8 over a white wick
      // gives 0.8 * 0 + 0.2 * 1 = 0.2, so the less opaque the plate, the more of the candle comes
      // through behind the text.
      const double a = plate.alphaF();
      const QColor seen = QColor::fromRgbF(a * plate.redF() + (1 - a) * candle.redF(), a * plate.greenF() + (1 - a) * candle.greenF(),
                                           a * plate.blueF() + (1 - a) * candle.blueF());
      // 4.5 is the WCAG AA minimum for text of normal size.
      EXPECT_GE(contrastOf(text, seen), 4.5) << "row " << i << " over " << toStd(candle.name()) << ": plate " << toStd(plate.name(QColor::HexArgb));
    }
  }
  // Guards against a loop that skipped its rows: fewer than four visible ones is a failure in
  // itself.
  EXPECT_GE(checked, 4);
}

// Adds the complete catalogue through the dialog while stdout and stderr are captured, then
// compares three places that must agree: the stored list, the handler and the legend. Last it
// opens the settings of each stored indicator.
TEST(IndicatorDialogs, EveryKindAddedFromTheDialogOnFiveHundredCandlesShowsWithoutAnErrorLine) {
  ChartViewFixture f;
  auto* dialog = f.openAdd();
  ASSERT_NE(dialog, nullptr);
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  for (IndicatorName n : indicatorCatalogue()) {
    f.clickTile(*dialog, n);
    // Fake time has to pass between two tiles so that work the click put on the loop runs before
    // the next kind is added.
    f.chart.loop.advance(milliseconds(600));
    QApplication::processEvents();
  }
  // Both captures are ended before the first check, so the failure messages below reach the
  // console instead of the capture buffer.
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The excerpt is cut to 2000 characters, since with this many indicators a broken run could
  // flood the report.
  EXPECT_EQ(err.find("[ERROR]"), std::string::npos) << err.substr(0, 2000);
  EXPECT_EQ(out.find("[ERROR]"), std::string::npos) << out.substr(0, 2000);
  // The size of the catalogue. Adding or removing a kind means changing this number here, in the
  // handler check below and in the blank search of the next test.
  ASSERT_EQ(f.stored.size(), 78u);
  auto& handler = f.controller->indicatorsHandler();
  EXPECT_EQ(handler.indicatorCount(), 78u);
  // Each has its legend row under its short label, and its settings dialog opens with each input once.
  for (const IndicatorSettings& s : f.stored) {
    // The ids come from the stored list, as the dialog assigned them; the test doesn't assume
    // their values.
    auto* title = f.view->findChild<QLabel*>(QStringLiteral("legendTitle_%1").arg(s.id));
    ASSERT_NE(title, nullptr) << enumName(s.indicatorName);
    // Only the beginning is compared, because the title may go on after the short label, for
    // instance with the indicator's inputs.
    EXPECT_TRUE(title->text().startsWith(qs(legendTitleLabel(s.indicatorName)))) << title->text().toStdString();
    auto* settings = f.view->openSettings(s.id);
    ASSERT_NE(settings, nullptr) << enumName(s.indicatorName);
    // Each input once: two inputs may share a title only in different groups.
    std::set<std::pair<std::string, std::string>> titles;
    // insert().second is false for a pair already seen. The same title under groups A and B
    // passes, twice under A fails, and an input without a group counts as group "".
    for (const auto& in : settings->inputs()) {
      EXPECT_TRUE(titles.insert({in.group().value_or(""), in.title()}).second) << enumName(s.indicatorName) << " " << in.title();
    }
    // Compares addresses, not titles: the same colour input object must not turn up twice among
    // the style rows, or two buttons would edit one colour.
    std::set<const InputIndicator*> inRows;
    for (const auto& row : settings->styleRows()) {
      for (const auto* c : row.colorInputs) EXPECT_TRUE(inRows.insert(c).second) << enumName(s.indicatorName) << " " << c->title();
    }
    // Each dialog is closed again before the next one opens.
    settings->reject();
    QApplication::processEvents();
  }
  saveDialogShot(*f.view, "chart-view-78-indicators.png");
}

// One dialog is taken through a session in sequence: search, adding, stars, then the Top view. The
// steps build on each other; the two writes made while signed in, for instance, are still the
// total after the signed-out clicks.
TEST(IndicatorDialogs, SearchDoubleClickAndStars) {
  ChartViewFixture f;
  auto* dialog = f.openAdd();
  ASSERT_NE(dialog, nullptr);
  auto* search = dialog->findChild<QLineEdit*>(QStringLiteral("indicatorsSearch"));
  // Typed key by key, so the search reacts to each letter as it would for a user.
  QTest::keyClicks(search, QStringLiteral("ema"));
  QApplication::processEvents();
  EXPECT_NE(dialog->findChild<QWidget*>(QStringLiteral("indicatorTile_zema")), nullptr);
  EXPECT_NE(dialog->findChild<QWidget*>(QStringLiteral("indicatorTile_tema")), nullptr);
  EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("indicatorsFilter_all"))->isEnabled()) << "views are off while searching";
  search->setText(QStringLiteral("   "));
  QApplication::processEvents();
  // A query of blanks counts as no restriction: the 78 kinds of the catalogue are all in
  // otherMatches.
  EXPECT_EQ(dialog->controller().state().otherMatches.size(), 78u);
  search->setText(QStringLiteral("zzzz"));
  QApplication::processEvents();
  EXPECT_NE(dialog->findChild<QLabel*>(QStringLiteral("indicatorsNoResults")), nullptr);
  search->clear();
  QApplication::processEvents();

  auto* tile = dialog->findChild<QWidget*>(QStringLiteral("indicatorTile_bollingerBands"));
  ASSERT_NE(tile, nullptr);
  // The fake loop isn't advanced between the double click and the further click, so for the dialog
  // they fall into the same moment and must add one indicator together. The test that adds every
  // kind advances 600 ms between its clicks instead.
  QTest::mouseDClick(tile, Qt::LeftButton, {}, QPoint(40, tile->height() / 2));
  QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(40, tile->height() / 2));
  EXPECT_EQ(f.stored.size(), 1u) << "a double click adds once";
  EXPECT_EQ(dialog->message(), QStringLiteral("Bollinger Bands added to chart"));

  // Two quick stars both go out; signed out a star writes nothing.
  QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("indicatorStar_macd")), Qt::LeftButton);
  QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("indicatorStar_atr")), Qt::LeftButton);
  // Order matters in this comparison: both stars are written, in the order of the clicks, and the
  // second doesn't replace the first.
  EXPECT_EQ(f.favorites->writes, (std::vector<std::string>{"macd", "atr"}));
  // The fake store doesn't announce its own writes, so the test sends the signal, and then looks
  // for the star in its favorite state.
  f.favorites->onChanged().emit(true);
  QApplication::processEvents();
  EXPECT_TRUE(dialog->findChild<QToolButton*>(QStringLiteral("indicatorStar_macd"))->property("favorite").toBool());
  // From here on the user is signed out. Two clicks must leave writes at its two earlier entries
  // and show the sign-in message instead.
  f.favorites->user.reset();
  QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("indicatorStar_relativeStrengthIndex")), Qt::LeftButton);
  QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("indicatorStar_wma")), Qt::LeftButton);
  EXPECT_EQ(f.favorites->writes.size(), 2u);
  EXPECT_EQ(dialog->message(), QStringLiteral("Please sign in to save favorite indicators."));

  // Top follows the backend's counts.
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("indicatorsFilter_top")), Qt::LeftButton);
  // relativeStrengthIndex is the one kind the fixture's popularity answer gives a count, 3, so it
  // must come before the kinds without one.
  EXPECT_EQ(dialog->controller().state().filteredIndicators.front(), IndicatorName::relativeStrengthIndex);
  QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("indicatorInfo_relativeStrengthIndex")), Qt::LeftButton);
  EXPECT_NE(dialog->findChild<QWidget*>(QStringLiteral("indicatorDetailPanel")), nullptr);
}

// Follows one Bollinger Bands indicator through refused and accepted edits, Cancel, a colour
// change and the disposal of the chart. The checks read the indicator in the handler rather than
// the dialog's fields, so they show what really reached the chart.
TEST(IndicatorDialogs, SettingsFieldsPreviewCancelAndTheChartDisposedUnderTheDialog) {
  ChartViewFixture f;
  // The id 7 is arbitrary, but it becomes part of the object names looked up below, such as
  // legendSettings_7.
  auto bb = IndicatorSettings::createDefault(7, IndicatorName::bollingerBands,
                                             IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::bollingerBands));
  f.controller->updateIndicators({bb});
  QApplication::processEvents();
  auto& handler = f.controller->indicatorsHandler();
  // Looks the indicator up afresh on each call, so no pointer is held across a preview or a
  // Cancel. Indicator 7 must exist, since the results are used without a null check.
  auto lengthOf = [&] { return handler.getIndicatorById(7)->findInput("length")->intValue(); };
  const auto before = lengthOf();
  // Opened through the legend's button here; further down openSettings is called directly. Both
  // ways lead to the same kind of dialog.
  QTest::mouseClick(f.view->findChild<QToolButton*>(QStringLiteral("legendSettings_7")), Qt::LeftButton);
  auto* dialog = f.view->settingsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("indicatorSettingsTitle"))->text(), QStringLiteral("Bollinger Bands Settings"));
  auto* length = dialog->findChild<QLineEdit*>(QStringLiteral("input_length"));
  auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("indicatorSettingsOk"));
  ASSERT_NE(length, nullptr);
  auto* error = dialog->findChild<QLabel*>(QStringLiteral("inputError_length"));
  for (const auto& [text, message] : std::vector<std::pair<QString, QString>>{{QStringLiteral("abc"), QStringLiteral("Enter a number")},
                                                  {QStringLiteral("0"), QStringLiteral("Enter a value of at least 1")},
                                                  {QStringLiteral("inf"), QStringLiteral("Enter a number")}}) {
    // The field is emptied first because keyClicks adds to the text that is there. Of the three
    // texts, 0 is a number below the minimum, and inf is one that number parsers, Qt's among them,
    // accept, so it needs a refusal of its own.
    length->clear();
    QTest::keyClicks(length, text);
    EXPECT_EQ(error->text(), message) << text.toStdString();
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(lengthOf(), before) << "nothing applied for " << text.toStdString();
  }
  length->clear();
  QTest::keyClicks(length, QStringLiteral("30"));
  EXPECT_TRUE(ok->isEnabled());
  // OK has not been pressed yet: the value arrives in the handler's indicator while the dialog is
  // still open.
  EXPECT_EQ(lengthOf(), 30) << "the chart previews the edit before OK";
  saveDialogShot(*dialog, "indicator-settings-en.png");
  // Cancel restores the opening values.
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("indicatorSettingsCancel")), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(lengthOf(), before);

  // A colour of one row recolours that element only.
  dialog = f.view->openSettings(7);
  ASSERT_NE(dialog, nullptr);
  // Taken by reference, and upper points into it, so the rows must stay in place until the
  // button's name is built from upper->name.
  const auto& rows = dialog->styleRows();
  const StyleTargetRow* upper = nullptr;
  for (const auto& r : rows) {
    // Leaving out the first letter matches both Upper and upper. Rows without a colour input are
    // passed over, as they have no colour button to press.
    if (!r.colorInputs.empty() && r.name.find("pper") != std::string::npos) upper = &r;
  }
  ASSERT_NE(upper, nullptr);
  std::map<std::string, std::uint32_t> coloursBefore;
  // The colours are copied and keyed by graph id, so the comparison still holds if the recolouring
  // replaces the graphs or changes their order. panels()[0] is the price panel, where the bands
  // are drawn.
  for (const auto& p : f.controller->chart()->panels()[0].graphs) coloursBefore[p.id] = p.stroke.argb;
  auto* button = dialog->findChild<QToolButton*>(QStringLiteral("styleColor_") + qs(upper->name) + QStringLiteral("_0"));
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  auto* picker = dialog->findChild<ColorPickerPopup*>(QStringLiteral("colorPicker"));
  ASSERT_NE(picker, nullptr);
  saveDialogShot(*picker, "color-picker-en.png");
  auto* tile = picker->findChild<QToolButton*>(QStringLiteral("paletteTile_3_1"));  // 0xFFE53935
  ASSERT_NE(tile, nullptr);
  // The popup is a window of its own and must be on screen before the choice. click() then
  // triggers the tile directly, without a simulated mouse event.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
  tile->click();
  int changed = 0;
  for (const auto& p : f.controller->chart()->panels()[0].graphs) {
    // count() comes first because operator[] would insert a zero colour for an unknown id and then
    // report that graph as changed.
    if (coloursBefore.count(p.id) && coloursBefore[p.id] != p.stroke.argb) {
      ++changed;
      // The mask drops the alpha byte: 0xFFE53935 and a half transparent version of it both give
      // 0xE53935. The test fixes the hue and leaves the opacity open.
      EXPECT_EQ(p.stroke.argb & 0xFFFFFFu, 0xE53935u) << p.id;
    }
  }
  EXPECT_EQ(changed, 1) << "one element recoloured";
  picker->close();

  // The chart goes away under the open dialog: it closes without a result and touches nothing.
  QPointer<IndicatorSettingsDialog> open = dialog;
  // Disposes of the controller without destroying it, so the view's non-owning pointer still
  // points to a live object.
  f.chart.controller->dispose();
  QApplication::processEvents();
  EXPECT_TRUE(open.isNull() || !open->isVisible());
  if (open) {
    // A dialog that still exists must have let go of the handler and must report no result, as if
    // it had not been accepted.
    EXPECT_TRUE(open->handlerReleased());
    EXPECT_FALSE(open->result());
  }
}

// The eye hides its indicator's values and stores the flag; the cross removes that indicator only,
// from the chart and the stored list, and the other SMA loses its number.
TEST(IndicatorDialogs, TheLegendRowsEyeAndCrossStoreTheListAndRemoveThatIndicatorOnly) {
  ChartViewFixture f;
  // Builds a simple moving average with its own length. The first integer input is taken as the
  // length and the loop stops there, so further integer inputs would keep their defaults.
  auto sma = [](std::int64_t id, std::int64_t length) {
    auto s = IndicatorSettings::createDefault(id, IndicatorName::simpleMovingAverage,
                                              IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::simpleMovingAverage));
    for (auto& in : s.inputIndicators) {
      if (in.type() == InputType::integer) {
        in.updateValue(length);
        break;
      }
    }
    return s;
  };
  f.controller->updateIndicators({sma(1, 20), sma(2, 50)});
  QApplication::processEvents();
  // Returns null when there is no such label, hence the ASSERTs before its text is read.
  auto label = [&](const QString& name) { return f.view->findChild<QLabel*>(name); };
  ASSERT_NE(label(QStringLiteral("legendTitle_2")), nullptr);
  // Two indicators share the label SMA, so each title carries a number before its length. The
  // texts are compared up to the length, leaving the rest of the title open.
  EXPECT_TRUE(label(QStringLiteral("legendTitle_1"))->text().startsWith(QStringLiteral("SMA 1 (20")));
  EXPECT_TRUE(label(QStringLiteral("legendTitle_2"))->text().startsWith(QStringLiteral("SMA 2 (50")));

  QTest::mouseClick(f.view->findChild<QToolButton*>(QStringLiteral("legendVisibility_2")), Qt::LeftButton);
  // A click on one eye stores the complete list, in its order, and not just the indicator that
  // changed.
  ASSERT_EQ(f.stored.size(), 2u);
  EXPECT_TRUE(f.stored[0].isVisible);
  EXPECT_FALSE(f.stored[1].isVisible);
  EXPECT_FALSE(f.controller->indicatorsHandler().getIndicatorById(2)->isVisible());
  // isHidden() asks whether this label itself was hidden, whatever its parents do, so it singles
  // out the effect of the eye.
  EXPECT_TRUE(label(QStringLiteral("legendValues_2"))->isHidden()) << "a hidden indicator shows no values";
  EXPECT_FALSE(label(QStringLiteral("legendValues_1"))->isHidden());

  QTest::mouseClick(f.view->findChild<QToolButton*>(QStringLiteral("legendRemove_1")), Qt::LeftButton);
  QApplication::processEvents();
  // Removing id 1 shifts the other entry to index 0, so it is recognised by its id and not by its
  // place.
  ASSERT_EQ(f.stored.size(), 1u);
  EXPECT_EQ(f.stored[0].id, 2);
  EXPECT_FALSE(f.stored[0].isVisible) << "the other row keeps its flag";
  auto& handler = f.controller->indicatorsHandler();
  EXPECT_EQ(handler.getIndicatorById(1), nullptr);
  ASSERT_NE(handler.getIndicatorById(2), nullptr);
  EXPECT_EQ(f.view->findChild<QWidget*>(QStringLiteral("legendRow_1")), nullptr);
  ASSERT_NE(label(QStringLiteral("legendTitle_2")), nullptr);
  EXPECT_TRUE(label(QStringLiteral("legendTitle_2"))->text().startsWith(QStringLiteral("SMA(50"))) << "alone, no number";
}

// In French the decimal comma reads; a value past the input's bounds gets the French error, keeps
// OK disabled and applies nothing; an arrow at the maximum stays there.
TEST(IndicatorDialogs, FrenchDecimalCommaAndOutOfRangeFieldsOfTheSettingsDialog) {
  ChartViewFixture f;
  ScreenContext french;
  french.language = Language::fr;
  // The language is set before the dialog opens, so its texts and its number format are French
  // from the start.
  f.view->applyContext(french);
  auto filter = IndicatorSettings::createDefault(5, IndicatorName::rangeFilter,
                                                 IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::rangeFilter));
  f.controller->updateIndicators({filter});
  QApplication::processEvents();
  auto& handler = f.controller->indicatorsHandler();
  // Finds the input by its title on each call and thus reads the current value, not one kept from
  // before an edit.
  auto input = [&](const char* title) { return handler.getIndicatorById(5)->findInput(title); };
  IndicatorSettingsDialog* dialog = f.view->openSettings(5);
  ASSERT_NE(dialog, nullptr);
  auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("indicatorSettingsOk"));
  // Object names carry the input's title with underscores for blanks: Range Multiplier becomes
  // input_Range_Multiplier.
  auto* multiplier = dialog->findChild<QLineEdit*>(QStringLiteral("input_Range_Multiplier"));
  auto* period = dialog->findChild<QLineEdit*>(QStringLiteral("input_Sampling_Period"));
  ASSERT_NE(multiplier, nullptr);
  ASSERT_NE(period, nullptr);
  auto* multiplierError = dialog->findChild<QLabel*>(QStringLiteral("inputError_Range_Multiplier"));
  auto* periodError = dialog->findChild<QLabel*>(QStringLiteral("inputError_Sampling_Period"));

  multiplier->clear();
  QTest::keyClicks(multiplier, QStringLiteral("2,5"));
  EXPECT_TRUE(multiplierError->isHidden());
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_DOUBLE_EQ(input("Range Multiplier")->numberValue(), 2.5) << "previewed";

  // One refused entry: where it is typed, where its error shows, which input must stay as it was,
  // the text and the expected message.
  struct Case {
    QLineEdit* field;
    QLabel* error;
    const char* title;
    QString text;
    QString message;
  };
  for (const Case& c : std::vector<Case>{
           {multiplier, multiplierError, "Range Multiplier", QStringLiteral("25"), QStringLiteral("Saisissez une valeur de 0.1 à 20")},
           {multiplier, multiplierError, "Range Multiplier", QStringLiteral("0,05"), QStringLiteral("Saisissez une valeur de 0.1 à 20")},
           {period, periodError, "Sampling Period", QStringLiteral("1500"), QStringLiteral("Saisissez une valeur de 1 à 1000")},
           {period, periodError, "Sampling Period", QStringLiteral("2,5"), QStringLiteral("Saisissez un nombre entier")},
           {period, periodError, "Sampling Period", QStringLiteral("abc"), QStringLiteral("Saisissez un nombre")},
       }) {
    // Typed key by key, a valid beginning previews; the last key makes it refused and changes nothing.
    c.field->clear();
    // Everything but the last character goes in first. For 1500 that is 150, a valid period that
    // is previewed; the final 0 then passes the maximum of 1000. For 25 the 2 is valid and the 5
    // makes it exceed 20.
    QTest::keyClicks(c.field, c.text.chopped(1));
    // Read between the two parts of the typing, because a valid beginning may already have changed
    // the indicator.
    const InputValue before = input(c.title)->value();
    QTest::keyClicks(c.field, c.text.right(1));
    EXPECT_FALSE(c.error->isHidden()) << c.text.toStdString();
    EXPECT_EQ(c.error->text(), c.message) << c.text.toStdString();
    EXPECT_FALSE(ok->isEnabled()) << c.text.toStdString();
    // Compared as text, through the same conversion for both sides, so one line serves the number
    // and the integer input alike.
    EXPECT_EQ(inputValueText(input(c.title)->value()), inputValueText(before)) << "nothing applied for " << c.text.toStdString();
    if (c.text == QStringLiteral("1500")) saveDialogShot(*dialog, "settings-out-of-range-fr.png");
    c.field->clear();
    // Leaves a good value behind, so that the next case starts from an enabled OK. The last case
    // leaves Sampling Period at 1000, its maximum, and the arrow step below depends on that. The
    // title is compared as a std::string, by content and not by address.
    QTest::keyClicks(c.field, c.title == std::string("Sampling Period") ? QStringLiteral("1000") : QStringLiteral("2,5"));
    EXPECT_TRUE(ok->isEnabled()) << "a good value again";
  }
  // The up arrow at the maximum keeps the maximum, in the field and the indicator.
  QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("inputUp_Sampling_Period")), Qt::LeftButton);
  EXPECT_EQ(input("Sampling Period")->intValue(), 1000);
  EXPECT_EQ(period->text(), QStringLiteral("1000"));
  QTest::mouseClick(ok, Qt::LeftButton);
  QApplication::processEvents();
  // OK is the first step of this test that stores anything, hence one entry. The value read next
  // is input 0, which for this kind is Sampling Period.
  ASSERT_EQ(f.stored.size(), 1u);
  EXPECT_EQ(inputValueText(f.stored[0].inputIndicators[0].value()), "1000");
}

// The close button and Esc restore what Cancel restores; the reset goes back to the kind's
// defaults at once (previewed) and says so for two seconds; an arrow steps the stored value.
TEST(IndicatorDialogs, CloseButtonEscAndResetOfTheSettingsDialog) {
  ChartViewFixture f;
  auto bb = IndicatorSettings::createDefault(7, IndicatorName::bollingerBands,
                                             IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::bollingerBands));
  f.controller->updateIndicators({bb});
  QApplication::processEvents();
  auto& handler = f.controller->indicatorsHandler();
  auto lengthOf = [&] { return handler.getIndicatorById(7)->findInput("length")->intValue(); };
  const auto before = lengthOf();
  // The timeframe is remembered along with the length, because closing without OK must bring both
  // back.
  const auto timeframeBefore = handler.getIndicatorById(7)->timeframe();
  // Replaces the text of the length field by typing, so the dialog reacts as it does to a user.
  auto edit = [&](IndicatorSettingsDialog& dialog, const QString& text) {
    auto* length = dialog.findChild<QLineEdit*>(QStringLiteral("input_length"));
    length->clear();
    QTest::keyClicks(length, text);
  };
  // Both ways of leaving get the same edits and the same checks. The second round also shows that
  // the dialog opens properly again after the first.
  for (const char* way : {"close", "escape"}) {
    IndicatorSettingsDialog* dialog = f.view->openSettings(7);
    ASSERT_NE(dialog, nullptr);
    edit(*dialog, QStringLiteral("33"));
    auto* timeframe = dialog->findChild<QComboBox*>(QStringLiteral("indicatorTimeframe"));
    // Picks the last entry where there is a choice, so that the close has a changed timeframe to
    // undo. With a single entry the check further down still holds, but shows less.
    if (timeframe != nullptr && timeframe->count() > 1) timeframe->setCurrentIndex(timeframe->count() - 1);
    // Makes sure that the edit was previewed; otherwise the restored value below would prove
    // nothing.
    ASSERT_EQ(lengthOf(), 33);
    if (std::string(way) == "close") {
      QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("indicatorSettingsClose")), Qt::LeftButton);
    } else {
      QTest::keyClick(dialog, Qt::Key_Escape);
    }
    QApplication::processEvents();
    EXPECT_EQ(lengthOf(), before) << way;
    EXPECT_EQ(handler.getIndicatorById(7)->timeframe(), timeframeBefore) << way;
    // Neither updateIndicators nor a preview runs the storing callback, so the list stays empty
    // until OK.
    EXPECT_TRUE(f.stored.empty()) << way << ": nothing stored without OK";
  }

  IndicatorSettingsDialog* dialog = f.view->openSettings(7);
  edit(*dialog, QStringLiteral("41"));
  QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("inputUp_length")), Qt::LeftButton);
  // 41 was typed and previewed, and the arrow adds one to that, not to the value from before the
  // edit.
  EXPECT_EQ(lengthOf(), 42);
  EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("input_length"))->text(), QStringLiteral("42"));
  QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("indicatorSettingsReset")), Qt::LeftButton);
  // The indicator was created with its default settings, so before is also the value a reset must
  // give.
  EXPECT_EQ(lengthOf(), before) << "the default, previewed";
  EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("input_length"))->text(), QString::number(before));
  auto* message = dialog->findChild<QLabel*>(QStringLiteral("indicatorSettingsMessage"));
  EXPECT_FALSE(message->isHidden());
  EXPECT_EQ(message->text(), QStringLiteral("Indicator reset to default settings."));
  // The message is timed on the fake loop: advancing it two seconds is enough to hide it, with no
  // real waiting.
  f.chart.loop.advance(seconds(2));
  EXPECT_TRUE(message->isHidden());
  // Closes the dialog while the view and the controller are still there.
  dialog->reject();
}

// The bottom rows of two captures that differ only in the footer band.
int snapshotFirstDifferingRow(const QImage& a, const QImage& b) {
  // Scans from the top and returns the first row with a differing pixel, or -1 when the shared
  // rows are equal. The width is taken from a, so b must be as wide; the test compares the sizes
  // before it trusts a row.
  for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) return y;
    }
  }
  return -1;
}

QImage snapshotDecoded(const std::optional<std::string>& bytes) {
  // Stays a null image, with size 0 x 0, when there are no bytes or they aren't a PNG, so the size
  // checks in the test fail rather than crash.
  QImage image;
  if (bytes) image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()), "PNG");
  return image;
}

// Walks the export dialog from the first capture through its options to three attempts to save:
// cancelled, failed and done. What matters throughout is that the preview bytes are the very bytes
// that end up in the file.
TEST(IndicatorDialogs, SnapshotPreviewSavesItsOwnBytesUnderTheSafeName) {
  ChartViewFixture f(60);
  // The slash would split the file name into a folder and a file, so it becomes an underscore.
  EXPECT_EQ(snapshotFileName("EUR/USD", Resolution::HOUR), "zedevid_EUR_USD_HOUR.png");
  const std::string path = ::testing::TempDir() + "/snapshot.png";
  f.files->path = path;
  QTest::mouseClick(f.view->findChild<QToolButton*>(QStringLiteral("exportSnapshotButton")), Qt::LeftButton);
  ChartExportDialog* dialog = f.view->exportDialog();
  ASSERT_NE(dialog, nullptr);
  auto* save = dialog->findChild<QPushButton*>(QStringLiteral("chartExportSave"));
  EXPECT_FALSE(save->isEnabled()) << "no preview before the first capture";
  // The first capture waits as a task on the fake loop. Until it has run there are no bytes, and
  // Save stays disabled.
  f.chart.loop.runPending();
  ASSERT_TRUE(dialog->controller().state().previewBytes);
  EXPECT_TRUE(save->isEnabled());
  const QImage withBand = snapshotDecoded(dialog->controller().state().previewBytes);
  // With the view at 1280x720 the picture is 2560x1440.
  EXPECT_EQ(withBand.size(), f.view->size() * 2) << "2x at first";
  dialog->findChild<QCheckBox*>(QStringLiteral("chartExportWatermark"))->setChecked(false);
  // No loop step is needed here: changing an option captures again before setChecked returns.
  const QImage plain = snapshotDecoded(dialog->controller().state().previewBytes);
  EXPECT_EQ(plain.size(), withBand.size());
  // At 2x the first differing row is 1440 - 44 = 1396. An earlier row would mean that the footer
  // also changes the chart above it.
  EXPECT_EQ(snapshotFirstDifferingRow(withBand, plain), withBand.height() - 44) << "only the 44-row band differs";
  dialog->findChild<QCheckBox*>(QStringLiteral("chartExportWatermark"))->setChecked(true);
  auto* quality = dialog->findChild<QComboBox*>(QStringLiteral("chartExportQuality"));
  // The entry is found by its ratio rather than its index, so the order of the list can change.
  quality->setCurrentIndex(quality->findData(3.0));
  const QImage tripled = snapshotDecoded(dialog->controller().state().previewBytes);
  EXPECT_EQ(tripled.size(), f.view->size() * 3);
  dialog->findChild<QCheckBox*>(QStringLiteral("chartExportWatermark"))->setChecked(false);
  // At 3x the picture is 2160 rows high and the band starts at 2160 - 44 = 2116.
  EXPECT_EQ(snapshotFirstDifferingRow(tripled, snapshotDecoded(dialog->controller().state().previewBytes)), tripled.height() - 44)
      << "the band does not grow with the ratio";
  dialog->findChild<QCheckBox*>(QStringLiteral("chartExportWatermark"))->setChecked(true);

  // A cancelled save dialog: no message, the export dialog stays.
  f.files->path.reset();
  // The fake now answers nullopt, which is what a cancelled file dialog gives.
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(f.view->lastMessage(), QString());
  EXPECT_TRUE(dialog->isVisible());
  // A failed write says so and stays.
  f.files->path = "/nonexistent-folder/x.png";
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(f.view->lastMessage(), QStringLiteral("Failed to save chart screenshot."));
  EXPECT_TRUE(dialog->isVisible());
  // Saved: the previewed bytes, under the proposed name; the dialog closes.
  f.files->path = path;
  // Copied before the click, since a successful save closes the dialog that holds this state.
  const std::string previewed = *dialog->controller().state().previewBytes;
  QTest::mouseClick(save, Qt::LeftButton);
  // The name is built from the market and the resolution of the loaded chart.
  EXPECT_EQ(f.files->asked.back(), "zedevid_BTCUSDT_MINUTE.png");
  QFile written(QString::fromStdString(path));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // Byte for byte equality shows that saving doesn't take a new picture, which could differ from
  // the one the user saw.
  EXPECT_EQ(written.readAll().toStdString(), previewed);
  EXPECT_EQ(f.view->lastMessage(), QStringLiteral("Chart screenshot saved successfully!"));
  // Either outcome counts as closed: the view has dropped the dialog or keeps it hidden.
  EXPECT_TRUE(f.view->exportDialog() == nullptr || !f.view->exportDialog()->isVisible()) << "closed";

  // Opened again: 2x with the footer.
  QTest::mouseClick(f.view->findChild<QToolButton*>(QStringLiteral("exportSnapshotButton")), Qt::LeftButton);
  ASSERT_NE(f.view->exportDialog(), nullptr);
  // The export just saved was at 3x, so 2.0 shows that a new dialog starts from its defaults
  // instead of the last choice.
  EXPECT_EQ(f.view->exportDialog()->controller().state().pixelRatio, 2.0);
  EXPECT_TRUE(f.view->exportDialog()->controller().state().includeWatermark);
  f.view->exportDialog()->reject();
}

// Takes four pictures for each of three languages and three window sizes, 36 in all, with a fresh
// fixture each time so that no dialog or setting carries over. It checks nothing about their
// content.
TEST(IndicatorDialogs, Screenshots) {
  // Skipped in ordinary runs, which would otherwise spend time on nine charts without keeping a
  // picture.
  if (std::getenv("ZEDEVID_SCREENSHOT_DIR") == nullptr) GTEST_SKIP() << "pictures only";
  for (const auto& [language, code] : std::vector<std::pair<Language, std::string>>{{Language::en, "en"}, {Language::fr, "fr"}, {Language::ru, "ru"}}) {
    for (const QSize size : {QSize(1280, 720), QSize(1440, 900), QSize(700, 720)}) {
      ChartViewFixture f;
      f.host.resize(size);
      f.view->resize(size);
      ScreenContext context;
      context.language = language;
      f.view->applyContext(context);
      auto bb = IndicatorSettings::createDefault(7, IndicatorName::bollingerBands,
                                                 IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::bollingerBands));
      auto rsi = IndicatorSettings::createDefault(8, IndicatorName::relativeStrengthIndex,
                                                  IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::relativeStrengthIndex));
      f.controller->updateIndicators({bb, rsi});
      QApplication::processEvents();
      // Gives names such as chart-view-fr-1280x720.png, so the files of one run don't overwrite
      // each other.
      const std::string suffix = code + "-" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ".png";
      saveDialogShot(*f.view, "chart-view-" + suffix);
      auto* add = f.openAdd();
      // Opens the details of one kind, so the picture shows that panel too.
      add->controller().toggleInfo(IndicatorName::relativeStrengthIndex);
      QApplication::processEvents();
      saveDialogShot(*add, "add-indicator-" + suffix);
      add->close();
      auto* settings = f.view->openSettings(7);
      QApplication::processEvents();
      saveDialogShot(*settings, "settings-inputs-" + suffix);
      // Index 1 is the style tab; the picture before it shows the inputs tab the dialog opens
      // with.
      settings->findChild<QTabWidget*>(QStringLiteral("indicatorSettingsTabs"))->setCurrentIndex(1);
      QApplication::processEvents();
      saveDialogShot(*settings, "settings-style-" + suffix);
      settings->reject();
    }
  }
}

}  // namespace
}  // namespace zedevid

#include "app/support/screen_text_walk.h"

namespace zedevid {
namespace {

// The chart with eight indicators, its add dialog and each indicator's settings read in the
// screen's language: no identifier anywhere and, in French and Russian, nothing left in English
// but the market, the indicators' short names and their values.
TEST(IndicatorDialogs, EveryShownTextIsAWordOfTheScreensLanguage) {
  ChartViewFixture f;
  std::vector<IndicatorSettings> eight;
  const IndicatorName kinds[] = {IndicatorName::simpleMovingAverage, IndicatorName::exponentialMovingAverage,
                                 IndicatorName::bollingerBands,      IndicatorName::superTrend,
                                 IndicatorName::relativeStrengthIndex, IndicatorName::macd,
                                 IndicatorName::atr,                 IndicatorName::stochastic};
  std::int64_t id = 0;
  for (IndicatorName kind : kinds) {
    // The id is raised before use, so the ids run from 1 to 8.
    eight.push_back(IndicatorSettings::createDefault(++id, kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind)));
  }
  f.controller->updateIndicators(eight);
  f.host.resize(1440, 900);
  f.view->resize(1440, 900);
  QApplication::processEvents();
  text_walk::Rules rules;
  // These widgets show the market, the indicators' short names and their values, which are not
  // translated, so they are exempted by object name.
  rules.owned = [](const QString& key) {
    return key.startsWith(QStringLiteral("legendTitle_")) || key.startsWith(QStringLiteral("legendValues_")) ||
           key.startsWith(QStringLiteral("chartSymbol"));
  };
  // Words French shares with English, among them names of indicators (QQE Mod reads so in Russian too).
  rules.shared = QRegularExpression(QStringLiteral("^(Aroon|QQE Mod|SuperTrend|Source)$"));
  // One thing to read: open returns the widget whose texts are walked, or null if it didn't open,
  // and close puts the view back so that the next language starts from the bare chart.
  struct Screen {
    std::string name;
    std::function<QWidget*()> open;
    std::function<void()> close;
  };
  // The chart is on screen from the start, so it has nothing to close.
  std::vector<Screen> screens{{"chart", [&] { return static_cast<QWidget*>(f.view); }, [] {}},
                              {"add dialog", [&] { return static_cast<QWidget*>(f.openAdd()); },
                               [&] {
                                 if (f.view->indicatorsDialog() != nullptr) f.view->indicatorsDialog()->reject();
                               }}};
  for (const IndicatorSettings& s : eight) {
    // The id is copied into the lambda because s is a loop variable and is gone by the time the
    // screens are opened.
    screens.push_back({"settings of " + std::string(enumName(s.indicatorName)),
                       [&f, sid = s.id] { return static_cast<QWidget*>(f.view->openSettings(sid)); },
                       [&f] {
                         if (f.view->settingsDialog() != nullptr) f.view->settingsDialog()->reject();
                       }});
    screens.push_back({"style of " + std::string(enumName(s.indicatorName)),
                       [&f, sid = s.id] {
                         IndicatorSettingsDialog* dialog = f.view->openSettings(sid);
                         // The null is passed on to the ASSERT in the loop below, which names the
                         // screen that failed to open.
                         if (dialog == nullptr) return static_cast<QWidget*>(nullptr);
                         if (auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("indicatorSettingsTabs"))) tabs->setCurrentIndex(1);
                         return static_cast<QWidget*>(dialog);
                       },
                       [&f] {
                         if (f.view->settingsDialog() != nullptr) f.view->settingsDialog()->reject();
                       }});
  }
  for (const Screen& screen : screens) {
    // Holds the English texts of one screen, and starts empty for each so that screens are not
    // compared with one another.
    text_walk::ShownTexts english;
    // English has to come first: its texts are the baseline against which the French and Russian
    // ones are searched for words left untranslated. During the English round the baseline is
    // still empty.
    for (Language l : {Language::en, Language::fr, Language::ru}) {
      // Applied while no dialog is open, so each dialog is built in the language under test.
      f.view->applyContext(ScreenContext{l});
      QApplication::processEvents();
      QWidget* root = screen.open();
      ASSERT_NE(root, nullptr) << screen.name;
      QApplication::processEvents();
      const text_walk::ShownTexts texts = text_walk::shownTexts(*root);
      EXPECT_FALSE(texts.empty()) << screen.name;
      // The style tab names the kinds' curves, levels and fills in English in every language so
      // far: checked for identifiers only.
      const bool style = screen.name.starts_with("style of ");
      for (const std::string& fault : text_walk::faults(texts, style ? text_walk::ShownTexts{} : english, l, rules)) {
        ADD_FAILURE() << screen.name << ": " << fault;
      }
      if (l == Language::en) english = texts;
      screen.close();
      QApplication::processEvents();
    }
  }
  f.view->applyContext(ScreenContext{});
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

// The reset button in the chart's lower left corner brings a chart zoomed or dragged away back to
// its newest 50 candles, and says what it does in the screen's language.
TEST(IndicatorDialogs, TheResetButtonShowsTheNewestFiftyCandlesAgain) {
  ChartViewFixture f;
  QApplication::processEvents();
  auto& viewport = f.controller->chart()->pointViewport();
  // Moves the view far from the newest candles and widens it to 390 points, so the reset has both
  // a position and a zoom to undo.
  viewport.setRange({10, 400});
  auto* reset = f.view->findChild<QToolButton*>(QStringLiteral("resetChartSize"));
  ASSERT_NE(reset, nullptr);
  ASSERT_TRUE(reset->isVisible());
  // The button's lower left corner in canvas coordinates, from which both margins can be read: 16
  // pixels from the left edge and 16 from the bottom.
  const QPoint corner = reset->mapTo(&f.view->canvas(), QPoint(0, reset->height()));
  EXPECT_EQ(corner.x(), 16);
  EXPECT_EQ(f.view->canvas().height() - corner.y(), 16);
  QTest::mouseClick(reset, Qt::LeftButton);
  // The fixture loads 500 candles, so the newest fifty are the points from 450 up to 500.
  EXPECT_EQ(*viewport.range(), (chart::PointRange{450, 500}));
  const std::pair<Language, const char*> tips[] = {{Language::en, "Reset Chart Size"},
                                                   {Language::fr, "Réinitialiser la taille du graphique"},
                                                   {Language::ru, "Сбросить размер графика"}};
  for (const auto& [language, tip] : tips) {
    f.view->applyContext(ScreenContext{language});
    // The same button is asked after each change of language, so the tip must be updated in place.
    EXPECT_EQ(reset->toolTip(), QString::fromUtf8(tip));
  }
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

// Candles that wander, so that bands, clouds and trailing stops have something to follow.
std::vector<Candle> legendWavingBars(int count) {
  std::vector<Candle> out;
  // The price starts at 64000 and the two waves move it by at most 600 + 180, so closes stay
  // between 63220 and 64780. There is no randomness: each run draws the same chart.
  double close = 64000;
  for (int i = 0; i < count; ++i) {
    // The last bar opens at kTen and the first one count - 1 minutes earlier, as in the fixture's
    // own bars.
    const DateTime open = kTen.subtract(minutes(count - 1 - i));
    const double previous = close;
    close = 64000 + 600 * std::sin(i / 23.0) + 180 * std::sin(i / 4.1);
    // Each bar opens at the previous close, so there are no gaps, and its wicks reach 40 beyond
    // the body. Bar 0 opens and closes at 64000, with a high of 64040 and a low of 63960. The
    // volume cycles from 10 to 18.
    out.emplace_back(open, open.add(minutes(1)), previous, std::max(previous, close) + 40, std::min(previous, close) - 40, close, 10 + i % 9);
  }
  return out;
}

std::vector<IndicatorSettings> legendEightIndicators() {
  std::vector<IndicatorSettings> out;
  // The order sets the ids: 1 to 4 are drawn on the price panel, 5 to 8 are the oscillators with
  // panels of their own. The legend test counts on this split.
  const IndicatorName kinds[] = {IndicatorName::bollingerBands, IndicatorName::ichimoku, IndicatorName::superTrend,
                                 IndicatorName::exponentialMovingAverage, IndicatorName::relativeStrengthIndex,
                                 IndicatorName::macd, IndicatorName::atr, IndicatorName::volumeOscillator};
  std::int64_t id = 1;
  for (const IndicatorName kind : kinds) {
    out.push_back(IndicatorSettings::createDefault(id++, kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind)));
  }
  return out;
}

// Four price-panel indicators and four oscillators: each oscillator's row stands on its own panel,
// the price panel's legend holds only its own rows and ends inside its panel, at both window sizes.
TEST(IndicatorDialogs, EachOscillatorsLegendRowStandsOnItsOwnPanelAndThePriceLegendStaysOnItsOwn) {
  for (const QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
    // The 0 is ignored because a history is given.
    ChartViewFixture f(0, legendWavingBars(500));
    f.host.resize(size);
    f.view->resize(size);
    f.controller->updateIndicators(legendEightIndicators());
    QApplication::processEvents();
    QApplication::processEvents();
    const auto& chart = *f.controller->chart();
    // The price panel and one for each of the four oscillators.
    ASSERT_EQ(chart.panels().size(), 5u);
    auto* legend = f.view->findChild<QWidget*>(QStringLiteral("chartLegend"));
    ASSERT_NE(legend, nullptr);
    auto* canvas = legend->parentWidget();
    // Cuts the chart's fractional panel areas down to whole pixels, so they can be compared with
    // widget geometry.
    const auto rectOf = [&](const chart::Rect& r) {
      return QRect(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.width), static_cast<int>(r.height));
    };
    EXPECT_LE(legend->geometry().bottom(), static_cast<int>(chart.panels()[0].area.bottom())) << size.height();
    for (std::int64_t id = 1; id <= 8; ++id) {
      auto* row = f.view->findChild<QWidget*>(QStringLiteral("legendRow_%1").arg(id));
      ASSERT_NE(row, nullptr) << id;
      // An oscillator's panel is named after its indicator's id, such as panel_5. A null means the
      // indicator is drawn on the price panel, and its row must then be inside the shared legend.
      const chart::Panel* own = chart.panel("panel_" + std::to_string(id));
      if (own == nullptr) {
        EXPECT_TRUE(legend->isAncestorOf(row)) << id << " belongs to the price panel's legend";
        continue;
      }
      EXPECT_FALSE(legend->isAncestorOf(row)) << id;
      ASSERT_TRUE(row->isVisible()) << id;
      // A row's geometry is relative to its parent, while the panel areas are in canvas
      // coordinates, so the corner is mapped to the canvas before the two are compared.
      const QRect at(row->parentWidget()->mapTo(canvas, row->geometry().topLeft()), row->size());
      EXPECT_TRUE(rectOf(own->area).contains(at)) << id << " at " << size.height();
    }
  }
}

// One picture of the full chart for each of three languages and two sizes, six in all, on the same
// wavy candles and eight indicators as the legend test.
TEST(IndicatorDialogs, EightIndicatorsScreenshots) {
  if (std::getenv("ZEDEVID_SCREENSHOT_DIR") == nullptr) GTEST_SKIP() << "pictures only";
  for (const auto& [language, code] : std::vector<std::pair<Language, std::string>>{{Language::en, "en"}, {Language::fr, "fr"}, {Language::ru, "ru"}}) {
    for (const QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
      ChartViewFixture f(0, legendWavingBars(500));
      f.host.resize(size);
      f.view->resize(size);
      ScreenContext context;
      context.language = language;
      f.view->applyContext(context);
      f.controller->updateIndicators(legendEightIndicators());
      QApplication::processEvents();
      QApplication::processEvents();
      saveDialogShot(*f.view, "chart-eight-" + code + "-" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ".png");
    }
  }
}

}  // namespace
}  // namespace zedevid
