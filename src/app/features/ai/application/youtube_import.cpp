/*
 * Runs one video import at a time: the controller marks itself as loading, asks the injected
 * transcript source, builds the prompt when the answer arrives and hands over the outcome through
 * `done`. Failures and successes both pass through `settle`, which resets the loading flag, stores
 * or clears the error and tells listeners. The free functions supply the pieces around a run: the
 * prompt text per language, the check of the link field and the hook that records an import.
 */
#include "app/features/ai/application/youtube_import.h"

#include <exception>
#include <memory>

#include "domain/core/text.h"
#include "domain/telemetry/analytics_service.h"

namespace zedevid {

namespace {

// Rethrows to get at the exception's type, which a bare `exception_ptr` does not reveal. Anything
// not derived from `std::exception` falls through to the fixed text.
std::string failureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "Unknown error";
}

// One answer per import, whatever path ends it.
struct ImportRun {
  std::string link;
  std::string defaultTitle;
  // May be empty; the import then succeeds with an empty prompt.
  YoutubeImportController::PromptBuilder promptBuilder;
  std::function<void(YoutubeImportResult)> done;
};

}  // namespace

// Both fields are set before the emit, so a listener that reads them sees the finished state. No
// error also clears the last one.
void YoutubeImportController::settle(std::optional<std::string> error) {
  loading_ = false;
  error_ = std::move(error);
  changes_.emit(0);
}

void YoutubeImportController::importTranscript(const std::string& defaultTitle, PromptBuilder promptBuilder,
                                               const std::string& link, std::function<void(YoutubeImportResult)> done) {
  // Returns before any field changes and without an emit, so the running import's state stays as
  // it is.
  if (loading_) {
    if (done) done(YoutubeImportResult{std::nullopt, youtube_import_texts::kBusy});
    return;
  }
  loading_ = true;
  error_.reset();
  changes_.emit(0);
  // Shared because both the failure path and the transcript callback need the same `done` and
  // builder.
  auto run = std::make_shared<ImportRun>(ImportRun{link, defaultTitle, std::move(promptBuilder), std::move(done)});
  // Settles before calling `done`, so `done` finds the controller idle and can start the next
  // import itself.
  const auto fail = [this, run](std::string text) {
    settle(text);
    if (run->done) run->done(YoutubeImportResult{std::nullopt, std::move(text)});
  };
  if (!deps_.extractTranscript) return fail(video_texts::kNotConfigured);
  try {
    deps_.extractTranscript(link, [this, run, fail, alive = std::weak_ptr<int>(alive_)](TranscriptResult answer) {
      // Has to stay the first check: the token expires with the controller, and everything below
      // uses `this`.
      if (alive.expired()) return;
      if (!answer.transcript) return fail(answer.error.empty() ? video_texts::kNoCaptions : answer.error);
      std::string prompt;
      std::string title;
      // The builder is the caller's code and may throw. Catching here turns that into a normal
      // failure, so the loading flag is still reset.
      try {
        title = trim(answer.transcript->title).empty() ? run->defaultTitle : answer.transcript->title;
        prompt = run->promptBuilder ? run->promptBuilder(title, answer.transcript->transcript) : std::string();
      } catch (...) {
        return fail(failureText(std::current_exception()));
      }
      // Reached only after the prompt was built, so failed imports are not recorded.
      if (deps_.imported) deps_.imported(run->link, title);
      settle(std::nullopt);
      if (run->done) run->done(YoutubeImportResult{std::move(prompt), {}});
    });
  } catch (...) {
    fail(failureText(std::current_exception()));
  }
}

std::string youtubeImportPrompt(const std::string& title, const std::string& transcript, Language language) {
  switch (language) {
    case Language::fr:
      return "Analysez la transcription suivante de la vidéo YouTube intitulée « " + title +
             " » et extrayez la stratégie de trading principale pour en générer une configuration JSON complète et "
             "valide :\n\nIdentifiez :\n1. Les indicateurs et leurs paramètres (si des paramètres tels que les "
             "longueurs/périodes ne sont pas explicitement mentionnés, utilisez les valeurs par défaut standard du "
             "secteur telles que RSI 14, EMA 20/50/200, MACD 12/26/9).\n2. Les conditions d'entrée à l'achat.\n3. Les "
             "conditions d'entrée à la vente.\n4. Les conditions de clôture.\n\nTranscription :\n" +
             transcript;
    case Language::ru:
      return "Проанализируйте следующую расшифровку видео на YouTube под названием \"" + title +
             "\" и извлеките ключевую торговую стратегию, чтобы создать для нее полную и корректную конфигурацию "
             "JSON:\n\nОпределите:\n1. Индикаторы и параметры (если какие-либо параметры, такие как длина/период, не "
             "указаны явно, используйте общепринятые стандартные значения, такие как RSI 14, EMA 20/50/200, MACD "
             "12/26/9).\n2. Условия входа в покупку (Buy).\n3. Условия входа в продажу (Sell).\n4. Условия закрытия "
             "позиций.\n\nРасшифровка:\n" +
             transcript;
    case Language::en:
      // English leaves the switch for the return below it, which also serves a value outside the
      // enum.
      break;
  }
  return "Analyze the following YouTube video transcript titled \"" + title +
         "\" and extract the core trading strategy to generate a complete, valid JSON configuration for it:\n\n"
         "Identify:\n1. Indicators and parameters (if any parameters like lengths/periods are not explicitly spoken, "
         "fallback on industry-standard defaults like RSI 14, EMA 20/50/200, MACD 12/26/9).\n2. Buy entry "
         "conditions.\n3. Sell entry conditions.\n4. Close conditions.\n\nTranscript:\n" +
         transcript;
}

std::optional<std::string> youtubeLinkError(const std::string& text, Language language) {
  // Tested first, so an empty field asks for a link instead of calling it wrong.
  if (trim(text).empty()) return youtube_import_texts::kBlankLink.str(language);
  // A plain substring test: a bare video id without a domain gets the error.
  if (text.find("youtube.com") == std::string::npos && text.find("youtu.be") == std::string::npos) {
    return youtube_import_texts::kWrongLink.str(language);
  }
  return std::nullopt;
}

std::function<void(const std::string& link, const std::string& title)> youtubeImportAnalytics(
    AnalyticsService* analytics) {
  // The empty function is what the controller tests for before recording. Otherwise the raw
  // pointer is captured, so the service must outlive the returned function.
  if (analytics == nullptr) return nullptr;
  return [analytics](const std::string& link, const std::string& title) {
    analytics->logEvent(AnalyticsEventType::youtubeImported, AnalyticsFeature::copilot, std::nullopt,
                        Json{{"video_url", link}, {"video_title", title}});
  };
}

}  // namespace zedevid
