#include "domain/core/case_folding.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>

#include "domain/core/text.h"

namespace zedevid {

std::string foldCase(std::string_view text) {
  std::string out;
  icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8Fold(U_FOLD_CASE_DEFAULT, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink,
                         nullptr, status);
  // Folding fails only when ICU cannot work at all (no memory); ASCII letters still fold then.
  if (U_FAILURE(status)) return toLowerAscii(text);
  return out;
}

}  // namespace zedevid
