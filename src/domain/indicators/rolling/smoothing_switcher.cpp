#include "domain/indicators/rolling/smoothing_switcher.h"

namespace zedevid {

SmoothingSwitcher::SmoothingSwitcher(const SmoothingSwitcher&) = default;
SmoothingSwitcher::SmoothingSwitcher(SmoothingSwitcher&&) = default;
SmoothingSwitcher& SmoothingSwitcher::operator=(const SmoothingSwitcher&) = default;
SmoothingSwitcher& SmoothingSwitcher::operator=(SmoothingSwitcher&&) = default;
SmoothingSwitcher::~SmoothingSwitcher() = default;

SmoothingSwitcher::SmoothingSwitcher(int length, SmoothType smoothType)
    : smoothType_(smoothType),
      length_(clampLength(length)),
      calc_(make(smoothType, length_)),
      values_(static_cast<std::size_t>(length_)),
      volumes_(static_cast<std::size_t>(length_)) {}

SmoothingSwitcher::Average SmoothingSwitcher::make(SmoothType smoothType, int n) {
  switch (smoothType) {
    case SmoothType::ema: return RollingEMA(n);
    case SmoothType::smma:
    case SmoothType::rma: return RunningMovingAverage(n);
    case SmoothType::wma: return RollingWMA(n);
    case SmoothType::vwma: return RollingVWMA(n);
    case SmoothType::hma: return RollingHMA(n);
    case SmoothType::thma: return RollingTHMA(n);
    case SmoothType::ehma: return RollingEHMA(n);
    case SmoothType::tenkan: return RollingTenkan(n);
    case SmoothType::tema: return RollingTEMA(n);
    case SmoothType::alma: return RollingALMA(n, 0.85, 6.0);
    case SmoothType::swma: return RollingSwma();
    case SmoothType::none: return RollingIdentity();
    case SmoothType::sum: return RollingSum(n);
    case SmoothType::sma:
    default: return RollingSMA(n);
  }
}

void SmoothingSwitcher::keepVolumes() {
  volumes_.clear();
  for (std::size_t i = 0; i < values_.count(); ++i) volumes_.push(1.0);
  volumesKept_ = true;
}

void SmoothingSwitcher::build() {
  calc_ = make(smoothType_, length_);
  // The history is the last `length` inputs, the newest bar's included: with a finite newest bar
  // the oldest committed one falls out.
  const std::size_t count = values_.count();
  const std::size_t skip = pending_ && count == values_.capacity() ? 1 : 0;
  for (std::size_t i = skip; i < count; ++i) {
    const auto at = static_cast<std::int64_t>(i);
    dispatch(true, values_[at], volumesKept_ ? volumes_[at] : 1.0);
  }
  // The newest bar stays open for replacements; a gap bar is replayed as one.
  if (barOpen_) dispatch(true, pending_ ? pendingValue_ : kNaN, pendingVolume_);
}

void SmoothingSwitcher::reconfigure(int length, SmoothType smoothType) {
  length = clampLength(length);
  const bool kindChanged = smoothType != smoothType_;
  smoothType_ = smoothType;
  if (length != length_) {
    length_ = length;
    values_.resize(static_cast<std::size_t>(length));
    volumes_.resize(static_cast<std::size_t>(length));
    build();
  } else if (kindChanged) {
    build();
  } else if (auto* tema = std::get_if<RollingTEMA>(&calc_)) {
    // The one average that reacts to an unchanged length: its value is absent until the next add.
    tema->reconfigure(LengthConfig{length});
  }
}

void SmoothingSwitcher::clear() {
  values_.clear();
  volumes_.clear();
  volumesKept_ = false;
  barOpen_ = false;
  pending_ = false;
  std::visit([](auto& calc) { calc.clear(); }, calc_);
}

void SmoothingSwitcher::keepRun(const double* values, std::size_t count) {
  // Bar i of the run commits bar i - 1 (the bar held before the run for i = 0), and only the
  // newest `capacity` commits stay: those, from the oldest of them on.
  const std::size_t capacity = values_.capacity();
  std::size_t from = count - 1;
  std::size_t kept = 0;
  while (from > 0 && kept < capacity) {
    --from;
    if (std::isfinite(values[from])) ++kept;
  }
  if (kept < capacity) commit();
  for (std::size_t i = from; i + 1 < count; ++i) {
    if (!std::isfinite(values[i])) continue;
    values_.push(values[i]);
    if (volumesKept_) volumes_.push(1.0);
  }
  pending_ = std::isfinite(values[count - 1]);
  pendingValue_ = values[count - 1];
  pendingVolume_ = 1.0;
  barOpen_ = true;
}

RollingReading<double> SmoothingSwitcher::addNewBar(double value) {
  const std::optional<double> v = addValue(true, value);
  return RollingReading<double>{v ? *v : 0.0, v.has_value()};
}

}  // namespace zedevid
