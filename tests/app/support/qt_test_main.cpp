// Screens are tested on Qt's offscreen platform: one QApplication for the whole program.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "app/window/error_handling.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The desktop's session bus (and its keychain) is out of reach: windows under test keep their
  // secrets in their private files. The Secret Service tests bring a bus of their own.
  if (qEnvironmentVariableIsEmpty("ZEDEVID_SECRET_SERVICE_SESSION")) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zedevid-tests-have-no-session-bus");
  }
  // The program's own application object, so that errors escaping an event reach the handlers.
  zedevid::ZedevidApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
