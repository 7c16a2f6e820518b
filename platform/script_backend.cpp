// The script backend: reads a person's actions from a script and records
// every window in a transcript. It never decides what an action means; it
// only checks the script's expectations and stops the run when the script
// and the program part ways.
#include "platform/script_backend.h"

#include "platform/dialog_keyboard.h"
#include "platform/single_instance.h"
#include "platform/text.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Set when a transcript could not be written whole.
bool g_transcriptFailed = false;

// How much of a script line or a reason an error message repeats: enough to
// recognise it, never a whole line of megabytes.
constexpr size_t kEchoLimit = 200;

// Text up to kEchoLimit comes back whole. Longer text is cut to the prefix that Utf8PrefixLength
// measures for that limit, with "..." added, so each part of an error message stays short.
std::string Echo(std::string_view text) {
  if (text.size() <= kEchoLimit) return std::string(text);
  return std::string(text.substr(0, Utf8PrefixLength(text, kEchoLimit))) + "...";
}

// kExpectDialog and kExpectMessage only check the window that waits for input. kAction answers
// WaitForAction. kStatusAction is taken only by PollAction.
enum class StepKind { kExpectDialog, kExpectMessage, kAction, kStatusAction };

struct ScriptStep {
  int line = 0;
  std::string source;  // the line as written, for the transcript and errors
  StepKind kind = StepKind::kAction;
  // Read only for kExpectDialog. The `action` member is read only for kAction and kStatusAction.
  int templateId = 0;
  UserAction action;
};

// Takes one to nine decimal digits and nothing else, so the largest value, 999999999, still fits
// an int. A sign, a blank, an empty word or a tenth digit makes it return false and leaves `*id`
// untouched.
bool ReadId(std::string_view word, int* id) {
  if (word.empty() || word.size() > 9) return false;
  int value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *id = value;
  return true;
}

// Splits off the first blank-separated word of `rest`; `rest` keeps what
// follows the single blank after it.
std::string_view NextWord(std::string_view* rest) {
  // For example, "12 hello  world" gives "12" and leaves "hello  world". With no blank, the whole
  // text is the word and `rest` becomes empty.
  const size_t end = rest->find(' ');
  std::string_view word = rest->substr(0, end);
  *rest = end == std::string_view::npos ? std::string_view() : rest->substr(end + 1);
  return word;
}

// Parses one line that is neither blank nor a comment. Returns "" or why the
// line cannot be read.
std::string ParseStep(std::string_view text, ScriptStep* step) {
  std::string_view rest = text;
  const std::string_view verb = NextWord(&rest);
  UserAction& action = step->action;
  // With `takesText`, the number is the next word and everything after its single blank is the
  // text, blanks included. Without it, the whole remainder must be the number, so "click 5 x" is
  // refused.
  auto needsId = [&](UserActionKind kind, bool takesText) -> std::string {
    action.kind = kind;
    std::string_view idWord = takesText ? NextWord(&rest) : rest;
    if (!ReadId(idWord, &action.controlId))
      return "expected a control number after " + std::string(verb);
    if (takesText) action.text = std::string(rest);
    return "";
  };
  // Trailing blanks and tabs are cut for every verb except those that carry text. For those verbs,
  // trailing blanks belong to the typed or selected text.
  if (verb != "type" && verb != "select" && verb != "type-ahead") {
    const size_t last = rest.find_last_not_of(" \t");
    rest = last == std::string_view::npos ? std::string_view() : rest.substr(0, last + 1);
  }
  if (verb == "status") {
    // An action for the status window of a transmission.
    step->kind = StepKind::kStatusAction;
    const std::string_view statusVerb = NextWord(&rest);
    if (statusVerb != "click") return "expected \"click\" after status";
    action.kind = UserActionKind::kClick;
    // Only "status click <number>" is accepted. The target window is filled in later by
    // PollAction.
    if (!ReadId(rest, &action.controlId)) return "expected a control number after status click";
    return "";
  }
  if (verb == "expect") {
    // The word "message" selects a message box. Any other remainder must be a dialog template
    // number.
    if (rest == "message") {
      step->kind = StepKind::kExpectMessage;
      return "";
    }
    step->kind = StepKind::kExpectDialog;
    return ReadId(rest, &step->templateId) ? "" : "expected a dialog number or \"message\"";
  }
  if (verb == "type") return needsId(UserActionKind::kType, true);
  if (verb == "select") return needsId(UserActionKind::kSelect, true);
  if (verb == "type-ahead") {
    std::string problem = needsId(UserActionKind::kTypeAhead, true);
    // Unlike "type" and "select", an empty text is refused here.
    if (problem.empty() && action.text.empty()) problem = "expected the text typed after the list";
    return problem;
  }
  if (verb == "click") return needsId(UserActionKind::kClick, false);
  if (verb == "focus") return needsId(UserActionKind::kFocus, false);
  // "close" followed by any word falls through to "unknown action".
  if (verb == "close" && rest.empty()) {
    action.kind = UserActionKind::kClose;
    return "";
  }
  if (verb == "key") {
    action.kind = UserActionKind::kKey;
    if (ParseDialogKey(rest, &action.key, &action.text)) return "";
    return "unknown key \"" + std::string(rest) + "\"";
  }
  return "unknown action";
}

class ScriptBackend final : public DialogBackend {
 public:
  // When `ownsTranscript` is set, the backend closes the stream in its destructor. Otherwise the
  // caller keeps it, as with standard error.
  ScriptBackend(std::vector<ScriptStep> steps, std::FILE* transcript, bool ownsTranscript)
      : steps_(std::move(steps)), transcript_(transcript), ownsTranscript_(ownsTranscript) {}

  ~ScriptBackend() override {
    // Steps that were never reached are listed as "unused line" records after "finish", so a
    // script longer than the run shows in the transcript.
    std::fprintf(transcript_, "finish\n");
    for (size_t i = next_; i < steps_.size(); ++i) {
      std::fprintf(transcript_, "unused line %d %s\n", steps_[i].line, steps_[i].source.c_str());
    }
    // A transcript cut short (a full disk) is no record of the run.
    bool written = std::fflush(transcript_) == 0 && std::ferror(transcript_) == 0;
    // errno is saved before fclose can change it. When it is zero, the message falls back to EIO.
    const int writeError = errno;
    if (ownsTranscript_ && std::fclose(transcript_) != 0) written = false;
    if (!written) {
      g_transcriptFailed = true;
      std::fprintf(stderr, "kerv32: script: the transcript could not be written whole: %s\n",
                   std::strerror(writeError != 0 ? writeError : EIO));
    }
  }

  bool WaitForAction(DialogHandle active, UserAction* action) override {
    // Each wait first records the window that has the input, with all its controls.
    WriteWindowRecord(transcript_, "wait", *active);
    while (next_ < steps_.size()) {
      const ScriptStep& step = steps_[next_++];
      current_ = &step;
      std::fprintf(transcript_, "line %d %s\n", step.line, step.source.c_str());
      // Expectation lines are checked and skipped in the same loop, so any number of them may come
      // before the action that answers this wait.
      if (step.kind == StepKind::kAction) {
        *action = step.action;
        return true;
      }
      if (step.kind == StepKind::kStatusAction) {
        // A status line reached here means the script expected a status window where a modal
        // window waits.
        Stop(Describe(*active) + " waits for input, but no status window took this line");
      }
      CheckExpectation(step, *active);
    }
    // Cleared so the error names no line, since the script simply ran out.
    current_ = nullptr;
    Stop("the script ended while " + Describe(*active) + " waits for input");
  }

  // A "status" line is taken by the first status window that is shown
  // when the program lets its windows take their input.
  bool PollAction(UserAction* action) override {
    // Only a status line at the head of the script is taken. Any other line waits for
    // WaitForAction.
    if (next_ >= steps_.size() || steps_[next_].kind != StepKind::kStatusAction) return false;
    DialogHandle status = nullptr;
    // The loop keeps overwriting `status`, so the last visible modeless window without a window
    // class, in GetAllWindows order, becomes the target.
    for (DialogHandle window : GetAllWindows()) {
      if (window->kind == WindowKind::kModeless && window->windowClass.empty() && window->visible) {
        status = window;
      }
    }
    if (status == nullptr) return false;
    const ScriptStep& step = steps_[next_++];
    current_ = &step;
    std::fprintf(transcript_, "line %d %s\n", step.line, step.source.c_str());
    *action = step.action;
    action->target = status;
    return true;
  }

  // Any refusal ends the run: the script and the program no longer agree on what the person could
  // do.
  void ActionRefused(const UserAction& /*action*/, const char* reason) override { Stop(reason); }

  void WindowShown(DialogHandle dialog) override { RecordModeless("show", *dialog); }
  void WindowChanged(DialogHandle dialog) override { RecordModeless("change", *dialog); }

  void WindowHidden(DialogHandle dialog) override { RecordModelessGone("hide", *dialog); }
  void WindowDestroyed(DialogHandle dialog) override { RecordModelessGone("destroy", *dialog); }

  // For example, this writes "end message result 1" for a message box or "end dialog 101 result 2"
  // for a dialog.
  void ModalEnded(DialogHandle dialog, int result) override {
    if (dialog->kind == WindowKind::kMessageBox) {
      std::fprintf(transcript_, "end message result %d\n", result);
    } else {
      std::fprintf(transcript_, "end dialog %d result %d\n", dialog->templateId, result);
    }
  }

  void WindowBroughtForward(DialogHandle window) override {
    WriteWindowRecord(transcript_, "forward", *window);
  }

  // Flushed at once so the notice is on record even if the run later leaves through std::_Exit.
  bool RecordNotice(const char* text, const char* caption) override {
    std::fprintf(transcript_, "notice %s %s\n", QuoteTranscriptText(caption).c_str(),
                 QuoteTranscriptText(text).c_str());
    std::fflush(transcript_);
    return true;
  }

  void WaitCursorChanged(bool wait) override {
    std::fprintf(transcript_, "cursor %s\n", wait ? "wait" : "normal");
  }

 private:
  static std::string Describe(const DialogWindow& window) {
    if (window.kind == WindowKind::kMessageBox) return "a message box";
    return "dialog " + std::to_string(window.templateId);
  }

  void CheckExpectation(const ScriptStep& step, const DialogWindow& active) {
    if (step.kind == StepKind::kExpectMessage) {
      if (active.kind != WindowKind::kMessageBox) {
        Stop("expected a message box, but " + Describe(active) + " has the input");
      }
    } else if (active.kind == WindowKind::kMessageBox || active.templateId != step.templateId) {
      Stop("expected dialog " + std::to_string(step.templateId) + ", but " + Describe(active) +
           " has the input");
    }
  }

  // Modal dialogs and message boxes are recorded through "wait" and "end" records instead. Main
  // windows are kModeless too, so they are recorded here.
  void RecordModeless(const char* event, const DialogWindow& window) {
    if (window.kind == WindowKind::kModeless) WriteWindowRecord(transcript_, event, window);
  }

  // A window that leaves the screen is named without its controls.
  void RecordModelessGone(const char* event, const DialogWindow& window) {
    // The window class is checked first, so a main window is written as "main" without a number.
    if (!window.windowClass.empty()) {
      std::fprintf(transcript_, "%s main\n", event);
    } else if (window.kind == WindowKind::kModeless) {
      std::fprintf(transcript_, "%s modeless %d\n", event, window.templateId);
    }
  }

  [[noreturn]] void Stop(const std::string& reason) {
    std::string message = Echo(reason);
    if (current_ != nullptr) {
      message = "line " + std::to_string(current_->line) + ": " + Echo(current_->source) + ": " +
                Echo(reason);
    }
    std::fprintf(transcript_, "error %s\n", message.c_str());
    std::fflush(transcript_);
    // When the transcript is standard error, the message is already there and is not written
    // twice.
    if (transcript_ != stderr) std::fprintf(stderr, "kerv32: script: %s\n", message.c_str());
    std::fflush(stderr);
    // Leave at once: the pages on the stack must not go on as if the person
    // had answered. The next copy must not find this one's lock and socket.
    ReleaseInstanceLock();
    // std::_Exit runs no atexit handlers and no destructors. So the lock is released just above,
    // and the destructor's "finish" and "unused line" records are never written for a stopped run.
    std::_Exit(kScriptFailureExitStatus);
  }

  std::vector<ScriptStep> steps_;
  // This is the index of the next unread step. `current_` points into `steps_`, which never
  // changes size after construction, so the pointer stays valid.
  size_t next_ = 0;
  const ScriptStep* current_ = nullptr;
  std::FILE* transcript_;
  bool ownsTranscript_;
};

}  // namespace

std::unique_ptr<DialogBackend> MakeScriptBackend(std::string_view scriptText, std::FILE* transcript,
                                                 bool ownsTranscript, std::string* error) {
  std::vector<ScriptStep> steps;
  int lineNumber = 0;
  size_t position = 0;
  while (position < scriptText.size()) {
    size_t end = scriptText.find('\n', position);
    if (end == std::string_view::npos) end = scriptText.size();
    std::string_view line = scriptText.substr(position, end - position);
    position = end + 1;
    ++lineNumber;
    // A CR before the LF is dropped, so scripts with CRLF line ends read the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || line[start] == '#') continue;
    ScriptStep step;
    step.line = lineNumber;
    step.source = std::string(line.substr(start));
    const std::string problem = ParseStep(step.source, &step);
    if (!problem.empty()) {
      if (error != nullptr) *error = "line " + std::to_string(lineNumber) + ": " + problem;
      // On failure the owned stream is closed here, so the caller must not close it again.
      if (ownsTranscript) std::fclose(transcript);
      return nullptr;
    }
    steps.push_back(std::move(step));
  }
  return std::make_unique<ScriptBackend>(std::move(steps), transcript, ownsTranscript);
}

std::unique_ptr<DialogBackend> OpenScriptBackend(const char* scriptPath, const char* transcriptPath,
                                                 std::string* error) {
  // A directory opens as a stream that reads nothing: refused as unreadable.
  struct stat info {};
  // A missing path is not refused here. The ifstream open below reports it.
  if (stat(scriptPath, &info) == 0 && S_ISDIR(info.st_mode)) {
    if (error != nullptr)
      *error = std::string("cannot read the script ") + scriptPath + ": it is a directory";
    return nullptr;
  }
  // The file is opened in binary mode so that CR bytes reach MakeScriptBackend, which strips them
  // itself.
  std::ifstream in(scriptPath, std::ios::binary);
  if (!in) {
    if (error != nullptr) *error = std::string("cannot read the script ") + scriptPath;
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    if (error != nullptr) *error = std::string("cannot read the script ") + scriptPath;
    return nullptr;
  }
  std::FILE* transcript = stderr;
  // An empty path counts as no path, and the transcript goes to standard error.
  const bool ownsTranscript = transcriptPath != nullptr && *transcriptPath != '\0';
  if (ownsTranscript) {
    transcript = std::fopen(transcriptPath, "w");
    if (transcript == nullptr) {
      if (error != nullptr) *error = std::string("cannot write the transcript ") + transcriptPath;
      return nullptr;
    }
  }
  std::string problem;
  auto backend = MakeScriptBackend(text.str(), transcript, ownsTranscript, &problem);
  if (backend == nullptr && error != nullptr) *error = std::string(scriptPath) + ": " + problem;
  return backend;
}

bool TranscriptWriteFailed() {
  return g_transcriptFailed;
}

std::string QuoteTranscriptText(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        quoted += "\\\\";
        break;
      case '"':
        quoted += "\\\"";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        // Other control bytes and 0x7f become two lowercase hex digits, so byte 0x1b gives "\x1b".
        // Bytes from 0x80 up are copied as they are, which keeps UTF-8 text readable.
        if (byte < 0x20 || byte == 0x7f) {
          quoted += "\\x";
          quoted += kHex[byte >> 4];
          quoted += kHex[byte & 0xf];
        } else {
          quoted += c;
        }
    }
  }
  quoted += '"';
  return quoted;
}

namespace {

const char* IconName(unsigned flags) {
  // Only the icon bits count. Any icon value other than the three named ones is written as "none".
  switch (flags & kMessageBoxIconMask) {
    case kMessageBoxIconInformation:
      return "information";
    case kMessageBoxIconExclamation:
      return "exclamation";
    case kMessageBoxIconQuestion:
      return "question";
    default:
      return "none";
  }
}

void WriteControl(std::FILE* out, const ControlState& control, bool focused) {
  std::string line =
      "  control " + std::to_string(control.id) + " " + ControlKindName(control.kind) + " ";
  const bool isList = control.kind == ControlKind::kDropDownList;
  // A drop-down list shows the text of its selected item rather than `text`, and an empty string
  // when `selection` is negative. A non-negative selection must index `items`.
  if (isList) {
    line += QuoteTranscriptText(control.selection >= 0
                                    ? control.items[static_cast<size_t>(control.selection)]
                                    : std::string());
  } else {
    line += QuoteTranscriptText(control.text);
  }
  if (!control.visible) line += " hidden";
  if (!control.enabled) line += " disabled";
  if (control.checked) line += " checked";
  if (focused) line += " focused";
  // Selection, read-only, digit and limit attributes are written for edit controls only. A limit
  // of zero or less writes no "limit=".
  if (control.kind == ControlKind::kEdit) {
    if (control.textSelected) line += " selected";
    if (control.readOnly) line += " read-only";
    if (control.digitsOnly) line += " digits";
    if (control.textLimit > 0) line += " limit=" + std::to_string(control.textLimit);
  }
  if (isList) {
    line += control.selection >= 0 ? " selection=" + std::to_string(control.selection)
                                   : std::string(" selection=none");
    if (control.dropped) {
      line += control.highlight >= 0 ? " open highlight=" + std::to_string(control.highlight)
                                     : std::string(" open highlight=none");
    }
  }
  std::fprintf(out, "%s\n", line.c_str());
  // Each item follows its control on its own line, with its index, in list order.
  if (isList) {
    for (size_t i = 0; i < control.items.size(); ++i) {
      std::fprintf(out, "    item %zu %s\n", i, QuoteTranscriptText(control.items[i]).c_str());
    }
  }
}

}  // namespace

void WriteWindowRecord(std::FILE* out, const char* event, const DialogWindow& window) {
  const std::string caption = QuoteTranscriptText(window.caption);
  switch (window.kind) {
    case WindowKind::kMessageBox:
      std::fprintf(out, "%s message %s\n  icon %s\n", event, caption.c_str(),
                   IconName(window.messageBoxFlags));
      break;
    case WindowKind::kModeless:
      if (!window.windowClass.empty()) {
        static const char* const kShowStates[] = {"normal", "minimized", "maximized"};
        std::fprintf(out, "%s main %s %s %s%s\n", event,
                     QuoteTranscriptText(window.windowClass).c_str(), caption.c_str(),
                     kShowStates[static_cast<int>(window.showState)],
                     window.topmost ? " topmost" : "");
        break;
      }
      std::fprintf(out, "%s modeless %d %s\n", event, window.templateId, caption.c_str());
      break;
    case WindowKind::kModal:
      std::fprintf(out, "%s dialog %d %s\n", event, window.templateId, caption.c_str());
      break;
  }
  // Only the control whose index equals `focusIndex` is marked focused. A negative or out-of-range
  // index marks none.
  for (size_t i = 0; i < window.controls.size(); ++i) {
    WriteControl(out, window.controls[i], static_cast<int>(i) == window.focusIndex);
  }
  // Each record is flushed whole, so the transcript is complete up to the last window even when
  // the run stops through std::_Exit.
  std::fflush(out);
}
