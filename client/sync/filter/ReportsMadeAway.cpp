#include "client/core/LogWriter.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/filter/FileWatchMessageFilter.h"

void FileWatchMessageFilter::TakeReportsMadeAwayHome(std::vector<std::unique_ptr<FileWatchMessage>>::iterator from,
                                                     std::vector<std::unique_ptr<FileWatchMessage>>::iterator back,
                                                     const juce::String& away, const juce::String& home,
                                                     juce::uint64 renamesBefore) {
  // The move away goes up as nothing: the rows keep the home place, as they
  // do for a folder renamed there and back, whose reports its renames lead
  // home.
  auto takeHome = [&](juce::String& path) {
    if (!SyncHelper::IsUnderFolder(away, path)) return false;
    path = home + path.substring(away.length());
    return true;
  };
  int taken = 0;
  for (auto it = from; it != back; ++it) {
    FileWatchMessage& report = **it;
    const bool target = takeHome(report.m_sPath);
    if (takeHome(report.m_sSrcPath) || target) ++taken;
  }
  // A folder renamed in it there: what is reported in that folder is
  // followed through the rename to its rows.
  const FileWatchMessage& wayBack = **back;
  const juce::uint64 renamesBeforeBack = wayBack.RenamesBefore();
  juce::uint64 number = m_folderRenamesRecorded - m_folderRenames.size();
  for (auto& [from, to] : m_folderRenames) {
    if (++number <= renamesBefore || number > renamesBeforeBack) continue;
    takeHome(from);
    takeHome(to);
  }
  if (taken > 0)
    WriteLog(KeyPoint, "FileWatchMessageFilter::TakeReportsMadeAwayHome",
             juce::String(taken) + " reports made while the folder was away take its place again, path is " + home);
}
