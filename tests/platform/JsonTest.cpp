#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "platform/Json.h"
#include "support/TempDir.h"

namespace orbiclast {
namespace {

std::string nested(std::size_t depth, char open, char close, const std::string& inner = "1") {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open == '{' ? std::string("{\"a\":") : "[";
    text += inner;
    text.append(depth, close);
    return text;
}

TEST(Json, HugeNestingIsRejectedBeforeParsing) {
    for (char open : {'[', '{'}) {
        const std::string text = nested(100000, open, open == '[' ? ']' : '}');
        JsonParseResult result = Json::parse(text, "deep.json");
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().find("deep.json:1:"), std::string::npos) << result.error();
        EXPECT_NE(result.error().find("nested deeper than 256"), std::string::npos)
            << result.error();
    }
    // Unterminated as well: the scan must not depend on the document being well formed.
    EXPECT_FALSE(Json::parse(std::string(100000, '['), "open.json").ok());
}

TEST(Json, NestingLimitIsExact) {
    EXPECT_TRUE(Json::parse(nested(Json::kMaxDepth, '[', ']'), "a").ok());
    EXPECT_TRUE(Json::parse(nested(Json::kMaxDepth, '{', '}'), "o").ok());
    JsonParseResult over = Json::parse(nested(Json::kMaxDepth + 1, '[', ']'), "a");
    ASSERT_FALSE(over.ok());
    // The opening bracket that passed the limit.
    EXPECT_NE(over.error().find("a:1:257:"), std::string::npos) << over.error();
}

TEST(Json, BracketsInsideStringsDoNotCountAsNesting) {
    const std::string brackets(100000, '[');
    const std::string text =
        R"({"plain": ")" + brackets + R"(", "escaped": "\"\\)" + brackets + R"(\\\"{{{"})";
    JsonParseResult result = Json::parse(text, "strings.json");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.document()["plain"].get<std::string>(), brackets);
    EXPECT_EQ(result.document()["escaped"].get<std::string>(), "\"\\" + brackets + "\\\"{{{");
}

struct SyntaxCase {
    const char* name;  // the case's test name
    const char* text;
    const char* expectedPrefix;  // source:line:column:
};

// Without it the test runner names a case by its raw bytes, pointers included.
void PrintTo(const SyntaxCase& c, std::ostream* out) {
    *out << c.name;
}

class JsonSyntaxError : public testing::TestWithParam<SyntaxCase> {};

TEST_P(JsonSyntaxError, ReportsLineAndColumn) {
    JsonParseResult result = Json::parse(GetParam().text, "doc.json");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().rfind(GetParam().expectedPrefix, 0), 0u) << result.error();
    // Our own position replaces the library's prefix.
    EXPECT_EQ(result.error().find("json.exception"), std::string::npos) << result.error();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonSyntaxError,
    testing::Values(SyntaxCase{"misspelledLiteral", "{\"a\": tru}", "doc.json:1:10: "},
                    SyntaxCase{"missingColon", "{\n  \"a\": 1,\n  \"b\" 2}", "doc.json:3:7: "},
                    SyntaxCase{"endOfInput", "[1,\n2", "doc.json:2:2: "},
                    SyntaxCase{"emptyText", "", "doc.json:1:1: "},
                    // Columns count characters, not bytes.
                    SyntaxCase{"columnsCountCharacters", "{\"été\": 1,,}", "doc.json:1:11: "},
                    SyntaxCase{"invalidUtf8", "{\"a\": \"\xff\"}", "doc.json:1:8: "},
                    SyntaxCase{"crlfEndsALine", "[1]\r\n x", "doc.json:2:2: "}),
    [](const testing::TestParamInfo<SyntaxCase>& param) { return std::string(param.param.name); });

TEST(Json, OtherLibraryErrorsAreValuesToo) {
    JsonParseResult result = Json::parse("[1e999]", "big.json");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().rfind("big.json: ", 0), 0u) << result.error();
}

// Readers that skip unusable entries lose one entry to a number beyond a double, not the file.
TEST(Json, HugeNumbersCanReadAsNull) {
    struct Case {
        const char* what;
        std::string text;
        const char* expected;  // JSON, or nullptr for a failure
    };
    const Case cases[] = {
        {"one", "[2,1e309,5]", "[2,null,5]"},
        {"negative in an object", R"({"a":-1e309,"b":"x"})", R"({"a":null,"b":"x"})"},
        {"just above the largest double", "[1.8e308]", "[null]"},
        {"just below it", "[1.7e308]", "[1.7e308]"},
        {"400 digits", "[" + std::string(400, '9') + "]", "[null]"},
        {"endless exponent", "[1e99999999999999999999999999]", "[null]"},
        {"tiny is zero, not null", "[1e-400]", "[0.0]"},
        {"leading zeros count", "[0." + std::string(400, '0') + "1e700]", "[1e299]"},
        {"in a string", R"(["1e309","a\"1e309",1e309])", R"(["1e309","a\"1e309",null])"},
        {"other faults stay faults", "[1e309,", nullptr},
        {"invalid number", "[01e309]", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JsonParseResult result = Json::parseHugeNumbersAsNull(c.text, "doc.json");
        if (!c.expected) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().rfind("doc.json", 0), 0u) << result.error();
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.document(), nlohmann::json::parse(c.expected));
    }
    JsonParseResult plain = Json::parse("[1e309]", "doc.json");
    EXPECT_FALSE(plain.ok()) << "parse itself stays strict";
}

TEST(Json, ParseFileReadsOrNamesThePath) {
    test::TempDir dir;
    test::writeBytes(dir.file("good.json"), R"({"n": [1, 2]})");
    JsonParseResult good = Json::parseFile(dir.file("good.json"));
    ASSERT_TRUE(good.ok()) << good.error();
    nlohmann::json taken = good.take();
    EXPECT_EQ(taken["n"][1].get<int>(), 2);

    JsonParseResult missing = Json::parseFile(dir.file("missing.json"));
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find(dir.file("missing.json")), std::string::npos);

    test::writeBytes(dir.file("bad.json"), "{\n,");
    JsonParseResult bad = Json::parseFile(dir.file("bad.json"));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().rfind(dir.file("bad.json") + ":2:1: ", 0), 0u) << bad.error();
}

TEST(Json, DumpReplacesInvalidUtf8InsteadOfThrowing) {
    nlohmann::json value = {{"k", std::string("a\xff"
                                              "b")}};
    std::string text;
    ASSERT_NO_THROW(text = Json::dump(value));
    EXPECT_EQ(text,
              "{\"k\":\"a\xEF\xBF\xBD"
              "b\"}");
    nlohmann::ordered_json ordered = {{"z", std::string("\xc3")}, {"a", 1}};
    EXPECT_EQ(Json::dump(ordered), "{\"z\":\"\xEF\xBF\xBD\",\"a\":1}");
}

}  // namespace
}  // namespace orbiclast
