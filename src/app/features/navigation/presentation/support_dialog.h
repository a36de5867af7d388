#pragma once

// "Help & Support": the public service-status page, the first-run walkthrough and the support
// mailbox. The dialog checks no status itself; its dot always shows the success colour. Opening
// the page or the mail link is not awaited: without a browser or mail program nothing happens.

#include <functional>
#include <string>
#include <string_view>

#include "app/core/connectivity/service_status.h"
#include "app/core/widgets/screen.h"

namespace zedevid {

class ModalOverlay;


// The mail link of the support tile: the address with the subject "Zedevid Support Request".
std::string supportMailLink();

struct SupportActions {
  std::function<void(const std::string& url)> openExternal;
  std::function<void(const std::string& location)> push;
};

// Shows the dialog over `host`; it closes on its close button, on the walkthrough tile and on a
// press outside it. `closed` runs when it has closed.
ModalOverlay* showSupportDialog(QWidget* host, const ScreenContext& context, SupportActions actions,
                                std::function<void()> closed = nullptr);

}  // namespace zedevid
