#pragma once

// Where a video's transcript comes from: the caption service (its address a setting; the format is
// in docs/video-captions.md) for the words, the video site's oEmbed answer for the title, channel and
// thumbnail. Nothing asks the site's player. Each step has its time limit on the loop's clock:
// oEmbed 4 s (then the defaults stand), the captions 10 s for the track list and the download
// together (then the run ends with the no-captions sentence), so a silent server never keeps an
// import busy. The three demo samples answer without a request. The last 50 transcripts fetched
// are kept for the session. Loop thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/features/ai/domain/video_transcript.h"
#include "domain/core/event_loop.h"
#include "domain/services/http_transport.h"

namespace zedevid {

struct VideoSourceHosts {
  // The caption service's base address; empty: not configured.
  std::string captionService;
  std::string oembed = "https://www.youtube.com";
  std::string thumbnails = "https://i.ytimg.com";
};

class VideoTranscriptSource {
 public:
  static constexpr Duration kOEmbedLimit = seconds(4);
  static constexpr Duration kCaptionLimit = seconds(10);
  static constexpr std::size_t kCacheSize = 50;

  using Send = std::function<void(HttpRequest request, std::function<void(Outcome<HttpResponse>)> done)>;

  VideoTranscriptSource(EventLoop& loop, Send send, VideoSourceHosts hosts)
      : loop_(loop), send_(std::move(send)), hosts_(std::move(hosts)) {}
  ~VideoTranscriptSource();
  VideoTranscriptSource(const VideoTranscriptSource&) = delete;
  VideoTranscriptSource& operator=(const VideoTranscriptSource&) = delete;

  const VideoSourceHosts& hosts() const { return hosts_; }
  bool captionsConfigured() const { return !hosts_.captionService.empty(); }

  // Completes exactly once, on the loop, with a transcript or the sentence saying why there is none.
  void extractTranscript(const std::string& link, std::function<void(TranscriptResult)> done);

 private:
  struct Run;
  void fetchMetadata(std::shared_ptr<Run> run);
  void fetchCaptions(std::shared_ptr<Run> run);
  void finish(std::shared_ptr<Run> run);
  // Sends with a limit on the loop's clock: `done` gets the answer, or a failure once the limit passed.
  void sendLimited(HttpRequest request, Duration limit, std::function<void(std::optional<HttpResponse>)> done);
  void remember(const VideoTranscript& transcript);

  EventLoop& loop_;
  Send send_;
  VideoSourceHosts hosts_;
  std::vector<std::string> cacheOrder_;
  std::map<std::string, VideoTranscript> cache_;
  std::vector<TimerId> timers_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
