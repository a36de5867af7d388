/*
 * Shows one runner session as a card with metrics, status boxes and control buttons, and sends the
 * user's commands for it. `render` derives the whole card from the stored session and the current
 * time, then calls `renderGrid`, which a repeating timer also runs alone to keep ages and latency
 * current. Commands finish in callbacks that may arrive after the card is gone, so each first
 * checks a weak pointer to the card's life flag. Busy flags are set before a request and cleared
 * in its callback, with a redraw after each change.
 */
#include "app/features/runner/presentation/active_vps_management_card.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/runner/application/runner_command_writer.h"
#include "app/features/runner/data/runner_commands_repository.h"
#include "app/features/runner/presentation/runner_deployment_texts.h"
#include "app/features/runner/presentation/runner_formatting.h"
#include "app/features/runner/presentation/runner_widgets_common.h"

namespace zedevid {
namespace rdt = runner_deployment_texts;
using namespace runner_ui;

namespace {

std::string upperText(std::string text) {
  // `std::toupper` is undefined for negative values, hence the cast to unsigned char. Only single
  // bytes are mapped.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// The ping is the span between two stamps of the command record, not a time taken by this program.
// Without an execution stamp there is no result.
std::optional<std::int64_t> measuredPingMs(const std::optional<DateTime>& executedAt, DateTime createdAt) {
  if (!executedAt) return std::nullopt;
  // The integer division drops the remainder, so a count of 45999 gives 45. If the execution stamp
  // lies before the creation stamp, as clocks that disagree can cause, the result is held at 0.
  return std::max<std::int64_t>(0, executedAt->difference(createdAt).count() / 1000);
}

VpsMetricsGrid::VpsMetricsGrid(const ScreenContext& context, std::function<void()> ping,
                               std::function<void(const std::string&)> ipCopied, QWidget* parent)
    : QWidget(parent), context_(context), ping_(std::move(ping)), ipCopied_(std::move(ipCopied)) {
  setObjectName(QStringLiteral("vpsMetricsGrid"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  const Language l = context_.language;
  // Each key names a row three times over: in the widget's object name, in `values_`, and in the
  // lookups of `setInput`. A key changed here has to be changed there too.
  const std::pair<const char*, std::string> rows[] = {
      {"cloudProvider", rdt::kCloudHostProvider.str(l)}, {"creationDate", rdt::kCreationDate.str(l)}, {"cpu", rdt::kCpuLoad.str(l)},
      {"memory", rdt::kMemory.str(l)},                   {"serverIp", rdt::kServerIp.str(l)},         {"latency", rdt::kExecutionLatency.str(l)},
      {"heartbeat", rdt::kHeartbeat.str(l)},             {"datacenter", rdt::kDatacenter.str(l)},     {"broker", rdt::kConnectedBroker.str(l)}};
  int r = 0;
  for (const auto& [key, title] : rows) {
    auto* name = label(title, this, nullptr, false);
    auto* value = label("", this, nullptr, false);
    value->setObjectName(QStringLiteral("metric_%1").arg(QString::fromLatin1(key)));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(name, r, 0);
    grid->addWidget(value, r, 1);
    values_[key] = value;
    // The string_view compares the characters; comparing the `const char*` values would compare
    // addresses. `setInput` uses `copyIp_` and `ping_button_` without a null check, so the rows
    // that create them must stay in the table.
    if (std::string_view(key) == "serverIp") {
      copyIp_ = new QToolButton(this);
      copyIp_->setObjectName(QStringLiteral("copyIp"));
      copyIp_->setText(QStringLiteral("⧉"));
      copyIp_->setToolTip(qs(rdt::kCopyIp.str(l)));
      grid->addWidget(copyIp_, r, 2);
      connect(copyIp_, &QToolButton::clicked, this, [this] {
        // `ip_` is read at the click, so the address of the latest `setInput` is copied, not the
        // one known at construction.
        QApplication::clipboard()->setText(qs(ip_));
        if (ipCopied_) ipCopied_(rdt::kIpCopied.str(context_.language));
      });
    }
    if (std::string_view(key) == "latency") {
      ping_button_ = new QToolButton(this);
      ping_button_->setObjectName(QStringLiteral("pingButton"));
      ping_button_->setToolTip(qs(rdt::kTestPing.str(l)));
      grid->addWidget(ping_button_, r, 2);
      connect(ping_button_, &QToolButton::clicked, this, [this] {
        if (ping_) ping_();
      });
    }
    ++r;
  }
  // The value column takes the spare width, which leaves the titles and the small buttons at their
  // natural size.
  grid->setColumnStretch(1, 1);
}

QLabel* VpsMetricsGrid::row(const char* key, const std::string&) { return values_.at(key); }

// Redraws every row from one input and keeps nothing of it but the address for the copy button. It
// can be called as often as needed, since each call sets both the highlighted and the plain state.
void VpsMetricsGrid::setInput(const Input& in) {
  const AppThemeStyle& style = styleOf(context_);
  const RunnerSession& s = in.session;
  const auto put = [&](const char* key, const std::string& text, bool highlight) {
    QLabel* value = values_.at(key);
    value->setText(qs(text));
    value->setProperty("highlight", highlight);
    // The empty style sheet matters: without it, a value that was highlighted once would keep its
    // colour and font.
    value->setStyleSheet(highlight ? QStringLiteral("color:%1;font-family:'%2';").arg(rgba(style.success), qs(style.monoFontFamily)) : QString());
  };
  put("cloudProvider", upperText(s.cloudProvider), in.online);
  put("creationDate", formatCreationDate(s.createdAt), false);
  // The limits are exclusive: 59.9 % CPU is highlighted and 60 % is not, and likewise for memory
  // at 300 MB.
  put("cpu", s.formattedCpu(), s.cpuPercent < 60);
  put("memory", s.formattedRam(), s.memoryRssMb < 300);
  const bool hasIp = s.serverIp && !s.serverIp->empty();
  // Kept apart from the shown text, so that the placeholder for a missing address never reaches
  // the clipboard.
  ip_ = hasIp ? *s.serverIp : std::string();
  put("serverIp", hasIp ? *s.serverIp : rdt::kHiddenPending.str(context_.language), false);
  copyIp_->setVisible(hasIp);
  put("latency", in.latencyText,
      (s.latencyMs >= 1 && s.latencyMs <= 79) || (in.lastMeasuredPing && *in.lastMeasuredPing < 80));
  // Pinging needs an online runner and a callback. During a ping the button stays visible but is
  // disabled, with an ellipsis as its text.
  ping_button_->setVisible(in.online && static_cast<bool>(ping_));
  ping_button_->setEnabled(!in.pinging);
  ping_button_->setText(in.pinging ? QStringLiteral("…") : QStringLiteral("⚡"));
  put("heartbeat", in.heartbeatText, in.online);
  // No recorded region is shown as unknown, never as a made-up location.
  put("datacenter", s.datacenterRegion && !s.datacenterRegion->empty() ? *s.datacenterRegion : std::string("—"), false);
  put("broker", upperText(s.broker) + " (" + s.brokerEnv + ")", false);
}

// Builds all widgets once; later changes go through `render`, which only sets texts, styles and
// visibility. The widgets have this card or one of its boxes as parent, so Qt deletes them with
// it.
ActiveVpsManagementCard::ActiveVpsManagementCard(const RunnerScreenServices& services, const RunnerSession& session,
                                                 ManagementCardActions actions, QWidget* parent)
    : QWidget(parent), services_(services), session_(session), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("activeVpsManagementCard"));
  const Language language = services_.context.language;
  const AppThemeStyle& style = styleOf(services_.context);
  auto* v = new QVBoxLayout(this);
  auto* header = new QHBoxLayout();
  icon_ = label("●", this, "nodeIcon", false);
  title_ = label("", this, "nodeTitle", false);
  chip_ = label("", this, "providerChip", false);
  header->addWidget(icon_);
  header->addWidget(title_, 1);
  header->addWidget(chip_);
  v->addLayout(header);
  subtitle_ = label("", this, "nodeSubtitle");
  v->addWidget(subtitle_);

  errorBox_ = tintedBox(style.error, this);
  errorBox_->setObjectName(QStringLiteral("nodeErrorBox"));
  auto* eb = new QVBoxLayout(errorBox_);
  errorText_ = label("", errorBox_, "nodeErrorText");
  eb->addWidget(errorText_);
  v->addWidget(errorBox_);

  warningBox_ = tintedBox(style.warning, this);
  warningBox_->setObjectName(QStringLiteral("heartbeatWarning"));
  auto* wb = new QHBoxLayout(warningBox_);
  wb->addWidget(label(rdt::kNoHeartbeatWarning.str(language), warningBox_), 1);
  auto* reconfigure = new QPushButton(buttonText(qs(rdt::kReconfigure.str(language))), warningBox_);
  reconfigure->setObjectName(QStringLiteral("reconfigure"));
  reconfigure->setFlat(true);
  wb->addWidget(reconfigure);
  v->addWidget(warningBox_);
  connect(reconfigure, &QPushButton::clicked, this, [this] {
    if (actions_.reconfigure) actions_.reconfigure();
  });

  grid_ = new VpsMetricsGrid(
      services_.context, [this] { ping(); }, [this](const std::string& text) { showMessage(text, "success"); }, this);
  v->addWidget(grid_);

  auto* controls = new QHBoxLayout();
  start_ = new QPushButton(buttonText(qs(rdt::kStartVps.str(language))), this);
  start_->setObjectName(QStringLiteral("startVps"));
  stop_ = new QPushButton(buttonText(qs(rdt::kStopVps.str(language))), this);
  stop_->setObjectName(QStringLiteral("stopVps"));
  stop_->setStyleSheet(QStringLiteral("color:%1;").arg(rgba(style.error)));
  sync_ = new QPushButton(buttonText(qs(rdt::kSyncStrategy.str(language))), this);
  sync_->setObjectName(QStringLiteral("syncStrategy"));
  controls->addWidget(start_);
  controls->addWidget(stop_);
  controls->addWidget(sync_);
  v->addLayout(controls);
  connect(start_, &QPushButton::clicked, this, [this] { control(true); });
  connect(stop_, &QPushButton::clicked, this, [this] { control(false); });
  connect(sync_, &QPushButton::clicked, this, [this] { sync(); });

  // The click handler outlives this constructor, so it captures `action` by value; a reference to
  // the parameter would dangle. An action that was not supplied leaves its button visible but
  // without effect.
  const auto wide = [&](const char* name, const Tr& text, const std::function<void()>& action) {
    auto* b = new QPushButton(buttonText(qs(text.str(language))), this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, [action] {
      if (action) action();
    });
    return b;
  };
  v->addWidget(wide("viewAudit", rdt::kViewAudit, actions_.viewIncidents));
  v->addWidget(wide("openHealthDashboard", rdt::kOpenHealth, actions_.openHealthDashboard));
  auto* last = new QHBoxLayout();
  last->addWidget(wide("changeVps", rdt::kChangeVps, actions_.changeVps));
  auto* emergency = wide("emergencyStop", rdt::kEmergencyStop, actions_.emergencyStop);
  emergency->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;}").arg(rgba(style.error), rgba(style.onError)));
  last->addWidget(emergency);
  v->addLayout(last);
  message_ = label("", this, "managementMessage");
  message_->setVisible(false);
  v->addWidget(message_);

  // Must come after all widgets exist, as it touches nearly every one of them. Without a loop the
  // card still works, but its ages change only when something else redraws it.
  render();
  if (services_.loop) timer_ = services_.loop->schedule(kTick, [this] { tick(); });
}

ActiveVpsManagementCard::~ActiveVpsManagementCard() {
  *alive_ = false;
  // `tick` has no life check of its own, so the pending timer has to be cancelled here. The
  // command callbacks rely on their weak pointer instead, which expires when the `alive_` member
  // is destroyed.
  if (services_.loop && timer_) services_.loop->cancel(timer_);
}

void ActiveVpsManagementCard::tick() {
  // Schedules the next run itself, and stores the new handle so that the destructor cancels the
  // pending timer and not one that has already fired. The loop is not null here, because only the
  // loop calls this method.
  timer_ = services_.loop->schedule(kTick, [this] { tick(); });
  // Only the grid is refreshed; the title, the boxes and the buttons wait for the next `render`.
  renderGrid();
}

// Replaces the session but keeps `lastPing_` and the busy flags, so an update that arrives during
// a command does not enable the buttons early.
void ActiveVpsManagementCard::setSession(const RunnerSession& session) {
  session_ = session;
  render();
}

void ActiveVpsManagementCard::renderGrid() {
  const Language language = services_.context.language;
  // A clock supplied by the services takes precedence over the system time.
  const DateTime now = services_.now ? services_.now() : DateTime::now();
  VpsMetricsGrid::Input in;
  in.session = session_;
  in.online = session_.isActuallyOnline(now);
  in.lastMeasuredPing = lastPing_;
  in.pinging = pinging_;
  in.heartbeatText = formatHeartbeatAge(session_.lastHeartbeatAt, now, language);
  // A ping measured by this card outranks the session's figure: with a ping of 45 and a session
  // latency of 120, the text is built from 45.
  in.latencyText = formatLatencyRating(lastPing_.value_or(session_.latencyMs), language);
  grid_->setInput(in);
}

void ActiveVpsManagementCard::render() {
  const Language language = services_.context.language;
  const AppThemeStyle& style = styleOf(services_.context);
  const DateTime now = services_.now ? services_.now() : DateTime::now();
  const bool online = session_.isActuallyOnline(now);
  setProperty("online", online);
  icon_->setStyleSheet(QStringLiteral("color:%1;").arg(rgba(online ? style.success : style.outline)));
  title_->setText(qs((online ? rdt::kActiveNode : rdt::kNodeDisconnected).str(language)));
  chip_->setText(qs(upperText(session_.cloudProvider)));
  subtitle_->setText(qs((online ? rdt::kActiveNodeSub : rdt::kDisconnectedSub).str(language)));
  const bool error = session_.status == RunnerStatus::error;
  errorBox_->setVisible(error);
  errorText_->setText(qs(session_.errorMessage.value_or(rdt::kDefaultError.str(language))));
  // A runner in error shows only the error box, even when it is offline; the heartbeat warning is
  // for those offline without an error.
  warningBox_->setVisible(!online && !error);
  // Start and stop exclude each other, and syncing is offered only while online. The labels are
  // not set here, so the "requested" text put on a button by `control` survives a redraw.
  start_->setVisible(!online);
  stop_->setVisible(online);
  sync_->setVisible(online);
  for (QPushButton* b : {start_, stop_, sync_}) b->setEnabled(!actionLoading_);
  renderGrid();
}

// The text stays until the next message replaces it; no timer hides it.
void ActiveVpsManagementCard::showMessage(const std::string& text, const char* role) {
  message_->setText(qs(text));
  message_->setProperty("colourRole", QString::fromLatin1(role));
  message_->setVisible(true);
}

// Start sends a resume action and stop a stop action, both through the writer. One request runs at
// a time: further calls return silently until the callback has cleared the flag.
void ActiveVpsManagementCard::control(bool start) {
  const Language language = services_.context.language;
  if (!services_.writer || actionLoading_) return;
  // Set before `render`, which reads it to disable all three buttons at once.
  actionLoading_ = true;
  QPushButton* button = start ? start_ : stop_;
  // The runner has not executed it yet: the button says so until it has.
  button->setText(buttonText(qs(rdt::kRequested.str(language))));
  render();
  std::weak_ptr<bool> alive = alive_;
  services_.writer->control(session_, start ? RunnerControlAction::resume : RunnerControlAction::stop,
                            [this, alive, start, button, language](Outcome<RunnerCommand> done) {
                              // Has to come before any use of `this` or `button`, since the button
                              // is destroyed together with the card.
                              if (alive.expired()) return;
                              actionLoading_ = false;
                              // The label is restored on success and on failure alike, otherwise
                              // the button would go on saying "requested".
                              button->setText(buttonText(qs((start ? rdt::kStartVps : rdt::kStopVps).str(language))));
                              if (done) {
                                showMessage((start ? rdt::kStartSent : rdt::kStopSent).str(language), start ? "success" : "warning");
                              } else {
                                showMessage(getExceptionString(done.error(), language), "error");
                              }
                              render();
                            });
}

// Sends the command with an empty JSON object as its payload and reports only whether sending
// worked; it does not wait for execution as `ping` does. It sets no busy flag, so the button stays
// enabled while the request is under way.
void ActiveVpsManagementCard::sync() {
  const Language language = services_.context.language;
  if (!services_.commands) return;
  std::weak_ptr<bool> alive = alive_;
  services_.commands->sendCommand({"SYNC_CONFIG", Json::object()}, session_.runnerToken, session_.strategyId,
                                  [this, alive, language](Outcome<RunnerCommand> sent) {
                                    if (alive.expired()) return;
                                    if (sent) return showMessage(rdt::kSyncSent.str(language), "success");
                                    showMessage(rdt::kSyncFailed.str(language) + getExceptionString(sent.error(), language), "error");
                                  });
}

// Works in two steps: send the command, then wait for its execution and work out the time from the
// finished record. `pinging_` stays set across both, and each way out clears it while the card
// lives.
void ActiveVpsManagementCard::ping() {
  const Language language = services_.context.language;
  if (!services_.commands || pinging_) return;
  pinging_ = true;
  renderGrid();
  std::weak_ptr<bool> alive = alive_;
  // Shared by both steps and copied into their callbacks, as this local is gone by the time they
  // run. It leaves `lastPing_` alone, so an earlier measurement stays on show after a failed ping.
  auto failed = [this, alive, language](const std::exception_ptr& error) {
    if (alive.expired()) return;
    pinging_ = false;
    showMessage(rdt::kPingFailed.str(language) + getExceptionString(error, language), "error");
    renderGrid();
  };
  services_.commands->sendEmergencyCommand(
      "PING", session_.runnerToken, session_.strategyId, [this, alive, language, failed](Outcome<RunnerCommand> sent) {
        // `services_` is a member, so the next step may reach for it only after this check.
        if (alive.expired()) return;
        if (!sent) return failed(sent.error());
        services_.commands->waitForCommandExecution(
            sent.value().id, seconds(4), [this, alive, language, failed](Outcome<RunnerCommand> done) {
              if (alive.expired()) return;
              if (!done) return failed(done.error());
              // The wait can succeed with a command that ended in another status. Its error text,
              // or "failed" without one, is wrapped as an exception so that it takes the same path
              // as the other failures.
              if (done.value().status != CommandStatus::executed) {
                return failed(std::make_exception_ptr(std::runtime_error(done.value().errorMessage.value_or("failed"))));
              }
              pinging_ = false;
              // Without an execution stamp this becomes empty: the message then says 0, while the
              // grid goes back to the session's own latency.
              lastPing_ = measuredPingMs(done.value().executedAt, done.value().createdAt);
              showMessage(rdt::kPongA.str(language) + std::to_string(lastPing_.value_or(0)) + rdt::kMs.str(language), "success");
              renderGrid();
            });
      });
}

}  // namespace zedevid
