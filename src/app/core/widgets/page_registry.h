#pragma once

// Where a feature registers the pages of its routes. Each feature has one registration function
// (`registerSettingsPages(PageRegistry&, ...)`), and the window's page list is a list of such calls;
// the router host builds a page when its route is shown and owns it from then on.

#include <QWidget>
#include <functional>
#include <string>

#include "app/core/l10n/language.h"

namespace zedevid {

struct RouteMatch;

class PageRegistry {
 public:
  using PageBuilder = std::function<QWidget*(const RouteMatch& match)>;

  virtual ~PageRegistry() = default;
  // A later registration of the same route replaces the earlier one.
  virtual void addPage(const std::string& routeName, PageBuilder builder) = 0;
};

// The property of a page with a back control of its own: the router's frame then hides its own.
inline constexpr const char* kOwnBackControl = "ownBackControl";

// A route whose own screen has not come yet: an empty page with the route's title.
void addTitledPlaceholder(PageRegistry& pages, const std::string& routeName, Tr title);

}  // namespace zedevid
