// Features reach outside HTTP hosts only through the requester the window hands them (its one
// HTTP client, with the interceptors, the breaker per host and the error telemetry): no feature
// source opens a transport or an HTTP library of its own. Streams (WebSockets) are not HTTP calls
// and stay allowed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zedevid {
namespace {

TEST(OutsideHosts, NoFeatureSendsHttpAroundTheWindowsClient) {
  // What a feature would use to send a request of its own.
  const std::vector<std::string> ownTransports{"HttpTransport", "CurlHttpSender", "curl_easy_", "QNetworkAccessManager",
                                               "httplib::Client", "httplib::SSLClient"};
  const std::filesystem::path features = std::filesystem::path(ZEDEVID_SOURCE_DIR) / "src/app/features";
  ASSERT_TRUE(std::filesystem::is_directory(features)) << features;
  std::size_t read = 0;
  std::vector<std::string> offenders;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(features)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    ++read;
    for (const auto& name : ownTransports) {
      if (text.str().find(name) != std::string::npos) {
        offenders.push_back(std::filesystem::relative(entry.path(), features).string() + ": " + name);
      }
    }
  }
  EXPECT_GT(read, 100u) << "the feature sources were not found";
  EXPECT_TRUE(offenders.empty()) << [&] {
    std::string all;
    for (const auto& o : offenders) all += o + "\n";
    return all;
  }();
}

}  // namespace
}  // namespace zedevid
