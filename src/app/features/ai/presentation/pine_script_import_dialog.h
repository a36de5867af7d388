#pragma once

// The Pine Script import dialog: paste a script, see what the cleaning saves, which indicators were
// found and whether the local converter translates it; then put the conversion prompt into the chat
// input, or generate the strategy at once (locally when the converter can, else by sending the
// prompt through the chat).

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/core/widgets/screen.h"
#include "app/features/ai/application/pine_script_import.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zedevid {

class ModalOverlay;

struct PineScriptImportDeps {
  // Replaces the chat input's text.
  std::function<void(const std::string& prompt)> setPrompt;
  // The input area's send (which does nothing while busy).
  std::function<void()> send;
  // Saves a locally converted strategy as a new one.
  std::function<void(const StrategyByMarket& strategy, const std::string& text, const std::vector<std::string>& leftOut)>
      importLocal;
  // A floating message on the success colour.
  std::function<void(const std::string& text)> notify;
  std::function<void()> close;
};

class PineScriptImportDialog : public QWidget {
 public:
  PineScriptImportDialog(PineScriptImportDeps deps, const ScreenContext& context, QWidget* parent);

  const PineScriptImportController& controller() const { return controller_; }
  void apply(bool directSend);

 private:
  void render();

  PineScriptImportDeps deps_;
  ScreenContext context_;
  PineScriptImportController controller_;
  bool showError_ = false;
  QLabel* title_;
  QLabel* intro_;
  QPlainTextEdit* code_;
  QLabel* error_;
  QWidget* analysis_;
  QCheckBox* optimize_;
  QLabel* cleaned_;
  QLabel* fastPath_;
  QLabel* detected_;
  QPushButton* cancel_;
  QPushButton* insert_;
  QPushButton* generate_;
};

ModalOverlay* showPineScriptImportDialog(QWidget* host, const ScreenContext& context, PineScriptImportDeps deps);

}  // namespace zedevid
