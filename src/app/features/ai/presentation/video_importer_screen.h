#pragma once

// The strategy hub's video importer: the link field with the chosen AI and its key, the analyse
// button, pasted notes in a dialog, the failure bar with its follow-up (paste notes or the key
// dialog), recent tutorials, and the source and blueprint panels of the shown tutorial. It only
// reads the controller's state and calls it; the controller outlives the screen.

#include <functional>
#include <memory>

#include "app/core/widgets/screen.h"
#include "app/features/ai/application/ai_engine_choice.h"
#include "app/features/ai/application/video_import_controller.h"
#include "domain/core/broadcast.h"

class QBoxLayout;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zedevid {

class UserAiKeys;

struct VideoImporterDeps {
  std::shared_ptr<VideoImportController> controller;
  UserAiKeys* keys = nullptr;
  std::shared_ptr<SelectedAiEngine> engine;
  std::function<void(QWidget* host, const ScreenContext& context)> openKeyDialog;
};

class VideoImporterScreen : public Screen {
 public:
  explicit VideoImporterScreen(VideoImporterDeps deps, QWidget* parent = nullptr);
  ~VideoImporterScreen() override;
  void applyContext(const ScreenContext& context) override;

  // The pasted-notes dialog (modal; a tap outside closes it).
  void showManualTranscriptDialog();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum class BarAction { none, pasteNotes, aiSettings, configureKey };
  void render();
  void renderPanels();
  void fillModels();
  void analyze();
  void showBar(const std::string& text, BarAction action);
  void onState();

  VideoImporterDeps deps_;
  ScreenContext context_;
  std::optional<std::string> shownError_;
  BarAction barAction_ = BarAction::none;
  bool lastAnalyzing_ = false;
  Subscription subscription_;
  Subscription keySubscription_;

  QLabel* title_;
  QLabel* intro_;
  QLabel* chosenAi_;
  QComboBox* engine_;
  QPushButton* keyStatus_;
  QLabel* urlCaption_;
  QPushButton* pasteNotesLink_;
  QLineEdit* link_;
  QPushButton* clear_;
  QPushButton* paste_;
  QPushButton* analyze_;
  QBoxLayout* linkRow_;
  QFrame* bar_;
  QLabel* barText_;
  QPushButton* barAction_button_;
  QPushButton* barDismiss_;
  QFrame* recent_;
  QBoxLayout* panels_;
  QFrame* source_;
  QFrame* blueprint_;
};

}  // namespace zedevid
