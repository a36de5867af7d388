#pragma once

// The chat input's video import dialog: a link is checked, its transcript fetched through the
// window's import controller, and the prompt built from it replaces the chat input's text. A
// failure keeps the dialog open with the link; a dialog closed while the import ran takes nothing.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/core/widgets/screen.h"
#include "domain/core/subscription.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zedevid {

class ModalOverlay;
class YoutubeImportController;

struct YoutubeImportDialogDeps {
  std::shared_ptr<YoutubeImportController> controller;
  // Replaces the chat input's text.
  std::function<void(const std::string& prompt)> setPrompt;
  // A floating message on the success colour.
  std::function<void(const std::string& text)> notify;
  std::function<void()> close;
};

class YoutubeImportDialog : public QWidget {
 public:
  YoutubeImportDialog(YoutubeImportDialogDeps deps, const ScreenContext& context, QWidget* parent);

  // Checks the link and, when it passes, imports the trimmed link.
  void submit();
  // The dialog left the screen: an answer still to come changes nothing.
  void markClosed() { closed_ = true; }
  bool closed() const { return closed_; }
  const YoutubeImportDialogDeps& deps() const { return deps_; }
  Language language() const { return context_.language; }
  void showFailure(const std::string& text);

 private:
  void render();

  YoutubeImportDialogDeps deps_;
  ScreenContext context_;
  Subscription changes_;
  bool closed_ = false;
  std::string linkError_;
  std::string failure_;
  QLabel* title_;
  QLabel* intro_;
  QLineEdit* link_;
  QLabel* linkErrorLabel_;
  QWidget* progress_;
  QLabel* progressText_;
  QLabel* failureLabel_;
  QPushButton* cancel_;
  QPushButton* import_;
};

// Runs the import of `link` and shows its outcome on `dialog`: the prompt into the chat input, the
// dialog closed and the success message; or the error, the dialog left open.
void showYoutubeImportSubmitAction(YoutubeImportDialog* dialog, YoutubeImportController& controller,
                                   const std::string& link);

ModalOverlay* showYoutubeImportDialog(QWidget* host, const ScreenContext& context, YoutubeImportDialogDeps deps);

}  // namespace zedevid
