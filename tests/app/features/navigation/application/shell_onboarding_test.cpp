// The onboarding hooks the home shell relies on: which branch the shell follows as the main tour
// steps on, the once-only tour prompts on the loop's clock, the release notes' pending flag, and
// the first-frame order (release notes, then the main tour prompt).

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/core/state/core_providers.h"
#include "app/features/guided_tour/application/guided_tour_controller.h"
#include "app/features/guided_tour/application/tour_card_placement.h"
#include "app/features/strategies/application/tour_strategy_choice.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/navigation/application/shell_onboarding.h"
#include "app/features/whats_new/application/whats_new_controller.h"
#include "app/features/whats_new/data/whats_new_local_repository.h"
#include "domain/core/json.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// Drives the guided tours, the release notes and the strategy choice without a window: the
// controllers get hooks that record what they were asked to do, and a loop whose clock the tests
// move by hand. A Fixture builds a ProviderContainer over that loop and a preferences file in the
// temp folder; tests call the controllers, advance the clock, then compare the recorded lists and
// the state read back through the container. Advancing to one millisecond before a delay and then
// one more pins it from both sides. The branch to follow and the card's place are plain functions,
// checked from tables of inputs and results.
GuidedTourState mainTourAt(int index) {
  GuidedTourState state;
  state.isActive = true;
  state.type = GuidedTourType::mainNavigation;
  state.currentStepIndex = index;
  state.steps = mainNavigationTourSteps();
  return state;
}

TEST(ShellOnboarding, TheShellFollowsTheMainTourToTheBranchEachStepNames) {
  const auto steps = mainNavigationTourSteps();
  // Asserted rather than expected, because steps[5] and steps[7] are indexed below and a shorter
  // list would be read past its end. Eight steps also make index 8 the first one outside, which
  // `outside` relies on.
  ASSERT_EQ(steps.size(), 8u);
  EXPECT_EQ(steps[5].targetId, "nav_connect_broker");
  EXPECT_EQ(steps[5].branchIndex, std::nullopt);
  EXPECT_EQ(steps[7].targetId, "nav_settings");
  // A step's position is not its branch number: step 7 leads to branch 5, so the branch has to be
  // read from the step and cannot be worked out from the index.
  EXPECT_EQ(steps[7].branchIndex, 5);

  GuidedTourState inactive = mainTourAt(2);
  // Still on step 2, whose branch 2 differs from the branch 5 shown in its row, so the missing
  // answer there can come only from the tour being inactive.
  inactive.isActive = false;
  // Active, but one past the last step: currentStep() has to answer with nothing instead of
  // indexing the list.
  GuidedTourState outside = mainTourAt(8);
  struct Case {
    const char* what;
    // Absent when the shell has not seen a tour state before; it is passed on as a null pointer.
    std::optional<GuidedTourState> previous;
    GuidedTourState next;
    std::optional<int> shown;
    // Absent means the shell stays on the branch it shows.
    std::optional<int> expected;
  };
  // A branch comes back when the step changed, the new step names a branch and that branch is not
  // on screen. From step 1 to 2 with branch 1 shown the answer is 2; step 2 seen twice with branch
  // 0 shown gives nothing, so a user who wandered off during a step is not pulled back.
  const Case cases[] = {
      {"first state seen, on another branch", std::nullopt, mainTourAt(0), 3, 0},
      {"step moved to the backtester", mainTourAt(1), mainTourAt(2), 1, 2},
      {"step moved to settings", mainTourAt(6), mainTourAt(7), 4, 5},
      {"same step again", mainTourAt(2), mainTourAt(2), 0, std::nullopt},
      {"the broker button's step", mainTourAt(4), mainTourAt(5), 4, std::nullopt},
      {"the release notes' step", mainTourAt(5), mainTourAt(6), 4, std::nullopt},
      {"the branch already shown", mainTourAt(0), mainTourAt(1), 1, std::nullopt},
      {"the tour ended", mainTourAt(7), inactive, 5, std::nullopt},
      {"index outside the steps", mainTourAt(7), outside, 5, std::nullopt},
      {"no branch shown yet", std::nullopt, mainTourAt(3), std::nullopt, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tourBranchToFollow(c.previous ? &*c.previous : nullptr, c.next, c.shown), c.expected) << c.what;
  }
  EXPECT_FALSE(outside.currentStep().has_value());

  EXPECT_TRUE(mainTourRuns(mainTourAt(0)));
  EXPECT_FALSE(mainTourRuns(inactive));
  GuidedTourState strategy = mainTourAt(0);
  // The state stays active and keeps the main tour's steps, so the type alone decides the answer.
  strategy.type = GuidedTourType::strategyCreation;
  EXPECT_FALSE(mainTourRuns(strategy)) << "only the main tour holds the sidebar open";
}

// The hooks capture `this` and the container holds the address of `loop`, so the fixture has to
// stay where it was built for as long as the container lives.
struct Fixture {
  // The process id keeps parallel test processes apart. Fixtures of one process share the folder,
  // and each removes it at its end, so two must not live at the same time.
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("zedevid-onboarding-" + std::to_string(::getpid()));
  ManualEventLoop loop;
  std::shared_ptr<Preferences> preferences;
  std::unique_ptr<ProviderContainer> container;
  // Questions, editor entries and named events in the order they happened.
  std::vector<std::string> calls;
  // The full metadata of each recorded event, including the step moves that `calls` leaves out.
  std::vector<Json> events;
  // The answer the next tour prompt gets; absent leaves it open.
  std::optional<bool> answer;
  // The reply to a question left open, filled when `answer` is absent. Calling it plays the user's
  // answer.
  std::function<void(bool)> pendingAnswer;

  // `hookedTours` gives the tours the fixture's prompt, editor and analytics; `notes` gives the
  // release notes' controller what it works with. Without them the controllers have nothing.
  explicit Fixture(bool hookedTours = false, std::function<WhatsNewController::Dependencies(Fixture&)> notes = {}) {
    std::filesystem::create_directories(folder);
    preferences = std::make_shared<Preferences>(folder / "preferences.json");
    std::vector<Override> overrides{preferencesProvider.overrideWithValue(preferences)};
    if (hookedTours) {
      overrides.push_back(guidedTourControllerProvider.overrideWith(
          [this] { return std::make_unique<GuidedTourController>(tourHooks()); }));
    }
    if (notes) {
      overrides.push_back(whatsNewControllerProvider.overrideWith(
          [this, notes] { return std::make_unique<WhatsNewController>(notes(*this)); }));
    }
    // Built last, when the preferences and the overrides are ready. It gets the fixture's loop, so
    // the controllers' delays pass only as a test advances it.
    container = std::make_unique<ProviderContainer>(std::move(overrides), nullptr, &loop);
  }
  ~Fixture() {
    // Reset by hand because `calls`, `events` and the answers are declared after the container and
    // would otherwise be destroyed before it, while the hooks still point at them. The folder goes
    // after that, when the controllers are done with their preferences.
    container.reset();
    std::filesystem::remove_all(folder);
  }
  GuidedTourController& tours() { return container->notifier(guidedTourControllerProvider); }
  WhatsNewController& whatsNew() { return container->notifier(whatsNewControllerProvider); }
  GuidedTourController::Hooks tourHooks() {
    GuidedTourController::Hooks hooks;
    hooks.askToStart = [this](GuidedTourType type, std::function<void(bool)> reply) {
      calls.push_back(type == GuidedTourType::mainNavigation ? "ask main" : "ask strategy");
      // Read at the moment of the question, so a test can set or change `answer` after the fixture
      // is built. Replying inside the hook means the whole exchange is over when advance()
      // returns.
      if (answer) {
        reply(*answer);
      } else {
        pendingAnswer = std::move(reply);
      }
    };
    hooks.enterForgeAndStartTour = [this](std::function<void()> done) {
      calls.push_back("enter forge");
      // Reports the editor as entered but starts no tour, so "enter forge" is followed by no start
      // event in the lists the tests compare.
      done();
    };
    hooks.recordEvent = [this](const Json& metadata) {
      events.push_back(metadata);
      // Moves between steps carry no "event" key. They reach `events` only, which keeps the
      // `calls` lists unchanged by nextStep() and previousStep().
      if (metadata.contains("event")) calls.push_back("event " + metadata["event"].get<std::string>());
    };
    return hooks;
  }
};

TEST(GuidedTourController, StartingTheMainTourActivatesItsFirstStep) {
  Fixture f(true);
  EXPECT_FALSE(f.container->read(guidedTourControllerProvider).isActive);
  f.tours().startMainTour();
  const GuidedTourState& state = f.container->read(guidedTourControllerProvider);
  EXPECT_TRUE(mainTourRuns(state));
  ASSERT_TRUE(state.currentStep());
  EXPECT_EQ(state.currentStep()->targetId, "nav_dashboard");
  EXPECT_EQ(state.currentStep()->branchIndex, 0);
  EXPECT_EQ(f.calls, std::vector<std::string>{"event guided_tour_main_started"});
}

TEST(GuidedTourController, TheStrategyTourWalksTheEditorAndIsMarkedSeenAtItsEnd) {
  const auto steps = strategyCreationTourSteps();
  struct Row {
    const char* target;
    // The editor tab the step belongs to; absent where the step names none, as for the two buttons
    // at the end.
    std::optional<int> tab;
  } rows[] = {{"forge_tab_properties", 2},      {"forge_strategy_name_field", 2}, {"forge_resolutions_section", 2},
              {"forge_indicators_section", 2},  {"forge_tab_triggers", 0},        {"forge_condition_builder", 0},
              {"forge_condition_builder", 0},   {"forge_condition_builder", 0},   {"forge_tab_functions", 1},
              {"forge_btn_copilot", std::nullopt}, {"forge_btn_backtest", std::nullopt}};
  // The loop indexes `rows` by the length of `steps`, so the sizes have to agree before it starts.
  ASSERT_EQ(steps.size(), std::size(rows));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].targetId, rows[i].target) << i;
    EXPECT_EQ(steps[i].forgeTabIndex, rows[i].tab) << i;
    EXPECT_FALSE(steps[i].branchIndex) << i;
    // The whole "or" is negated, so a single empty string among the three fails the step.
    EXPECT_FALSE(steps[i].title.fr.empty() || steps[i].title.ru.empty() || steps[i].description.ru.empty()) << i;
  }
  EXPECT_EQ(steps[0].spotlightInsets, (SpotlightInsets{10, 6, 10, 6}));
  EXPECT_EQ(steps[5].cornerRadius, 14);
  EXPECT_EQ(steps[2].title.en, "Candle Duration (Timeframe)");
  // The two tours keep to their own kind of destination: editor steps name no branch, as checked
  // in the loop above, and main steps name no editor tab.
  for (const auto& step : mainNavigationTourSteps()) EXPECT_FALSE(step.forgeTabIndex) << step.targetId;

  Fixture f(true);
  // Out-of-range starts are kept inside the list.
  f.tours().startStrategyTour(20);
  // Eleven steps have the indexes 0 to 10, so a start at 20 lands on 10 and the start at -3 below
  // lands on 0.
  EXPECT_EQ(f.container->read(guidedTourControllerProvider).currentStepIndex, 10);
  // Starting while the tour already runs restarts it, which is why the start event appears twice
  // in the list further down.
  f.tours().startStrategyTour(-3);
  EXPECT_EQ(f.container->read(guidedTourControllerProvider).currentStepIndex, 0);
  f.tours().previousStep();
  EXPECT_EQ(f.container->read(guidedTourControllerProvider).currentStepIndex, 0) << "nothing before the first step";
  std::vector<std::string> walked;
  // Ten calls move from index 0 to 10 and the eleventh, made on the last step, ends the tour. Each
  // target is noted before the move, so `walked` holds all eleven.
  for (int i = 0; i < 11; ++i) {
    const auto step = f.container->read(guidedTourControllerProvider).currentStep();
    ASSERT_TRUE(step) << i;
    walked.push_back(step->targetId);
    f.tours().nextStep();
  }
  EXPECT_EQ(walked.front(), "forge_tab_properties");
  EXPECT_EQ(walked.back(), "forge_btn_backtest");
  // Next on the last step completed it.
  EXPECT_FALSE(f.container->read(guidedTourControllerProvider).isActive);
  EXPECT_TRUE(f.tours().hasSeenStrategyTour());
  EXPECT_FALSE(f.tours().hasSeenMainTour());
  EXPECT_EQ(f.calls, (std::vector<std::string>{"event guided_tour_strategy_started", "event guided_tour_strategy_started",
                                               "event guided_tour_completed"}));
  // Nothing runs: every move is ignored.
  f.calls.clear();
  f.tours().nextStep();
  f.tours().previousStep();
  f.tours().skipTour();
  EXPECT_TRUE(f.calls.empty());

  f.tours().startMainTour();
  // To step 1 and back to 0, showing that previousStep() does move when there is a step before the
  // current one.
  f.tours().nextStep();
  f.tours().previousStep();
  EXPECT_EQ(f.container->read(guidedTourControllerProvider).currentStepIndex, 0);
  f.tours().skipTour();
  EXPECT_FALSE(f.container->read(guidedTourControllerProvider).isActive);
  EXPECT_TRUE(f.tours().hasSeenMainTour()) << "a skipped tour counts as seen";
  EXPECT_EQ(f.calls.back(), "event guided_tour_skipped");
}

TEST(GuidedTourController, APromptWaitsOnTheClockAndIsOfferedOnce) {
  Fixture f(true);
  bool mounted = true;
  int done = 0;
  // The question is answered with no inside the hook, so `done` has already been counted when the
  // clock stops.
  f.answer = false;
  f.tours().checkAndPromptMainTour([&] { return mounted; }, [&] { ++done; });
  // Stops one millisecond short of the delay; the single millisecond after it must bring the
  // question.
  f.loop.advance(kMainTourPromptDelay - milliseconds(1));
  EXPECT_TRUE(f.calls.empty()) << "nothing before 400 ms";
  f.loop.advance(milliseconds(1));
  EXPECT_EQ(f.calls, std::vector<std::string>{"ask main"});
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(f.tours().hasSeenMainTour()) << "\"not now\" marks the tour as seen";
  // Looks at the stored value as well as the controller's answer, since the choice has to be
  // written to the preferences and not just held in memory.
  EXPECT_EQ(f.preferences->store().getBool(kSeenMainTourKey), true);

  // Seen: no second prompt, and the caller still hears that it ended.
  f.tours().checkAndPromptMainTour([&] { return mounted; }, [&] { ++done; });
  f.loop.advance(seconds(1));
  EXPECT_EQ(f.calls.size(), 1u);
  // The callback marks the end of a request, not a question shown: two requests and one question
  // give 2.
  EXPECT_EQ(done, 2);

  // The strategy tour: 350 ms, and yes enters the editor to start it.
  f.answer = true;
  f.tours().checkAndPromptStrategyTour([&] { return mounted; });
  f.loop.advance(kStrategyTourPromptDelay);
  EXPECT_EQ(f.calls, (std::vector<std::string>{"ask main", "ask strategy", "enter forge"}));
  // Saying no at the prompt marks a tour as seen. Saying yes leaves that to the tour's own end,
  // which is not reached here because the fixture's hook starts nothing.
  EXPECT_FALSE(f.tours().hasSeenStrategyTour()) << "taking the tour is not declining it";
}

TEST(GuidedTourController, APromptGivesUpWhenTheScreenGoesOrATourRunsOrAnotherPromptIsOpen) {
  Fixture f(true);
  bool mounted = true;
  int done = 0;
  // The screen goes during the wait.
  f.tours().checkAndPromptMainTour([&] { return mounted; }, [&] { ++done; });
  // Captured by reference, so the controller sees the change only if it asks again once the delay
  // is over. A check made just at the call would still have found the screen there.
  mounted = false;
  f.loop.advance(seconds(1));
  EXPECT_TRUE(f.calls.empty());
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(f.tours().hasSeenMainTour()) << "a prompt never shown marks nothing";

  // A prompt left open blocks a second one; answering yes starts the tour.
  mounted = true;
  // `answer` is unset in this test, so the reply is parked in `pendingAnswer` and the question
  // stays open.
  f.tours().checkAndPromptMainTour([&] { return mounted; }, [&] { ++done; });
  f.loop.advance(kMainTourPromptDelay);
  ASSERT_TRUE(f.pendingAnswer);
  EXPECT_TRUE(f.tours().prompting());
  f.tours().checkAndPromptStrategyTour([&] { return mounted; }, [&] { ++done; });
  f.loop.advance(seconds(1));
  EXPECT_EQ(f.calls, std::vector<std::string>{"ask main"});
  // One for the screen that went and one for the blocked strategy request. The open question has
  // not ended yet and is counted only after its answer.
  EXPECT_EQ(done, 2);
  f.pendingAnswer(true);
  EXPECT_EQ(f.calls, (std::vector<std::string>{"ask main", "event guided_tour_main_started"}));
  EXPECT_EQ(done, 3);

  // While a tour runs nothing is offered.
  f.tours().checkAndPromptStrategyTour([&] { return mounted; }, [&] { ++done; });
  f.loop.advance(seconds(1));
  EXPECT_EQ(f.calls.size(), 2u);
  EXPECT_EQ(done, 4);
}

TEST(GuidedTourController, WithoutThePromptScreensNothingIsAskedOrMarked) {
  Fixture f;
  int done = 0;
  f.tours().checkAndPromptMainTour([] { return true; }, [&] { ++done; });
  f.loop.advance(seconds(1));
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(f.tours().hasSeenMainTour());
  // A request that cannot ask anything must not leave a timer behind either.
  EXPECT_EQ(f.loop.timerCount(), 0u);
}

TEST(ShellOnboarding, TheReleaseNotesComeBeforeTheMainTourPromptAfterTheFirstFrame) {
  for (const bool notesPending : {true, false}) {
    // Declared before the fixture because the hooks below write to it by reference; it has to
    // outlive the controllers.
    std::function<void()> closeDialog;
    std::vector<std::string> shown;
    Fixture f(true, [&](Fixture& fixture) {
      WhatsNewController::Dependencies deps;
      deps.local = std::make_shared<WhatsNewLocalRepository>(fixture.preferences.get());
      deps.showDialog = [&](bool forced, std::function<void()> closed) {
        fixture.calls.push_back(forced ? "notes forced" : "notes at start-up");
        // Kept instead of called, which leaves the dialog open until the test calls closeDialog().
        closeDialog = std::move(closed);
      };
      return deps;
    });
    // This version's notes were acknowledged, or nothing was.
    if (!notesPending) f.preferences->setString(WhatsNewLocalRepository::kLastSeenKey, "1.0.0");
    f.answer = false;
    bool ended = false;
    runFirstFramePrompts(f.whatsNew(), f.tours(), [] { return true; }, [&] { ended = true; });
    EXPECT_EQ(f.container->read(hasUnreadWhatsNewProvider), notesPending);
    if (notesPending) {
      EXPECT_EQ(f.calls, std::vector<std::string>{"notes at start-up"});
      f.loop.advance(seconds(1));
      EXPECT_EQ(f.calls.size(), 1u) << "the tour prompt waits for the dialog to close";
      // While the dialog shows, the start-up question answers no.
      bool again = true;
      f.whatsNew().checkShouldPrompt([&](bool prompt) { again = prompt; });
      EXPECT_FALSE(again);
      // The tour prompt's delay starts here, not at the first frame: the second that passed while
      // the dialog was open does not count, and the full delay is advanced below.
      closeDialog();
    }
    f.loop.advance(kMainTourPromptDelay);
    std::vector<std::string> expected{"ask main"};
    if (notesPending) expected.insert(expected.begin(), "notes at start-up");
    EXPECT_EQ(f.calls, expected) << notesPending;
    EXPECT_TRUE(ended);

    // The user's own opening is forced and works whether or not a note is unread.
    f.whatsNew().showWhatsNewDialog(true);
    EXPECT_EQ(f.calls.back(), "notes forced");
    EXPECT_TRUE(f.container->read(whatsNewControllerProvider).isModalShowing);
    // Clears both the unread flag and the showing state, even though the dialog's own close
    // callback is not called.
    f.whatsNew().acknowledge();
    EXPECT_FALSE(f.container->read(hasUnreadWhatsNewProvider));
    EXPECT_FALSE(f.container->read(whatsNewControllerProvider).isModalShowing);
  }
}

TEST(ShellOnboarding, AShellGoneBeforeTheFirstFrameAsksNothing) {
  Fixture f(true, [](Fixture& fixture) {
    WhatsNewController::Dependencies deps;
    deps.local = std::make_shared<WhatsNewLocalRepository>(fixture.preferences.get());
    // Closes itself at once, so if the notes were shown by mistake they would be recorded and the
    // chain would run on to the tour prompt, which would be recorded too.
    deps.showDialog = [&fixture](bool, std::function<void()> closed) {
      fixture.calls.push_back("notes");
      closed();
    };
    return deps;
  });
  bool ended = false;
  runFirstFramePrompts(f.whatsNew(), f.tours(), [] { return false; }, [&] { ended = true; });
  f.loop.advance(seconds(1));
  EXPECT_TRUE(f.calls.empty());
  // The caller hears of the end even when nothing was asked, so work waiting behind the prompts is
  // not held up.
  EXPECT_TRUE(ended);
}

TEST(TourCardPlacement, TheCardSitsBesideTheTargetInsideTheWindow) {
  struct Case {
    const char* what;
    double w, h;
    std::optional<TourRect> target;
    TourCardPlace expected;
  };
  const double cardHeight = 200;
  // Beside a sidebar row the card starts 20 right of it: 240 + 20 = 260. Below a target it starts
  // 16 under it, 240 + 16 = 256, and is centred in the window, (1280 - 380) / 2 = 450. Room below
  // includes a margin: 480 + 16 + 200 = 696 is still inside 720, yet that card goes above. In the
  // 600 wide window 260 + 380 = 640 does not fit beside the row, so the card goes below it.
  const Case cases[] = {
      {"a sidebar row, raised to 24 from the top", 1200, 800, TourRect{8, 100, 240, 140}, {260, 24, 380}},
      {"a sidebar row lower down", 1200, 800, TourRect{8, 400, 240, 440}, {260, 310, 380}},
      {"near the bottom: above, 96 from the bottom", 1200, 900, TourRect{400, 820, 500, 860}, {410, 900 - 96 - 200, 380}},
      {"mid window: below", 1280, 720, TourRect{500, 200, 700, 240}, {450, 256, 380}},
      {"mid window without room below: above", 1280, 720, TourRect{500, 300, 700, 480}, {450, 300 - 16 - 200, 380}},
      {"near the top: below", 1280, 720, TourRect{500, 40, 700, 80}, {450, 96, 380}},
      {"no target: centred", 1280, 720, std::nullopt, {450, 250, 380}},
      {"a narrow window keeps the card at 16 from its edges", 600, 800, TourRect{8, 100, 240, 140}, {110, 156, 380}},
      {"a wide field at the left edge: below it, not over it", 1280, 720, TourRect{188, 208, 1230, 232}, {450, 248, 380}},
      {"a very narrow window: 280 wide", 300, 700, std::nullopt, {10, 240, 280}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(placeTourCard(c.w, c.h, c.target, cardHeight), c.expected) << c.what;
  }
  EXPECT_EQ(tourCardWidth(600), 380);
  EXPECT_EQ(tourCardWidth(300), 280);
  // The insets grow the target outwards on each side: 100 - 10 = 90, 50 - 6 = 44, 200 + 10 = 210
  // and 80 + 6 = 86.
  EXPECT_EQ(spotlightOf({100, 50, 200, 80}, SpotlightInsets{10, 6, 10, 6}), (TourRect{90, 44, 210, 86}));
}

// The tour's strategy: the list at hand, else whatever the stream answers, however late; only an
// empty list makes the tour create its own, and a failed stream opens nothing.
TEST(TourStrategyChoice, TheStreamsAnswerIsAwaitedAndOnlyAnEmptyListCreates) {
  using Kind = TourStrategyChoice::Kind;
  struct Case {
    const char* what;
    Duration answerAfter;
    bool fails = false;
    bool empty = false;
    TourStrategyChoice expected;
  };
  const Case cases[] = {
      {"answers at 100 ms", milliseconds(100), false, false, {Kind::existing, "s7"}},
      {"answers after 5 s: still the user's own strategy", seconds(5), false, false, {Kind::existing, "s7"}},
      {"answers with no strategies", milliseconds(100), false, true, {Kind::createDefault, ""}},
      {"fails", milliseconds(100), true, false, {Kind::unavailable, ""}},
  };
  StrategyByMarket::Fields fields;
  fields.id = "s7";
  fields.name = "Mine";
  const StrategyByMarket mine(fields);
  for (const Case& c : cases) {
    // Declared before the container, which holds its address, so it is destroyed after it.
    ManualEventLoop loop(DateTime::utc(2026, 12, 19, 12));
    // Takes the sink handed to the stream's provider, so the test itself decides when the stream
    // answers and with what.
    std::optional<AsyncSink<StrategyList>> stream;
    ProviderContainer container(std::vector<Override>{
        eventLoopProvider.overrideWithValue(static_cast<EventLoop*>(&loop)),
        myStrategiesStreamProvider.overrideWith([&](Ref&, AsyncSink<StrategyList> sink) { stream.emplace(sink); })});
    const DateTime start = loop.now();
    std::optional<TourStrategyChoice> chosen;
    std::optional<DateTime> at;
    chooseTourStrategy(container, [&](TourStrategyChoice choice) {
      // Fails on a second decision, which a late answer or a second subscription could otherwise
      // cause unseen.
      EXPECT_FALSE(chosen) << c.what << ": once";
      chosen = choice;
      at = loop.now();
    });
    // Nothing else reads from this new container, so a sink here shows that choosing a strategy is
    // what started the stream.
    ASSERT_TRUE(stream) << c.what;
    loop.advance(c.answerAfter);
    EXPECT_FALSE(chosen) << c.what << ": nothing decided before the stream answers";
    if (c.fails) stream->error(std::make_exception_ptr(std::runtime_error("offline")));
    else stream->data(StrategyList{c.empty ? std::vector<StrategyByMarket>{} : std::vector<StrategyByMarket>{mine}});
    // Runs on past the answer to catch a second callback. The recorded time then shows that the
    // decision came with the answer and not somewhere in these two seconds.
    loop.advance(seconds(2));
    ASSERT_TRUE(chosen) << c.what;
    EXPECT_EQ(*chosen, c.expected) << c.what;
    EXPECT_EQ(*at, start.add(c.answerAfter)) << c.what;
  }
  // A list already there is taken at once, and so is a stream that already answered "empty".
  for (const bool empty : {false, true}) {
    ManualEventLoop loop(DateTime::utc(2026, 12, 19, 12));
    ProviderContainer container(std::vector<Override>{
        eventLoopProvider.overrideWithValue(static_cast<EventLoop*>(&loop)),
        myStrategiesStreamProvider.overrideWithValue(empty ? StrategyList{} : StrategyList{{mine}})});
    // Brings the list in before the choice is asked for. The decision must then come before
    // chooseTourStrategy() returns, as the clock is not advanced.
    container.read(activeStrategiesProvider);
    std::optional<TourStrategyChoice> chosen;
    chooseTourStrategy(container, [&](TourStrategyChoice choice) { chosen = choice; });
    ASSERT_TRUE(chosen) << empty;
    EXPECT_EQ(chosen->kind, empty ? Kind::createDefault : Kind::existing);
  }
}

TEST(GuidedTourController, TwoCallsInOneFrameShowOneQuestion) {
  Fixture f(true);
  bool mounted = true;
  int done = 0;
  // The editor's first frame and the hub's first frame ask in the same turn of the loop.
  f.tours().checkAndPromptStrategyTour([&] { return mounted; }, [&] { ++done; });
  f.tours().checkAndPromptStrategyTour([&] { return mounted; }, [&] { ++done; });
  // This 1 comes from the second call; the first is still waiting for its delay and ends with the
  // answer further down.
  EXPECT_EQ(done, 1) << "the second call ends at once";
  f.loop.advance(kStrategyTourPromptDelay - milliseconds(1));
  EXPECT_TRUE(f.calls.empty()) << "nothing before 350 ms";
  f.loop.advance(milliseconds(1));
  EXPECT_EQ(f.calls, std::vector<std::string>{"ask strategy"});
  // The screen went while the question was open: "Maybe Later" then marks nothing.
  mounted = false;
  ASSERT_TRUE(f.pendingAnswer);
  // A no counts as declining only while the screen that asked is still there. Otherwise the
  // request ends and the question may be asked again.
  f.pendingAnswer(false);
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(f.tours().hasSeenStrategyTour());
  EXPECT_FALSE(f.tours().prompting());
  // Asked again on a screen that stays: "Maybe Later" is remembered.
  mounted = true;
  f.tours().checkAndPromptStrategyTour([&] { return mounted; });
  f.loop.advance(kStrategyTourPromptDelay);
  ASSERT_EQ(f.calls.size(), 2u);
  f.pendingAnswer(false);
  EXPECT_EQ(f.preferences->store().getBool(kSeenStrategyTourKey), true);
}

TEST(GuidedTourController, EveryTourEventCarriesItsTourStepAndTarget) {
  Fixture f(true);
  f.tours().startMainTour();
  f.tours().nextStep();
  f.tours().nextStep();
  f.tours().previousStep();
  f.tours().previousStep();
  f.tours().previousStep();  // on the first step: nothing, no event
  // Index 10 is the last of the eleven steps, so a single nextStep() completes the tour.
  f.tours().startStrategyTour(10);
  f.tours().nextStep();  // the last step: completes
  // Starts and ends carry an "event" name, while moves carry the target of the step arrived at.
  // Seven calls that did something give seven entries; the previousStep() on the first step adds
  // none. The completed entry reports index 10, the step the tour ended on.
  const std::vector<Json> expected = {
      {{"event", "guided_tour_main_started"}, {"tour_type", "mainNavigation"}, {"step_index", 0}},
      {{"step_index", 1}, {"target_id", "nav_strategy_hub"}, {"tour_type", "mainNavigation"}},
      {{"step_index", 2}, {"target_id", "nav_backtester"}, {"tour_type", "mainNavigation"}},
      {{"step_index", 1}, {"target_id", "nav_strategy_hub"}, {"tour_type", "mainNavigation"}},
      {{"step_index", 0}, {"target_id", "nav_dashboard"}, {"tour_type", "mainNavigation"}},
      {{"event", "guided_tour_strategy_started"}, {"tour_type", "strategyCreation"}, {"step_index", 10}},
      {{"event", "guided_tour_completed"}, {"tour_type", "strategyCreation"}, {"step_index", 10}},
  };
  EXPECT_EQ(f.events, expected);
}

// The tours promise only what the program has: no tick data, no platform outside the brokers.
TEST(GuidedTourSteps, NoStepPromisesWhatTheProgramLacks) {
  for (const auto& steps : {mainNavigationTourSteps(), strategyCreationTourSteps()}) {
    for (const GuidedTourStep& step : steps) {
      for (const Language l : {Language::en, Language::fr, Language::ru}) {
        // The space keeps the end of a title and the start of a description from forming a listed
        // word together.
        const std::string text = std::string(step.title.in(l)) + " " + std::string(step.description.in(l));
        // find() is case-sensitive, hence "tick" and "Tick". It also matches inside longer words,
        // so a harmless word containing one of these would fail as well.
        for (const char* word : {"tick", "Tick", "тик", "MetaTrader"}) {
          EXPECT_EQ(text.find(word), std::string::npos) << step.targetId << " " << word;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zedevid
