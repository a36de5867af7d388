#include "app/ui/window_application.h"

#include "app/application/core_providers.h"
#include "app/errors/exception_text.h"
#include "app/l10n/app_locale.h"
#include "app/routing/route_table.h"
#include "app/theme/theme_style.h"
#include "app/ui/app_theme.h"
#include "app/ui/router_host.h"
#include "app/ui/start_screen.h"
#include "domain/logging/app_log.h"

namespace zedevid {

void ProviderFailureLogger::providerDidFail(std::string_view name, const std::exception_ptr& error) {
  std::string detail = "unknown error";
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    detail = e.what();
  } catch (...) {
  }
  AppLog::e("State entry failed: " + std::string(name), "ProviderObserver", detail);
}

RouteTable programRouteTable() {
  std::vector<RouteDefinition> routes;
  routes.push_back({"/", "start", std::nullopt, {}, {}});
  return RouteTable(std::move(routes));
}

WindowApplication::WindowApplication(Options options) {
  auto overrides = std::move(options.overrides);
  overrides.push_back(preferencesProvider.overrideWithValue(options.preferences));
  container_ = std::make_unique<ProviderContainer>(std::move(overrides), &observer_, &loop_);

  window_ = std::make_unique<QMainWindow>();
  window_->setWindowTitle(QStringLiteral("Zedevid"));
  window_->resize(1100, 720);
  auto* router = new RouterHost(programRouteTable(), {}, window_.get());
  router_ = router;
  window_->setCentralWidget(router);

  router->addPage("start", [this](const RouteMatch&) -> QWidget* {
    StartScreen::Actions actions;
    actions.setStyle = [this](ThemeStyleType type) { container_->notifier(themeStyleProvider).setStyle(type); };
    actions.setLocale = [this](std::string_view code) { container_->notifier(appLocaleProvider).setLocale(code); };
    return new StartScreen(std::move(actions), router_);
  });

  themeSubscription_ = container_->listen(
      themeStyleProvider, [this](const AppThemeStyle* const*, const AppThemeStyle* const&) { apply(); });
  localeSubscription_ =
      container_->listen(appLocaleProvider, [this](const std::string*, const std::string&) { apply(); });
  apply();
  router->go(options.initialLocation);
}

WindowApplication::~WindowApplication() {
  themeSubscription_.close();
  localeSubscription_.close();
  window_.reset();
  container_.reset();
}

void WindowApplication::apply() {
  const AppThemeStyle* style = container_->read(themeStyleProvider);
  context_.style = style;
  context_.language = languageFromCode(container_->read(appLocaleProvider));
  // The sheet first: setting it restores the palette the window had before it.
  window_->setStyleSheet(themeStyleSheet(*style));
  window_->setPalette(widgetPalette(*style));
  router_->setContext(context_);
}

}  // namespace zedevid
