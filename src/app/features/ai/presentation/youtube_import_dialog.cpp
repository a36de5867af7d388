/*
 * Builds the dialog's widgets once and then derives what they show from two error strings and the
 * controller's loading flag, through render(). A submit checks the link first and starts the
 * controller's import only when that passes. The answer comes back in a callback that ends either
 * in showFailure() or in handing over the prompt, closing and notifying. The dialog sits in a
 * modal overlay, and each way of closing it sets the closed flag, which makes a late answer
 * harmless.
 */
#include "app/features/ai/presentation/youtube_import_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/ai/application/youtube_import.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {

constexpr Tr kYoutubeTitle{"Import from YouTube", "Importer depuis YouTube", "Импорт из YouTube"};
constexpr Tr kYoutubeIntro{
    "Enter a YouTube video URL talking about a trading strategy. We will extract its transcript to help the AI "
    "generate the rules.",
    "Saisissez l'URL d'une vidéo YouTube traitant d'une stratégie de trading. Nous extrairons sa transcription pour "
    "aider l'IA à générer les règles.",
    "Введите ссылку на YouTube-видео о торговой стратегии. Мы извлечем расшифровку, чтобы помочь ИИ составить "
    "правила."};
constexpr Tr kYoutubeCancel{"Cancel", "Annuler", "Отмена"};
constexpr Tr kYoutubeImport{"Import", "Importer", "Импортировать"};
constexpr const char* kYoutubeHint = "https://www.youtube.com/watch?v=...";

}  // namespace

YoutubeImportDialog::YoutubeImportDialog(YoutubeImportDialogDeps deps, const ScreenContext& context, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), context_(context) {
  setObjectName(QStringLiteral("youtubeImportDialog"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  title_ = roleLabel(TextStyle::titleMedium, "youtubeTitle", this);
  intro_ = roleLabel(TextStyle::bodySmall, "youtubeIntro", this);
  intro_->setWordWrap(true);
  link_ = new QLineEdit(this);
  link_->setObjectName(QStringLiteral("youtubeLink"));
  // Hints only steer an input method such as an on-screen keyboard. Text that is typed or pasted
  // is not filtered by them, so submit() still has to check the link.
  link_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  linkErrorLabel_ = roleLabel(TextStyle::errorText, "youtubeLinkError", this);
  // Ring and text share one parent widget, so render() shows or hides both with a single call.
  progress_ = new QWidget(this);
  progress_->setObjectName(QStringLiteral("youtubeProgress"));
  auto* progressRow = new QHBoxLayout(progress_);
  progressRow->setContentsMargins(0, 4, 0, 4);
  // A still ring: an animated one would run a timer of its own.
  auto* ring = new QLabel(QStringLiteral("◌"), progress_);
  progressText_ = roleLabel(TextStyle::labelMuted, "youtubeProgressText", progress_);
  progressRow->addWidget(ring);
  progressRow->addWidget(progressText_, 1);
  failureLabel_ = roleLabel(TextStyle::errorText, "youtubeFailure", this);
  failureLabel_->setWordWrap(true);
  auto* buttons = new QHBoxLayout;
  cancel_ = new QPushButton(this);
  cancel_->setObjectName(QStringLiteral("youtubeCancel"));
  import_ = new QPushButton(this);
  import_->setObjectName(QStringLiteral("youtubeImport"));
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(import_);
  column->addWidget(title_);
  column->addWidget(intro_);
  column->addWidget(link_);
  column->addWidget(linkErrorLabel_);
  column->addWidget(progress_);
  column->addWidget(failureLabel_);
  column->addLayout(buttons);

  connect(link_, &QLineEdit::returnPressed, this, [this] { submit(); });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (deps_.controller && deps_.controller->isLoading()) return;
    // The flag is set before close runs, because closing may take the dialog away; nothing of the
    // dialog is touched afterwards.
    markClosed();
    if (deps_.close) deps_.close();
  });
  connect(import_, &QPushButton::clicked, this, [this] { submit(); });
  // The listener ignores the number it is given and draws again from the controller's current
  // state, so it doesn't matter which change woke it.
  if (deps_.controller) changes_ = deps_.controller->changes().listen([this](int) { render(); });
  render();
}

// Reached from both the Return key and the Import button. The loading test keeps a second import
// from starting while one runs.
void YoutubeImportDialog::submit() {
  if (!deps_.controller || deps_.controller->isLoading()) return;
  const std::string link = toStd(link_->text());
  const auto error = youtubeLinkError(link, context_.language);
  // No error is stored as an empty string, which render() takes as "hide the label". Drawing
  // before the early return shows a new error, and also removes the messages of an earlier attempt
  // when the link is now accepted.
  linkError_ = error.value_or(std::string());
  failure_.clear();
  render();
  if (error) return;
  showYoutubeImportSubmitAction(this, *deps_.controller, std::string(trim(link)));
}

void YoutubeImportDialog::showFailure(const std::string& text) {
  failure_ = text;
  render();
}

// Sets every changeable part on each call, so it can run at any time and in any order with the
// state changes.
void YoutubeImportDialog::render() {
  const Language l = context_.language;
  // The label parses its text as HTML because of the coloured mark, so the translated title is
  // escaped to keep its characters literal.
  title_->setText(QStringLiteral("<span style=\"color:#ef4444;\">▶</span> ") + qs(kYoutubeTitle.str(l)).toHtmlEscaped());
  title_->setTextFormat(Qt::RichText);
  intro_->setText(qs(kYoutubeIntro.str(l)));
  link_->setPlaceholderText(QString::fromLatin1(kYoutubeHint));
  linkErrorLabel_->setText(qs(linkError_));
  linkErrorLabel_->setVisible(!linkError_.empty());
  const bool loading = deps_.controller && deps_.controller->isLoading();
  progressText_->setText(qs(youtube_import_texts::kWorking.str(l)));
  progress_->setVisible(loading);
  failureLabel_->setText(qs(youtube_import_texts::kErrorPrefix.str(l) + failure_));
  // The prefix is written even when there is no failure, so visibility has to depend on failure_
  // itself and not on the label's text.
  failureLabel_->setVisible(!failure_.empty() && !loading);
  link_->setEnabled(!loading);
  cancel_->setEnabled(!loading);
  import_->setEnabled(!loading);
  cancel_->setText(qs(kYoutubeCancel.str(l)));
  import_->setText(qs(kYoutubeImport.str(l)));
}

void showYoutubeImportSubmitAction(YoutubeImportDialog* dialog, YoutubeImportController& controller,
                                   const std::string& link) {
  const Language language = dialog->language();
  // A QPointer turns null when the dialog is deleted, whereas the plain pointer would dangle if
  // the answer came after that.
  QPointer<YoutubeImportDialog> guard(dialog);
  controller.importTranscript(
      youtube_import_texts::kDefaultTitle.str(language),
      [language](const std::string& title, const std::string& transcript) {
        return youtubeImportPrompt(title, transcript, language);
      },
      link,
      [guard, language](YoutubeImportResult result) {
        // The null test covers a deleted dialog; closed() covers one that was dismissed but still
        // exists.
        if (!guard || guard->closed()) return;
        if (!result.prompt) return guard->showFailure(result.error);
        // What is needed after closing, taken before the dialog goes.
        const auto deps = guard->deps();
        // The prompt is in place before the dialog goes, and the message comes last, through the
        // copied callbacks.
        if (deps.setPrompt) deps.setPrompt(*result.prompt);
        guard->markClosed();
        if (deps.close) deps.close();
        if (deps.notify) deps.notify(youtube_import_texts::kImported.str(language));
      });
}

ModalOverlay* showYoutubeImportDialog(QWidget* host, const ScreenContext& context, YoutubeImportDialogDeps deps) {
  auto* overlay = new ModalOverlay(host, ModalOverlay::Placement::centredDialog, 520);
  overlay->setObjectName(QStringLiteral("youtubeImportLayer"));
  // Replaces any close callback the caller passed, so Cancel and a successful import both dismiss
  // this overlay.
  deps.close = [overlay] { overlay->dismiss(); };
  auto* dialog = new YoutubeImportDialog(std::move(deps), context, overlay->panel());
  QPointer<YoutubeImportDialog> guard(dialog);
  // The overlay can close without the Cancel button, so the flag is set from here too. The guard
  // allows for the dialog being gone by then.
  overlay->setOnClosed([guard] {
    if (guard) guard->markClosed();
  });
  overlay->content()->addWidget(dialog);
  overlay->open();
  return overlay;
}

}  // namespace zedevid
