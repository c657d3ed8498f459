/*
 * Checks the JSON layer in two steps: ParseJson turns text into a document or reports an error
 * without throwing, and the typed getters read single values from it. Parsing refuses text nested
 * deeper than 64 levels and leaves the output alone on failure. The getters convert very little: a
 * value that is missing, of another kind or out of range gives the caller's fallback.
 */
#include "platform/storage/json.h"

#include <gtest/gtest.h>

#include <chrono>

namespace engine {
namespace {

// Nested(2) gives "[[]]": the depth equals the number of opening brackets.
std::string Nested(int depth, char open = '[', char close = ']') {
  return std::string(depth, open) + std::string(depth, close);
}

TEST(Json, NestingIsLimitedTo64) {
  nlohmann::json out;
  std::string error;
  EXPECT_TRUE(ParseJson(Nested(64), out, &error)) << error;
  EXPECT_FALSE(ParseJson(Nested(65), out, &error));
  EXPECT_NE(error.find("64"), std::string::npos) << error;

  // Objects count the same, mixed with arrays.
  std::string objects;
  // Each round opens an object and an array, so 32 rounds make exactly 64 levels. The extra array
  // around them below makes 65.
  for (int i = 0; i < 32; ++i) objects += "{\"k\":[";
  objects += "1";
  for (int i = 0; i < 32; ++i) objects += "]}";
  EXPECT_TRUE(ParseJson(objects, out, &error)) << error;
  EXPECT_FALSE(ParseJson("[" + objects + "]", out, &error));

  // Brackets inside strings (escaped quotes too) are only text.
  std::string text = "[\"\\\"" + Nested(200) + "\"]";
  // If the escaped quote were taken for the end of the string, the 200 brackets after it would
  // count as depth and the text would be refused.
  ASSERT_TRUE(ParseJson(text, out, &error)) << error;
  EXPECT_EQ(out[0].get<std::string>(), "\"" + Nested(200));

  // Hostile depth is refused at once, not after building it.
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ParseJson(std::string(10'000'000, '['), out, &error));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

TEST(Json, BadTextIsAnErrorNotAnException) {
  // Some of these look almost right: the byte 0xff never occurs in UTF-8, 1e999 is too large for a
  // double, and comments or text after the value are not allowed.
  const char* bad[] = {"",         "{",     "[1,]",        "nul",         "{'a': 1}",
                       "\"\xff\"", "1e999", "{} trailing", "[1] // note", "\"\\u12\""};
  for (const char* text : bad) {
    nlohmann::json out = {{"kept", true}};
    std::string error;
    EXPECT_FALSE(ParseJson(text, out, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(out, nlohmann::json({{"kept", true}})) << text;  // untouched on failure
  }
  nlohmann::json out;
  EXPECT_FALSE(ParseJson("{", out));  // no error string wanted
  ASSERT_TRUE(ParseJson(" {\"a\": [1, 2.5, \"x\"]} ", out));
  EXPECT_EQ(out["a"][2], "x");
}

TEST(Json, TypedGettersAnswerTheFallbackForWrongOrMissingValues) {
  nlohmann::json doc;
  ASSERT_TRUE(ParseJson(R"({
    "int": 42, "negative": -7, "max": 2147483647, "min": -2147483648,
    "over": 2147483648, "under": -2147483649, "huge": 18446744073709551615,
    "float": 1.5, "whole float": 3.0, "big float": 1e39, "flag": true,
    "text": "hello", "number text": "5", "null": null, "list": [1]
  })",
                        doc));

  // The fallback -1 differs from every valid result here. "over" and "under" lie one step outside
  // the int range and must not wrap round; 3.0 is refused because it is written as a float, though
  // its value is whole.
  struct IntCase {
    const char* key;
    int want;
  } ints[] = {{"int", 42},         {"negative", -7}, {"max", INT32_MAX},  {"min", INT32_MIN},
              {"over", -1},        {"under", -1},    {"huge", -1},        {"float", -1},
              {"whole float", -1}, {"flag", -1},     {"number text", -1}, {"null", -1},
              {"list", -1},        {"missing", -1}};
  for (const auto& c : ints) EXPECT_EQ(Json::GetInt(doc, c.key, -1), c.want) << c.key;

  // An integer is accepted as a float. 1e39 fits a double, so it parses, but it is above the float
  // maximum of about 3.4e38 and gives the fallback.
  struct FloatCase {
    const char* key;
    float want;
  } floats[] = {{"float", 1.5f}, {"int", 42.0f}, {"whole float", 3.0f}, {"big float", -1},
                {"flag", -1},    {"text", -1},   {"missing", -1}};
  for (const auto& c : floats) EXPECT_EQ(Json::GetFloat(doc, c.key, -1), c.want) << c.key;

  EXPECT_TRUE(Json::GetBool(doc, "flag", false));
  // Asked with both fallbacks, because a 42 converted to true would pass the first check alone.
  EXPECT_TRUE(Json::GetBool(doc, "int", true));  // 42 is not a boolean
  EXPECT_FALSE(Json::GetBool(doc, "int", false));
  EXPECT_EQ(Json::GetString(doc, "text"), "hello");
  EXPECT_EQ(Json::GetString(doc, "int", "fb"), "fb");
  EXPECT_EQ(Json::GetString(doc, "null", "fb"), "fb");

  // Not an object at all.
  for (const auto& notObject : {nlohmann::json(), nlohmann::json::array({1}), nlohmann::json(3)}) {
    // Looking up a key in null, an array or a number must give the fallback too, so callers need
    // not check the document's kind first.
    EXPECT_EQ(Json::GetInt(notObject, "int", -1), -1);
    EXPECT_EQ(Json::GetString(notObject, "text", "fb"), "fb");
  }
}

}  // namespace
}  // namespace engine
