#pragma once

// The entry function of the application library: starts the toolkit, runs start-up (version,
// environment file, visitor id, backend connection) and opens the main window, or a workspace
// sub-window when the first argument is "multi_window", and runs until the last window closes.
// Without its environment file the program says which file is missing and exits with status 2
// before any window opens. A termination signal closes every window as the user would.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/window/startup.h"
#include "app/features/ai/data/video_transcript_source.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/runner/application/emergency_failover_service.h"
#include "app/features/runner/data/cloud_vps_service.h"
#include "domain/history/historical_data_downloader_service.h"
#include "app/core/windows/window_host.h"

namespace zedevid {

class SnapshotFileDialog;
class Preferences;
class SecureCredentialStore;
class WindowApplication;
struct BacktesterPlatform;
struct StrategyFileDialogs;

// The program's windows over one shared preferences store; each window is an application of its own.
// The program is also the windows' host: it opens sub-windows from their start arguments, gives
// them ids ("0" for the first window), carries calls between them and forgets a sub-window when
// it is closed.
class Program {
 public:
  struct Options {
    StartupInfo startup;
    std::shared_ptr<SupabaseClient> client;
    StartArguments arguments;
    // Opens web pages and mail links (the desktop's programs when absent).
    std::function<void(const std::string& url)> openExternal;
    // Where strategy files are saved and picked (the desktop's file dialogs when absent).
    std::shared_ptr<StrategyFileDialogs> strategyFiles;
    // Where chart snapshots are saved (the desktop's save dialog when absent).
    std::shared_ptr<SnapshotFileDialog> chartSnapshotFiles;
    // The market-data services' hosts of every window (the real ones by default).
    MarketDataHosts marketData;
    HistoricalDataHosts historyHosts;
    // The video importer's caption service and oEmbed host.
    VideoSourceHosts videoSources;
    // Picks a candle file to import (the desktop's open dialog when absent).
    std::function<std::optional<std::filesystem::path>()> pickCandleFile;
    // Where the backtester saves its exports (the desktop's save dialog when absent).
    std::shared_ptr<BacktesterPlatform> backtesterPlatform;
    // The runner's outside hosts (brokers' direct path, cloud interfaces), the runner image new
    // servers start (pinned by digest) and the public key of the live link's tunnel.
    FailoverHosts failoverHosts;
    CloudHosts cloudHosts;
    std::string runnerImage;
    std::optional<std::string> runnerSshPublicKey;
    std::optional<std::string> runnerSshKeyFile;
    // Replacements of the first window's providers, and of every further window's (tests).
    std::vector<Override> mainOverrides;
    std::vector<Override> subWindowOverrides;
  };
  explicit Program(std::filesystem::path preferencesFile) : Program(std::move(preferencesFile), Options{}) {}
  Program(std::filesystem::path preferencesFile, Options options);
  Program(std::shared_ptr<Preferences> preferences, Options options);
  ~Program();

  WindowApplication& mainWindow() { return *windows_.front().app; }
  // Opens one more window with its own state.
  WindowApplication& openWindow();
  std::size_t windowCount() const { return windows_.size(); }
  const std::shared_ptr<Preferences>& preferences() const { return preferences_; }
  // The window of an id; null when none is open.
  WindowApplication* window(const std::string& id);
  std::vector<std::string> windowIds() const;
  // Closes a window as its close button does (a sub-window; the main window closes with the program).
  void closeWindow(const std::string& id);

 private:
  class Host;
  struct Slot {
    std::string id;
    std::unique_ptr<WindowApplication> app;
    WindowHost::MethodHandler handler;
  };
  friend class Host;
  WindowApplication& open(const std::string& id, const StartArguments& arguments);
  Slot* slot(const std::string& id);
  void windowsChanged();

  std::shared_ptr<Preferences> preferences_;
  std::shared_ptr<SecureCredentialStore> secrets_;
  Options options_;
  std::vector<Slot> windows_;
  int nextId_ = 1;
  std::map<std::uint64_t, std::function<void()>> windowListeners_;
  std::uint64_t lastListener_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Where the packaged environment file is looked for: ZEDEVID_ASSETS_ROOT when set, else the
// program's folder; the file is <root>/assets/env/.env.prod.
std::filesystem::path environmentFilePath();

int runApp(int argc, char** argv);

}  // namespace zedevid
