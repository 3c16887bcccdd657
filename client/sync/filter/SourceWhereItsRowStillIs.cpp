#include "client/core/LogWriter.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/filter/FileWatchMessageFilter.h"
#include "client/sync/filter/ProgramChangeIgnoreList.h"
#include "client/sync/records/SyncFileDataManager.h"

void FileWatchMessageFilter::TakeSourceWhereItsRowStillIs(FileWatchMessage& message) {
  // The user renamed or moved an item inside a folder that the program is
  // renaming or moving for the service: the folder stands at its new place
  // on the disk, so the source was followed there, but the rows keep the old
  // place until the program's operation is done. Sent from the new place,
  // the relocation finds nothing known there and goes up as a new item, and
  // the service keeps the item at its old place as well, which this device
  // then never holds. The source as delivered is where the row is; the up
  // queue follows the folder's relocation once its rows do.
  const juce::String& delivered = message.m_sDeliveredSrcPath;
  const juce::String& source = message.m_sSrcPath;
  if (!m_pIgnoreList || delivered.isEmpty() || delivered == source || juce::File(delivered).exists() ||
      KindOfSource(source, SyncHelper::PATH_UNKNOWN) != SyncHelper::PATH_UNKNOWN ||
      (!SyncFileDataManager::IsFileInDB(delivered) && !SyncFileDataManager::IsFolderInDB(delivered)) ||
      m_pIgnoreList->FollowRelocations(delivered) != source)
    return;
  WriteLog(KeyPoint, "FileWatchMessageFilter::TakeSourceWhereItsRowStillIs",
           "The folder's rows are not relocated yet, the source stays " + delivered);
  message.m_sSrcPath = delivered;
}
