/*
 * Shows one strategy's runner record as a status line or as one of three cards, and keeps that
 * view current. Two sources feed it: a request that gets or creates the record, and a live
 * subscription whose matching row takes precedence. Their answers land in member fields and then
 * go through renderBody, which picks the view and reuses the current card while kind and record id
 * stay the same. Callbacks that may arrive late hold a weak token or a guarded pointer, and a
 * generation number drops answers to replaced requests.
 */
#include "app/features/runner/presentation/runner_deployment_dialog.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/frosted_strip.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/runner/presentation/active_vps_management_card.h"
#include "app/features/runner/presentation/advanced_vps_card.h"
#include "app/features/runner/presentation/emergency_stop_dialog.h"
#include "app/features/runner/presentation/invisible_cloud_deploy_card.h"
#include "app/features/runner/presentation/runner_deployment_texts.h"
#include "app/features/runner/presentation/runner_formatting.h"
#include "app/features/runner/presentation/runner_incidents_sheet.h"
#include "app/features/runner/presentation/runner_widgets_common.h"
#include "domain/services/url.h"

namespace zedevid {
namespace rdt = runner_deployment_texts;
using namespace runner_ui;

// The widgets are built before the data sources start, because a source that answers at once runs
// renderBody, which uses title_, status_, segments_ and scroll_. The closing renderBody paints the
// first state when nothing has answered yet.
RunnerDeploymentDialog::RunnerDeploymentDialog(QWidget* host, const RunnerScreenServices& services, RunnerDeploymentParams params,
                                               std::function<void()> close, QWidget* parent)
    : QWidget(parent), host_(host), services_(services), params_(std::move(params)), close_(std::move(close)) {
  setObjectName(QStringLiteral("runnerDeploymentDialog"));
  force_ = params_.forceShowDeployer;
  const Language language = services_.context.language;
  const AppThemeStyle& style = styleOf(services_.context);
  setMaximumHeight(720);
  auto* v = new QVBoxLayout(this);
  auto* header = new QHBoxLayout();
  auto* icon = label("🖥", this, "deploymentIcon", false);
  icon->setStyleSheet(QStringLiteral("background:%1;padding:6px;border-radius:8px;").arg(rgba(style.primary, 0.15)));
  header->addWidget(icon);
  auto* titles = new QVBoxLayout();
  title_ = label("", this, "deploymentTitle", false);
  titles->addWidget(title_);
  titles->addWidget(label(params_.strategyName, this, "deploymentSubtitle", false));
  header->addLayout(titles, 1);
  auto* closeIcon = new QPushButton(QStringLiteral("✕"), this);
  closeIcon->setObjectName(QStringLiteral("deploymentCloseIcon"));
  closeIcon->setFlat(true);
  header->addWidget(closeIcon, 0, Qt::AlignTop);
  v->addLayout(header);
  if (const auto gateway = requiredGatewayOf(params_.broker)) {
    auto* notice = tintedBox(style.warning, this);
    notice->setObjectName(QStringLiteral("gatewayNotice"));
    auto* n = new QVBoxLayout(notice);
    n->addWidget(label(gatewayNotice(*gateway, language), notice, "gatewayNoticeText"));
    v->addWidget(notice);
  }
  segments_ = new QWidget(this);
  auto* seg = new QHBoxLayout(segments_);
  seg->setContentsMargins(0, 0, 0, 0);
  segmentCloud_ = new QPushButton(buttonText(qs(rdt::kSegmentCloud.str(language))), segments_);
  segmentCloud_->setObjectName(QStringLiteral("segmentCloud"));
  segmentExisting_ = new QPushButton(buttonText(qs(rdt::kSegmentExisting.str(language))), segments_);
  segmentExisting_->setObjectName(QStringLiteral("segmentExisting"));
  // A click toggles a checkable button by itself. The renderBody that follows sets both marks from
  // tab_ again, so clicking the selected segment leaves it selected.
  for (QPushButton* b : {segmentCloud_, segmentExisting_}) {
    b->setCheckable(true);
    seg->addWidget(b, 1);
  }
  v->addWidget(segments_);
  connect(segmentCloud_, &QPushButton::clicked, this, [this] {
    tab_ = 0;
    renderBody();
  });
  connect(segmentExisting_, &QPushButton::clicked, this, [this] {
    tab_ = 1;
    renderBody();
  });
  status_ = label("", this, "deploymentBodyStatus");
  status_->setAlignment(Qt::AlignCenter);
  v->addWidget(status_);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("deploymentBody"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setMinimumHeight(320);
  // The dialog gets no event of its own when the host changes size, so it watches the host. The
  // first fit is done by hand because no resize may come.
  if (host_ != nullptr) host_->installEventFilter(this);
  fitBodyToHost();
  auto* holder = new QWidget(scroll_);
  // The holder gets its layout before setWidget, which QScrollArea needs in order to size it; the
  // scroll area then owns the holder.
  body_ = new QVBoxLayout(holder);
  body_->setContentsMargins(0, 0, 0, 0);
  scroll_->setWidget(holder);
  v->addWidget(scroll_, 1);
  auto* footer = new QHBoxLayout();
  // One line, cut with "…" when the dialog is narrow (the whole text is its tooltip).
  auto* shield = new ElidedLabel(this);
  shield->setObjectName(QStringLiteral("deploymentFooter"));
  shield->setFullText(qs("🛡 " + rdt::kFooter.str(language)));
  footer->addWidget(shield, 1);
  auto* closeButton = new QPushButton(buttonText(qs(rdt::kClose.str(language))), this);
  closeButton->setObjectName(QStringLiteral("deploymentClose"));
  footer->addWidget(closeButton);
  v->addLayout(footer);
  for (QPushButton* b : {closeIcon, closeButton}) {
    connect(b, &QPushButton::clicked, this, [this] {
      if (close_) close_();
    });
  }

  startSessionFuture();
  if (services_.watchSessions) {
    // The callbacks test whether this token has expired before they touch the dialog. No other
    // strong copy of alive_ may be kept, or they would run on a destroyed object.
    std::weak_ptr<bool> alive = alive_;
    stream_ = services_.watchSessions(
        [this, alive](std::vector<RunnerSession> sessions) {
          if (!alive.expired()) onStream(std::move(sessions));
        },
        [this, alive](std::exception_ptr error) {
          if (alive.expired()) return;
          // The error stays on screen until the next delivery clears it in onStream, even if the
          // record request succeeds meanwhile.
          streamError_ = getExceptionString(error, services_.context.language);
          renderBody();
        });
  }
  renderBody();
}

RunnerDeploymentDialog::~RunnerDeploymentDialog() {
  *alive_ = false;
  if (host_ != nullptr) host_->removeEventFilter(this);
}

// The resize is only observed: the base class result is returned, so the host still handles its
// own event.
bool RunnerDeploymentDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && event->type() == QEvent::Resize) fitBodyToHost();
  return QWidget::eventFilter(watched, event);
}

void RunnerDeploymentDialog::fitBodyToHost() {
  if (host_ == nullptr || scroll_ == nullptr) return;
  // What the header, segments and footer take, and the overlay's margin.
  constexpr int kChrome = 190;
  // With the 720 limit, a host 900 high gives min(720, 852) - 190 = 530, and a host 600 high gives
  // 552 - 190 = 362. A host 500 high would give 262, so the floor of 320 applies.
  const int room = std::min(maximumHeight(), host_->height() - 48) - kChrome;
  scroll_->setMinimumHeight(std::max(320, room));
}

// Starts a new record request and forgets the result of the previous one. It does not redraw by
// itself when it returns early, so the caller runs renderBody afterwards.
void RunnerDeploymentDialog::startSessionFuture() {
  // Raised before the early return too, so an answer still on its way is dropped even when no new
  // request follows. After a migration raises it from 1 to 2, a late answer to request 1 is
  // ignored.
  const int generation = ++futureGeneration_;
  future_ = Future::running;
  created_.reset();
  if (!services_.createOrGetSession || params_.strategyId.empty()) {
    future_ = Future::none;
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  // A missing broker and an empty broker name are treated alike: both fall back to the default
  // name.
  services_.createOrGetSession(
      params_.strategyId, params_.broker && !params_.broker->empty() ? *params_.broker : "binance",
      [this, alive, generation](Outcome<RunnerSession> made) {
        if (alive.expired() || generation != futureGeneration_) return;
        if (made) {
          future_ = Future::done;
          created_ = made.value();
        } else {
          future_ = Future::failed;
          futureError_ = getExceptionString(made.error(), services_.context.language);
        }
        renderBody();
      });
}

// Each delivery replaces the previous one. When no row matches the strategy, streamed_ stays empty
// and shownSession falls back to the requested record, but the wait for the stream is over all the
// same.
void RunnerDeploymentDialog::onStream(std::vector<RunnerSession> sessions) {
  streamDelivered_ = true;
  streamError_.reset();
  streamed_.reset();
  for (RunnerSession& s : sessions) {
    if (s.strategyId == params_.strategyId) {
      streamed_ = std::move(s);
      break;
    }
  }
  renderBody();
}

// The streamed row comes first because it follows later changes, while created_ is the record as
// it was when the request answered.
std::optional<RunnerSession> RunnerDeploymentDialog::shownSession() const {
  if (streamed_) return streamed_;
  if (future_ == Future::done) return created_;
  return std::nullopt;
}

void RunnerDeploymentDialog::setForce(bool on) {
  force_ = on;
  renderBody();
}

// This can run inside a callback of the card being replaced, such as reconfigure, so the card has
// to outlive the call. Resetting shown_ and the id makes the next renderBody build a new card.
void RunnerDeploymentDialog::clearBody() {
  if (card_) dropLater(card_);
  card_ = nullptr;
  shown_ = Shown::nothing;
  shownSessionId_.clear();
}

// Removes the card as well, so whatever was typed into it is gone when a session is shown again.
void RunnerDeploymentDialog::showStatus(const std::string& text, const char* role) {
  clearBody();
  segments_->setVisible(false);
  scroll_->setVisible(false);
  status_->setVisible(true);
  status_->setText(qs(text));
  status_->setProperty("colourRole", QString::fromLatin1(role));
}

// The order of the checks is the priority: a stream error hides even a known session, and the
// reasons for having no session are tried only when there is none.
void RunnerDeploymentDialog::renderBody() {
  const Language language = services_.context.language;
  title_->setText(qs((force_ ? rdt::kDeployNewVps : rdt::kNodeManagement).str(language)));
  if (streamError_) return showStatus(rdt::kRealtimeError.str(language) + *streamError_, "error");
  const bool waitingForStream = services_.watchSessions && !streamDelivered_;
  const auto session = shownSession();
  if (!session) {
    // A failed request is held back while the stream has yet to deliver, since its first rows may
    // still bring the record.
    if (waitingForStream || future_ == Future::running) return showStatus("…", "progress");
    if (future_ == Future::failed) return showStatus(rdt::kErrorPrefix.str(language) + futureError_, "error");
    // A runner record belongs to a strategy: without one there is nothing to deploy yet.
    if (params_.strategyId.empty()) return showStatus(rdt::kNoStrategyToRun.str(language), "warning");
    return showStatus(rdt::kNoSession.str(language), "warning");
  }
  status_->setVisible(false);
  scroll_->setVisible(true);
  const DateTime now = services_.now ? services_.now() : DateTime::now();
  const bool management = sessionCountsAsDeployed(*session, now) && !force_;
  // A deployed record with force_ off gives the management card whatever tab_ says. With force_
  // on, tab_ 1 gives the existing-server card.
  const Shown wanted = management ? Shown::management : (tab_ == 0 ? Shown::cloud : Shown::existing);
  segments_->setVisible(!management);
  segmentCloud_->setChecked(tab_ == 0);
  segmentExisting_->setChecked(tab_ == 1);
  if (wanted == shown_ && session->id == shownSessionId_ && card_) {
    // Same record, same card: it follows the newest row and keeps its fields.
    if (auto* m = dynamic_cast<ActiveVpsManagementCard*>(card_)) m->setSession(*session);
    if (auto* a = dynamic_cast<AdvancedVpsCard*>(card_)) a->setSession(*session);
    if (auto* c = dynamic_cast<InvisibleCloudDeployCard*>(card_)) c->setSession(*session);
    return;
  }
  clearBody();
  QWidget* holder = scroll_->widget();
  // The actions below outlive this call, so they capture their own copy of the session and a
  // guarded pointer instead of this.
  const RunnerSession s = *session;
  QPointer<RunnerDeploymentDialog> guard(this);
  if (wanted == Shown::management) {
    ManagementCardActions actions;
    actions.reconfigure = [guard] {
      if (guard) guard->setForce(true);
    };
    actions.changeVps = [guard, s] {
      if (!guard || !guard->services_.openMigration) return;
      guard->services_.openMigration(guard->host_, s, [guard](bool moved) {
        if (!guard || !moved) return;
        // The record was moved: a new server is deployed for it.
        guard->force_ = true;
        guard->startSessionFuture();
        guard->renderBody();
      });
    };
    actions.emergencyStop = [guard, s] {
      if (guard) showEmergencyStopDialog(guard->host_, guard->services_, s, guard->params_.strategyName);
    };
    actions.viewIncidents = [guard, s] {
      if (guard) {
        showRunnerIncidentsSheet(guard->host_, guard->services_, s.strategyId,
                                 runnerStrategyShortName(s.strategyId, guard->services_.context.language));
      }
    };
    actions.openHealthDashboard = [guard, s] {
      if (!guard) return;
      // Taken out before closing, because close_ may destroy the dialog and services_ with it.
      const auto open = guard->services_.openLocation;
      if (guard->close_) guard->close_();
      if (open) open("/runner-health?strategyId=" + percentEncode(s.strategyId));
    };
    card_ = new ActiveVpsManagementCard(services_, s, std::move(actions), holder);
  } else if (wanted == Shown::cloud) {
    // The first callback lifts force_, so a record that counts as deployed brings the management
    // card. The second moves to the existing-server tab.
    card_ = new InvisibleCloudDeployCard(
        services_, s,
        [guard] {
          if (guard) guard->setForce(false);
        },
        [guard] {
          if (!guard) return;
          guard->tab_ = 1;
          guard->renderBody();
        },
        holder);
  } else {
    card_ = new AdvancedVpsCard(services_, s, holder);
  }
  body_->addWidget(card_);
  // Written after clearBody, which resets both values; the next renderBody compares against them
  // to decide whether the card can stay.
  shown_ = wanted;
  shownSessionId_ = s.id;
}

// The dialog is parented to the overlay's panel and closes by dismissing that overlay. The closed
// callback is set before opening, so that no early dismissal is missed.
ModalOverlay* showRunnerDeploymentModal(QWidget* host, const RunnerScreenServices& services, RunnerDeploymentParams params,
                                        std::function<void()> closed) {
  auto* overlay = new ModalOverlay(host, ModalOverlay::Placement::centredDialog, 820);
  overlay->setObjectName(QStringLiteral("runnerDeploymentLayer"));
  if (closed) overlay->setOnClosed(std::move(closed));
  auto* dialog = new RunnerDeploymentDialog(host, services, std::move(params), [overlay] { overlay->dismiss(); }, overlay->panel());
  overlay->content()->addWidget(dialog);
  overlay->open();
  return overlay;
}

}  // namespace zedevid
