// Cost of the session records over the bare file work they cannot avoid:
// loading a record against one read and parse of its file, and saving a
// record to its three locations against three flushed replacements of files
// of the same size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "records/data_location.h"
#include "records/session_records.h"

namespace {

// A Windows directory of its own for the whole run, removed at exit.
class BenchStore {
 public:
  BenchStore() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/kerv-bench-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    setenv("KERV_WINDIR", root_.c_str(), 1);
    std::strcpy(id_.company, "My Company Name");
    std::strcpy(id_.family, "Adventure Games");
    std::strcpy(id_.product, "Strategy");
    std::strcpy(id_.version, "1.0");
    std::strcpy(id_.productIdNumber, "SKU-12345");
  }
  ~BenchStore() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }

  const ProductIdentification& id() const { return id_; }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  ProductIdentification id_{};
};

BenchStore& Store() {
  static BenchStore store;
  return store;
}

std::string DataPath(size_t entry) {
  char path[kMaxPathSize] = "";
  ResolveDataPath(path, sizeof path, nullptr, kDataLocations[entry], Store().id());
  return path;
}

UserInfo SampleUser(long serial) {
  UserInfo user{};
  std::snprintf(user.firstName, sizeof user.firstName, "Ann %ld", serial);
  std::strcpy(user.middleInitial, "B");
  std::strcpy(user.lastName, "Carter");
  std::strcpy(user.company, "Acme Maps and Charts Incorporated");
  std::strcpy(user.address, "1234 North Main Street");
  std::strcpy(user.address2, "Suite 200");
  std::strcpy(user.city, "Springfield");
  std::strcpy(user.state, "IL");
  std::strcpy(user.zipCode, "62701-1234");
  std::strcpy(user.phone, "(217) 555-0100");
  std::strcpy(user.phoneExtension, "12");
  std::strcpy(user.dialoutPrefix, "9");
  std::strcpy(user.useDialoutPrefix, "1");
  std::strcpy(user.email, "ann.carter@example.com");
  std::strcpy(user.country, "USA");
  std::strcpy(user.email2, "ann@example.org");
  std::strcpy(user.gender, "FEMALE");
  std::strcpy(user.addressType, "HOME");
  std::strcpy(user.phoneType, "WORK");
  std::strcpy(user.productUse, "PERSONAL");
  return user;
}

// A data file as a run leaves it: all three records in every location.
void PrepareFiles() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  ClientProgramInfo program{};
  std::strcpy(program.exeType, "WIN32");
  std::strcpy(program.exeVersion, "1.0.0.1");
  std::strcpy(program.launchCount, "42");
  std::strcpy(program.registerCount, "1");
  std::strcpy(program.modemTransResult, "0 ;successful transmission");
  std::strcpy(program.programExitCode, "IDOK ;successful registration");
  std::strcpy(program.transmitType, "IP");
  ProductInfo product{};
  std::strcpy(product.sku, "SKU-12345");
  std::strcpy(product.reminderCount, "0");
  std::strcpy(product.registeredFlag, "1");
  SaveUserInfo(SampleUser(0), Store().id());
  SaveClientProgramInfo(program, Store().id());
  SaveProductInfo(product, Store().id());
}

void BM_BareProfileLoad(benchmark::State& state) {
  PrepareFiles();
  const std::string path = DataPath(0);
  for (auto _ : state) {
    ProfileDocument document;
    benchmark::DoNotOptimize(document.Load(path.c_str()));
  }
}
BENCHMARK(BM_BareProfileLoad);

void BM_ReadUserInfoSection(benchmark::State& state) {
  PrepareFiles();
  const std::string path = DataPath(0);
  UserInfo user;
  for (auto _ : state) benchmark::DoNotOptimize(ReadUserInfoSection(&user, path.c_str()));
}
BENCHMARK(BM_ReadUserInfoSection);

// The whole loader: forms the path, then reads the first location.
void BM_LoadUserInfo(benchmark::State& state) {
  PrepareFiles();
  UserInfo user;
  for (auto _ : state) benchmark::DoNotOptimize(LoadUserInfo(&user, Store().id()));
}
BENCHMARK(BM_LoadUserInfo);

// Write to a temporary file beside the target, flush, rename over it; with
// `flushDirectory`, also flush the directory so the rename itself is durable.
bool BareReplace(const std::string& path, const std::string& text, bool flushDirectory) {
  std::string temporary = path + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  bool written =
      write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) return false;
  if (flushDirectory) {
    int dirFd = open(path.substr(0, path.rfind('/')).c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd < 0) return false;
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

// The three data files as the saves leave them, and names beside them for the
// bare replacements.
struct BareFiles {
  std::vector<std::string> paths;
  std::vector<std::string> texts;
  long serial = 0;

  BareFiles() {
    PrepareFiles();
    for (size_t entry = 0; entry < kDataLocationCount; ++entry) {
      std::string path = DataPath(entry);
      ProfileDocument document;
      document.Load(path.c_str());
      texts.push_back(document.Serialize());
      paths.push_back(path + ".bare");
    }
  }

  bool ReplaceAll(bool flushDirectory) {
    ++serial;
    for (size_t i = 0; i < paths.size(); ++i) {
      texts[i][0] = static_cast<char>('A' + serial % 26);  // new content every time
      if (!BareReplace(paths[i], texts[i], flushDirectory)) return false;
    }
    return true;
  }
};

void BM_BareReplaceThreeFiles(benchmark::State& state) {
  BareFiles files;
  for (auto _ : state) {
    if (!files.ReplaceAll(state.range(0) != 0)) state.SkipWithError("replace failed");
  }
}
BENCHMARK(BM_BareReplaceThreeFiles)->Arg(0)->Arg(1)->ArgName("flush_dir")->UseRealTime();

void BM_SaveUserInfo(benchmark::State& state) {
  PrepareFiles();
  long serial = 0;
  for (auto _ : state) {
    // A changed value each time, so every location is really rewritten.
    SaveUserInfo(SampleUser(++serial % 10), Store().id());
  }
}
BENCHMARK(BM_SaveUserInfo)->UseRealTime();

// The machine is shared and its disk's flush times drift, so the ratios are
// also taken with the two sides alternating within one run: "ratio" is the
// record operation's total time over the bare operation's.
double Seconds(std::chrono::steady_clock::duration elapsed) {
  return std::chrono::duration<double>(elapsed).count();
}

void BM_LoadRatio(benchmark::State& state) {
  PrepareFiles();
  const std::string path = DataPath(0);
  UserInfo user;
  double record = 0;
  double bare = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(LoadUserInfo(&user, Store().id()));
    auto middle = std::chrono::steady_clock::now();
    ProfileDocument document;
    benchmark::DoNotOptimize(document.Load(path.c_str()));
    auto end = std::chrono::steady_clock::now();
    record += Seconds(middle - start);
    bare += Seconds(end - middle);
  }
  state.counters["ratio"] = record / bare;
}
BENCHMARK(BM_LoadRatio);

void BM_SaveRatio(benchmark::State& state) {
  BareFiles files;
  long serial = 0;
  double record = 0;
  double bare = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    SaveUserInfo(SampleUser(++serial % 10), Store().id());
    auto middle = std::chrono::steady_clock::now();
    if (!files.ReplaceAll(state.range(0) != 0)) state.SkipWithError("replace failed");
    auto end = std::chrono::steady_clock::now();
    record += Seconds(middle - start);
    bare += Seconds(end - middle);
  }
  state.counters["ratio"] = record / bare;
}
BENCHMARK(BM_SaveRatio)->Arg(0)->Arg(1)->ArgName("flush_dir")->UseRealTime()->MinTime(2.0);

}  // namespace
