#pragma once
// The stop of a content transfer's exchange, from any thread: it ends the
// exchange at once, whether it runs or has yet to start. A block or range
// held to a speed limit would otherwise keep its poster waiting for minutes.
#include <functional>
#include <mutex>

class HttpTransportHolder;
namespace Net {
class HttpRequest;
class HttpResponse;
class HttpTransport;
}  // namespace Net

class TransferStop {
 public:
  // How often a poster waiting for a transfer asks whether to end it.
  static constexpr int kEndLookMs = 50;

  // Runs the exchange on the holder's transport with the transfer flag set
  // (RunTaskExchange); a stop ends it. True when an answer arrived.
  bool Run(HttpTransportHolder& holder, Net::HttpRequest& request, Net::HttpResponse& response);
  void Stop();

  // Waits until the task's body has run. While it runs, shouldEnd (when
  // given) is asked every kEndLookMs; once it says so the task's exchange is
  // stopped. False when it was stopped: its result is no answer.
  template <class Task>
  static bool WaitFor(Task& task, const std::function<bool()>& shouldEnd) {
    bool stopped = false;
    while (!task.WaitExecuteFinishEventFor(kEndLookMs)) {
      if (!stopped && shouldEnd && shouldEnd()) {
        task.Stop();
        stopped = true;
      }
    }
    return !stopped;
  }

 private:
  std::mutex m_lock;
  bool m_bStopped = false;
  Net::HttpTransport* m_pRunning = nullptr;  // while the exchange runs
};
