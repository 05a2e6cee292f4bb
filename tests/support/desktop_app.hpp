// Running one command of the application's table through the real
// dispatcher, on the test application handle, and waiting for what follows.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "commands/dispatcher.hpp"
#include "support/fake_app_handle.hpp"

namespace quillora::testing {

// Runs one command of the application's table and waits for its answer.
inline Outcome call(AppHandle& app, const std::string& command, Json args = Json::object(), Window* window = nullptr) {
  static const Dispatcher dispatcher = make_application_dispatcher();
  auto answer = std::make_shared<std::promise<Outcome>>();
  auto future = answer->get_future();
  bool found = dispatcher.dispatch(Invocation{command, std::move(args), &app, window},
                                   [answer](Outcome outcome) { answer->set_value(std::move(outcome)); });
  if (!found) return std::unexpected(Json(command_not_found(command)));
  return future.get();
}

// Polls until the condition holds or the time is up; returns the last answer.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace quillora::testing
