/*
 * Shows short messages in one label per top-level window, coloured by meaning, and hides each
 * after four seconds. The label and its timer are found by object name and created on first use,
 * so the window itself holds the state and the names must stay in step with the lookups.
 */
#include "app/features/runner/presentation/runner_screen_deps.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace zedevid {

QString runnerRoleColour(RunnerMessageRole role) {
  switch (role) {
    case RunnerMessageRole::success: return QString::fromLatin1(kRunnerSuccess);
    case RunnerMessageRole::warning: return QString::fromLatin1(kRunnerWarning);
    case RunnerMessageRole::error: return QString::fromLatin1(kRunnerError);
    case RunnerMessageRole::plain: break;
  }
  return QStringLiteral("#374151");
}

void showRunnerMessage(QWidget* host, const QString& text, RunnerMessageRole role) {
  if (host == nullptr) return;
  QWidget* window = host->window() != nullptr ? host->window() : host;
  auto* bar = window->findChild<QLabel*>(QStringLiteral("runnerMessageBar"), Qt::FindDirectChildrenOnly);
  if (bar == nullptr) {
    bar = new QLabel(window);
    bar->setObjectName(QStringLiteral("runnerMessageBar"));
    bar->setWordWrap(true);
    bar->setMargin(12);
  }
  bar->setText(text);
  bar->setProperty("role", static_cast<int>(role));
  bar->setStyleSheet(QStringLiteral("QLabel#runnerMessageBar { background: %1; color: white; border-radius: 8px; }")
                         .arg(runnerRoleColour(role)));
  // Window width less 32 px, held between 200 and 560: a 400 px window gives 368, a 1000 px one
  // gives 560, placed at x = 220.
  const int width = std::min(560, std::max(200, window->width() - 32));
  bar->setFixedWidth(width);
  bar->adjustSize();
  bar->move((window->width() - width) / 2, std::max(0, window->height() - bar->height() - 24));
  bar->raise();
  bar->show();
  // Hidden after a while; the text stays readable by tests until the next message.
  auto* timer = bar->findChild<QTimer*>(QStringLiteral("runnerMessageTimer"));
  if (timer == nullptr) {
    timer = new QTimer(bar);
    timer->setObjectName(QStringLiteral("runnerMessageTimer"));
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, bar, &QWidget::hide);
  }
  // Starting a running timer restarts it, so a second message gets its full time.
  timer->start(4000);
}

}  // namespace zedevid
