// The chat input's video import: the same transcript source as the hub's importer (the loopback
// caption service and oEmbed), its loading and error states, what is recorded on success, the
// prompt in each language, the link check, and the answers that must not come twice or late.

#include "app/features/ai/application/youtube_import.h"

#include <gtest/gtest.h>

#include "app/features/ai/data/video_transcript_source.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "support/fakes/fake_video_services.h"

namespace zedevid {
// Named, not anonymous: the tests of one unity batch share their namespace-scope names.
namespace youtube_import_test {

using testing::FakeVideoServices;

struct Recorded {
  std::string link;
  std::string title;
};

// Joining both arguments with a bar lets one string comparison show which title and which
// transcript reached the prompt builder.
std::string echoPrompt(const std::string& title, const std::string& transcript) { return title + "|" + transcript; }

// The order of the members matters: transport refers to network and loop, so it is declared after
// them and destroyed before them.
struct LoopbackImport : ::testing::Test {
  FakeVideoServices services;
  ManualEventLoop loop;
  NetworkThread network;
  HttpTransport transport{network, loop};
  std::vector<Recorded> recorded;

  // An empty captionService is how a test says that none is configured. The second host stays the
  // fake in both cases. The send lambda captures the fixture, which outlives a source made inside
  // a test body.
  std::unique_ptr<VideoTranscriptSource> source(std::string captionService) {
    return std::make_unique<VideoTranscriptSource>(
        loop, [this](HttpRequest r, auto done) { transport.send(std::move(r), std::move(done)); },
        VideoSourceHosts{std::move(captionService), services.url(), "https://thumbs.test"});
  }
  // The controller reaches the source through a reference, so the caller must declare the source
  // first and keep it alive as long as the controller may ask it.
  YoutubeImportController controller(VideoTranscriptSource& from) {
    YoutubeImportDeps deps;
    deps.extractTranscript = [&from](const std::string& link, auto done) { from.extractTranscript(link, std::move(done)); };
    deps.imported = [this](const std::string& link, const std::string& title) { recorded.push_back({link, title}); };
    return YoutubeImportController(std::move(deps));
  }
};

TEST_F(LoopbackImport, CaptionsBecomeThePromptAndFailuresTheSourcesSentence) {
  const std::string link = std::string("https://www.youtube.com/watch?v=") + FakeVideoServices::kVideoId;
  const struct {
    const char* name;
    FakeVideoServices::Captions captions;
    bool configured;
    const char* error;  // nullptr: a prompt
  } cases[] = {
      {"spoken tracks", FakeVideoServices::Captions::tracks, true, nullptr},
      {"no track", FakeVideoServices::Captions::none, true, video_texts::kNoCaptions},
      {"not the format", FakeVideoServices::Captions::bad, true, video_texts::kNoCaptions},
      {"no caption service", FakeVideoServices::Captions::tracks, false, video_texts::kNotConfigured},
  };
  // Each row gets a new source and controller, so an error kept by one controller cannot reach the
  // next row. The fake services, the loop and the recorded list are shared, which is why the list
  // is cleared and the caption mode set first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorded.clear();
    services.setCaptions(c.captions);
    auto from = source(c.configured ? services.url() : std::string());
    auto import = controller(*from);
    std::optional<YoutubeImportResult> result;
    int answers = 0;
    import.importTranscript("YouTube Video", echoPrompt, link, [&](YoutubeImportResult r) {
      ++answers;
      result = std::move(r);
    });
    // With a caption service the import must still be loading, as the loop has not run since the
    // request. Without one either state is accepted, because the refusal may already have been
    // given.
    EXPECT_TRUE(import.isLoading() || !c.configured);
    // The test pumps the loop until the callback has filled result. The ASSERT ends the test if
    // that does not happen, before an empty result is read.
    ASSERT_TRUE(loop.runUntil([&] { return result.has_value(); }));
    // Runs what is still queued after the first answer, so that a second call of the callback
    // would be counted before the check for exactly one.
    loop.runPending();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(import.isLoading());
    if (c.error) {
      EXPECT_FALSE(result->prompt);
      EXPECT_EQ(result->error, c.error);
      EXPECT_EQ(import.error(), std::optional<std::string>(c.error)) << "the failure stays until the next import";
      EXPECT_TRUE(recorded.empty()) << "a failure is not recorded as an import";
      continue;
    }
    ASSERT_TRUE(result->prompt) << result->error;
    // The captions arrive joined into one text, and the title is the one the fake service gave,
    // not the default passed to the import.
    EXPECT_EQ(*result->prompt,
              std::string(FakeVideoServices::kTitle) +
                  "|Welcome back to the channel. Today we trade the 9 EMA crossing above the 21 EMA. Only buy when the "
                  "RSI is above 50 as a trend filter. Put the stop loss at 1.5 times ATR and take profit at two to one.");
    EXPECT_FALSE(import.error());
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].link, link);
    EXPECT_EQ(recorded[0].title, FakeVideoServices::kTitle);
  }
}

// A source the test answers by hand.
struct HeldImport : ::testing::Test {
  // Pairs up with asked by index: held[0] answers asked[0]. The callbacks stay here until a test
  // calls them, so the test decides when an import ends.
  std::vector<std::function<void(TranscriptResult)>> held;
  std::vector<std::string> asked;
  std::vector<Recorded> recorded;
  // A pointer, so that a test can destroy the controller while held still keeps a callback it gave
  // out.
  std::unique_ptr<YoutubeImportController> import;

  void SetUp() override {
    YoutubeImportDeps deps;
    deps.extractTranscript = [this](const std::string& link, std::function<void(TranscriptResult)> done) {
      asked.push_back(link);
      held.push_back(std::move(done));
    };
    deps.imported = [this](const std::string& link, const std::string& title) { recorded.push_back({link, title}); };
    import = std::make_unique<YoutubeImportController>(std::move(deps));
  }
  // Builds a successful result: the transcript is set and the second member stays empty.
  static TranscriptResult transcript(std::string title, std::string text) {
    VideoTranscript t;
    t.title = std::move(title);
    t.transcript = std::move(text);
    return TranscriptResult{t, {}};
  }
};

// The refused import is answered before the running one, so the results come in reverse order of
// the calls: results[0] belongs to the second link and results[1] to the first.
TEST_F(HeldImport, AMissingTitleTakesTheDefaultAndASecondImportWaitsItsTurn) {
  std::vector<YoutubeImportResult> results;
  const auto keep = [&](YoutubeImportResult r) { results.push_back(std::move(r)); };
  import->importTranscript("Vidéo YouTube", echoPrompt, "https://youtu.be/aBcDeFgHiJ1", keep);
  import->importTranscript("Vidéo YouTube", echoPrompt, "https://youtu.be/other", keep);
  ASSERT_EQ(asked.size(), 1u) << "one import at a time";
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].prompt);
  EXPECT_TRUE(import->isLoading()) << "the refused one leaves the running one alone";
  held[0](transcript("", "buy the dip"));
  ASSERT_EQ(results.size(), 2u);
  // The empty title was replaced before the prompt was built, and the record below gets the same
  // default, so the two agree.
  EXPECT_EQ(results[1].prompt, std::optional<std::string>("Vidéo YouTube|buy the dip"));
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].title, "Vidéo YouTube");
  EXPECT_EQ(recorded[0].link, "https://youtu.be/aBcDeFgHiJ1");
}

TEST_F(HeldImport, AFailingPromptBuilderIsAnErrorAndALateAnswerAfterTheControllerIsIgnored) {
  std::vector<YoutubeImportResult> results;
  import->importTranscript(
      "YouTube Video", [](const std::string&, const std::string&) -> std::string { throw std::runtime_error("boom"); },
      "https://youtu.be/x", [&](YoutubeImportResult r) { results.push_back(std::move(r)); });
  // The builder runs inside this call, so the controller has to catch its exception and turn the
  // text of it into the error; if it escaped, the test would fail here.
  held[0](transcript("T", "words"));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].error, "boom");
  EXPECT_EQ(import->error(), std::optional<std::string>("boom"));
  // Nothing is recorded although the transcript arrived: an import counts only once its prompt has
  // been built.
  EXPECT_TRUE(recorded.empty());

  // The next import clears the old failure while it runs.
  import->importTranscript("YouTube Video", echoPrompt, "https://youtu.be/y", [&](YoutubeImportResult r) {
    results.push_back(std::move(r));
  });
  EXPECT_FALSE(import->error());
  import.reset();
  // Index 1 is the second import, as each request adds one callback. This callback outlives the
  // controller, so it must notice that the controller is gone instead of touching its state.
  held[1](transcript("T", "words"));
  EXPECT_EQ(results.size(), 1u) << "nothing answers for a controller that is gone";
}

TEST(YoutubeImportPrompt, EachLanguageQuotesTheTitleAndEndsWithTheTranscript) {
  // The title carries quotes of its own. The expected openings show them copied unescaped, inside
  // the quotes that each language puts around the title.
  const std::string title = "The \"Golden\" Cross";
  // The opening ends with the closing quote and afterTitle starts with it, so the two overlap
  // there and show that the fixed text follows straight after the title.
  const struct {
    Language language;
    const char* opening;
    const char* afterTitle;
    const char* transcriptLabel;
  } cases[] = {
      {Language::en, "Analyze the following YouTube video transcript titled \"The \"Golden\" Cross\"",
       "\" and extract the core trading strategy to generate a complete, valid JSON configuration for it:\n\nIdentify:\n"
       "1. Indicators and parameters",
       "\n\nTranscript:\n"},
      {Language::fr,
       "Analysez la transcription suivante de la vidéo YouTube intitulée « The \"Golden\" Cross »",
       " » et extrayez la stratégie de trading principale pour en générer une configuration JSON complète et valide :"
       "\n\nIdentifiez :\n1. Les indicateurs",
       "\n\nTranscription :\n"},
      {Language::ru,
       "Проанализируйте следующую расшифровку видео на YouTube под названием \"The \"Golden\" Cross\"",
       "\" и извлеките ключевую торговую стратегию, чтобы создать для нее полную и корректную конфигурацию JSON:"
       "\n\nОпределите:\n1. Индикаторы",
       "\n\nРасшифровка:\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.language));
    for (const std::string transcript : {"EMA 9 over EMA 21", ""}) {
      const std::string prompt = youtubeImportPrompt(title, transcript, c.language);
      // With position 0, rfind can match only at the start, which makes this a prefix check.
      EXPECT_EQ(prompt.rfind(c.opening, 0), 0u) << prompt;
      EXPECT_NE(prompt.find(c.afterTitle), std::string::npos) << prompt;
      EXPECT_NE(prompt.find("RSI 14, EMA 20/50/200, MACD 12/26/9"), std::string::npos);
      // With the empty transcript the ending is the label alone, so the prompt must stop right
      // after it.
      const std::string ending = c.transcriptLabel + transcript;
      // Without this guard a prompt shorter than the ending would make the unsigned subtraction
      // below wrap around, and substr would throw.
      ASSERT_GE(prompt.size(), ending.size());
      EXPECT_EQ(prompt.substr(prompt.size() - ending.size()), ending) << "the transcript, or nothing, ends the prompt";
    }
  }
}

// The check asks for a YouTube address, not for a usable video: a bare 11-character id is refused,
// while words before the address and the short id abc are let through.
TEST(YoutubeImportLink, BlankAndOtherSitesAreRefusedInTheDialogsLanguage) {
  const struct {
    const char* text;
    Language language;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {"", Language::en, "Please enter a URL"},
      {"   \t", Language::fr, "Veuillez saisir une URL"},
      {"https://vimeo.com/123", Language::en, "Please enter a valid YouTube video URL"},
      {"dQw4w9WgXcQ", Language::ru, "Пожалуйста, введите корректную ссылку на видео YouTube"},
      {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", Language::en, nullptr},
      {"youtu.be/dQw4w9WgXcQ", Language::fr, nullptr},
      {"see m.youtube.com/shorts/abc", Language::en, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto error = youtubeLinkError(c.text, c.language);
    if (c.error) {
      EXPECT_EQ(error, std::optional<std::string>(c.error));
    } else {
      // The message reads *error only when the expectation fails, which is exactly when error
      // holds a value.
      EXPECT_FALSE(error) << *error;
    }
  }
}

}  // namespace youtube_import_test
}  // namespace zedevid
