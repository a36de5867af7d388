/*
 * Turns a video link into a transcript result through a chain of callbacks on the loop.
 * extractTranscript answers from the cache or a demo sample where it can; otherwise it starts a
 * run that passes through fetchMetadata, fetchCaptions and finish in that order. A shared Run
 * carries the growing transcript along the chain. sendLimited races a request against a loop
 * timer, and a settled flag lets just the first of the two through. Late callbacks test alive_
 * before they touch the object, since a reply can outlive it.
 */
#include "app/features/ai/data/video_transcript_source.h"

#include "domain/core/json.h"
#include "domain/logging/app_log.h"
#include "domain/services/url.h"

namespace zedevid {

namespace {

constexpr const char* kVideoSourceTag = "YoutubeClientExtractor";

// Paths are appended with their own leading slash, so "base//" has to become "base" or the joined
// address would hold doubled slashes.
std::string trimmedBase(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

// Folds no answer, a status other than 200, broken JSON and valid JSON that is no object, such as
// a list, into one empty result, so callers have a single failure to handle.
std::optional<Json> videoObjectBody(const std::optional<HttpResponse>& response) {
  if (!response || response->status != 200) return std::nullopt;
  try {
    Json body = decodeJson(response->body);
    if (body.is_object()) return body;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// A missing key and a value of another type both read as empty. The contains test comes first
// because indexing a const object cannot add a missing key.
std::string videoTextField(const Json& map, const char* key) {
  return map.contains(key) && map[key].is_string() ? map[key].get<std::string>() : std::string();
}

double videoNumberField(const Json& map, const char* key) {
  return map.contains(key) && map[key].is_number() ? map[key].get<double>() : 0.0;
}

// A caption of the service's reply; none when its start or duration is a number outside
// [0, kMaxCaptionSeconds], which no video has: that caption is malformed, the others stand.
std::optional<TimedCaption> captionOf(const Json& c, const std::string& videoId) {
  // A start or duration that is missing or not a number reads as 0 and passes the check below, so
  // such a caption is kept.
  TimedCaption caption{videoTextField(c, "text"), videoNumberField(c, "start"), videoNumberField(c, "duration")};
  for (const double seconds : {caption.start, caption.duration}) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(seconds >= 0 && seconds <= kMaxCaptionSeconds)) {
      AppLog::d("A caption of video " + videoId + " has a time out of range: " + encodeJson(Json(seconds)), kVideoSourceTag);
      return std::nullopt;
    }
  }
  return caption;
}

}  // namespace

// One import on its way. The pending callbacks share it, and it is freed when the last of them
// lets go.
struct VideoTranscriptSource::Run {
  std::string videoId;
  std::function<void(TranscriptResult)> done;
  VideoTranscript transcript;
  std::string failure;  // a sentence that replaces the no-captions one
};

// Keeps timers from firing into a destroyed object. Requests already handed to send_ are not
// withdrawn; their callbacks find alive_ expired and return.
VideoTranscriptSource::~VideoTranscriptSource() {
  for (const TimerId t : timers_) loop_.cancel(t);
}

void VideoTranscriptSource::extractTranscript(const std::string& link, std::function<void(TranscriptResult)> done) {
  const auto id = extractVideoId(link);
  auto answer = [this, done = std::move(done)](TranscriptResult result) mutable {
    // Always later on the loop, as a network answer would be.
    loop_.post([alive = std::weak_ptr<int>(alive_), done = std::move(done), result = std::move(result)]() mutable {
      // If the source is destroyed before the posted task runs, the answer is dropped and done is
      // not called.
      if (!alive.expired()) done(std::move(result));
    });
  };
  if (!id) return answer(TranscriptResult::failed(video_texts::kInvalidLink));
  // Cache and samples come before the configuration check, so they answer even without a caption
  // service.
  if (const auto hit = cache_.find(*id); hit != cache_.end()) return answer(TranscriptResult{hit->second, {}});
  if (auto sample = sampleTranscript(*id)) return answer(TranscriptResult{std::move(*sample), {}});
  if (!captionsConfigured()) return answer(TranscriptResult::failed(video_texts::kNotConfigured));
  auto run = std::make_shared<Run>();
  run->videoId = *id;
  run->done = std::move(answer);
  // Defaults that fetchMetadata replaces only with non-empty values.
  run->transcript.title = "YouTube Trading Strategy";
  run->transcript.channelName = "YouTube Creator";
  run->transcript.thumbnailUrl = thumbnailUrl(hosts_.thumbnails, *id);
  run->transcript.videoId = *id;
  fetchMetadata(std::move(run));
}

void VideoTranscriptSource::sendLimited(HttpRequest request, Duration limit,
                                        std::function<void(std::optional<HttpResponse>)> done) {
  struct Gate {
    bool settled = false;
    TimerId timer = 0;
  };
  auto gate = std::make_shared<Gate>();
  // The timer and the reply must both be able to call the one callback, so they share it.
  auto shared = std::make_shared<std::function<void(std::optional<HttpResponse>)>>(std::move(done));
  // A limit of 4 s gives the transport 5 s, so the loop's timer normally ends the wait first.
  request.timeout = limit + seconds(1);  // the transport's own backstop; the loop's clock decides
  request.connectTimeout = limit;
  std::weak_ptr<int> alive = alive_;
  gate->timer = loop_.schedule(limit, [this, alive, gate, shared] {
    if (alive.expired() || gate->settled) return;
    gate->settled = true;
    // Fired timers leave the list, so it holds pending ones and does not grow with each request.
    std::erase(timers_, gate->timer);
    (*shared)(std::nullopt);
  });
  timers_.push_back(gate->timer);
  send_(std::move(request), [this, alive, gate, shared](Outcome<HttpResponse> response) {
    if (alive.expired() || gate->settled) return;
    gate->settled = true;
    loop_.cancel(gate->timer);
    std::erase(timers_, gate->timer);
    (*shared)(response ? std::optional<HttpResponse>(response.value()) : std::nullopt);
  });
}

void VideoTranscriptSource::fetchMetadata(std::shared_ptr<Run> run) {
  HttpRequest request;
  // The watch address is a whole URL inside a query value; encoding keeps its own separators from
  // splitting the query.
  request.url = trimmedBase(hosts_.oembed) + "/oembed?url=" + percentEncode(watchUrl(run->videoId)) + "&format=json";
  sendLimited(std::move(request), kOEmbedLimit, [this, run](std::optional<HttpResponse> response) {
    if (const auto body = videoObjectBody(response)) {
      if (auto t = videoTextField(*body, "title"); !t.empty()) run->transcript.title = std::move(t);
      if (auto t = videoTextField(*body, "author_name"); !t.empty()) run->transcript.channelName = std::move(t);
      if (auto t = videoTextField(*body, "thumbnail_url"); !t.empty()) run->transcript.thumbnailUrl = std::move(t);
    } else if (!response || response->status == 200) {
      AppLog::d("oEmbed metadata fetch failed for video " + run->videoId + ": " +
                    (response ? std::string("unreadable answer") : std::string("no answer in time")),
                kVideoSourceTag);
    }
    // Runs whatever the metadata request gave, since a missing title must not cost the user the
    // transcript.
    fetchCaptions(run);
  });
}

void VideoTranscriptSource::fetchCaptions(std::shared_ptr<Run> run) {
  // One limit for the track list and the download together.
  struct Step {
    bool settled = false;
    TimerId timer = 0;
  };
  auto step = std::make_shared<Step>();
  std::weak_ptr<int> alive = alive_;
  // The one way out of this step: the timer, an early failure and the finished download all call
  // it, and the first call wins.
  auto end = [this, alive, step, run](JoinedCaptions captions, std::string language, std::string failure) {
    if (alive.expired() || step->settled) return;
    step->settled = true;
    loop_.cancel(step->timer);
    std::erase(timers_, step->timer);
    run->transcript.transcript = std::move(captions.transcript);
    run->transcript.duration = std::move(captions.duration);
    run->transcript.language = language.empty() ? "en" : std::move(language);
    run->failure = std::move(failure);
    finish(run);
  };
  step->timer = loop_.schedule(kCaptionLimit, [end, run] {
    AppLog::d("Caption download for video " + run->videoId + " gave no answer in time", kVideoSourceTag);
    end({}, "en", {});
  });
  timers_.push_back(step->timer);
  const std::string service = trimmedBase(hosts_.captionService);
  HttpRequest list;
  list.url = service + "/v1/tracks?videoId=" + percentEncode(run->videoId);
  sendLimited(std::move(list), kCaptionLimit, [this, service, run, end, step](std::optional<HttpResponse> response) {
    // A track list that comes after the joint limit must not start a download.
    if (step->settled) return;
    // Only a 404 gets its own sentence; the other failures leave it empty, and finish then reports
    // that there are no captions.
    if (response && response->status == 404) return end({}, "en", video_texts::kUnavailable);
    const auto body = videoObjectBody(response);
    if (!body || !body->contains("tracks") || !(*body)["tracks"].is_array()) return end({}, "en", {});
    std::vector<CaptionTrack> tracks;
    for (const Json& t : (*body)["tracks"]) {
      if (!t.is_object()) continue;
      tracks.push_back({videoTextField(t, "id"), videoTextField(t, "languageCode"),
                        t.contains("autoGenerated") && t["autoGenerated"].is_boolean() && t["autoGenerated"].get<bool>()});
    }
    const auto chosen = selectBestTrack(tracks);
    if (!chosen || tracks[*chosen].id.empty()) return end({}, "en", {});
    // Copied because the list of tracks is gone by the time the download answers.
    const CaptionTrack track = tracks[*chosen];
    HttpRequest download;
    download.url = service + "/v1/tracks/" + percentEncode(track.id) + "?videoId=" + percentEncode(run->videoId);
    // This request has a full 10 s of its own, but the joint timer still rules: a track list that
    // took 7 s leaves 3 s here.
    sendLimited(std::move(download), kCaptionLimit, [end, track, run](std::optional<HttpResponse> answer) {
      const auto captionsBody = videoObjectBody(answer);
      if (!captionsBody || !captionsBody->contains("captions") || !(*captionsBody)["captions"].is_array()) {
        return end({}, "en", {});
      }
      std::vector<TimedCaption> captions;
      for (const Json& c : (*captionsBody)["captions"]) {
        if (!c.is_object()) continue;
        if (auto caption = captionOf(c, run->videoId)) captions.push_back(std::move(*caption));
      }
      end(joinCaptions(captions), track.languageCode, {});
    });
  });
}

void VideoTranscriptSource::finish(std::shared_ptr<Run> run) {
  VideoTranscript& t = run->transcript;
  if (t.transcript.empty()) {
    return run->done(TranscriptResult::failed(run->failure.empty() ? std::string(video_texts::kNoCaptions) : run->failure));
  }
  // Capped before it is remembered, so a cache hit returns the same text as the first answer.
  t.transcript = capTranscript(std::move(t.transcript));
  if (t.duration.empty()) t.duration = "Tutorial";
  // Only successes reach this line, so a video that failed is requested again next time.
  remember(t);
  run->done(TranscriptResult{t, {}});
}

void VideoTranscriptSource::remember(const VideoTranscript& transcript) {
  if (!cache_.contains(transcript.videoId)) {
    // Makes room before inserting: with 50 entries, a new video drops the one stored first. Cache
    // hits do not renew an entry's place.
    if (cache_.size() >= kCacheSize) {
      // The map entry goes first because its key is read from the front of the order list.
      cache_.erase(cacheOrder_.front());
      cacheOrder_.erase(cacheOrder_.begin());
    }
    cacheOrder_.push_back(transcript.videoId);
  }
  cache_[transcript.videoId] = transcript;
}

}  // namespace zedevid
