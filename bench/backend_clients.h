/*
 * Finds the backend a benchmark talks to, exchanges requests with it and sums up the measured
 * times. backendEnv reads the settings once and hands out one shared object; a caller checks its
 * ready flag, then builds a KeepAliveConnection on it. The connection refers to that object for
 * its whole life and sends blocking requests one after another. Latencies go into percentileMs as
 * microseconds and come out as milliseconds.
 */
#pragma once

// Plain clients of the development backend for its benchmarks (none of the program's code): the
// backend's address and keys from the file ZEDEVID_BACKEND_ENV names, a keep-alive HTTP connection
// used by one thread, and the percentiles the figures report.

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zedevid::backend_clients {

struct BackendEnv {
  std::string host;
  std::string port;
  std::string anonKey;
  std::string serviceKey;
  // An address and the anonymous key were found.
  bool ready = false;
};

inline const BackendEnv& backendEnv() {
  static const BackendEnv backend = [] {
    BackendEnv b;
    const char* path = std::getenv("ZEDEVID_BACKEND_ENV");
    if (!path) return b;
    std::ifstream in(path);
    std::map<std::string, std::string> env;
    for (std::string line; std::getline(in, line);) {
      const auto eq = line.find('=');
      // Splits at the first "=", so a value may contain more of them; of two lines with one name
      // the later counts.
      if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
    }
    const std::string url = env["ZEDEVID_BACKEND_URL"];  // http://127.0.0.1:PORT
    const auto colon = url.rfind(':');
    if (url.rfind("http://", 0) != 0 || colon == std::string::npos) return b;
    // The scheme takes 7 characters, so a last colon at position 16 leaves a host of 9.
    b.host = url.substr(7, colon - 7);
    b.port = url.substr(colon + 1);
    b.anonKey = env["ZEDEVID_BACKEND_ANON_KEY"];
    b.serviceKey = env["ZEDEVID_BACKEND_SERVICE_KEY"];
    // Does not cover the service key, which may be empty.
    b.ready = !b.anonKey.empty();
    return b;
  }();
  return backend;
}

// One keep-alive HTTP connection, used by one thread; a dropped connection is made again once.
class KeepAliveConnection {
 public:
  explicit KeepAliveConnection(const BackendEnv& b) : backend_(b), stream_(ioc_) { connect(); }

  // Status 0 means that neither attempt got an answer.
  struct Reply {
    int status = 0;
    std::string body;
  };

  Reply send(boost::beast::http::verb method, const std::string& target, const std::string& token,
             const std::string& body = {}, const std::string& prefer = {}) {
    namespace http = boost::beast::http;
    http::request<http::string_body> req{method, target, 11};
    if (!prefer.empty()) req.set("Prefer", prefer);
    req.set(http::field::host, backend_.host);
    req.set("apikey", backend_.anonKey);
    req.set(http::field::authorization, "Bearer " + token);
    if (!body.empty()) {
      req.set(http::field::content_type, "application/json");
      req.body() = body;
    }
    req.keep_alive(true);
    // Derives Content-Length from the body, so it must follow the body's assignment.
    req.prepare_payload();
    for (int attempt = 0; attempt < 2; ++attempt) {
      boost::beast::error_code ec;
      http::write(stream_, req, ec);
      http::response<http::string_body> res;
      if (!ec) http::read(stream_, buffer_, res, ec);
      if (!ec) {
        // Reconnecting here gives the next send an open connection, at the cost of this one's
        // time.
        if (!res.keep_alive()) connect();
        return {static_cast<int>(res.result_int()), std::move(res.body())};
      }
      connect();
    }
    return {};
  }

  Reply post(const std::string& target, const std::string& token, const nlohmann::json& body,
             const std::string& prefer = {}) {
    return send(boost::beast::http::verb::post, target, token, body.dump(), prefer);
  }

  // A procedure's answer, or null when it did not answer 200.
  nlohmann::json rpc(const std::string& name, const std::string& token, const nlohmann::json& body) {
    const Reply r = post("/rest/v1/rpc/" + name, token, body);
    // A 200 whose body is not JSON gives a discarded value, not an exception.
    return r.status == 200 ? nlohmann::json::parse(r.body, nullptr, false) : nlohmann::json();
  }

 private:
  void connect() {
    using tcp = boost::asio::ip::tcp;
    boost::beast::error_code ec;
    stream_.close();
    // Bytes left over from the old connection would be read as the start of the next reply.
    buffer_.clear();
    tcp::resolver resolver(ioc_);
    stream_.connect(resolver.resolve(backend_.host, backend_.port), ec);
    stream_.socket().set_option(tcp::no_delay(true), ec);
  }

  const BackendEnv& backend_;
  // Declared before stream_, which is built on it.
  boost::asio::io_context ioc_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
};

// Takes index floor(p * (count - 1)): of 100 samples, 0.99 gives index 98 and 1.0 the maximum. No
// samples give 0.
inline double percentileMs(std::vector<double> micros, double p) {
  if (micros.empty()) return 0;
  std::sort(micros.begin(), micros.end());
  return micros[static_cast<std::size_t>(p * static_cast<double>(micros.size() - 1))] / 1000.0;
}

}  // namespace zedevid::backend_clients
