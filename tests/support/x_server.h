#pragma once
// An X server of a test's own, for tests that open real windows: Xvfb on a
// display number it picks itself (so tests can run side by side), stopped
// when the fixture goes away.
#include <string>
#include <vector>

class XServer {
 public:
  // Starts Xvfb with one screen of `width` x `height` pixels and waits until
  // it takes connections (a few seconds at most); running() says whether
  // that worked.
  explicit XServer(int width = 1280, int height = 1024);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool running() const { return pid_ > 0 && !display_.empty(); }
  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }

  // Runs xdotool with `arguments` on this display. Returns its standard
  // output without the last line break; `status` gets its exit status.
  std::string Xdotool(const std::vector<std::string>& arguments, int* status = nullptr) const;

  // The id of the first window whose title matches `pattern` (a regular
  // expression), polling up to `timeoutMs`; empty when none appears.
  std::string WaitForWindow(const std::string& pattern, int timeoutMs = 10000) const;

  // The id of a window whose title matches `pattern` and that is not
  // `previous` (a window of the same title that is going away), polling up
  // to `timeoutMs`; empty when none appears.
  std::string WaitForNewWindow(const std::string& pattern, const std::string& previous,
                               int timeoutMs = 10000) const;

  // Waits up to `timeoutMs` until window `id` has the keyboard focus.
  bool WaitForFocus(const std::string& id, int timeoutMs = 5000) const;

 private:
  int pid_ = -1;
  std::string display_;
};
