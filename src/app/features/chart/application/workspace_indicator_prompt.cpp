/*
 * Takes one strategy through a chain of callbacks that share a single run object. The entry point
 * aligns the indicators first and then asks; the answer leads to an immediate change of the
 * workspace, or to a deletion or creation that ends later. Once the run exists, the branches end
 * in its finish, which passes the end on to the caller. Slow tasks go through the loading gate,
 * which works whether the dialog is built before or after the task ends.
 */
#include "app/features/chart/application/workspace_indicator_prompt.h"

#include <algorithm>
#include <utility>

#include "app/core/errors/exception_text.h"
#include "domain/core/enum_traits.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace missing_indicator_texts {

std::string added(Language language, std::size_t count) {
  const std::string n = std::to_string(count);
  switch (language) {
    case Language::fr:
      return n + " indicateur(s) manquant(s) ajouté(s) au graphique";
    case Language::ru:
      return "На график добавлено отсутствующих индикаторов: " + n;
    case Language::en:
      break;
  }
  return "Added " + n + " missing indicator(s) to chart";
}

std::string deleteFailed(Language language, const std::string& error) {
  switch (language) {
    case Language::fr:
      return "Échec de la suppression des motifs : " + error;
    case Language::ru:
      return "Не удалось удалить причины: " + error;
    case Language::en:
      break;
  }
  return "Failed to delete reasons: " + error;
}

// The names appear only in the two texts for canAdd; without canAdd the broken-reasons text is
// chosen whatever canDelete says. The caller therefore has to rule out the case where neither flag
// is set, as promptAsk does before it builds the prompt.
std::string message(Language language, const std::string& names, bool canAdd, bool canDelete) {
  const bool fr = language == Language::fr;
  const bool ru = language == Language::ru;
  if (canAdd && canDelete) {
    if (fr) {
      return "Cette stratégie repose sur des indicateurs absents du graphique (" + names +
             ").\n\nSouhaitez-vous ajouter les indicateurs manquants au graphique ou supprimer les raisons qui en "
             "dépendent ?";
    }
    if (ru) {
      return "Эта стратегия зависит от индикаторов, которых нет на графике (" + names +
             ").\n\nХотите добавить недостающие индикаторы на график или удалить условия, которые от них зависят?";
    }
    return "This strategy relies on indicators that are missing from the chart (" + names +
           ").\n\nDo you want to add the missing indicators to the chart, or delete the reasons that rely on them?";
  }
  if (canAdd) {
    if (fr) {
      return "Cette stratégie utilise des indicateurs qui ne sont pas actuellement sur le graphique (" + names +
             ").\n\nSouhaitez-vous les ajouter ?";
    }
    if (ru) return "Эта стратегия использует индикаторы, которых сейчас нет на графике (" + names + ").\n\nХотите добавить их?";
    return "This strategy uses indicators that are not currently on the chart (" + names + ").\n\nDo you want to add them?";
  }
  if (fr) {
    return "Cette stratégie contient des raisons orphelines liées à des indicateurs supprimés.\n\nSouhaitez-vous "
           "nettoyer (supprimer) ces raisons orphelines ?";
  }
  if (ru) {
    return "В этой стратегии есть поврежденные условия, связанные с удаленными индикаторами.\n\nХотите удалить эти "
           "потерянные условия?";
  }
  return "This strategy possesses some broken reasons linked to indicators that have been deleted.\n\nDo you want to "
         "clean up (delete) these orphaned reasons?";
}

}  // namespace missing_indicator_texts

// May be called again on a rebuild: the newest close replaces the former one. On true the dialog
// has to close itself, since finish has already run and will not call the function stored here.
bool LoadingDialogGate::built(std::function<void()> close) {
  close_ = std::move(close);
  return finished_;
}

void LoadingDialogGate::finish() {
  // Set before closing, so that a build happening during close() already sees the task as
  // finished.
  finished_ = true;
  if (close_) {
    // Moved out first, so close_ is empty while the function runs and a second finish closes
    // nothing.
    auto close = std::exchange(close_, nullptr);
    close();
  }
}

namespace {

constexpr std::string_view kPromptTag = "WorkspaceIndicatorPromptHandler";

// Everything one prompt needs across its waits. Each callback holds the shared pointer, so the run
// lives until the last of them is released. nextReason is the position in check.affectedReasons of
// the next reason to delete.
struct PromptRun {
  std::shared_ptr<MissingIndicatorsScreen> screen;
  MissingIndicatorsWorkspace workspace;
  StrategyByMarket strategy;
  MissingIndicatorsCheckResult check;
  std::function<void()> done;
  std::size_t nextReason = 0;
  void finish() {
    // Emptied before the call, so done runs at most once even if finish is reached again.
    if (auto d = std::exchange(done, nullptr)) d();
  }
};

// Starts from the aligned list, not from the one first read, because the update replaces the whole
// list and would otherwise undo the new ids.
void promptAddIndicators(const std::shared_ptr<PromptRun>& run) {
  auto list = run->check.alignedIndicators;
  for (const auto& missing : run->check.missingIndicators) {
    IndicatorSettings shown = missing;
    shown.isVisible = true;
    // Tested against the growing list, so two missing entries with the same id add one indicator.
    const bool held = std::any_of(list.begin(), list.end(), [&](const IndicatorSettings& s) { return s.id == shown.id; });
    if (!held) list.push_back(std::move(shown));
  }
  run->workspace.updateIndicators(std::move(list));
  if (run->screen->isMounted()) {
    run->screen->showFloatingMessage(
        missing_indicator_texts::added(run->screen->language(), run->check.missingIndicators.size()), true);
  }
}

// One reason at a time, each awaited; the first refusal stops the rest.
void promptDeleteNext(const std::shared_ptr<PromptRun>& run, std::function<void(Result<Unit>)> done) {
  if (run->nextReason >= run->check.affectedReasons.size()) {
    done(Result<Unit>::success(Unit{}));
    return;
  }
  // The position moves on before the call, because the answer may come inside removeReason and
  // start the next step at once. With two reasons it goes 0, 1, 2, and the third entry finds
  // nothing left and reports success. An empty list succeeds at once.
  const std::string reasonId = run->check.affectedReasons[run->nextReason++].id();
  // Tells a throw of removeReason itself from one raised by the callback it ran. It is shared
  // because the callback may outlive this call.
  auto answered = std::make_shared<bool>(false);
  try {
    run->workspace.removeReason(run->strategy.id(), reasonId, [run, done, answered](Result<Unit> result) {
      *answered = true;
      if (!result) {
        done(std::move(result));
        return;
      }
      promptDeleteNext(run, done);
    });
  } catch (...) {
    // After an answer, done may have run already or a later step may be under way, so the
    // exception goes on up instead of becoming a second result. Before an answer it becomes a
    // failure, which also covers an unset removeReason.
    if (*answered) throw;
    done(Result<Unit>::failure(AppExceptionPtr(std::make_shared<const UnknownException>(
        getExceptionString(std::current_exception(), Language::en)))));
  }
}

// Has three outcomes: a failure, a success, or no result at all when the screen was gone before
// the spinner opened. In the last case nothing is deleted or shown and only the run is finished.
void promptDeleteReasons(const std::shared_ptr<PromptRun>& run) {
  WorkspaceIndicatorPromptHandler::runWithLoadingDialog<Unit>(
      run->screen, [run](std::function<void(Result<Unit>)> done) { promptDeleteNext(run, std::move(done)); },
      [run](std::optional<Result<Unit>> result) {
        if (result && result->isFailure()) {
          AppLog::w("Failed deleting the reasons of missing indicators", kPromptTag);
          if (run->screen->isMounted()) {
            const Language language = run->screen->language();
            run->screen->showFloatingMessage(
                missing_indicator_texts::deleteFailed(language, getExceptionString(*result->error(), language)), false);
          }
        } else if (result) {
          // The reload does not depend on the screen, since the stored strategy has changed even
          // if the user left; only the message needs the screen. After a failure there is no
          // reload, though earlier reasons may already be deleted.
          if (run->workspace.reloadStrategy) {
            const auto epic = run->workspace.activeEpic ? run->workspace.activeEpic() : std::nullopt;
            run->workspace.reloadStrategy(epic, run->strategy.id());
          }
          if (run->screen->isMounted()) {
            run->screen->showFloatingMessage(std::string(missing_indicator_texts::kDeleted.in(run->screen->language())),
                                             true);
          }
        }
        run->finish();
      });
}

// Also the place where a run ends silently: nothing missing and no affected reason, or a screen
// that went during the wait before it.
void promptAsk(const std::shared_ptr<PromptRun>& run) {
  const auto& check = run->check;
  if ((check.missingIndicators.empty() && check.affectedReasons.empty()) || !run->screen->isMounted()) {
    run->finish();
    return;
  }
  std::string names;
  for (const auto& missing : check.missingIndicators) {
    if (!names.empty()) names += ", ";
    names += enumName(missing.indicatorName);
  }
  MissingIndicatorsPrompt prompt;
  prompt.canAdd = !names.empty();
  prompt.canDelete = !check.affectedReasons.empty();
  prompt.message = missing_indicator_texts::message(run->screen->language(), names, prompt.canAdd, prompt.canDelete);
  // Copied out so that the callback, which may run long after this function has returned, keeps
  // its own flags.
  const bool canAdd = prompt.canAdd;
  const bool canDelete = prompt.canDelete;
  run->screen->showMissingIndicatorsDialog(prompt, [run, canAdd, canDelete](MissingIndicatorsAnswer answer) {
    if (!run->screen->isMounted()) {
      run->finish();
      return;
    }
    switch (answer) {
      case MissingIndicatorsAnswer::cancel:
        run->workspace.hideStrategyPanels();
        break;
      case MissingIndicatorsAnswer::addIndicators:
        // An answer whose button was not offered changes nothing and just ends the run.
        if (canAdd) promptAddIndicators(run);
        break;
      case MissingIndicatorsAnswer::deleteReasons:
        if (canDelete) {
          promptDeleteReasons(run);
          // Leaves without finishing: the callback of the deletion finishes the run once the
          // spinner has closed.
          return;
        }
        break;
      case MissingIndicatorsAnswer::createNewStrategy:
        if (run->workspace.createNewStrategy) {
          // The run ends when the creation reports back; if the workspace offers no creation,
          // control falls to the common finish below.
          run->workspace.createNewStrategy([run] { run->finish(); });
          return;
        }
        break;
    }
    run->finish();
  });
}

}  // namespace

void WorkspaceIndicatorPromptHandler::checkAndPrompt(EventLoop& loop, std::shared_ptr<MissingIndicatorsScreen> screen,
                                                     MissingIndicatorsWorkspace workspace,
                                                     std::optional<StrategyByMarket> strategy, std::function<void()> done) {
  // Refers to the parameter done, so it is usable only until done is moved into the run below.
  const auto stop = [&done] {
    if (done) done();
  };
  if (!strategy) return stop();
  // Read before the workspace is moved into the run. An unset function and a workspace without
  // state are treated alike: no question, just done.
  auto indicators = workspace.activeIndicators ? workspace.activeIndicators() : std::nullopt;
  if (!indicators) return stop();
  auto run = std::make_shared<PromptRun>(PromptRun{std::move(screen), std::move(workspace), std::move(*strategy), {},
                                                   std::move(done)});
  run->check = WorkspaceIndicatorHelper::checkMissingIndicators(*indicators, run->strategy,
                                                                loop.now().microsecondsSinceEpoch());
  if (!run->check.wasRealigned) {
    promptAsk(run);
    return;
  }
  // The new ids are stored first and the question waits for a later turn of the loop; the screen
  // may go in between, which promptAsk tests again. Without realignment the question is asked
  // inside this call.
  run->workspace.updateIndicators(run->check.alignedIndicators);
  loop.schedule(Duration::zero(), [run] { promptAsk(run); });
}

void createNewStrategyAction(const std::shared_ptr<MissingIndicatorsScreen>& screen,
                             std::function<void(std::function<void(bool)>)> create, std::function<void()> done) {
  WorkspaceIndicatorPromptHandler::runWithLoadingDialog<bool>(
      screen,
      [create = std::move(create)](std::function<void(Result<bool>)> finished) {
        // A refusal travels as a successful result holding false, so the test below for a result
        // passes and the value picks the message.
        create([finished = std::move(finished)](bool made) { finished(Result<bool>::success(made)); });
      },
      [screen, done = std::move(done)](std::optional<Result<bool>> result) {
        // Two tests in order: whether the task ran at all, then whether its result is a success
        // and has a value to read.
        if (result && *result && screen->isMounted()) {
          const bool made = result->value();
          const Tr& text = made ? missing_indicator_texts::kCreated : missing_indicator_texts::kCreateFailed;
          screen->showFloatingMessage(std::string(text.in(screen->language())), made);
        }
        if (done) done();
      });
}

}  // namespace zedevid
