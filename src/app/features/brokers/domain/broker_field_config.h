#pragma once

// How the connection form asks one broker for its credential: the three inputs (identifier,
// password, API key), which of them the broker shows, their labels, hints and masking, the help
// link and the setup guide. The identifier, password and API key inputs carry the credential's
// identifier, secret and extra roles.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/l10n/language.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid {

// The leading symbol of a field; the form picks a glyph for each.
enum class BrokerFieldIcon { person, key, lock, token, account, host, port, passphrase };

struct BrokerFieldConfig {
  std::string brokerName;
  std::string identifierLabel;
  std::string identifierHint;
  BrokerFieldIcon identifierIcon = BrokerFieldIcon::person;
  std::string passwordLabel;
  std::string passwordHint;
  BrokerFieldIcon passwordIcon = BrokerFieldIcon::lock;
  bool showPassword = false;
  bool obscurePassword = false;
  bool passwordVisibilityToggle = false;
  std::string apiKeyLabel;
  std::string apiKeyHint;
  BrokerFieldIcon apiKeyIcon = BrokerFieldIcon::key;
  bool showApiKey = false;
  bool obscureApiKey = false;
  bool apiKeyVisibilityToggle = false;
  std::string helpUrl;
  std::string helpLinkLabel;
  std::vector<std::string> setupSteps;
  std::optional<std::string> setupNote;

  // `languageCode` is the operating system's lower-case language code; it picks the help page's
  // language where the broker has one. Labels follow `language`.
  static BrokerFieldConfig configure(SupportedBroker broker, Language language, std::string_view languageCode);
};

}  // namespace zedevid
