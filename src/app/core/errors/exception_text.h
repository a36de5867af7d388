#pragma once

// The one function that turns an error into the text a user sees, in English, French or Russian.
// Known phrases become fixed texts, technical prefixes are stripped, and anything that still looks
// like a technical artefact, or is empty, becomes "Unexpected error occurred" (or its translation).

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/l10n/language.h"

namespace zedevid {

class AppException;

// Any error value: an absent one gives the fallback text.
std::string getExceptionString(const std::exception_ptr& error, Language language);
std::string getExceptionString(const std::exception* error, Language language);
// A member of the `AppException` family, chosen by its exact type.
std::string getExceptionString(const AppException& error, Language language);
// A raw error text (the text form of some other error).
std::string getExceptionStringOfText(std::string_view text, Language language);

// Known phrases to fixed texts; absent when no rule applies (exposed for tests and callers that
// have their own wording).
std::optional<std::string> localizeErrorString(std::string_view text, Language language);
bool isTechnicalArtifact(std::string_view text);
// The known-phrase rules alone, without turning technical artefacts into the fallback.
std::optional<std::string> matchKnownPhrases(std::string_view text, Language language);

std::string unexpectedErrorText(Language language);

}  // namespace zedevid
