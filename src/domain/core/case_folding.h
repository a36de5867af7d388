#pragma once

// Letter case of user texts in every script, for comparisons that must not depend on it (a name
// that is already taken whatever its case). Unicode full case folding through ICU: Cyrillic, Greek
// and accented Latin letters fold with their capitals, and "ß" folds to "ss". Accents are kept, so
// "é" and "e" stay apart.

#include <string>
#include <string_view>

namespace zedevid {

// Two texts that differ only in letter case fold to the same text. Bytes that are no UTF-8 are
// kept as they are.
std::string foldCase(std::string_view text);

}  // namespace zedevid
