#pragma once

// A mouse drag standing in for a row's swipe: past 40 % of the row's width towards the start runs
// `towardsStart`, towards the end `towardsEnd`; a shorter drag is no swipe and a plain press
// stays a click. The row slides with the pointer while dragged.

#include <functional>

class QWidget;

namespace zedevid {

void installRowSwipe(QWidget* handle, QWidget* row, std::function<void()> towardsStart, std::function<void()> towardsEnd);

}  // namespace zedevid
