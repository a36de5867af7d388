#pragma once

// The one thread on which the backend client does its network work: libcurl transfers and the
// realtime WebSocket share its I/O context. Nothing on it touches the application's state; results
// go back to the owner's event loop.

#include <functional>
#include <memory>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

namespace zedevid {

class NetworkThread {
 public:
  NetworkThread();
  // Stops the context and joins the thread; handlers still queued are dropped with the context.
  ~NetworkThread();
  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;

  boost::asio::io_context& context() { return context_; }
  void post(std::function<void()> task);
  // Runs `task` on the network thread and waits for it to finish (or runs it at once when the thread
  // has stopped). Used for orderly shutdown only.
  void runAndWait(std::function<void()> task);
  bool onNetworkThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  boost::asio::io_context context_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::thread thread_;
};

}  // namespace zedevid
