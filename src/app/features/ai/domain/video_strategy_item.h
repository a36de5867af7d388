#pragma once

// An analysed tutorial as the importer shows it: the video's facts, up to three quoted key
// sentences of the transcript, the strategy's indicators, its buy rule and its stop-loss and
// take-profit wording, with the compiled strategy itself. Pure.

#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

enum class HighlightTagType { indicator, stopLoss, takeProfit };

struct TranscriptHighlight {
  std::string timestamp;  // "Key Insight 1"
  std::string text;       // the sentence in double quotation marks
  HighlightTagType tag = HighlightTagType::indicator;
};

struct ExtractedIndicator {
  std::string label;  // "Indicator 1"
  std::string name;
  std::string params;
  bool hasAccentBorder = false;  // the last one
};

struct VideoStrategyItem {
  std::string id;
  std::string videoUrl;
  std::string videoTitle;
  std::string channelName;
  std::string duration;
  std::string thumbnailUrl;
  std::string transcript;
  std::vector<TranscriptHighlight> transcriptHighlights;
  std::vector<ExtractedIndicator> indicators;
  std::string longEntryLogic;
  std::string stopLoss;
  std::string takeProfit;
  std::optional<StrategyByMarket> strategy;
  bool sample = false;
  // Stored once: the editor and backtester buttons then open that row.
  bool saved = false;

  static VideoStrategyItem fromStrategy(const StrategyByMarket& strategy, std::string channelName, std::string duration,
                                        std::string thumbnailUrl, std::string transcript, std::string videoTitle,
                                        std::string videoUrl);
};

// The stored form of the recent tutorials (the strategy as its row map, without reasons), and its
// reading: a list that cannot be read gives none, entries without a title are dropped.
std::string recentTutorialsText(const std::vector<VideoStrategyItem>& items);
std::vector<VideoStrategyItem> recentTutorialsFromText(std::string_view text);

// The first three sentences of 20 to 200 characters that speak of crosses, indicators, stops,
// targets, entries or trends.
std::vector<TranscriptHighlight> transcriptHighlights(const std::string& transcript);

// "EMA" of "Exponential Moving Average (EMA)": a short name in brackets, else the whole name.
std::string shortIndicatorName(std::string_view displayName);

}  // namespace zedevid
