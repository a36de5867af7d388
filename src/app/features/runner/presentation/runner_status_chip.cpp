/*
 * Turns the sessions stream and the pending requests into one of four displays: a loading mark, an
 * activate button, a chip with its emergency button, or nothing after a failure without data. Both
 * subscriptions feed render(), which works from the members, so session_, loaded_ and failed_ must
 * be set before it runs. Menu entries and the emergency button go through choose(), which opens a
 * screen or sends a command and reports its outcome in the message bar.
 */
#include "app/features/runner/presentation/runner_status_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/runner/application/runner_providers.h"
#include "app/features/runner/domain/runner_texts.h"

namespace zedevid {

namespace rt = runner_texts;

RunnerStatusChip::RunnerStatusChip(RunnerScreenDeps deps, std::string strategyId, std::string strategyName,
                                   std::optional<std::string> broker, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      strategyId_(std::move(strategyId)),
      strategyName_(std::move(strategyName)),
      broker_(std::move(broker)) {
  setObjectName(QStringLiteral("runnerStatusChip"));
  operations_ = deps_.container->read(runnerOperationsControllerProvider);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  spinner_ = new QLabel(QStringLiteral("…"), this);
  spinner_->setObjectName(QStringLiteral("runnerChipLoading"));
  spinner_->setFixedSize(16, 16);
  activate_ = new QPushButton(this);
  activate_->setObjectName(QStringLiteral("runnerChipActivate"));
  chip_ = new QPushButton(this);
  chip_->setObjectName(QStringLiteral("runnerChipButton"));
  emergency_ = new QPushButton(QStringLiteral("⏻"), this);
  emergency_->setObjectName(QStringLiteral("runnerChipEmergency"));
  emergency_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(QString::fromLatin1(kRunnerError)));
  for (QWidget* w : std::initializer_list<QWidget*>{spinner_, activate_, chip_, emergency_}) row->addWidget(w);
  connect(activate_, &QPushButton::clicked, this, [this] { openDeployment(); });
  connect(emergency_, &QPushButton::clicked, this, [this] { choose("emergency"); });
  connect(chip_, &QPushButton::clicked, this, [this] {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("runnerChipMenu"));
    // The menu is a child of the chip but made anew on each click, so without deletion on close
    // old ones would pile up until the chip goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const Language l = deps_.language;
    for (const std::string& value : menuValues()) {
      QString label;
      if (value == "config") label = qs(rt::kMenuDeploy.in(l));
      if (value == "incidents") label = qs(rt::kChipAudit.in(l));
      // session_ can be read unchecked here: menuValues() lists start_vps only for a session with
      // a non-empty address.
      if (value == "start_vps") label = qs(rt::kStartVps.in(l)) + QStringLiteral(" (") + qs(session_->serverIp.value_or("")) + QStringLiteral(")");
      if (value == "stop_vps") label = qs(rt::kStopVps.in(l));
      if (value == "emergency") {
        menu->addSeparator();
        label = qs(rt::kChipEmergency.in(l));
      }
      QAction* action = menu->addAction(buttonText(label));
      action->setData(qs(value));
      connect(action, &QAction::triggered, this, [this, value] { choose(value); });
    }
    menu->popup(chip_->mapToGlobal(QPoint(0, chip_->height())));
  });
  subscriptions_.push_back(deps_.container->listen(
      userRunnerSessionsStreamProvider,
      [this](const AsyncValue<std::vector<RunnerSession>>*, const AsyncValue<std::vector<RunnerSession>>& next) {
        // An error that still carries earlier data doesn't count as failed, so the last known
        // session stays on show.
        failed_ = next.hasError() && !next.hasValue();
        if (const auto* list = next.valueOrNull()) {
          loaded_ = true;
          // Cleared first so that a session gone from the list also leaves the chip. Should
          // several match the strategy, the last one in the list wins.
          session_.reset();
          for (const auto& s : *list) {
            if (s.strategyId == strategyId_) session_ = s;
          }
        }
        render();
      },
      true));
  // The signal's argument is ignored: any change in the requested set redraws, and render() looks
  // up its own session's id.
  subscriptions_.push_back(operations_->writer().onRequestedChanged().listen([this](const std::string&) { render(); }));
  render();
}

// Start needs a known address and stop needs an online runner, so the two never appear together.
// An offline session without an address gets neither, which leaves config, incidents and
// emergency.
std::vector<std::string> RunnerStatusChip::menuValues() const {
  std::vector<std::string> values{"config", "incidents"};
  if (session_) {
    const bool online = session_->isActuallyOnline(operations_->clock().now());
    const bool address = session_->serverIp && !session_->serverIp->empty();
    if (!online && address) values.push_back("start_vps");
    if (online) values.push_back("stop_vps");
  }
  values.push_back("emergency");
  return values;
}

void RunnerStatusChip::openDeployment() {
  if (deps_.openers.deployment) deps_.openers.deployment(window(), {strategyId_, strategyName_, broker_, false});
}

void RunnerStatusChip::choose(const std::string& value) {
  // Commands finish later, when the chip may be gone, so their callbacks test this guarded pointer
  // before using the chip as message host. The language is copied so that they needn't read it
  // from the chip.
  QPointer<RunnerStatusChip> shown(this);
  const Language l = deps_.language;
  if (value == "config") return openDeployment();
  if (value == "incidents") {
    if (deps_.openers.incidents) deps_.openers.incidents(window(), strategyId_, strategyName_);
    return;
  }
  if (value == "emergency") {
    if (session_ && deps_.openers.emergency) deps_.openers.emergency(window(), *session_, strategyId_, strategyName_);
    return;
  }
  // From here on the session is dereferenced; a value that matches neither branch below has no
  // effect.
  if (!session_) return;
  if (value == "start_vps") {
    operations_->startVpsSession(*session_, [shown, l](Outcome<RunnerCommand> done) {
      if (!shown) return;
      if (done) return showRunnerMessage(shown, qs(rt::kStartSignalSent.in(l)), RunnerMessageRole::success);
      showRunnerMessage(shown, qs(getExceptionString(done.error(), l)), RunnerMessageRole::error);
    });
  } else if (value == "stop_vps") {
    operations_->stopVpsSession(*session_, [shown, l](Outcome<RunnerCommand> done) {
      if (!shown) return;
      if (done) return showRunnerMessage(shown, qs(rt::kStoppedOnVps.in(l)), RunnerMessageRole::warning);
      showRunnerMessage(shown, qs(getExceptionString(done.error(), l)), RunnerMessageRole::error);
    });
  }
}

void RunnerStatusChip::render() {
  const Language l = deps_.language;
  // loaded_ never goes back to false, so the spinner can't return once data has come.
  spinner_->setVisible(!loaded_ && !failed_);
  activate_->setVisible(loaded_ && !failed_ && !session_);
  chip_->setVisible(loaded_ && !failed_ && session_.has_value());
  emergency_->setVisible(loaded_ && !failed_ && session_.has_value());
  activate_->setText(qs(rt::kActivate.in(l)));
  activate_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 8px; padding: 4px 10px; }")
                               .arg(QString::fromLatin1(kRunnerPrimary)));
  chip_->setToolTip(qs(rt::kChipOptions.in(l)));
  emergency_->setToolTip(qs(rt::kMenuEmergency.in(l)));
  if (!session_) return;
  const bool online = session_->isActuallyOnline(operations_->clock().now());
  const char* colour = kRunnerWarning;
  const char* tone = "warning";
  QString text = qs(rt::kOffline.in(l));
  // An error status outranks being online: a runner that is online but reports an error is shown
  // red, not green.
  if (session_->status == RunnerStatus::error) {
    colour = kRunnerError;
    tone = "error";
    text = qs(rt::kNodeError.in(l));
  } else if (online) {
    colour = kRunnerSuccess;
    tone = "success";
    text = qs(rt::kOnline.in(l));
  }
  // A pending request replaces only the words. Colour and tone still tell the runner's state, so a
  // chip can be green and read as requested while a stop is pending.
  if (operations_->writer().isRequested(session_->id)) text = qs(rt::kRequested.in(l));
  chip_->setText(QStringLiteral("● ") + text + QStringLiteral(" ▾"));
  chip_->setProperty("tone", QString::fromLatin1(tone));
  const QColor c(QString::fromLatin1(colour));
  // %1 takes the text colour, and the repeated %2 to %4 its red, green and blue for a 12 % fill
  // and a 30 % border: #22C55E gives 34, 197 and 94.
  chip_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: rgba(%2,%3,%4,0.12); border: 1px solid rgba(%2,%3,%4,0.30);"
                                      " border-radius: 10px; padding: 4px 10px; }")
                           .arg(QString::fromLatin1(colour))
                           .arg(c.red())
                           .arg(c.green())
                           .arg(c.blue()));
}

}  // namespace zedevid
