// The editor's Trigger Functions tab offscreen, over a recording store: the switch row's width
// classes, a locked strategy, the add dialog's checks, a rename written once 500 ms after the last
// key, a refused reason write put back with the restored list saved, and a composite row's status
// icon and swipe to delete.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/presentation/rename_strategy_dialog.h"
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"
#include "app/features/strategy_editor/presentation/trigger_functions_tab.h"
#include "app/support/recording_builder_store.h"
#include "domain/conditions/reason.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "app/features/strategy_editor/presentation/strategy_builder_panel.h"
#include "domain/engine/trade_controller.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/supabase_service.h"

namespace zedevid {
namespace trigger_functions_tab_test {

// The ratio lies between 0 and 1, so whether this composite holds is left to chance. The tests
// that use it look at rows, saves and swipes, and none depends on its being met.
CompositeConditionString coin(std::string id, std::string name) {
  AtomicConditionsString::Fields a;
  a.name = "RandomCondition";
  a.params = ConditionParams{{"ratio", "0.5"}};
  CompositeConditionString::Fields f;
  f.id = std::move(id);
  f.name = std::move(name);
  f.expressionString = "0";
  f.children = {{"0", AtomicConditionsString(a)}};
  return CompositeConditionString(f);
}

// The strategy's own reason list stays empty; the one reason belongs to the trigger function. That
// function targets "r9", an id no reason here has, so the tab has no name to show for it and the
// tests expect the bare id.
StrategyByMarket strategyWithTrigger() {
  StrategyByMarket::Fields f;
  f.id = "s1";
  f.name = "Guarded";
  f.recommendedMarkets = {"EURUSD"};
  ReasonString::Fields r;
  r.id = "r1";
  r.reason = "Spike";
  r.category = ReasonCategory::trigger_function;
  ReasonCompositeMap reasons;
  reasons.set(ReasonString(r), {coin("c1", "Coin flip")});
  TriggerFunctionString::Fields t;
  t.id = "t1";
  t.name = "Panic";
  t.actionType = TriggerActionType::closeAllTrades;
  t.reasonId = "r9";
  t.strategyReasons = reasons;
  f.triggerFunctions = {TriggerFunctionString(t)};
  return StrategyByMarket(f);
}

// Runs the whole screen and not the tab alone, since the edit mode, the messages and the engine
// belong to the screen. The container is built first, then the strategy override, then the screen
// that reads both.
struct TabFixture {
  // Passing a strategy also changes the tab: the default one opens Trigger Functions, a given one
  // opens the builder.
  explicit TabFixture(bool locked = false, std::optional<StrategyByMarket> strategy = std::nullopt) {
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        eventLoopProvider.overrideWithValue(static_cast<EventLoop*>(&loop)),
        supabaseServiceProvider.overrideWithValue(&gateway),
        strategyBuilderStoreProvider.overrideWithValue(std::static_pointer_cast<StrategyBuilderStore>(store)),
        isStrategyLockedProvider.overrideWith([locked](const std::string&) {
          // Both lambdas hold the flag by value, because the container calls them after this
          // constructor's argument may be gone.
          return AsyncProvider<bool>("lockedForTest", [locked](Ref&, AsyncSink<bool> sink) { sink.data(locked); });
        })});
    container->notifier(strategyOverrideProvider(StrategyOverrideKey::ofId("s1"))).setOverride(strategy.value_or(strategyWithTrigger()));
    screen = std::make_unique<StrategyForgeScreen>(*container, "s1");
    screen->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
    screen->resize(1280, 720);
    screen->show();
    // Tab 0 is the builder and tab 1 the trigger functions.
    screen->selectTab(strategy ? 0 : 1);
    QCoreApplication::processEvents();
  }
  // The screen refers to the container, so it is destroyed first.
  ~TabFixture() {
    screen.reset();
    container.reset();
  }
  template <typename T = QWidget>
  T* child(const QString& name) {
    // Widgets replaced by a refresh can linger under the same name, hidden, until they are
    // deleted, so hidden ones are passed over. Names starting with "add" are returned hidden or
    // not. Only the widget's own flag counts: one whose parent is hidden still qualifies.
    for (T* w : screen->findChildren<T*>(name)) {
      if (!w->isHidden() || name.startsWith(QStringLiteral("add"))) return w;
    }
    return nullptr;
  }
  void setEditMode() {
    // Clicks the real switch, so a locked strategy or a disabled switch would stop it just as it
    // stops a user.
    child<ResponsiveSwitchRow>(QStringLiteral("triggerEditMode"))->switchBox()->click();
    QCoreApplication::processEvents();
  }
  QMessageBox* confirmation() { return screen->findChild<QMessageBox*>(QStringLiteral("editorConfirmation")); }
  // Picks out the saves of the trigger function list, so that a count is not upset by writes of
  // reasons or composites recorded in between.
  std::vector<std::string> triggerSaves() {
    std::vector<std::string> out;
    for (const auto& c : store->calls) {
      if (c == "updateStrategyByMarketByField s1 trigger_functions") out.push_back(c);
    }
    return out;
  }
  // Reads the engine's current list, not the stored strategy, so it shows changes before the store
  // has answered. It needs at least one function and gives the first in the list's order, which
  // can become another one after an addition.
  const TriggerFunction& live() { return screen->engine()->conditionParser().triggerFunctions().front(); }

  // Time moves only when a test advances it, which lets the rename delay be checked to the
  // millisecond.
  ManualEventLoop loop{DateTime::utc(2026, 12, 17, 16, 0)};
  SupabaseService gateway{loop};
  std::shared_ptr<testing::RecordingBuilderStore> store = std::make_shared<testing::RecordingBuilderStore>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<StrategyForgeScreen> screen;
};

// The widths sit on both sides of each limit: a tile from 160 up, compact from 80 to 159, and the
// bare switch at 79 and below.
TEST(ResponsiveSwitchRow, LaysOutByItsWidth) {
  struct Case {
    int width;
    SwitchRowLayout layout;
    bool titleShown;
    bool tooltip;
  };
  const Case cases[] = {{160, SwitchRowLayout::tile, true, false},
                        {159, SwitchRowLayout::compact, true, false},
                        {80, SwitchRowLayout::compact, true, false},
                        {79, SwitchRowLayout::bare, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    ResponsiveSwitchRow row;
    row.setTitle(QStringLiteral("Enable reason"));
    row.resize(c.width, 40);
    row.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(row.layoutClass(), c.layout);
    EXPECT_EQ(!row.findChild<QLabel*>(QStringLiteral("switchTitle"))->isHidden(), c.titleShown);
    // Compared in both directions: the title becomes the tooltip once its label is gone, and must
    // not be there as well while the label still shows it.
    EXPECT_EQ(row.toolTip() == QStringLiteral("Enable reason"), c.tooltip);
    // The switch itself has to fit within the row at every width tried, the bare one included.
    EXPECT_LE(row.switchBox()->geometry().right(), c.width);
  }
}

TEST(TriggerFunctionsTab, ALockedStrategyShowsEditModeOffAndNothingToEdit) {
  TabFixture f(true);
  auto* tab = f.screen->triggerFunctionsTab();
  ASSERT_NE(tab, nullptr);
  // The lock would stop the switch, so the flag is set on the engine directly. This shows that the
  // lock wins even when the engine says it is in edit mode. The screen hands out its engine as
  // const, hence the cast.
  const_cast<TradeController*>(f.screen->engine())->setEditMode(true);
  // Makes the tab read the engine's new flag before the checks.
  tab->refresh();
  auto* editMode = f.child<ResponsiveSwitchRow>(QStringLiteral("triggerEditMode"));
  EXPECT_FALSE(editMode->isChecked());
  EXPECT_FALSE(editMode->switchBox()->isEnabled());
  // Asked from the screen and not through a visible-only lookup: the button exists and is hidden.
  EXPECT_TRUE(f.screen->findChild<QPushButton*>(QStringLiteral("addTriggerFunction"))->isHidden());
  // The helper gives nullptr for a hidden widget as well as for a missing one, so either way of
  // taking the control away passes.
  EXPECT_EQ(f.child(QStringLiteral("deleteTriggerFunction")), nullptr);
  EXPECT_EQ(f.child(QStringLiteral("triggerName")), nullptr);
  // Read-only, the card still says what it does and what it targets.
  EXPECT_EQ(toStd(f.child<QLabel>(QStringLiteral("triggerTitle"))->text()), "Panic");
  EXPECT_EQ(toStd(f.child<QLabel>(QStringLiteral("triggerAction"))->text()), "Action: closeAllTrades");
  // No reason has the id r9, so the bare id is shown.
  EXPECT_EQ(toStd(f.child<QLabel>(QStringLiteral("triggerTarget"))->text()), "Target: r9");
  EXPECT_EQ(toStd(f.child<QLabel>(QStringLiteral("triggerReasonCount"))->text()), "1 condition");
}

TEST(TriggerFunctionsTab, TheAddDialogJudgesOnAddAndTheNewCardIsSavedWithTheList) {
  TabFixture f;
  f.setEditMode();
  auto* add = f.screen->findChild<QPushButton*>(QStringLiteral("addTriggerFunction"));
  ASSERT_FALSE(add->isHidden());
  add->click();
  // The dialog can be found as soon as the click returns, so it opens without blocking the caller.
  auto* dialog = f.screen->findChild<AddTriggerFunctionDialog*>(QStringLiteral("addTriggerFunctionDialog"));
  ASSERT_NE(dialog, nullptr);
  // Pressed with both fields empty. Both errors must appear together, the dialog must stay open
  // and nothing may be saved.
  dialog->findChild<QPushButton*>(QStringLiteral("confirmTriggerFunction"))->click();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(toStd(dialog->findChild<QLabel*>(QStringLiteral("nameError"))->text()), "Please enter a name");
  EXPECT_EQ(toStd(dialog->findChild<QLabel*>(QStringLiteral("typeError"))->text()), "Required");
  EXPECT_TRUE(f.triggerSaves().empty());
  QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("triggerFunctionName")), QStringLiteral("Alert 2"));
  auto* type = dialog->findChild<QComboBox*>(QStringLiteral("triggerFunctionType"));
  // Fixes the length of the type list, so adding an action type to it means changing this number
  // too.
  ASSERT_EQ(type->count(), 25);
  type->setCurrentIndex(type->findText(QStringLiteral("sendExternalAlert")));
  dialog->findChild<QPushButton*>(QStringLiteral("confirmTriggerFunction"))->click();
  QCoreApplication::processEvents();
  // The new function's id is the loop's time in milliseconds. The loop has not moved since the
  // click, so the test arrives at the same number.
  const std::string id = std::to_string(f.loop.now().millisecondsSinceEpoch());
  auto* card = f.child(QStringLiteral("triggerFunction.") + qs(id));
  ASSERT_NE(card, nullptr);
  // A new function has no reasons yet, so its card shows the placeholder.
  EXPECT_FALSE(card->findChild<QLabel*>(QStringLiteral("noTriggerConditions"))->isHidden());
  // The new function is written as part of the whole list, in a single save.
  EXPECT_EQ(f.triggerSaves().size(), 1u);
  EXPECT_EQ(toStd(f.screen->findChild<QLabel*>(QStringLiteral("forgeMessage"))->text()),
            "Trigger function \"Alert 2\" added successfully");
  // Listed at its name's place: "Alert 2" before "Panic".
  EXPECT_EQ(f.screen->engine()->conditionParser().triggerFunctions().front().id, id);
}

// Each key restarts the 500 ms wait. The keys fall at 0, 300, 600 and 900 ms, and the loop then
// stands at 1200, which is 300 after the last one. Another 199 makes 499 and still nothing is
// saved; one more makes 500, and the single save follows.
TEST(TriggerFunctionsTab, RenameIsAppliedOnce500MsAfterTheLastKey) {
  TabFixture f;
  f.setEditMode();
  auto* name = f.child<QLineEdit>(QStringLiteral("triggerName"));
  ASSERT_NE(name, nullptr);
  name->setFocus();
  for (const QString& key : {QStringLiteral(" "), QStringLiteral("N"), QStringLiteral("o"), QStringLiteral("w")}) {
    QTest::keyClicks(name, key);
    // Shorter than the delay, so no key's wait can run out before the next key restarts it.
    f.loop.advance(std::chrono::milliseconds(300));
  }
  EXPECT_TRUE(f.triggerSaves().empty());
  f.loop.advance(std::chrono::milliseconds(199));
  EXPECT_TRUE(f.triggerSaves().empty());
  f.loop.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(f.triggerSaves().size(), 1u);
  EXPECT_EQ(f.live().name, "Panic Now");
  // The save must not disturb the field: it is still the same widget and holds what was typed.
  EXPECT_EQ(name->text(), QStringLiteral("Panic Now"));
}

TEST(TriggerFunctionsTab, ARefusedReasonWriteIsPutBackAndTheRestoredListSaved) {
  TabFixture f;
  f.setEditMode();
  f.child<QPushButton>(QStringLiteral("addTriggerReason"))->click();
  // The reason is in the engine's list at once, before the store has answered either write. This
  // is why a refusal has to take it out again.
  EXPECT_EQ(f.live().reasons.size(), 2u);
  // The order matters below, as the answers are given in the order of the calls: first the list,
  // then the reason's own row.
  ASSERT_EQ(f.store->calls.size(), 2u);
  EXPECT_EQ(f.store->calls[0], "updateStrategyByMarketByField s1 trigger_functions");
  EXPECT_EQ(f.store->calls[1], "setReasonString s1 New Reason");
  // While the controller works the button says so.
  EXPECT_FALSE(f.child<QPushButton>(QStringLiteral("addTriggerReason"))->isEnabled());
  f.store->answer(true);   // the engine's own save
  f.store->answer(false);  // the reason row refused
  QCoreApplication::processEvents();
  // Back to the one reason the function started with.
  EXPECT_EQ(f.live().reasons.size(), 1u);
  // The first save had already stored the list with the new reason, so removing it in the engine
  // alone would leave the stored list wrong; a second save puts that right.
  EXPECT_EQ(f.triggerSaves().size(), 2u);  // the restored list
  // The prefix is 21 characters long, the trailing space included; the cause that follows it is
  // left open.
  EXPECT_EQ(f.screen->findChild<QLabel*>(QStringLiteral("forgeMessage"))->text().left(21),
            QStringLiteral("Error adding reason: "));
  // Answers the save of the restored list, the last write still pending, after which the button
  // must be usable again.
  f.store->answer(true);
  EXPECT_TRUE(f.child<QPushButton>(QStringLiteral("addTriggerReason"))->isEnabled());
}

TEST(TriggerFunctionsTab, ACompositeRowShowsItsIconPast100AndSwipesToDeleteAfterConfirming) {
  TabFixture f;
  auto* row = f.child<QFrame>(QStringLiteral("triggerComposite.c1"));
  ASSERT_NE(row, nullptr);
  auto* icon = row->findChild<QLabel*>(QStringLiteral("compositeStatus"));
  // The icon needs more than 100: hidden at exactly 100, shown at 101. The width is fixed so that
  // the layout cannot stretch the row.
  row->setFixedWidth(100);
  QCoreApplication::processEvents();
  EXPECT_TRUE(icon->isHidden());
  row->setFixedWidth(101);
  QCoreApplication::processEvents();
  EXPECT_FALSE(icon->isHidden());
  // Makes the swipe limit easy to reckon: 40 % of 300 is 120, so 110 below falls short and 130
  // goes past.
  row->setFixedWidth(300);
  QCoreApplication::processEvents();

  // Presses at x = 280 and moves left by the distance, so even a swipe of 200 ends inside the row,
  // at 80. The move event is built by hand so that it carries the left button as held, which is
  // what makes it a drag.
  auto swipe = [&](int distance) {
    const QPoint start(280, row->height() / 2);
    QTest::mousePress(row, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start - QPoint(distance, 0)), row->mapToGlobal(QPointF(start - QPoint(distance, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &move);
    QTest::mouseRelease(row, Qt::LeftButton, {}, start - QPoint(distance, 0));
  };
  // Outside edit mode a row does not swipe.
  swipe(200);
  EXPECT_EQ(f.confirmation(), nullptr);
  f.setEditMode();
  swipe(110);  // under 40 % of 300
  EXPECT_EQ(f.confirmation(), nullptr);
  swipe(130);
  ASSERT_NE(f.confirmation(), nullptr);
  // Answering no leaves the store untouched, and the same swipe must be able to ask again.
  f.confirmation()->findChild<QPushButton*>(QStringLiteral("confirmNo"))->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.store->calls.empty());
  swipe(130);
  ASSERT_NE(f.confirmation(), nullptr);
  f.confirmation()->findChild<QPushButton*>(QStringLiteral("confirmYes"))->click();
  ASSERT_EQ(f.store->calls.size(), 1u);
  EXPECT_EQ(f.store->calls[0], "deleteCompositeConditionString s1 c1");
  EXPECT_EQ(f.live().reasons.front().compositeConditions().size(), 1u);  // kept until stored
  f.store->answer(true);
  QCoreApplication::processEvents();
  // The composite leaves the engine's list only after the store agrees, unlike an added reason,
  // which is put in first and taken out on a refusal.
  EXPECT_TRUE(f.live().reasons.front().compositeConditions().empty());
  EXPECT_EQ(toStd(f.screen->findChild<QLabel*>(QStringLiteral("forgeMessage"))->text()),
            "Composite Condition deleted successfully");
}

}  // namespace trigger_functions_tab_test
}  // namespace zedevid

namespace zedevid {
namespace trigger_functions_tab_test {

// The first part checks the plain function: it gives the trimmed name, or nothing when the name is
// missing, blank or the same as the old one after trimming. The second part runs the dialog over
// the default fixture.
TEST(RenameStrategyDialog, RenamesToTheTrimmedNameOnlyWhenItChanged) {
  EXPECT_EQ(renamedStrategyName(std::string("  Trend  "), "Old"), "Trend");
  EXPECT_EQ(renamedStrategyName(std::string("Old"), "Old"), std::nullopt);
  // Compared after trimming, so spaces around the old name do not count as a change.
  EXPECT_EQ(renamedStrategyName(std::string(" Old "), "Old"), std::nullopt);
  EXPECT_EQ(renamedStrategyName(std::string("   "), "Old"), std::nullopt);
  EXPECT_EQ(renamedStrategyName(std::nullopt, "Old"), std::nullopt);

  TabFixture f;
  f.screen->findChild<QPushButton*>(QStringLiteral("renameStrategy"))->click();
  auto* dialog = f.screen->findChild<RenameStrategyDialog*>(QStringLiteral("renameStrategyDialog"));
  ASSERT_NE(dialog, nullptr);
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("strategyNameField"));
  EXPECT_EQ(toStd(field->text()), "Guarded");
  field->setText(QStringLiteral("   "));
  // A blank name is refused in the dialog itself: it stays open with an error and the store sees
  // no call.
  dialog->findChild<QPushButton*>(QStringLiteral("renameCreate"))->click();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(toStd(dialog->findChild<QLabel*>(QStringLiteral("strategyNameError"))->text()), "Please enter a name");
  EXPECT_TRUE(f.store->calls.empty());
  field->setText(QStringLiteral("  Guarded 2 "));
  dialog->findChild<QPushButton*>(QStringLiteral("renameCreate"))->click();
  ASSERT_EQ(f.store->calls.size(), 1u);
  // The record holds the field that was written and not its value, so the trimming is covered by
  // the plain checks above.
  EXPECT_EQ(f.store->calls[0], "updateStrategyByMarketByField s1 name");
}

// The button stays in its place and is only disabled, unlike the add button, which a lock hides.
TEST(RenameStrategyDialog, ALockedStrategyCannotBeRenamed) {
  TabFixture f(true);
  EXPECT_FALSE(f.screen->findChild<QPushButton*>(QStringLiteral("renameStrategy"))->isEnabled());
}

}  // namespace trigger_functions_tab_test
}  // namespace zedevid

namespace zedevid {
namespace trigger_functions_tab_test {

// Not a check: pictures of the tab and the canvas for a person to look at.
TEST(TriggerFunctionsTab, Screenshots) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (dir == nullptr) GTEST_SKIP() << "ZEDEVID_SCREENSHOT_DIR is not set";
  // The sheet and the palette belong to the application and so to every test in this process; they
  // are kept here and put back at the end.
  const QString before = qApp->styleSheet();
  const QPalette palette = qApp->palette();
  // The window's palette and sheet, as the program sets them before any screen exists.
  qApp->setPalette(widgetPalette(obsidianHybridStyle()));
  qApp->setStyleSheet(themeStyleSheet(obsidianHybridStyle()));
  TabFixture f;
  // Fills the window with the palette's background, which a grabbed widget would otherwise not
  // paint for itself.
  f.screen->setAutoFillBackground(true);
  // Three languages, three sizes and two edit states make 18 passes with two pictures each. With
  // one dialog picture for each language, that is 39 files.
  for (Language l : {Language::en, Language::fr, Language::ru}) {
    f.screen->applyContext(ScreenContext{l, &obsidianHybridStyle()});
    for (QSize size : {QSize(1280, 720), QSize(1440, 900), QSize(420, 720)}) {
      f.screen->resize(size);
      for (bool edit : {false, true}) {
        const_cast<TradeController*>(f.screen->engine())->setEditMode(edit);
        // Setting the flag does not by itself redraw the screen here; the notification makes it
        // follow.
        const_cast<TradeController*>(f.screen->engine())->notify();
        f.screen->selectTab(1);
        QCoreApplication::processEvents();
        // save returns false when the file cannot be written, for instance when the directory does
        // not exist, so that ends as a failed check and not as a missing picture.
        EXPECT_TRUE(f.screen->grab().save(QStringLiteral("%1/triggers_%2_%3_%4x%5.png")
                                              .arg(QString::fromUtf8(dir), qs(languageCode(l)),
                                                   edit ? QStringLiteral("edit") : QStringLiteral("view"))
                                              .arg(size.width())
                                              .arg(size.height())));
        f.screen->selectTab(0);
        f.screen->builderPanel()->setCanvasMode(true);
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.screen->grab().save(QStringLiteral("%1/canvas_%2_%3_%4x%5.png")
                                              .arg(QString::fromUtf8(dir), qs(languageCode(l)),
                                                   edit ? QStringLiteral("edit") : QStringLiteral("view"))
                                              .arg(size.width())
                                              .arg(size.height())));
        // Canvas mode is switched off again, so that each pass starts from the same builder state.
        f.screen->builderPanel()->setCanvasMode(false);
      }
    }
    f.screen->resize(1280, 720);
    f.screen->selectTab(1);
    // The last pass above left the edit mode on, which is what makes this button available.
    f.screen->findChild<QPushButton*>(QStringLiteral("addTriggerFunction"))->click();
    for (auto* dialog : f.screen->findChildren<AddTriggerFunctionDialog*>()) {
      // Dialogs rejected for an earlier language may still exist as children of the screen, so
      // only the open one is used.
      if (!dialog->isVisible()) continue;
      // Confirmed while empty, so that the picture includes the error texts; the dialog stays open
      // for the grab.
      dialog->findChild<QPushButton*>(QStringLiteral("confirmTriggerFunction"))->click();
      QCoreApplication::processEvents();
      EXPECT_TRUE(dialog->grab().save(QStringLiteral("%1/trigger_dialog_%2.png").arg(QString::fromUtf8(dir), qs(languageCode(l)))));
      dialog->reject();
    }
  }
  // Undone in the same test, so that those run after it see the look they would have had without
  // it.
  qApp->setStyleSheet(before);
  qApp->setPalette(palette);
}

}  // namespace trigger_functions_tab_test
}  // namespace zedevid

namespace zedevid {
namespace trigger_functions_tab_test {

// A reason card's composite row: a drag past 40 % of the row towards the start asks to delete the
// composite, towards the end to copy it into a close reason; a short drag does neither.
TEST(ReasonCardCompositeRow, DragsPastFortyPercentStandInForTheSwipes) {
  StrategyByMarket::Fields f;
  f.id = "s1";
  f.name = "Swipes";
  ReasonString::Fields r;
  r.id = "r1";
  r.reason = "Long entry";
  f.strategyReasonStringAndCompositeList.set(ReasonString(r), {coin("c1", "Coin flip")});
  // Giving a strategy opens the builder tab, where the reason cards are.
  TabFixture t(false, StrategyByMarket(f));
  t.screen->findChild<QPushButton*>(QStringLiteral("editModeChip"))->click();
  QCoreApplication::processEvents();
  // Rows replaced by a refresh linger hidden until deleted: the shown one is the row.
  auto shownTile = [&]() -> QPushButton* {
    for (auto* b : t.screen->findChildren<QPushButton*>(QStringLiteral("compositeCard_0_0"))) {
      // A replaced tile may be hidden through its row and not by its own flag, so the parent is
      // checked as well.
      if (!b->isHidden() && !b->parentWidget()->isHidden()) return b;
    }
    return nullptr;
  };
  // Takes +1 for the end and -1 for the start and drags by the full row width, well past the
  // limit. The points can lie outside the tile; that does no harm, because the events are sent
  // straight to it.
  auto drag = [&](int towards) {
    auto* tile = shownTile();
    EXPECT_NE(tile, nullptr);
    if (!tile) return;
    const int rowWidth = tile->parentWidget()->width();
    const QPoint start(tile->width() / 2, tile->height() / 2);
    const QPoint end = start + QPoint(towards * rowWidth, 0);
    QTest::mousePress(tile, Qt::LeftButton, {}, start);
    // Four moves at a quarter, a half, three quarters and the whole distance, like a hand's drag
    // and not a single jump.
    for (int step = 1; step <= 4; ++step) {
      const QPointF at = QPointF(start) + QPointF((end - start) * step / 4);
      QMouseEvent move(QEvent::MouseMove, at, tile->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(tile, &move);
    }
    QTest::mouseRelease(tile, Qt::LeftButton, {}, end);
    QCoreApplication::processEvents();
  };
  auto box = [&]() -> QMessageBox* {
    // Boxes already answered may still exist as children of the screen, so only a visible one
    // counts as the open question.
    for (auto* b : t.screen->findChildren<QMessageBox*>(QStringLiteral("editorConfirmation"))) {
      if (b->isVisible()) return b;
    }
    return nullptr;
  };
  ASSERT_NE(shownTile(), nullptr);
  const int width = shownTile()->parentWidget()->width();
  ASSERT_GT(width, 0);
  // Starts 5 pixels inside the tile's right edge and moves left by a share of the row's width, not
  // the tile's. In a row 400 wide the limit is 160: a share of 0.3 moves 120 and does nothing, 0.5
  // moves 200 and asks.
  auto partial = [&](double share) {
    auto* tile = shownTile();
    const QPoint start(tile->width() - 5, tile->height() / 2);
    const QPoint end = start - QPoint(static_cast<int>(width * share), 0);
    QTest::mousePress(tile, Qt::LeftButton, {}, start);
    const QPointF mid = QPointF(end);
    QMouseEvent move(QEvent::MouseMove, mid, tile->mapToGlobal(mid), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &move);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, end);
    QCoreApplication::processEvents();
  };
  // Under 40 %: no swipe, and no click either (the composite dialog would block here).
  partial(0.3);
  EXPECT_EQ(box(), nullptr);
  partial(0.5);
  ASSERT_NE(box(), nullptr);
  // Both directions open a box of the same name, so the text is what tells the delete question
  // from the copy.
  EXPECT_TRUE(box()->text().contains(QStringLiteral("delete"), Qt::CaseInsensitive)) << toStd(box()->text());
  box()->findChild<QPushButton*>(QStringLiteral("confirmYes"))->click();
  // The last call is taken, so this does not depend on what was recorded before the drag.
  EXPECT_EQ(t.store->calls.back(), "deleteCompositeConditionString s1 c1");
  t.store->answer(false);  // refused: the composite comes back
  QCoreApplication::processEvents();
  // Deletes at once whatever is waiting for it, such as replaced rows and answered boxes, so the
  // next drag works on the current row.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Runs on the composite that the refused delete brought back; without it there would be no tile
  // to drag.
  drag(1);
  ASSERT_NE(box(), nullptr);
  box()->findChild<QPushButton*>(QStringLiteral("confirmYes"))->click();
  // A prefix check: the call must name the strategy and the composite, and whatever follows is
  // left open.
  EXPECT_EQ(t.store->calls.back().rfind("setACloseStrategy s1 c1", 0), 0u) << t.store->calls.back();
}

}  // namespace trigger_functions_tab_test
}  // namespace zedevid
