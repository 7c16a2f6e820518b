#pragma once
// Shape checks for the zip code, postal code, phone number and e-mail fields,
// and the canonical forms the address pages store for the first three.
//
// Each check is a table-driven automaton over single bytes: a classifier for
// all 256 byte values, a transition table of states x classes and a set of
// accepting states. A text is accepted when the automaton, run from its first
// byte to its terminator, ends in an accepting state. Every byte is looked at
// once at most, nothing is allocated, and any zero-terminated text of any
// length and content is safe to pass (a null pointer is rejected).
#include <cstddef>

// After removing white space: five digits, nine digits, or five digits, a
// hyphen and four digits. Returns 1 or 0.
int IsValidZipCode(const char* text);

// After removing white space and hyphens: letter, digit, letter, digit,
// letter, digit, upper or lower case. The letters D F I O Q U never appear;
// W and Z are allowed in the second and third letter only. Returns 1 or 0.
int IsValidPostalCode(const char* text);

// A North American number with area code: an optional long-distance "1"
// with an optional separator, an area code that does not start with "1"
// (optionally in parentheses), exchange and line number, with "-", ".", "/"
// or "\" as separators and white space between the parts. Returns 1 or 0.
int IsValidPhoneNumber(const char* text);

// local@domain: dot-separated runs of ordinary characters on both sides, at
// least two labels in the domain. Spaces, controls, quotes, brackets and the
// characters ( ) , : ; < > \ are refused. Returns 1 or 0.
int IsValidEmailAddress(const char* text);

// The canonical forms. Each writes the form of `input` into `output`, which
// holds `outputSize` bytes including the terminator: never more than
// outputSize - 1 characters, always terminated when outputSize > 0. Returns
// the number of characters written. Meant for accepted texts; any other text
// still gives a bounded, terminated result. `input` and `output` must not
// overlap.

// "12345" or "12345-6789": white space removed, a hyphen before the sixth digit.
size_t CanonicalZipCode(const char* input, char* output, size_t outputSize);

// "V6W 1C3": upper case, white space and hyphens removed, one space in the middle.
size_t CanonicalPostalCode(const char* input, char* output, size_t outputSize);

// "800-555-1212": the ten digits after any long-distance "1", grouped by hyphens.
size_t CanonicalPhoneNumber(const char* input, char* output, size_t outputSize);

// Output sizes that hold every canonical form of an accepted text.
inline constexpr size_t kCanonicalZipCodeSize = 11;
inline constexpr size_t kCanonicalPostalCodeSize = 8;
inline constexpr size_t kCanonicalPhoneNumberSize = 13;
