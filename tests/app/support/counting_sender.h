#pragma once

// A sender in front of the real one that counts the requests still unanswered, so a test moves its
// clock only once the outside host has answered.

#include <functional>
#include <utility>

#include "app/core/network/http_service.h"

namespace zedevid::testing {

class CountingSender final : public HttpSender {
 public:
  explicit CountingSender(HttpSender& inner) : inner_(inner) {}
  void send(HttpRequest request, std::function<void(Outcome<HttpResponse>)> onDone) override {
    ++inFlight;
    inner_.send(std::move(request), [this, onDone = std::move(onDone)](Outcome<HttpResponse> r) {
      --inFlight;
      onDone(std::move(r));
    });
  }
  int inFlight = 0;

 private:
  HttpSender& inner_;
};

}  // namespace zedevid::testing
