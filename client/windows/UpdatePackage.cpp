/*
 * Keeps an offered installer at a fixed path in the program's Update folder and guards each use of
 * it. Every check, start and download first makes sure the folder is private. Starting also
 * requires the file to verify against the offer with the flag it runs with. A launched.txt record
 * in the same folder notes each canonical version whose installer was started. The note is written
 * before the start and rolled back on failure, so WasLaunched can refuse a second start.
 */
#include "client/windows/UpdatePackage.h"

#include <algorithm>

#include "client/windows/ExeDirectory.h"
#include "client/windows/UpdateVersion.h"
#include "common/PathText.h"
#include "win32/Handle.h"
#include "win32/PrivateFiles.h"
#include "win32/ShellExecute.h"
#include "win32/Windows.h"

namespace {

const juce::String kUpdateFolder = juce::String("Update") + juce::String::charToString(Common::kPathSeparator);

juce::String UpdateFolder() { return GetExeDirectory() + kUpdateFolder; }

}  // namespace

UpdatePackage::UpdatePackage(const std::string& url, const InstallerOffer& offer, const UpdateKeys& keys)
    : m_sURL(url), m_offer(offer), m_keys(keys) {
  // The result is not kept here; every later use asks again.
  IsFolderPrivate();  // creates it
  m_sLocalPath = UpdateFolder() + "Update.exe";
}

bool UpdatePackage::IsFolderPrivate() const {
  // Installers wait here to be run: nobody else may put one in, swap it or
  // read it.
  return win32::MakePrivateFolder(UpdateFolder().toStdString());
}

bool UpdatePackage::VerifyMd5() const {
  return IsFolderPrivate() && CheckInstaller(juce::File(m_sLocalPath), m_offer, m_keys) == InstallerVerdict::Matches;
}

bool UpdatePackage::RunInstaller(bool silent) {
  InstallerOffer asRun = m_offer;
  // The flag is replaced before checking, so an offer signed for a shown install does not pass for
  // a silent one, or the other way round.
  asRun.silent = silent;
  if (!IsFolderPrivate() || CheckInstaller(juce::File(m_sLocalPath), asRun, m_keys) != InstallerVerdict::Matches)
    return false;
  const auto version = CanonicalVersion(m_offer.version);
  // An offered version with no canonical form is never started.
  if (!version || WasLaunched()) return false;
  // Noted first: a start that is not noted could be repeated at every start.
  std::vector<std::string> launched = LaunchedVersions();
  launched.push_back(*version);
  if (!WriteLaunched(launched)) return false;
  if (Start(silent)) return true;
  // Never ran: the next start may try again.
  launched.pop_back();
  WriteLaunched(launched);
  return false;
}

bool UpdatePackage::Start(bool silent) const {
  // Only a verified installer is made a program.
  if (!juce::File(m_sLocalPath).setExecutePermission(true)) return false;
  // Example: with the program folder C:\App\, a silent start gets "/S /D=C:\App\".
  const juce::String parameters = juce::String(silent ? "/S /D=" : "/D=") + GetExeDirectory();
  const std::wstring file = m_sLocalPath.toWideCharPointer();
  const std::wstring params = parameters.toWideCharPointer();
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.lpParameters = params.c_str();
  info.nShow = silent ? SW_HIDE : SW_SHOW;
  const BOOL started = ::ShellExecuteExW(&info);
  // Nobody waits for the installer.
  if (info.hProcess) ::CloseHandle(info.hProcess);
  return started != FALSE;
}

AsyncDownloadFileThread* UpdatePackage::StartDownload(AsyncDownloadFileThread::CompletionDelegate completion,
                                                      Net::TransportDelegate progress) {
  if (!IsFolderPrivate()) return nullptr;
  auto* thread = new AsyncDownloadFileThread(m_sURL, m_offer, m_keys, m_sLocalPath, std::move(completion),
                                             std::move(progress));
  thread->startThread();
  return thread;
}

juce::File UpdatePackage::LaunchRecord() const { return juce::File(UpdateFolder() + "launched.txt"); }

// One version per line, in its canonical form.
std::vector<std::string> UpdatePackage::LaunchedVersions() const {
  juce::StringArray lines;
  LaunchRecord().readLines(lines);
  std::vector<std::string> versions;
  for (const juce::String& line : lines)
    if (line.isNotEmpty()) versions.push_back(line.toStdString());
  return versions;
}

bool UpdatePackage::WriteLaunched(const std::vector<std::string>& versions) const {
  std::string text;
  for (const std::string& version : versions) text += version + "\n";
  // The whole list is rewritten each time through the private-file writer.
  return win32::WritePrivateFile(LaunchRecord().getFullPathName().toStdString(), text);
}

bool UpdatePackage::WasLaunched() const {
  const auto version = CanonicalVersion(m_offer.version);
  const std::vector<std::string> launched = LaunchedVersions();
  // A version without a canonical form counts as never launched, so RunInstaller's own check
  // refuses it instead.
  return version && std::find(launched.begin(), launched.end(), *version) != launched.end();
}
