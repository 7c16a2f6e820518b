// The four single pages, each run in this process with the script backend.
#include "app/single_pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scripted_ui.h"

namespace {

using ShowPage = int (*)(DialogHandle, const ProductConfig*);

// Runs one page with `script` playing the person; returns the page's result
// and fills `transcript`.
int RunPage(ShowPage show, const ProductConfig* config, std::string_view script,
            std::string* transcript) {
  // The backend must be installed before the page runs. Finish removes it afterwards, so the
  // transcript also holds the backend's last line.
  ScriptedUi ui(script);
  int result = show(nullptr, config);
  *transcript = ui.Finish();
  return result;
}

// Zero-initialised, so every field other than the two names is empty. Both names fit their arrays.
ProductConfig NamedConfig() {
  ProductConfig config{};
  std::strcpy(config.productName, "Starfall Harbor");
  std::strcpy(config.companyName, "Lanternfish Games");
  return config;
}

// One page run: the page function, the script that plays the person, and the result it must
// return.
struct PageCase {
  const char* name;
  ShowPage show;
  const char* script;
  int result;
};

// On page 128 the close box and Escape give 2, the same as Cancel. On pages 113, 120 and 107 the
// close box gives 1. Clicked buttons return their own ids, for example 446, 427 and 412.
TEST(SinglePagesTest, ButtonsAndCloseBoxEndThePages) {
  const PageCase cases[] = {
      {"welcome electronic", ShowWelcomePage, "expect 128\nclick 446\n", 446},
      {"welcome mail", ShowWelcomePage, "expect 128\nclick 427\n", 427},
      {"welcome cancel", ShowWelcomePage, "expect 128\nclick 2\n", 2},
      {"welcome close box", ShowWelcomePage, "expect 128\nclose\n", 2},
      {"welcome escape", ShowWelcomePage, "expect 128\nkey escape\n", 2},
      {"mail ok", ShowMailPage, "expect 113\nclick 1\n", 1},
      {"mail back", ShowMailPage, "expect 113\nclick 412\n", 412},
      {"mail close box", ShowMailPage, "expect 113\nclose\n", 1},
      {"later ok", ShowLaterPage, "expect 120\nclick 1\n", 1},
      {"later close box", ShowLaterPage, "expect 120\nclose\n", 1},
      {"thanks ok", ShowRegisteredPage, "expect 107\nclick 1\n", 1},
      {"thanks close box", ShowRegisteredPage, "expect 107\nclose\n", 1},
  };
  ProductConfig config = NamedConfig();
  for (const PageCase& c : cases) {
    std::string transcript;
    EXPECT_EQ(RunPage(c.show, &config, c.script, &transcript), c.result) << c.name << "\n"
                                                                         << transcript;
  }
}

// These scripts skip "expect", so only the shown text is checked against the names from
// NamedConfig.
TEST(SinglePagesTest, NamesAreFilledIn) {
  ProductConfig config = NamedConfig();
  struct Case {
    ShowPage show;
    const char* script;
    const char* text;
  };
  const Case cases[] = {
      {ShowWelcomePage, "click 2\n", "wait dialog 128 \"Registration for Starfall Harbor\""},
      {ShowWelcomePage, "click 2\n",
       "control 438 text \"Thank you for buying Starfall Harbor. We know that you"},
      {ShowMailPage, "click 1\n", "new Lanternfish Games products"},
      {ShowLaterPage, "click 1\n", "the electronic registration for Starfall Harbor program."},
      {ShowRegisteredPage, "click 1\n", "\"Your copy of Starfall Harbor is now registered!\""},
  };
  for (const Case& c : cases) {
    std::string transcript;
    RunPage(c.show, &config, c.script, &transcript);
    EXPECT_NE(transcript.find(c.text), std::string::npos) << transcript;
  }
}

// "%", "%1" and "%2" in a name appear unchanged in both the title and the body text.
TEST(SinglePagesTest, NamesWithPercentSignsAreTakenLiterally) {
  ProductConfig config = NamedConfig();
  std::strcpy(config.productName, "100% %1 %2 Fun");
  std::string transcript;
  RunPage(ShowWelcomePage, &config, "click 2\n", &transcript);
  EXPECT_NE(transcript.find("\"Registration for 100% %1 %2 Fun\""), std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("Thank you for buying 100% %1 %2 Fun. We know"), std::string::npos);
}

// A null configuration returns -1 before anything is waited on, so no "wait " line appears even
// with an empty script.
TEST(SinglePagesTest, WithoutAConfigurationEveryPageEndsWithMinusOne) {
  for (ShowPage show : {ShowWelcomePage, ShowMailPage, ShowLaterPage, ShowRegisteredPage}) {
    std::string transcript;
    EXPECT_EQ(RunPage(show, nullptr, "", &transcript), -1) << transcript;
    EXPECT_EQ(transcript.find("wait "), std::string::npos) << transcript;
  }
}

// No ScriptedUi, so no backend exists and the pages return -1.
TEST(SinglePagesTest, WithoutAUserInterfaceThePagesCannotRun) {
  ProductConfig config = NamedConfig();
  SetDialogBackend(nullptr);
  EXPECT_EQ(ShowWelcomePage(nullptr, &config), -1);
  EXPECT_EQ(ShowMailPage(nullptr, &config), -1);
}

}  // namespace
