#pragma once

// "Runner Health & Telemetry": the live vitals of one strategy's runner (the user's first runner
// without a strategy), following its heartbeats: a health verdict, CPU, memory and network
// gauges (four on a line from 600 px, else two), the server figures, a ping while the runner is
// live, and the audit trail.

#include <QWidget>
#include <optional>
#include <string>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/screen.h"
#include "app/features/runner/presentation/runner_screen_services.h"

class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zedevid {

class VpsMetricsGrid;

class RunnerVitalsCards : public QWidget {
 public:
  explicit RunnerVitalsCards(const ScreenContext& context, QWidget* parent = nullptr);
  void setSession(const RunnerSession& session, bool online, DateTime now);
  int columns() const { return columns_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Card {
    QWidget* box = nullptr;
    QLabel* value = nullptr;
    QLabel* subtitle = nullptr;
    QProgressBar* bar = nullptr;
  };
  void place();
  void setCard(Card& card, const std::string& value, const std::string& subtitle, double fill, Argb colour, const char* role);
  ScreenContext context_;
  QGridLayout* grid_ = nullptr;
  Card cards_[4];
  int columns_ = 0;
};

class RunnerHealthDashboardScreen : public Screen {
 public:
  RunnerHealthDashboardScreen(const RunnerScreenServices& services, std::optional<std::string> strategyId, QWidget* parent = nullptr);
  ~RunnerHealthDashboardScreen() override;
  void applyContext(const ScreenContext& context) override;
  // The vitals follow new heartbeats here.
  void showSessions(const std::vector<RunnerSession>& sessions);

 private:
  // The screen's widgets and its session stream, in the context's language.
  void build();
  void render();
  void ping();

  RunnerScreenServices services_;
  std::optional<std::string> strategyId_;
  std::optional<RunnerSession> session_;
  bool delivered_ = false;
  bool pinging_ = false;
  std::optional<std::int64_t> lastPing_;
  Subscription stream_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  QLabel* status_ = nullptr;
  QWidget* content_ = nullptr;
  RunnerVitalsCards* vitals_ = nullptr;
  VpsMetricsGrid* grid_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace zedevid
