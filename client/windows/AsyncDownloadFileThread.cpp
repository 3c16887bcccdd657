/*
 * Runs one installer download on its own thread: run calls Download and passes its result to the
 * completion delegate. Download registers its stack transport under m_lock so the destructor can
 * stop it, and fetches the body into the .part file. It then clears that pointer and renames the
 * part file over the target only when the transfer succeeded with status 200 and CheckInstaller
 * accepts it. Every other outcome before the rename deletes the part file.
 */
#include "client/windows/AsyncDownloadFileThread.h"

#include "client/core/GlobalConfig.h"
#include "client/core/LogWriter.h"
#include "net/HttpRequest.h"
#include "net/HttpResponse.h"
#include "net/HttpTransport.h"

AsyncDownloadFileThread::AsyncDownloadFileThread(const std::string& url, const InstallerOffer& offer,
                                                 const UpdateKeys& keys, const juce::String& localPath,
                                                 CompletionDelegate completion, Net::TransportDelegate progress)
    : juce::Thread("AsyncDownloadThread"),
      m_sURL(url),
      m_offer(offer),
      m_keys(keys),
      m_sLocalPath(localPath),
      m_progress(std::move(progress)),
      m_completion(std::move(completion)) {}

AsyncDownloadFileThread::~AsyncDownloadFileThread() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // The flag is set and the transport stopped under the lock that Download registers with, so a
    // transfer either sees the flag before it starts or is already registered and gets stopped.
    m_bCancelled = true;
    if (m_pTransport) m_pTransport->Stop();
  }
  // This waits with no timeout, so the members that run reads stay alive until it has returned.
  waitForThreadToExit(-1);
}

void AsyncDownloadFileThread::run() {
  const bool done = Download();
  if (m_completion) m_completion(done);
}

bool AsyncDownloadFileThread::Download() {
  const juce::File target(m_sLocalPath);
  const juce::File part(m_sLocalPath + ".part");
  Net::HttpTransport transport(false);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_bCancelled) return false;
    // The transport lives on this stack, and the pointer to it is published only after the
    // cancelled flag has been checked under the same lock.
    m_pTransport = &transport;
  }
  bool arrived = false;
  int status = 0;
  {
    Net::HttpRequest request(Net::HTTP_GET, m_sURL);
    Net::HttpResponse response(part.getFullPathName());
    transport.SetTransportCallback(Net::TransportDelegate(), m_progress);
    transport.SetProxy(GetGlobalConfig()->GetCurrentProxy());
    transport.SetLimits(Net::LimitsFor(Net::RequestKind::LargeFile));
    arrived = transport.Transport(request, response);
    status = response.GetStatusCode();
  }
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // This is cleared before the transport goes out of scope, so the destructor never stops a
    // destroyed object.
    m_pTransport = nullptr;
  }
  if (!arrived || status != 200) {
    part.deleteFile();
    return false;
  }
  const InstallerVerdict verdict = CheckInstaller(part, m_offer, m_keys);
  if (verdict != InstallerVerdict::Matches) {
    const juce::String why = verdict == InstallerVerdict::NotSigned
                                 ? "no trusted key signed it with its version and silent flag"
                                 : "its size or MD5 is not the update description's";
    WriteLog(ErrorLog, "AsyncDownloadThread",
             "Installer refused, " + why + ": " + juce::String::fromUTF8(m_sURL.c_str()));
    part.deleteFile();
    return false;
  }
  // A failed rename returns false without deleting the part file.
  return part.moveFileTo(target);
}
