#pragma once

// The platform's network-interface monitor through Qt's network information: reachability says
// whether any interface is up, the transport medium which kind it is. Without a backend for the
// platform (no plug-in), a check fails and the connectivity service keeps its last verdict.

#include <QObject>
#include <functional>
#include <optional>

#include "app/core/connectivity/network_connectivity_service.h"

namespace zedevid {

class QtNetworkInterfaceMonitor final : public NetworkInterfaceMonitor {
 public:
  QtNetworkInterfaceMonitor();
  ~QtNetworkInterfaceMonitor() override;

  void checkConnectivity(std::function<void(std::optional<InterfaceList>, std::string)> done) override;
  void listen(std::function<void(const InterfaceList&)> onChange, std::function<void(const std::string&)> onError) override;
  void stopListening() override;

  // The list for a reachability and a medium (as Qt numbers them).
  static InterfaceList interfacesFor(int reachability, int transportMedium);

 private:
  void deliver();

  QObject context_;
  bool available_ = false;
  std::function<void(const InterfaceList&)> onChange_;
  std::optional<InterfaceList> last_;
};

}  // namespace zedevid
