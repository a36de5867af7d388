#pragma once

// The one place where a strategy gets a server and where its server is managed: over the window,
// for one strategy, it follows the strategy's runner record (creating it when there is none) and
// shows either the two deployers (one-click cloud, existing server) or, for a record with a
// server address or a live runner, the management card. Deployers are forced by the caller, by
// "Reconfigure" and by a finished migration; a finished one-click deployment brings the
// management card back. Brokers that need a gateway on the server get a notice.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/features/runner/presentation/runner_screen_services.h"
#include "domain/core/subscription.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zedevid {

class ActiveVpsManagementCard;
class AdvancedVpsCard;
class InvisibleCloudDeployCard;
class ModalOverlay;

struct RunnerDeploymentParams {
  std::string strategyId;
  std::string strategyName;
  // A broker's value name ("interactiveBrokers"), or none.
  std::optional<std::string> broker;
  bool forceShowDeployer = false;
};

class RunnerDeploymentDialog : public QWidget {
 public:
  RunnerDeploymentDialog(QWidget* host, const RunnerScreenServices& services, RunnerDeploymentParams params,
                         std::function<void()> close, QWidget* parent = nullptr);
  ~RunnerDeploymentDialog() override;

  bool forceShowDeployer() const { return force_; }
  int tabIndex() const { return tab_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The body takes the height the window leaves, within the dialog's limit.
  void fitBodyToHost();
  enum class Future { running, failed, none, done };
  void startSessionFuture();
  void onStream(std::vector<RunnerSession> sessions);
  void renderBody();
  void setForce(bool on);
  void clearBody();
  void showStatus(const std::string& text, const char* role);
  std::optional<RunnerSession> shownSession() const;

  QWidget* host_;
  RunnerScreenServices services_;
  RunnerDeploymentParams params_;
  std::function<void()> close_;
  bool force_ = false;
  int tab_ = 0;
  bool streamDelivered_ = false;
  std::optional<std::string> streamError_;
  std::optional<RunnerSession> streamed_;
  Future future_ = Future::running;
  std::optional<RunnerSession> created_;
  std::string futureError_;
  int futureGeneration_ = 0;
  Subscription stream_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  QLabel* title_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QLabel* status_ = nullptr;
  QWidget* segments_ = nullptr;
  QPushButton* segmentCloud_ = nullptr;
  QPushButton* segmentExisting_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  // What the body shows, and for which record: the cards stay while the record stays.
  enum class Shown { nothing, management, cloud, existing } shown_ = Shown::nothing;
  std::string shownSessionId_;
  QWidget* card_ = nullptr;
};

// Opens the dialog over `host`; `closed` runs when it closes.
ModalOverlay* showRunnerDeploymentModal(QWidget* host, const RunnerScreenServices& services, RunnerDeploymentParams params,
                                        std::function<void()> closed = nullptr);

}  // namespace zedevid
