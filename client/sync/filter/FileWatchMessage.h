#pragma once
// One change the watcher delivered, waiting in the file-watch message filter.
#include <juce_core/juce_core.h>

#include "client/sync/watcher/FileSystemEventArgs.h"

struct FileWatchMessage {
  int m_nType = 0;            // 1 added, 2 removed, 3 modified, 4 renamed, 5 moved
  juce::String m_sPath;       // the new path of a rename or move
  juce::String m_sSrcPath;    // the old path of a rename or move, else the path
  int m_nPathType = 0;        // SyncHelper::GetPathType; 0 when not asked (removals)
  // The paths as delivered, before a folder's rename moved them on: the
  // program announces its own changes under these.
  juce::String m_sDeliveredPath;
  juce::String m_sDeliveredSrcPath;
  // A rename's: how many folder renames had been reported with it (its own
  // among them). Its source is followed through the later ones only. An
  // addition's, change's or removal's: how many had been reported before it.
  juce::uint64 m_nFolderRenamesBefore = 0;
  // A move's: how many folder renames had been reported before it.
  juce::uint64 m_nFolderRenamesBeforeMove = 0;
  // The folder renames reported before this report, by its own count.
  juce::uint64 RenamesBefore() const {
    return m_nType == WATCHER_EVENT_MOVED ? m_nFolderRenamesBeforeMove : m_nFolderRenamesBefore;
  }
  // A folder's move back to the known place it had just left, whose move
  // away was dropped: nothing of it left that place on the service.
  bool m_bStraightBack = false;
  // A folder rename's: a folder's addition at its old name was reported
  // before it (the rename took that addition on to its new name).
  bool m_bAddedAtSource = false;
  // A folder's move kept ahead of the later rename of a folder above its
  // target, that rename taking the name the move frees: the target by the
  // names before that rename, which the move goes up under. Empty otherwise.
  juce::String m_sNamedBeforeRename;
  // Kept so as the folder's way on from where such a move took it: its
  // source, too, is named by the names before that rename.
  bool m_bSourceNamedBeforeRename = false;
};
