#pragma once

// What a kind records per candle beside its plot history, for the queries that conditions ask on
// every candle of a replay: read by candle index (0 = newest) from one array, without the history's
// lookups and the per-candle data maps. The kind writes an entry whenever it calculates a candle
// (appended for a new candle, replacing the newest otherwise), so the column lines up with the
// history at the newest end. Each entry keeps the identity of the data the history got for that
// candle (the data's address, or a key of the record for a record the history keeps as words, as
// no map of it lasts); whenever the history changed since the column was last found to line up,
// the newest and the oldest candle of the history are checked against it, and a column that does
// not line up answers nothing, so that the caller reads the history as before.
// One thread, like its kind; a copy starts with a copy of the column.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "domain/indicators/plot_history.h"

namespace zedevid {

template <typename T, typename Identity = const void*>
class RowColumn {
 public:
  void clear() {
    rows_.clear();
    history_ = nullptr;
    checked_ = false;
  }

  // The entry of the candle the kind is calculating into `history`.
  void write(const PlotHistory& history, bool isNewCandle, Identity identity, const T& value) {
    if (history_ != &history) {
      rows_.clear();
      history_ = &history;
    }
    // Room at once for all the entries the column keeps before it drops the oldest (see below): a
    // history pass and a long live run then never copy a growing column. Only what is written is
    // touched.
    const std::size_t keep = history.capacity() + 1;
    const std::size_t most = 2 * keep + 1024;
    if (rows_.capacity() < most) rows_.reserve(most);
    checked_ = false;
    if (isNewCandle || rows_.empty()) {
      rows_.push_back(Row{identity, value});
    } else {
      rows_.back() = Row{identity, value};
    }
    // A long live run keeps what the history can still hold, and drops the rest now and then.
    if (rows_.size() >= most) rows_.erase(rows_.begin(), rows_.end() - static_cast<std::ptrdiff_t>(keep));
  }

  // The entry of candle `index` of `history`, or null when the column does not serve it.
  // `identityAt(i)` names the data the history holds for candle i.
  template <typename IdentityAt>
  const T* at(const PlotHistory* history, std::int64_t index, IdentityAt&& identityAt) const {
    if (history == nullptr || history != history_ || index < 0) return nullptr;
    const auto length = static_cast<std::int64_t>(history->length());
    const auto size = static_cast<std::int64_t>(rows_.size());
    if (index >= length || length > size) return nullptr;
    if (!checked_ || checkedChanges_ != history->changeCount()) {
      if (identityAt(0) != rows_[static_cast<std::size_t>(size - 1)].identity ||
          identityAt(length - 1) != rows_[static_cast<std::size_t>(size - length)].identity) {
        return nullptr;
      }
      checked_ = true;
      checkedChanges_ = history->changeCount();
    }
    return &rows_[static_cast<std::size_t>(size - 1 - index)].value;
  }

 private:
  struct Row {
    Identity identity;
    T value;
  };
  std::vector<Row> rows_;
  const PlotHistory* history_ = nullptr;
  mutable bool checked_ = false;
  mutable std::uint64_t checkedChanges_ = 0;
};

}  // namespace zedevid
