#pragma once

// The desktop's multi-window host as the application logic sees it: it starts windows that run
// this program with start arguments, gives each a text id (the main window is "0"), lists the open
// windows and says when that list changes, and carries named calls with one JSON value from one
// window to another, answered by the receiving window's handler or failing. Calls and replies
// arrive on the receiving window's loop. The host tells the handler who sent the call: a window id
// written into the argument proves nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "domain/core/json.h"
#include "domain/services/outcome.h"

namespace zedevid {

inline constexpr const char* kMainWindowId = "0";

class WindowHost {
 public:
  using Reply = std::function<void(Outcome<Json>)>;
  // Handles one incoming call from `senderId`; replies once with a value (null for none) or a failure.
  using MethodHandler =
      std::function<void(const std::string& senderId, const std::string& name, const Json& argument, Reply reply)>;

  virtual ~WindowHost() = default;
  // The id of the window whose logic asks.
  virtual std::string currentWindowId() const = 0;
  // Starts a window, hidden, with the start arguments ["multi_window", its id, `argumentsText`].
  virtual void createWindow(const std::string& argumentsText, std::function<void(Outcome<std::string>)> done) = 0;
  virtual void showWindow(const std::string& windowId, std::function<void(Outcome<bool>)> done) = 0;
  virtual std::vector<std::string> windowIds() const = 0;
  virtual std::uint64_t onWindowsChanged(std::function<void()> listener) = 0;
  virtual void cancelWindowsChanged(std::uint64_t id) = 0;
  // Installs (or, with an empty handler, removes) the handler of calls to `windowId`.
  virtual void setMethodHandler(const std::string& windowId, MethodHandler handler) = 0;
  virtual void invokeMethod(const std::string& windowId, const std::string& name, const Json& argument,
                            Reply reply) = 0;
};

}  // namespace zedevid
