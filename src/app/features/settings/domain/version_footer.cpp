/*
 * Cuts the version at its first plus sign to build the footer text.
 */
#include "app/features/settings/domain/version_footer.h"

namespace zedevid {

std::string versionFooterText(std::string_view appVersion) {
  const auto plus = appVersion.find('+');
  // Without a plus, npos as the length takes the whole string.
  std::string text = "Zedevid v" + std::string(appVersion.substr(0, plus));
  if (plus != std::string_view::npos) text += " (Build " + std::string(appVersion.substr(plus + 1)) + ")";
  return text;
}

}  // namespace zedevid
