#pragma once

// The release-notes dialog of the running version, opened from the sidebar's "What's New" entry,
// the settings tile and the start-up prompt. "Got it" acknowledges the version.

#include <functional>
#include <string>

#include "app/core/widgets/screen.h"

class QWidget;

namespace zedevid {

// Shows the dialog over `host` without blocking; `acknowledged` runs on "Got it", `closed` once
// whichever way the dialog closes.
void showWhatsNewDialog(QWidget* host, const ScreenContext& context, const std::string& version,
                        std::function<void()> acknowledged, std::function<void()> closed);

}  // namespace zedevid
