#pragma once

// The entry function of the application library: starts the toolkit, runs start-up (version,
// environment file, visitor id, backend connection) and opens the main window, or a workspace
// sub-window when the first argument is "multi_window", and runs until the last window closes.
// Without its environment file the program says which file is missing and exits with status 2
// before any window opens. A termination signal closes every window as the user would.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application/startup.h"

namespace zedevid {

class Preferences;
class WindowApplication;

// The program's windows over one shared preferences store; each window is an application of its own.
class Program {
 public:
  struct Options {
    StartupInfo startup;
    std::shared_ptr<SupabaseClient> client;
    StartArguments arguments;
    // Opens web pages and mail links (the desktop's programs when absent).
    std::function<void(const std::string& url)> openExternal;
  };
  explicit Program(std::filesystem::path preferencesFile) : Program(std::move(preferencesFile), Options{}) {}
  Program(std::filesystem::path preferencesFile, Options options);
  Program(std::shared_ptr<Preferences> preferences, Options options);
  ~Program();

  WindowApplication& mainWindow() { return *windows_.front(); }
  // Opens one more window with its own state.
  WindowApplication& openWindow();
  std::size_t windowCount() const { return windows_.size(); }
  const std::shared_ptr<Preferences>& preferences() const { return preferences_; }

 private:
  std::shared_ptr<Preferences> preferences_;
  Options options_;
  std::vector<std::unique_ptr<WindowApplication>> windows_;
};

// Where the packaged environment file is looked for: ZEDEVID_ASSETS_ROOT when set, else the
// program's folder; the file is <root>/assets/env/.env.prod.
std::filesystem::path environmentFilePath();

int runApp(int argc, char** argv);

}  // namespace zedevid
