/*
 * Checks how the user interface picks its backend. A script named by KERV_UI_SCRIPT comes first
 * and writes a transcript to KERV_UI_TRANSCRIPT; otherwise a registered desktop factory is used;
 * otherwise there is none. TearDown shuts the interface down, clears the factory and unsets both
 * variables, so each test starts with no backend.
 */
#include "platform/user_interface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/dialog.h"
#include "platform/script_backend.h"
#include "support/temp_dir.h"

namespace {

// Ends the dialog with the id of any command's control, and reports init and commands as handled.
bool EndOnCommand(DialogHandle dialog, const DialogMessage& message) {
  if (message.kind == kDialogCommand) EndDialog(dialog, message.controlId);
  return message.kind == kDialogInit || message.kind == kDialogCommand;
}

// Sets or clears the two variables for one test and clears them afterwards.
class UserInterfaceTest : public ::testing::Test {
 protected:
  void SetScript(const std::string& script) {
    setenv("KERV_UI_SCRIPT", temp_.WriteFile("run.script", script).c_str(), 1);
    setenv("KERV_UI_TRANSCRIPT", transcriptPath_.c_str(), 1);
  }
  void TearDown() override {
    ShutdownUserInterface();
    RegisterGuiBackend(nullptr);
    unsetenv("KERV_UI_SCRIPT");
    unsetenv("KERV_UI_TRANSCRIPT");
  }

  TempDir temp_;
  const std::string transcriptPath_ = temp_.File("transcript.txt");
};

TEST_F(UserInterfaceTest, ScriptRunsTheProgramsOwnTemplates) {
  SetScript("expect 107\nkey enter\n");
  ASSERT_EQ(InitUserInterface(), UserInterfaceKind::kScript);
  // Template 107 comes from the program's own set, and "key enter" presses its default button, so
  // the result is kIdOk.
  EXPECT_EQ(DialogBoxParam(107, nullptr, EndOnCommand, nullptr), kIdOk);
  ShutdownUserInterface();
  const std::string transcript = TempDir::ReadFile(transcriptPath_);
  EXPECT_EQ(transcript.rfind("wait dialog 107 \"Registration\"\n", 0), 0u) << transcript;
  EXPECT_NE(transcript.find("\nend dialog 107 result 1\nfinish\n"), std::string::npos)
      << transcript;
  // Without a backend no dialog can run.
  EXPECT_EQ(DialogBoxParam(107, nullptr, EndOnCommand, nullptr), -1);
}

TEST_F(UserInterfaceTest, WithoutScriptTheRegisteredDesktopBackendOrNone) {
  EXPECT_EQ(InitUserInterface(), UserInterfaceKind::kNone);
  EXPECT_EQ(DialogBoxParam(107, nullptr, EndOnCommand, nullptr), -1);

  static int created = 0;
  // created counts the factory's calls and shows one per InitUserInterface. Its script answers
  // "close", which ends the dialog with kIdCancel.
  RegisterGuiBackend([]() -> std::unique_ptr<DialogBackend> {
    ++created;
    return MakeScriptBackend("close\n", std::tmpfile(), true, nullptr);
  });
  EXPECT_EQ(InitUserInterface(), UserInterfaceKind::kGui);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(DialogBoxParam(107, nullptr, EndOnCommand, nullptr), kIdCancel);

  // A factory that finds no display leaves the program without one.
  RegisterGuiBackend([]() -> std::unique_ptr<DialogBackend> { return nullptr; });
  EXPECT_EQ(InitUserInterface(), UserInterfaceKind::kNone);
}

TEST_F(UserInterfaceTest, UnreadableScriptStopsWithStatus3) {
  setenv("KERV_UI_SCRIPT", temp_.File("missing.script").c_str(), 1);
  EXPECT_EXIT(InitUserInterface(), ::testing::ExitedWithCode(kScriptFailureExitStatus),
              "kerv32: script: cannot read the script .*missing.script");
  SetScript("expect 107\nclick\n");
  EXPECT_EXIT(InitUserInterface(), ::testing::ExitedWithCode(kScriptFailureExitStatus),
              "run.script: line 2: expected a control number after click");
}

}  // namespace
