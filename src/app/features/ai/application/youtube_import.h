#pragma once

// The chat input's video import: a link's title and transcript, from the same transcript source as
// the strategy hub's importer, become a prompt for the copilot. The controller only tracks whether
// an import runs and the last failure; it lives with the window, so a failure stays shown until the
// next import starts. Loop thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/l10n/language.h"
#include "app/features/ai/domain/video_transcript.h"
#include "domain/core/broadcast.h"

namespace zedevid {

class AnalyticsService;

// Either the prompt or the error text.
struct YoutubeImportResult {
  std::optional<std::string> prompt;
  std::string error;
};

struct YoutubeImportDeps {
  // Completes once with a transcript or the sentence saying why there is none.
  std::function<void(const std::string& link, std::function<void(TranscriptResult)> done)> extractTranscript;
  // Records an import that gave a prompt; none: nothing recorded.
  std::function<void(const std::string& link, const std::string& title)> imported;
};

class YoutubeImportController {
 public:
  using PromptBuilder = std::function<std::string(const std::string& title, const std::string& transcript)>;

  explicit YoutubeImportController(YoutubeImportDeps deps) : deps_(std::move(deps)) {}

  bool isLoading() const { return loading_; }
  const std::optional<std::string>& error() const { return error_; }
  Broadcast<int>& changes() { return changes_; }

  // `done` runs exactly once, with the prompt or the error; nothing throws out of it. A new import
  // while one runs is refused with an error and leaves the running one alone.
  void importTranscript(const std::string& defaultTitle, PromptBuilder promptBuilder, const std::string& link,
                        std::function<void(YoutubeImportResult)> done);

 private:
  void settle(std::optional<std::string> error);

  YoutubeImportDeps deps_;
  bool loading_ = false;
  std::optional<std::string> error_;
  Broadcast<int> changes_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The copilot prompt for a video's title and transcript, in the dialog's language.
std::string youtubeImportPrompt(const std::string& title, const std::string& transcript, Language language);

// The link field's check: none when the text names the video site's main or short-link domain.
std::optional<std::string> youtubeLinkError(const std::string& text, Language language);

// Records `youtubeImported` for the copilot; nothing without a service.
std::function<void(const std::string& link, const std::string& title)> youtubeImportAnalytics(
    AnalyticsService* analytics);

namespace youtube_import_texts {
inline constexpr Tr kBlankLink{"Please enter a URL", "Veuillez saisir une URL", "Пожалуйста, введите URL-адрес"};
inline constexpr Tr kWrongLink{"Please enter a valid YouTube video URL", "Veuillez saisir une URL de vidéo YouTube valide",
                               "Пожалуйста, введите корректную ссылку на видео YouTube"};
inline constexpr Tr kWorking{"Extracting transcript...", "Extraction de la transcription...", "Извлечение расшифровки..."};
inline constexpr Tr kDefaultTitle{"YouTube Video", "Vidéo YouTube", "Видео YouTube"};
inline constexpr Tr kImported{
    "Transcript imported! Press Send to generate. You can tune any estimated parameters directly in the Builder.",
    "Transcription importée ! Appuyez sur Envoyer pour générer. Vous pouvez ajuster les paramètres estimés "
    "directement dans le Builder.",
    "Расшифровка импортирована! Нажмите «Отправить» для генерации. Вы сможете скорректировать любые параметры "
    "прямо в Конструкторе."};
// The error text follows.
inline constexpr Tr kErrorPrefix{"Error: ", "Erreur : ", "Ошибка: "};
inline constexpr const char* kBusy = "An import is already running.";
}  // namespace youtube_import_texts

}  // namespace zedevid
