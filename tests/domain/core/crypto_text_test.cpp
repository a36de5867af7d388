#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "domain/core/crypto.h"
#include "domain/core/case_folding.h"
#include "domain/core/text.h"

namespace zedevid {
namespace {

TEST(Crypto, KnownDigests) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // RFC 4231 test case 2.
  EXPECT_EQ(hmacSha256Hex("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Crypto, PiecewiseDigestsMatchTheStandardsExamples) {
  // FIPS 180-2 examples, fed in pieces whose edges fall inside and across the 64-byte blocks.
  const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  for (const std::size_t piece : {1u, 3u, 55u, 56u, 64u, 1000u}) {
    Sha256 digest;
    for (std::size_t at = 0; at < twoBlocks.size(); at += piece) digest.update(std::string_view(twoBlocks).substr(at, piece));
    EXPECT_EQ(digest.finishHex(), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1") << piece;
  }
  Sha256 million;
  const std::string block(65536, 'a');
  for (std::size_t left = 1'000'000; left > 0; left -= std::min(left, block.size())) {
    million.update(std::string_view(block).substr(0, std::min(left, block.size())));
  }
  EXPECT_EQ(million.finishHex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  Sha256 empty;
  empty.update("");
  EXPECT_EQ(empty.finishHex(), sha256Hex(""));
}

TEST(Crypto, UuidV4) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = uuidV4();
    EXPECT_TRUE(isUuidV4(id)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 200u);
  EXPECT_TRUE(isUuidV4("123E4567-E89B-42D3-A456-426614174000"));
  for (const char* bad : {"", "not-a-uuid", "123e4567-e89b-12d3-a456-426614174000",  // version 1
                          "123e4567-e89b-42d3-c456-426614174000",                    // wrong variant
                          "123e4567e89b42d3a456426614174000"}) {
    EXPECT_FALSE(isUuidV4(bad)) << bad;
  }
}

TEST(Text, CountsAndCutsInUtf16UnitsWithoutSplittingCharacters) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  EXPECT_EQ(utf16Length(text), 6u);                                    // the emoji counts 2
  EXPECT_EQ(utf16Prefix(text, 3), "a\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(utf16Prefix(text, 4), "a\xC3\xA9\xE2\x82\xAC");  // half an emoji is not taken
  EXPECT_EQ(utf16Prefix(text, 5), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(utf16Prefix(text, 100), text);
}

TEST(Text, TrimsUnicodeSpaceAndHandlesCase) {
  EXPECT_EQ(trim("\xC2\xA0 \t x y \n\xE3\x80\x80"), "x y");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(toUpperAscii("5min é"), "5MIN é");
  EXPECT_TRUE(containsIgnoreCaseAscii("Invalid Login Credentials", "login cred"));
  EXPECT_EQ(split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(replaceAll("aaa", "a", "bb"), "bbbbbb");
}

// Texts that differ only in letter case fold alike in every script; other differences stay.
TEST(Text, FoldsCaseAcrossScripts) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"Alpha", "ALPHA", true},
           {"\xd0\x90\xd0\xbb\xd1\x8c\xd1\x84\xd0\xb0", "\xd0\x90\xd0\x9b\xd0\xac\xd0\xa4\xd0\x90", true},  // Альфа, АЛЬФА
           {"\xc3\x89lan", "\xc3\xa9LAN", true},                                   // Élan, éLAN
           {"Stra\xc3\x9f" "e", "STRASSE", true},                                  // Straße folds to strasse
           {"\xce\xa3\xce\xb9\xce\xb3\xce\xbc\xce\xb1", "\xcf\x83\xce\xb9\xce\xb3\xce\xbc\xce\xb1", true},  // Σιγμα, σιγμα
           {"\xc3\x89lan", "Elan", false},                                         // an accent is no case
           {"\xd0\x90", "A", false},                                               // Cyrillic А is not Latin A
       }) {
    EXPECT_EQ(foldCase(c.a) == foldCase(c.b), c.same) << c.a << " / " << c.b;
  }
  EXPECT_EQ(foldCase("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 RSI"), "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 rsi");
  EXPECT_EQ(foldCase(""), "");
  // Bytes that are no UTF-8 are kept, so two such names still compare by their bytes.
  EXPECT_NE(foldCase("A\xff"), foldCase("A\xfe"));
}

}  // namespace
}  // namespace zedevid
