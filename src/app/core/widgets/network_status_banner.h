#pragma once

// The network banner over the top of a window, and the diagnostics sheet it opens. The banner
// follows the window's `ConnectivityController`: no height while connected, otherwise one strip
// with the status message (one line, cut with an ellipsis), the positions at risk, "Check Status"
// and "Retry", over a blurred copy of the content behind it; changes of height animate over 280 ms. What is shown comes from network_banner_content.h; these classes draw it.

#include <QDialog>
#include <QWidget>
#include <functional>

#include "app/core/connectivity/network_banner_content.h"
#include "app/core/l10n/language.h"
#include "app/core/widgets/frosted_strip.h"
#include "domain/core/subscription.h"

class QLabel;
class QPushButton;
class QPropertyAnimation;
class QVBoxLayout;

namespace zedevid {

struct AppThemeStyle;

// What the banner needs beyond the controller: the status page and the diagnostics sheet.
struct NetworkBannerActions {
  std::function<void()> openStatusPage;
  std::function<void()> openDiagnostics;
};

class NetworkStatusBanner : public QWidget {
 public:
  static constexpr int kAnimationMs = 280;
  static constexpr int kStripHeight = 40;

  NetworkStatusBanner(ConnectivityController& controller, Language language, const AppThemeStyle& style,
                      NetworkBannerActions actions, QWidget* parent = nullptr);

  // Whether the strip is shown (its target height is not 0).
  bool isShown() const { return shown_; }
  // The window's language changed: the texts follow at once.
  void setLanguage(Language language);
  // The content the strip lies over: drawn blurred behind it.
  void setBackdrop(QWidget* content) {
    backdrop_ = content;
    backdropCache_.invalidate();
  }
  int backdropComputations() const { return backdropCache_.computations(); }
  static constexpr double kBlurSigma = 8;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render(const ConnectivityState& state);
  QColor toneColor(BannerTone tone) const;

  ConnectivityController& controller_;
  Language language_;
  const AppThemeStyle& style_;
  NetworkBannerActions actions_;
  Subscription subscription_;
  bool shown_ = false;
  BannerTone tone_ = BannerTone::success;
  QLabel* icon_ = nullptr;
  ElidedLabel* message_ = nullptr;
  QWidget* backdrop_ = nullptr;
  BackdropCache backdropCache_{kBlurSigma};
  QLabel* badge_ = nullptr;
  QPushButton* checkStatus_ = nullptr;
  QPushButton* retry_ = nullptr;
  QWidget* messageArea_ = nullptr;
  QPropertyAnimation* animation_ = nullptr;
};

// Lays the banner along the top edge of `content`, across the full width. The content starts below
// the banner and moves down as the strip slides in, so the strip never hides a page's title.
class NetworkStatusOverlay : public QWidget {
 public:
  NetworkStatusOverlay(QWidget* content, ConnectivityController& controller, Language language,
                       const AppThemeStyle& style, NetworkBannerActions actions, QWidget* parent = nullptr);
  NetworkStatusBanner* banner() const { return banner_; }
  void setLanguage(Language language) { banner_->setLanguage(language); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QWidget* content_;
  NetworkStatusBanner* banner_;
};

class NetworkDiagnosticsSheet : public QDialog {
 public:
  NetworkDiagnosticsSheet(ConnectivityController& controller, Language language, const AppThemeStyle& style,
                          QWidget* parent = nullptr);

 private:
  void render();

  ConnectivityController& controller_;
  Language language_;
  const AppThemeStyle& style_;
  Subscription subscription_;
  QVBoxLayout* outer_ = nullptr;
  QWidget* page_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QLabel* notice_ = nullptr;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
