#pragma once

// The entry function of the application library: starts the toolkit, opens the main window, and
// runs until the last window closes. A termination signal closes every window as the user would.

#include <filesystem>
#include <memory>
#include <vector>

namespace zedevid {

class Preferences;
class WindowApplication;

// The program's windows over one shared preferences store; each window is an application of its own.
class Program {
 public:
  explicit Program(std::filesystem::path preferencesFile);
  ~Program();

  WindowApplication& mainWindow() { return *windows_.front(); }
  // Opens one more window (a sub-window engine) with its own state.
  WindowApplication& openWindow();
  std::size_t windowCount() const { return windows_.size(); }
  const std::shared_ptr<Preferences>& preferences() const { return preferences_; }

 private:
  std::shared_ptr<Preferences> preferences_;
  std::vector<std::unique_ptr<WindowApplication>> windows_;
};

int runApp(int argc, char** argv);

}  // namespace zedevid
