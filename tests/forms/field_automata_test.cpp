/*
 * Tests the field checks and canonicalisers for ZIP codes, postal codes, phone numbers and email
 * addresses, first on hand-written cases and then on 20000 generated texts per kind. ExpectCases
 * pairs each input with its canonical form, or an empty string for a refused input, and checks the
 * IsValid result, the canonical text and its returned length. The generated tests build near-valid
 * texts with TextGenerator, damage about half of them, and compare each check with an independent
 * regular expression for the same shape; accepted texts must canonicalise to a form that is itself
 * accepted and unchanged by a second pass.
 */
#include "forms/field_automata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

using Check = int (*)(const char*);
using Canonical = size_t (*)(const char*, char*, size_t);

// An input and its canonical form; an empty form means the input is refused.
struct Case {
  const char* input;
  const char* canonical;
};

void ExpectCases(Check check, Canonical canonical, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // An empty expected form marks a refused input; a null canonicaliser, as for email addresses,
    // skips the canonical checks.
    bool accepted = c.canonical[0] != '\0';
    EXPECT_EQ(check(c.input), accepted ? 1 : 0) << '"' << c.input << '"';
    if (!accepted || canonical == nullptr) continue;
    char out[256];
    // Pre-filling with 'x' makes a missing terminator show up as trailing characters in the
    // comparison.
    std::memset(out, 'x', sizeof out);
    size_t length = canonical(c.input, out, sizeof out);
    EXPECT_STREQ(out, c.canonical) << '"' << c.input << '"';
    EXPECT_EQ(length, std::strlen(c.canonical));
  }
}

TEST(ZipCode, AcceptsFiveOrNineDigitsWithOptionalHyphenAndSpaces) {
  // White space of any kind may appear anywhere and is dropped; nine digits gain a hyphen after
  // the fifth, while a misplaced or doubled hyphen or any digit count other than five or nine is
  // refused.
  ExpectCases(IsValidZipCode, CanonicalZipCode,
              {
                  {"12345", "12345"},
                  {"123456789", "12345-6789"},
                  {"12345-6789", "12345-6789"},
                  {" 1 2 3 4 5 ", "12345"},
                  {"12345 6789", "12345-6789"},
                  {"12345 - 6789", "12345-6789"},
                  {"\t12345-\r\n6789\v\f", "12345-6789"},
                  {"", ""},
                  {"1234", ""},
                  {"123456", ""},
                  {"12345-", ""},
                  {"12345-678", ""},
                  {"12345-67890", ""},
                  {"1234-56789", ""},
                  {"12345--6789", ""},
                  {"-12345", ""},
                  {"ABCDE", ""},
                  {"12345a", ""},
                  {"     ", ""},
                  {"1234567890", ""},
                  {"\xB9\xB2\xB3\xB4\xB5", ""},  // superscript digits in Latin-1
              });
}

TEST(PostalCode, AcceptsLetterDigitPatternsWithSpacesOrHyphens) {
  // Letters are upper-cased and one space is put after the third character; hyphens and white
  // space are dropped, even when doubled, but D, F, I, O, Q and U are refused in any letter place
  // and W and Z in the first.
  ExpectCases(IsValidPostalCode, CanonicalPostalCode,
              {
                  {"V6W-1C3", "V6W 1C3"},
                  {"v6w1c3", "V6W 1C3"},
                  {"V6W 1C3", "V6W 1C3"},
                  {" k1a 0b1 ", "K1A 0B1"},
                  {"H0H0H0", "H0H 0H0"},
                  {"A1Z-9W9", "A1Z 9W9"},
                  {"V-6-W-1-C-3", "V6W 1C3"},
                  {"V6W--1C3", "V6W 1C3"},
                  {"", ""},
                  {"W6W1C3", ""},
                  {"Z6W1C3", ""},
                  {"D6W1C3", ""},
                  {"V6D1C3", ""},
                  {"V6W1F3", ""},
                  {"V6I1C3", ""},
                  {"O6W1C3", ""},
                  {"V6W1Q3", ""},
                  {"U6W1C3", ""},
                  {"V6W1C", ""},
                  {"V6W1C34", ""},
                  {"V6W 1C3 X", ""},
                  {"66W1C3", ""},
                  {"V6W_1C3", ""},
                  {"V6W\xA0"
                   "1C3",
                   ""},  // non-breaking space is not white space
              });
}

TEST(PhoneNumber, AcceptsNorthAmericanNumbersAndGroupsTheDigits) {
  // A leading 1 is dropped and the ten digits grouped 3-3-4; an area code may start with 0 but not
  // 1, a space before "(" is refused, and "(800)-" is refused because the closing parenthesis
  // already separates, yet white space between two separators lets "800- -555-1212" through where
  // "800--555-1212" fails.
  ExpectCases(IsValidPhoneNumber, CanonicalPhoneNumber,
              {
                  {"800-555-1212", "800-555-1212"},
                  {"(800) 555-1212", "800-555-1212"},
                  {"(800)555-1212", "800-555-1212"},
                  {"1-800-555-1212", "800-555-1212"},
                  {"1 (800) 555 1212", "800-555-1212"},
                  {"1(800)555-1212", "800-555-1212"},
                  {"1-(800)555-1212", "800-555-1212"},
                  {"800.555.1212", "800-555-1212"},
                  {"800/555/1212", "800-555-1212"},
                  {"800\\555\\1212", "800-555-1212"},
                  {"8005551212", "800-555-1212"},
                  {"18005551212", "800-555-1212"},
                  {"800-555-1212   ", "800-555-1212"},
                  {" 800 555 1212", "800-555-1212"},
                  {" 1 800 555 1212", "800-555-1212"},
                  {"011-555-1212", "011-555-1212"},
                  {"800)555-1212", "800-555-1212"},
                  // Looser forms that white space lets through.
                  {"800- -555-1212", "800-555-1212"},
                  {"(800) -555-1212", "800-555-1212"},
                  {"800 )555-1212", "800-555-1212"},
                  {"800-555- -1212", "800-555-1212"},
                  {"", ""},
                  {"555-1212", ""},
                  {"5551212", ""},
                  {"1-100-555-1212", ""},
                  {"100-555-1212", ""},
                  {"800-555-1212 x123", ""},
                  {"800-555-12123", ""},
                  {" (800) 555-1212", ""},
                  {"-800-555-1212", ""},
                  {"(800)-555-1212", ""},
                  {"((800) 555-1212", ""},
                  {"800--555-1212", ""},
                  {"800-555-121", ""},
                  {"+1 800 555 1212", ""},
                  {"800 555 1212\xA0", ""},
              });
}

TEST(EmailAddress, AcceptsDottedLocalPartsAndDomainsOfTwoOrMoreLabels) {
  // Local part and domain are dot-free, at-sign-free runs joined by single dots, the domain
  // needing two or more labels; spaces, quotes, brackets, backslashes, control bytes, DEL and ( )
  // , : ; < > are refused, while bytes above 127 pass.
  ExpectCases(IsValidEmailAddress, nullptr,
              {
                  {"user@example.com-domain", "accepted"},
                  {"a@b.c", "accepted"},
                  {"first.last+tag@mail.example.co.uk", "accepted"},
                  {"o'brien_-x@a-b.c-d", "accepted"},
                  {"\xC3\xA9t\xC3\xA9@exemple.fr", "accepted"},
                  {"user@123.45", "accepted"},
                  {"", ""},
                  {"user", ""},
                  {"user@", ""},
                  {"@example.com", ""},
                  {"user@example", ""},
                  {"user@example.", ""},
                  {"user@.example.com", ""},
                  {"user@example..com", ""},
                  {"us..er@example.com", ""},
                  {".user@example.com", ""},
                  {"user.@example.com", ""},
                  {"us er@example.com", ""},
                  {"\"user\"@example.com", ""},
                  {"user@@example.com", ""},
                  {"user@exa@mple.com", ""},
                  {"user@[10.0.0.1]", ""},
                  {"user@example.com\r", ""},
                  {"user@example.com\t", ""},
                  {"us\\er@example.com", ""},
                  {"<user@example.com>", ""},
                  {"user,x@example.com", ""},
                  {"user;x@example.com", ""},
                  {"user:x@example.com", ""},
                  {"user(x)@example.com", ""},
                  {"us\x7F"
                   "er@example.com",
                   ""},
              });
}

TEST(FieldChecks, NullTextIsRefused) {
  EXPECT_EQ(IsValidZipCode(nullptr), 0);
  EXPECT_EQ(IsValidPostalCode(nullptr), 0);
  EXPECT_EQ(IsValidPhoneNumber(nullptr), 0);
  EXPECT_EQ(IsValidEmailAddress(nullptr), 0);
}

TEST(CanonicalForms, NeverWritePastTheOutputAndAlwaysTerminate) {
  struct Form {
    Canonical canonical;
    const char* input;
  };
  const Form forms[] = {
      {CanonicalZipCode, "123456789"},
      {CanonicalPostalCode, "v6w-1c3"},
      {CanonicalPhoneNumber, "1 (800) 555-1212"},
      {CanonicalZipCode, "1234567890123456789012345678901234567890"},
      {CanonicalPhoneNumber, "99999999999999999999999999999999999999999"},
  };
  // The last two inputs are refused by their checks, so canonicalisers must also bound their
  // output for texts that are not valid.
  for (const Form& form : forms) {
    char full[256];
    size_t fullLength = form.canonical(form.input, full, sizeof full);
    // Every size from 0 to two past the full length is tried; for "123456789" the full form
    // "12345-6789" has length 10, and size 4 must give "123" with the terminator in out[3] and '#'
    // still in out[4].
    for (size_t size = 0; size <= fullLength + 2; ++size) {
      char out[64];
      std::memset(out, '#', sizeof out);
      size_t length = form.canonical(form.input, out, size);
      // Size 0 must write nothing and return 0.
      if (size == 0) {
        EXPECT_EQ(out[0], '#');
        EXPECT_EQ(length, 0u);
        continue;
      }
      EXPECT_LT(length, size);
      EXPECT_EQ(out[length], '\0');
      EXPECT_EQ(out[size], '#') << "wrote past " << size;
      EXPECT_EQ(std::string(out, length), std::string(full, length));
    }
  }
  char out[4] = "abc";
  // A null input yields an empty string and length 0.
  EXPECT_EQ(CanonicalZipCode(nullptr, out, sizeof out), 0u);
  EXPECT_STREQ(out, "");
}

TEST(CanonicalForms, DeclaredSizesHoldTheLongestForms) {
  char out[64];
  // Each declared size is the longest canonical form plus its terminator, e.g. 10 + 1 for
  // "12345-6789".
  EXPECT_EQ(CanonicalZipCode(" 1 2 3 4 5 6 7 8 9 ", out, sizeof out) + 1, kCanonicalZipCodeSize);
  EXPECT_EQ(CanonicalPostalCode("a1a-1a1", out, sizeof out) + 1, kCanonicalPostalCodeSize);
  EXPECT_EQ(CanonicalPhoneNumber("1 (800) 555-1212", out, sizeof out) + 1,
            kCanonicalPhoneNumberSize);
}

// Property tests over generated texts. Each generator builds a text from the
// parts of a well-shaped value, each part present or not, with white space
// sprinkled between parts, and then damages about half of the texts by
// inserting, dropping or replacing characters, so that accepted and refused
// texts both come up often.
class TextGenerator {
 public:
  explicit TextGenerator(unsigned seed) : random_(seed) {}

  // Chance(50) is true in about half the calls.
  bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random_) < percent; }

  char Pick(const char* characters) {
    size_t count = std::strlen(characters);
    // `characters` must not be empty, since the range ends at count - 1.
    return characters[std::uniform_int_distribution<size_t>(0, count - 1)(random_)];
  }

  std::string Picks(const char* characters, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += Pick(characters);
    return text;
  }

  // `part` when the coin says so, with white space in front now and then.
  std::string Maybe(const std::string& part, int percent = 50) {
    if (!Chance(percent)) return "";
    return Spacing() + part;
  }

  // Spacing is one character in 20% of calls, drawn from five choices of which two are plain
  // spaces.
  std::string Spacing() { return Chance(20) ? std::string(1, Pick(" \t \r\n")) : ""; }

  // Damages the text in half of the cases with characters from `alphabet`.
  std::string Damage(std::string text, const char* alphabet) {
    if (Chance(50)) return text;
    // One or two edits; `at` may equal the size so an insert can append, while a drop or replace
    // landing at the end changes nothing, and an empty text always gets an insert.
    for (int edits = std::uniform_int_distribution<int>(1, 2)(random_); edits > 0; --edits) {
      size_t at = std::uniform_int_distribution<size_t>(0, text.size())(random_);
      int kind = std::uniform_int_distribution<int>(0, 2)(random_);
      if (kind == 0 || text.empty()) {
        text.insert(at, 1, Pick(alphabet));
      } else if (at < text.size()) {
        if (kind == 1) {
          text.erase(at, 1);
        } else {
          text[at] = Pick(alphabet);
        }
      }
    }
    return text;
  }

 private:
  std::mt19937 random_;
};

constexpr const char* kDigits = "0123456789";
constexpr const char* kWhiteSpace = " \t\n\v\f\r";
constexpr int kGenerated = 20000;

std::string WithoutAny(const std::string& text, const char* drop) {
  std::string kept;
  for (char c : text) {
    if (std::strchr(drop, c) == nullptr) kept += c;
  }
  return kept;
}

// For an accepted text: the canonical form is accepted and a second
// canonicalisation leaves it unchanged. Returns the canonical form.
std::string ExpectStableCanonicalForm(Check check, Canonical canonical, const std::string& text) {
  char once[256];
  char twice[256];
  // The canonical form must pass the check and reproduce itself when canonicalised again.
  canonical(text.c_str(), once, sizeof once);
  EXPECT_EQ(check(once), 1) << '"' << text << "\" -> \"" << once << '"';
  canonical(once, twice, sizeof twice);
  EXPECT_STREQ(once, twice) << '"' << text << '"';
  return once;
}

TEST(GeneratedTexts, ZipCodesAgreeWithTheirDescriptionAndCanonicalFormsAreStable) {
  // Five digits, then optionally four more either directly or after one hyphen; it is matched
  // against the text with all white space removed.
  const std::regex shape("[0-9]{5}([0-9]{4}|-[0-9]{4})?");
  TextGenerator generate(1);
  int accepted = 0;
  for (int i = 0; i < kGenerated; ++i) {
    std::string text =
        generate.Damage(generate.Maybe(generate.Picks(kDigits, 5), 95) + generate.Maybe("-") +
                            generate.Maybe(generate.Picks(kDigits, 4)) + generate.Spacing(),
                        "0123456789- \tA\xB5");
    bool expected = std::regex_match(WithoutAny(text, kWhiteSpace), shape);
    ASSERT_EQ(IsValidZipCode(text.c_str()), expected ? 1 : 0) << '"' << text << '"';
    if (!expected) continue;
    ++accepted;
    std::string form = ExpectStableCanonicalForm(IsValidZipCode, CanonicalZipCode, text);
    std::string digits = WithoutAny(text, " \t\n\v\f\r-");
    // " 123456789" keeps "123456789" and becomes "12345-6789"; "12345-6789" loses its hyphen here
    // and regains it.
    if (digits.size() == 9) digits.insert(5, "-");
    EXPECT_EQ(form, digits) << '"' << text << '"';
  }
  // More than a tenth of the texts must be accepted, so the property is not checked on refusals
  // alone.
  EXPECT_GT(accepted, kGenerated / 10);
}

TEST(GeneratedTexts, PostalCodesAgreeWithTheirDescriptionAndCanonicalFormsAreStable) {
  // The first place excludes W and Z as well as D, F, I, O, Q and U; icase lets lower-case letters
  // match.
  const std::regex shape("[ABCEGHJ-NPRSTVXY][0-9][ABCEGHJ-NPR-TV-Z][0-9][ABCEGHJ-NPR-TV-Z][0-9]",
                         std::regex::icase);
  // W, Z and lower-case letters are included so the first-place rule and case folding are both
  // exercised.
  const char* letters = "ABCEGHJKLMNPRSTVXYWZabcwz";
  TextGenerator generate(2);
  int accepted = 0;
  for (int i = 0; i < kGenerated; ++i) {
    std::string text;
    for (int n = 0; n < 6; ++n) {
      // Before the fourth character a hyphen or space is inserted half the time.
      if (n == 3) text += generate.Maybe(std::string(1, generate.Pick("- ")));
      text += generate.Spacing() + generate.Pick(n % 2 == 0 ? letters : kDigits);
    }
    text = generate.Damage(text, "0123456789 -AzWDFIOQUdfioqu\xE9");
    // Hyphens are removed along with white space, matching the acceptance of doubled hyphens.
    bool expected = std::regex_match(WithoutAny(text, " \t\n\v\f\r-"), shape);
    ASSERT_EQ(IsValidPostalCode(text.c_str()), expected ? 1 : 0) << '"' << text << '"';
    if (!expected) continue;
    ++accepted;
    ExpectStableCanonicalForm(IsValidPostalCode, CanonicalPostalCode, text);
  }
  EXPECT_GT(accepted, kGenerated / 10);
}

// A phone number made of its optional and required parts, with or without
// white space between them.
std::string GeneratePhoneNumber(TextGenerator& generate, bool withSpacing) {
  const char* separators = "-./\\";
  auto spacing = [&] { return withSpacing ? generate.Spacing() : std::string(); };
  std::string text;
  // A leading 1 in 40% of texts, the area code never starting with 1 before damage, and a closing
  // parenthesis in 80% of opened ones, else a separator in 60% of cases, so an unmatched "(" also
  // occurs.
  if (generate.Chance(40)) {
    text += "1";
    if (generate.Chance(50)) text += spacing() + generate.Pick(separators);
  }
  bool open = generate.Chance(40);
  if (open) text += spacing() + "(";
  text += spacing() + generate.Pick("023456789") + generate.Picks(kDigits, 2);
  if (open && generate.Chance(80)) {
    text += ")";
  } else if (generate.Chance(60)) {
    text += spacing() + generate.Pick(separators);
  }
  text += spacing() + generate.Picks(kDigits, 3);
  if (generate.Chance(60)) text += spacing() + generate.Pick(separators);
  text += spacing() + generate.Picks(kDigits, 4) + spacing();
  // The damage alphabet holds extra 1s, 'x', '+' and parentheses so leading ones, extensions and
  // stray brackets are tested.
  return generate.Damage(text, "0112345-./\\()x+ \t");
}

TEST(GeneratedTexts, PhoneNumbersWithoutWhiteSpaceAgreeWithTheirDescription) {
  // Optional 1 with an optional separator, optional "(", an area code not starting with 1, then
  // ")" or one separator or nothing, three digits, an optional separator and four digits; "(" and
  // ")" are independent, as "800)555-1212" needs.
  const std::regex shape(R"(^(1[-./\\]?)?\(?[02-9][0-9]{2}(\)|[-./\\])?[0-9]{3}[-./\\]?[0-9]{4}$)");
  TextGenerator generate(3);
  int accepted = 0;
  for (int i = 0; i < kGenerated; ++i) {
    // All white space is stripped first, so this regular expression describes only spaceless
    // numbers; white space is covered by the next test.
    std::string text = WithoutAny(GeneratePhoneNumber(generate, false), kWhiteSpace);
    bool expected = std::regex_match(text, shape);
    ASSERT_EQ(IsValidPhoneNumber(text.c_str()), expected ? 1 : 0) << '"' << text << '"';
    accepted += expected ? 1 : 0;
  }
  EXPECT_GT(accepted, kGenerated / 10);
}

TEST(GeneratedTexts, PhoneNumbersKeepTheirDigitsAndCanonicalFormsAreStable) {
  // Every accepted number is an optional "1" and ten digits, the first not
  // "1"; its canonical form groups exactly those ten.
  const std::regex digits("1?[02-9][0-9]{9}");
  TextGenerator generate(4);
  int accepted = 0;
  for (int i = 0; i < kGenerated; ++i) {
    std::string text = GeneratePhoneNumber(generate, true);
    if (IsValidPhoneNumber(text.c_str()) != 1) continue;
    ++accepted;
    // Removing white space, separators and parentheses must leave only the optional 1 and ten
    // digits.
    std::string kept = WithoutAny(text, " \t\n\v\f\r-./\\()");
    ASSERT_TRUE(std::regex_match(kept, digits)) << '"' << text << '"';
    // The last ten digits are grouped; "18005551212" gives "8005551212", then "800555-1212" and
    // "800-555-1212", the later insert first so index 3 stays put.
    std::string expected = kept.substr(kept.size() - 10);
    expected.insert(6, "-");
    expected.insert(3, "-");
    EXPECT_EQ(ExpectStableCanonicalForm(IsValidPhoneNumber, CanonicalPhoneNumber, text), expected)
        << '"' << text << '"';
  }
  EXPECT_GT(accepted, kGenerated / 10);
}

TEST(GeneratedTexts, EmailAddressesAgreeWithTheirDescription) {
  // One or more dot-free, at-sign-free labels joined by dots, an at-sign, then a domain of two or
  // more such labels.
  const std::regex shape(R"(^[^.@]+(\.[^.@]+)*@[^.@]+(\.[^.@]+)+$)");
  auto expected = [&](const std::string& text) {
    for (char c : text) {
      unsigned char byte = static_cast<unsigned char>(c);
      // Control bytes, DEL and the listed punctuation refuse the whole text before the shape is
      // tried.
      if (byte < 32 || byte == 127 || std::strchr(" (),:;<>\"[]\\", c) != nullptr) return false;
    }
    return std::regex_match(text, shape);
  };
  // Picks may take one byte of the two-byte sequence alone, so lone high bytes occur too.
  const char* ordinary = "abz09-_+'\xC3\xA9";
  TextGenerator generate(5);
  int accepted = 0;
  for (int i = 0; i < kGenerated; ++i) {
    // The second domain label appears 70% of the time and ".com" 30%, so single-label domains,
    // which are refused, come up often.
    std::string text =
        generate.Picks(ordinary, 3) + generate.Maybe("." + generate.Picks(ordinary, 2)) + "@" +
        generate.Picks(ordinary, 2) + generate.Maybe("." + generate.Picks(ordinary, 3), 70) +
        generate.Maybe(".com", 30);
    // Damage inserts dots, at-signs and refused characters to break the shape in many ways.
    text = generate.Damage(text, "a.@ \"[]\\\r\x7F(,;<:");
    ASSERT_EQ(IsValidEmailAddress(text.c_str()), expected(text) ? 1 : 0) << '"' << text << '"';
    accepted += expected(text) ? 1 : 0;
  }
  EXPECT_GT(accepted, kGenerated / 10);
}

}  // namespace
