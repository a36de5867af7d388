/*
 * Spreads work over several turns of Qt's event loop, one piece for each shot of a timer.
 * `onLaterTurn` creates a single queue on first use, as a child of the application object, and
 * adds the piece at the back, or at the front when it is `ahead`. `runOne` discards pieces whose
 * context has been destroyed, runs the first live one and rearms the timer while others wait. The
 * queue takes no lock and relies on a `QTimer`, so it belongs to one thread.
 */
#include "app/features/backtester/presentation/backtester_turn_queue.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <deque>
#include <utility>

namespace zedevid {
namespace {

TurnPieceTimer& pieceTimer() {
  static TurnPieceTimer timer;
  return timer;
}

class TurnQueue final : public QObject {
 public:
  explicit TurnQueue(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    // Not 0 ms: the loop sends every posted event, those of the last piece's shows and layouts
    // included, before its timers, so a piece on a 0 ms timer shared their turn.
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, [this] { runOne(); });
  }

  void post(QObject* context, std::function<void()> piece, bool ahead, const char* file, int line) {
    Piece p{QPointer<QObject>(context), std::move(piece), file, line};
    if (ahead) {
      pieces_.push_front(std::move(p));
    } else {
      pieces_.push_back(std::move(p));
    }
    if (!timer_.isActive()) timer_.start();
  }

 private:
  struct Piece {
    QPointer<QObject> context;
    std::function<void()> work;
    const char* file;
    int line;
  };

  void runOne() {
    while (!pieces_.empty()) {
      // Moved out before it runs, because the work may queue its own next step and so change the
      // deque.
      Piece next = std::move(pieces_.front());
      pieces_.pop_front();
      // A dead piece uses up no turn: the loop goes on to the next one.
      if (!next.context) continue;
      if (const TurnPieceTimer& timer = pieceTimer()) {
        const auto start = std::chrono::steady_clock::now();
        next.work();
        timer(next.file, next.line, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      } else {
        next.work();
      }
      break;
    }
    if (!pieces_.empty()) timer_.start();
  }

  QTimer timer_;
  std::deque<Piece> pieces_;
};

}  // namespace

void onLaterTurn(QObject* context, std::function<void()> piece, bool ahead, const char* file, int line) {
  // Becomes null when the application object deletes its children, so no dangling queue is ever
  // used.
  static QPointer<TurnQueue> queue;
  if (!queue) queue = new TurnQueue(QCoreApplication::instance());
  queue->post(context, std::move(piece), ahead, file, line);
}

void setTurnPieceTimer(TurnPieceTimer timer) { pieceTimer() = std::move(timer); }

}  // namespace zedevid
