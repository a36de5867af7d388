// The missing-indicator prompt's dialog and spinner offscreen: which buttons each prompt has and in
// which order, every answer (Esc as Cancel), and a spinner whose task ended before it first showed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "app/core/widgets/qt_text.h"
#include "app/features/chart/presentation/missing_indicators_dialog.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// Drives the prompt's widgets by hand: a test opens a dialog, pumps Qt's event queue, then finds
// children by type or object name and reads their state. This helper turns a shown dialog's
// buttons into their visible texts for comparison. The answer and spinner tests go through a
// screen tied to an anchor widget, so a lookup among the anchor's children tells whether a dialog
// exists. Deferred deletes are flushed by hand before checking that one is gone.
std::vector<std::string> midButtonTexts(const QWidget& dialog) {
  // Laid out left to right: sorted by x once shown.
  auto buttons = dialog.findChildren<QPushButton*>();
  // findChildren follows the object tree, not the layout, so without the sort the order of
  // creation would decide. x is relative to the parent widget, so the buttons have to share one.
  std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
  std::vector<std::string> texts;
  for (auto* b : buttons) texts.push_back(toStd(b->text()));
  return texts;
}

TEST(MissingIndicatorsDialog, ShowsTheButtonsOfEachPromptInOrder) {
  struct Case {
    std::string name;
    bool canAdd;
    bool canDelete;
    Language language;
    std::vector<std::string> buttons;
  };
  // The two flags add the middle buttons independently, while cancel stays first and create stays
  // last. The three cases also use three languages, so the widths checked below cover different
  // text lengths.
  const std::vector<Case> cases = {
      {"both", true, true, Language::en, {"Cancel", "Delete Reasons", "Add Indicators", "Create New Strategy"}},
      {"add only", true, false, Language::fr, {"Annuler", "Ajouter des indicateurs", "Créer une nouvelle stratégie"}},
      {"delete only", false, true, Language::ru, {"Отмена", "Удалить причины", "Создать новую стратегию"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MissingIndicatorsPrompt prompt{missing_indicator_texts::message(c.language, "relativeStrengthIndex", c.canAdd, c.canDelete),
                                   c.canAdd, c.canDelete};
    MissingIndicatorsDialog dialog(prompt, c.language, nullptr);
    dialog.show();
    // Lets the pending show and layout events run, so that the x positions and widths read below
    // are the final ones.
    QApplication::processEvents();
    EXPECT_EQ(midButtonTexts(dialog), c.buttons);
    auto* message = dialog.findChild<QLabel*>(QStringLiteral("missingIndicatorsMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), qs(prompt.message));
    EXPECT_EQ(dialog.windowTitle(), qs(missing_indicator_texts::kTitle.in(c.language)));
    // Every button fits its text.
    for (auto* b : dialog.findChildren<QPushButton*>()) EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()));
    // Screenshots are saved only when the variable is set. QPixmap::save does not create the
    // directory, and its result does not affect the test.
    if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR")) {
      dialog.grab().save(qs(std::string(dir) + "/missing_indicators_" + std::string(c.language == Language::fr ? "fr" : c.language == Language::ru ? "ru" : "en") + ".png"));
    }
  }
}

TEST(MissingIndicatorsDialog, AnswersTheButtonPressedAndEscAsCancel) {
  ManualEventLoop loop;
  QWidget anchor;
  anchor.resize(800, 600);
  anchor.show();
  WidgetMissingIndicatorsScreen screen(&anchor, loop, [] { return ScreenContext{}; }, nullptr);
  const MissingIndicatorsPrompt prompt{"m", true, true};
  struct Case {
    const char* button;  // none: Esc
    MissingIndicatorsAnswer expected;
  };
  const std::vector<Case> cases = {{"missingIndicatorsCancel", MissingIndicatorsAnswer::cancel},
                                   {"missingIndicatorsDelete", MissingIndicatorsAnswer::deleteReasons},
                                   {"missingIndicatorsAdd", MissingIndicatorsAnswer::addIndicators},
                                   {"missingIndicatorsCreate", MissingIndicatorsAnswer::createNewStrategy},
                                   {nullptr, MissingIndicatorsAnswer::cancel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button ? c.button : "Esc");
    // A list rather than a single value, so that a dialog answering twice, or not at all, fails
    // the comparison too.
    std::vector<MissingIndicatorsAnswer> answers;
    screen.showMissingIndicatorsDialog(prompt, [&](MissingIndicatorsAnswer a) { answers.push_back(a); });
    // Found through the anchor, so the dialog must be its child and must already exist when the
    // show call returns.
    auto* dialog = anchor.findChild<MissingIndicatorsDialog*>();
    ASSERT_NE(dialog, nullptr);
    if (c.button) {
      auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(c.button));
      ASSERT_NE(button, nullptr);
      QTest::mouseClick(button, Qt::LeftButton);
    } else {
      QTest::keyClick(dialog, Qt::Key_Escape);
    }
    // No event loop runs here, and deleteLater only posts an event, which processEvents would
    // leave waiting. Without this flush the closed dialog would still be found, here and in the
    // next round.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(answers, std::vector<MissingIndicatorsAnswer>{c.expected});
    EXPECT_EQ(anchor.findChild<MissingIndicatorsDialog*>(), nullptr);
  }
}

TEST(LoadingSpinnerDialog, ClosesWhenTheTaskEndsBeforeOrAfterItsFirstFrame) {
  ManualEventLoop loop;
  QWidget anchor;
  anchor.show();
  WidgetMissingIndicatorsScreen screen(&anchor, loop, [] { return ScreenContext{}; }, nullptr);
  // A spinner that was deleted and one that exists but is hidden both count as not shown.
  const auto spinnerShown = [&] {
    auto* spinner = anchor.findChild<LoadingSpinnerDialog*>();
    return spinner != nullptr && spinner->isVisible();
  };
  // The task ends within the call that opened the spinner, before any frame.
  WorkspaceIndicatorPromptHandler::runWithLoadingDialog<int>(
      std::shared_ptr<MissingIndicatorsScreen>(&screen, [](MissingIndicatorsScreen*) {}),
      [](std::function<void(Result<int>)> done) { done(Result<int>::success(1)); }, [](std::optional<Result<int>>) {});
  // Both queues are drained, Qt's and the manual loop's, so a show still waiting in either would
  // come out before the check.
  QApplication::processEvents();
  loop.runPending();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(spinnerShown());
  // The task ends later: the shown spinner closes then.
  std::function<void(Result<int>)> finish;
  // This task only stores its callback, so the spinner stays open until finish is called. The
  // screen lives on the stack, hence the shared_ptr with a deleter that does nothing.
  WorkspaceIndicatorPromptHandler::runWithLoadingDialog<int>(
      std::shared_ptr<MissingIndicatorsScreen>(&screen, [](MissingIndicatorsScreen*) {}),
      [&](std::function<void(Result<int>)> done) { finish = std::move(done); }, [](std::optional<Result<int>>) {});
  QApplication::processEvents();
  EXPECT_TRUE(spinnerShown());
  finish(Result<int>::success(2));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(spinnerShown());
}

}  // namespace
}  // namespace zedevid
