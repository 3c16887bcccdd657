/*
 * Lets Stop, from any thread, end the exchange that Run drives. Both share m_lock, m_bStopped and
 * m_pRunning, so a stop that comes before Run reaches the transport is applied as soon as Run has
 * it.
 */
#include "client/core/tasks/TransferStop.h"

#include "client/core/protocol/HttpTransportHolder.h"
#include "client/core/tasks/TaskExchange.h"
#include "net/HttpTransport.h"

bool TransferStop::Run(HttpTransportHolder& holder, Net::HttpRequest& request, Net::HttpResponse& response) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_pRunning = holder.GetTransport();
    if (m_bStopped) m_pRunning->Stop();
  }
  const bool answered = RunTaskExchange(holder, request, response, TransferFlag::On);
  std::lock_guard<std::mutex> hold(m_lock);
  // Cleared under the lock, so a later Stop never reaches a transport whose exchange has ended.
  m_pRunning = nullptr;
  return answered;
}

void TransferStop::Stop() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_bStopped = true;
  if (m_pRunning) m_pRunning->Stop();
}
