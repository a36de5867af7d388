// Every kind of widget the program shows, in each palette, drawn on the offscreen platform inside
// the real program's theme: the text's colour against the background it is drawn on, measured on
// the pixels (WCAG 2 contrast ratio, at least 4.5:1 for body text, 3:1 for a scroll bar's handle).

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>
#include <algorithm>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "app/core/theme/app_theme_style.h"
#include "app/core/theme/theme_style.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/network_status_banner.h"
#include "app/support/fake_connectivity.h"
#include "app/support/fake_http.h"
#include "app/window/app_main.h"
#include "app/window/window_application.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// The sample: letters and a full block, whose inside is the text colour itself, not an
// anti-aliased edge.
const QString kContrastSample = QStringLiteral("Ag \u2588\u2588");

// WCAG 2: relative luminance from the sRGB channels, and (lighter + 0.05) / (darker + 0.05).
double contrastTestLuminance(QRgb c) {
  const auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrastTestRatio(QRgb a, QRgb b) {
  const double la = contrastTestLuminance(a), lb = contrastTestLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct ContrastInk {
  QRgb background = 0, text = 0;
  double ratio = 0;
};

// In `area` of the picture: the background is the commonest colour, the text the pixel that
// stands out most from it.
ContrastInk measureContrastInk(const QImage& picture, QRect area) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  area = area.intersected(image.rect());
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  }
  ContrastInk ink;
  int most = 0;
  for (const auto& [colour, count] : counts) {
    if (count > most) most = count, ink.background = colour;
  }
  for (const auto& [colour, count] : counts) {
    const double r = contrastTestRatio(colour, ink.background);
    if (r > ink.ratio) ink.ratio = r, ink.text = colour;
  }
  return ink;
}

// The widget as its window draws it (so its background is whatever lies behind it), inset by
// `inset` to leave out frames.
ContrastInk contrastInkOf(QWidget* widget, int inset = 3, std::optional<QRect> part = std::nullopt) {
  QWidget* window = widget->window();
  QCoreApplication::processEvents();
  const QImage picture = window->grab().toImage();
  const qreal dpr = picture.devicePixelRatio();
  QRect local = part.value_or(widget->rect()).adjusted(inset, inset, -inset, -inset);
  const QPoint at = widget->mapTo(window, local.topLeft());
  const QRect inWindow(at, local.size());
  return measureContrastInk(picture, QRect((inWindow.topLeft() * dpr), inWindow.size() * dpr));
}

std::string describeContrastInk(const ContrastInk& ink) {
  return QStringLiteral("text #%1 on #%2: %3:1")
      .arg(ink.text & 0xFFFFFF, 6, 16, QLatin1Char('0'))
      .arg(ink.background & 0xFFFFFF, 6, 16, QLatin1Char('0'))
      .arg(ink.ratio, 0, 'f', 2)
      .toStdString();
}

class ContrastPreferences {
 public:
  ContrastPreferences() {
    // A parameterised test's name ends in "/<index>": kept as a folder level, it left its parent behind.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');
    path_ = std::filesystem::temp_directory_path() /
            ("zedevid-contrast-" + std::to_string(::getpid()) + "-" +
             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + test);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ContrastPreferences() { std::filesystem::remove_all(path_); }
  std::filesystem::path file() const { return path_ / "preferences.json"; }

 private:
  std::filesystem::path path_;
};

class ThemeContrast : public ::testing::TestWithParam<ThemeStyleType> {
 protected:
  void SetUp() override {
    program_ = std::make_unique<Program>(preferences_.file());
    program_->mainWindow().container().notifier(themeStyleProvider).setStyle(GetParam());
    window_ = &program_->mainWindow().window();
    window_->resize(1280, 720);
    window_->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    QToolTip::hideText();
    program_.reset();
  }
  void expectReadable(const char* kind, const ContrastInk& ink, double least = 4.5) {
    EXPECT_GE(ink.ratio, least) << kind << " in " << themeStyleTypeName(GetParam()) << ": " << describeContrastInk(ink);
  }

  ContrastPreferences preferences_;
  std::unique_ptr<Program> program_;
  QWidget* window_ = nullptr;
};

TEST_P(ThemeContrast, DialogsMessageBoxesAndTheirControls) {
  QDialog dialog(window_);
  auto* column = new QVBoxLayout(&dialog);
  auto* label = new QLabel(kContrastSample, &dialog);
  auto* edit = new QLineEdit(kContrastSample, &dialog);
  auto* empty = new QLineEdit(&dialog);
  empty->setPlaceholderText(kContrastSample);
  auto* button = new QPushButton(kContrastSample, &dialog);
  auto* primary = new QPushButton(kContrastSample, &dialog);
  primary->setProperty("kind", QStringLiteral("primary"));
  auto* combo = new QComboBox(&dialog);
  combo->addItems({kContrastSample, kContrastSample + QStringLiteral(" 2"), kContrastSample + QStringLiteral(" 3")});
  for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(edit), static_cast<QWidget*>(empty),
                     static_cast<QWidget*>(button), static_cast<QWidget*>(primary), static_cast<QWidget*>(combo)}) {
    column->addWidget(w);
  }
  dialog.resize(420, 360);
  dialog.show();
  expectReadable("dialog label", contrastInkOf(label, 0));
  expectReadable("line edit", contrastInkOf(edit));
  expectReadable("line edit placeholder", contrastInkOf(empty));
  expectReadable("button", contrastInkOf(button, 4));
  expectReadable("primary button", contrastInkOf(primary, 4));
  expectReadable("closed drop-down", contrastInkOf(combo, 4));

  // The drop-down's list: a row that is not chosen, and the chosen one.
  combo->setCurrentIndex(0);
  combo->showPopup();
  QCoreApplication::processEvents();
  QAbstractItemView* view = combo->view();
  ASSERT_TRUE(view->isVisible());
  expectReadable("drop-down list row", contrastInkOf(view->viewport(), 1, view->visualRect(view->model()->index(2, 0))));
  expectReadable("drop-down chosen row", contrastInkOf(view->viewport(), 1, view->visualRect(view->model()->index(0, 0))));
  combo->hidePopup();

  QMessageBox box(QMessageBox::Warning, QStringLiteral("Zedevid"), kContrastSample, QMessageBox::Ok, window_);
  box.show();
  QCoreApplication::processEvents();
  auto* message = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  ASSERT_NE(message, nullptr);
  expectReadable("message box text", contrastInkOf(message, 0));
  auto* ok = box.findChild<QPushButton*>();
  ASSERT_NE(ok, nullptr);
  ok->setText(kContrastSample);
  expectReadable("message box button", contrastInkOf(ok, 4));
}

TEST_P(ThemeContrast, MenusTooltipsAndScrollBars) {
  QMenu menu(window_);
  menu.addAction(kContrastSample);
  QAction* second = menu.addAction(kContrastSample + QStringLiteral(" 2"));
  menu.popup(window_->mapToGlobal(QPoint(40, 40)));
  QCoreApplication::processEvents();
  expectReadable("menu item", contrastInkOf(&menu, 2, menu.actionGeometry(second)));
  menu.setActiveAction(second);
  expectReadable("menu item under the pointer", contrastInkOf(&menu, 2, menu.actionGeometry(second)));
  menu.hide();

  QToolTip::showText(window_->mapToGlobal(QPoint(60, 60)), kContrastSample, window_);
  QCoreApplication::processEvents();
  QLabel* tip = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->inherits("QTipLabel") && top->isVisible()) tip = static_cast<QLabel*>(top);
  }
  ASSERT_NE(tip, nullptr);
  expectReadable("tooltip", contrastInkOf(tip, 2));

  // A long page in the window: the scroll bar's handle against its track.
  auto* area = new QScrollArea(window_);
  auto* tall = new QWidget;
  tall->setMinimumSize(200, 3000);
  area->setWidget(tall);
  area->setGeometry(0, 0, 300, 400);
  area->show();
  area->raise();
  QScrollBar* bar = area->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  expectReadable("scroll bar handle", contrastInkOf(bar, 0), 3.0);
}

// The overlay dialogs (the keys dialog, support, sign-out) and the outage strip lie inside the window.
// A choice's box or circle is a control of its own: at least 3:1 against the page around it,
// chosen or not (the style's own circle once vanished into a dark dialog).
TEST_P(ThemeContrast, RadioButtonsAndCheckBoxesStandOutFromTheirPage) {
  QDialog dialog(window_);
  auto* column = new QVBoxLayout(&dialog);
  auto* off = new QRadioButton(&dialog);
  auto* on = new QRadioButton(&dialog);
  auto* box = new QCheckBox(&dialog);
  for (QWidget* w : {static_cast<QWidget*>(off), static_cast<QWidget*>(on), static_cast<QWidget*>(box)}) column->addWidget(w);
  on->setChecked(true);
  dialog.resize(300, 200);
  dialog.show();
  const auto indicator = [](QAbstractButton* b, QStyle::SubElement element) {
    QStyleOptionButton option;
    option.initFrom(b);
    // The circle with the page around it.
    return b->style()->subElementRect(element, &option, b).adjusted(-3, -3, 3, 3);
  };
  expectReadable("radio button", contrastInkOf(off, 0, indicator(off, QStyle::SE_RadioButtonIndicator)), 3.0);
  expectReadable("chosen radio button", contrastInkOf(on, 0, indicator(on, QStyle::SE_RadioButtonIndicator)), 3.0);
  expectReadable("check box", contrastInkOf(box, 0, indicator(box, QStyle::SE_CheckBoxIndicator)), 3.0);
}

TEST_P(ThemeContrast, OverlayDialogsAndTheOfflineStrip) {
  auto* overlay = new ModalOverlay(window_, ModalOverlay::Placement::centredDialog, 520);
  auto* text = new QLabel(kContrastSample, overlay->panel());
  auto* field = new QLineEdit(kContrastSample, overlay->panel());
  auto* close = new QPushButton(kContrastSample, overlay->panel());
  for (QWidget* w : {static_cast<QWidget*>(text), static_cast<QWidget*>(field), static_cast<QWidget*>(close)}) {
    overlay->content()->addWidget(w);
  }
  overlay->open();
  expectReadable("overlay dialog text", contrastInkOf(text, 0));
  expectReadable("overlay dialog field", contrastInkOf(field));
  expectReadable("overlay dialog button", contrastInkOf(close, 4));
  overlay->dismiss();

  ManualEventLoop loop;
  testing::FakeInterfaceMonitor monitor;
  testing::FakeSender sender;
  testing::FakeStreamHealth health;
  health.streams = true;
  testing::FakePositions positions;
  SensoryFeedback feedback;
  IncidentFlightRecorder recorder{[&loop] { return loop.now(); }};
  NetworkConnectivityService service(monitor, sender, loop);
  sender.reply(200);
  loop.runPending();
  ConnectivityController controller(service, health, positions, recorder, feedback, loop);
  auto* banner = new NetworkStatusBanner(controller, Language::en, themeStyleOf(GetParam()), {}, window_);
  banner->setGeometry(0, 0, 1280, NetworkStatusBanner::kStripHeight);
  banner->show();
  banner->raise();
  monitor.change({NetworkInterfaceKind::none});
  loop.runPending();
  ASSERT_TRUE(banner->isShown());
  // The strip slides in on the real clock: ended here, or a tick during the picture's events (late on
  // a loaded machine) would squeeze it mid-slide and cut its button.
  for (auto* slide : banner->findChildren<QPropertyAnimation*>()) slide->setCurrentTime(slide->totalDuration());
  banner->setGeometry(0, 0, 1280, NetworkStatusBanner::kStripHeight);
  ASSERT_EQ(banner->maximumHeight(), NetworkStatusBanner::kStripHeight);
  auto* message = banner->findChild<QLabel*>(QStringLiteral("bannerMessage"));
  auto* retry = banner->findChild<QPushButton*>(QStringLiteral("bannerRetry"));
  ASSERT_NE(message, nullptr);
  ASSERT_NE(retry, nullptr);
  expectReadable("offline strip message", contrastInkOf(message, 0));
  expectReadable("offline strip button", contrastInkOf(retry, 1));
  delete banner;
}

INSTANTIATE_TEST_SUITE_P(Palettes, ThemeContrast, ::testing::Values(ThemeStyleType::obsidian, ThemeStyleType::classic),
                         [](const auto& info) { return std::string(themeStyleTypeName(info.param)); });

}  // namespace
}  // namespace zedevid
