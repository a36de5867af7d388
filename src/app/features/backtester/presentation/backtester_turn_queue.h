#pragma once

// Work that the window's loop does over several of its turns, one piece a turn, in the order it
// was queued: the results' cards and charts, built, laid out and painted together, held the loop
// for several frames.

#include <QObject>
#include <functional>

namespace zedevid {

// Runs `piece` on a turn of its own, after every piece queued before it, unless `context` is gone.
// A piece's own next step (`ahead`) goes before the others, so that what it began ends first.
// `file` and `line` say where it was queued, for the timer below.
void onLaterTurn(QObject* context, std::function<void()> piece, bool ahead = false, const char* file = __builtin_FILE(),
                 int line = __builtin_LINE());

// Hears, after each piece, where it was queued and how long it held the loop (measurements tell
// which piece to split by it); none by default.
using TurnPieceTimer = std::function<void(const char* file, int line, double ms)>;
void setTurnPieceTimer(TurnPieceTimer timer);

}  // namespace zedevid
