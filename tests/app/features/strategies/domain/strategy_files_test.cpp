// The strategy files: what the checksum covers and how it reads back, the file structures an
// import accepts, the cleaned texts and file names, and the strategy an import writes.

#include "app/features/strategies/domain/strategy_files.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <type_traits>

#include "domain/core/errors.h"
#include "domain/core/json.h"

namespace zedevid {
namespace files_test {

using namespace strategy_files;

// Checks how strategies become export files and how such files come back. Builders at the top make
// strategies, which the tests write out as maps or straight as text, hash, parse again and import.
// The tests share this fixed instant, so the dates in file texts and file names are exact.
// Integrity rests on one rule: the hash covers the canonical text of the strategies, so the writer
// and the reader must produce that text byte for byte alike.
const DateTime kNow = DateTime::utc(2026, 1, 2, 3, 4, 5, 678);

// Returns a copy of the value with its visible text replaced; for a reason that text is the
// reason, for the other types the name. The choice has to be made by if constexpr, since each
// branch builds a changes type that fits the copyWith of just one T. Whatever is neither a reason
// nor a composite falls through to the strategy branch.
template <typename T>
T renamed(const T& value, const std::string& text) {
  if constexpr (std::is_same_v<T, ReasonString>) {
    ReasonStringChanges changes;
    changes.reason = text;
    return value.copyWith(changes);
  } else if constexpr (std::is_same_v<T, CompositeConditionString>) {
    CompositeConditionStringChanges changes;
    changes.name = text;
    return value.copyWith(changes);
  } else {
    StrategyByMarketChanges changes;
    changes.name = text;
    return value.copyWith(changes);
  }
}

// Derives the inner ids from the strategy id, so "s1" gives s1-r1 with composites s1-c1 and s1-c2,
// then s1-r2 with s1-c3. The second reason's text is nothing but markup and its composite's name
// is wrapped in markup, which gives the import something to clean. Rating, followers, profit and
// running status are set away from the values an import resets them to, so a missed reset shows.
StrategyByMarket strategyWithReasons(const std::string& id, const std::string& name) {
  ReasonCompositeMap reasons;
  reasons.set(ReasonString::newOne(ReasonCategory::buy, id + "-r1"),
              {CompositeConditionString::newOne(id + "-c1"), CompositeConditionString::newOne(id + "-c2")});
  reasons.set(renamed(ReasonString::newOne(ReasonCategory::sell, id + "-r2"), "<b></b>"),
              {renamed(CompositeConditionString::newOne(id + "-c3"), "<i>x</i>")});
  StrategyByMarketChanges changes;
  changes.name = name;
  changes.strategyReasonStringAndLogicalList = reasons;
  changes.recommendedMarkets = std::vector<std::string>{"EURUSD"};
  changes.rating = 4.5;
  changes.followersCount = 12;
  changes.totalPnl = 99.5;
  changes.status = StrategyStatus::running;
  return StrategyByMarket::createDefault(id, "author-1").copyWith(changes);
}

TEST(StrategyFiles, CanonicalTextFollowsTheNumberAndEscapeRules) {
  // Whole reals and integers are kept apart: 2.0 stays 2.0 and 3 stays 3. Small numbers switch to
  // an exponent between 0.000001 and 1e-7, and a large exponent gains a plus sign, so 1.5e21 is
  // written 1.5e+21. Any drift in these forms would change the hash of a file whose values are the
  // same.
  const Json value = decodeJson(R"({"a":2.0,"b":1e-7,"c":1.5e21,"d":0.000001,"e":3,"f":-0.5,"g":1e21,"h":123456.789})");
  EXPECT_EQ(canonicalText(value), R"({"a":2.0,"b":1e-7,"c":1.5e+21,"d":0.000001,"e":3,"f":-0.5,"g":1e+21,"h":123456.789})");
  Json text = Json::object();
  // Control characters with a short escape use it and the others take the four-digit form. Byte
  // 0x7f, the slash and the accented letter pass through unescaped.
  text["s"] = std::string("q\"b\\n\n\t\x01\x1f\x7f\b\f\r/\u00e9");
  EXPECT_EQ(canonicalText(text), "{\"s\":\"q\\\"b\\\\n\\n\\t\\u0001\\u001f\x7f\\b\\f\\r/\u00e9\"}");
  // Digests computed outside the program over the literal texts.
  EXPECT_EQ(calculateSha256("[{\"name\":\"A\",\"x\":2.0}]"), "4743713b2e945a29ba5396488df46ab2a14e6381c22b675b08856584d713d3cc");
  EXPECT_EQ(calculateSha256(canonicalText(decodeJson("{\"name\":\"\u00dcn\u00ef\",\"n\":1e-7}"))),
            "a1c29ca99eccba27bb8df79f2cf2f298b63f6a589cc8df9490a0646062ea9523");
}

TEST(StrategyFiles, BackupLayoutAndChecksum) {
  // The canonical text of this one-strategy list is the first literal hashed in the test above, so
  // the same digest must appear under integrity. That also shows that the header, with its date
  // and count, is no part of the hash.
  const Json payload = buildBackupPayload({decodeJson(R"({"name":"A","x":2.0})")}, kNow);
  EXPECT_EQ(fileText(payload),
            "{\n"
            "  \"$schema\": \"https://zedevid.app/schemas/backup-v1.json\",\n"
            "  \"version\": 1,\n"
            "  \"exportedAt\": \"2026-01-02T03:04:05.678Z\",\n"
            "  \"clientVersion\": \"1.0.0\",\n"
            "  \"type\": \"strategy_backup\",\n"
            "  \"count\": 1,\n"
            "  \"integrity\": {\n"
            "    \"algorithm\": \"sha256\",\n"
            "    \"hash\": \"sha256:4743713b2e945a29ba5396488df46ab2a14e6381c22b675b08856584d713d3cc\",\n"
            "    \"canonicalVersion\": 1\n"
            "  },\n"
            "  \"strategies\": [\n"
            "    {\n"
            "      \"name\": \"A\",\n"
            "      \"x\": 2.0\n"
            "    }\n"
            "  ]\n"
            "}");
  // A single export has no count, and one strategy object stands in place of the list. Keys are
  // collected in iteration order, so this comparison pins their order as well as their presence.
  const Json single = buildSinglePayload(decodeJson(R"({"name":"A"})"), kNow);
  std::vector<std::string> keys;
  for (const auto& [key, value] : single.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"$schema", "version", "exportedAt", "clientVersion", "type", "integrity", "strategy"}));
  EXPECT_EQ(single["$schema"], "https://zedevid.app/schemas/strategy-v1.json");
  EXPECT_EQ(single["type"], "single_strategy");
}

// Goes through the maps and buildBackupPayload rather than backupFileText, so the parsing test
// below does not depend on the direct writer.
std::string exported(const std::vector<StrategyByMarket>& strategies) {
  std::vector<Json> maps;
  for (const auto& s : strategies) maps.push_back(s.toFullMap());
  return fileText(buildBackupPayload(maps, kNow));
}

TEST(StrategyFiles, AnExportVerifiesAndAChangeIsSeen) {
  const std::string file = exported({strategyWithReasons("s1", "Alpha"), strategyWithReasons("s2", "Beta")});
  // Reading the file and writing its strategies again gives the text that was hashed.
  const Json read = decodeJson(file);
  // The file is indented while the hashed text is compact, so the hash must be taken after
  // decoding. Layout alone therefore does not affect it, but number forms do: a 2.0 that came back
  // as 2 would break the match.
  EXPECT_EQ("sha256:" + calculateSha256(canonicalText(read["strategies"])), read["integrity"]["hash"]);

  const auto verified = parseAndValidateJson(file, "f.json");
  EXPECT_EQ(verified.integrityStatus, StrategyIntegrityStatus::verified);
  EXPECT_TRUE(verified.isValid);
  EXPECT_EQ(verified.clientVersion, std::optional<std::string>("1.0.0"));
  ASSERT_EQ(verified.strategies.size(), 2u);
  EXPECT_EQ(verified.strategies[0].name(), "Alpha");
  EXPECT_EQ(verified.strategies[0].strategyReasonStringAndCompositeList().size(), 2u);
  EXPECT_EQ(verified.fileName, "f.json");

  std::string changed = file;
  // The seven characters are the five letters and both quotes. The replacement has the same length
  // and leaves valid JSON, so the hash is what gives the change away.
  changed.replace(changed.find("\"Alpha\""), 7, "\"Alphb\"");
  const auto tampered = parseAndValidateJson(changed, "f.json");
  EXPECT_EQ(tampered.integrityStatus, StrategyIntegrityStatus::tampered);
  EXPECT_EQ(tampered.strategies.size(), 2u) << "a tampered file is still offered";

  Json upper = read;
  std::string hash = upper["integrity"]["hash"].get<std::string>();
  // Index 7 is the first digit after the "sha256:" prefix, which has to stay in lower case to be
  // recognised. The digits are compared with case, so the right digest in capitals counts as
  // tampered. The cast to unsigned char is needed because toupper is undefined for negative
  // values.
  for (std::size_t i = 7; i < hash.size(); ++i) hash[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(hash[i])));
  upper["integrity"]["hash"] = hash;
  EXPECT_EQ(parseAndValidateJson(fileText(upper), "f").integrityStatus, StrategyIntegrityStatus::tampered);

  Json unprefixed = read;
  // These digits are still the capitals that failed just above, yet the result is legacyUnsigned
  // and not tampered. A hash without the prefix is thus treated as no signature, before its digits
  // matter.
  unprefixed["integrity"]["hash"] = hash.substr(7);
  EXPECT_EQ(parseAndValidateJson(fileText(unprefixed), "f").integrityStatus, StrategyIntegrityStatus::legacyUnsigned);
  // An integrity object without a hash also counts as unsigned; its presence alone promises
  // nothing.
  Json noHash = read;
  noHash["integrity"].erase("hash");
  EXPECT_EQ(parseAndValidateJson(fileText(noHash), "f").integrityStatus, StrategyIntegrityStatus::legacyUnsigned);

  // For a single export the hash covers the strategy object itself, not a list of one, so the
  // reader has to choose the same scope as the writer.
  const Json single = buildSinglePayload(strategyWithReasons("s3", "Gamma").toFullMap(), kNow);
  EXPECT_EQ(parseAndValidateJson(fileText(single), "s").integrityStatus, StrategyIntegrityStatus::verified);
}

// A strategy read from a stored map with the values whose text is easy to get wrong: escapes and
// characters beyond ASCII, nulls, empty lists and maps, whole and tiny and huge reals, negative
// zero, keys in no sorted order, and two settings (and two inputs) a map holds only once.
StrategyByMarket richStrategy() {
  // The raw literal leaves the backslash escapes to the JSON reader, which is how a control
  // character and a surrogate pair can be given here. The integer -9007199254740993 is one step
  // beyond the range in which a double holds every whole number, so it would come out changed if
  // it passed through a double on the way.
  return StrategyByMarket::fromMap(decodeJson(R"({
    "id": "rich-\u00e9\u65e5",
    "name": "Quote \" back \\ tab \t line \n bell \u0007 \u00c5ngstr\u00f6m \ud83d\ude00",
    "recommended_markets": ["EURUSD", "\u0416\u0416"],
    "resolutions": ["HOUR", "MINUTE"],
    "indicator_settings": {
      "z": {"id": 9, "indicatorName": "atrBands", "isVisible": false, "timeframe": "HOUR",
            "inputIndicators": {
              "b": {"title": "period", "group": null, "type": "integer", "value": -9007199254740993,
                    "minVal": -0.0, "maxVal": 1.5e21, "step": 1e-7, "options": []},
              "a": {"title": "multiplier", "group": "G \"1\"", "type": "double", "value": -0.0,
                    "minVal": 0.000001, "maxVal": 1e300, "step": 2.0, "options": [1, 2.5, null, true, "x\u0001"]},
              "c": {"title": "raw", "group": "", "type": "string", "value": {"k": [1, {"n": null}], "e": {}},
                    "minVal": null, "maxVal": null, "step": null, "options": null},
              "d": {"title": "list", "type": "string", "value": [3, -4], "options": [[1], {"a": 1}]}
            }},
      "y": {"id": 2, "indicatorName": "relativeStrengthIndex", "inputIndicators": {}},
      "x": {"id": 3, "indicatorName": "relativeStrengthIndex"}
    },
    "max_consecutive_loss": 7,
    "contract_size": 0.1,
    "author_id": "author-\u00fc",
    "status": "running",
    "price_domain": "ask",
    "rating": 1e-7,
    "followers_count": 3,
    "active_copiers_count": 4,
    "total_pnl": -123456.789,
    "is_verified": true,
    "parent_id": "parent \"p\"",
    "broker": "binance",
    "structural_hash": "abc",
    "ai_manager": {"is_enabled": true, "system_prompt": "Be \"careful\"\n"},
    "trigger_functions": [{"id": "t1", "name": "T", "actionType": "openPosition", "params": {"b": 1, "a": null},
                           "strategy_reasons": [{"key": {"id": "tr", "reason": "R"}, "value": []}]}],
    "strategy_reasons": [
      {"key": {"id": "r1", "reason": "Buy \u00e9 \"now\"", "category": "buy", "deal_ticket_id": "d",
               "close_percentage": 12.5},
       "value": [{"id": "c1", "name": "Empty", "children": {}},
                 {"id": "c2", "name": "Two", "period": 3, "y_time": 2,
                  "children": {"1": {"name": "CompareValuesCondition",
                                     "params": {"source1": "{\"a\":1}", "operator": "<", "z": "\u00ff"}},
                               "0": {"name": "CrossCondition", "params": {}, "custom_label": "L\u0000"}}}]},
      {"key": {"id": "r2", "reason": "No composites", "category": "close"}, "value": []}
    ]
  })"));
}

// The same setting id twice: the map keeps one entry for it.
StrategyByMarket repeatedSettings() {
  // The outer keys 1, 2 and 3 differ, so decoding the JSON drops nothing. The repeats lie inside:
  // settings 1 and 3 share id 4, and inputs a and c of setting 2 share the title t. The direct
  // writer must settle both repeats just as building a map does.
  return StrategyByMarket::fromMap(decodeJson(R"({
    "id": "rep", "name": "Repeated",
    "indicator_settings": {
      "1": {"id": 4, "indicatorName": "atrBands", "inputIndicators": {"a": {"title": "t", "type": "integer", "value": 1}}},
      "2": {"id": 5, "indicatorName": "atrBands",
            "inputIndicators": {"a": {"title": "t", "type": "integer", "value": 1},
                                "b": {"title": "u", "type": "integer", "value": 2},
                                "c": {"title": "t", "type": "integer", "value": 3}}},
      "3": {"id": 4, "indicatorName": "relativeStrengthIndex"}
    }
  })"));
}

// A composite whose children name one key twice, and properties holding deal tickets.
StrategyByMarket repeatedChildAndTickets() {
  const AtomicConditionsString first = AtomicConditionsString::fromMap(decodeJson(R"({"name": "CrossCondition", "params": {"a": "1"}})"));
  const AtomicConditionsString second = AtomicConditionsString::fromMap(decodeJson(R"({"name": "CompareValuesCondition"})"));
  CompositeConditionStringChanges composite;
  // Key "0" stands twice with different conditions, first and then second. The children are built
  // here as a list of pairs because a decoded JSON object holds one value per key and could not
  // carry the repeat.
  composite.children = ConditionChildren{{"0", first}, {"1", second}, {"0", second}};
  ReasonCompositeMap reasons;
  reasons.set(ReasonString::newOne(ReasonCategory::buy, "dup-r1"), {CompositeConditionString::newOne("dup-c1").copyWith(composite)});
  StrategyByMarketChanges changes;
  changes.strategyReasonStringAndLogicalList = reasons;
  // The ticket id contains a quote and is used twice, as the default and in the list, so escaping
  // is tried in both places. The second ticket gives an id alone and leaves its other members to
  // what fromMap fills in.
  changes.properties = StrategyProperties::fromMap(decodeJson(R"({
    "initial_capital": 2500.5, "default_deal_ticket_id": "t\"1",
    "deal_tickets": [{"id": "t\"1", "name": "Tight", "fixed_stop_loss_pips": 12.5, "stop_loss_type": "fixed"},
                     {"id": "t2"}]})"));
  return StrategyByMarket::createDefault("dup", "author-2").copyWith(changes);
}

StrategyByMarket defaultSettings() {
  std::vector<IndicatorSettings> settings;
  std::int64_t id = 0;
  for (const auto name : {IndicatorName::relativeStrengthIndex, IndicatorName::atrBands}) {
    // The id is raised before use, so the two settings get ids 1 and 2 and neither replaces the
    // other in the map.
    settings.push_back(IndicatorSettings::createDefault(++id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name)));
  }
  StrategyByMarketChanges changes;
  changes.indicatorSettings = settings;
  return strategyWithReasons("d1", "Defaults").copyWith(changes);
}

// The text written straight from the models is the map's text, byte for byte: the checksum of a
// backup covers it, and the reader checks it against the map it reads back.
TEST(StrategyFiles, DirectTextIsTheMapsText) {
  // The zero byte is added as a char on its own, because a string built from a plain literal would
  // end at it. The rest mixes short escapes, four-digit escapes and characters of two, three and
  // four UTF-8 bytes.
  const std::string controls = std::string("ctl ") + '\0' + "\x01\x1f\x7f \\ \" \b\f\r\n\t / \u00e9\u4e2d\U0001F600";
  const struct {
    const char* label;
    StrategyByMarket strategy;
  } cases[] = {
      {"default, no id", StrategyByMarket::createDefault("", "")},
      {"reasons and composites", strategyWithReasons("s1", "Alpha")},
      {"escaped texts", renamed(strategyWithReasons(controls, controls), controls)},
      {"default indicator settings", defaultSettings()},
      {"stored map with odd values", richStrategy()},
      {"a setting id and an input title twice", repeatedSettings()},
      {"a child key twice, deal tickets", repeatedChildAndTickets()},
  };
  // The strategies and their maps are gathered in the same order, so the whole list can be
  // compared after each strategy has been compared alone. A difference in the separators or
  // brackets of the list would show only there.
  std::vector<StrategyByMarket> all;
  std::vector<Json> maps;
  for (const auto& c : cases) {
    EXPECT_EQ(strategyCanonicalText(c.strategy), canonicalText(c.strategy.toFullMap())) << c.label;
    EXPECT_EQ(singleFileText(c.strategy, kNow), fileText(buildSinglePayload(c.strategy.toFullMap(), kNow))) << c.label;
    all.push_back(c.strategy);
    maps.push_back(c.strategy.toFullMap());
  }
  EXPECT_EQ(strategiesCanonicalText(all), canonicalText(Json(maps)));
  const std::string file = backupFileText(all, kNow);
  EXPECT_EQ(file, fileText(buildBackupPayload(maps, kNow)));
  // An empty list is compared separately, since its layout has no elements to indent and the
  // direct writer could easily treat it differently.
  EXPECT_EQ(backupFileText({}, kNow), fileText(buildBackupPayload({}, kNow)));
  // The odd values reached the text.
  const std::string rich = strategyCanonicalText(richStrategy());
  // Equality of the two texts would also hold if both sides lost a value in the same way. Looking
  // for the fragments proves that negative zero, the exponents, the zero byte and the empty
  // containers were really written.
  for (const char* part : {"\"minVal\":-0.0", "\"maxVal\":1.5e+21", "\"step\":1e-7", "\\u0000", "\"children\":{}", "[3,-4]",
                           "\"value\":[]", "-9007199254740993", "\"timeframe\":\"HOUR\""}) {
    EXPECT_NE(rich.find(part), std::string::npos) << part;
  }

  // Every case goes through the reader together, the one with empty id and name included, and none
  // may be dropped or alter the hash.
  const auto verified = parseAndValidateJson(file, "all.json");
  EXPECT_EQ(verified.integrityStatus, StrategyIntegrityStatus::verified);
  EXPECT_EQ(verified.strategies.size(), all.size());
  // One character of one text changed, inside an escape-heavy name.
  std::string changed = file;
  // Finding this piece shows that the accented letter is stored as itself and not as an escape.
  // The letter after the n is a g, and turning it into h keeps the length and the JSON valid.
  const std::size_t at = changed.find("ngstr\u00f6m");
  ASSERT_NE(at, std::string::npos);
  changed[at + 1] = 'h';
  const auto tampered = parseAndValidateJson(changed, "all.json");
  EXPECT_EQ(tampered.integrityStatus, StrategyIntegrityStatus::tampered);
  // Or a member dropped.
  std::string dropped = file;
  // The comma and line break go together with the member. What remains is the indentation, which
  // JSON ignores, so the file still parses and fails on the hash rather than on its syntax.
  const std::string member = "\"is_verified\": true,\n";
  ASSERT_NE(dropped.find(member), std::string::npos);
  dropped.erase(dropped.find(member), member.size());
  EXPECT_EQ(parseAndValidateJson(dropped, "all.json").integrityStatus, StrategyIntegrityStatus::tampered);
}

// JSON has no form for infinity. Both ways of writing must refuse it with the same exception, and
// the backup writer must pass that on instead of returning a file with some other value in its
// place.
TEST(StrategyFiles, NonFiniteNumbersFailTheDirectTextAsTheyFailTheMaps) {
  StrategyByMarketChanges changes;
  changes.rating = std::numeric_limits<double>::infinity();
  const StrategyByMarket strategy = strategyWithReasons("n1", "Inf").copyWith(changes);
  EXPECT_THROW(canonicalText(strategy.toFullMap()), FormatException);
  EXPECT_THROW(strategyCanonicalText(strategy), FormatException);
  EXPECT_THROW(backupFileText({strategy}, kNow), FormatException);
}

TEST(StrategyFiles, FileStructures) {
  // One file text with everything the preview should say about it. Validity has no field of its
  // own, because it follows from the others: no errors and at least one strategy.
  struct Case {
    std::string text;
    std::vector<std::string> errors;
    std::size_t strategies;
    StrategyIntegrityStatus integrity;
    std::optional<std::string> clientVersion;
  };
  const auto legacy = StrategyIntegrityStatus::legacyUnsigned;
  // Entries that are not objects are skipped without an error as long as one strategy remains: the
  // first row has four entries and yields two. An empty list and a list of numbers both yield
  // none, but with different messages. A bare object passes as a strategy when it has a name, even
  // a null one, or indicator_settings. A numeric clientVersion of 2 reads as the text "2" and a
  // null one as absent. The hash "sha256:00" has the prefix, so it is compared and fails.
  for (const Case& c : std::vector<Case>{
           {R"([{"name":"A"}, 5, "x", {"name":"B"}])", {}, 2, legacy, std::nullopt},
           {R"({"indicator_settings":{}})", {}, 1, legacy, std::nullopt},
           {R"({"name":null,"clientVersion":"0.9.1"})", {}, 1, legacy, "0.9.1"},
           {R"({"strategy":{"name":"A"},"clientVersion":null})", {}, 1, legacy, std::nullopt},
           {R"({"foo":1,"clientVersion":2})", {"Unrecognized JSON structure: Missing strategy payload."}, 0, legacy, "2"},
           {R"({"strategies":[]})", {"Backup file contains no strategies."}, 0, legacy, std::nullopt},
           {R"({"strategies":[1,2]})", {"No strategy data found in the selected file."}, 0, legacy, std::nullopt},
           {R"([1,2])", {"No strategy data found in the selected file."}, 0, legacy, std::nullopt},
           {R"("text")", {"Invalid JSON format: Expected a JSON object or array."}, 0, legacy, std::nullopt},
           {R"({"strategies":[{"name":"A"}],"integrity":{"hash":"sha256:00"}})", {}, 1, StrategyIntegrityStatus::tampered,
            std::nullopt},
           // A repeated key keeps its last value, as everywhere else.
           {R"({"strategies":[{"name":"A"}],"clientVersion":"1","strategies":[{"name":"B"},{"name":"C"}]})", {}, 2, legacy,
            "1"},
           {R"({"strategies":[{"name":"A"}],"strategies":{"name":"X"}})",
            {"Unrecognized JSON structure: Missing strategy payload."}, 0, legacy, std::nullopt},
           {R"({"strategies":{"name":"X"},"strategies":[]})", {"Backup file contains no strategies."}, 0, legacy,
            std::nullopt},
       }) {
    const auto preview = parseAndValidateJson(c.text, "file.json");
    EXPECT_EQ(preview.errors, c.errors) << c.text;
    EXPECT_EQ(preview.strategies.size(), c.strategies) << c.text;
    EXPECT_EQ(preview.integrityStatus, c.integrity) << c.text;
    EXPECT_EQ(preview.clientVersion, c.clientVersion) << c.text;
    EXPECT_EQ(preview.isValid, c.errors.empty() && c.strategies > 0) << c.text;
  }
  // The checksum covers the list whichever member comes first, and a single strategy's checksum
  // is its own even beside a list.
  const auto sha = [](const char* text) { return "sha256:" + calculateSha256(canonicalText(decodeJson(text))); };
  // The number 3 is skipped as a strategy but still belongs to the hashed list. Hashing just the
  // accepted entries would report this file as tampered, though it yields one strategy and
  // verifies.
  const std::string after = R"({"strategies":[{"name":"A"},3], "integrity":{"hash":")" + sha(R"([{"name":"A"},3])") + "\"}}";
  const auto verifiedAfter = parseAndValidateJson(after, "f.json");
  EXPECT_EQ(verifiedAfter.integrityStatus, StrategyIntegrityStatus::verified);
  EXPECT_EQ(verifiedAfter.strategies.size(), 1u);
  // With both members present the two questions get different answers: the hash is checked against
  // the single strategy S, while the strategies offered are A and B from the list.
  const std::string both = R"({"integrity":{"hash":")" + sha(R"({"name":"S"})") +
                           R"("},"strategies":[{"name":"A"},{"name":"B"}],"strategy":{"name":"S"}})";
  const auto verifiedBoth = parseAndValidateJson(both, "f.json");
  EXPECT_EQ(verifiedBoth.integrityStatus, StrategyIntegrityStatus::verified);
  ASSERT_EQ(verifiedBoth.strategies.size(), 2u);
  EXPECT_EQ(verifiedBoth.strategies[1].name(), "B");

  // The inputs are a broken object, a byte that is not UTF-8, an empty text, a list cut off after
  // two whole strategies, and a complete object with text behind it. Each must end in one syntax
  // error, even where usable strategies came before the fault.
  for (const std::string& broken : {std::string("{broken"), std::string("[\"\xff\"]"), std::string(),
                                    std::string(R"({"strategies":[{"name":"A"},{"name":"B"})"),
                                    std::string(R"({"strategies":[{"name":"A"}]} x)")}) {
    const auto preview = parseAndValidateJson(broken, "b.json");
    ASSERT_EQ(preview.errors.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // The detail after the prefix differs with the input and is not compared.
    EXPECT_EQ(preview.errors[0].rfind("Malformed JSON syntax: ", 0), 0u) << preview.errors[0];
    EXPECT_FALSE(preview.isValid);
    EXPECT_EQ(preview.integrityStatus, legacy);
  }
}

TEST(StrategyFiles, AStrategyThatFailsToReadIsNamedByItsLabel) {
  // The second entry has no name, so its label is its position counted from 1. The third is
  // labelled by its name with the markup removed. A failure does not stop the reading, so the
  // first strategy is still returned, but the preview as a whole is not valid.
  const auto preview = parseAndValidateJson(R"({"strategies":[{"name":"Ok"},{"contract_size":"big"},{"name":"<b>Named</b>","rating":"x"}]})", "f");
  ASSERT_EQ(preview.errors.size(), 2u);
  EXPECT_EQ(preview.errors[0].rfind("Failed to parse strategy \"Strategy #2\": ", 0), 0u) << preview.errors[0];
  EXPECT_EQ(preview.errors[1].rfind("Failed to parse strategy \"Named\": ", 0), 0u) << preview.errors[1];
  EXPECT_EQ(preview.strategies.size(), 1u);
  EXPECT_FALSE(preview.isValid);
  EXPECT_EQ(toString(preview.integrityStatus), "StrategyIntegrityStatus.legacyUnsigned");
  EXPECT_EQ(toString(StrategyImportConflictMode::overwrite), "StrategyImportConflictMode.overwrite");
}

TEST(StrategyFiles, SanitizedTexts) {
  // The limit max counts characters, not bytes: in the last row three Cyrillic letters of two
  // bytes each, limited to 2, leave four bytes.
  struct Case {
    std::string in;
    std::size_t max;
    std::string out;
  };
  // Tags go but the text between them stays, which is why alert(1) survives. A less-than sign that
  // opens no tag is kept, as in the RSI row. The ends are trimmed again after the cut: 79 letters,
  // a space and a y are cut to 80 characters, and the space now at the end goes too, leaving 79.
  // Inner line breaks and double spaces are kept.
  for (const Case& c : std::vector<Case>{
           {"<b>Alpha</b>\f", 80, "Alpha"},
           {"  Trend\x01 <script>alert(1)</script>Rider\t", 80, "Trend alert(1)Rider"},
           {"RSI < 30 and > 70", 80, "RSI < 30 and > 70"},
           {"a<b", 80, "a<b"},
           {"a <!-- note --> b", 80, "a  b"},
           {"<i></i>", 80, ""},
           {"line\nbreak\r", 80, "line\nbreak"},
           {std::string(100, 'x'), 80, std::string(80, 'x')},
           {std::string(79, 'x') + " y", 80, std::string(79, 'x')},
           {"\xd0\x90\xd0\x91\xd0\x92", 2, "\xd0\x90\xd0\x91"},
       }) {
    EXPECT_EQ(sanitizeText(c.in, c.max), c.out) << c.in;
  }
}

TEST(StrategyFiles, FileNames) {
  // A backup name carries the time to the second, a single export's name to the minute.
  EXPECT_EQ(backupFileName(kNow), "zedevid_backup_20260102_030405.json");
  // Each character outside the allowed set becomes its own underscore, with no merging. The space
  // and the opening bracket give the first pair; the closing bracket and the separator before the
  // date give the second.
  EXPECT_EQ(singleFileName("Trend Follow (EU)", kNow), "strategy_trend_follow__eu__20260102_0304.json");
  EXPECT_EQ(safeName("\xd0\x90\xd0\xbb\xd1\x8c\xd1\x84\xd0\xb0"), "_____") << "five Cyrillic letters";
  EXPECT_EQ(safeName("\xf0\x9f\x98\x80"), "__") << "one character of two UTF-16 code units";
  EXPECT_EQ(safeName("AB-c_9"), "ab-c_9");
  EXPECT_EQ(safeName(""), "unnamed");
}

TEST(StrategyFiles, AnImportAsNewGetsFreshIdsCleanTextsAndNoFigures) {
  int next = 0;
  // The numbered ids reveal the order in which they are requested: the strategy, then each reason
  // followed by its composites. The counter is captured by reference, so it keeps running through
  // the later imports, and exact ids are checked for the first import alone.
  const auto newId = [&next] { return "new-" + std::to_string(++next); };
  StrategyByMarketChanges clamp;
  // Zero and -3 lie outside the accepted range. The import turns a contract size of 0 into 1.0 and
  // a negative loss limit into 0.
  clamp.contractSize = NumberValue::integer(0);
  clamp.maxConsecutiveLoss = -3;
  const StrategyByMarket source = strategyWithReasons("s1", "Alpha").copyWith(clamp);

  // The set holds name keys, not names as typed, so the lower-case "alpha" already claims "Alpha"
  // and the suffix is added.
  const auto taken = importAsNew(source, "me", {"alpha"}, newId);
  EXPECT_EQ(taken.name(), "Alpha (Imported)");
  EXPECT_EQ(taken.id(), "new-1");
  EXPECT_EQ(taken.userId(), "me");
  EXPECT_EQ(taken.status(), StrategyStatus::stopped);
  EXPECT_EQ(taken.contractSize().toDouble(), 1.0);
  EXPECT_EQ(taken.maxConsecutiveLoss(), 0);
  EXPECT_EQ(taken.rating(), 0.0);
  EXPECT_EQ(taken.followersCount(), 0);
  EXPECT_EQ(taken.totalPnl(), 0.0);
  EXPECT_FALSE(taken.isVerified());
  EXPECT_EQ(taken.recommendedMarkets(), std::vector<std::string>{"EURUSD"});
  const auto& entries = taken.strategyReasonStringAndCompositeList().entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].first.id(), "new-2");
  // This is the text newOne gave the reason. It is not empty after cleaning, so it is kept, unlike
  // the markup-only text of the second reason.
  EXPECT_EQ(entries[0].first.reason(), "Nouvelle raison");
  EXPECT_EQ(entries[0].second[0].id(), "new-3");
  EXPECT_EQ(entries[0].second[1].id(), "new-4");
  EXPECT_EQ(entries[1].first.reason(), "Rule") << "a reason text of markup only";
  EXPECT_EQ(entries[1].first.category(), ReasonCategory::sell);
  EXPECT_EQ(entries[1].second[0].name(), "x");

  // With another name in the set there is no clash, so the name stays without a suffix.
  EXPECT_EQ(importAsNew(source, "me", {"beta"}, newId).name(), "Alpha");
  // A name is taken whatever the letter case, in any script.
  const std::set<std::string> owned{nameKey("\xd0\x90\xd0\x9b\xd0\xac\xd0\xa4\xd0\x90"), nameKey("\xc3\x89lan"),
                                    nameKey("ALPHA")};
  // The saved name keeps the letter case of the file, since folding serves the comparison and not
  // the result. Accents do count: "Elan" is free although the accented form is owned.
  for (const auto& [file, saved] : std::vector<std::pair<std::string, std::string>>{
           {"\xd0\x90\xd0\xbb\xd1\x8c\xd1\x84\xd0\xb0", "\xd0\x90\xd0\xbb\xd1\x8c\xd1\x84\xd0\xb0 (Imported)"},  // Альфа
           {"\xc3\xa9LAN", "\xc3\xa9LAN (Imported)"},
           {"alpha", "alpha (Imported)"},
           {"Elan", "Elan"},
           {"\xd0\x91\xd0\xb5\xd1\x82\xd0\xb0", "\xd0\x91\xd0\xb5\xd1\x82\xd0\xb0"},  // Бета
       }) {
    EXPECT_EQ(importAsNew(renamed(source, file), "me", owned, newId).name(), saved) << file;
  }
  // A name that is empty after cleaning gets a fixed one instead, so an imported strategy is not
  // left nameless.
  const auto markup = renamed(source, "<b></b>");
  EXPECT_EQ(importAsNew(markup, "me", {}, newId).name(), "Imported Strategy");

  // Overwriting takes neither an id source nor the owned names: the strategy keeps its id and
  // name, and no suffix can arise. Running state, contract size and follower count are still reset
  // as for a new import.
  const auto over = importOverwrite(source, "me");
  EXPECT_EQ(over.id(), "s1");
  EXPECT_EQ(over.name(), "Alpha");
  EXPECT_EQ(over.strategyReasonStringAndCompositeList().entries()[1].first.reason(), "<b></b>") << "texts as in the file";
  EXPECT_EQ(over.status(), StrategyStatus::stopped);
  EXPECT_EQ(over.contractSize().toDouble(), 1.0);
  EXPECT_EQ(over.followersCount(), 0);
}

}  // namespace files_test
}  // namespace zedevid
