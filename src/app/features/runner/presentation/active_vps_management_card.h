#pragma once

// The server of a deployed strategy: whether its runner is live, its error or a missing
// heartbeat (with "Reconfigure"), the metrics grid (host, creation, CPU, memory, address, latency
// with a live ping, heartbeat age, datacenter, broker) and the actions: start or stop and sync
// (each "requested" until the runner executed it), the audit trail, the health dashboard, moving
// to another server and the emergency stop. The heartbeat age is recomputed every 5 seconds on
// the backend's clock.

#include <QWidget>
#include <functional>
#include <optional>

#include "app/core/l10n/language.h"
#include "app/features/runner/presentation/runner_screen_services.h"
#include <map>

#include "domain/core/event_loop.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace zedevid {

// The rows of a session's server figures, shared with the health dashboard.
class VpsMetricsGrid : public QWidget {
 public:
  struct Input {
    RunnerSession session;
    bool online = false;
    std::optional<std::int64_t> lastMeasuredPing;
    bool pinging = false;
    std::string heartbeatText;
    std::string latencyText;
  };
  VpsMetricsGrid(const ScreenContext& context, std::function<void()> ping, std::function<void(const std::string&)> ipCopied,
                 QWidget* parent = nullptr);
  void setInput(const Input& input);

 private:
  QLabel* row(const char* key, const std::string& title);
  ScreenContext context_;
  std::function<void()> ping_;
  std::function<void(const std::string&)> ipCopied_;
  std::map<std::string, QLabel*> values_;
  QToolButton* copyIp_ = nullptr;
  QToolButton* ping_button_ = nullptr;
  std::string ip_;
};

struct ManagementCardActions {
  std::function<void()> changeVps;
  std::function<void()> emergencyStop;
  std::function<void()> reconfigure;
  std::function<void()> openHealthDashboard;
  std::function<void()> viewIncidents;
};

class ActiveVpsManagementCard : public QWidget {
 public:
  static constexpr Duration kTick = seconds(5);

  ActiveVpsManagementCard(const RunnerScreenServices& services, const RunnerSession& session, ManagementCardActions actions,
                          QWidget* parent = nullptr);
  ~ActiveVpsManagementCard() override;
  void setSession(const RunnerSession& session);

 private:
  void render();
  void renderGrid();
  void tick();
  void showMessage(const std::string& text, const char* role);
  void control(bool start);
  void sync();
  void ping();

  RunnerScreenServices services_;
  RunnerSession session_;
  ManagementCardActions actions_;
  bool actionLoading_ = false;
  bool pinging_ = false;
  std::optional<std::int64_t> lastPing_;
  TimerId timer_{};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  QLabel* icon_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* chip_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QWidget* errorBox_ = nullptr;
  QLabel* errorText_ = nullptr;
  QWidget* warningBox_ = nullptr;
  VpsMetricsGrid* grid_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* sync_ = nullptr;
  QLabel* message_ = nullptr;
};

// The latency a ping measured: when the runner executed it after it was written.
std::optional<std::int64_t> measuredPingMs(const std::optional<DateTime>& executedAt, DateTime createdAt);

}  // namespace zedevid
