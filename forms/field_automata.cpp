#include "forms/field_automata.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace {

// A deterministic automaton over bytes. State 0 is the start state; the dead
// state maps every class to itself, so a scan can stop as soon as it gets there.
template <size_t StateCount, size_t ClassCount>
struct Automaton {
  std::array<std::uint8_t, 256> classOf;
  std::array<std::array<std::uint8_t, ClassCount>, StateCount> next;
  std::array<bool, StateCount> accepting;
  std::uint8_t dead;
};

template <typename Rule>
constexpr std::array<std::uint8_t, 256> MakeClassifier(Rule rule) {
  std::array<std::uint8_t, 256> classOf{};
  for (int byte = 0; byte < 256; ++byte) classOf[byte] = rule(static_cast<unsigned char>(byte));
  return classOf;
}

template <size_t StateCount>
constexpr std::array<bool, StateCount> AcceptingStates(std::initializer_list<int> states) {
  std::array<bool, StateCount> accepting{};
  for (int state : states) accepting[state] = true;
  return accepting;
}

// Shape of a well-formed automaton: every class and target in range, the
// dead state closed and not accepting, the start state not accepting (the
// empty text is never accepted).
template <size_t StateCount, size_t ClassCount>
constexpr bool IsWellFormed(const Automaton<StateCount, ClassCount>& automaton) {
  if (StateCount > 256 || automaton.dead >= StateCount) return false;
  for (std::uint8_t cls : automaton.classOf) {
    if (cls >= ClassCount) return false;
  }
  for (const auto& row : automaton.next) {
    for (std::uint8_t target : row) {
      if (target >= StateCount) return false;
    }
  }
  for (std::uint8_t target : automaton.next[automaton.dead]) {
    if (target != automaton.dead) return false;
  }
  return !automaton.accepting[automaton.dead] && !automaton.accepting[0];
}

// True when states first..first+count-1 behave exactly like their twins
// twin..twin+count-1 (same row, same acceptance).
template <size_t StateCount, size_t ClassCount>
constexpr bool AreTwins(const Automaton<StateCount, ClassCount>& automaton, int first, int twin,
                        int count) {
  for (int i = 0; i < count; ++i) {
    if (automaton.next[first + i] != automaton.next[twin + i]) return false;
    if (automaton.accepting[first + i] != automaton.accepting[twin + i]) return false;
  }
  return true;
}

constexpr bool IsAsciiDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

constexpr bool IsAsciiSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

template <size_t StateCount, size_t ClassCount>
int Accepts(const Automaton<StateCount, ClassCount>& automaton, const char* text) {
  if (text == nullptr) return 0;
  std::uint8_t state = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    state = automaton.next[state][automaton.classOf[static_cast<unsigned char>(*p)]];
    if (state == automaton.dead) return 0;
  }
  return automaton.accepting[state] ? 1 : 0;
}

// Zip code. Classes: 0 digit, 1 hyphen, 2 white space, 3 other. States 11 to
// 21 are states 0 to 10 reached through white space.
constexpr Automaton<23, 4> kZipCode = {
    MakeClassifier([](unsigned char c) -> std::uint8_t {
      if (IsAsciiDigit(c)) return 0;
      if (c == '-') return 1;
      if (IsAsciiSpace(c)) return 2;
      return 3;
    }),
    {{
        // digit, hyphen, white space, other
        {1, 22, 11, 22},   // 0
        {2, 22, 12, 22},   // 1
        {3, 22, 13, 22},   // 2
        {4, 22, 14, 22},   // 3
        {5, 22, 15, 22},   // 4
        {7, 6, 16, 22},    // 5  five digits
        {7, 22, 17, 22},   // 6  hyphen after five digits
        {8, 22, 18, 22},   // 7
        {9, 22, 19, 22},   // 8
        {10, 22, 20, 22},  // 9
        {22, 22, 21, 22},  // 10 nine digits
        {1, 22, 11, 22},   // 11
        {2, 22, 12, 22},   // 12
        {3, 22, 13, 22},   // 13
        {4, 22, 14, 22},   // 14
        {5, 22, 15, 22},   // 15
        {7, 6, 16, 22},    // 16
        {7, 22, 17, 22},   // 17
        {8, 22, 18, 22},   // 18
        {9, 22, 19, 22},   // 19
        {10, 22, 20, 22},  // 20
        {22, 22, 21, 22},  // 21
        {22, 22, 22, 22},  // 22 dead
    }},
    AcceptingStates<23>({5, 10, 16, 21}),
    22,
};
static_assert(IsWellFormed(kZipCode));
static_assert(AreTwins(kZipCode, 11, 0, 11));

// Postal code. Classes: 0 digit, 1 a letter allowed anywhere, 2 W or Z,
// 3 white space, 4 other (including D F I O Q U). A hyphen counts as white
// space, so "V6W-1C3" reads like "V6W 1C3".
constexpr Automaton<16, 5> kPostalCode = {
    MakeClassifier([](unsigned char c) -> std::uint8_t {
      if (IsAsciiDigit(c)) return 0;
      if (IsAsciiSpace(c) || c == '-') return 3;
      for (const char* letter = "ABCEGHJKLMNPRSTVXY"; *letter != '\0'; ++letter) {
        if (c == static_cast<unsigned char>(*letter) || c == (*letter | 0x20)) return 1;
      }
      if (c == 'W' || c == 'w' || c == 'Z' || c == 'z') return 2;
      return 4;
    }),
    {{
        // digit, letter, W or Z, white space, other
        {15, 1, 15, 8, 15},    // 0
        {2, 15, 15, 9, 15},    // 1
        {15, 3, 3, 10, 15},    // 2
        {5, 15, 15, 4, 15},    // 3  first half complete
        {5, 15, 15, 11, 15},   // 4
        {15, 6, 6, 12, 15},    // 5
        {7, 15, 15, 13, 15},   // 6
        {15, 15, 15, 14, 15},  // 7  complete
        {15, 1, 15, 8, 15},    // 8
        {2, 15, 15, 9, 15},    // 9
        {15, 3, 3, 10, 15},    // 10
        {5, 15, 15, 11, 15},   // 11
        {15, 6, 6, 12, 15},    // 12
        {7, 15, 15, 13, 15},   // 13
        {15, 15, 15, 14, 15},  // 14
        {15, 15, 15, 15, 15},  // 15 dead
    }},
    AcceptingStates<16>({7, 14}),
    15,
};
static_assert(IsWellFormed(kPostalCode));
static_assert(AreTwins(kPostalCode, 8, 0, 3) && AreTwins(kPostalCode, 11, 4, 4));

// Phone number. Classes: 0 the digit 1, 1 any other digit, 2 separator
// (- . / \), 3 "(", 4 ")", 5 white space, 6 other. States 17 to 28 are states
// 0 to 11 reached through white space; state 17 refuses "(" so that a number
// cannot open its area code after leading white space.
constexpr Automaton<30, 7> kPhoneNumber = {
    MakeClassifier([](unsigned char c) -> std::uint8_t {
      if (c == '(') return 3;
      if (c == ')') return 4;
      if (c == '-' || c == '.' || c == '/' || c == '\\') return 2;
      if (c == '1') return 0;
      if (IsAsciiDigit(c)) return 1;
      if (IsAsciiSpace(c)) return 5;
      return 6;
    }),
    {{
        // 1, other digit, separator, (, ), white space, other
        {1, 2, 29, 15, 29, 17, 29},    // 0
        {29, 2, 12, 15, 29, 18, 29},   // 1  long-distance prefix
        {3, 3, 29, 29, 29, 19, 29},    // 2  area code
        {4, 4, 29, 29, 29, 20, 29},    // 3
        {5, 5, 13, 29, 16, 21, 29},    // 4  area code complete
        {6, 6, 29, 29, 29, 22, 29},    // 5  exchange
        {7, 7, 29, 29, 29, 23, 29},    // 6
        {8, 8, 14, 29, 29, 24, 29},    // 7  exchange complete
        {9, 9, 29, 29, 29, 25, 29},    // 8  line number
        {10, 10, 29, 29, 29, 26, 29},  // 9
        {11, 11, 29, 29, 29, 27, 29},  // 10
        {29, 29, 29, 29, 29, 28, 29},  // 11 complete
        {29, 2, 29, 15, 29, 18, 29},   // 12 separator after the prefix
        {5, 5, 29, 29, 29, 21, 29},    // 13 separator after the area code
        {8, 8, 29, 29, 29, 24, 29},    // 14 separator after the exchange
        {29, 2, 29, 29, 29, 18, 29},   // 15 "("
        {5, 5, 29, 29, 29, 21, 29},    // 16 ")"
        {1, 2, 29, 29, 29, 17, 29},    // 17
        {29, 2, 12, 15, 29, 18, 29},   // 18
        {3, 3, 29, 29, 29, 19, 29},    // 19
        {4, 4, 29, 29, 29, 20, 29},    // 20
        {5, 5, 13, 29, 16, 21, 29},    // 21
        {6, 6, 29, 29, 29, 22, 29},    // 22
        {7, 7, 29, 29, 29, 23, 29},    // 23
        {8, 8, 14, 29, 29, 24, 29},    // 24
        {9, 9, 29, 29, 29, 25, 29},    // 25
        {10, 10, 29, 29, 29, 26, 29},  // 26
        {11, 11, 29, 29, 29, 27, 29},  // 27
        {29, 29, 29, 29, 29, 28, 29},  // 28
        {29, 29, 29, 29, 29, 29, 29},  // 29 dead
    }},
    AcceptingStates<30>({11, 28}),
    29,
};
static_assert(IsWellFormed(kPhoneNumber));
static_assert(AreTwins(kPhoneNumber, 18, 1, 11));

// E-mail address. Classes: 0 ordinary, 1 ".", 2 "@", 3 space, controls,
// ( ) , : ; < > and DEL, 4 "[", 5 "]", 6 backslash, 7 double quote,
// 8 carriage return. Bytes 128 to 255 are ordinary.
constexpr Automaton<8, 9> kEmailAddress = {
    MakeClassifier([](unsigned char c) -> std::uint8_t {
      switch (c) {
        case '\r':
          return 8;
        case ' ':
        case '(':
        case ')':
        case ',':
        case ':':
        case ';':
        case '<':
        case '>':
        case 127:
          return 3;
        case '"':
          return 7;
        case '.':
          return 1;
        case '@':
          return 2;
        case '[':
          return 4;
        case '\\':
          return 6;
        case ']':
          return 5;
        default:
          return c < 32 ? 3 : 0;
      }
    }),
    {{
        // ordinary, ".", "@", then classes 3 to 8
        {1, 7, 7, 7, 7, 7, 7, 7, 7},  // 0
        {1, 2, 3, 7, 7, 7, 7, 7, 7},  // 1 local part
        {1, 7, 7, 7, 7, 7, 7, 7, 7},  // 2 dot in the local part
        {4, 7, 7, 7, 7, 7, 7, 7, 7},  // 3 "@"
        {4, 5, 7, 7, 7, 7, 7, 7, 7},  // 4 first domain label
        {6, 7, 7, 7, 7, 7, 7, 7, 7},  // 5 dot in the domain
        {6, 5, 7, 7, 7, 7, 7, 7, 7},  // 6 complete
        {7, 7, 7, 7, 7, 7, 7, 7, 7},  // 7 dead
    }},
    AcceptingStates<8>({6}),
    7,
};
static_assert(IsWellFormed(kEmailAddress));

// Appends `c` to a bounded output; false when only the terminator's place is left.
bool Put(char* output, size_t outputSize, size_t* length, char c) {
  if (*length + 1 >= outputSize) return false;
  output[(*length)++] = c;
  return true;
}

size_t Terminate(char* output, size_t outputSize, size_t length) {
  if (outputSize > 0) output[length] = '\0';
  return length;
}

}  // namespace

int IsValidZipCode(const char* text) {
  return Accepts(kZipCode, text);
}

int IsValidPostalCode(const char* text) {
  return Accepts(kPostalCode, text);
}

int IsValidPhoneNumber(const char* text) {
  return Accepts(kPhoneNumber, text);
}

int IsValidEmailAddress(const char* text) {
  return Accepts(kEmailAddress, text);
}

size_t CanonicalZipCode(const char* input, char* output, size_t outputSize) {
  size_t length = 0;
  for (const char* p = input; p != nullptr && *p != '\0'; ++p) {
    if (IsAsciiSpace(static_cast<unsigned char>(*p))) continue;
    if (length == 5 && *p != '-' && !Put(output, outputSize, &length, '-')) break;
    if (!Put(output, outputSize, &length, *p)) break;
  }
  return Terminate(output, outputSize, length);
}

size_t CanonicalPostalCode(const char* input, char* output, size_t outputSize) {
  size_t length = 0;
  for (const char* p = input; p != nullptr && *p != '\0'; ++p) {
    if (IsAsciiSpace(static_cast<unsigned char>(*p)) || *p == '-') continue;
    if (length == 3 && !Put(output, outputSize, &length, ' ')) break;
    if (!Put(output, outputSize, &length, AsciiUpper(*p))) break;
  }
  return Terminate(output, outputSize, length);
}

// Only digits are copied: an accepted number holds an optional leading "1"
// and then exactly ten digits, the first of them not "1". Copying the
// separators instead would let the looser accepted forms (two separators in
// a row, or ")" followed by a separator) produce a text that is not itself a
// valid number.
size_t CanonicalPhoneNumber(const char* input, char* output, size_t outputSize) {
  size_t length = 0;
  for (const char* p = input; p != nullptr && *p != '\0'; ++p) {
    if (!IsAsciiDigit(static_cast<unsigned char>(*p))) continue;
    if (length == 0 && *p == '1') continue;
    if ((length == 3 || length == 7) && !Put(output, outputSize, &length, '-')) break;
    if (!Put(output, outputSize, &length, *p)) break;
  }
  return Terminate(output, outputSize, length);
}
