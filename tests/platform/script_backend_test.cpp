/*
 * Drives the dialog layer through a script backend: MakeScriptBackend parses a script of actions
 * such as expect, click, type, select, key and close, SetDialogBackend installs it, and
 * DialogBoxParam then runs a sample dialog whose procedure reacts to what the script does. The
 * backend writes a transcript of each wait for input with the controls' state, each script line
 * used, each dialog end and any unused lines, which the tests compare as exact text. A faulty
 * script is refused before anything runs, while a script that parts ways with the program ends the
 * process with kScriptFailureExitStatus, checked in death tests.
 */
#include "platform/script_backend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/dialog.h"
#include "support/temp_dir.h"

namespace {

// Sample controls: static text, edit 10, list 12, a disabled check box 40, a hidden push button 41
// and the default OK button; 40 and 41 become usable only when the dialog gets a non-null
// parameter.
const ControlTemplate kSampleControls[] = {
    {-1, ControlKind::kText, kStyleNone, "Name:", 5, 5, 30, 8},
    {10, ControlKind::kEdit, kStyleTabStop, "", 40, 5, 60, 12},
    {12, ControlKind::kDropDownList, kStyleTabStop, "", 40, 20, 60, 40},
    {40, ControlKind::kCheckBox, kStyleTabStop | kStyleDisabled, "News", 5, 35, 40, 10},
    {41, ControlKind::kPushButton, kStyleTabStop | kStyleHidden, "&Ask", 50, 35, 40, 14},
    {kIdOk, ControlKind::kDefaultButton, kStyleTabStop, "&OK", 95, 50, 40, 14},
};
// Dialog 950; its caption is replaced during kDialogInit, so the transcript shows the new caption.
const DialogTemplate kSample = {950, "Sample for %1",   140,
                                70,  kDialogSystemMenu, "Sans",
                                8,   kSampleControls,   std::size(kSampleControls)};

// Only id 950 resolves; any other id gives null.
const DialogTemplate* SampleTemplates(int id) {
  return id == kSample.id ? &kSample : nullptr;
}

// Answer of the last Ask message box; each case resets it before its run.
int g_lastAnswer = 0;

// OK with an empty name shows a message and stays; Ask asks a question; the
// close box and Escape end the dialog with 2.
bool SampleProc(DialogHandle dialog, const DialogMessage& message) {
  switch (message.kind) {
    case kDialogInit:
      SetDialogCaption(dialog, "Sample for \"Kerv\"");
      // Limits edit 10 to 5 bytes; the transcript shows limit=5 and typed text is cut to fit.
      SetTextLimit(dialog, 10, 5);
      ComboAddString(dialog, 12, "Alpha");
      ComboAddString(dialog, 12, "Beta");
      // Run passes a pointer only for fullVersion; without it, clicks on 40 or 41 stop the script
      // as disabled or hidden.
      if (message.param != nullptr) {
        EnableItem(dialog, 40, true);
        ShowItem(dialog, 41, true);
      }
      return true;
    case kDialogCommand: {
      char name[16];
      if (message.controlId == kIdOk) {
        // Zero length means an empty name: a message box, then the edit is selected and focused
        // and the dialog stays open, which the transcript's next wait shows as "focused selected".
        if (GetItemText(dialog, 10, name, sizeof name) == 0) {
          MessageBox(dialog, "Please enter\na name.", "Sample", kMessageBoxIconExclamation);
          SelectAllText(dialog, 10);
          SetItemFocus(dialog, 10);
        } else {
          EndDialog(dialog, kIdOk);
        }
      } else if (message.controlId == 41) {
        g_lastAnswer =
            MessageBox(dialog, "Sure?", "Question", kMessageBoxYesNo | kMessageBoxIconQuestion);
      } else if (message.controlId == kIdCancel) {
        EndDialog(dialog, kIdCancel);
      }
      return true;
    }
    default:
      return false;
  }
}

// A script and the error it must stop with.
struct ScriptCase {
  const char* script;
  const char* error;
};

class ScriptBackendTest : public ::testing::Test {
 protected:
  // The template source is set before each test and cleared after it, so no test sees another's
  // source.
  void SetUp() override { SetDialogTemplateSource(SampleTemplates); }
  void TearDown() override { SetDialogTemplateSource(nullptr); }

  // Runs the sample dialog under `script`; returns its result and leaves
  // the finished transcript in transcript_.
  int Run(const std::string& script, bool fullVersion = false) {
    const std::string path = temp_.File("transcript.txt");
    std::string error;
    auto backend = MakeScriptBackend(script, std::fopen(path.c_str(), "w"), true, &error);
    EXPECT_NE(backend, nullptr) << error;
    // A parse error leaves backend null with its text in error; Run then returns -2.
    if (backend == nullptr) return -2;
    SetDialogBackend(backend.get());
    // Static so the pointer stays valid for the whole dialog; SampleProc only checks that it is
    // non-null.
    static int full = 1;
    const int result =
        DialogBoxParam(kSample.id, nullptr, SampleProc, fullVersion ? &full : nullptr);
    // The backend is detached and destroyed before the file is read, so the transcript is
    // complete, ending with finish.
    SetDialogBackend(nullptr);
    backend.reset();
    transcript_ = TempDir::ReadFile(path);
    return result;
  }

  // The transcript written by a run that stopped in a child process.
  std::string StoppedTranscript() { return TempDir::ReadFile(temp_.File("transcript.txt")); }

  TempDir temp_;
  std::string transcript_;
};

TEST_F(ScriptBackendTest, TranscriptRecordsEveryWaitAndEveryLine) {
  const std::string script =
      "# an empty name is refused first\n"
      "expect 950\n"
      "\n"
      "click 1\r\n"
      "expect message\n"
      "key enter\n"
      "  type 10 Jonathan\n"
      "select 12 Beta\n"
      "key enter\n"
      "click 1\n";
  EXPECT_EQ(Run(script), kIdOk);
  const std::string dialogControls =
      "  control -1 text \"Name:\"\n"
      "  control 10 edit \"%s\"%s limit=5\n"
      "  control 12 list \"%s\"%s selection=%s\n"
      "    item 0 \"Alpha\"\n"
      "    item 1 \"Beta\"\n"
      "  control 40 check \"News\" disabled\n"
      "  control 41 button \"&Ask\" hidden\n"
      "  control 1 default-button \"&OK\"\n";
  // Fills the five %s slots of the control listing: edit text, edit flags, list text, list flags
  // and the selection index.
  auto controls = [&](const char* name, const char* editFlags, const char* item,
                      const char* listFlags, const char* selection) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, dialogControls.c_str(), name, editFlags, item, listFlags,
                  selection);
    return std::string(buffer);
  };
  const std::string header = "wait dialog 950 \"Sample for \\\"Kerv\\\"\"\n";
  const std::string expected =
      header + controls("", " focused", "", "", "none") +
      "line 2 expect 950\n"
      "line 4 click 1\n"
      "wait message \"Sample\"\n"
      "  icon exclamation\n"
      "  control 65535 text \"Please enter\\na name.\"\n"
      "  control 1 default-button \"OK\" focused\n"
      "line 5 expect message\n"
      "line 6 key enter\n"
      "end message result 1\n" +
      header + controls("", " focused selected", "", "", "none") + "line 7 type 10 Jonathan\n" +
      header + controls("Jonat", " focused", "", "", "none") + "line 8 select 12 Beta\n" + header +
      controls("Jonat", "", "Beta", " focused", "1") +
      "line 9 key enter\n"
      "end dialog 950 result 1\n"
      "finish\n"
      "unused line 10 click 1\n";
  EXPECT_EQ(transcript_, expected);
}

// With the full version each action must reach SampleProc: close and Escape end the dialog as
// cancel, clicking 41 opens the Yes/No box where 6 answers kIdYes, 7 kIdNo, close kIdCancel and
// Enter the default kIdYes. Clicking check 40 three times toggles it on, off and on, so it ends
// checked.
TEST_F(ScriptBackendTest, EachActionReachesThePage) {
  struct Case {
    const char* script;
    int result;
    int answer;
  };
  const Case cases[] = {
      {"close\n", kIdCancel, 0},
      {"key escape\n", kIdCancel, 0},
      {"type 10 Ann\nclick 1\n", kIdOk, 0},
      {"click 41\nexpect message\nclick 6\nclose\n", kIdCancel, kIdYes},
      {"click 41\nclick 7\nkey escape\n", kIdCancel, kIdNo},
      {"click 41\nclose\nkey escape\n", kIdCancel, kIdCancel},
      {"click 41\nkey enter\nkey escape\n", kIdCancel, kIdYes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    g_lastAnswer = 0;
    EXPECT_EQ(Run(c.script, true), c.result);
    EXPECT_EQ(g_lastAnswer, c.answer);
  }
  EXPECT_EQ(Run("click 40\nclick 40\nclick 40\nclose\n", true), kIdCancel);
  EXPECT_NE(transcript_.find("  control 40 check \"News\" checked focused\n"), std::string::npos);
}

// Each script runs in a death test: the process must exit with kScriptFailureExitStatus, print the
// prefixed error on stderr, and end its transcript with an error line of the same text. A script
// that runs out while input is still awaited fails the same way.
TEST_F(ScriptBackendTest, StopsWithStatus3WhenScriptAndProgramPartWays) {
  const ScriptCase cases[] = {
      {"expect 951\n", "line 1: expect 951: expected dialog 951, but dialog 950 has the input"},
      {"expect message\n",
       "line 1: expect message: expected a message box, but dialog 950 has the input"},
      {"click 1\nexpect 950\n",
       "line 2: expect 950: expected dialog 950, but a message box has the input"},
      {"click 41\n", "line 1: click 41: control 41 of dialog 950 is hidden"},
      {"click 40\n", "line 1: click 40: control 40 of dialog 950 is disabled"},
      {"type 99 x\n", "line 1: type 99 x: dialog 950 has no control 99"},
      {"type 12 x\n", "line 1: type 12 x: control 12 of dialog 950 is list, not edit"},
      {"select 12 beta\n", "line 1: select 12 beta: list 12 of dialog 950 has no item \"beta\""},
      {"click 1\nclick 6\n", "line 2: click 6: the message box has no control 6"},
      {"type 10 Ann\n", "the script ended while dialog 950 waits for input"},
      {"# nothing\n", "the script ended while dialog 950 waits for input"},
      {"click 1\n", "the script ended while a message box waits for input"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EXIT(Run(c.script), ::testing::ExitedWithCode(kScriptFailureExitStatus),
                std::string("kerv32: script: ") + c.error);
    const std::string transcript = StoppedTranscript();
    EXPECT_NE(transcript.find(std::string("\nerror ") + c.error + "\n"), std::string::npos)
        << transcript;
  }
}

// The stderr pattern is a regular expression: "x+\.\.\." means some x's and then three dots, so
// the two-megabyte item is shown cut; the transcript's error line must also stay under 500 bytes.
TEST_F(ScriptBackendTest, ErrorsRepeatOnlyTheStartOfALongLine) {
  // One "select" of an item two megabytes long.
  const std::string item(2 << 20, 'x');
  EXPECT_EXIT(Run("select 12 " + item + "\n"), ::testing::ExitedWithCode(kScriptFailureExitStatus),
              "kerv32: script: line 1: select 12 x+\\.\\.\\.: list 12 of dialog 950 has no "
              "item \"x+\\.\\.\\.\n");
  const std::string transcript = StoppedTranscript();
  const size_t error = transcript.find("\nerror ");
  ASSERT_NE(error, std::string::npos);
  EXPECT_LT(transcript.find('\n', error + 1) - error, 500u);
}

TEST_F(ScriptBackendTest, ATranscriptThatCannotBeWrittenIsReported) {
  // Checked first, so the final check proves this test set the flag.
  ASSERT_FALSE(TranscriptWriteFailed());
  std::string error;
  // Every write to /dev/full fails as on a full disk.
  auto backend = MakeScriptBackend("click 1\nclick 1\ntype 10 Ann\nclick 1\n",
                                   std::fopen("/dev/full", "w"), true, &error);
  ASSERT_NE(backend, nullptr) << error;
  SetDialogBackend(backend.get());
  // Writes to /dev/full fail, yet the dialog still runs: OK on the empty name, OK in the message
  // box, a name typed, then OK ends with kIdOk. The failure is reported only when the backend is
  // destroyed.
  EXPECT_EQ(DialogBoxParam(kSample.id, nullptr, SampleProc, nullptr), kIdOk);
  SetDialogBackend(nullptr);
  testing::internal::CaptureStderr();
  backend.reset();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(TranscriptWriteFailed());
  EXPECT_NE(said.find("the transcript could not be written whole"), std::string::npos) << said;
}

// The whole script is checked first: a bad line gives null and "line N: ..." even after valid
// lines, and N counts blank and comment lines, as the last case shows. OpenScriptBackend also
// reports a path it cannot read and names a directory as such.
TEST_F(ScriptBackendTest, FaultyLinesAreReportedBeforeAnythingRuns) {
  const ScriptCase cases[] = {
      {"click\n", "line 1: expected a control number after click"},
      {"expect 950\nclick OK\n", "line 2: expected a control number after click"},
      {"type abc hello\n", "line 1: expected a control number after type"},
      {"select\n", "line 1: expected a control number after select"},
      {"key ctrl+space\n", "line 1: unknown key \"ctrl+space\""},
      {"key alt+&\n", "line 1: unknown key \"alt+&\""},
      {"type-ahead 12\n", "line 1: expected the text typed after the list"},
      {"status key enter\n", "line 1: expected \"click\" after status"},
      {"status click Cancel\n", "line 1: expected a control number after status click"},
      {"expect\n", "line 1: expected a dialog number or \"message\""},
      {"close now\n", "line 1: unknown action"},
      {"\n\n# fine\nwait 3\n", "line 4: unknown action"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    std::string error;
    EXPECT_EQ(MakeScriptBackend(c.script, std::tmpfile(), true, &error), nullptr);
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  EXPECT_EQ(OpenScriptBackend(temp_.File("missing.txt").c_str(), nullptr, &error), nullptr);
  EXPECT_NE(error.find("cannot read the script"), std::string::npos);
  // A directory is no script either, and is said to be one.
  EXPECT_EQ(OpenScriptBackend(temp_.path().c_str(), nullptr, &error), nullptr);
  EXPECT_NE(error.find("it is a directory"), std::string::npos) << error;
}

TEST_F(ScriptBackendTest, TextIsTakenVerbatimAndQuotedInTheTranscript) {
  // Blanks inside and at the end of a typed text belong to it; the limit
  // of 5 bytes does not split the two-byte letter.
  EXPECT_EQ(Run("type 10 a \xC3\xA9\xC3\xA9 \nclick 1\n"), kIdOk);
  EXPECT_NE(transcript_.find("  control 10 edit \"a \xC3\xA9\" focused limit=5\n"),
            std::string::npos)
      << transcript_;
  EXPECT_EQ(QuoteTranscriptText("tab\there \"q\" \\ \x01\x7f"),
            "\"tab\\there \\\"q\\\" \\\\ \\x01\\x7f\"");
}

// A modeless window appears in the transcript when shown, changed, hidden
// and destroyed.
TEST_F(ScriptBackendTest, ModelessWindowsAreRecorded) {
  // An empty script is accepted because no modal wait occurs. The transcript gets show with the
  // controls, change after SetItemText, the two cursor lines from setting and restoring the wait
  // cursor, hide on EndDialog, destroy on DestroyDialog, and finish when the backend is destroyed.
  const std::string path = temp_.File("transcript.txt");
  auto backend = MakeScriptBackend("", std::fopen(path.c_str(), "w"), true, nullptr);
  ASSERT_NE(backend, nullptr);
  SetDialogBackend(backend.get());
  const ControlTemplate statusControls[] = {
      {401, ControlKind::kText, kStyleNone, "", 5, 5, 100, 8}};
  const DialogTemplate status = {123, "Status",       120, 30, kDialogVisible, "Sans",
                                 8,   statusControls, 1};
  DialogHandle window = CreateDialogIndirectParam(
      &status, nullptr, [](DialogHandle, const DialogMessage&) { return false; }, nullptr);
  ASSERT_NE(window, nullptr);
  SetItemText(window, 401, "Dialing");
  const bool wasWaiting = SetWaitCursor(true);
  SetWaitCursor(wasWaiting);
  EndDialog(window, kIdCancel);
  DestroyDialog(window);
  SetDialogBackend(nullptr);
  backend.reset();
  EXPECT_EQ(TempDir::ReadFile(path),
            "show modeless 123 \"Status\"\n"
            "  control 401 text \"\"\n"
            "change modeless 123 \"Status\"\n"
            "  control 401 text \"Dialing\"\n"
            "cursor wait\n"
            "cursor normal\n"
            "hide modeless 123\n"
            "destroy modeless 123\n"
            "finish\n");
}

}  // namespace
