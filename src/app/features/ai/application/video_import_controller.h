#pragma once

// The video importer: a pasted link (or pasted notes) becomes a checked strategy. The transcript
// comes from the transcript source, the strategy from one "strategy-chat" request with the provider
// and model the user chose (never another one behind their back), through the one intake for
// AI-made strategies: a fresh id, stopped, no AI manager, and no strategy at all while the validator
// reports errors. Progress and failures are published as English sentences. One run at a time; a
// run always ends, so `isAnalyzing` never stays true. Loop thread only; lives with the window.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/features/ai/application/ai_chat_controller.h"
#include "app/features/ai/domain/video_strategy_item.h"
#include "app/features/ai/domain/video_transcript.h"
#include "domain/core/broadcast.h"

namespace zedevid {

struct VideoImportState {
  std::string urlInput;
  bool isAnalyzing = false;
  std::optional<std::string> statusMessage;
  std::optional<std::string> errorMessage;
  std::optional<VideoStrategyItem> currentStrategy;
  // Newest first, at most four; no two with the same link or id.
  std::vector<VideoStrategyItem> recent;
};

struct VideoImportDeps {
  EventLoop* loop = nullptr;
  std::function<void(const std::string& link, std::function<void(TranscriptResult)> done)> extractTranscript;
  // As the conversation sends it (`AiChatDeps::sendChat`).
  decltype(AiChatDeps::sendChat) sendChat;
  std::function<AiKeysView()> keys;
  // The model id the user chose.
  std::function<std::string()> model;
  std::function<std::optional<std::string>()> userId;
  std::function<std::optional<std::string>()> workspaceEpic;
  // Creates the strategy; answers it as stored.
  std::function<void(const StrategyByMarket& strategy, Completion<StrategyByMarket> done)> save;
  // Opens the stored strategy in the editor, or a backtester location.
  std::function<void(const std::string& strategyId)> openEditor;
  std::function<void(const std::string& location)> openLocation;
  // The recent tutorials' stored text ("ov_recent_youtube_tutorials_v1"); none: kept for the session.
  std::function<std::optional<std::string>()> loadRecent;
  std::function<void(const std::string& text)> saveRecent;
};

namespace video_import_texts {
inline constexpr const char* kEmptyLink = "Please enter a valid YouTube video URL.";
inline constexpr const char* kBadLink = "Please enter a valid YouTube video URL or 11-character video ID.";
inline constexpr const char* kEmptyNotes = "Please enter a strategy transcript or summary notes.";
inline constexpr const char* kExtracting = "Extracting video transcript...";
inline constexpr const char* kCompiling = "Compiling strategy blueprint with AI...";
inline constexpr const char* kNoTranscript = "No usable spoken transcript found in this video.";
inline constexpr const char* kNoResponse = "AI failed to generate strategy response.";
inline constexpr const char* kNoJson = "Could not extract valid strategy JSON from the AI analysis.";
}  // namespace video_import_texts

class VideoImportController {
 public:
  explicit VideoImportController(VideoImportDeps deps);

  const VideoImportState& state() const { return state_; }
  Broadcast<int>& changes() { return changes_; }

  void updateUrlInput(const std::string& text);
  void clearUrlInput() { updateUrlInput(std::string()); }
  void analyzeCurrentUrl();
  // `title` none or blank: "Imported Strategy Transcript".
  void analyzeManualTranscript(const std::optional<std::string>& title, const std::string& transcript);
  void selectRecentTutorial(const VideoStrategyItem& item);
  // Stores the shown strategy (once) and opens it in the editor, or in the backtester.
  void openInForge();
  void openInBacktester();

  // The request text for a transcript.
  static std::string prompt(const std::string& title, const std::string& transcript);

 private:
  struct Source {
    std::string channelName;
    std::string duration;
    std::string thumbnailUrl;
    std::string title;
    std::string transcript;
    std::string videoId;
    std::string videoUrl;
    bool sample = false;
  };
  void compile(Source source);
  void onReply(Source source, const Json& reply);
  void fail(const std::string& raw);
  void saveThen(std::function<void(const StrategyByMarket&)> then);
  void addRecent(const VideoStrategyItem& item);
  void storeRecent();
  void publish() { changes_.emit(0); }

  VideoImportDeps deps_;
  VideoImportState state_;
  Broadcast<int> changes_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
