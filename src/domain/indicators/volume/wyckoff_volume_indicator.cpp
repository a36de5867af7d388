/*
 * Sorts each candle's volume into a class by comparing it with multiples of a moving average, and
 * keeps the open times of the candles in the top class. The rolling calculator carries the running
 * state and must get its candles oldest first. The indicator feeds it one candle at a time or a
 * whole history in one run, and turns its results into plot rows, data maps and readings. Both
 * ways must give a candle the same row, so a change to one belongs in the other too. The queries
 * at the end try the stored reading first and fall back to the data map.
 */
#include "domain/indicators/volume/wyckoff_volume_indicator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/volatility/length_inputs.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

// One shared empty set stands for "no times". It keeps `view_` non-null from construction on, so
// classifyNewest can dereference it unchecked, and warming-up candles compare equal by pointer.
const std::shared_ptr<const OpenTimeSet>& noOpenTimes() {
  static const std::shared_ptr<const OpenTimeSet> empty = std::make_shared<const OpenTimeSet>();
  return empty;
}

SharedColor classColor(WyckoffVolumeType type) {
  switch (type) {
    case WyckoffVolumeType::ultraHigh: return SharedColor(0xFF9C27B0);
    case WyckoffVolumeType::veryHigh: return SharedColor(0xFFFF0000);
    case WyckoffVolumeType::high: return SharedColor(0xFFFF9800);
    case WyckoffVolumeType::normal: return SharedColor(0xFF4CAF50);
    case WyckoffVolumeType::low: return SharedColor(0xFF2196F3);
    case WyckoffVolumeType::veryLow: return SharedColor(0xFF607D8B);
  }
  return SharedColor();
}

}  // namespace

// ---- RollingWyckoffVolume ----

RollingWyckoffVolume::RollingWyckoffVolume(int lengthVolumeMA, WyckoffVolumeRatios ratios)
    : lengthVolumeMA_(clampLength(lengthVolumeMA)),
      ratios_(ratios),
      average_(lengthVolumeMA_),
      view_(noOpenTimes()) {}

// A volume on a threshold takes the higher class. With the default ratios and an average of 100, a
// volume of 130 passes 40, 80 and 120 but not 180, so it is high. This relies on the ratios
// falling from ultra to low.
WyckoffVolumeType RollingWyckoffVolume::classify(double volume, double average, const WyckoffVolumeRatios& r) {
  // The first ratio met wins. Selected from the last class up, so the first match is written last:
  // selects instead of branches, which a volume's class mispredicts on about every candle.
  WyckoffVolumeType type = WyckoffVolumeType::veryLow;
  type = volume >= r.low * average ? WyckoffVolumeType::low : type;
  type = volume >= r.normal * average ? WyckoffVolumeType::normal : type;
  type = volume >= r.high * average ? WyckoffVolumeType::high : type;
  type = volume >= r.veryHigh * average ? WyckoffVolumeType::veryHigh : type;
  type = volume >= r.ultra * average ? WyckoffVolumeType::ultraHigh : type;
  return type;
}

void RollingWyckoffVolume::add(const WyckoffVolumeInput& input) {
  // A new candle commits the time the one before it held; a live update replaces the newest
  // candle, so its time leaves again until it is ultra high once more.
  if (input.isNewCandle || count_ == 0) {
    // Must come before the reset below, or the time of the candle just closed would be lost. A
    // live update skips it, so the log holds times of finished candles.
    if (forming_) log_.push(*forming_);
    ++count_;
  }
  // classifyNewest sets this time but does not clear it, so a candle that is no longer ultra high
  // depends on this reset.
  forming_.reset();
  average_.add(ValueInput{input.isNewCandle, input.candle.volume()});
  classifyNewest(input.candle, average_.currentValue().value_or(0.0));
}

template <typename Each>
void RollingWyckoffVolume::addHistory(const CandlesFeed& feed, Each&& each) {
  const std::size_t length = feed.length();
  if (length == 0) return;
  // Indexes run newest first, so the last one is the oldest candle. The return above keeps an
  // empty feed from asking for index -1.
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(length) - 1);
  const Candle* candle = nullptr;
  // `add`'s steps before the average with the candle's volume, the rest with the average's reading.
  average_.addNewBars(
      length,
      [&](std::size_t) {
        candle = &candles.next();
        CandlesFeed::readAheadOf(*candle);
        // Every candle of this run counts as new, so the commit needs no test of `isNewCandle`.
        // The order is that of `add`: commit, count, then reset.
        if (forming_) log_.push(*forming_);
        ++count_;
        forming_.reset();
        return candle->volume();
      },
      [&](std::size_t, RollingReading<double> mean) {
        // Uses the pointer set by the first callback, so the two must run in turn for one candle
        // before the next is read.
        classifyNewest(*candle, mean.present ? mean.value : 0.0);
        each(*candle);
      });
}

// Expects `count_` to include this candle already and `forming_` to be empty. Updates the class,
// the flag and the forming time first, because the view is then chosen from them.
[[gnu::always_inline]] inline void RollingWyckoffVolume::classifyNewest(const Candle& candle, double m) {
  const double volume = candle.volume();
  volume_ = volume;
  if (lengthVolumeMA_ >= count_) {
    type_.reset();
    above_ = false;
  } else {
    type_ = classify(volume, m, ratios_);
    above_ = volume > m;
    if (*type_ == WyckoffVolumeType::ultraHigh) {
      const std::int64_t ms = candle.openTime().millisecondsSinceEpoch();
      // When the log already ends in this open time, it is not added again; the view then ends in
      // it through the log alone.
      if (log_.back() != ms) forming_ = ms;
    }
  }
  // The view changes only with its content: candles that add no time share the one before.
  const std::size_t size = log_.size() + (forming_ ? 1 : 0);
  // Count and last time together identify the content. With 1000 and 2000 in the log and 3000
  // forming, they are 3 and 3000; if a tick takes the candle out of the top class, they become 2
  // and 2000.
  const std::optional<std::int64_t> newest = forming_ ? forming_ : log_.back();
  if (view_->size() != size || (size > 0 && view_->back() != *newest)) {
    // A tick that withdraws the forming time, or gives it back, returns to the view before: the
    // log only grows, so a view of as many times ending in the same one holds the same times.
    const std::shared_ptr<const OpenTimeSet>& before = previousView_;
    if (before && before->size() == size && (size == 0 || before->back() == *newest)) {
      std::swap(view_, previousView_);
    } else {
      // `before` refers to `previousView_` itself, so it must not be read as the old view after
      // this line.
      previousView_ = std::move(view_);
      view_ = views_.make(log_.view(forming_));
    }
  }
}

// Scales what the pass used to the room still free. With 160 views made over 1000 candles and a
// capacity of 1500, 80 more are expected, and the margin brings the reserve to 80 + 15 + 16 = 111.
void RollingWyckoffVolume::reserveForLive(std::size_t length, std::size_t capacity) {
  if (length == 0) return;
  const std::size_t made = views_.size();
  // Multiplying first keeps small counts from rounding to zero, and the capacity test keeps the
  // unsigned difference from wrapping.
  const std::size_t ahead = made * (capacity > length ? capacity - length : 0) / length;
  views_.reserveSpares(ahead + (made + ahead) / 16 + 16);
  // The log's times at the pass's rate over the ring's free room, with the same margin.
  const std::size_t times = log_.size() + (forming_ ? 1 : 0);
  const std::size_t timesAhead = times * (capacity > length ? capacity - length : 0) / length;
  // Takes the total including the times already logged, whereas the spare views above count just
  // the additional ones.
  log_.reserve(times + timesAhead + (times + timesAhead) / 16 + 16);
}

void RollingWyckoffVolume::clear() {
  average_.clear();
  count_ = 0;
  log_.clear();
  forming_.reset();
  view_ = noOpenTimes();
  // Going back to the previous view relies on a log that only grows. After a clear, a new log
  // could match the old view's size and last time yet differ in earlier times, so the old view has
  // to go.
  previousView_.reset();
  type_.reset();
  volume_.reset();
  above_ = false;
}

// ---- WyckoffVolumeIndicator ----

WyckoffVolumeIndicator::WyckoffVolumeIndicator(std::int64_t id, Settings settings,
                                               std::shared_ptr<RollingWyckoffVolume> calculator)
    : IndicatorKind(IndicatorName::wyckoffVolumeIndicator, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

// The ratios are matched by position and are all doubles, so the compiler would not notice two
// swapped ones. Keep them in the field order of WyckoffVolumeRatios. Each call builds a new
// calculator, so no rolling state is shared.
std::shared_ptr<RollingWyckoffVolume> WyckoffVolumeIndicator::calculatorFor(const Settings& s) {
  return std::make_shared<RollingWyckoffVolume>(
      s.lengthVolumeMA, WyckoffVolumeRatios{s.ratioUltraVolume, s.ratioVeryHighVolume, s.ratioHighVolume,
                                            s.ratioNormalVolume, s.ratioLowVolume});
}

// The calculator made here has the default length and ratios; adoptAsCopy replaces it with one
// built from the copy's settings.
std::unique_ptr<WyckoffVolumeIndicator> WyckoffVolumeIndicator::make(std::int64_t id,
                                                                     const std::vector<InputIndicator>& inputs) {
  const Settings s{};
  return Indicator::create<WyckoffVolumeIndicator>(inputs, id, s, calculatorFor(s));
}

std::vector<InputIndicator> WyckoffVolumeIndicator::defaultInputs() { return default_inputs::wyckoffVolumeIndicator(); }

const WyckoffVolumeIndicator::Bindings& WyckoffVolumeIndicator::inputBindings() {
  static const Bindings table{
      bind("lengthVolumeMA", &Settings::lengthVolumeMA,
           [](WyckoffVolumeIndicator& k) {
             k.settings_.lengthVolumeMA = checkedLength("Wyckoff Volume", "lengthVolumeMA", k.settings_.lengthVolumeMA);
           }),
      bind("ratioUltraVolume", &Settings::ratioUltraVolume),
      bind("ratioVeryHighVolume", &Settings::ratioVeryHighVolume),
      bind("ratioHighVolume", &Settings::ratioHighVolume),
      bind("ratioNormalVolume", &Settings::ratioNormalVolume),
      bind("ratioLowVolume", &Settings::ratioLowVolume),
      bind("ratioVeryLowVolume", &Settings::ratioVeryLowVolume),
  };
  return table;
}

// The readings hold bare pointers to time sets owned elsewhere, so they are dropped along with the
// calculator's state.
void WyckoffVolumeIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
  readings_.clear();
}

// Rows: 0 warming up, else the volume's class plus one; the line's data comes with each candle.
bool WyckoffVolumeIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                          PlotHistory& history, RowValues& out) {
  RollingWyckoffVolume& c = *calculator_;
  c.add(WyckoffVolumeInput{feed[index], isNewCandle});
  const std::optional<WyckoffVolumeType> type = c.wyckoffVolumeType();
  Reading reading;
  CandleRecord record;
  if (!type) {
    out.use(0);
    record.ultraHighOpenTimes = noOpenTimes();
  } else {
    // Row 0 belongs to warming up, hence the shift by one. The numeric order of the enum is
    // therefore part of the row numbering, and calculateRowsPass and rowPlots must use the same
    // shift.
    out.use(static_cast<std::uint32_t>(*type) + 1);
    out.setAt(0, c.volume());
    record.type = static_cast<std::int8_t>(*type);
    record.aboveAverageHighVolume = c.aboveAverageHighVolume();
    record.ultraHighOpenTimes = c.openTimesOfUltraHighVolumes();
    reading.type = record.type;
    reading.aboveAverageHighVolume = record.aboveAverageHighVolume;
  }
  // A bare pointer: the shared pointer in the record is what keeps the set alive.
  reading.ultraHighOpenTimes = record.ultraHighOpenTimes.get();
  PlotData data = candleData_.make(record, isNewCandle);
  // A map handed out again holds these very objects (its entries are the same ones).
  readings_.write(history, isNewCandle, data.asMap(), reading);
  // Moved last, because the reading above is written with the map inside `data`.
  out.setData(0, std::move(data));
  return true;
}

bool WyckoffVolumeIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingWyckoffVolume& c = *calculator_;
  const PlotHistory& history = rows.history();
  // The map of each shape (class and flag) with the times it was made for: a candle of that shape
  // and those times holds it, as the map of its shape would be given again; other times make the
  // shape's map anew, as they do there.
  std::array<PlotData, CandleRecord::kShapes> maps;
  std::array<const OpenTimeSet*, CandleRecord::kShapes> madeFor{};
  std::array<bool, CandleRecord::kShapes> made{};
  std::array<std::uint64_t, 1> value{};
  c.addHistory(feed, [&](const Candle&) {
    const std::optional<WyckoffVolumeType> type = c.wyckoffVolumeType();
    Reading reading;
    // Both choices are existing shared pointers, so this binds a reference and copies nothing. It
    // holds until the calculator takes the next candle.
    const std::shared_ptr<const OpenTimeSet>& times = type ? c.openTimesOfUltraHighVolumes() : noOpenTimes();
    if (type) {
      reading.type = static_cast<std::int8_t>(*type);
      reading.aboveAverageHighVolume = c.aboveAverageHighVolume();
    }
    reading.ultraHighOpenTimes = times.get();
    CandleRecord record;
    record.type = reading.type;
    record.aboveAverageHighVolume = reading.aboveAverageHighVolume;
    // Two slots per class, after two for warming up: a type of 2 with the flag set gives (2 + 1) *
    // 2 + 1 = 7.
    const std::size_t shape = record.shape();
    // Comparing addresses is enough, since the calculator keeps handing out the same view while
    // its times do not change.
    if (!made[shape] || madeFor[shape] != reading.ultraHighOpenTimes) [[unlikely]] {
      record.ultraHighOpenTimes = times;
      maps[shape] = candleData_.make(record, true);
      madeFor[shape] = reading.ultraHighOpenTimes;
      made[shape] = true;
    }
    const PlotData& data = maps[shape];
    readings_.write(history, true, data.asMap(), reading);
    // The calculator does hold a volume while warming up, but it is withheld here, just as
    // calculateRow sets no value for such a candle.
    value[0] = PlotHistory::bitsOf(type ? c.volume() : std::nullopt);
    rows.addSharing(type ? static_cast<std::uint32_t>(*type) + 1 : 0, value, std::span<const PlotData>(&data, 1));
  });
  // Has to follow the pass, as the estimate is based on the views and times the pass produced.
  c.reserveForLive(feed.length(), history.capacity());
  return true;
}

// Both branches add the same names in the same order, so a warming-up candle has the entries too,
// with empty data. The total must stay equal to `kEntries`, and the queries look the entries up by
// these names.
void WyckoffVolumeIndicator::CandleRecord::list(PlotDataMap::Entries& out) const {
  if (type < 0) {
    out.emplace_back(SharedText("wyckoffVolumeType"), PlotData());
    out.emplace_back(SharedText("aboveAverageHighVolume"), PlotData());
  } else {
    out.emplace_back(SharedText("wyckoffVolumeType"), PlotData(static_cast<WyckoffVolumeType>(type)));
    out.emplace_back(SharedText("aboveAverageHighVolume"), PlotData(aboveAverageHighVolume));
  }
  out.emplace_back(SharedText("openTimesOfUltraHighVolumes"), PlotData::object(ultraHighOpenTimes));
}

const WyckoffVolumeIndicator::Reading* WyckoffVolumeIndicator::readingAt(std::int64_t index) const {
  return readings_.at(curvesDataByIndex().get(), index, [this](std::int64_t i) -> const void* { return dataAt(i); });
}

// Undoes the shift made when the row was chosen: row 3 is drawn in the colour of the class with
// value 2. Both branches use one curve name, so dataAt finds warming-up candles as well.
PlotList WyckoffVolumeIndicator::rowPlots(std::uint32_t row) const {
  PlotList plots;
  plots.reserve(1);
  if (row == 0) {
    plots.emplace_back(PlotLine("wyckoffVolumeType", std::nullopt, SharedColor()));
  } else {
    plots.emplace_back(PlotLine("wyckoffVolumeType", std::nullopt,
                                classColor(static_cast<WyckoffVolumeType>(row - 1)), 1.0, PlotStyle::histogram));
  }
  return plots;
}

// Holds for row 0 too: both calculation paths attach one data map even to a candle without a
// class.
std::uint32_t WyckoffVolumeIndicator::rowDataPerCandle(std::uint32_t) const { return 1; }

// ---- Queries ----

const PlotDataMap* WyckoffVolumeIndicator::dataAt(std::int64_t index) const {
  const PlotData* data = findData("wyckoffVolumeType", index);
  return data ? data->asMap() : nullptr;
}

std::optional<WyckoffVolumeType> WyckoffVolumeIndicator::wyckoffVolumeTypeAt(std::int64_t index) const {
  if (const Reading* r = readingAt(index)) {
    // A stored -1 is a final answer, so a warming-up candle does not go on to the map.
    return r->type < 0 ? std::nullopt : std::optional<WyckoffVolumeType>(static_cast<WyckoffVolumeType>(r->type));
  }
  const PlotDataMap* map = dataAt(index);
  const PlotData* v = map ? map->find("wyckoffVolumeType") : nullptr;
  return v ? v->asEnum<WyckoffVolumeType>() : std::nullopt;
}

// A candle without a class gives false here and in isLowVolumeOrBelow alike, so a false from one
// does not mean the other is true.
bool WyckoffVolumeIndicator::isVeryHighVolumeOrAbove(std::int64_t index) const {
  const auto t = wyckoffVolumeTypeAt(index);
  return t && (*t == WyckoffVolumeType::veryHigh || *t == WyckoffVolumeType::ultraHigh);
}

bool WyckoffVolumeIndicator::isHighVolumeOrAbove(std::int64_t index) const {
  const auto t = wyckoffVolumeTypeAt(index);
  return t && spreadRank(*t) >= spreadRank(WyckoffVolumeType::high);
}

bool WyckoffVolumeIndicator::isLowVolumeOrBelow(std::int64_t index) const {
  const auto t = wyckoffVolumeTypeAt(index);
  return t && spreadRank(*t) <= spreadRank(WyckoffVolumeType::low);
}

// Means strictly above the average, whatever the class: at an average of 100 and default ratios, a
// volume of 110 sets the flag yet is classed normal.
bool WyckoffVolumeIndicator::isAboveAverageHighVolume(std::int64_t index) const {
  if (const Reading* r = readingAt(index)) return r->aboveAverageHighVolume;
  const PlotDataMap* map = dataAt(index);
  const PlotData* v = map ? map->find("aboveAverageHighVolume") : nullptr;
  return v && v->asBool().value_or(false);
}

std::shared_ptr<const OpenTimeSet> WyckoffVolumeIndicator::getOpenTimesOfUltraHighVolumes(std::int64_t index) const {
  const OpenTimeSet* set = openTimesOfUltraHighVolumesAt(index);
  if (set == nullptr) return noOpenTimes();
  return std::make_shared<const OpenTimeSet>(*set);  // a view: shares the log, copies no time
}

// A warming-up candle gives a pointer to the empty set, not null, so callers must tell "no times"
// from "no candle".
const OpenTimeSet* WyckoffVolumeIndicator::openTimesOfUltraHighVolumesAt(std::int64_t index) const {
  if (const Reading* r = readingAt(index)) return r->ultraHighOpenTimes;
  const PlotDataMap* map = dataAt(index);
  const PlotData* v = map ? map->find("openTimesOfUltraHighVolumes") : nullptr;
  return v ? v->object<OpenTimeSet>() : nullptr;
}

// Compares the plotted volumes, not the classes, despite the curve's name. A count of 3 at index 0
// reads four candles: 50, 40, 30, 20 from the newest back passes, while two equal neighbours or a
// warming-up candle fail it.
bool WyckoffVolumeIndicator::consecutiveVolumesAreIncreasing(std::int64_t count, std::int64_t index) const {
  for (std::int64_t k = index; k < index + count; ++k) {
    const auto newer = getValue(k, "wyckoffVolumeType");
    const auto older = getValue(k + 1, "wyckoffVolumeType");
    if (!newer || !older || !(*newer > *older)) return false;
  }
  return true;
}

// The mirror case, equally strict: with a count of 2, volumes of 20, 30, 40 from the newest back
// pass.
bool WyckoffVolumeIndicator::consecutiveVolumesAreDecreasing(std::int64_t count, std::int64_t index) const {
  for (std::int64_t k = index; k < index + count; ++k) {
    const auto newer = getValue(k, "wyckoffVolumeType");
    const auto older = getValue(k + 1, "wyckoffVolumeType");
    if (!newer || !older || !(*newer < *older)) return false;
  }
  return true;
}

}  // namespace zedevid
