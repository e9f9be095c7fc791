/*
 * Checks ParseLeadingNumber, which reads the longest decimal number after leading blanks and gives
 * 0.0 when none is there, and IsNumber, which accepts a text only when the whole of it is one such
 * number between blanks. The parameterized cases cover signs, bare points, partial exponents and
 * non-decimal forms; separate tests cover out-of-range values and the decimal point under a comma
 * locale.
 */
#include "format/lenient_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace tarvel::format {
namespace {

struct ParseCase {
  const char* text;
  double value;
};

class ParseLeadingNumberTest : public testing::TestWithParam<ParseCase> {};

// An incomplete tail is dropped, not failed: "1e+" gives 1.0 and "1.2.3" gives 1.2, while "nan",
// "inf" and "- 1" give 0.0.
TEST_P(ParseLeadingNumberTest, TakesTheLongestLeadingNumber) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(ParseLeadingNumber(c.text), c.value) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseLeadingNumberTest,
    testing::Values(ParseCase{"1.5", 1.5}, ParseCase{"1.5abc", 1.5}, ParseCase{"", 0.0},
                    ParseCase{"abc", 0.0}, ParseCase{"  \t-2e3x", -2000.0}, ParseCase{"+7", 7.0},
                    ParseCase{".5", 0.5}, ParseCase{"5.", 5.0}, ParseCase{"-.25e1", -2.5},
                    ParseCase{"1e", 1.0}, ParseCase{"1e+", 1.0}, ParseCase{"1E-2", 0.01},
                    ParseCase{"0.02", 0.02}, ParseCase{"3,5", 3.0}, ParseCase{"1.2.3", 1.2},
                    ParseCase{"-", 0.0}, ParseCase{"+.", 0.0}, ParseCase{".", 0.0},
                    ParseCase{"- 1", 0.0}, ParseCase{"e5", 0.0}, ParseCase{"0x10", 0.0},
                    ParseCase{"00012", 12.0}, ParseCase{"1e39", 1e39}, ParseCase{"nan", 0.0},
                    ParseCase{"inf", 0.0}));

// Too large saturates to HUGE_VAL with its sign; too small gives zero, and "-1e-400" keeps the
// minus sign.
TEST(ParseLeadingNumberTest, OutOfRangeOverflowsOrUnderflows) {
  EXPECT_EQ(ParseLeadingNumber("1e400"), HUGE_VAL);
  EXPECT_EQ(ParseLeadingNumber("-1e400"), -HUGE_VAL);
  EXPECT_EQ(ParseLeadingNumber(std::string(400, '9')), HUGE_VAL);
  // 0.0001e400 is 1e396, still beyond a double.
  EXPECT_EQ(ParseLeadingNumber("0.0001e400"), HUGE_VAL);
  EXPECT_EQ(ParseLeadingNumber("1e-400"), 0.0);
  EXPECT_TRUE(std::signbit(ParseLeadingNumber("-1e-400")));
  EXPECT_EQ(ParseLeadingNumber("0." + std::string(400, '0') + "1"), 0.0);
  EXPECT_EQ(ParseLeadingNumber("1e99999999999999999999"), HUGE_VAL);
  EXPECT_EQ(ParseLeadingNumber("1e-99999999999999999999"), 0.0);
}

// The name setlocale returns is copied at once, since a later call may overwrite it.
TEST(ParseLeadingNumberTest, IgnoresTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  // A locale with a decimal comma, where available; the result must not change either way.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(ParseLeadingNumber("1.5"), 1.5);
  EXPECT_EQ(ParseLeadingNumber("1,5"), 1.0);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace tarvel::format

namespace tarvel::format {
namespace {

// Stricter than ParseLeadingNumber: "12a", "1e" and "12 3" fail here although a leading number can
// be read from each.
TEST(IsNumberTest, OnlyAWholeDecimalNumberWithBlanksAroundIt) {
  for (const char* yes : {"32.8", " 16384 ", "-1", "+.5", "5.", "1e3", "2.5E-2", "\t7\r\n"})
    EXPECT_TRUE(IsNumber(yes)) << '"' << yes << '"';
  for (const char* no : {"", "  ", "abc", "1e", "1.2.3", "12 3", "0x10", ".", "-", "12a", "inf"})
    EXPECT_FALSE(IsNumber(no)) << '"' << no << '"';
}

}  // namespace
}  // namespace tarvel::format
