#pragma once

// Puts a strategy in front of a chart: re-keys the chart's indicators to the strategy's ids and,
// when the strategy still needs indicators the chart lacks or has reasons reading indicators that
// are gone, asks whether to add them, delete those reasons, create a new strategy or close the
// strategy panels, then does it. Window thread only; every step after a wait checks that the
// screen is still shown.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/chart/domain/workspace_indicator_helper.h"
#include "domain/core/event_loop.h"
#include "domain/core/exceptions/result.h"

namespace zedevid {

namespace missing_indicator_texts {
inline constexpr Tr kTitle{"Missing Indicators Detected", "Indicateurs manquants détectés",
                           "Обнаружены отсутствующие индикаторы"};
inline constexpr Tr kAdd{"Add Indicators", "Ajouter des indicateurs", "Добавить индикаторы"};
inline constexpr Tr kDelete{"Delete Reasons", "Supprimer les motifs", "Удалить причины"};
inline constexpr Tr kCreateNew{"Create New Strategy", "Créer une nouvelle stratégie", "Создать новую стратегию"};
inline constexpr Tr kCancel{"Cancel", "Annuler", "Отмена"};
inline constexpr Tr kDeleted{"Missing indicator reasons deleted successfully",
                             "Motifs des indicateurs manquants supprimés avec succès",
                             "Причины отсутствия индикаторов успешно удалены"};
inline constexpr Tr kCreated{"New strategy created successfully!", "Nouvelle stratégie créée avec succès !",
                             "Новая стратегия успешно создана!"};
inline constexpr Tr kCreateFailed{"Failed to create new strategy. Please try again.",
                                  "Échec de la création de la nouvelle stratégie. Veuillez réessayer.",
                                  "Не удалось создать новую стратегию. Попробуйте снова."};
std::string added(Language language, std::size_t count);
std::string deleteFailed(Language language, const std::string& error);
// Relies-on with both flags, uses with the add flag only, broken reasons with the delete flag only.
std::string message(Language language, const std::string& names, bool canAdd, bool canDelete);
}  // namespace missing_indicator_texts

enum class MissingIndicatorsAnswer { cancel = 0, addIndicators = 1, deleteReasons = 2, createNewStrategy = 3 };

// What the dialog shows: the message and which of the two optional buttons it has.
struct MissingIndicatorsPrompt {
  std::string message;
  bool canAdd = false;
  bool canDelete = false;
};

// The blocking spinner's side of a task: the dialog calls `built` whenever it builds, the task's end
// calls `finish`. A dialog that first builds after the task ended is told to close itself.
class LoadingDialogGate {
 public:
  // Records how to close the dialog; true when the task has already finished.
  bool built(std::function<void()> close);
  void finish();
  bool finished() const { return finished_; }

 private:
  bool finished_ = false;
  std::function<void()> close_;
};

// The screen the prompt runs on.
class MissingIndicatorsScreen {
 public:
  virtual ~MissingIndicatorsScreen() = default;
  virtual bool isMounted() const = 0;
  virtual Language language() const = 0;
  // Modal; dismissing answers cancel.
  virtual void showMissingIndicatorsDialog(const MissingIndicatorsPrompt& prompt,
                                           std::function<void(MissingIndicatorsAnswer)> answer) = 0;
  virtual void showFloatingMessage(const std::string& text, bool success) = 0;
  // Opens the spinner without waiting for it; it reports its builds to `gate`.
  virtual void openLoadingDialog(std::shared_ptr<LoadingDialogGate> gate) = 0;
};

// The workspace the chart belongs to.
struct MissingIndicatorsWorkspace {
  // None while the workspace has no state yet.
  std::function<std::optional<std::vector<IndicatorSettings>>()> activeIndicators;
  std::function<void(std::vector<IndicatorSettings>)> updateIndicators;
  std::function<void()> hideStrategyPanels;
  std::function<std::optional<std::string>()> activeEpic;
  // Deletes one reason of the strategy (the store refuses while the strategy is locked).
  std::function<void(const std::string& strategyId, const std::string& reasonId, std::function<void(Result<Unit>)> done)>
      removeReason;
  // After the deletions: the market's active strategy and the strategy's stored logic are read again.
  std::function<void(const std::optional<std::string>& epic, const std::string& strategyId)> reloadStrategy;
  std::function<void(std::function<void()> done)> createNewStrategy;
};

class WorkspaceIndicatorPromptHandler {
 public:
  // `loop` gives the yield after re-keying and the clock of made-up ids; `done` runs when the
  // prompt and what it led to are over.
  static void checkAndPrompt(EventLoop& loop, std::shared_ptr<MissingIndicatorsScreen> screen,
                             MissingIndicatorsWorkspace workspace, std::optional<StrategyByMarket> strategy,
                             std::function<void()> done = {});

  // Runs `task` under the blocking spinner and answers its result; none, without running it, when
  // the screen is no longer shown.
  template <typename T>
  static void runWithLoadingDialog(const std::shared_ptr<MissingIndicatorsScreen>& screen,
                                   std::function<void(std::function<void(Result<T>)>)> task,
                                   std::function<void(std::optional<Result<T>>)> done) {
    if (!screen->isMounted()) {
      done(std::nullopt);
      return;
    }
    auto gate = std::make_shared<LoadingDialogGate>();
    screen->openLoadingDialog(gate);
    task([gate, done = std::move(done)](Result<T> result) {
      gate->finish();
      done(std::move(result));
    });
  }
};

// The workspace's creation of a new strategy (`create` answers whether it was made) under the
// blocking spinner, then its message; nothing when the screen went meanwhile. `done` runs at the end.
void createNewStrategyAction(const std::shared_ptr<MissingIndicatorsScreen>& screen,
                             std::function<void(std::function<void(bool)>)> create, std::function<void()> done = {});

}  // namespace zedevid
