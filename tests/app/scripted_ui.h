#pragma once
// The script backend installed for one test in this process, with the
// program's dialog templates; its transcript is read back from a temporary
// file.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/script_backend.h"
#include "resources/dialog_templates.h"

class ScriptedUi {
 public:
  explicit ScriptedUi(std::string_view script) {
    SetDialogTemplateSource(FindDialogTemplate);
    transcript_ = std::tmpfile();
    std::string error;
    backend_ = MakeScriptBackend(script, transcript_, false, &error);
    EXPECT_NE(backend_, nullptr) << error;
    SetDialogBackend(backend_.get());
  }
  ~ScriptedUi() {
    End();
    std::fclose(transcript_);
  }
  ScriptedUi(const ScriptedUi&) = delete;
  ScriptedUi& operator=(const ScriptedUi&) = delete;

  // Everything written so far.
  std::string Transcript() {
    std::fflush(transcript_);
    std::rewind(transcript_);
    std::string text;
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, transcript_)) > 0)
      text.append(buffer, read);
    return text;
  }

  // Removes the backend, which writes its last line, and returns the whole
  // transcript.
  std::string Finish() {
    End();
    return Transcript();
  }

 private:
  void End() {
    SetDialogBackend(nullptr);
    backend_.reset();
  }

  std::FILE* transcript_;
  std::unique_ptr<DialogBackend> backend_;
};
