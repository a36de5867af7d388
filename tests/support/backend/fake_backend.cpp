#include "support/backend/fake_backend.h"

#include <httplib.h>

#include <chrono>

#include <boost/asio.hpp>
#include <nlohmann/json.hpp>

namespace zedevid::testing {
namespace {

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view target) {
  std::vector<std::pair<std::string, std::string>> out;
  const auto q = target.find('?');
  if (q == std::string_view::npos) return out;
  std::string_view rest = target.substr(q + 1);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view part = rest.substr(0, amp);
    const auto eq = part.find('=');
    out.emplace_back(decode(part.substr(0, eq)), eq == std::string_view::npos ? "" : decode(part.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return out;
}

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

}  // namespace

std::optional<std::string> RecordedRequest::param(const std::string& key) const {
  for (const auto& [k, v] : params) {
    if (k == key) return v;
  }
  return std::nullopt;
}

std::vector<std::string> RecordedRequest::paramAll(const std::string& key) const {
  std::vector<std::string> out;
  for (const auto& [k, v] : params) {
    if (k == key) out.push_back(v);
  }
  return out;
}

std::string RecordedRequest::header(const std::string& name) const {
  const auto it = headers.find(lower(name));
  return it == headers.end() ? std::string() : it->second;
}

FakeBackend::FakeBackend() : server_(std::make_unique<httplib::Server>()) {
  const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    r.params = parseQuery(req.target);
    for (const auto& [k, v] : req.headers) r.headers.emplace(lower(k), v);
    r.body = req.body;
    const Reply reply = answer(r);
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType.c_str());
  };
  server_->Get(".*", handle);
  server_->Post(".*", handle);
  server_->Patch(".*", handle);
  server_->Put(".*", handle);
  server_->Delete(".*", handle);
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // `stop` does nothing until the server runs, so a test that ends at once would hang in the join.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeBackend::~FakeBackend() {
  releaseHanging();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string FakeBackend::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeBackend::enqueue(const std::string& method, const std::string& path, Reply reply) {
  std::lock_guard lock(mutex_);
  queued_[{method, path}].push_back(std::move(reply));
}

void FakeBackend::setHandler(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[{method, path}] = std::move(handler);
}

std::vector<RecordedRequest> FakeBackend::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<RecordedRequest> FakeBackend::requestsTo(const std::string& method, const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedRequest> out;
  for (const auto& r : requests_) {
    if (r.method == method && r.path == path) out.push_back(r);
  }
  return out;
}

std::size_t FakeBackend::count(const std::string& method, const std::string& path) const {
  return requestsTo(method, path).size();
}

void FakeBackend::releaseHanging() {
  {
    std::lock_guard lock(mutex_);
    releasing_ = true;
  }
  released_.notify_all();
}

Reply FakeBackend::answer(const RecordedRequest& request) {
  std::optional<Reply> reply;
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    auto& queue = queued_[{request.method, request.path}];
    if (!queue.empty()) {
      reply = queue.front();
      queue.pop_front();
    } else if (auto it = handlers_.find({request.method, request.path}); it != handlers_.end()) {
      handler = it->second;
    }
  }
  if (!reply && handler) reply = handler(request);
  if (!reply) {
    // The backend's REST interface: writes return their rows when asked to, reads find nothing.
    reply = Reply{};
    const bool rest = startsWith(request.path, "/rest/v1/") && !startsWith(request.path, "/rest/v1/rpc/");
    if (rest && (request.method == "POST" || request.method == "PATCH")) {
      nlohmann::json rows = nlohmann::json::parse(request.body, nullptr, false);
      if (rows.is_object()) rows = nlohmann::json::array({rows});
      const bool represent = request.header("prefer").find("return=representation") != std::string::npos;
      reply->status = request.method == "POST" ? 201 : 200;
      reply->body = represent ? rows.dump() : "";
    } else if (rest) {
      reply->body = "[]";
    } else {
      reply->status = 404;
      reply->body = R"({"message":"no route"})";
    }
  }
  if (reply->hang) {
    std::unique_lock lock(mutex_);
    released_.wait_for(lock, std::chrono::seconds(20), [this] { return releasing_; });
    return Reply{504, R"({"message":"released"})", "application/json", false};
  }
  return *reply;
}

// ---------------------------------------------------------------------------------------------

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct ResetServer::Impl {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::thread thread;
  int resets = 0;
  std::string replyBody;
  mutable std::mutex mutex;
  std::vector<std::string> lines;

  void acceptNext() {
    acceptor.async_accept([this](const boost::system::error_code& ec, tcp::socket socket) {
      if (ec) return;
      serve(std::move(socket));
      acceptNext();
    });
  }

  void serve(tcp::socket socket) {
    boost::system::error_code ec;
    asio::streambuf buffer;
    asio::read_until(socket, buffer, "\r\n\r\n", ec);
    if (ec) return;
    std::string head(asio::buffers_begin(buffer.data()), asio::buffers_end(buffer.data()));
    const auto end = head.find("\r\n\r\n");
    std::size_t length = 0;
    const std::string lowerHead = lower(head.substr(0, end));
    if (const auto cl = lowerHead.find("content-length:"); cl != std::string::npos) {
      length = std::stoul(lowerHead.substr(cl + 15));
    }
    const std::size_t have = head.size() - (end + 4);
    if (have < length) asio::read(socket, buffer, asio::transfer_exactly(length - have), ec);
    std::size_t index = 0;
    {
      std::lock_guard lock(mutex);
      lines.push_back(head.substr(0, head.find("\r\n")));
      index = lines.size();
    }
    if (static_cast<int>(index) <= resets) {
      const std::string partial = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n[{\"id\":";
      asio::write(socket, asio::buffer(partial), ec);
      // Linger with a zero time-out: closing sends a reset instead of an orderly end.
      socket.set_option(asio::socket_base::linger(true, 0), ec);
      socket.close(ec);
      return;
    }
    const std::string full = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                             std::to_string(replyBody.size()) + "\r\n\r\n" + replyBody;
    asio::write(socket, asio::buffer(full), ec);
    socket.shutdown(tcp::socket::shutdown_both, ec);
    socket.close(ec);
  }
};

ResetServer::ResetServer(int resets, std::string replyBody) : impl_(std::make_unique<Impl>()) {
  impl_->resets = resets;
  impl_->replyBody = std::move(replyBody);
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(endpoint.protocol());
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen();
  port_ = impl_->acceptor.local_endpoint().port();
  impl_->acceptNext();
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

ResetServer::~ResetServer() {
  impl_->io.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::size_t ResetServer::requestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->lines.size();
}

std::vector<std::string> ResetServer::requestLines() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->lines;
}

int closedPort() {
  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const int port = acceptor.local_endpoint().port();
  acceptor.close();
  return port;
}

}  // namespace zedevid::testing
