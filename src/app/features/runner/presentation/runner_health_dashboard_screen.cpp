/*
 * Shows one runner's live state and lets the user ping it or open its incidents. Each delivery of
 * the session stream goes through showSessions, which picks the session to follow, and then
 * render, which either shows a status line or fills the vitals cards and the metrics grid. A ping
 * runs beside this and also ends in render, so the widgets are always redrawn from the stored
 * session and ping fields. Asynchronous callbacks hold a weak pointer to `alive_` and return once
 * it has expired, which happens when the screen is destroyed or rebuilt.
 */
#include "app/features/runner/presentation/runner_health_dashboard_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/runner/data/runner_commands_repository.h"
#include "app/features/runner/presentation/active_vps_management_card.h"
#include "app/features/runner/presentation/runner_deployment_texts.h"
#include "app/features/runner/presentation/runner_formatting.h"
#include "app/features/runner/presentation/runner_incidents_sheet.h"
#include "app/features/runner/presentation/runner_widgets_common.h"

namespace zedevid {
namespace rdt = runner_deployment_texts;
using namespace runner_ui;

// The cards are created empty, in the order setSession addresses them by index: health, CPU,
// memory, ping. They reach the grid only through the closing place() call, which always acts the
// first time because `columns_` starts at 0 and the result is 2 or 4.
RunnerVitalsCards::RunnerVitalsCards(const ScreenContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  setObjectName(QStringLiteral("runnerVitals"));
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(12);
  grid_->setVerticalSpacing(12);
  const Language l = context_.language;
  const std::pair<const char*, std::string> titles[4] = {
      {"health", rdt::kSystemHealth.str(l)}, {"cpu", rdt::kCpuLoad.str(l)}, {"memory", rdt::kMemory.str(l)}, {"ping", rdt::kNetworkPing.str(l)}};
  for (int i = 0; i < 4; ++i) {
    Card& card = cards_[i];
    card.box = new QFrame(this);
    card.box->setObjectName(QStringLiteral("vital_%1").arg(QString::fromLatin1(titles[i].first)));
    auto* v = new QVBoxLayout(card.box);
    // Wrapped: four cards share 800 px, and the Russian verdicts and captions are long.
    v->addWidget(label(titles[i].second, card.box, nullptr));
    card.value = label("", card.box, nullptr);
    card.value->setObjectName(QStringLiteral("vitalValue_%1").arg(QString::fromLatin1(titles[i].first)));
    v->addWidget(card.value);
    card.bar = new QProgressBar(card.box);
    card.bar->setObjectName(QStringLiteral("vitalBar_%1").arg(QString::fromLatin1(titles[i].first)));
    // A thousand steps let the bar follow its value in tenths of a percent.
    card.bar->setRange(0, 1000);
    card.bar->setTextVisible(false);
    card.bar->setFixedHeight(4);
    v->addWidget(card.bar);
    card.subtitle = label("", card.box, nullptr);
    card.subtitle->setObjectName(QStringLiteral("vitalSubtitle_%1").arg(QString::fromLatin1(titles[i].first)));
    v->addWidget(card.subtitle);
    v->addStretch(1);
  }
  place();
}

void RunnerVitalsCards::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void RunnerVitalsCards::place() {
  // Four on a line from 600 px, else two.
  const int columns = width() >= 600 ? 4 : 2;
  // This runs on every resize, so the grid is touched only when the width crosses the limit.
  if (columns == columns_) return;
  columns_ = columns;
  // Removing a box from the layout neither deletes nor hides it. All are taken out before any is
  // added again, so that none keeps its old cell.
  for (Card& c : cards_) grid_->removeWidget(c.box);
  // The last card (i = 3) lands in row 0, column 3 with four columns and in row 1, column 1 with
  // two.
  for (int i = 0; i < 4; ++i) grid_->addWidget(cards_[i].box, i / columns, i % columns);
}

// `fill` is a share of the bar and may lie outside 0 to 1; it is clamped here, so callers can pass
// a plain ratio. Adding 0.5 before the cast rounds to the nearest step: 0.4567 becomes 457 of
// 1000. The clamped share and the role name are also kept as properties on the bar, since the
// style sheet holds only the resulting colour.
void RunnerVitalsCards::setCard(Card& card, const std::string& value, const std::string& subtitle, double fill, Argb colour,
                                const char* role) {
  card.value->setText(qs(value));
  card.subtitle->setText(qs(subtitle));
  const double clamped = std::clamp(fill, 0.0, 1.0);
  card.bar->setValue(static_cast<int>(clamped * 1000 + 0.5));
  card.bar->setProperty("fill", clamped);
  card.bar->setProperty("colourRole", QString::fromLatin1(role));
  card.bar->setStyleSheet(QStringLiteral("QProgressBar{background:rgba(255,255,255,20);border:none;}QProgressBar::chunk{background:%1;}")
                              .arg(rgba(colour)));
}

// `online` and `now` come from the caller, so the cards and the metrics grid agree on whether the
// runner is live. The verdict, its colour and its role name are chosen by three parallel chains
// that must keep the same cases; anything beyond healthy, warning and critical counts as offline.
void RunnerVitalsCards::setSession(const RunnerSession& s, bool online, DateTime now) {
  const Language l = context_.language;
  const AppThemeStyle& style = styleOf(context_);
  const RunnerHealthStatus health = s.healthStatus(now);
  const Tr& healthText = health == RunnerHealthStatus::healthy   ? rdt::kHealthy
                         : health == RunnerHealthStatus::warning ? rdt::kHighLoad
                         : health == RunnerHealthStatus::critical ? rdt::kCritical
                                                                  : rdt::kOffline;
  const Argb healthColour = health == RunnerHealthStatus::healthy   ? style.success
                            : health == RunnerHealthStatus::warning ? style.warning
                            : health == RunnerHealthStatus::critical ? style.error
                                                                     : style.outline;
  const char* healthRole = health == RunnerHealthStatus::healthy   ? "success"
                           : health == RunnerHealthStatus::warning ? "warning"
                           : health == RunnerHealthStatus::critical ? "error"
                                                                    : "outline";
  // The health bar is not a gauge: it is full while the runner is online and empty otherwise.
  setCard(cards_[0], healthText.str(l), online ? s.formattedUptime() : rdt::kOffline.str(l), online ? 1.0 : 0.0, healthColour, healthRole);
  // Exactly 80 % keeps the normal colour, and a load above 100 % simply fills the bar.
  const bool hot = s.cpuPercent > 80;
  setCard(cards_[1], s.formattedCpu(), rdt::kCpuSub.str(l), s.cpuPercent / 100.0, hot ? style.error : style.primary, hot ? "error" : "primary");
  const bool heavy = s.memoryRssMb > 350;
  // The bar is full at 512 MB, so 256 MB fills half of it, while the warning colour starts above
  // 350 MB, at a little over two thirds.
  setCard(cards_[2], s.formattedRam(), rdt::kRamSub.str(l), s.memoryRssMb / 512.0, heavy ? style.warning : style.success,
          heavy ? "warning" : "success");
  const bool slow = s.latencyMs > 200;
  // The bar is inverted, so a faster link fills it more: 100 ms gives 0.75, 200 ms gives 0.5, and
  // 400 ms or more leaves it empty. Offline there is no meaningful ping, hence the dash and the
  // empty bar.
  setCard(cards_[3], online ? std::to_string(s.latencyMs) + rdt::kMs.str(l) : std::string("-"), rdt::kPingSub.str(l),
          online ? 1.0 - std::clamp(static_cast<double>(s.latencyMs) / 400.0, 0.0, 1.0) : 0.0, slow ? style.warning : style.secondary,
          slow ? "warning" : "secondary");
}

RunnerHealthDashboardScreen::RunnerHealthDashboardScreen(const RunnerScreenServices& services, std::optional<std::string> strategyId,
                                                         QWidget* parent)
    : Screen(parent), services_(services), strategyId_(std::move(strategyId)) {
  setObjectName(QStringLiteral("runnerHealthDashboard"));
  build();
}

// Also called again by applyContext, so it expects a screen without children or layout. The
// widgets come first and the stream after them, because its callbacks write to those widgets.
void RunnerHealthDashboardScreen::build() {
  const Language l = services_.context.language;
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(label(rdt::kHealthTitle.str(l), this, "healthTitle", false));
  status_ = label("…", this, "healthStatus");
  status_->setAlignment(Qt::AlignCenter);
  outer->addWidget(status_);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  content_ = new QWidget(scroll);
  content_->setMaximumWidth(800);
  auto* v = new QVBoxLayout(content_);
  v->addWidget(label(rdt::kHealthLine.str(l), content_, "healthLine"));
  vitals_ = new RunnerVitalsCards(services_.context, content_);
  v->addWidget(vitals_);
  v->addWidget(label(rdt::kCloudHostProvider.str(l), content_, "healthSection", false));
  // The second callback writes to `message_`, which is created further down, so it may run only
  // once build() has got past that point.
  grid_ = new VpsMetricsGrid(
      services_.context, [this] { ping(); },
      [this](const std::string& text) {
        message_->setText(qs(text));
        message_->setVisible(true);
      },
      content_);
  v->addWidget(grid_);
  auto* audit = new QPushButton(buttonText(qs(rdt::kAuditTitle.str(l))), content_);
  audit->setObjectName(QStringLiteral("healthAudit"));
  v->addWidget(audit);
  message_ = label("", content_, "healthMessage");
  message_->setVisible(false);
  v->addWidget(message_);
  v->addStretch(1);
  scroll->setWidget(content_);
  outer->addWidget(scroll, 1);
  connect(audit, &QPushButton::clicked, this, [this] {
    // The sheet needs a strategy id, which is taken from the session followed at the time of the
    // click.
    if (!session_) return;
    // The top-level window is the host, so the sheet is laid over the whole window and sized by it
    // rather than by this screen.
    QWidget* host = window() ? window() : this;
    showRunnerIncidentsSheet(host, services_, session_->strategyId, runnerStrategyShortName(session_->strategyId, services_.context.language));
  });
  if (services_.watchSessions) {
    std::weak_ptr<bool> alive = alive_;
    stream_ = services_.watchSessions(
        [this, alive](std::vector<RunnerSession> sessions) {
          if (!alive.expired()) showSessions(sessions);
        },
        [this, alive](std::exception_ptr error) {
          if (alive.expired()) return;
          status_->setText(qs(getExceptionString(error, services_.context.language)));
        });
  }
  render();
}

RunnerHealthDashboardScreen::~RunnerHealthDashboardScreen() { *alive_ = false; }

// Does nothing when neither the language nor the style has changed, which spares a rebuild and a
// new stream.
void RunnerHealthDashboardScreen::applyContext(const ScreenContext& context) {
  if (context.language == services_.context.language && context.style == services_.context.style) return;
  // Every text is written when the screen is built: build it again in the new language.
  services_.context = context;
  // The old stream is dropped before its widgets are deleted.
  stream_ = Subscription();
  *alive_ = false;
  // Replacing the pointer expires the weak copies held by callbacks of the previous build, so a
  // late answer can't write to deleted widgets.
  alive_ = std::make_shared<bool>(true);
  // Direct children only: deleting one also deletes everything below it, and a recursive list
  // would still hold pointers to those.
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
  // A widget keeps its first layout, and the new one made in build() would not be installed while
  // the old one exists.
  delete layout();
  session_.reset();
  // Back to the waiting state, so that "…" stands until the new stream delivers instead of a claim
  // that the runner is disconnected.
  delivered_ = false;
  build();
}

// The first session that matches wins, and without a strategy id (absent or empty) that is simply
// the first in the list. The previous choice is cleared beforehand, so a runner that has left the
// list turns the screen to its disconnected state.
void RunnerHealthDashboardScreen::showSessions(const std::vector<RunnerSession>& sessions) {
  delivered_ = true;
  session_.reset();
  for (const RunnerSession& s : sessions) {
    if (!strategyId_ || strategyId_->empty() || s.strategyId == *strategyId_) {
      session_ = s;
      break;
    }
  }
  render();
}

void RunnerHealthDashboardScreen::render() {
  const Language l = services_.context.language;
  if (!session_) {
    status_->setVisible(true);
    content_->setVisible(false);
    // Before the first delivery the "…" stays, since nothing is known yet. Without a stream no
    // delivery can come, so the disconnected text is shown at once.
    if (delivered_ || !services_.watchSessions) status_->setText(qs(rdt::kNodeDisconnected.str(l)));
    return;
  }
  status_->setVisible(false);
  content_->setVisible(true);
  // One instant serves the whole redraw, so the online state, the health verdict and the heartbeat
  // age can't contradict each other.
  const DateTime now = services_.now ? services_.now() : DateTime::now();
  const bool online = session_->isActuallyOnline(now);
  vitals_->setSession(*session_, online, now);
  VpsMetricsGrid::Input in;
  in.session = *session_;
  in.online = online;
  in.lastMeasuredPing = lastPing_;
  in.pinging = pinging_;
  in.heartbeatText = formatHeartbeatAge(session_->lastHeartbeatAt, now, l);
  in.latencyText = session_->latencyMs > 0 ? std::to_string(session_->latencyMs) + rdt::kMs.str(l) : std::string("-");
  grid_->setInput(in);
}

// Sends a PING command, waits for it to be executed and reports the result. `pinging_` allows one
// ping at a time, and the first render() passes that state to the grid before the answer arrives.
void RunnerHealthDashboardScreen::ping() {
  const Language l = services_.context.language;
  if (!services_.commands || !session_ || pinging_) return;
  pinging_ = true;
  render();
  std::weak_ptr<bool> alive = alive_;
  const RunnerSession s = *session_;
  // Success and failure both end here, so `pinging_` is released in one place. An absent `ms`
  // means failure: the message changes, but the last measured ping stays.
  auto finish = [this, alive, l](std::optional<std::int64_t> ms, const std::string& failure) {
    if (alive.expired()) return;
    pinging_ = false;
    if (ms) lastPing_ = ms;
    message_->setText(qs(ms ? rdt::kPongA.str(l) + std::to_string(*ms) + rdt::kMs.str(l) : rdt::kPingFailed.str(l) + failure));
    message_->setVisible(true);
    render();
  };
  services_.commands->sendEmergencyCommand("PING", s.runnerToken, s.strategyId, [this, alive, l, finish](Outcome<RunnerCommand> sent) {
    if (alive.expired()) return;
    if (!sent) return finish(std::nullopt, getExceptionString(sent.error(), l));
    services_.commands->waitForCommandExecution(sent.value().id, seconds(4), [l, finish](Outcome<RunnerCommand> done) {
      if (!done) return finish(std::nullopt, getExceptionString(done.error(), l));
      // The wait can succeed with a command that the runner did not carry out, so the status is
      // checked as well.
      if (done.value().status != CommandStatus::executed) return finish(std::nullopt, done.value().errorMessage.value_or("failed"));
      // The figure comes from the command's own creation and execution times, not from a timer on
      // this device.
      finish(measuredPingMs(done.value().executedAt, done.value().createdAt), "");
    });
  });
}

}  // namespace zedevid
