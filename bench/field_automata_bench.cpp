// The field checks and canonical forms over values users type into the
// address pages: each iteration runs one function over every value of its set
// once; items and bytes processed are reported per value and per byte.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "forms/field_automata.h"

namespace {

// Each set holds eight values, and each iteration runs its function over all eight, so one
// iteration counts 8 items and as many bytes as their lengths add up to.
const std::vector<const char*> kZipCodes = {
    "12345", "98052-6399", "981011234", " 10001 ", "02134-1234", "1234", "12345-", "ABCDE",
};

const std::vector<const char*> kPostalCodes = {
    "V6W-1C3", "k1a0b1", "M5V 3L9", " h3z 2y7 ", "T2P-2M5", "W1A 1AA", "V6W 1D3", "12345",
};

const std::vector<const char*> kPhoneNumbers = {
    "800-555-1212", "(425) 882-8080", "1-800-555-1212", "1 (800) 555 1212",
    "206.555.0100", "2065550100",     "555-1212",       "800-555-1212 x123",
};

const std::vector<const char*> kEmailAddresses = {
    "user@example.com-domain",
    "jane.doe@mail.example.co.uk",
    "first.last+newsletter@subdomain.example.org",
    "a@b.c",
    "no-at-sign.example.com",
    "user@localhost",
    "two..dots@example.com",
    "\"quoted\"@example.com",
};

// Adds the strlen of each value, without terminators; for example "12345" and "98052-6399" add 5 +
// 10 = 15.
size_t TotalBytes(const std::vector<const char*>& values) {
  size_t bytes = 0;
  for (const char* value : values) bytes += std::strlen(value);
  return bytes;
}

// Runs `check` on every value in each iteration; DoNotOptimize keeps each result, so the call is
// not removed.
void RunCheck(benchmark::State& state, int (*check)(const char*),
              const std::vector<const char*>& values) {
  for (auto _ : state) {
    for (const char* value : values) benchmark::DoNotOptimize(check(value));
  }
  // The reported rates are per value and per byte: iterations times the set's size, and iterations
  // times TotalBytes.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(TotalBytes(values)));
}

void RunCanonical(benchmark::State& state, size_t (*canonical)(const char*, char*, size_t),
                  const std::vector<const char*>& values) {
  // One 256-byte buffer is reused for every call, and its size is the capacity handed to
  // `canonical`.
  char output[256];
  for (auto _ : state) {
    for (const char* value : values) {
      benchmark::DoNotOptimize(canonical(value, output, sizeof output));
      // ClobberMemory makes the writes into `output` count as observed, so they are not dropped.
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(TotalBytes(values)));
}

// One long value: the cost per byte when the scan does not stop early.
void RunLongWhiteSpace(benchmark::State& state, int (*check)(const char*)) {
  // 4095 spaces then a terminator, because the last slot is overwritten with '\0'; the bytes
  // counted are size() - 1 = 4095.
  std::vector<char> text(4096, ' ');
  text.back() = '\0';
  for (auto _ : state) benchmark::DoNotOptimize(check(text.data()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() - 1));
}

// Each capture registers the runner under its name, with the function and set as extra arguments;
// the long-space runs cover only the zip and phone checks.
BENCHMARK_CAPTURE(RunCheck, ZipCode, IsValidZipCode, kZipCodes);
BENCHMARK_CAPTURE(RunCheck, PostalCode, IsValidPostalCode, kPostalCodes);
BENCHMARK_CAPTURE(RunCheck, PhoneNumber, IsValidPhoneNumber, kPhoneNumbers);
BENCHMARK_CAPTURE(RunCheck, EmailAddress, IsValidEmailAddress, kEmailAddresses);
BENCHMARK_CAPTURE(RunCanonical, ZipCode, CanonicalZipCode, kZipCodes);
BENCHMARK_CAPTURE(RunCanonical, PostalCode, CanonicalPostalCode, kPostalCodes);
BENCHMARK_CAPTURE(RunCanonical, PhoneNumber, CanonicalPhoneNumber, kPhoneNumbers);
BENCHMARK_CAPTURE(RunLongWhiteSpace, ZipCode, IsValidZipCode);
BENCHMARK_CAPTURE(RunLongWhiteSpace, PhoneNumber, IsValidPhoneNumber);

}  // namespace
