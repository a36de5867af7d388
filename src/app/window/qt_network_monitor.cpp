/*
 * Translates Qt's reachability and transport medium into a list holding one interface kind, on
 * request or as change notices. Listening records the current list first, then both Qt signals
 * lead to one delivery routine that compares against it and passes on only a different list. The
 * connections hang on a private context object, so they can be dropped together.
 */
#include "app/window/qt_network_monitor.h"

#include <QNetworkInformation>

namespace zedevid {

QtNetworkInterfaceMonitor::QtNetworkInterfaceMonitor() {
  // An instance may already exist in the process; a backend is loaded only when there is none.
  available_ = QNetworkInformation::instance() != nullptr || QNetworkInformation::loadDefaultBackend();
}

QtNetworkInterfaceMonitor::~QtNetworkInterfaceMonitor() { stopListening(); }

InterfaceList QtNetworkInterfaceMonitor::interfacesFor(int reachability, int transportMedium) {
  using R = QNetworkInformation::Reachability;
  using T = QNetworkInformation::TransportMedium;
  // Reachability is judged before the medium: Disconnected with WiFi gives `none`, while any other
  // reachability with WiFi gives `wifi`.
  if (static_cast<R>(reachability) == R::Disconnected) return {NetworkInterfaceKind::none};
  switch (static_cast<T>(transportMedium)) {
    case T::Ethernet: return {NetworkInterfaceKind::ethernet};
    case T::Cellular: return {NetworkInterfaceKind::mobile};
    case T::WiFi: return {NetworkInterfaceKind::wifi};
    case T::Bluetooth: return {NetworkInterfaceKind::bluetooth};
    case T::Unknown: break;
  }
  return {NetworkInterfaceKind::other};
}

void QtNetworkInterfaceMonitor::checkConnectivity(std::function<void(std::optional<InterfaceList>, std::string)> done) {
  auto* info = available_ ? QNetworkInformation::instance() : nullptr;
  if (info == nullptr) {
    done(std::nullopt, "no network information backend for this platform");
    return;
  }
  done(interfacesFor(static_cast<int>(info->reachability()), static_cast<int>(info->transportMedium())), "");
}

void QtNetworkInterfaceMonitor::listen(std::function<void(const InterfaceList&)> onChange,
                                       std::function<void(const std::string&)> onError) {
  onChange_ = std::move(onChange);
  auto* info = available_ ? QNetworkInformation::instance() : nullptr;
  if (info == nullptr) {
    if (onError) onError("no network information backend for this platform");
    return;
  }
  // The baseline is not reported to `onChange`; a signal that leads to this same list stays
  // silent.
  last_ = interfacesFor(static_cast<int>(info->reachability()), static_cast<int>(info->transportMedium()));
  QObject::connect(info, &QNetworkInformation::reachabilityChanged, &context_, [this] { deliver(); });
  QObject::connect(info, &QNetworkInformation::transportMediumChanged, &context_, [this] { deliver(); });
}

void QtNetworkInterfaceMonitor::stopListening() {
  // Cleared as well as disconnected, because `deliver` also gives up when there is no callback.
  onChange_ = nullptr;
  if (auto* info = QNetworkInformation::instance()) QObject::disconnect(info, nullptr, &context_, nullptr);
}

void QtNetworkInterfaceMonitor::deliver() {
  auto* info = QNetworkInformation::instance();
  if (info == nullptr || !onChange_) return;
  InterfaceList now = interfacesFor(static_cast<int>(info->reachability()), static_cast<int>(info->transportMedium()));
  // Only a list that differs from the previous one is news.
  if (last_ && *last_ == now) return;
  // Stored before the callback runs, so when one network change raises both signals, the second
  // finds an equal list and stops.
  last_ = now;
  onChange_(now);
}

}  // namespace zedevid
