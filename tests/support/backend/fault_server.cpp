#include "support/backend/fault_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace zedevid::testing {
namespace {

std::string faultServerLower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool sendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string reasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 409: return "Conflict";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

}  // namespace

struct FaultServer::Impl {
  int listenFd = -1;
  int port = 0;
  std::thread acceptor;
  mutable std::mutex mutex;
  std::condition_variable stopped;
  bool stopping = false;
  std::vector<std::thread> workers;
  std::vector<int> openFds;
  std::map<std::pair<std::string, std::string>, std::deque<FaultReply>> script;
  std::vector<Seen> seen;
  int connections = 0;

  void acceptLoop() {
    for (;;) {
      const int fd = ::accept(listenFd, nullptr, nullptr);
      std::lock_guard lock(mutex);
      if (stopping) {
        if (fd >= 0) ::close(fd);
        return;
      }
      if (fd < 0) {
        if (errno == EINTR) continue;
        return;
      }
      const int number = ++connections;
      openFds.push_back(fd);
      workers.emplace_back([this, fd, number] { serve(fd, number); });
    }
  }

  // Reads one request from `fd`, keeping what follows it in `buffer`; false at the connection's end.
  static bool readRequest(int fd, std::string& buffer, Seen& out) {
    auto headEnd = buffer.find("\r\n\r\n");
    char chunk[4096];
    while (headEnd == std::string::npos) {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      buffer.append(chunk, static_cast<std::size_t>(n));
      headEnd = buffer.find("\r\n\r\n");
    }
    const std::string head = buffer.substr(0, headEnd);
    std::size_t length = 0;
    const std::string lowerHead = faultServerLower(head);
    if (const auto cl = lowerHead.find("\r\ncontent-length:"); cl != std::string::npos) {
      length = std::stoul(lowerHead.substr(cl + 17));
    }
    while (buffer.size() < headEnd + 4 + length) {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      buffer.append(chunk, static_cast<std::size_t>(n));
    }
    const std::string line = head.substr(0, head.find("\r\n"));
    const auto sp1 = line.find(' ');
    const auto sp2 = line.find(' ', sp1 + 1);
    out.method = line.substr(0, sp1);
    out.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    out.path = out.target.substr(0, out.target.find('?'));
    out.body = buffer.substr(headEnd + 4, length);
    buffer.erase(0, headEnd + 4 + length);
    return true;
  }

  void serve(int fd, int number) {
    std::string buffer;
    for (int index = 1;; ++index) {
      Seen request;
      if (!readRequest(fd, buffer, request)) break;
      request.connection = number;
      request.onConnection = index;
      FaultReply reply;
      {
        std::lock_guard lock(mutex);
        seen.push_back(request);
        auto& queue = script[{request.method, request.path}];
        if (!queue.empty()) {
          reply = std::move(queue.front());
          queue.pop_front();
        }
      }
      std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonOf(reply.status) +
                         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(reply.body.size()) +
                         "\r\n";
      for (const auto& [k, v] : reply.headers) text += k + ": " + v + "\r\n";
      text += "\r\n" + reply.body;
      const bool mid = reply.fault == Fault::closeMidReply || reply.fault == Fault::resetMidReply;
      const bool reset = reply.fault == Fault::resetBeforeReply || reply.fault == Fault::resetMidReply;
      if (reply.fault == Fault::none) {
        if (!sendAll(fd, text)) break;
        continue;
      }
      if (reply.fault == Fault::hang) {
        std::unique_lock lock(mutex);
        stopped.wait(lock, [this] { return stopping; });
        break;
      }
      // The head and at most half the body: the client cannot take it for a whole reply.
      if (mid) sendAll(fd, text.substr(0, text.size() - reply.body.size() / 2 - 1));
      if (reset) {
        // A zero linger time turns the close into a reset.
        const linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      } else {
        ::shutdown(fd, SHUT_WR);
      }
      break;
    }
    std::lock_guard lock(mutex);
    std::erase(openFds, fd);
    ::close(fd);
  }
};

FaultServer::FaultServer() : impl_(std::make_unique<Impl>()) {
  impl_->listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (impl_->listenFd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(impl_->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(impl_->listenFd, 16) != 0) {
    throw std::runtime_error("bind or listen failed");
  }
  socklen_t size = sizeof address;
  ::getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&address), &size);
  impl_->port = ntohs(address.sin_port);
  impl_->acceptor = std::thread([this] { impl_->acceptLoop(); });
}

FaultServer::~FaultServer() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
    // Shutting a socket down wakes the thread blocked on it.
    ::shutdown(impl_->listenFd, SHUT_RDWR);
    for (const int fd : impl_->openFds) ::shutdown(fd, SHUT_RDWR);
  }
  impl_->stopped.notify_all();
  impl_->acceptor.join();
  {
    std::lock_guard lock(impl_->mutex);
    workers = std::move(impl_->workers);
  }
  for (auto& w : workers) w.join();
  ::close(impl_->listenFd);
}

std::string FaultServer::url() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

void FaultServer::enqueue(const std::string& method, const std::string& path, FaultReply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->script[{method, path}].push_back(std::move(reply));
}

std::vector<FaultServer::Seen> FaultServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->seen;
}

std::vector<FaultServer::Seen> FaultServer::requestsTo(const std::string& method, const std::string& path) const {
  std::vector<Seen> out;
  for (auto& r : requests()) {
    if (r.method == method && r.path == path) out.push_back(r);
  }
  return out;
}

std::size_t FaultServer::count(const std::string& method, const std::string& path) const {
  return requestsTo(method, path).size();
}

int FaultServer::connectionCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->connections;
}

}  // namespace zedevid::testing
