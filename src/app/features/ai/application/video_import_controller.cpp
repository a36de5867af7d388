/*
 * Turns a video link or pasted notes into a strategy. Both entries meet in compile(), which sends
 * the transcript to the chat function as a prompt; onReply() takes the JSON out of the answer, has
 * it completed and checked, and shows it as the current item. Failures on the way end in fail(),
 * which clears the busy state. A finished item also joins the recent list of at most four, but its
 * strategy is saved only when one of the open actions runs saveThen(). Asynchronous answers first
 * check alive_ and stop when the controller has gone.
 */
#include "app/features/ai/application/video_import_controller.h"

#include "app/features/ai/application/ai_engine_choice.h"
#include "app/features/strategies/application/ai_strategy_intake.h"
#include "app/features/ai/data/ai_keys.h"
#include "app/features/ai/domain/ai_chat_texts.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/text.h"
#include "domain/import/ai_json_extractor.h"
#include "domain/logging/app_log.h"
#include "domain/logging/security_sanitizer.h"
#include "domain/models/ai/ai_model_catalog.h"
#include "domain/services/url.h"

namespace zedevid {

namespace {

constexpr const char* kImportTag = "StrategyHubController";

// The raw text of a chat failure, before it becomes the importer's sentence.
std::string chatFailureText(std::exception_ptr error, const std::string& providerLabel) {
  // Handlers are tried from top to bottom, so the three specific types must stay above the general
  // ones to keep their own texts.
  try {
    std::rethrow_exception(error);
  } catch (const AiBurstRateLimitException&) {
    return std::string(ai_chat_texts::kBurst.in(Language::en));
  } catch (const UnauthenticatedException&) {
    return "An API key for " + providerLabel + " is required. Please add your AI key to continue.";
  } catch (const PermissionException&) {
    return "invalid_api_key";
  } catch (const AppException& e) {
    return e.toString();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "Unknown error";
}

std::string exceptionText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const AppException& e) {
    return e.toString();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "Unknown error";
}

}  // namespace

VideoImportController::VideoImportController(VideoImportDeps deps) : deps_(std::move(deps)) {
  if (deps_.loadRecent) {
    if (const auto text = deps_.loadRecent()) state_.recent = recentTutorialsFromText(*text);
    // The newest items stand first, so cutting the tail of a longer stored list drops the oldest.
    if (state_.recent.size() > 4) state_.recent.resize(4);
  }
}

void VideoImportController::storeRecent() {
  if (!deps_.saveRecent) return;
  // A failed write is only logged: the list in memory stays usable, and the import that led here
  // goes on.
  try {
    deps_.saveRecent(recentTutorialsText(state_.recent));
  } catch (const std::exception& e) {
    AppLog::w(std::string("Failed to save recent tutorials: ") + e.what(), "StrategyHubLocalRepository");
  }
}

void VideoImportController::updateUrlInput(const std::string& text) {
  state_.urlInput = text;
  // Typing clears the last error but leaves a running analysis and its status alone.
  state_.errorMessage.reset();
  publish();
}

void VideoImportController::fail(const std::string& raw) {
  // The raw text passes the sanitizer before it is turned into the sentence to show; the log and
  // the state both get only that result.
  const std::string message = sanitizeVideoImportError(SecuritySanitizer::sanitize(raw));
  AppLog::e("Failed to convert YouTube tutorial: " + message, kImportTag);
  state_.isAnalyzing = false;
  state_.statusMessage.reset();
  state_.errorMessage = message;
  publish();
}

void VideoImportController::analyzeCurrentUrl() {
  const std::string link(trim(state_.urlInput));
  if (link.empty()) {
    state_.errorMessage = video_import_texts::kEmptyLink;
    return publish();
  }
  // The id serves here only as a check; the link itself is what goes to the transcript source.
  if (!extractVideoId(link)) {
    state_.errorMessage = video_import_texts::kBadLink;
    return publish();
  }
  // The link is checked before the busy flag, so an empty or bad link is reported even while
  // another analysis runs.
  if (state_.isAnalyzing) return;
  // The busy state is set and published before the request, so an answer given during the call
  // itself is not overwritten afterwards.
  state_.isAnalyzing = true;
  state_.statusMessage = video_import_texts::kExtracting;
  state_.errorMessage.reset();
  publish();
  deps_.extractTranscript(link, [this, alive = std::weak_ptr<int>(alive_), link](TranscriptResult result) {
    // This must stay ahead of any use of the controller's members, which are gone once alive_ has
    // expired.
    if (alive.expired()) return;
    if (!result.transcript) return fail(result.error);
    const VideoTranscript& t = *result.transcript;
    if (trim(t.transcript).empty()) return fail(video_import_texts::kNoTranscript);
    // The busy flag stays set from the extraction into compile(), so no second analysis can start
    // in between. The fields are filled by position and must keep the order of Source.
    compile(Source{t.channelName.empty() ? "YouTube Creator" : t.channelName, t.duration, t.thumbnailUrl,
                   t.title.empty() ? "YouTube Trading Strategy" : t.title, t.transcript, t.videoId, link, t.sample});
  });
}

void VideoImportController::analyzeManualTranscript(const std::optional<std::string>& title, const std::string& transcript) {
  const std::string notes(trim(transcript));
  if (notes.empty()) {
    state_.errorMessage = video_import_texts::kEmptyNotes;
    return publish();
  }
  if (state_.isAnalyzing) return;
  const std::string name = title ? std::string(trim(*title)) : std::string();
  // Notes have no thumbnail and no video id. Text standing in the link field goes along as the
  // item's link, and addRecent() then compares by it.
  compile(Source{"User Provided Notes", "Custom Input", {}, name.empty() ? "Imported Strategy Transcript" : name, notes, {},
                 std::string(trim(state_.urlInput)), false});
}

std::string VideoImportController::prompt(const std::string& title, const std::string& transcript) {
  return "Analyze the following YouTube video transcript titled \"" + title +
         "\" and extract the core trading strategy to generate a complete, valid JSON configuration for it:\n"
         "\n"
         "Identify:\n"
         "1. Indicators and parameters (if any parameters like lengths/periods are not explicitly spoken, fallback on "
         "industry-standard defaults like RSI 14, EMA 20/50/200, MACD 12/26/9).\n"
         "2. Buy entry conditions.\n"
         "3. Sell entry conditions.\n"
         "4. Close conditions.\n"
         "\n"
         "Language & Translation Policy:\n"
         "- Regardless of the spoken language in the transcript or video title (e.g. Russian, Chinese, French, Spanish, "
         "Japanese, etc.), you MUST output all human-readable textual values (including the strategy 'name', "
         "'description', condition reasoning strings, and summaries) strictly in professional, standard financial "
         "English.\n"
         "\n"
         "Transcript:\n" +
         transcript + "\n";
}

void VideoImportController::compile(Source source) {
  // The link path arrives with the flag already set, the notes path does not; setting it here
  // covers both.
  state_.isAnalyzing = true;
  state_.statusMessage = video_import_texts::kCompiling;
  state_.errorMessage.reset();
  publish();
  // Only the provider the user chose: its key or no request.
  std::string model = deps_.model ? deps_.model() : std::string("gpt-4o");
  const AiProviderType provider = AiModelCatalog::deduceProvider(model);
  const std::string label(aiProviderLabel(provider));
  std::optional<std::string> key;
  for (const auto& [p, k] : deps_.keys().keys) {
    // The loop does not stop at a match: of two non-blank keys for the same provider, the last one
    // is used.
    if (p == provider && !trim(k).empty()) key = k;
  }
  if (!key) return fail("An API key for " + label + " is required. Please add your AI key to continue.");
  // Done after the provider is known and only for Gemini: a name containing "gemini-1.5" is sent
  // as "gemini-3.6-flash".
  if (provider == AiProviderType::gemini) model = SelectedAiEngine::mapLegacy(model);
  // The request is a single user turn without any earlier conversation. The prompt has to be built
  // before the source is moved into the callback below.
  const std::vector<AiStrategyRepository::ChatTurn> history{{"user", prompt(source.title, source.transcript)}};
  // No locale goes along, as the prompt itself asks for English texts. The callback is mutable so
  // that it can move its source on to onReply() instead of copying it.
  deps_.sendChat(history, model, key, std::string(aiProviderName(provider)), std::nullopt,
                 [this, alive = std::weak_ptr<int>(alive_), source = std::move(source), label](Outcome<Json> reply) mutable {
                   if (alive.expired()) return;
                   if (!reply) return fail(chatFailureText(reply.error(), label));
                   onReply(std::move(source), reply.value());
                 });
}

void VideoImportController::onReply(Source source, const Json& reply) {
  // A reply that is no object, or whose text is missing or not a string, becomes an empty text and
  // ends as "no response".
  const std::string text = reply.is_object() && reply.contains("text") && reply["text"].is_string()
                               ? reply["text"].get<std::string>()
                               : std::string();
  if (text.empty()) return fail(video_import_texts::kNoResponse);
  // The function can report a failure inside a successful reply; such a text is shown as an error
  // and not searched for JSON.
  if (startsWith(text, "Error:")) return fail(text);
  std::optional<Json> map;
  try {
    map = AiJsonExtractor::extractJsonObject(text);
  } catch (const std::exception& e) {
    AppLog::w(std::string("Strategy JSON refused: ") + e.what(), kImportTag);
  }
  if (!map || !map->is_object()) return fail(video_import_texts::kNoJson);
  const std::string userId = deps_.userId ? deps_.userId().value_or("") : std::string();
  std::optional<std::string> epic = deps_.workspaceEpic ? deps_.workspaceEpic() : std::nullopt;
  // The same completion as in the chat, but with no active strategy to build on. The fallback
  // market is the workspace's, or EURUSD when there is none or its name is empty.
  Json completed = AiChatController::completeMap(std::move(*map), std::nullopt, epic && !epic->empty() ? *epic : "EURUSD", userId);
  const AiIntakeOutcome intake = AiStrategyIntake::prepare(std::move(completed), nullptr, userId);
  if (!intake.strategy) return fail(intake.refusal());
  if (!intake.corrections.empty()) {
    AppLog::i("StrategyValidator auto-corrected YouTube AI strategy: " + join(intake.corrections, "; "), kImportTag);
  }
  std::string thumbnail = source.thumbnailUrl;
  // A missing thumbnail is built from the video id; samples and pasted notes keep theirs empty.
  if (thumbnail.empty() && !source.videoId.empty() && !source.sample) thumbnail = thumbnailUrl("https://i.ytimg.com", source.videoId);
  VideoStrategyItem item = VideoStrategyItem::fromStrategy(
      *intake.strategy, source.channelName.empty() ? "by YouTube Creator" : source.channelName,
      source.duration.empty() ? "Tutorial" : source.duration, thumbnail, source.transcript, source.title, source.videoUrl);
  item.sample = source.sample;
  // The list takes its copy first, because the next line moves the item away.
  addRecent(item);
  state_.currentStrategy = std::move(item);
  state_.urlInput = source.videoUrl;
  state_.isAnalyzing = false;
  state_.statusMessage.reset();
  state_.errorMessage.reset();
  publish();
}

void VideoImportController::addRecent(const VideoStrategyItem& item) {
  const std::string link(trim(item.videoUrl));
  // Pasted notes carry no link: they replace only themselves, not each other.
  std::erase_if(state_.recent, [&](const VideoStrategyItem& e) {
    // Analysing the same link again thus moves it to the front instead of listing it twice.
    return (!link.empty() && std::string(trim(e.videoUrl)) == link) || e.id == item.id;
  });
  state_.recent.insert(state_.recent.begin(), item);
  // A fifth item pushes out the last, which is the oldest.
  if (state_.recent.size() > 4) state_.recent.resize(4);
  storeRecent();
}

void VideoImportController::selectRecentTutorial(const VideoStrategyItem& item) {
  state_.urlInput = item.videoUrl;
  // The current item is a copy and the list keeps its order; a later save finds both copies by
  // their id.
  state_.currentStrategy = item;
  state_.errorMessage.reset();
  publish();
}

void VideoImportController::saveThen(std::function<void(const StrategyByMarket&)> then) {
  // Without a finished strategy nothing is saved and `then` is not called.
  if (!state_.currentStrategy || !state_.currentStrategy->strategy) return;
  VideoStrategyItem& item = *state_.currentStrategy;
  // A blueprint is stored once: the second button opens the row the first one wrote.
  if (item.saved) return then(*item.strategy);
  // The id is captured instead of the item, since another item may be the current one by the time
  // the answer comes and the reference would then point to the wrong one.
  deps_.save(*item.strategy, [this, alive = std::weak_ptr<int>(alive_), id = item.id, then = std::move(then)](
                                 Outcome<StrategyByMarket> stored) {
    if (alive.expired()) return;
    if (!stored) {
      const std::string raw = exceptionText(stored.error());
      AppLog::e("Strategy save failed: " + SecuritySanitizer::sanitize(raw), kImportTag);
      // The item stays unsaved after a failure, so pressing the button again makes a new attempt.
      state_.errorMessage = sanitizeVideoImportError(SecuritySanitizer::sanitize(raw));
      return publish();
    }
    // The current item is updated only if it is still the one that was saved.
    for (VideoStrategyItem* e : {state_.currentStrategy ? &*state_.currentStrategy : nullptr}) {
      if (e && e->id == id) {
        e->strategy = stored.value();
        e->saved = true;
      }
    }
    // The list holds its own copy of the item; without this, picking it again would bring back an
    // unsaved one and store it a second time.
    for (VideoStrategyItem& e : state_.recent) {
      if (e.id == id) {
        e.strategy = stored.value();
        e.saved = true;
      }
    }
    storeRecent();
    publish();
    // Runs last, with the strategy as the store answered it, so the editor and the backtester open
    // under the stored id.
    then(stored.value());
  });
}

void VideoImportController::openInForge() {
  saveThen([this](const StrategyByMarket& s) {
    if (deps_.openEditor) deps_.openEditor(s.id());
  });
}

void VideoImportController::openInBacktester() {
  saveThen([this](const StrategyByMarket& s) {
    // A strategy "abc" with neither market nor resolution opens
    // "/backtester?strategyId=abc&epic=EURUSD&resolution=MINUTE"; of several resolutions the first
    // is taken.
    const std::string epic = s.epic().empty() ? "EURUSD" : s.epic();
    const std::string resolution = s.resolutions().empty() ? "MINUTE" : std::string(enumName(s.resolutions().front()));
    if (deps_.openLocation) {
      deps_.openLocation("/backtester?strategyId=" + percentEncode(s.id()) + "&epic=" + percentEncode(epic) +
                         "&resolution=" + resolution);
    }
  });
}

}  // namespace zedevid
