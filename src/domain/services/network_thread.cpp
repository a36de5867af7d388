#include "domain/services/network_thread.h"

#include <future>

#include <boost/asio/post.hpp>

namespace zedevid {

NetworkThread::NetworkThread()
    : work_(boost::asio::make_work_guard(context_)), thread_([this] { context_.run(); }) {}

NetworkThread::~NetworkThread() {
  work_.reset();
  context_.stop();
  if (thread_.joinable()) thread_.join();
}

void NetworkThread::post(std::function<void()> task) { boost::asio::post(context_, std::move(task)); }

void NetworkThread::runAndWait(std::function<void()> task) {
  if (onNetworkThread() || context_.stopped()) {
    task();
    return;
  }
  std::promise<void> finished;
  auto future = finished.get_future();
  boost::asio::post(context_, [&] {
    task();
    finished.set_value();
  });
  future.wait();
}

}  // namespace zedevid
