#pragma once
// The installer an update description offers: its URL and what must hold of
// it (MD5, version, silent flag, offer signature), the keys trusted to sign
// it, and where it is kept beside the program. The file name is the
// program's own, "Update/Update.exe", whatever the URL names: a name from the
// network never chooses a file here.
#include <string>

#include <juce_core/juce_core.h>

#include "client/windows/AsyncDownloadFileThread.h"
#include "client/windows/InstallerCheck.h"

class UpdatePackage {
 public:
  // Computes the local path and creates the Update folder.
  UpdatePackage(const std::string& url, const InstallerOffer& offer, const UpdateKeys& keys);

  const juce::String& GetLocalPath() const { return m_sLocalPath; }

  // The Update folder is a real folder of this user that only this user can
  // enter (made so when it was merely open to others). Nothing is downloaded
  // into, checked in or started from a folder that is not.
  bool IsFolderPrivate() const;

  // The file at the local path, in a private Update folder, is the offered
  // installer (see CheckInstaller).
  bool VerifyMd5() const;
  // Starts the verified installer: "/S /D=<program folder>" hidden when
  // silent, else "/D=<program folder>" shown. The signature must cover the
  // flag it is started with. The version is noted as started before the
  // start and forgotten again when it fails, so no version's installer is
  // started twice. The file is made executable only once it verified. False
  // when the file does not verify, the note cannot be written, the version
  // was started before, or the start failed.
  bool RunInstaller(bool silent);
  // Starts downloading into the local path, where only a download that
  // verifies is put; the caller owns the thread. Null when the Update folder
  // is not private.
  AsyncDownloadFileThread* StartDownload(AsyncDownloadFileThread::CompletionDelegate completion,
                                         Net::TransportDelegate progress);

  // Whether an installer of the offered version was started by an earlier
  // check: one that did not change the version is not started again.
  bool WasLaunched() const;

  std::string m_sURL;
  InstallerOffer m_offer;

 private:
  // Starts the file as it is, made executable.
  bool Start(bool silent) const;
  juce::File LaunchRecord() const;
  std::vector<std::string> LaunchedVersions() const;
  bool WriteLaunched(const std::vector<std::string>& versions) const;

  UpdateKeys m_keys;
  juce::String m_sLocalPath;
};
