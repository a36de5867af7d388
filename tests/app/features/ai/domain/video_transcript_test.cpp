// The importer's pure rules: which video a pasted text names, which caption track is read, how
// timed captions become one transcript, the demo samples, the sentences failures become and the
// action offered beside each, and the key sentences of a transcript.

#include "app/features/ai/domain/video_transcript.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/features/ai/domain/video_strategy_item.h"

namespace zedevid {
// Named, not anonymous: the tests of one unity batch share their namespace-scope names.
namespace video_transcript_test {

// Text that is an id by itself is taken once spaces, quotes or angle brackets around it are
// removed. Anything longer needs a YouTube host as well. An id has exactly 11 characters, so the
// ten of dQw4w9WgXc give nothing.
TEST(VideoTranscript, FindsTheVideoIdOfEveryLinkForm) {
  const struct {
    const char* text;
    std::optional<std::string> id;
  } cases[] = {
      {"dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      {"  \"dQw4w9WgXcQ\" ", "dQw4w9WgXcQ"},
      {"'dQw4w9WgXcQ'", "dQw4w9WgXcQ"},
      {"<dQw4w9WgXcQ>", "dQw4w9WgXcQ"},
      {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42s", "dQw4w9WgXcQ"},
      {"https://youtu.be/dQw4w9WgXcQ?si=abc", "dQw4w9WgXcQ"},
      {"https://www.youtube.com/shorts/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      {"https://www.youtube.com/live/dQw4w9WgXcQ?feature=share", "dQw4w9WgXcQ"},
      {"https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      {"youtube.com/v/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      {"https://m.youtube.com/watch?feature=x&v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      // A v value that is too long still gives its first 11 characters through the last pattern.
      {"https://www.youtube.com/watch?v=dQw4w9WgXcQextra", "dQw4w9WgXcQ"},
      // Another site, even with an 11-character segment; ids of the wrong length or characters.
      {"https://vimeo.com/embed/dQw4w9WgXcQ", std::nullopt},
      {"https://example.com/watch?v=dQw4w9WgXcQ", std::nullopt},
      {"dQw4w9WgXc", std::nullopt},
      {"dQw4w9Wg!cQ", std::nullopt},
      {"   ", std::nullopt},
      {"https://www.youtube.com/", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(extractVideoId(c.text), c.id) << c.text;
}

// Language is compared first, by its leading part and ignoring case, so an automatic EN-us beats a
// spoken de. Within one language a spoken track beats an automatic one. The rows also put French
// before Spanish and Spanish before German. When no track has a preferred language, a spoken one
// wins, and failing that the first in the list.
TEST(VideoTranscript, ChoosesTheTrackByLanguageThenBySpokenOverAutomatic) {
  using T = CaptionTrack;
  const struct {
    // The last member of a track is true for automatic captions: en automatic beside en-GB spoken
    // gives index 1.
    std::vector<CaptionTrack> tracks;
    // An index into tracks, empty when there is nothing to choose from.
    std::optional<std::size_t> chosen;
  } cases[] = {
      {{}, std::nullopt},
      {{T{"a", "en", true}, T{"b", "en-GB", false}}, 1},
      {{T{"a", "de", false}, T{"b", "EN-us", true}}, 1},
      {{T{"a", "fr", true}, T{"b", "es", false}, T{"c", "fr-CA", false}}, 2},
      {{T{"a", "es", true}, T{"b", "fr", true}}, 1},
      {{T{"a", "de", true}, T{"b", "es", true}}, 1},
      {{T{"a", "de", true}, T{"b", "ja", false}}, 1},
      {{T{"a", "de", true}, T{"b", "ja", true}}, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(selectBestTrack(cases[i].tracks), cases[i].chosen) << "case " << i;
}

TEST(VideoTranscript, JoinsCleanedCaptionsOnceAndEndsTheDurationAtTheLastCaption) {
  // Each caption is its text, its start and its length in seconds. Texts are compared after
  // cleaning: the first becomes Hello traders, so the second counts as its repeat though the raw
  // texts differ.
  const std::vector<TimedCaption> captions{
      {"[Music] Hello\ntraders", 0, 2},
      {"Hello traders", 2, 1},  // a rolling repeat of the previous kept line
      {"♪ ♫", 3, 1},            // nothing left once cleaned
      {"buy the (applause) EMA   cross", 4, 3},
      {"Hello traders", 7, 2},  // not the previous kept line: kept again
      {"last", 9, 716.9},
  };
  const JoinedCaptions joined = joinCaptions(captions);
  EXPECT_EQ(joined.transcript, "Hello traders buy the EMA cross Hello traders last");
  // The last caption starts at 9 and lasts 716.9, so it ends at 725.9. The fraction is cut, and
  // 725 seconds are 12 minutes and 5 seconds.
  EXPECT_EQ(joined.duration, "12:05");
  // No captions give an empty duration, not 0:00.
  EXPECT_EQ(joinCaptions({}).duration, "");
  EXPECT_EQ(formatMinutesSeconds(59.99), "0:59");
  // Minutes run on past 59, as there is no hours part.
  EXPECT_EQ(formatMinutesSeconds(3600), "60:00");
  // Brackets around words go with their content, but [42%] stays, so brackets alone do not mark a
  // sound note. Line breaks are treated as spaces, and the ends are trimmed.
  EXPECT_EQ(cleanCaptionText("[Laughter]  (Crowd cheering)\r\n ok [42%]"), "ok [42%]");
}

// Converting a double to an integer type that cannot hold it is undefined behaviour in C++, so the
// range has to be checked before the conversion. Values past 2^53, infinity and NaN give an empty
// text, while negative values count as zero.
TEST(VideoTranscript, MinutesAndSecondsStayDefinedAtAndPastTheRangeOfWholeSeconds) {
  struct Case {
    double seconds;
    const char* text;
  };
  // 2^53 itself is the last value that is shown: 150119987579016 minutes are 9007199254740960
  // seconds, which leaves 32.
  const Case cases[] = {
      {1e300, ""},
      {std::numeric_limits<double>::infinity(), ""},
      {std::numeric_limits<double>::quiet_NaN(), ""},
      {9007199254740994.0, ""},  // the next double past 2^53
      {9007199254740992.0, "150119987579016:32"},
      {9007199254740991.0, "150119987579016:31"},
      {3599.5, "59:59"},
      {-1e300, "0:00"},
      {-0.5, "0:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatMinutesSeconds(c.seconds), c.text) << c.seconds;
}

TEST(VideoTranscript, CapsTheTranscriptAtTwentyFiveThousandCharacters) {
  EXPECT_EQ(capTranscript(std::string(25000, 'a')), std::string(25000, 'a'));
  // The three dots come on top of the limit, so a cut transcript has 25003 characters.
  EXPECT_EQ(capTranscript(std::string(25001, 'a')), std::string(25000, 'a') + "...");
  // A character outside ASCII is never cut in half.
  const std::string wide = std::string(24999, 'a') + "ж" + "b";
  // The text has 25001 characters but 25002 bytes, as ж takes two in UTF-8. The limit counts
  // characters, so ж is the 25000th and stays whole, and only b is cut.
  EXPECT_EQ(capTranscript(wide), std::string(24999, 'a') + "ж...");
}

TEST(VideoTranscript, OnlyTheOwnDemoSamplesAnswerAndTheyAreMarkedAsSamples) {
  for (const char* id : {"Qm7TzR2xWpa", "Hd9LwKe3Nub", "Vr2sYc8JqEo"}) {
    const auto sample = sampleTranscript(id);
    ASSERT_TRUE(sample) << id;
    EXPECT_TRUE(sample->sample);
    EXPECT_EQ(sample->videoId, id);
    EXPECT_EQ(sample->channelName, "Voduriv Ezovoda");
    EXPECT_TRUE(sample->thumbnailUrl.empty()) << "a sample borrows no real video's picture";
    EXPECT_GT(sample->transcript.size(), 100u);
  }
  // An id without a sample gives an empty result, so a caller cannot take a sample for the
  // transcript of another video.
  for (const char* id : {"S15vYdGEm7o", "rf_EQvubKlk", "mc7im1ZmZew", "dQw4w9WgXcQ"}) EXPECT_FALSE(sampleTranscript(id)) << id;
}

// Words in the raw text choose the sentence, and a provider named there is carried over: deepseek
// gives DeepSeek and claude gives Anthropic. The same word can end differently: unauthorized leads
// to the API key sentence in the first row, but the text that also names youtube is left as it is.
TEST(VideoTranscript, FailuresBecomeOneSentenceAndOfferTheirFollowUp) {
  const struct {
    const char* raw;
    const char* sentence;  // nullptr: the cleaned text itself
    ImportErrorAction action;
  } cases[] = {
      {"Exception: GeneralException: status 401 unauthorized", "Invalid or expired AI API key. Please check your API key in AI settings.",
       ImportErrorAction::aiSettings},
      {"You exceeded your current quota", "AI quota exceeded or billing is inactive. Please check your account or switch to another AI model.",
       ImportErrorAction::aiSettings},
      {"model_not_found: gpt-9", "The selected AI model is deprecated or no longer available. Please switch to Gemini 3.6 Flash or GPT-4o.",
       ImportErrorAction::aiSettings},
      {"deepseek: 503 overloaded",
       "The DeepSeek model is currently experiencing high demand (HTTP 503). Please try again in a few moments, or switch to "
       "another AI model in the selector above.",
       ImportErrorAction::aiSettings},
      {"Insufficient Balance on claude account",
       "Your Anthropic account has insufficient balance. Please top up your balance or switch to another AI model in the "
       "selector above.",
       ImportErrorAction::aiSettings},
      {"No usable spoken transcript found in this video.",
       "No subtitles or closed captions were found for this video. You can paste the transcript or notes directly.",
       ImportErrorAction::pasteNotes},
      {"RequestLimitExceeded",
       "YouTube is temporarily rate-limiting automated transcript extraction. Please wait a moment or paste the transcript "
       "directly.",
       ImportErrorAction::pasteNotes},
      // The video's own sentence names "does not exist": it stays the video's, with its follow-up.
      {video_texts::kUnavailable, video_texts::kUnavailable, ImportErrorAction::pasteNotes},
      {video_texts::kNotConfigured, nullptr, ImportErrorAction::pasteNotes},
      {video_texts::kNoCaptions, nullptr, ImportErrorAction::pasteNotes},
      {"unauthorized youtube request", nullptr, ImportErrorAction::none},
      {"Please enter a valid YouTube video URL or 11-character video ID.", nullptr, ImportErrorAction::none},
      {"Exception: something odd", "something odd", ImportErrorAction::none},
  };
  for (const auto& c : cases) {
    const std::string sentence = sanitizeVideoImportError(c.raw);
    EXPECT_EQ(sentence, c.sentence ? std::string(c.sentence) : std::string(c.raw)) << c.raw;
    // The action is worked out from the finished sentence and not from the raw text. Rewording a
    // sentence can therefore change or lose its follow-up, even if the raw error is still
    // recognised.
    EXPECT_EQ(importErrorAction(sentence, sentence), c.action) << c.raw;
  }
}

// Sentences with a trading word are taken in their order, three at most, so the one about the RSI
// comes too late. The first one taken names both stop loss and take profit and is tagged as a stop
// loss, so that tag goes before the other. The greetings have no such word and are passed over.
TEST(VideoTranscript, KeySentencesAreTaggedByWhatTheySpeakOf) {
  const std::string transcript =
      "Hi. Welcome to this channel, where we relax. The stop loss sits below the swing low, take profit at 2R! "
      "Aim for the profit target once the trend turns? We buy when the EMA trend points up. " +
      std::string(210, 'x') + " ema. A fourth sentence about the RSI indicator stays out.";
  const auto highlights = transcriptHighlights(transcript);
  ASSERT_EQ(highlights.size(), 3u);
  // The timestamp is a running number and not a time, as the plain transcript carries no times.
  EXPECT_EQ(highlights[0].timestamp, "Key Insight 1");
  EXPECT_EQ(highlights[0].text, "\"The stop loss sits below the swing low, take profit at 2R!\"");
  EXPECT_EQ(highlights[0].tag, HighlightTagType::stopLoss);
  EXPECT_EQ(highlights[1].tag, HighlightTagType::takeProfit);
  EXPECT_EQ(highlights[2].text, "\"We buy when the EMA trend points up.\"");
  EXPECT_EQ(highlights[2].tag, HighlightTagType::indicator);
  // These 240 characters contain ema and still give nothing, so a sentence can be too long for a
  // highlight. The long sentence above cannot show this by itself, because three had been found
  // before it.
  EXPECT_TRUE(transcriptHighlights(std::string(230, 'a') + " ema cross").empty());
  EXPECT_EQ(shortIndicatorName("Exponential Moving Average (EMA)"), "EMA");
  // Brackets do not guarantee a short name: EMA is taken from them, but Williams %R is not, and
  // the full name stays.
  EXPECT_EQ(shortIndicatorName("Williams Percent Range (Williams %R)"), "Williams Percent Range (Williams %R)");
  EXPECT_EQ(shortIndicatorName("Parabolic SAR"), "Parabolic SAR");
}

}  // namespace video_transcript_test
}  // namespace zedevid
