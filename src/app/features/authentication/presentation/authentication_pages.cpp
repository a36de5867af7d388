#include "app/routing/route_table.h"
#include "app//features/authentication/presentation/authentication_pages.h"

#include "app/features/authentication/presentation/login_screen.h"

namespace zedevid {

void registerAuthenticationPages(PageRegistry& pages, AuthenticationPages deps) {
  pages.addPage("login", [deps = std::move(deps)](const RouteMatch& match) -> QWidget* {
    auto* page = new LoginScreen(*deps.screens, match.queryParameter("view"), deps.openUrl, deps.navigate, deps.hasBackend);
    page->addChoices(new StartScreen(deps.choices, page));
    return page;
  });
}

}  // namespace zedevid
