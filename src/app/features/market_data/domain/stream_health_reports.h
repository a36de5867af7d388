#pragma once

// What a live exchange feed tells the window's stream health tracker: its registration with the
// fast-reconnect callback, every message that carries data, every loss and every reconnection.
// Reports for an id that is not registered change nothing.

#include <functional>
#include <string>

namespace zedevid {

class StreamHealthReports {
 public:
  virtual ~StreamHealthReports() = default;
  virtual void registerSubscription(const std::string& trackerId, std::function<void()> onFastReconnect) = 0;
  virtual void unregisterSubscription(const std::string& trackerId) = 0;
  virtual void notifyDataReceived(const std::string& trackerId) = 0;
  virtual void notifyConnected(const std::string& trackerId) = 0;
  virtual void notifyReconnecting(const std::string& trackerId, int attempt) = 0;
};

}  // namespace zedevid
