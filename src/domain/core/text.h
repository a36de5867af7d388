#pragma once

// Text helpers. Lengths and cuts of user text count UTF-16 code units (a character outside the Basic
// Multilingual Plane counts 2), the unit that stored limits are expressed in; cuts never split a
// UTF-8 sequence or a surrogate pair.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zedevid {

std::size_t utf16Length(std::string_view text);
// The longest prefix of at most `maxUnits` UTF-16 code units.
std::string_view utf16Prefix(std::string_view text, std::size_t maxUnits);

// White space as the system trims it: ASCII blanks, tabs and line breaks, no-break space and the
// other Unicode space separators.
std::string_view trim(std::string_view text);
std::string_view trimLeft(std::string_view text);
std::string_view trimRight(std::string_view text);

// ASCII letter case only; other characters are kept.
std::string toUpperAscii(std::string_view text);
std::string toLowerAscii(std::string_view text);
bool equalsIgnoreCaseAscii(std::string_view a, std::string_view b);
bool containsIgnoreCaseAscii(std::string_view haystack, std::string_view needle);

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
bool contains(std::string_view text, std::string_view needle);

std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace zedevid
