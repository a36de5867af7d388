/*
 * Registers two page builders that run later, on navigation: one assembles the sign-in page, the
 * other the profile or an empty titled page.
 */
#include "app/routing/route_table.h"
#include "app//features/authentication/presentation/authentication_pages.h"

#include "app/features/authentication/application/profile_controller.h"
#include "app/features/authentication/presentation/login_screen.h"
#include "app/features/authentication/presentation/profile_screen.h"
#include "app/features/authentication/presentation/profile_texts.h"
#include "app/core/widgets/titled_page.h"

namespace zedevid {

void registerAuthenticationPages(PageRegistry& pages, AuthenticationPages deps) {
  // The closure keeps its own `deps` for later visits, but `screens` is only borrowed: it must be
  // non-null and outlive the builder.
  pages.addPage("login", [deps = std::move(deps)](const RouteMatch& match) -> QWidget* {
    auto* page = new LoginScreen(*deps.screens, match.queryParameter("view"), deps.openUrl, deps.navigate, deps.hasBackend);
    // With `page` as parent, Qt deletes the choices together with the page.
    page->addChoices(new StartScreen(deps.choices, page));
    if (deps.followLink) page->followLink(deps.followLink);
    return page;
  });
}

void registerProfilePages(PageRegistry& pages, ProviderContainer& container) {
  // Captured by reference, so the container must outlive the registered builder.
  pages.addPage("profile", [&container](const RouteMatch&) -> QWidget* {
    auto controller = container.read(profileControllerProvider);
    // A window without account objects (a workspace window) has no profile to show.
    if (!controller) return new TitledPage(profile_texts::kTitle);
    return new ProfileScreen(std::move(controller));
  });
}

}  // namespace zedevid
