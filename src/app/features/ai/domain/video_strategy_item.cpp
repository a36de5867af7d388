/*
 * Builds the importer's display item from a compiled strategy and its video facts, and carries a
 * list of such items to JSON text and back. fromStrategy derives the indicator, entry, stop and
 * target wording once and keeps it as plain strings. The JSON pair copies those strings instead of
 * deriving them again, so a reloaded item keeps its wording even when its strategy no longer
 * decodes. Writer and reader agree on key names and tag words, which have to change together.
 */
#include "app/features/ai/domain/video_strategy_item.h"

#include <cstdio>

#include "domain/core/json.h"
#include "domain/core/regex.h"
#include "domain/core/text.h"
#include "domain/models/indicators/indicator_name.h"

namespace zedevid {

std::string shortIndicatorName(std::string_view displayName) {
  const auto open = displayName.find('(');
  if (open != std::string_view::npos) {
    const auto close = displayName.find(')', open + 1);
    // The name inside the brackets has close - open - 1 characters: "Average (EMA)" has them at 8
    // and 12, so 3, and gives "EMA". More than 6, as in "(Smoothed)", counts as a remark and the
    // whole name is returned.
    if (close != std::string_view::npos && close - open - 1 <= 6) return std::string(displayName.substr(open + 1, close - open - 1));
  }
  return std::string(displayName);
}

std::vector<TranscriptHighlight> transcriptHighlights(const std::string& transcript) {
  std::vector<TranscriptHighlight> out;
  if (transcript.empty()) return out;
  // The lookbehind leaves the punctuation with its sentence and the split consumes just the
  // blanks: "Buy now. Exit later." gives "Buy now." and "Exit later.". A number such as 1.5 stays
  // whole, because no blank follows its point.
  static const Regex breaks("(?<=[.!?])\\s+");
  std::vector<std::string> sentences;
  try {
    sentences = breaks.split(transcript);
  } catch (const RegexLimitError&) {
    // When the regex gives up at its limit, the whole transcript stands as one sentence, which the
    // length test below then drops unless it is short.
    sentences = {transcript};
  }
  for (const std::string& raw : sentences) {
    const std::string sentence(trim(raw));
    // Counted in UTF-16 units rather than bytes, so a Cyrillic letter, two bytes in UTF-8, counts
    // once.
    const std::size_t length = utf16Length(sentence);
    if (length < 20 || length > 200) continue;
    const std::string l = toLowerAscii(sentence);
    bool relevant = false;
    for (const char* word : {"cross", "indicator", "ema", "macd", "rsi", "stop loss", "take profit", "entry", "trend"}) {
      if (contains(l, word)) relevant = true;
    }
    if (!relevant) continue;
    // The order decides mixed sentences: one with both "stop loss" and "take profit" is tagged
    // stopLoss. The words "target" and a bare "stop" pick a tag here but do not make a sentence
    // relevant above.
    const HighlightTagType tag = contains(l, "stop")                              ? HighlightTagType::stopLoss
                                 : contains(l, "profit") || contains(l, "target") ? HighlightTagType::takeProfit
                                                                                  : HighlightTagType::indicator;
    // Numbered by the highlights kept so far, not by the sentence's place in the transcript, so
    // the labels run 1, 2, 3 without gaps.
    out.push_back({"Key Insight " + std::to_string(out.size() + 1), "\"" + sentence + "\"", tag});
    if (out.size() == 3) break;
  }
  return out;
}

// The texts are taken by value and moved into the item at the end. Anything that reads them, such
// as the highlight search over the transcript, has to run before those moves.
VideoStrategyItem VideoStrategyItem::fromStrategy(const StrategyByMarket& strategy, std::string channelName,
                                                  std::string duration, std::string thumbnailUrl, std::string transcript,
                                                  std::string videoTitle, std::string videoUrl) {
  VideoStrategyItem item;
  const auto& settings = strategy.indicatorSettings();
  for (std::size_t i = 0; i < settings.size(); ++i) {
    ExtractedIndicator e;
    e.label = "Indicator " + std::to_string(i + 1);
    e.name = shortIndicatorName(displayName(settings[i].indicatorName));
    std::vector<std::string> params;
    for (const InputIndicator& input : settings[i].inputIndicators) params.push_back(input.title() + ": " + inputValueText(input.value()));
    // Inputs become "title: value" pairs joined by commas; an indicator without inputs shows
    // "Default".
    e.params = params.empty() ? "Default" : join(params, ", ");
    e.hasAccentBorder = i + 1 == settings.size();
    item.indicators.push_back(std::move(e));
  }
  // A strategy without indicators still gets one row, accented because it is also the last one.
  if (item.indicators.empty()) item.indicators.push_back({"Indicator 1", "Price Action", "Candlestick Dynamics", true});
  std::vector<std::string> buys;
  for (const auto& [reason, composites] : strategy.strategyReasonStringAndCompositeList()) {
    if (reason.category() == ReasonCategory::buy) buys.push_back(reason.reason());
  }
  // Buy reasons "A" and "B" become "A", "AND" and "B" on three lines. Without a buy reason the
  // strategy's name stands in, and without a name the fixed text.
  item.longEntryLogic = !buys.empty() ? join(buys, "\nAND\n") : !strategy.name().empty() ? strategy.name() : "Automated Entry Logic";
  const auto& tickets = strategy.properties().dealTickets();
  // These two wordings remain when there is no deal ticket or when the first ticket's type is
  // none.
  item.stopLoss = "1.5x ATR(14)";
  item.takeProfit = "2:1 Risk-Reward Ratio";
  if (!tickets.empty()) {
    // The first ticket speaks for the strategy; further ones are not read.
    const DealTicketSettings& t = tickets.front();
    if (t.stopLossType() != StopLossType::none) item.stopLoss = std::string(label(t.stopLossType()));
    if (t.takeProfitType() == TakeProfitType::riskReward) {
      char ratio[32];
      // A ratio of 2 prints as "2.0" here and as "2" with %g, which has no point, so "2.0:1" is
      // shown. A ratio of 2.25 takes the %g form and shows "2.25:1".
      std::snprintf(ratio, sizeof ratio, "%.1f", t.riskRewardRatio());
      std::string text = ratio;
      // At least one digit after the point, more when the ratio has them.
      std::snprintf(ratio, sizeof ratio, "%g", t.riskRewardRatio());
      if (std::string(ratio).find('.') != std::string::npos) text = ratio;
      item.takeProfit = text + ":1 Risk-Reward";
    } else if (t.takeProfitType() != TakeProfitType::none) {
      item.takeProfit = std::string(label(t.takeProfitType()));
    }
  }
  // Qualified because inside this member function the bare name would find the item's own field of
  // the same name instead of the free function.
  item.transcriptHighlights = zedevid::transcriptHighlights(transcript);
  item.id = strategy.id();
  item.videoUrl = std::move(videoUrl);
  item.videoTitle = std::move(videoTitle);
  item.channelName = std::move(channelName);
  item.duration = std::move(duration);
  item.thumbnailUrl = std::move(thumbnailUrl);
  item.transcript = std::move(transcript);
  item.strategy = strategy;
  return item;
}

namespace {

// A missing key or a value that is not a string reads as empty text, so one odd field does not
// cost the whole entry.
std::string storedText(const Json& map, const char* key) {
  return map.contains(key) && map[key].is_string() ? map[key].get<std::string>() : std::string();
}

// Indexed by the numeric value of HighlightTagType, so the order has to follow the enum. The
// reader compares against the same words.
constexpr const char* kTagNames[] = {"indicator", "stopLoss", "takeProfit"};

}  // namespace

std::string recentTutorialsText(const std::vector<VideoStrategyItem>& items) {
  Json list = Json::array();
  for (const VideoStrategyItem& item : items) {
    Json highlights = Json::array();
    for (const TranscriptHighlight& h : item.transcriptHighlights) {
      // Each highlight is stored with a list holding one segment; the reader takes the text and
      // the tag from the first segment.
      highlights.push_back(Json{{"timestamp", h.timestamp},
                                {"segments", Json::array({Json{{"text", h.text},
                                                                {"isHighlight", true},
                                                                {"tagType", kTagNames[static_cast<int>(h.tag)]}}})}});
    }
    Json indicators = Json::array();
    for (const ExtractedIndicator& e : item.indicators) {
      indicators.push_back(Json{{"label", e.label}, {"name", e.name}, {"params", e.params}, {"hasAccentBorder", e.hasAccentBorder}});
    }
    Json map{{"id", item.id},
             {"videoUrl", item.videoUrl},
             {"videoTitle", item.videoTitle},
             {"channelName", item.channelName},
             {"duration", item.duration},
             {"thumbnailUrl", item.thumbnailUrl},
             {"transcript", item.transcript},
             {"transcriptHighlights", highlights},
             {"indicators", indicators},
             {"longEntryLogic", item.longEntryLogic},
             {"stopLoss", item.stopLoss},
             {"takeProfit", item.takeProfit},
             {"sample", item.sample},
             {"saved", item.saved}};
    // The key is left out when there is no strategy, which the reader takes as an item without
    // one.
    if (item.strategy) map["strategy"] = item.strategy->toMap();
    list.push_back(std::move(map));
  }
  return list.dump();
}

std::vector<VideoStrategyItem> recentTutorialsFromText(std::string_view text) {
  std::vector<VideoStrategyItem> out;
  Json list;
  try {
    list = decodeJson(text);
  } catch (const std::exception&) {
    // Text that does not decode gives an empty list rather than an exception for the caller.
    return out;
  }
  if (!list.is_array()) return out;
  for (const Json& map : list) {
    if (!map.is_object() || storedText(map, "videoTitle").empty()) continue;
    VideoStrategyItem item;
    item.id = storedText(map, "id");
    item.videoUrl = storedText(map, "videoUrl");
    item.videoTitle = storedText(map, "videoTitle");
    item.channelName = storedText(map, "channelName");
    item.duration = storedText(map, "duration");
    item.thumbnailUrl = storedText(map, "thumbnailUrl");
    item.transcript = storedText(map, "transcript");
    item.longEntryLogic = storedText(map, "longEntryLogic");
    item.stopLoss = storedText(map, "stopLoss");
    item.takeProfit = storedText(map, "takeProfit");
    item.sample = map.contains("sample") && map["sample"].is_boolean() && map["sample"].get<bool>();
    item.saved = map.contains("saved") && map["saved"].is_boolean() && map["saved"].get<bool>();
    if (map.contains("transcriptHighlights") && map["transcriptHighlights"].is_array()) {
      for (const Json& h : map["transcriptHighlights"]) {
        // A highlight without a usable first segment is skipped by itself; the other highlights
        // and the item remain.
        if (!h.is_object() || !h.contains("segments") || !h["segments"].is_array() || h["segments"].empty()) continue;
        const Json& segment = h["segments"][0];
        if (!segment.is_object()) continue;
        // Starts as indicator, so a missing or unknown tag word ends up there too.
        TranscriptHighlight highlight{storedText(h, "timestamp"), storedText(segment, "text"), HighlightTagType::indicator};
        const std::string tag = storedText(segment, "tagType");
        if (tag == "stopLoss") highlight.tag = HighlightTagType::stopLoss;
        if (tag == "takeProfit") highlight.tag = HighlightTagType::takeProfit;
        item.transcriptHighlights.push_back(std::move(highlight));
      }
    }
    if (map.contains("indicators") && map["indicators"].is_array()) {
      for (const Json& e : map["indicators"]) {
        if (!e.is_object()) continue;
        item.indicators.push_back({storedText(e, "label"), storedText(e, "name"), storedText(e, "params"),
                                   e.contains("hasAccentBorder") && e["hasAccentBorder"].is_boolean() && e["hasAccentBorder"].get<bool>()});
      }
    }
    if (map.contains("strategy") && map["strategy"].is_object()) {
      try {
        item.strategy = StrategyByMarket::fromMap(map["strategy"]);
      } catch (const std::exception&) {
        // A strategy that fails to decode is dropped alone; the item keeps its texts and is still
        // listed.
        item.strategy.reset();
      }
    }
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace zedevid
