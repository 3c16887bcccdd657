// The file-watch message filter against a real per-user database and a real
// sync folder: what each delivered change becomes in the up task manager's
// queue, the changes the program made itself, and one run with the real
// watcher.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "../EngineTestSupport.h"
#include "client/core/account/AccountData.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/filter/FileWatchMessageFilter.h"
#include "client/sync/filter/UpTaskManagerQueue.h"
#include "client/sync/ops/down/SyncDownloadFileOp.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/tasks/SyncUpTaskManager.h"
#include "client/sync/tasks/UpSyncTask.h"
#include "client/sync/watcher/FileSystemWatcher.h"
#include "client/sync/watcher/WatcherCoalescer.h"
#include "client/sync/watcher/WatcherNotifierThread.h"
#include "common/StringConvert.h"

namespace {

using enginetest::EngineTest;

struct QueuedTask {
  int op;
  juce::String path;
  juce::String srcPath;
  juce::String md5;
  int isFile;
  juce::int64 id;
  juce::int64 srcID;
  bool operator==(const QueuedTask&) const = default;
};

std::ostream& operator<<(std::ostream& out, const QueuedTask& t) {
  return out << "{op " << t.op << " " << t.path << " <- " << t.srcPath << " file " << t.isFile << " id " << t.id
             << "/" << t.srcID << "}";
}

// The up task manager as the filter sees it: records what is queued.
class RecordingUpQueue : public IUpTaskQueue {
 public:
  bool HoldForTranslation() override {
    std::lock_guard guard(m_lock);
    if (m_busy == 2) return false;
    m_busy = 1;
    return true;
  }
  void EndTranslation() override {
    std::lock_guard guard(m_lock);
    m_busy = 0;
  }
  void ClassifyTask(UpSyncTask*) override {}
  void AddTask(UpSyncTask* task) override {
    std::unique_ptr<UpSyncTask> owned(task);
    std::lock_guard guard(m_lock);
    m_tasks.push_back({task->m_nOp, task->m_sPath, task->m_sSrcPath, task->m_sMd5, task->m_bIsFile, task->m_nID,
                       task->m_nSrcID});
    m_changed.notify_all();
  }
  bool FindTaskByPath(const juce::String& path, int& isFile) override {
    std::lock_guard guard(m_lock);
    for (const QueuedTask& t : m_tasks) {
      if (t.path == path || t.srcPath == path) {
        isFile = t.isFile;
        return true;
      }
    }
    return false;
  }
  bool IsFolderAddQueued(const juce::String& path) override {
    std::lock_guard guard(m_lock);
    return std::any_of(m_tasks.begin(), m_tasks.end(),
                       [&](const QueuedTask& t) { return t.op == UP_OP_FOLDER_ADD && t.path == path; });
  }
  bool IsFolderDeleteQueued(const juce::String& path) override {
    std::lock_guard guard(m_lock);
    return std::any_of(m_tasks.begin(), m_tasks.end(),
                       [&](const QueuedTask& t) { return t.op == UP_OP_FOLDER_DELETE && t.path == path; });
  }
  bool IsFileLeaving(const juce::String& path) override {
    std::lock_guard guard(m_lock);
    return std::any_of(m_tasks.begin(), m_tasks.end(), [&](const QueuedTask& t) {
      return (t.op == UP_OP_FILE_RENAME || t.op == UP_OP_FILE_MOVE) && t.srcPath == path && t.path != path;
    });
  }
  bool IsFileArriving(const juce::String& path) override {
    std::lock_guard guard(m_lock);
    return std::any_of(m_tasks.begin(), m_tasks.end(), [&](const QueuedTask& t) {
      return (t.op == UP_OP_FILE_RENAME || t.op == UP_OP_FILE_MOVE) && t.path == path && t.srcPath != path;
    });
  }
  juce::String PathAfterFileRelocation(const juce::String& path) override {
    std::lock_guard guard(m_lock);
    for (const QueuedTask& t : m_tasks)
      if ((t.op == UP_OP_FILE_RENAME || t.op == UP_OP_FILE_MOVE) && t.srcPath == path && t.path != path) return t.path;
    return path;
  }
  // The folder renames queued so far, last first, as the manager does.
  juce::String PathBeforeFolderRenames(const juce::String& path) override {
    std::lock_guard guard(m_lock);
    juce::String before = path;
    for (auto it = m_tasks.rbegin(); it != m_tasks.rend(); ++it)
      if (it->op == UP_OP_FOLDER_RENAME && (before == it->path || before.startsWith(it->path + "/")))
        before = it->srcPath + before.substring(it->path.length());
    return before;
  }
  std::vector<QueuedTask> Tasks() {
    std::lock_guard guard(m_lock);
    return m_tasks;
  }
  void Forget() {
    std::lock_guard guard(m_lock);
    m_tasks.clear();
  }
  void SetBusy(int state) {
    std::lock_guard guard(m_lock);
    m_busy = state;
  }
  bool WaitFor(const std::function<bool(const std::vector<QueuedTask>&)>& done) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::seconds(15), [&] { return done(m_tasks); });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<QueuedTask> m_tasks;
  int m_busy = 0;
};

class FileWatchMessageFilterTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    m_filter = std::make_unique<FileWatchMessageFilter>("FileWatchMessageFilter", &m_up, &m_ignore);
  }
  void TearDown() override {
    m_filter->SignExit();
    m_filter.reset();
    EngineTest::TearDown();
  }

  juce::String Write(const std::string& relative, const std::string& content) {
    juce::File file(Local(relative));
    file.getParentDirectory().createDirectory();
    file.replaceWithText(content);
    return file.getFullPathName();
  }
  juce::String Folder(const std::string& relative) {
    juce::File folder(Local(relative));
    folder.createDirectory();
    return folder.getFullPathName();
  }
  void SaveFile(const SyncFileData& row) {
    SyncFileData copy = row;
    ASSERT_TRUE(SaveSyncFileData(copy));
  }
  void SaveFolder(const SyncFolderData& row) {
    SyncFolderData copy = row;
    ASSERT_TRUE(SaveSyncFolderData(copy));
  }
  static CString C(const juce::String& path) { return Common::String_To_CString(path); }
  void Deliver(int type, const juce::String& path, const juce::String& oldPath = {}) {
    switch (type) {
      case WATCHER_EVENT_ADDED: {
        CFileSystemEventArgs a(type, C(path));
        m_filter->OnFileAdded(&a);
        break;
      }
      case WATCHER_EVENT_REMOVED: {
        CFileSystemEventArgs a(type, C(path));
        m_filter->OnFileDeleted(&a);
        break;
      }
      case WATCHER_EVENT_MODIFIED: {
        CFileSystemEventArgs a(type, C(path));
        m_filter->OnFileChanged(&a);
        break;
      }
      case WATCHER_EVENT_RENAMED: {
        CRenamedEventArgs a(type, C(path), C(oldPath));
        m_filter->OnFileRenamed(&a);
        break;
      }
      case WATCHER_EVENT_MOVED: {
        CMovedEventArgs a(C(path), C(oldPath));
        m_filter->OnFileMoved(&a);
        break;
      }
    }
  }
  // Starts a table's next case afresh: no tasks, nothing under top, no rows
  // of the folder, a new filter.
  void StartNextCase(const std::string& top, juce::int64 folderId) {
    m_up.Forget();
    juce::File(Local(top)).deleteRecursively();
    SyncFileDataManager::DeleteFolderContents(folderId);
    SyncFileDataManager::DeleteFolderByID(folderId);
    m_filter->SignExit();
    m_filter = std::make_unique<FileWatchMessageFilter>("FileWatchMessageFilter", &m_up, &m_ignore);
  }
  // Translates every queued message on the test's thread (the filter's own
  // thread is held).
  void TranslateAll() {
    while (m_filter->TranslateFrontMessage()) {
    }
  }
  // Delivers the first reports and translates them while the watcher still
  // holds the rest, then delivers those and translates them too.
  void DeliverHoldingAfter(const std::deque<WatcherEvent>& reports, size_t deliveredFirst) {
    DeliverInStages(reports, {deliveredFirst});
  }
  // Each stage delivers the reports up to its count and translates them, the
  // watcher holding the rest; the last translation comes with all delivered.
  void DeliverInStages(std::deque<WatcherEvent> held, const std::vector<size_t>& stages) {
    size_t delivered = 0;
    const auto deliverUpTo = [&](size_t count) {
      for (; delivered < count && !held.empty(); ++delivered) {
        const WatcherEvent report = held.front();
        held.pop_front();
        Deliver(report.type, Common::CString_to_String(report.path), Common::CString_to_String(report.otherPath));
      }
    };
    m_filter->SetReportHeld([&](const juce::String& path) { return CWatcherCoalescer::AnyChangeOf(held, C(path)); });
    m_filter->SetNamingReportHeld(
        [&](const juce::String& path) { return CWatcherCoalescer::AnyChangeOf(held, C(path), PendingScope::kNamed); });
    for (const size_t count : stages) {
      deliverUpTo(count);
      // A message that waits for a held report stops the turn, as on the
      // filter's thread, until the next delivery.
      while (m_filter->TranslateFrontMessage() && !m_filter->IsWaitingForWatcher()) {
      }
    }
    deliverUpTo(delivered + held.size());
    m_filter->SetReportHeld(nullptr);
    m_filter->SetNamingReportHeld(nullptr);
    TranslateAll();
  }
  std::vector<std::pair<juce::String, int>> Statuses() {
    std::lock_guard guard(m_callsLock);
    return m_calls.pathStatuses;
  }

  // The queued tasks, each once: the up manager keeps one task of a path.
  std::vector<QueuedTask> DistinctTasks() {
    std::vector<QueuedTask> tasks;
    for (const QueuedTask& t : m_up.Tasks())
      if (std::find(tasks.begin(), tasks.end(), t) == tasks.end()) tasks.push_back(t);
    return tasks;
  }

  RecordingUpQueue m_up;
  ProgramChangeIgnoreList m_ignore;
  std::unique_ptr<FileWatchMessageFilter> m_filter;
};

// The first of the tasks with the op, path and source; end() when none.
std::vector<QueuedTask>::const_iterator TaskAt(const std::vector<QueuedTask>& tasks, int op, const juce::String& path,
                                               const juce::String& src) {
  return std::find_if(tasks.begin(), tasks.end(),
                      [&](const QueuedTask& t) { return t.op == op && t.path == path && t.srcPath == src; });
}

constexpr int A = WATCHER_EVENT_ADDED, D = WATCHER_EVENT_REMOVED, M = WATCHER_EVENT_MODIFIED,
              RN = WATCHER_EVENT_RENAMED, MV = WATCHER_EVENT_MOVED;

TEST_F(FileWatchMessageFilterTest, ADownloadsOwnChangeIsConsumedAndTheNextChangeIsUploaded) {
  juce::String target = Write("dl.txt", "from the service");
  m_ignore.Add(target, target, M);
  Deliver(M, target);
  TranslateAll();
  EXPECT_TRUE(m_up.Tasks().empty());
  EXPECT_EQ(Statuses(), (std::vector<std::pair<juce::String, int>>{{target, 1}}));

  Deliver(M, target);
  TranslateAll();
  ASSERT_EQ(m_up.Tasks().size(), 1u);
  EXPECT_EQ(m_up.Tasks()[0].op, UP_OP_FILE_MODIFY);
  EXPECT_EQ(m_up.Tasks()[0].md5, SyncHelper::GetFileMD5(target));
}

// The program makes a folder and downloads a file into it; the watcher lists
// the new folder only after the download's hidden copy took the file's name,
// and reports the file as added, never the copy or its rename. That report is
// the download's: its entries go, and the user's next change goes up.
TEST_F(FileWatchMessageFilterTest, AFileADownloadPlacedBeforeItsNewFolderWasListedIsTheDownloads) {
  const juce::String folder = Folder("new"), part = Local("new/.7.dorv-part");
  m_ignore.Add(folder, folder, A);
  m_ignore.Add(part, part, A);
  m_ignore.Add(part, Local("new/a.txt"), RN);
  const juce::String target = Write("new/a.txt", "from the service");
  Deliver(A, folder);
  Deliver(A, target);
  TranslateAll();
  EXPECT_TRUE(m_up.Tasks().empty()) << testing::PrintToString(m_up.Tasks());
  EXPECT_EQ(m_ignore.GetCount(), 0);
  Write("new/a.txt", "the user's edit");
  Deliver(M, target);
  TranslateAll();
  ASSERT_EQ(m_up.Tasks().size(), 1u);
  EXPECT_EQ(m_up.Tasks()[0].md5, SyncHelper::GetFileMD5(target));

  // While the hidden copy still stands, its rename has not happened: a file
  // at the name is the user's.
  const juce::String waiting = Write("new/.8.dorv-part", "on its way"), users = Write("new/b.txt", "the user's");
  m_ignore.Add(waiting, users, RN);
  Deliver(A, users);
  TranslateAll();
  EXPECT_EQ(m_up.Tasks().size(), 2u);
  EXPECT_EQ(m_ignore.GetCount(), 1);
}

// The same unseen download, stored, and the user's file moved over it before
// the watcher saw the folder: the one report is the user's, whose content
// goes up; the download's entry goes with it.
TEST_F(FileWatchMessageFilterTest, AFileMovedOverAnUnseenDownloadGoesUp) {
  const juce::String part = Local("new/.7.dorv-part"), target = Local("new/b.txt");
  Folder("new");
  m_ignore.Add(part, target, RN);
  SaveFile(FileRow(7, target, 1, SyncHelper::GetFileMD5(Write("new/b.txt", "from the service"))));
  Write("new/b.txt", "moved here by the user");
  Deliver(A, target);
  TranslateAll();
  ASSERT_EQ(m_up.Tasks().size(), 1u) << testing::PrintToString(m_up.Tasks());
  EXPECT_EQ(m_up.Tasks()[0].md5, SyncHelper::GetFileMD5(target));
  EXPECT_EQ(m_ignore.GetCount(), 0);
}

TEST_F(FileWatchMessageFilterTest, AFolderTheProgramMadeAndTheUserReplacedByAFileLetsTheFileGoUp) {
  // The program made the folder d (its report never came); the user removes
  // it and puts a file d there: the file is the user's.
  const juce::String d = Folder("d");
  m_ignore.Add(d, d, A);
  SaveFolder(FolderRow(17, d, 1));
  juce::File(d).deleteRecursively();
  Deliver(D, d);
  TranslateAll();
  ASSERT_EQ(m_up.Tasks().size(), 1u);
  EXPECT_EQ(m_up.Tasks()[0].op, UP_OP_FOLDER_DELETE);
  m_up.Forget();
  SyncFileDataManager::DeleteFolderByPath(d);  // the delete went up
  Write("d", "now a file");
  Deliver(A, d);
  TranslateAll();
  ASSERT_EQ(m_up.Tasks().size(), 1u);
  EXPECT_EQ(m_up.Tasks()[0].op, UP_OP_FILE_ADD);
}

// The program made a folder inside P (its report never came), and the user
// removed P, or put a file in its place: what the program made went with P,
// and a folder the user makes there later is the user's and goes up.
TEST_F(FileWatchMessageFilterTest, WhatTheProgramMadeInAFolderTheUserRemovedLeavesTheUsersNextItemThere) {
  for (const bool replacedByAFile : {false, true}) {
    SCOPED_TRACE(replacedByAFile ? "replaced by a file" : "removed");
    const juce::String p = Folder("P"), inner = Folder("P/R");
    SaveFolder(FolderRow(21, p, 1));
    m_ignore.Add(inner, inner, A);
    ASSERT_TRUE(juce::File(p).deleteRecursively());
    if (replacedByAFile) Write("P", "a file now");
    Deliver(replacedByAFile ? A : D, p);
    TranslateAll();
    ASSERT_FALSE(m_up.Tasks().empty());
    EXPECT_EQ(m_up.Tasks()[0].op, UP_OP_FOLDER_DELETE);
    m_up.Forget();
    SyncFileDataManager::DeleteFolderByPath(p);  // the removal went up
    ASSERT_TRUE(juce::File(p).deleteRecursively());
    Folder("P/R");
    Deliver(A, inner);
    TranslateAll();
    ASSERT_EQ(m_up.Tasks().size(), 1u);
    EXPECT_EQ(m_up.Tasks()[0].op, UP_OP_FOLDER_ADD);
    m_up.Forget();
    ASSERT_TRUE(juce::File(p).deleteRecursively());
  }
}

TEST_F(FileWatchMessageFilterTest, AnAdditionAndAModificationConsumeEachOthersEntries) {
  juce::String a = Write("a.txt", "a");
  juce::String b = Write("b.txt", "b");
  m_ignore.Add(a, a, A);
  m_ignore.Add(b, b, M);
  Deliver(M, a);
  Deliver(A, b);
  TranslateAll();
  EXPECT_TRUE(m_up.Tasks().empty());
  EXPECT_EQ(m_ignore.GetCount(), 0);
}

TEST_F(FileWatchMessageFilterTest, EachChangeBecomesItsTaskWithTheStoredIds) {
  juce::String folder = Folder("docs");
  SaveFolder(FolderRow(10, folder, 1));
  juce::String same = Write("docs/same.txt", "same");
  SaveFile(FileRow(20, same, 10, SyncHelper::GetFileMD5(same)));
  juce::String edited = Write("docs/edited.txt", "new text");
  SaveFile(FileRow(21, edited, 10, "0123"));
  juce::String fresh = Write("docs/fresh.txt", "fresh");
  juce::String renamed = Write("docs/renamed.txt", "r");
  SaveFile(FileRow(22, Local("docs/before.txt"), 10, "0456"));
  SaveFile(FileRow(23, Local("docs/deleted.txt"), 10));
  juce::String sub = Folder("docs/sub");

  Deliver(A, same);                    // content as stored: nothing to send
  Deliver(M, edited);                  // modification
  Deliver(A, fresh);                   // new file
  Deliver(RN, renamed, Local("docs/before.txt"));
  Deliver(D, Local("docs/deleted.txt"));
  Deliver(A, sub);                     // new folder
  Deliver(M, sub);                     // a folder's modification is nothing
  Deliver(D, Local("docs/unknown"));   // neither stored nor queued: nothing
  Deliver(A, Local("docs/vanished"));  // neither on disk nor stored: nothing
  TranslateAll();

  const std::vector<QueuedTask> expected = {
      {UP_OP_FILE_MODIFY, edited, edited, SyncHelper::GetFileMD5(edited), 1, 21, 21},
      {UP_OP_FILE_ADD, fresh, fresh, SyncHelper::GetFileMD5(fresh), 1, 0, 0},
      {UP_OP_FILE_RENAME, renamed, Local("docs/before.txt"), "", 1, 0, 22},
      {UP_OP_FILE_DELETE, Local("docs/deleted.txt"), Local("docs/deleted.txt"), "", 1, 23, 23},
      {UP_OP_FOLDER_ADD, sub, sub, "", 0, 0, 0},
  };
  EXPECT_EQ(m_up.Tasks(), expected);
  EXPECT_EQ(m_sink.PathStates(), (std::vector<std::pair<juce::String, int>>{{same, 3}}));
}

// A named pipe made in the folder is not sent, and the changes after it go
// on: reading it for a digest waited for a writer that never came.
TEST_F(FileWatchMessageFilterTest, ANamedPipeIsPassedOverAndTheNextFileGoesUp) {
  const juce::String pipe = Local("pipe");
  ASSERT_EQ(::mkfifo(pipe.toRawUTF8(), 0600), 0);
  const juce::String fresh = Write("fresh.txt", "fresh");
  Deliver(A, pipe);
  Deliver(A, fresh);
  std::future<void> translated = std::async(std::launch::async, [this] { TranslateAll(); });
  // A translation stuck on the pipe is let go (a writer opens and closes it
  // until it is done), so that the failure ends.
  const bool waited = translated.wait_for(std::chrono::seconds(30)) != std::future_status::ready;
  while (translated.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    if (const int fd = ::open(pipe.toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
  EXPECT_FALSE(waited) << "the pipe was read";
  const std::vector<QueuedTask> expected = {{UP_OP_FILE_ADD, fresh, fresh, SyncHelper::GetFileMD5(fresh), 1, 0, 0}};
  EXPECT_EQ(m_up.Tasks(), expected);
}

TEST_F(FileWatchMessageFilterTest, AFileWrittenUnderATemporaryNameAndRenamedIntoPlaceIsAnAddition) {
  juce::String saved = Write("saved.txt", "content");
  Deliver(RN, saved, Local(".saved.tmp123"));  // neither stored nor queued
  juce::String folder = Folder("unpacked");
  juce::String inside = Write("unpacked/in.txt", "i");
  Deliver(RN, folder, Local("unpacked.partial"));
  TranslateAll();
  const std::vector<QueuedTask> expected = {
      {UP_OP_FILE_ADD, saved, saved, SyncHelper::GetFileMD5(saved), 1, 0, 0},
      {UP_OP_FOLDER_ADD, folder, folder, "", 0, 0, 0},
      {UP_OP_FILE_ADD, inside, inside, SyncHelper::GetFileMD5(inside), 1, 0, 0},
  };
  EXPECT_EQ(m_up.Tasks(), expected);
}

// A download writes its hidden copy before it lists the copy as its own, so
// the watcher may report the copy first; the copy is the engine's whatever
// the order, and never becomes a file on the service. (A folder moved in with
// one left in it neither.)
TEST_F(FileWatchMessageFilterTest, ADownloadsHiddenCopyIsNeverSentUp) {
  juce::String hidden = Write("docs/.100009.dorv-part", "on its way");
  Deliver(A, hidden);
  Deliver(M, hidden);
  juce::String moved = Folder("moved");
  Write("moved/.7.dorv-part", "left by a download");
  juce::String kept = Write("moved/.dorv-part", "the user's own");
  Deliver(RN, moved, Local("moved.partial"));
  TranslateAll();
  const std::vector<QueuedTask> expected = {
      {UP_OP_FOLDER_ADD, moved, moved, "", 0, 0, 0},
      {UP_OP_FILE_ADD, kept, kept, SyncHelper::GetFileMD5(kept), 1, 0, 0},
  };
  EXPECT_EQ(m_up.Tasks(), expected);
}

TEST_F(FileWatchMessageFilterTest, ARemovalOfAPathOnlyQueuedTakesTheKindOfTheQueuedTask) {
  juce::String folder = Folder("made");
  Deliver(A, folder);
  TranslateAll();
  juce::File(folder).deleteRecursively();
  Deliver(D, folder);
  TranslateAll();
  ASSERT_EQ(m_up.Tasks().size(), 2u);
  EXPECT_EQ(m_up.Tasks()[1].op, UP_OP_FOLDER_DELETE);
}

// The folder a.txt was renamed to "a.txt (1)" and a file a.txt came since;
// the folder's removal goes up as a folder's, by its own row, not as the
// removal of the file that now holds the name the folder left.
TEST_F(FileWatchMessageFilterTest, ARemovalTakesTheKindOfItsOwnRowBeforeThatOfANameARenameLeft) {
  const juce::String folder = Folder("a.txt (1)");
  Deliver(RN, folder, Local("a.txt"));
  TranslateAll();
  m_up.Forget();
  SaveFolder(FolderRow(17, folder, 1));
  SaveFile(FileRow(40, Write("a.txt", "came down"), 1));
  juce::File(folder).deleteRecursively();
  Deliver(D, folder);
  TranslateAll();
  ASSERT_EQ(m_up.Tasks().size(), 1u);
  EXPECT_EQ(m_up.Tasks()[0].op, UP_OP_FOLDER_DELETE);
}

// The program renamed docs to d and, later, back to docs (changes of the
// service brought down); between the two the user removed a folder in it.
// The removal's report names the folder under d, while the rows are under
// docs again: it goes up from there, not from the stale name, whose rows
// the deletion would never find. (The first rename's report, undone, also
// leads to docs: it must not keep the removal at the old name.)
TEST_F(FileWatchMessageFilterTest, ARemovalMadeBeforeTheProgramRenamedAFolderBackGoesFromTheRowsPlace) {
  const juce::String docs = Folder("docs");
  Folder("docs/my folder/X");
  const juce::String d = Local("d");
  m_ignore.Add(docs, d, RN);
  ASSERT_TRUE(juce::File(docs).moveFileTo(juce::File(d)));
  Deliver(RN, d, docs);
  TranslateAll();
  m_up.Forget();

  ASSERT_TRUE(juce::File(Local("d/my folder/X")).deleteRecursively());
  m_ignore.Add(d, docs, RN);
  ASSERT_TRUE(juce::File(d).moveFileTo(juce::File(docs)));
  SaveFolder(FolderRow(11, docs, 1));
  SaveFolder(FolderRow(22, Local("docs/my folder"), 11));
  SaveFolder(FolderRow(28, Local("docs/my folder/X"), 22));

  Deliver(D, Local("d/my folder/X"));
  Deliver(RN, docs, d);
  TranslateAll();
  ASSERT_EQ(m_up.Tasks().size(), 1u);
  EXPECT_EQ(m_up.Tasks()[0].op, UP_OP_FOLDER_DELETE);
  EXPECT_EQ(m_up.Tasks()[0].path, Local("docs/my folder/X"));
}

// A folder moved to another parent: the new tree's folders are made, the files
// known at the old place move into them (their ids, and what another device
// did to them, stay), the others are added, and the old folder goes last.
TEST_F(FileWatchMessageFilterTest, AFolderMovedInMovesTheFilesItHeldThenRemovesTheOldFolder) {
  juce::String moved = Folder("dest/moved");
  Folder("dest/moved/inner");
  juce::String top = Write("dest/moved/top.txt", "t");
  juce::String deep = Write("dest/moved/inner/deep.txt", "d");
  Write("dest/moved/Desktop.INI", "i");
  Write("dest/moved/inner/thumbs.db", "i");
  juce::String old = Local("src/moved");
  SaveFile(FileRow(40, old + "/top.txt", 10, SyncHelper::GetFileMD5(top)));

  Deliver(MV, moved, old);
  TranslateAll();
  std::vector<QueuedTask> tasks = m_up.Tasks();
  ASSERT_EQ(tasks.size(), 5u) << testing::PrintToString(tasks);
  EXPECT_EQ(tasks[0], (QueuedTask{UP_OP_FOLDER_ADD, moved, moved, "", 0, 0, 0}));
  EXPECT_EQ(tasks[1], (QueuedTask{UP_OP_FILE_MOVE, top, old + "/top.txt", "", 1, 0, 40}));
  EXPECT_EQ(tasks[2].path, moved + "/inner");
  EXPECT_EQ(tasks[3], (QueuedTask{UP_OP_FILE_ADD, deep, deep, SyncHelper::GetFileMD5(deep), 1, 0, 0}));
  EXPECT_EQ(tasks[4], (QueuedTask{UP_OP_FOLDER_DELETE, old, old, "", 0, 0, 0}));
}

// A folder moved into another folder and straight back, both reported before
// either is translated: the folder never left its place on the service. Sent
// as the removal of its old place and a new tree there, the removal would
// take with it on the service what goes up into the folder meanwhile. What
// changed in it while it was away still goes up.
TEST_F(FileWatchMessageFilterTest, AFolderMovedAwayAndStraightBackIsNotRemoved) {
  const juce::String box = Folder("box");
  Folder("s");
  const juce::String same = Write("box/same.txt", "same"), changed = Write("box/changed.txt", "changed away");
  SaveFolder(FolderRow(50, box, 10));
  SaveFolder(FolderRow(51, Local("s"), 10));
  SaveFile(FileRow(52, same, 50, SyncHelper::GetFileMD5(same)));
  SaveFile(FileRow(53, changed, 50, "0123"));
  const juce::String away = Local("s/box");

  Deliver(MV, away, box);
  Deliver(M, away + "/changed.txt");
  Deliver(MV, box, away);
  TranslateAll();
  std::vector<QueuedTask> tasks = DistinctTasks();
  for (const QueuedTask& t : tasks) {
    EXPECT_FALSE(t.op == UP_OP_FOLDER_DELETE && t.path == box) << testing::PrintToString(tasks);
    EXPECT_FALSE(t.op == UP_OP_FOLDER_ADD && t.path == away) << testing::PrintToString(tasks);
    EXPECT_NE(t.path, same) << testing::PrintToString(tasks);
  }
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.path == changed && t.md5 == SyncHelper::GetFileMD5(changed);
  })) << testing::PrintToString(tasks);

  // Moved on from there first, and another folder brought in after: the
  // folder at the old place is not the one that left, whose removal stands.
  m_up.Forget();
  Deliver(MV, away, box);
  Deliver(MV, Local("elsewhere"), away);
  Deliver(MV, box, away);
  TranslateAll();
  tasks = DistinctTasks();
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.op == UP_OP_FOLDER_DELETE && t.path == box;
  })) << testing::PrintToString(tasks);
}

// The same, and the folder renamed right after it came back, all reported
// before any is translated: the rename's report rewrites the way back to its
// own target. The folder goes up as its rename alone; sent as a new tree at
// the new name and its old place's removal, the rename would meet a namesake.
TEST_F(FileWatchMessageFilterTest, AFolderMovedAwayStraightBackAndRenamedGoesUpAsItsRename) {
  const juce::String box = Folder("box"), file = Write("box/a.txt", "kept"), away = Local("s/box"), deep = Local("deep");
  Folder("s");
  SaveFolder(FolderRow(50, box, 10));
  SaveFolder(FolderRow(51, Local("s"), 10));
  SaveFile(FileRow(52, file, 50, SyncHelper::GetFileMD5(file)));
  ASSERT_TRUE(juce::File(box).moveFileTo(juce::File(deep)));
  Deliver(MV, away, box);
  Deliver(MV, box, away);
  Deliver(RN, deep, box);
  TranslateAll();
  const std::vector<QueuedTask> tasks = DistinctTasks();
  ASSERT_EQ(tasks.size(), 1u) << testing::PrintToString(tasks);
  EXPECT_EQ(tasks[0].op, UP_OP_FOLDER_RENAME);
  EXPECT_EQ(tasks[0].path, deep);
  EXPECT_EQ(tasks[0].srcPath, box);
}

// The same with the rename's report still to come when the way away is
// translated (or the way back too): the folder stands at neither place the
// reports name, the rename having taken it on already. It never left home on
// the service; sent as its home's removal, the service would delete it with
// its files, which the device keeps at the rename's target with no row.
TEST_F(FileWatchMessageFilterTest, AFolderMovedAwayAndStraightBackThenRenamedBeforeThatIsReportedGoesUpAsItsRename) {
  for (int before : {1, 2}) {
    SCOPED_TRACE(before);
    m_up.Forget();
    const std::string name = "c" + std::to_string(before);
    const juce::String box = Folder(name + "/box"), file = Write(name + "/box/a.txt", "kept");
    const juce::String away = Local(name + "/s/box"), deep = Local(name + "/deep");
    Folder(name + "/s");
    const juce::int64 id = 100 * before;
    SaveFolder(FolderRow(id, box, 10));
    SaveFolder(FolderRow(id + 1, Local(name + "/s"), 10));
    SaveFile(FileRow(id + 2, file, id, SyncHelper::GetFileMD5(file)));
    ASSERT_TRUE(juce::File(box).moveFileTo(juce::File(deep)));
    Deliver(MV, away, box);
    Deliver(MV, box, away);
    for (int i = 0; i < before; ++i) ASSERT_TRUE(m_filter->TranslateFrontMessage());
    Deliver(RN, deep, box);
    TranslateAll();
    const std::vector<QueuedTask> tasks = DistinctTasks();
    ASSERT_EQ(tasks.size(), 1u) << testing::PrintToString(tasks);
    EXPECT_EQ(tasks[0].op, UP_OP_FOLDER_RENAME);
    EXPECT_EQ(tasks[0].path, deep);
    EXPECT_EQ(tasks[0].srcPath, box);
  }
}

// The same, and the renamed folder moved on into another folder, all reported
// before any is translated: no folder stands where the rename took it, yet
// the trip still left nothing. Sent as the removal of its old place, the
// service would delete the folder with the files the move on carries, and
// they would go up anew.
TEST_F(FileWatchMessageFilterTest, AFolderMovedAwayStraightBackRenamedAndMovedOnIsNotRemovedFromHome) {
  const juce::String box = Folder("box"), file = Write("box/a.txt", "kept"), away = Local("s/box"), deep = Local("deep");
  Folder("s");
  const juce::String on = Folder("z") + "/deep";
  SaveFolder(FolderRow(50, box, 10));
  SaveFolder(FolderRow(51, Local("s"), 10));
  SaveFolder(FolderRow(54, Local("z"), 10));
  SaveFile(FileRow(52, file, 50, SyncHelper::GetFileMD5(file)));
  ASSERT_TRUE(juce::File(box).moveFileTo(juce::File(on)));
  Deliver(MV, away, box);
  Deliver(MV, box, away);
  Deliver(RN, deep, box);
  Deliver(MV, on, deep);
  TranslateAll();
  const std::vector<QueuedTask> tasks = DistinctTasks();
  for (const QueuedTask& t : tasks) {
    EXPECT_FALSE(t.op == UP_OP_FOLDER_DELETE && t.path == box) << testing::PrintToString(tasks);
    EXPECT_FALSE(t.op == UP_OP_FOLDER_ADD && t.path == away) << testing::PrintToString(tasks);
  }
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.op == UP_OP_FOLDER_RENAME && t.path == deep && t.srcPath == box;
  })) << testing::PrintToString(tasks);
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.path == on + "/a.txt" && t.srcPath == deep + "/a.txt";
  })) << testing::PrintToString(tasks);
}

// A folder moved into another folder, something in it removed or renamed
// there (the folder itself renamed there and back, too), and moved straight
// back, each reported as it happens and none
// translated before the way back is reported: the
// reports made under the away place are of the folder at home, whose rows
// never left. Dropped there as unknown, a removal would never leave the
// service, and a renamed file would go up as new beside its old self.
TEST_F(FileWatchMessageFilterTest, WhatChangedInAFolderMovedAwayAndStraightBackGoesUpAtHome) {
  struct Case {
    const char* name;
    // Changes the folder while it is away and delivers the reports.
    std::function<void(const juce::String& away)> change;
    // What must be queued, given the home place and the ids' base (the
    // folder; its file a.txt +2, its folder sub +3).
    std::function<std::vector<QueuedTask>(const juce::String& home, juce::int64 id)> expected;
  };
  const std::vector<Case> cases = {
      {"a file removed",
       [&](const juce::String& away) {
         ASSERT_TRUE(juce::File(away + "/a.txt").deleteFile());
         Deliver(D, away + "/a.txt");
       },
       [](const juce::String& home, juce::int64 id) {
         return std::vector<QueuedTask>{{UP_OP_FILE_DELETE, home + "/a.txt", home + "/a.txt", "", 1, id + 2, id + 2}};
       }},
      {"a file renamed",
       [&](const juce::String& away) {
         ASSERT_TRUE(juce::File(away + "/a.txt").moveFileTo(juce::File(away + "/c.txt")));
         Deliver(RN, away + "/c.txt", away + "/a.txt");
       },
       [](const juce::String& home, juce::int64 id) {
         return std::vector<QueuedTask>{{UP_OP_FILE_RENAME, home + "/c.txt", home + "/a.txt", "", 1, 0, id + 2}};
       }},
      {"a folder renamed and a file in it removed",
       [&](const juce::String& away) {
         ASSERT_TRUE(juce::File(away + "/sub").moveFileTo(juce::File(away + "/sub2")));
         Deliver(RN, away + "/sub2", away + "/sub");
         ASSERT_TRUE(juce::File(away + "/sub2/x.txt").deleteFile());
         Deliver(D, away + "/sub2/x.txt");
       },
       [](const juce::String& home, juce::int64) {
         return std::vector<QueuedTask>{{UP_OP_FOLDER_RENAME, home + "/sub2", home + "/sub", "", 0, 0, 0},
                                        {UP_OP_FILE_DELETE, home + "/sub2/x.txt", home + "/sub2/x.txt", "", 1, 0, 0}};
       }},
      {"the folder renamed there and back, a file in it renamed between",
       [&](const juce::String& away) {
         const juce::String other = away.upToLastOccurrenceOf("/", true, false) + "Box";
         ASSERT_TRUE(juce::File(away + "/sub/x.txt").deleteFile());
         Deliver(D, away + "/sub/x.txt");
         ASSERT_TRUE(juce::File(away).moveFileTo(juce::File(other)));
         Deliver(RN, other, away);
         ASSERT_TRUE(juce::File(other + "/a.txt").moveFileTo(juce::File(other + "/c.txt")));
         Deliver(RN, other + "/c.txt", other + "/a.txt");
         ASSERT_TRUE(juce::File(other).moveFileTo(juce::File(away)));
         Deliver(RN, away, other);
       },
       [](const juce::String& home, juce::int64 id) {
         return std::vector<QueuedTask>{{UP_OP_FILE_DELETE, home + "/sub/x.txt", home + "/sub/x.txt", "", 1, id + 4, id + 4},
                                        {UP_OP_FILE_RENAME, home + "/c.txt", home + "/a.txt", "", 1, 0, id + 2}};
       }},
  };
  juce::int64 id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    id += 100;
    m_up.Forget();
    const juce::String root = Folder(c.name), home = Folder(std::string(c.name) + "/box");
    const juce::String away = root + "/s/box", file = Write(std::string(c.name) + "/box/a.txt", "a");
    const juce::String inner = Write(std::string(c.name) + "/box/sub/x.txt", "x");
    Folder(std::string(c.name) + "/s");
    SaveFolder(FolderRow(id, home, 10));
    SaveFolder(FolderRow(id + 1, root + "/s", 10));
    SaveFile(FileRow(id + 2, file, id, SyncHelper::GetFileMD5(file)));
    SaveFolder(FolderRow(id + 3, home + "/sub", id));
    SaveFile(FileRow(id + 4, inner, id + 3, SyncHelper::GetFileMD5(inner)));

    ASSERT_TRUE(juce::File(home).moveFileTo(juce::File(away)));
    Deliver(MV, away, home);
    c.change(away);
    ASSERT_TRUE(juce::File(away).moveFileTo(juce::File(home)));
    Deliver(MV, home, away);
    TranslateAll();
    const std::vector<QueuedTask> tasks = DistinctTasks();
    for (const QueuedTask& task : c.expected(home, id))
      EXPECT_NE(std::find(tasks.begin(), tasks.end(), task), tasks.end()) << task << testing::PrintToString(tasks);
    for (const QueuedTask& t : tasks) {
      EXPECT_FALSE(t.op == UP_OP_FOLDER_DELETE && t.path == home) << testing::PrintToString(tasks);
      EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
    }
  }
}

// A folder moved into another folder and straight back, and a synced file
// deep in it swapped for a folder of its name, all reported before any is
// translated: the way back's listing finds the new folder where the rows
// know the file. The file's removal goes ahead of the folder's creation;
// created first, the folder would meet the file on the service and take
// another name, and the file would stay there.
TEST_F(FileWatchMessageFilterTest, AFileSwappedForAFolderInAFolderMovedAwayAndStraightBackIsRemovedFirst) {
  const juce::String box = Folder("box"), away = Local("s/box"), swapped = Local("box/q/c.txt");
  Folder("s");
  SaveFolder(FolderRow(50, box, 10));
  SaveFolder(FolderRow(51, Local("s"), 10));
  SaveFolder(FolderRow(52, Folder("box/q"), 50));
  SaveFile(FileRow(53, swapped, 52, "0123"));
  const juce::String inner = Write("box/q/c.txt/inner.txt", "inner");

  Deliver(MV, away, box);
  Deliver(MV, box, away);
  Deliver(D, swapped);
  Deliver(A, swapped);
  Deliver(A, inner);
  TranslateAll();
  const std::vector<QueuedTask> tasks = m_up.Tasks();
  const auto removal = std::find_if(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.op == UP_OP_FILE_DELETE && t.path == swapped && t.id == 53;
  });
  const auto creation = TaskAt(tasks, UP_OP_FOLDER_ADD, swapped, swapped);
  ASSERT_NE(removal, tasks.end()) << testing::PrintToString(tasks);
  EXPECT_LT(removal - tasks.begin(), creation - tasks.begin()) << testing::PrintToString(tasks);
  EXPECT_NE(TaskAt(tasks, UP_OP_FILE_ADD, inner, inner), tasks.end()) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_FALSE(t.op == UP_OP_FOLDER_DELETE && t.path == box) << testing::PrintToString(tasks);
}

// A folder moved to another parent and a folder in it renamed right after,
// both reported before either is translated: the listing finds the new name,
// and the files there still move from their rows' places. Nothing goes up as
// new: beside their old selves, wherever the service keeps the old folder,
// the files would stand twice.
TEST_F(FileWatchMessageFilterTest, AFolderRenamedRightAfterItsFolderMovedMovesItsFiles) {
  const juce::String moved = Folder("dest/moved"), deep = Write("dest/moved/Inner/deep.txt", "d");
  const juce::String old = Local("src/moved");
  SaveFolder(FolderRow(41, old + "/inner", 10));
  SaveFile(FileRow(42, old + "/inner/deep.txt", 41, SyncHelper::GetFileMD5(deep)));
  Deliver(MV, moved, old);
  Deliver(RN, moved + "/Inner", moved + "/inner");
  TranslateAll();
  const std::vector<QueuedTask> tasks = DistinctTasks();
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.op == UP_OP_FILE_MOVE && t.path == deep && t.srcPath == old + "/inner/deep.txt";
  })) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
}

// A folder moved to another parent and a file in it renamed right after, both
// reported before either is translated: the listing finds the new name, the
// row knows the old one. The file moves from its row's place under the name
// it had and the rename takes it on; sent up as new, it would stand twice
// wherever the service keeps the old folder (renamed by another device
// meanwhile, say).
TEST_F(FileWatchMessageFilterTest, AFileRenamedRightAfterItsFolderMovedIsMovedThenRenamed) {
  const juce::String moved = Folder("dest/moved"), renamed = Write("dest/moved/c.txt", "one");
  const juce::String old = Local("src/moved");
  SaveFolder(FolderRow(41, old, 10));
  SaveFile(FileRow(42, old + "/f1.txt", 41, SyncHelper::GetFileMD5(renamed)));
  Deliver(MV, moved, old);
  Deliver(RN, renamed, moved + "/f1.txt");
  TranslateAll();
  const std::vector<QueuedTask> tasks = DistinctTasks();
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.op == UP_OP_FILE_MOVE && t.path == moved + "/f1.txt" && t.srcPath == old + "/f1.txt";
  })) << testing::PrintToString(tasks);
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.op == UP_OP_FILE_RENAME && t.path == renamed && t.srcPath == moved + "/f1.txt";
  })) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
}

// The same, out of a folder whose own folder was renamed a moment before,
// that rename queued for upload but not up yet: the rows know the file
// under the old name of the folder above. It still moves from its old place
// under the name it had (the folder's rename goes first), and the rename
// takes it on; sent up as new, it would stand beside itself once another
// device's rename of it comes down.
TEST_F(FileWatchMessageFilterTest, AFileRenamedRightAfterItsFolderMovedOutOfARenamedFolderIsMovedThenRenamed) {
  const juce::String top = Local("r"), renamedTop = Local("P"), moved = Local("dest/moved");
  const juce::String file = Write("r/moved/f1.txt", "one");
  SaveFolder(FolderRow(40, top, 10));
  SaveFolder(FolderRow(41, top + "/moved", 40));
  SaveFile(FileRow(42, file, 41, SyncHelper::GetFileMD5(file)));
  ASSERT_TRUE(juce::File(top).moveFileTo(juce::File(renamedTop)));
  Deliver(RN, renamedTop, top);
  TranslateAll();
  Folder("dest");
  ASSERT_TRUE(juce::File(renamedTop + "/moved").moveFileTo(juce::File(moved)));
  ASSERT_TRUE(juce::File(moved + "/f1.txt").moveFileTo(juce::File(moved + "/c.txt")));
  Deliver(MV, moved, renamedTop + "/moved");
  Deliver(RN, moved + "/c.txt", moved + "/f1.txt");
  TranslateAll();
  const std::vector<QueuedTask> tasks = DistinctTasks();
  const auto queued = [&](int op, const juce::String& path, const juce::String& src) {
    return std::any_of(tasks.begin(), tasks.end(),
                       [&](const QueuedTask& t) { return t.op == op && t.path == path && t.srcPath == src; });
  };
  EXPECT_TRUE(queued(UP_OP_FILE_MOVE, moved + "/f1.txt", renamedTop + "/moved/f1.txt")) << testing::PrintToString(tasks);
  EXPECT_TRUE(queued(UP_OP_FILE_RENAME, moved + "/c.txt", moved + "/f1.txt")) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
}

// The same, the file renamed twice (through a name gone again by the time
// the move is translated): it moves from its row under the name the chain
// began with, and the queued renames take it on. Looking at the last rename
// only, it would find no row at the passing name and go up as new.
TEST_F(FileWatchMessageFilterTest, AFileRenamedTwiceRightAfterItsFolderMovedIsMovedThenRenamed) {
  const juce::String moved = Folder("dest/moved"), last = Write("dest/moved/c.txt", "one");
  const juce::String old = Local("src/moved");
  SaveFolder(FolderRow(41, old, 10));
  SaveFile(FileRow(42, old + "/a.txt", 41, SyncHelper::GetFileMD5(last)));
  Deliver(MV, moved, old);
  Deliver(RN, moved + "/b.txt", moved + "/a.txt");
  Deliver(RN, last, moved + "/b.txt");
  TranslateAll();
  const std::vector<QueuedTask> tasks = DistinctTasks();
  const auto queued = [&](int op, const juce::String& path, const juce::String& src) {
    return std::any_of(tasks.begin(), tasks.end(),
                       [&](const QueuedTask& t) { return t.op == op && t.path == path && t.srcPath == src; });
  };
  EXPECT_TRUE(queued(UP_OP_FILE_MOVE, moved + "/a.txt", old + "/a.txt")) << testing::PrintToString(tasks);
  EXPECT_TRUE(queued(UP_OP_FILE_RENAME, moved + "/b.txt", moved + "/a.txt")) << testing::PrintToString(tasks);
  EXPECT_TRUE(queued(UP_OP_FILE_RENAME, last, moved + "/b.txt")) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
}

// The same, the folder moved on from its first new place before that move was
// translated (whose listing found it gone), the file renamed at the last
// place, all reported before any is translated: the row is where the trip
// began. The file moves from there under the name it had, ahead of the old
// folder's removal, and the rename takes it on. Sent up as new, it stood
// under both names wherever the service kept the old folder (moved by
// another party meanwhile).
TEST_F(FileWatchMessageFilterTest, AFileRenamedRightAfterItsFolderMovedOnIsMovedFromWhereTheTripBegan) {
  const juce::String last = Folder("box/moved"), renamed = Write("box/moved/c.txt", "one");
  const juce::String kept = Write("box/moved/kept.txt", "two"), before = last + "/f1.txt";
  const juce::String old = Local("src/moved"), between = Folder("X") + "/moved";
  SaveFolder(FolderRow(41, old, 10));
  SaveFile(FileRow(42, old + "/f1.txt", 41, SyncHelper::GetFileMD5(renamed)));
  SaveFile(FileRow(43, old + "/kept.txt", 41, SyncHelper::GetFileMD5(kept)));
  Deliver(MV, between, old);
  Deliver(MV, last, between);
  Deliver(RN, renamed, before);
  TranslateAll();
  const std::vector<QueuedTask> tasks = m_up.Tasks();
  const auto at = [&](int op, const juce::String& path, const juce::String& src) {
    return TaskAt(tasks, op, path, src);
  };
  const auto move = at(UP_OP_FILE_MOVE, before, old + "/f1.txt");
  ASSERT_NE(move, tasks.end()) << testing::PrintToString(tasks);
  EXPECT_NE(std::find_if(move, tasks.end(), [&](const QueuedTask& t) { return t.op == UP_OP_FOLDER_DELETE && t.path == old; }),
            tasks.end())
      << testing::PrintToString(tasks);
  EXPECT_NE(at(UP_OP_FILE_MOVE, kept, old + "/kept.txt"), tasks.end()) << testing::PrintToString(tasks);
  EXPECT_NE(at(UP_OP_FILE_RENAME, renamed, before), tasks.end()) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
}

// The same, the rename reported only after the move was translated: while
// the folder's walk runs, the watcher still holds the report naming both of
// the file's names. The row moves into the new folder under its name, ahead
// of the old folder's removal, and the rename reported next takes it on.
// Sent up as new by the walk, and again by the rename whose source nothing
// knew, the file would stand twice wherever the service keeps the old one.
TEST_F(FileWatchMessageFilterTest, AFileRenamedRightAfterItsFolderMovedAndReportedAfterTheMoveIsMovedThenRenamed) {
  const juce::String moved = Folder("dest/moved"), renamed = Write("dest/moved/c.txt", "one");
  const juce::String kept = Write("dest/moved/kept.txt", "two"), before = moved + "/f1.txt";
  const juce::String old = Local("src/moved");
  SaveFolder(FolderRow(41, old, 10));
  SaveFile(FileRow(42, old + "/f1.txt", 41, SyncHelper::GetFileMD5(renamed)));
  SaveFile(FileRow(43, old + "/kept.txt", 41, SyncHelper::GetFileMD5(kept)));
  m_filter->SetReportHeld([&](const juce::String& path) { return path == renamed || path == before; });
  Deliver(MV, moved, old);
  TranslateAll();
  m_filter->SetReportHeld(nullptr);
  Deliver(RN, renamed, before);
  TranslateAll();
  const std::vector<QueuedTask> tasks = m_up.Tasks();
  const auto at = [&](int op, const juce::String& path, const juce::String& src) {
    return TaskAt(tasks, op, path, src);
  };
  const auto move = at(UP_OP_FILE_MOVE, before, old + "/f1.txt");
  ASSERT_NE(move, tasks.end()) << testing::PrintToString(tasks);
  EXPECT_LT(move, at(UP_OP_FOLDER_DELETE, old, old)) << testing::PrintToString(tasks);
  EXPECT_NE(at(UP_OP_FILE_MOVE, kept, old + "/kept.txt"), tasks.end()) << testing::PrintToString(tasks);
  EXPECT_NE(at(UP_OP_FILE_RENAME, renamed, before), tasks.end()) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
}

// The same, the folder moved into a folder that then took its name (F moved
// into N, N renamed to F), the rename delivered with the move and kept
// behind it: the tree goes up under the names before that rename (N/F), and
// the row whose report the watcher still holds moves there with the others.
// Sent to the names after the rename (F/F), the move read as one within the
// old folder F, whose removal took it along: the rename reported next found
// no row, and the file went up anew beside its old self on the service.
TEST_F(FileWatchMessageFilterTest, AFileRenamedRightAfterItsFolderMovedIntoAFolderTakingItsNameMovesUnderTheNamesBefore) {
  const juce::String old = Local("F"), n = Local("N"), between = Local("N/F"), moved = Folder("F/F");
  const juce::String renamed = Write("F/F/c.txt", "first"), kept = Write("F/F/b.txt", "second");
  SaveFolder(FolderRow(140, old, 10));
  SaveFolder(FolderRow(141, n, 10));
  SaveFile(FileRow(142, old + "/a.txt", 140, SyncHelper::GetFileMD5(renamed)));
  SaveFile(FileRow(143, old + "/b.txt", 140, SyncHelper::GetFileMD5(kept)));
  DeliverHoldingAfter({{C(between), C(old), MV}, {C(old), C(n), RN}, {C(renamed), C(moved + "/a.txt"), RN}}, 2);
  const std::vector<QueuedTask> tasks = m_up.Tasks();
  const auto removal = TaskAt(tasks, UP_OP_FOLDER_DELETE, old, old);
  ASSERT_NE(removal, tasks.end()) << testing::PrintToString(tasks);
  for (const char* name : {"/a.txt", "/b.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_LT(TaskAt(tasks, UP_OP_FILE_MOVE, between + name, old + name), removal) << testing::PrintToString(tasks);
    EXPECT_EQ(TaskAt(tasks, UP_OP_FILE_MOVE, moved + name, old + name), tasks.end()) << testing::PrintToString(tasks);
  }
}

// A folder moved, then on from its new place before the move was translated,
// the watcher still holding the report of that second step: the old place's
// removal waits for it. Moved on, its files move from their rows ahead of the
// removal (sent first, the removal took the rows along, and the files went
// up as new beside the old folder wherever the service kept it); an empty
// folder's removal follows the walk; removed, the folder's old place goes.
// Renamed on, the addition the move queued at its new place may have run and
// found nothing there before the rename came, which then names a place no
// row or task knows: the rename still carries the folder from its old place.
// Taken for a new folder, its files went up anew and the old folder stayed
// on the service. Renamed on and gone from there too before that rename was
// translated, the removal waits for the report that takes it from the name
// the rename gave (the addition the move queued having run, nothing tells
// that rename's kind): left waiting at the name before, nothing released it,
// and the service kept the folder the device no longer had.
TEST_F(FileWatchMessageFilterTest, AFolderGoneOnFromItsNewPlaceKeepsItsRemovalForTheNextReport) {
  juce::int64 id = 70;
  for (const std::string next :
       {"moved on", "moved on empty", "removed", "renamed on, its addition gone", "renamed on, then removed"}) {
    SCOPED_TRACE(next);
    m_up.Forget();
    const bool renamedOn = next == "renamed on, its addition gone";
    const bool renamedGone = next == "renamed on, then removed";
    const std::string top = next == "removed"    ? "gone"
                            : next == "moved on" ? "full"
                            : renamedOn          ? "renamed"
                            : renamedGone        ? "renamedgone"
                                                 : "empty";
    const std::string lastName = renamedOn || renamedGone ? top + "/d/R" : top + "/R";
    const juce::String old = Local(top + "/Q"), between = Local(top + "/d/Q"), last = Local(lastName);
    SaveFolder(FolderRow(id, old, 10));
    const bool withFile = next == "moved on" || renamedOn;
    if (withFile)
      SaveFile(FileRow(id + 1, old + "/f.txt", id, SyncHelper::GetFileMD5(Write(lastName + "/f.txt", "one"))));
    if (next == "moved on empty") Folder(top + "/R");
    id += 2;
    m_filter->SetNamingReportHeld([&](const juce::String& path) { return path == between; });
    Deliver(MV, between, old);
    TranslateAll();
    m_filter->SetNamingReportHeld(nullptr);
    const std::vector<QueuedTask> held = m_up.Tasks();
    EXPECT_EQ(TaskAt(held, UP_OP_FOLDER_DELETE, old, old), held.end()) << testing::PrintToString(held);
    if (next == "removed") {
      Deliver(D, between);
    } else if (renamedGone) {
      m_up.Forget();
      Deliver(RN, last, between);
      TranslateAll();
      const std::vector<QueuedTask> waiting = m_up.Tasks();
      EXPECT_EQ(TaskAt(waiting, UP_OP_FOLDER_DELETE, old, old), waiting.end()) << testing::PrintToString(waiting);
      Deliver(D, last);
    } else if (renamedOn) {
      m_up.Forget();
      Deliver(RN, last, between);
    } else {
      Deliver(MV, last, between);
    }
    TranslateAll();
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    const auto removal = TaskAt(tasks, UP_OP_FOLDER_DELETE, old, old);
    ASSERT_NE(removal, tasks.end()) << testing::PrintToString(tasks);
    if (withFile) {
      EXPECT_LT(TaskAt(tasks, UP_OP_FILE_MOVE, last + "/f.txt", old + "/f.txt"), removal);
    }
    if (renamedOn) {
      const auto folder = TaskAt(tasks, UP_OP_FOLDER_ADD, last, last);
      EXPECT_LT(folder, TaskAt(tasks, UP_OP_FILE_MOVE, last + "/f.txt", old + "/f.txt"))
          << testing::PrintToString(tasks);
    }
    for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
  }
}

// The same folder on a longer trip, each step's report translated with the
// folder gone from the place it names (the addition the first move queued
// having run and found nothing): moved into P, the removal held for the
// report from there, renamed there, moved out of P, and moved into p, where
// it stands. The removal waits for the report from each place the folder
// went on from, and the last walk moves the files from their rows ahead of
// it. Left waiting at a place the folder had left, nothing released it: the
// files went up as new and the service kept the old folder beside them.
TEST_F(FileWatchMessageFilterTest, AFolderOnATripThroughPlacesItIsGoneFromKeepsItsRemovalForTheLastReport) {
  const juce::String old = Local("trip/Q"), between = Local("trip/P/Q"), renamed = Local("trip/P/R");
  const juce::String out = Local("trip/R"), last = Local("trip/p/R");
  SaveFolder(FolderRow(90, old, 10));
  SaveFile(FileRow(91, old + "/f.txt", 90, SyncHelper::GetFileMD5(Write("trip/p/R/f.txt", "one"))));
  m_filter->SetNamingReportHeld([&](const juce::String& path) { return path == between; });
  Deliver(MV, between, old);
  TranslateAll();
  m_filter->SetNamingReportHeld(nullptr);
  // The addition the move queued at its new place ran and found nothing.
  m_up.Forget();
  Deliver(RN, renamed, between);
  TranslateAll();
  Deliver(MV, out, renamed);
  TranslateAll();
  const std::vector<QueuedTask> waiting = m_up.Tasks();
  EXPECT_EQ(TaskAt(waiting, UP_OP_FOLDER_DELETE, old, old), waiting.end()) << testing::PrintToString(waiting);
  Deliver(MV, last, out);
  TranslateAll();
  const std::vector<QueuedTask> tasks = m_up.Tasks();
  const auto removal = TaskAt(tasks, UP_OP_FOLDER_DELETE, old, old);
  ASSERT_NE(removal, tasks.end()) << testing::PrintToString(tasks);
  EXPECT_LT(TaskAt(tasks, UP_OP_FILE_MOVE, last + "/f.txt", old + "/f.txt"), removal) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
}

// The same, every report of the trip handed over before the first is
// translated, so the watcher holds none of them: the report that takes the
// folder on from each place is queued here, and the removal waits for it as
// for one the watcher holds. Sent at once, it went up ahead of every walk and
// took the folder with its files off the service; the last walk found no
// rows, the files went up as new, and another device's move of them, failing
// on the service, sent them up anew too. So also on a trip back through the
// old place, with a file renamed on the way: its row is at home, where the
// folder came back to, and it moves from there under the name it had.
TEST_F(FileWatchMessageFilterTest, AFolderGoneOnByAReportQueuedAlreadyKeepsItsRemovalForIt) {
  juce::int64 id = 95;
  for (const bool throughHome : {false, true}) {
    SCOPED_TRACE(throughHome ? "through home" : "moved on");
    const std::string top = throughHome ? "home" : "queued";
    StartNextCase(top, id);
    const juce::String old = Local(top + "/Q"), between = Local(top + "/P/Q"), aside = Local(top + "/d/Q");
    const juce::String last = Local(top + "/p/Q");
    SaveFolder(FolderRow(id, old, 10));
    SaveFile(FileRow(id + 1, old + "/f.txt", id, SyncHelper::GetFileMD5(Write(top + "/p/Q/f.txt", "one"))));
    SaveFile(FileRow(id + 2, old + "/x", id, SyncHelper::GetFileMD5(Write(top + "/p/Q/notes.txt", "two"))));
    id += 3;
    Deliver(MV, between, old);
    if (throughHome) {
      // The way home and on is still held by the watcher when the rename
      // is translated.
      Deliver(MV, aside, between);
      Deliver(RN, aside + "/notes.txt", aside + "/x");
      m_filter->SetNamingReportHeld([&](const juce::String& path) { return path == aside || path == old; });
      TranslateAll();
      m_filter->SetNamingReportHeld(nullptr);
      Deliver(MV, old, aside);
      Deliver(MV, last, old);
    } else {
      Deliver(RN, between + "/notes.txt", between + "/x");
      Deliver(MV, last, between);
    }
    TranslateAll();
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    const auto removal = TaskAt(tasks, UP_OP_FOLDER_DELETE, old, old);
    ASSERT_NE(removal, tasks.end()) << testing::PrintToString(tasks);
    EXPECT_LT(TaskAt(tasks, UP_OP_FILE_MOVE, last + "/f.txt", old + "/f.txt"), removal)
        << testing::PrintToString(tasks);
    const auto move = TaskAt(tasks, UP_OP_FILE_MOVE, last + "/x", old + "/x");
    EXPECT_LT(move, removal) << testing::PrintToString(tasks);
    EXPECT_LT(move, TaskAt(tasks, UP_OP_FILE_RENAME, last + "/notes.txt", last + "/x"))
        << testing::PrintToString(tasks);
    for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
  }
}

// A folder moved into another, renamed by case there, and that other folder
// renamed, all before the move's walk: each walk finds the folder gone on.
// Whether the case rename is handed over with the move or after it, the old
// place's removal waits while the watcher holds the outer rename, and the
// files move from their rows ahead of it. Sent before that walk,
// the removal went up first and took the rows; the files went up as new at
// the final place beside the old folder, which another device had renamed.
TEST_F(FileWatchMessageFilterTest, AFolderGoneOnFromWhereARenameTookItKeepsItsRemovalForTheNextReport) {
  juce::int64 id = 80;
  // How many of the held reports are handed over before each translation.
  const std::vector<std::pair<std::string, std::vector<int>>> cases = {
      {"each alone", {0, 1, 1}}, {"case rename with the move", {1, 1}}};
  for (const auto& [name, batches] : cases) {
    SCOPED_TRACE(name);
    m_up.Forget();
    const std::string top = "t" + std::to_string(id);
    const juce::String old = Local(top + "/P/Q"), docs = Local(top + "/docs"), between = docs + "/Q";
    const juce::String renamed = docs + "/q", box = Folder(top + "/box"), last = box + "/q";
    SaveFolder(FolderRow(id, docs, 10));
    SaveFolder(FolderRow(id + 1, old, 10));
    SaveFile(FileRow(id + 2, old + "/f.txt", id + 1, SyncHelper::GetFileMD5(Write(top + "/box/q/f.txt", "one"))));
    id += 3;
    std::deque<WatcherEvent> held = {{C(renamed), C(between), RN}, {C(box), C(docs), RN}};
    m_filter->SetReportHeld([&](const juce::String& path) { return CWatcherCoalescer::AnyChangeOf(held, C(path)); });
    m_filter->SetNamingReportHeld(
        [&](const juce::String& path) { return CWatcherCoalescer::AnyChangeOf(held, C(path), PendingScope::kNamed); });
    Deliver(MV, between, old);
    for (const int count : batches) {
      for (int i = 0; i < count; ++i) {
        const WatcherEvent report = held.front();
        held.pop_front();
        Deliver(RN, Common::CString_to_String(report.path), Common::CString_to_String(report.otherPath));
      }
      TranslateAll();
      if (held.empty()) break;
      const std::vector<QueuedTask> waiting = m_up.Tasks();
      EXPECT_EQ(TaskAt(waiting, UP_OP_FOLDER_DELETE, old, old), waiting.end()) << testing::PrintToString(waiting);
    }
    m_filter->SetReportHeld(nullptr);
    m_filter->SetNamingReportHeld(nullptr);
    // (A removal queued ahead of the move as well gives way to the one
    // behind it in the up manager.)
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    const auto move = TaskAt(tasks, UP_OP_FILE_MOVE, last + "/f.txt", old + "/f.txt");
    ASSERT_NE(move, tasks.end()) << testing::PrintToString(tasks);
    EXPECT_NE(std::find_if(move, tasks.end(), [&](const QueuedTask& t) { return t.op == UP_OP_FOLDER_DELETE && t.path == old; }),
              tasks.end())
        << testing::PrintToString(tasks);
    for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
  }
}

// A folder moved up within a folder, that folder renamed and the folder moved
// out of it at once, the watcher holding the later reports when the first is
// translated: the old place's removal waits for them, and then goes behind
// the rename, which takes the old place along on the service, under the name
// the rename gives it (with its row's id). The up manager moves the changes
// queued into the folder (its files' moves, still to go up) to that name as
// well; named as before, the removal went up ahead of them, the service
// deleted the folder they were to go into, and the files went up anew at
// their last place, one of them beside where another party had moved it.
// So too with the folder renamed itself in place of its move out, both
// renames handed over before the first is translated: the rename above takes
// the removal to the place it gives the folder, and the folder's own rename,
// queued behind it, takes the folder on from there. Released by the rename
// above, the removal went up ahead of that rename's walk and took the rows;
// the file went up as new beside its old self, which the service kept.
TEST_F(FileWatchMessageFilterTest, AFolderCarriedOnByTheRenameAboveItIsRemovedUnderTheNameThatRenameGives) {
  juce::int64 id = 90;
  for (const bool renamedItself : {false, true}) {
    SCOPED_TRACE(renamedItself ? "then renamed itself, handed over together" : "then moved out, each alone");
    const std::string dir = "t" + std::to_string(id), lastName = dir + (renamedItself ? "/R/G" : "/D/F");
    const juce::String top = Local(dir + "/T"), renamed = Local(dir + "/R"), old = top + "/docs/F", between = top + "/F";
    const juce::String on = renamed + "/F", last = Folder(lastName), removed = renamed + "/docs/F";
    Folder(dir + "/R/docs");
    SaveFolder(FolderRow(id, top, 10));
    SaveFolder(FolderRow(id + 1, top + "/docs", id));
    SaveFolder(FolderRow(id + 2, old, id + 1));
    SaveFile(FileRow(id + 3, old + "/f.txt", id + 2, SyncHelper::GetFileMD5(Write(lastName + "/f.txt", "one"))));
    std::deque<WatcherEvent> held = {{C(renamed), C(top), RN}, {C(last), C(on), renamedItself ? RN : MV}};
    m_filter->SetReportHeld([&](const juce::String& path) { return CWatcherCoalescer::AnyChangeOf(held, C(path)); });
    m_filter->SetNamingReportHeld(
        [&](const juce::String& path) { return CWatcherCoalescer::AnyChangeOf(held, C(path), PendingScope::kNamed); });
    Deliver(MV, between, old);
    TranslateAll();
    const std::vector<QueuedTask> waiting = m_up.Tasks();
    EXPECT_EQ(TaskAt(waiting, UP_OP_FOLDER_DELETE, old, old), waiting.end()) << testing::PrintToString(waiting);
    while (!held.empty()) {
      const WatcherEvent report = held.front();
      held.pop_front();
      Deliver(report.type, Common::CString_to_String(report.path), Common::CString_to_String(report.otherPath));
      if (!renamedItself) TranslateAll();
    }
    m_filter->SetReportHeld(nullptr);
    m_filter->SetNamingReportHeld(nullptr);
    TranslateAll();
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    const auto rename = TaskAt(tasks, UP_OP_FOLDER_RENAME, renamed, top);
    const auto removal = TaskAt(tasks, UP_OP_FOLDER_DELETE, removed, removed);
    ASSERT_NE(removal, tasks.end()) << testing::PrintToString(tasks);
    EXPECT_LT(rename, removal) << testing::PrintToString(tasks);
    EXPECT_LT(TaskAt(tasks, UP_OP_FILE_MOVE, last + "/f.txt", removed + "/f.txt"), removal)
        << testing::PrintToString(tasks);
    EXPECT_EQ(removal->id, id + 2);
    for (const QueuedTask& t : tasks) {
      EXPECT_FALSE(t.op == UP_OP_FOLDER_DELETE && t.path == old) << testing::PrintToString(tasks);
      EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
    }
    m_up.Forget();
    id += 4;
  }
}

// The same, the folder renamed by case and back right after its move and the
// file renamed in it, none of it handed over when the walk runs, and each
// report then handed over and taken up in turn while the watcher still holds
// the later ones. Through the folder's own held reports every path in it
// counts as held; only those that name the file's names tell where it went.
// The row moves into the new folder under its name, and the rename takes it
// on. Sent up as new, the file stood twice once another device had moved the
// old folder elsewhere, taking the file along.
TEST_F(FileWatchMessageFilterTest, AFileRenamedInAFolderRenamedAwayAndBackRightAfterItsMoveIsMovedThenRenamed) {
  const juce::String old = Local("d/Q"), moved = Folder("d/d/Q"), away = Local("d/d/q");
  const juce::String renamed = Write("d/d/Q/c.txt", "one"), before = moved + "/b.txt";
  SaveFolder(FolderRow(41, old, 10));
  SaveFile(FileRow(42, old + "/b.txt", 41, SyncHelper::GetFileMD5(renamed)));
  std::deque<WatcherEvent> held = {{C(away), C(moved), RN}, {C(moved), C(away), RN}, {C(renamed), C(before), RN}};
  m_filter->SetReportHeld([&](const juce::String& path) { return CWatcherCoalescer::AnyChangeOf(held, C(path)); });
  m_filter->SetNamingReportHeld(
      [&](const juce::String& path) { return CWatcherCoalescer::AnyChangeOf(held, C(path), PendingScope::kNamed); });
  Deliver(MV, moved, old);
  TranslateAll();
  while (!held.empty()) {
    const WatcherEvent report = held.front();
    held.pop_front();
    Deliver(RN, Common::CString_to_String(report.path), Common::CString_to_String(report.otherPath));
    TranslateAll();
  }
  m_filter->SetReportHeld(nullptr);
  m_filter->SetNamingReportHeld(nullptr);
  const std::vector<QueuedTask> tasks = m_up.Tasks();
  const auto move = TaskAt(tasks, UP_OP_FILE_MOVE, before, old + "/b.txt");
  ASSERT_NE(move, tasks.end()) << testing::PrintToString(tasks);
  EXPECT_LT(move, TaskAt(tasks, UP_OP_FOLDER_DELETE, old, old)) << testing::PrintToString(tasks);
  EXPECT_NE(TaskAt(tasks, UP_OP_FILE_RENAME, renamed, before), tasks.end()) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
}

// A folder moved out of its parent and straight back, the watcher holding
// the way back when the way out is translated, then renamed by case and
// renamed again at home, all of it delivered before the way back is
// translated: those renames rewrite the way back to the last name, so its
// walk no longer ends where the folder left from. The folder never left its
// rows: the renames carry it from there. Taken for a new folder at the last
// name, with the home's held removal sent on, the service deleted the folder
// with its files while the device kept them (or held the folder twice).
// So too with the folder above home renamed last (translated ahead of the
// way back, it released the held removal), and with all of it delivered
// before the way out is translated (the way back, rewritten by that rename,
// was not known to name home).
TEST_F(FileWatchMessageFilterTest, AFolderTakenOutAndBackThenRenamedAtHomeIsRenamedNotMadeAnew) {
  juce::int64 id = 95;
  // Whether the folder above is renamed last, and whether the way out is
  // translated only once all of it is delivered.
  for (const auto& [aboveRenamed, together] : {std::pair{false, false}, {true, false}, {true, true}}) {
    SCOPED_TRACE(juce::String(aboveRenamed ? "the folder above renamed too" : "renamed at home") +
                 (together ? ", all delivered together" : ""));
    m_up.Forget();
    const std::string top = together ? "u" : aboveRenamed ? "t" : "b", lastTop = aboveRenamed ? top + "P" : top;
    const juce::String home = Local(top + "/R/burst"), away = Local(top + "/burst"), cased = Local(top + "/R/Burst");
    const juce::String mine = Local(top + "/R/mine"), last = Folder(lastTop + "/R/mine");
    const juce::String file = Write(lastTop + "/R/mine/f.txt", "one");
    SaveFolder(FolderRow(id + 2, Local(top), 10));
    SaveFolder(FolderRow(id + 3, Local(top + "/R"), id + 2));
    SaveFolder(FolderRow(id, home, id + 3));
    SaveFile(FileRow(id + 1, home + "/f.txt", id, SyncHelper::GetFileMD5(file)));
    std::deque<WatcherEvent> held = {{C(home), C(away), MV}, {C(cased), C(home), RN}, {C(mine), C(cased), RN}};
    if (aboveRenamed) held.push_back({C(Local(lastTop)), C(Local(top)), RN});
    m_filter->SetReportHeld([&](const juce::String& path) { return CWatcherCoalescer::AnyChangeOf(held, C(path)); });
    m_filter->SetNamingReportHeld(
        [&](const juce::String& path) { return CWatcherCoalescer::AnyChangeOf(held, C(path), PendingScope::kNamed); });
    Deliver(MV, away, home);
    if (!together) TranslateAll();
    while (!held.empty()) {
      const WatcherEvent report = held.front();
      held.pop_front();
      Deliver(report.type, Common::CString_to_String(report.path), Common::CString_to_String(report.otherPath));
    }
    m_filter->SetReportHeld(nullptr);
    m_filter->SetNamingReportHeld(nullptr);
    TranslateAll();
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    // (The up manager joins the two renames into one.)
    EXPECT_NE(std::find_if(tasks.begin(), tasks.end(),
                           [&](const QueuedTask& t) { return t.op == UP_OP_FOLDER_RENAME && t.srcPath.endsWith("/R/burst"); }),
              tasks.end())
        << testing::PrintToString(tasks);
    for (const QueuedTask& t : tasks) {
      EXPECT_FALSE(t.op == UP_OP_FILE_MOVE) << testing::PrintToString(tasks);
      EXPECT_FALSE(t.op == UP_OP_FOLDER_DELETE && (t.id == id || t.path.endsWith("/R/burst"))) << testing::PrintToString(tasks);
      EXPECT_FALSE(t.op == UP_OP_FOLDER_ADD && (t.path.endsWith("/R/Burst") || t.path.endsWith("/R/mine")))
          << testing::PrintToString(tasks);
      EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
    }
    id += 4;
  }
}

// A folder moved into another folder, a file in it deleted there, the folder
// moved straight back and renamed at home, the watcher holding the later
// reports when the way out is translated (all of them, or the rename
// alone). The removal names the file at the place between, where no row
// stands: it goes up from the file's row. Dropped there as a path of unknown
// kind while the trip held the removal of the place between, the device lost
// the file and the service kept it.
TEST_F(FileWatchMessageFilterTest, AFileDeletedInAFolderOnATripOutAndStraightBackGoesUp) {
  juce::int64 id = 130;
  for (const size_t deliveredFirst : {size_t{1}, size_t{3}}) {
    SCOPED_TRACE(deliveredFirst == 1 ? "the way out translated alone" : "the rename held alone");
    m_up.Forget();
    const std::string top = deliveredFirst == 1 ? "x" : "y";
    const juce::String home = Local(top + "/docs"), away = Local(top + "/my folder/docs"), last = Local(top + "/P");
    Folder(top + "/my folder");
    const juce::String kept = Write(top + "/P/burst/f3.txt", "kept");
    SaveFolder(FolderRow(id, Local(top), 10));
    SaveFolder(FolderRow(id + 1, Local(top + "/my folder"), id));
    SaveFolder(FolderRow(id + 2, home, id));
    SaveFolder(FolderRow(id + 3, home + "/burst", id + 2));
    SaveFile(FileRow(id + 4, home + "/burst/f3.txt", id + 3, SyncHelper::GetFileMD5(kept)));
    SaveFile(FileRow(id + 5, home + "/burst/f4.txt", id + 3, "0444"));
    DeliverHoldingAfter({{C(away), C(home), MV},
                         {C(away + "/burst/f4.txt"), CString(), D},
                         {C(home), C(away), MV},
                         {C(last), C(home), RN}},
                        deliveredFirst);
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    EXPECT_NE(std::find_if(tasks.begin(), tasks.end(),
                           [&](const QueuedTask& t) { return t.op == UP_OP_FILE_DELETE && t.id == id + 5; }),
              tasks.end())
        << testing::PrintToString(tasks);
    for (const QueuedTask& t : tasks) {
      EXPECT_FALSE(t.op == UP_OP_FOLDER_DELETE && t.id == id + 2) << testing::PrintToString(tasks);
      EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
    }
    id += 6;
  }
}

// A folder moved into another folder, a file in it renamed there, the folder
// moved straight back and renamed at home, the watcher holding the later
// reports when the way out is translated (all of them, or the way back and
// the rename); or translating the way back after them with the rename at home
// held, or not yet reported (made between the way back's look at home and its
// listing). The file's rename names a place the folder had left, and is kept
// for a later walk; the way back ends at home, whose held removal it drops,
// and the rename's walk finds the file under a name no row knows. It is
// renamed from its row: sent up as new (or passed over as a sibling's
// rename), it kept its old name on the service and the device lost the new.
TEST_F(FileWatchMessageFilterTest, AFileRenamedInAFolderOnATripOutAndStraightBackIsRenamedAtHome) {
  juce::int64 id = 180;
  struct Schedule {
    const char* name;
    std::vector<size_t> stages;  // see DeliverInStages
    bool homeRenameSeen;         // by the watcher before the last translation
  };
  const std::vector<Schedule> schedules = {
      {"the way out translated alone", {1}, true},
      {"the rename translated with the way out", {2}, true},
      {"the way back translated after them, the rename at home held", {2, 3}, true},
      {"the way back translated after them, the rename at home not reported yet", {2}, false}};
  for (const Schedule& schedule : schedules) {
    SCOPED_TRACE(schedule.name);
    m_up.Forget();
    const std::string top = "t" + std::to_string(id);
    const juce::String home = Local(top + "/docs"), away = Local(top + "/p/docs"), last = Local(top + "/d");
    Folder(top + "/p");
    const juce::String renamed = Write(top + "/d/b.txt", "party"), kept = Write(top + "/d/kept.txt", "kept");
    SaveFolder(FolderRow(id, Local(top), 10));
    SaveFolder(FolderRow(id + 1, Local(top + "/p"), id));
    SaveFolder(FolderRow(id + 2, home, id));
    SaveFile(FileRow(id + 3, home + "/notes.txt", id + 2, SyncHelper::GetFileMD5(renamed)));
    SaveFile(FileRow(id + 4, home + "/kept.txt", id + 2, SyncHelper::GetFileMD5(kept)));
    std::deque<WatcherEvent> reports = {{C(away), C(home), MV},
                                        {C(away + "/b.txt"), C(away + "/notes.txt"), RN},
                                        {C(home), C(away), MV},
                                        {C(last), C(home), RN}};
    if (!schedule.homeRenameSeen) reports.pop_back();
    DeliverInStages(reports, schedule.stages);
    if (!schedule.homeRenameSeen) {
      Deliver(RN, last, home);
      TranslateAll();
    }
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    const auto rename = TaskAt(tasks, UP_OP_FILE_RENAME, renamed, last + "/notes.txt");
    ASSERT_NE(rename, tasks.end()) << testing::PrintToString(tasks);
    EXPECT_LT(TaskAt(tasks, UP_OP_FOLDER_RENAME, last, home), rename) << testing::PrintToString(tasks);
    for (const QueuedTask& t : tasks) {
      EXPECT_FALSE(t.op == UP_OP_FOLDER_DELETE && t.id == id + 2) << testing::PrintToString(tasks);
      EXPECT_FALSE(t.op == UP_OP_FILE_MOVE || t.op == UP_OP_FILE_ADD) << testing::PrintToString(tasks);
    }
    id += 5;
  }
}

// A folder moved into another folder, a file in it renamed there, the folder
// moved straight back (and renamed at home, the file removed and the folder
// renamed by case after) and the file removed, read in stages; or with the
// file still standing when the way back is walked, removed after. The
// removal names the file by its new name, which no row
// knows: the rename is only kept for a walk, and no walk found the file. The
// removal goes up from the file's row. Dropped as a path of unknown kind, the
// service kept the file the device no longer had.
TEST_F(FileWatchMessageFilterTest, AFileRenamedInAFolderOnATripOutAndRemovedBackHomeGoesUp) {
  juce::int64 id = 7300;
  struct Schedule {
    const char* name;
    std::vector<size_t> stages;  // see DeliverInStages
    bool renamedAtHome;
    bool standsAtWalk;  // removed only after the way back was read
  };
  const std::vector<Schedule> schedules = {
      {"the way out translated alone", {1}, false, false},
      {"the rename translated with the way out", {2}, false, false},
      {"the way back translated after them", {2, 3}, false, false},
      {"the way out alone, then the way back", {1, 3}, false, false},
      {"all of it together", {4}, false, false},
      {"renamed at home, the way out translated alone", {1}, true, false},
      {"renamed at home, the way back translated after the rename", {2, 3}, true, false},
      {"the way out alone, removed after the way back's walk", {1}, false, true},
      {"the way back after the rename, removed after its walk", {2, 3}, false, true}};
  for (const Schedule& schedule : schedules) {
    SCOPED_TRACE(schedule.name);
    m_up.Forget();
    const std::string top = "g" + std::to_string(id), at = top + (schedule.renamedAtHome ? "/D" : "/Q");
    const juce::String home = Local(top + "/Q"), away = Local(top + "/R/Q"), last = Local(at);
    const juce::String named = schedule.renamedAtHome ? Local(top + "/d") : last;
    Folder(top + "/R");
    const juce::String kept = Write(at + "/kept.txt", "kept");
    SaveFolder(FolderRow(id, Local(top), 10));
    SaveFolder(FolderRow(id + 1, Local(top + "/R"), id));
    SaveFolder(FolderRow(id + 2, home, id));
    SaveFile(FileRow(id + 3, home + "/报告.docx", id + 2, "0333"));
    SaveFile(FileRow(id + 4, home + "/kept.txt", id + 2, SyncHelper::GetFileMD5(kept)));
    std::deque<WatcherEvent> reports = {{C(away), C(home), MV},
                                        {C(away + "/a.txt"), C(away + "/报告.docx"), RN},
                                        {C(home), C(away), MV}};
    if (schedule.renamedAtHome) reports.push_back({C(named), C(home), RN});
    if (schedule.standsAtWalk) {
      const juce::String renamed = Write(at + "/a.txt", "renamed");
      DeliverInStages(reports, schedule.stages);
      ASSERT_TRUE(juce::File(renamed).deleteFile());
      Deliver(D, renamed);
      TranslateAll();
    } else {
      reports.push_back({C(named + "/a.txt"), CString(), D});
      if (schedule.renamedAtHome) reports.push_back({C(last), C(named), RN});
      DeliverInStages(reports, schedule.stages);
    }
    // The row goes: removed itself (named in its folder as the removal names
    // it), or renamed to the new name first (the walk found the file there)
    // and removed under it.
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    const juce::String row = named + "/报告.docx", renamed = last + "/a.txt";
    const auto rename = TaskAt(tasks, UP_OP_FILE_RENAME, renamed, home + "/报告.docx");
    const bool removed =
        std::any_of(tasks.begin(), tasks.end(),
                    [&](const QueuedTask& t) { return t.op == UP_OP_FILE_DELETE && t.path == row; }) ||
        (rename != tasks.end() && std::find_if(rename, tasks.end(), [&](const QueuedTask& t) {
                                    return t.op == UP_OP_FILE_DELETE && t.path == renamed;
                                  }) != tasks.end());
    EXPECT_TRUE(removed) << testing::PrintToString(tasks);
    for (const QueuedTask& t : tasks) {
      EXPECT_FALSE(t.op == UP_OP_FOLDER_DELETE && t.id == id + 2) << testing::PrintToString(tasks);
      EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
    }
    id += 5;
  }
}

// A folder moved into another folder, renamed there by case and back, a file
// in it renamed, and the folder moved straight back home, read in stages, the
// watcher holding the rest: the way out alone or with the first rename, or
// the rename back read while the watcher still holds the way back. The folder
// never left home: the file's rename goes up from its row. Sent as a new tree
// at home behind home's removal, the removal took the folder off the service
// (with what another device moved into it), and the files went up anew. The
// rename back, read alone, released home's removal at once.
TEST_F(FileWatchMessageFilterTest, AFolderRenamedAndBackOnATripOutAndStraightBackNeverLeftHome) {
  juce::int64 id = 700;
  const std::vector<std::vector<size_t>> schedules = {{1}, {2}, {3}, {4}, {1, 3}, {2, 3}, {1, 2, 3, 4}};
  for (const std::vector<size_t>& stages : schedules) {
    SCOPED_TRACE(testing::PrintToString(stages));
    m_up.Forget();
    const std::string top = "r" + std::to_string(id);
    const juce::String home = Local(top + "/burst"), away = Local(top + "/R/burst"), cased = Local(top + "/R/Burst");
    Folder(top + "/R");
    const juce::String renamed = Write(top + "/burst/a.txt", "renamed"), kept = Write(top + "/burst/kept.txt", "kept");
    SaveFolder(FolderRow(id, Local(top), 10));
    SaveFolder(FolderRow(id + 1, Local(top + "/R"), id));
    SaveFolder(FolderRow(id + 2, home, id));
    SaveFile(FileRow(id + 3, home + "/f14.txt", id + 2, SyncHelper::GetFileMD5(renamed)));
    SaveFile(FileRow(id + 4, home + "/kept.txt", id + 2, SyncHelper::GetFileMD5(kept)));
    DeliverInStages({{C(away), C(home), MV},
                     {C(cased), C(away), RN},
                     {C(away), C(cased), RN},
                     {C(away + "/a.txt"), C(away + "/f14.txt"), RN},
                     {C(home), C(away), MV}},
                    stages);
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    EXPECT_NE(TaskAt(tasks, UP_OP_FILE_RENAME, renamed, home + "/f14.txt"), tasks.end()) << testing::PrintToString(tasks);
    for (const QueuedTask& t : tasks) {
      EXPECT_FALSE(t.op == UP_OP_FOLDER_DELETE && t.path == home) << testing::PrintToString(tasks);
      EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
    }
    id += 10;
  }
}

// A folder moved into another folder, a file in it renamed there, the folder
// moved straight back, renamed at home and (in one case) moved on, each report
// translated before the watcher hands over the next. Both hops find the
// folder gone on and hold their removals; the file's rename names the place
// between and is kept for a later walk. The way back lands at home and
// forgets the hop out, and the rename comes home with the folder: the walk of
// the rename (or of the move on) renames the file from its row, which the
// rows still know under the folder's name before its queued rename. Left at
// the place between, it was found by no walk: the file went up as new (or
// was passed over as a sibling's rename), and its row stood on in the old
// folder on the service.
TEST_F(FileWatchMessageFilterTest, AFileRenamedInAFolderOnATripOutAndBackEachHopHeldIsRenamedFromItsRow) {
  juce::int64 id = 300;
  for (const bool movedOn : {false, true}) {
    SCOPED_TRACE(movedOn ? "renamed at home and moved on" : "renamed at home");
    m_up.Forget();
    const std::string top = movedOn ? "m" : "h";
    const juce::String home = Local(top + "/b"), away = Local(top + "/d/b"), renamed = Local(top + "/docs");
    const juce::String last = movedOn ? Local(top + "/d/docs") : renamed;
    const std::string at = movedOn ? top + "/d/docs" : top + "/docs";
    const juce::String file = Write(at + "/c/new.txt", "party"), kept = Write(at + "/kept.txt", "kept");
    SaveFolder(FolderRow(id, Local(top), 10));
    SaveFolder(FolderRow(id + 1, Local(top + "/d"), id));
    SaveFolder(FolderRow(id + 2, home, id));
    SaveFolder(FolderRow(id + 3, home + "/c", id + 2));
    SaveFile(FileRow(id + 4, home + "/c/inner.txt", id + 3, SyncHelper::GetFileMD5(file)));
    SaveFile(FileRow(id + 5, home + "/kept.txt", id + 2, SyncHelper::GetFileMD5(kept)));
    std::deque<WatcherEvent> held = {{C(away), C(home), MV},
                                     {C(away + "/c/new.txt"), C(away + "/c/inner.txt"), RN},
                                     {C(home), C(away), MV},
                                     {C(renamed), C(home), RN}};
    if (movedOn) held.push_back({C(last), C(renamed), MV});
    m_filter->SetReportHeld([&](const juce::String& path) { return CWatcherCoalescer::AnyChangeOf(held, C(path)); });
    m_filter->SetNamingReportHeld(
        [&](const juce::String& path) { return CWatcherCoalescer::AnyChangeOf(held, C(path), PendingScope::kNamed); });
    while (!held.empty()) {
      const WatcherEvent report = held.front();
      held.pop_front();
      Deliver(report.type, Common::CString_to_String(report.path), Common::CString_to_String(report.otherPath));
      TranslateAll();
    }
    m_filter->SetReportHeld(nullptr);
    m_filter->SetNamingReportHeld(nullptr);
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    const juce::String before = last + "/c/inner.txt";
    const auto rename = TaskAt(tasks, UP_OP_FILE_RENAME, file, movedOn ? before : renamed + "/c/inner.txt");
    ASSERT_NE(rename, tasks.end()) << testing::PrintToString(tasks);
    if (movedOn) {
      const auto move = TaskAt(tasks, UP_OP_FILE_MOVE, before, renamed + "/c/inner.txt");
      EXPECT_LT(move, rename) << testing::PrintToString(tasks);
      const auto removal = TaskAt(tasks, UP_OP_FOLDER_DELETE, renamed, renamed);
      ASSERT_NE(removal, tasks.end()) << testing::PrintToString(tasks);
      EXPECT_LT(rename, removal) << testing::PrintToString(tasks);
    }
    for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
    id += 6;
  }
}

// A folder moved into a new folder, straight back and in again, then the new
// folder renamed to the folder's name and the folder in it renamed: all read
// together, or the way out and back handed over before the rest is read, or
// the trip reported as one move and handed over with the new folder's rename
// while the watcher still holds the inner one. The folder goes up once: its
// new place made, its file moved from its row, its old place removed.
// The first move's target, followed through the renames to where the folder
// ended, was not seen as a trip: the folder went up as moved there, the way
// back as a move from the place passed, whose removal went up, and the move
// in again once more; the service lost the folder's file to the extra
// removals while another device's move of it stood. Handed over first, the
// way back was listed at home, where the renamed new folder stood by then:
// its folder and the file in it went up as new beside the old folder's. The
// one move's walk found the folder gone on from where the new folder's rename
// took it, and the old place's removal went up at once with the rows.
TEST_F(FileWatchMessageFilterTest, AFolderTakenInAndOutAndUnderANewFolderTakingItsNameMovesOnce) {
  struct Schedule {
    const char* name;
    bool tripAsOneMove;
    size_t handedOverFirst;  // see DeliverHoldingAfter
  };
  const std::vector<Schedule> schedules = {{"all together", false, 6},
                                           {"out and back handed over first", false, 3},
                                           {"one move, the inner rename held", true, 3}};
  juce::int64 id = 230;
  for (const Schedule& schedule : schedules) {
    SCOPED_TRACE(schedule.name);
    const std::string top = "t" + std::to_string(id);
    StartNextCase(top, id);
    const juce::String home = Local(top + "/F"), away = Local(top + "/docs/F"), docs = Local(top + "/docs");
    const juce::String kept = Write(top + "/F/R/report.docx", "kept");
    SaveFolder(FolderRow(id, Local(top), 10));
    SaveFolder(FolderRow(id + 1, home, id));
    SaveFile(FileRow(id + 2, home + "/report.docx", id + 1, SyncHelper::GetFileMD5(kept)));
    std::deque<WatcherEvent> reports = {{C(docs), CString(), A}, {C(away), C(home), MV}};
    if (!schedule.tripAsOneMove) reports.insert(reports.end(), {{C(home), C(away), MV}, {C(away), C(home), MV}});
    reports.insert(reports.end(), {{C(home), C(docs), RN}, {C(home + "/R"), C(home + "/F"), RN}});
    DeliverHoldingAfter(reports, schedule.handedOverFirst);
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    const auto count = [&](int op) {
      return std::count_if(tasks.begin(), tasks.end(), [op](const QueuedTask& t) { return t.op == op; });
    };
    EXPECT_EQ(count(UP_OP_FOLDER_DELETE), 1) << testing::PrintToString(tasks);
    EXPECT_EQ(count(UP_OP_FILE_MOVE), 1) << testing::PrintToString(tasks);
    // The file leaves its old folder before that folder's removal goes up.
    const auto move = TaskAt(tasks, UP_OP_FILE_MOVE, away + "/report.docx", home + "/report.docx");
    ASSERT_NE(move, tasks.end()) << testing::PrintToString(tasks);
    EXPECT_LT(move, TaskAt(tasks, UP_OP_FOLDER_DELETE, home, home)) << testing::PrintToString(tasks);
    EXPECT_TRUE(TaskAt(tasks, UP_OP_FOLDER_ADD, home + "/R", home + "/R") == tasks.end())
        << testing::PrintToString(tasks);
    id += 3;
  }
}

// A folder renamed, moved into a new folder, and a folder in it moved out
// right after, all read together: the rename is not up yet when the move's
// walk runs, so the rows know the folders under the name before it. The
// folder that left moves its files from their rows, and the old place's
// removal waits behind them. Sent at once, the removal found the rows under
// the old name gone unnoticed, the files went up as new, and the service
// kept the folder that left in the old place as well.
TEST_F(FileWatchMessageFilterTest, AFolderMovedOutOfAFolderRenamedAndMovedJustBeforeMovesItsFiles) {
  const juce::String old = Local("d"), renamed = Local("e"), moved = Folder("box/e"), out = Folder("box/P");
  const juce::String stays = Write("box/e/a.txt", "stays"), left = Write("box/P/f.txt", "left");
  SaveFolder(FolderRow(190, old, 10));
  SaveFolder(FolderRow(191, old + "/P", 190));
  SaveFile(FileRow(192, old + "/a.txt", 190, SyncHelper::GetFileMD5(stays)));
  SaveFile(FileRow(193, old + "/P/f.txt", 191, SyncHelper::GetFileMD5(left)));
  Deliver(RN, renamed, old);
  Deliver(A, Local("box"));
  Deliver(MV, moved, renamed);
  Deliver(MV, out, moved + "/P");
  TranslateAll();
  const std::vector<QueuedTask> tasks = m_up.Tasks();
  const auto move = TaskAt(tasks, UP_OP_FILE_MOVE, left, renamed + "/P/f.txt");
  ASSERT_NE(move, tasks.end()) << testing::PrintToString(tasks);
  EXPECT_LT(move, TaskAt(tasks, UP_OP_FOLDER_DELETE, renamed, renamed)) << testing::PrintToString(tasks);
  EXPECT_NE(TaskAt(tasks, UP_OP_FILE_MOVE, stays, renamed + "/a.txt"), tasks.end()) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
}

// A file renamed in a folder, the folder moved and the file renamed again,
// all read together, the first rename not up yet when the move's walk runs;
// the last rename reported before the walk, or only after it (the watcher
// still holding it). The file moves on from the name the first rename gives
// it, ahead of the old folder's removal, and the last rename takes it on.
// Sent up as new, it would stand beside the service's own wherever the
// service has the folder at the new place already.
TEST_F(FileWatchMessageFilterTest, AFileRenamedBeforeAndAfterItsFolderMovedIsRenamedMovedAndRenamed) {
  juce::int64 id = 60;
  for (const bool lastReportHeld : {false, true}) {
    SCOPED_TRACE(lastReportHeld ? "the last rename reported after the walk" : "all reported before the walk");
    m_up.Forget();
    const std::string top = lastReportHeld ? "held" : "reported";
    const juce::String old = Local(top + "/x/deep"), moved = Folder(top + "/deep");
    const juce::String last = Write(top + "/deep/d.txt", "one"), between = moved + "/c.txt";
    SaveFolder(FolderRow(id, old, 10));
    SaveFile(FileRow(id + 1, old + "/b.txt", id, SyncHelper::GetFileMD5(last)));
    Deliver(RN, old + "/c.txt", old + "/b.txt");
    Deliver(MV, moved, old);
    if (lastReportHeld) {
      m_filter->SetReportHeld([&](const juce::String& path) { return path == last || path == between; });
      TranslateAll();
      m_filter->SetReportHeld(nullptr);
    }
    Deliver(RN, last, between);
    TranslateAll();
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    const auto at = [&](int op, const juce::String& path, const juce::String& src) {
    return TaskAt(tasks, op, path, src);
  };
    const auto firstRename = at(UP_OP_FILE_RENAME, old + "/c.txt", old + "/b.txt");
    const auto move = at(UP_OP_FILE_MOVE, between, old + "/c.txt");
    ASSERT_NE(firstRename, tasks.end()) << testing::PrintToString(tasks);
    ASSERT_NE(move, tasks.end()) << testing::PrintToString(tasks);
    EXPECT_LT(firstRename, move);
    EXPECT_LT(move, at(UP_OP_FOLDER_DELETE, old, old)) << testing::PrintToString(tasks);
    EXPECT_NE(at(UP_OP_FILE_RENAME, last, between), tasks.end()) << testing::PrintToString(tasks);
    for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
    id += 10;
  }
}

// A folder moved into another folder that is renamed right after, the move
// translated before the rename is reported: the move's listing finds nothing
// at its new place, and the rename's walk finds the tree under the renamed
// folder. Its files still move from their rows' places: sent up as new, they
// would stand twice, beside their old selves the service keeps in the old
// folder when another device changed them meanwhile.
TEST_F(FileWatchMessageFilterTest, AFolderMovedIntoAFolderRenamedRightAfterMovesItsFiles) {
  const juce::String renamed = Folder("q/R"), file = Write("q/R/docs/note.txt", "party");
  const juce::String old = Local("docs"), parent = Local("q/P");
  SaveFolder(FolderRow(60, parent, 10));
  SaveFolder(FolderRow(61, old, 10));
  const juce::String oldFile = old + "/" + juce::File(file).getFileName();
  SaveFile(FileRow(62, oldFile, 61, SyncHelper::GetFileMD5(file)));
  Deliver(MV, parent + "/docs", old);
  TranslateAll();
  Deliver(RN, renamed, parent);
  TranslateAll();
  const std::vector<QueuedTask> tasks = DistinctTasks();
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.op == UP_OP_FILE_MOVE && t.path == file && t.srcPath == oldFile;
  })) << testing::PrintToString(tasks);
  // The old folder's removal goes again, behind the move out of it.
  EXPECT_EQ(m_up.Tasks().back(), (QueuedTask{UP_OP_FOLDER_DELETE, old, old, "", 0, 61, 61}))
      << testing::PrintToString(m_up.Tasks());
  for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
}

// A folder moved to another parent and moved on again right after, the first
// move translated when the folder had left its new place already: that
// listing found nothing, and the second move's listing finds rows at neither
// of its places. The files still move from their rows' places, and the old
// folder's removal goes again behind the moves: sent up as new, they would
// stand twice wherever the service keeps the old folder (renamed elsewhere,
// or holding a file changed elsewhere meanwhile).
TEST_F(FileWatchMessageFilterTest, AFolderMovedTwiceInARowMovesItsFilesFromTheirRows) {
  const juce::String last = Folder("x/docs"), file = Write("x/docs/note.txt", "party");
  const juce::String old = Local("docs"), between = Local("p/docs");
  Folder("p");
  SaveFolder(FolderRow(61, old, 10));
  SaveFile(FileRow(62, old + "/note.txt", 61, SyncHelper::GetFileMD5(file)));
  Deliver(MV, between, old);
  TranslateAll();
  Deliver(MV, last, between);
  TranslateAll();
  const std::vector<QueuedTask> tasks = m_up.Tasks();
  const auto move = std::find_if(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.op == UP_OP_FILE_MOVE && t.path == file && t.srcPath == old + "/note.txt";
  });
  ASSERT_NE(move, tasks.end()) << testing::PrintToString(tasks);
  EXPECT_NE(std::find(move, tasks.end(), QueuedTask{UP_OP_FOLDER_DELETE, old, old, "", 0, 61, 61}), tasks.end())
      << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
}

// A folder moved twice in a row, a file in it renamed at the place between,
// all reported before any is translated: the first move's listing finds the
// folder gone on, and the rename finds its new name gone with it. The last
// move's walk finds the file under a name no row knows: it moves from its
// row under the name it had, ahead of the old folder's removal, and is
// renamed there. Sent up as new, it stood twice wherever the service kept
// the old folder (another device's move of it). Renamed twice there, it
// takes the last name.
TEST_F(FileWatchMessageFilterTest, AFileRenamedInAFolderBetweenTwoMovesIsMovedThenRenamed) {
  for (const std::vector<const char*>& names : {std::vector<const char*>{"f1.txt", "b.txt"},
                                               std::vector<const char*>{"f1.txt", "b.txt", "c.txt"}}) {
    SCOPED_TRACE(names.size() - 1);
    const juce::String last = Folder("x/docs"), file = Write(std::string("x/docs/") + names.back(), "party");
    const juce::String kept = Write("x/docs/kept.txt", "kept");
    const juce::String old = Local("docs"), between = Local("p/docs");
    Folder("p");
    SaveFolder(FolderRow(61, old, 10));
    SaveFile(FileRow(62, old + "/" + names.front(), 61, SyncHelper::GetFileMD5(file)));
    SaveFile(FileRow(63, old + "/kept.txt", 61, SyncHelper::GetFileMD5(kept)));
    Deliver(MV, between, old);
    for (size_t i = 1; i < names.size(); ++i)
      Deliver(RN, between + "/" + names[i], between + "/" + names[i - 1]);
    Deliver(MV, last, between);
    TranslateAll();
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    const juce::String before = last + "/" + names.front();
    const auto move = TaskAt(tasks, UP_OP_FILE_MOVE, before, old + "/" + names.front());
    ASSERT_NE(move, tasks.end()) << testing::PrintToString(tasks);
    const auto rename = TaskAt(tasks, UP_OP_FILE_RENAME, file, before);
    ASSERT_NE(rename, tasks.end()) << testing::PrintToString(tasks);
    EXPECT_LT(move, rename) << testing::PrintToString(tasks);
    EXPECT_NE(std::find_if(move, tasks.end(),
                           [&](const QueuedTask& t) { return t.op == UP_OP_FOLDER_DELETE && t.path == old; }),
              tasks.end())
        << testing::PrintToString(tasks);
    EXPECT_NE(TaskAt(tasks, UP_OP_FILE_MOVE, kept, old + "/kept.txt"), tasks.end()) << testing::PrintToString(tasks);
    for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
    StartNextCase("x", 61);
  }
}

// A folder moved into another folder, a file in it renamed there, the
// folder renamed by case and moved on twice, before the reports are
// translated (the first move's may be, its listing finding the folder gone
// on): the rename names the folder's place before the case rename
// (translated at once) or after it (held behind it), a place the folder
// left by a later move. The last move's walk finds the file under a
// name no row knows: it moves from its row under the name it had and is
// renamed there. Sent up as new, it stood twice once another device had
// moved the old folder on the service meanwhile. The old place's removal,
// held by the first move's translation (the move first), waits on through
// the case rename while the moves after it are still to come: sent with the
// rename, it went up ahead of the walk's moves, and the service kept the
// folder (moved by another device) with every file, which came back there
// while the walk sent them up again. So it does when each move is translated
// before the next one's report came (the watcher holding it): the removal,
// held on at the place each move left, still leads the walk to the rows.
TEST_F(FileWatchMessageFilterTest, AFileRenamedInAFolderMovedOnAfterACaseRenameIsMovedThenRenamed) {
  enum Order { kTogether, kRenameFirst, kMoveFirst, kEachMoveAhead };
  const char* const names[] = {"all translated together", "the rename first", "the move first",
                               "each move before the next report"};
  for (const Order order : {kTogether, kRenameFirst, kMoveFirst, kEachMoveAhead}) {
    SCOPED_TRACE(names[order]);
    const juce::String file = Write("x/D/Report.txt", "party"), kept = Write("x/D/kept.txt", "kept");
    const juce::String old = Local("docs"), q = Local("q");
    Folder("q");
    SaveFolder(FolderRow(61, old, 10));
    SaveFile(FileRow(62, old + "/f1.txt", 61, SyncHelper::GetFileMD5(file)));
    SaveFile(FileRow(63, old + "/kept.txt", 61, SyncHelper::GetFileMD5(kept)));
    // The first move translated while the watcher held the report that
    // names its new place: its listing finds the folder gone on.
    const bool moveFirst = order == kMoveFirst || order == kEachMoveAhead;
    if (moveFirst) m_filter->SetNamingReportHeld([&](const juce::String& path) { return path == q + "/d"; });
    Deliver(MV, q + "/d", old);
    if (moveFirst) TranslateAll();
    m_filter->SetNamingReportHeld(nullptr);
    Deliver(RN, q + "/d/Report.txt", q + "/d/f1.txt");
    if (order == kRenameFirst) TranslateAll();
    Deliver(RN, q + "/D", q + "/d");
    if (order == kEachMoveAhead) {
      m_filter->SetNamingReportHeld([&](const juce::String& path) { return path == q + "/D"; });
      TranslateAll();
      m_filter->SetNamingReportHeld([&](const juce::String& path) { return path == Local("D"); });
    }
    Deliver(MV, Local("D"), q + "/D");
    if (order == kEachMoveAhead) TranslateAll();
    m_filter->SetNamingReportHeld(nullptr);
    Deliver(MV, Local("x/D"), Local("D"));
    TranslateAll();
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    const juce::String before = Local("x/D/f1.txt");
    const auto move = TaskAt(tasks, UP_OP_FILE_MOVE, before, old + "/f1.txt");
    ASSERT_NE(move, tasks.end()) << testing::PrintToString(tasks);
    const auto rename = TaskAt(tasks, UP_OP_FILE_RENAME, file, before);
    ASSERT_NE(rename, tasks.end()) << testing::PrintToString(tasks);
    EXPECT_LT(move, rename) << testing::PrintToString(tasks);
    const auto keptMove = TaskAt(tasks, UP_OP_FILE_MOVE, kept, old + "/kept.txt");
    EXPECT_NE(keptMove, tasks.end()) << testing::PrintToString(tasks);
    if (moveFirst) {
      const auto removal = TaskAt(tasks, UP_OP_FOLDER_DELETE, old, old);
      EXPECT_LT(move, removal) << testing::PrintToString(tasks);
      EXPECT_LT(keptMove, removal) << testing::PrintToString(tasks);
    }
    for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
    StartNextCase("x", 61);
  }
}

// A file moved out of a folder the user had just moved (straight on, or on a
// trip through another folder), before that move's listing: the listing
// misses it, and its own move names a source no row knows. It moves from its
// row's place, ahead of the old folder's removal: sent up as new, it stood
// twice once another device had moved the file on the service meanwhile.
TEST_F(FileWatchMessageFilterTest, AFileMovedOutOfAFolderJustMovedMovesFromItsRow) {
  struct Case {
    const char* name;
    std::vector<const char*> trip;  // the folder's places after "docs", the last where it stands
  };
  for (const Case& c : {Case{"straight", {"x/docs"}}, Case{"on a trip", {"p/docs", "x/docs"}}}) {
    SCOPED_TRACE(c.name);
    Folder("p");
    const juce::String kept = Write("x/docs/kept.txt", "kept"), out = Write("x/note.txt", "note");
    const juce::String old = Local("docs");
    SaveFolder(FolderRow(61, old, 10));
    SaveFile(FileRow(62, old + "/note.txt", 61, SyncHelper::GetFileMD5(out)));
    SaveFile(FileRow(63, old + "/kept.txt", 61, SyncHelper::GetFileMD5(kept)));
    juce::String from = old;
    for (const char* place : c.trip) {
      Deliver(MV, Local(place), from);
      from = Local(place);
    }
    Deliver(MV, out, from + "/note.txt");
    TranslateAll();
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    const auto move = TaskAt(tasks, UP_OP_FILE_MOVE, out, old + "/note.txt");
    ASSERT_NE(move, tasks.end()) << testing::PrintToString(tasks);
    EXPECT_NE(std::find_if(move, tasks.end(),
                           [&](const QueuedTask& t) { return t.op == UP_OP_FOLDER_DELETE && t.path == old; }),
              tasks.end())
        << testing::PrintToString(tasks);
    for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
    StartNextCase("x", 61);
  }
}

// The user renamed a file in a folder, made a new file under the old name
// and moved the folder (straight on, or on a trip through another folder),
// all before the reports came through: the walk finds the new file at the
// name the row still holds, its rename queued. The renamed file moves as the
// row's item, and the new file goes up as new. Taken for the row's item moved
// as well, it took that item over on the service, and the renamed file stood
// on this device alone.
TEST_F(FileWatchMessageFilterTest, ANewFileAtTheNameARenameLeftInAMovedFolderIsNew) {
  struct Case {
    const char* name;
    std::vector<const char*> trip;  // the folder's places after "q/R", the last where it stands
  };
  for (const Case& c : {Case{"straight", {"d/R"}}, Case{"on a trip", {"box/R", "d/R"}}}) {
    SCOPED_TRACE(c.name);
    const juce::String old = Local("q/R"), renamed = Write("d/R/a.txt", "the item"), fresh = Write("d/R/f.txt", "new");
    Folder("q");
    Folder("box");
    SaveFolder(FolderRow(60, Local("q"), 10));
    SaveFolder(FolderRow(61, old, 60));
    SaveFile(FileRow(63, old + "/f.txt", 61, SyncHelper::GetFileMD5(renamed)));
    Deliver(RN, old + "/a.txt", old + "/f.txt");
    juce::String from = old;
    for (const char* place : c.trip) {
      Deliver(MV, Local(place), from);
      Deliver(A, Local(place) + "/f.txt");
      from = Local(place);
    }
    TranslateAll();
    const std::vector<QueuedTask> tasks = DistinctTasks();
    EXPECT_NE(TaskAt(tasks, UP_OP_FILE_MOVE, renamed, old + "/a.txt"), tasks.end()) << testing::PrintToString(tasks);
    EXPECT_EQ(TaskAt(tasks, UP_OP_FILE_MOVE, fresh, old + "/f.txt"), tasks.end()) << testing::PrintToString(tasks);
    EXPECT_NE(TaskAt(tasks, UP_OP_FILE_ADD, fresh, fresh), tasks.end()) << testing::PrintToString(tasks);
    StartNextCase("d", 61);
  }
}

// A folder moved into another folder, renamed there by case and carried on
// by its new parent's rename, then moved on again, the first move translated
// when the folder had left its new place already: that listing found
// nothing, and the last move's listing finds the folder under names that
// came after it. The files still move from their rows' places: sent up as
// new, with the old folder's removal, they would stand twice once another
// device renamed that folder meanwhile.
TEST_F(FileWatchMessageFilterTest, AFolderMovedRenamedWithItsParentAndMovedOnMovesItsFiles) {
  for (const bool renamesReportedLate : {true, false}) {
    SCOPED_TRACE(renamesReportedLate ? "renames reported after the first move was translated" : "reported at once");
    m_up.Forget();
    const juce::String tag(renamesReportedLate ? "1" : "2");
    const juce::String old = Local(("F" + tag).toStdString()), parent = Local(("N" + tag).toStdString());
    const juce::String renamed = Folder(("M" + tag).toStdString()), last = Folder(("O" + tag + "/f").toStdString());
    const juce::String file = Write(("O" + tag + "/f/a.txt").toStdString(), "travelled");
    const juce::int64 id = renamesReportedLate ? 60 : 70;
    SaveFolder(FolderRow(id, parent, 10));
    SaveFolder(FolderRow(id + 1, old, 10));
    SaveFile(FileRow(id + 2, old + "/a.txt", id + 1, SyncHelper::GetFileMD5(file)));
    Deliver(MV, parent + "/F", old);
    if (renamesReportedLate) TranslateAll();
    Deliver(RN, parent + "/f", parent + "/F");
    Deliver(RN, renamed, parent);
    Deliver(MV, last, renamed + "/f");
    TranslateAll();
    const std::vector<QueuedTask> tasks = DistinctTasks();
    EXPECT_NE(TaskAt(tasks, UP_OP_FILE_MOVE, file, old + "/a.txt"), tasks.end()) << testing::PrintToString(tasks);
    for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
  }
}

// A folder moved into a folder of its sibling and on into another, then
// that sibling renamed to the name the folder left, all reported before the
// first move is translated: the first move stays ahead of the rename, under
// the names before it, and its listing finds nothing; the second goes behind
// the rename, under the names after it. The files still move from their
// rows' places: sent up as new, with the old folder's removal, they would
// stand twice once another device moved the old folder meanwhile.
TEST_F(FileWatchMessageFilterTest, AFolderMovedOnTwiceIntoASiblingThatTakesItsNameMovesItsFiles) {
  const juce::String old = Local("docs"), sibling = Local("d");
  const juce::String last = Folder("docs/s/docs"), file = Write("docs/s/docs/note.txt", "trip");
  Folder("docs/c");
  SaveFolder(FolderRow(81, old, 10));
  SaveFile(FileRow(82, old + "/note.txt", 81, SyncHelper::GetFileMD5(file)));
  SaveFolder(FolderRow(83, sibling, 10));
  SaveFolder(FolderRow(84, sibling + "/c", 10));
  SaveFolder(FolderRow(85, sibling + "/s", 10));
  Deliver(MV, sibling + "/c/docs", old);
  Deliver(MV, sibling + "/s/docs", sibling + "/c/docs");
  Deliver(RN, old, sibling);
  TranslateAll();
  const std::vector<QueuedTask> tasks = m_up.Tasks();
  const auto move = TaskAt(tasks, UP_OP_FILE_MOVE, file, old + "/note.txt");
  ASSERT_NE(move, tasks.end()) << testing::PrintToString(tasks);
  EXPECT_NE(std::find(move, tasks.end(), QueuedTask{UP_OP_FOLDER_DELETE, old, old, "", 0, 81, 81}), tasks.end())
      << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
}

// The same with the second move taking the folder straight back, reported
// after the first was translated: the files stand where their rows are, and
// the folder is where the service has it. Nothing of it may go as removed.
TEST_F(FileWatchMessageFilterTest, AFolderMovedAwayAndBackLeavesItsRowsWhereTheyAre) {
  const juce::String home = Folder("box"), file = Write("box/a.txt", "kept"), away = Local("s/box");
  Folder("s");
  SaveFolder(FolderRow(71, home, 10));
  SaveFile(FileRow(72, file, 71, SyncHelper::GetFileMD5(file)));
  Deliver(MV, away, home);
  TranslateAll();
  Deliver(MV, home, away);
  TranslateAll();
  const std::vector<QueuedTask> tasks = m_up.Tasks();
  const auto lastOfHome = std::find_if(tasks.rbegin(), tasks.rend(), [&](const QueuedTask& t) { return t.path == home; });
  EXPECT_TRUE(lastOfHome == tasks.rend() || lastOfHome->op != UP_OP_FOLDER_DELETE) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks)
    EXPECT_FALSE(t.isFile && t.path == file && t.op == UP_OP_FILE_MOVE) << testing::PrintToString(tasks);
}

// A folder in the tree renamed, its rename queued for upload but not up yet,
// and then the tree moved: the rows still know the old name. The file moves
// from the name the rename gives it (the rename goes up first), and nothing
// goes up as new.
TEST_F(FileWatchMessageFilterTest, AFolderRenamedBeforeItsFolderMovedMovesItsFiles) {
  const juce::String old = Local("src/moved"), moved = Local("dest/moved"), deep = moved + "/Inner/deep.txt";
  SaveFolder(FolderRow(41, old + "/inner", 10));
  SaveFile(FileRow(42, old + "/inner/deep.txt", 41, SyncHelper::GetFileMD5(Write("src/moved/Inner/deep.txt", "d"))));
  Deliver(RN, old + "/Inner", old + "/inner");
  TranslateAll();
  Folder("dest");
  ASSERT_TRUE(juce::File(old).moveFileTo(juce::File(moved)));
  Deliver(MV, moved, old);
  TranslateAll();
  const std::vector<QueuedTask> tasks = DistinctTasks();
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.op == UP_OP_FILE_MOVE && t.path == deep && t.srcPath == old + "/Inner/deep.txt";
  })) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_FALSE(t.isFile && t.op != UP_OP_FILE_MOVE) << testing::PrintToString(tasks);
}

// A folder in the tree renamed, that rename queued for upload but not up
// yet, then the tree moved and the folder renamed again right after, the
// second rename reported before the move is translated: the rows know the
// folder by its first name, the move's listing finds its last one. The files
// still move from their rows' places; sent up as new (the folder taken for
// unknown), they would stand twice once the service keeps the old folder,
// newer than the pull by the first rename, with the files in it.
TEST_F(FileWatchMessageFilterTest, AFolderRenamedBeforeAndRightAfterItsFolderMovedMovesItsFiles) {
  const juce::String old = Local("src/moved"), moved = Local("dest/moved");
  SaveFolder(FolderRow(41, old + "/a.txt", 10));
  SaveFile(FileRow(42, old + "/a.txt/inner.txt", 41, SyncHelper::GetFileMD5(Write("src/moved/a.txt/inner.txt", "i"))));
  ASSERT_TRUE(juce::File(old + "/a.txt").moveFileTo(juce::File(old + "/box")));
  Deliver(RN, old + "/box", old + "/a.txt");
  TranslateAll();
  Folder("dest");
  ASSERT_TRUE(juce::File(old).moveFileTo(juce::File(moved)));
  ASSERT_TRUE(juce::File(moved + "/box").moveFileTo(juce::File(moved + "/Q")));
  Deliver(MV, moved, old);
  Deliver(RN, moved + "/Q", moved + "/box");
  TranslateAll();
  const std::vector<QueuedTask> tasks = DistinctTasks();
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.op == UP_OP_FILE_MOVE && t.path == moved + "/Q/inner.txt" && t.srcPath == old + "/box/inner.txt";
  })) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
}

// A file renamed in its folder (only its case, say), its rename queued for
// upload but not up yet, and then the folder moved: the row still knows the
// old name. The file moves from the name the rename gives it (the rename goes
// up first) and goes up nowhere as new: the rename would keep its old self in
// the old folder on the service, and the two would stand side by side.
TEST_F(FileWatchMessageFilterTest, AFileRenamedBeforeItsFolderMovedMovesFromItsNewName) {
  const juce::String old = Local("src/moved"), moved = Local("dest/moved");
  const juce::String file = Write("src/moved/Report.TXT", "r");
  SaveFolder(FolderRow(41, old, 10));
  SaveFile(FileRow(42, file, 41, SyncHelper::GetFileMD5(file)));
  ASSERT_TRUE(juce::File(file).moveFileTo(juce::File(old + "/report.TXT")));
  Deliver(RN, old + "/report.TXT", file);
  TranslateAll();
  Folder("dest");
  ASSERT_TRUE(juce::File(old).moveFileTo(juce::File(moved)));
  Deliver(MV, moved, old);
  TranslateAll();
  const std::vector<QueuedTask> tasks = DistinctTasks();
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.op == UP_OP_FILE_MOVE && t.path == moved + "/report.TXT" && t.srcPath == old + "/report.TXT";
  })) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks)
    EXPECT_TRUE(t.op == UP_OP_FILE_RENAME || t.op == UP_OP_FILE_MOVE || !t.isFile) << testing::PrintToString(tasks);
}

TEST_F(FileWatchMessageFilterTest, AFileMovedUnderItsNameWithNewContentIsMovedThenChanged) {
  juce::String moved = Write("b/x.txt", "new content");
  SaveFile(FileRow(30, Local("a/x.txt"), 10, "0123"));
  juce::String same = Write("b/y.txt", "kept");
  SaveFile(FileRow(31, Local("a/y.txt"), 10, SyncHelper::GetFileMD5(same)));
  Deliver(MV, moved, Local("a/x.txt"));
  Deliver(MV, same, Local("a/y.txt"));
  TranslateAll();
  std::vector<QueuedTask> tasks = m_up.Tasks();
  ASSERT_EQ(tasks.size(), 3u) << testing::PrintToString(tasks);
  EXPECT_EQ(tasks[0], (QueuedTask{UP_OP_FILE_MOVE, moved, Local("a/x.txt"), "", 1, 0, 30}));
  EXPECT_EQ(tasks[1].op, UP_OP_FILE_MODIFY);
  EXPECT_EQ(tasks[1].path, moved);
  EXPECT_EQ(tasks[1].md5, SyncHelper::GetFileMD5(moved));
  EXPECT_EQ(tasks[2], (QueuedTask{UP_OP_FILE_MOVE, same, Local("a/y.txt"), "", 1, 0, 31}));
}

// The user removed a/in.txt while the program moved another synced file to
// b/in.txt, and the watcher paired the removal with that arrival by their
// name. The file at b/in.txt holds its own synced content: the source was
// removed, and no move replaces the item at b/in.txt with it. A file moved
// there over another item, with its own content, still moves.
TEST_F(FileWatchMessageFilterTest, ARemovalPairedWithAnotherItemsArrivalOfItsNameIsARemoval) {
  SaveFile(FileRow(50, Local("a/in.txt"), 10, "0123"));
  const juce::String other = Write("b/in.txt", "the other item");
  SaveFile(FileRow(51, other, 11, SyncHelper::GetFileMD5(other)));
  const juce::String over = Write("c/x.txt", "moved over");
  SaveFile(FileRow(52, Local("d/x.txt"), 12, SyncHelper::GetFileMD5(over)));
  SaveFile(FileRow(53, over, 13, "4567"));
  Deliver(MV, other, Local("a/in.txt"));
  Deliver(MV, over, Local("d/x.txt"));
  TranslateAll();
  std::vector<QueuedTask> tasks = m_up.Tasks();
  ASSERT_EQ(tasks.size(), 2u) << testing::PrintToString(tasks);
  EXPECT_EQ(tasks[0].op, UP_OP_FILE_DELETE);
  EXPECT_EQ(tasks[0].path, Local("a/in.txt"));
  EXPECT_EQ(tasks[1], (QueuedTask{UP_OP_FILE_MOVE, over, Local("d/x.txt"), "", 1, 53, 52}));
}

// The watcher pairs a removal and an arrival of one name in two folders as a
// move. When the program made either half itself (a folder the service moved
// is rebuilt at its new place, its files moved over and the old folder
// removed; or an item removed or made for the service while the user made or
// removed one of that name elsewhere), the pair is no move of the user's:
// what the program did stays here, and only the user's half goes up. Taken
// for the user's move, the program's folder went up as a new one with the
// files in it, beside the service's.
TEST_F(FileWatchMessageFilterTest, ARemovalAndAnArrivalPairedAsAMoveAreEachTheProgramsOrTheUsers) {
  struct Case {
    const char* name;
    bool ownRemoval;
    bool ownArrival;
    std::vector<int> ops;  // what goes up
  };
  const std::vector<Case> cases = {
      {"both the program's", true, true, {}},
      {"the removal the program's", true, false, {UP_OP_FOLDER_ADD}},
      {"the arrival the program's", false, true, {UP_OP_FOLDER_DELETE}},
  };
  const juce::String from = Local("burst"), to = Local("box/burst"), file = to + "/f.txt";
  SaveFolder(FolderRow(60, Folder("box"), 10));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(juce::File(to).deleteRecursively());
    Write("box/burst/f.txt", "moved over");
    if (c.ownRemoval) {
      m_ignore.Add(from, from, D);
    } else {
      SaveFolder(FolderRow(61, from, 10));  // the user's removal of a synced folder
    }
    if (c.ownArrival) {
      // The program's rebuild of the folder at its new place: the rows name it there.
      m_ignore.Add(to, to, A);
      m_ignore.Add(from + "/f.txt", file, MV);
      SaveFolder(FolderRow(62, to, 60));
      SaveFile(FileRow(63, file, 62, SyncHelper::GetFileMD5(file)));
    }
    Deliver(MV, file, from + "/f.txt");
    Deliver(MV, to, from);
    TranslateAll();
    std::vector<int> ops;
    for (const QueuedTask& t : DistinctTasks())
      if (t.op != UP_OP_FILE_ADD || t.path != file) ops.push_back(t.op);  // the user's new folder's file goes with it
    EXPECT_EQ(ops, c.ops) << testing::PrintToString(DistinctTasks());
    for (const QueuedTask& t : DistinctTasks()) {
      if (t.op == UP_OP_FOLDER_ADD) {
        EXPECT_EQ(t.path, to);
      }
      if (t.op == UP_OP_FOLDER_DELETE) {
        EXPECT_EQ(t.path, from);
      }
    }
    m_up.Forget();
    SyncFileDataManager::DeleteFolderByPath(from);
    SyncFileDataManager::DeleteFolderByPath(to);
    SyncFileDataManager::DeleteFileByPath(file);
  }
}

// The service moved a folder, and the program rebuilt it at its new place
// while the user moved a file out of the old one: the rebuild left that file's
// row at the old place for the user's move still to come, and removed the
// emptied old folder. The user's move, reported after that removal, is the
// file's own: it moves the item. Taken for an arrival beside the program's
// removal, it went up as a new file, and the item stood twice on the service.
TEST_F(FileWatchMessageFilterTest, AFileMovedOutOfAFolderTheProgramMovedAndRemovedMovesItsItem) {
  Folder("box");
  const juce::String from = Local("box/burst"), out = Write("r/f.txt", "moved out");
  SaveFolder(FolderRow(60, Folder("p"), 10));
  SaveFolder(FolderRow(61, Folder("p/burst"), 60));  // the rebuild at the new place
  SaveFile(FileRow(62, from + "/f.txt", 61, SyncHelper::GetFileMD5(out)));
  m_ignore.Add(from, from, D);  // the emptied old folder
  Deliver(MV, out, from + "/f.txt");
  Deliver(D, from);
  TranslateAll();
  const std::vector<QueuedTask> tasks = DistinctTasks();
  ASSERT_NE(TaskAt(tasks, UP_OP_FILE_MOVE, out, from + "/f.txt"), tasks.end()) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
}

// The user removed a/in.txt and saved c/in.txt, a synced item, anew through a
// temporary file: the save's rename comes as an arrival (the file it replaced
// leaves no report), and the watcher paired the removal with it by their
// name. The file at the target holds neither what its item nor what the
// removed file last synced: it is that item, changed. The removal goes up, and
// the new content as that item's change. Sent as a move, the removed file took
// the item's place on the service, which kept both under two names, and the
// device lost the item. So too when the program renamed the saved item for the
// service (another device's rename) before the pair came through. A file
// moved onto the name the item left, its rename still queued, still moves.
TEST_F(FileWatchMessageFilterTest, ARemovalPairedWithAnotherItemsChangedArrivalIsARemovalAndAChange) {
  struct Case {
    const char* name;
    const char* renamedTo;  // where the program renamed the saved item, or none
  };
  for (const Case& c : {Case{"saved", nullptr}, Case{"saved, then renamed by the program", "c/out.txt"}}) {
    SCOPED_TRACE(c.name);
    m_up.Forget();
    const juce::String removed = Local("a/in.txt");
    SaveFile(FileRow(60, removed, 10, "0123"));
    const juce::String saved = Local("c/in.txt");
    const juce::String target = c.renamedTo ? Write(c.renamedTo, "saved here") : Write("c/in.txt", "saved here");
    SaveFile(FileRow(61, target, 11, "4567"));
    if (c.renamedTo) m_ignore.Add(saved, target, RN);
    Deliver(MV, saved, removed);
    if (c.renamedTo) Deliver(RN, target, saved);
    TranslateAll();
    const std::vector<QueuedTask> tasks = DistinctTasks();
    ASSERT_EQ(tasks.size(), 2u) << testing::PrintToString(tasks);
    EXPECT_EQ(tasks[0], (QueuedTask{UP_OP_FILE_DELETE, removed, removed, "", 1, 60, 60}));
    EXPECT_EQ(tasks[1], (QueuedTask{UP_OP_FILE_MODIFY, target, target, SyncHelper::GetFileMD5(target), 1, 61, 61}));
    juce::File(target).deleteFile();
  }

  m_up.Forget();
  const juce::String left = Local("c/in.txt");
  SaveFile(FileRow(61, left, 11, "4567"));
  const juce::String kept = Write("c/kept.txt", "the item");
  Deliver(RN, kept, left);
  const juce::String moved = Write("c/in.txt", "moved and edited");
  Deliver(MV, moved, Local("a/in.txt"));
  TranslateAll();
  const std::vector<QueuedTask> tasks = DistinctTasks();
  ASSERT_EQ(tasks.size(), 3u) << testing::PrintToString(tasks);
  EXPECT_EQ(tasks[0], (QueuedTask{UP_OP_FILE_RENAME, kept, left, "", 1, 0, 61}));
  EXPECT_EQ(tasks[1], (QueuedTask{UP_OP_FILE_MOVE, moved, Local("a/in.txt"), "", 1, 61, 60}));
  EXPECT_EQ(tasks[2].op, UP_OP_FILE_MODIFY);
  EXPECT_EQ(tasks[2].path, moved);
}

// The user removed a/Report.TXT and made b/Report.TXT; before the watcher
// delivered the pair (as a move, by their name), a download put another
// synced item at a/Report.TXT, which the database now holds there. That item
// never left: moved on the service, it would leave the device's copy behind
// with no row. The new file goes up as new; the item stays. A file whose
// source place holds something else (new content) still moves.
TEST_F(FileWatchMessageFilterTest, AMoveWhoseSourceStillHoldsItsSyncedItemIsANewFile) {
  const juce::String placed = Write("a/Report.TXT", "placed by a download");
  SaveFile(FileRow(70, placed, 10, SyncHelper::GetFileMD5(placed)));
  const juce::String made = Write("b/Report.TXT", "the user's new file");
  const juce::String written = Write("c/x.txt", "written at the old place since");
  const juce::String moved = Write("d/x.txt", "moved");
  SaveFile(FileRow(71, written, 11, SyncHelper::GetFileMD5(moved)));
  Deliver(MV, made, placed);
  Deliver(MV, moved, written);
  TranslateAll();
  std::vector<QueuedTask> tasks = DistinctTasks();
  ASSERT_EQ(tasks.size(), 2u) << testing::PrintToString(tasks);
  EXPECT_EQ(tasks[0].op, UP_OP_FILE_ADD);
  EXPECT_EQ(tasks[0].path, made);
  EXPECT_EQ(tasks[0].srcID, 0);
  EXPECT_EQ(tasks[1].op, UP_OP_FILE_MOVE);
  EXPECT_EQ(tasks[1].srcID, 71);
}

// The user saved a new Report.TXT and renamed it away at once; before the
// watcher's reports of that came through, the program renamed a synced item
// of the service onto the name, free again. The rename's source now holds
// that item, as its row says: it never left, and renamed on the service it
// would leave the device's copy behind with no row. The user's file goes up
// as new. A synced file renamed with nothing at its old name is a rename, and
// so is one file found at both names (where names are matched without case;
// a hard link stands in for that here).
TEST_F(FileWatchMessageFilterTest, ARenameWhoseSourceStillHoldsItsSyncedItemIsANewFile) {
  const juce::String name = Local("Report.TXT"), usersFile = Write("说明 2.txt", "the user's new file");
  const juce::String placed = Write("Report.TXT", "renamed here by the program");
  SaveFile(FileRow(3, name, 1, SyncHelper::GetFileMD5(placed)));
  m_ignore.Add(Local("🎉.txt"), name, RN);
  const juce::String renamed = Write("d.txt", "a synced file");
  SaveFile(FileRow(5, Local("c.txt"), 1, SyncHelper::GetFileMD5(renamed)));
  const juce::String linked = Write("f.txt", "one file at both names");
  SaveFile(FileRow(6, Local("e.txt"), 1, SyncHelper::GetFileMD5(linked)));
  ASSERT_EQ(link(linked.toRawUTF8(), Local("e.txt").toRawUTF8()), 0);
  Deliver(A, name);
  Deliver(RN, usersFile, name);
  Deliver(RN, name, Local("🎉.txt"));
  Deliver(RN, renamed, Local("c.txt"));
  Deliver(RN, linked, Local("e.txt"));
  TranslateAll();
  const std::vector<QueuedTask> tasks = DistinctTasks();
  ASSERT_EQ(tasks.size(), 3u) << testing::PrintToString(tasks);
  EXPECT_EQ(tasks[0].op, UP_OP_FILE_ADD);
  EXPECT_EQ(tasks[0].path, usersFile);
  EXPECT_EQ(tasks[0].srcID, 0);
  EXPECT_EQ(tasks[1], (QueuedTask{UP_OP_FILE_RENAME, renamed, Local("c.txt"), "", 1, 0, 5}));
  EXPECT_EQ(tasks[2], (QueuedTask{UP_OP_FILE_RENAME, linked, Local("e.txt"), "", 1, 0, 6}));
}
// The user removed c.txt (or renamed another file over it), renamed s.md to
// c.txt and moved that on into D at once, all reported before the rename went
// up: the row at c.txt is still the item that left the name. The move carries
// the file the rename brings there, found by its name once the rename is up;
// taken by that row's id, it found the item gone on the service and the file
// went up as new.
TEST_F(FileWatchMessageFilterTest, AMoveOnFromANameAQueuedRenameBringsAFileToIsNotTheRowThere) {
  for (const bool removalReported : {true, false}) {
    SCOPED_TRACE(removalReported ? "the file at the name removed" : "renamed over the file at the name");
    m_up.Forget();
    const juce::String name = Local("c.txt"), renamed = Local("s.md");
    SaveFile(FileRow(4, name, 1, "0123"));
    const juce::String moved = Write("D/c.txt", "renamed, then moved");
    SaveFile(FileRow(2, renamed, 1, SyncHelper::GetFileMD5(moved)));
    if (removalReported) Deliver(D, name);
    Deliver(RN, name, renamed);
    Deliver(MV, moved, name);
    TranslateAll();
    const std::vector<QueuedTask> tasks = DistinctTasks();
    const auto move = std::find_if(tasks.begin(), tasks.end(), [](const QueuedTask& t) { return t.op == UP_OP_FILE_MOVE; });
    ASSERT_NE(move, tasks.end()) << testing::PrintToString(tasks);
    EXPECT_EQ(move->srcPath, name);
    EXPECT_EQ(move->srcID, 0) << testing::PrintToString(tasks);
    juce::File(moved).deleteFile();
  }
}

// The user changed a file just before the program renamed it for the
// service; the change, delivered under the old name, found nothing there.
// The program's rename still brings it: the new name's content differs from
// the row's.
TEST_F(FileWatchMessageFilterTest, AChangeMadeJustBeforeTheProgramRenamedTheFileGoesUp) {
  const juce::String renamed = Write("a.txt", "changed here");
  SaveFile(FileRow(60, renamed, 10, "0123"));  // the rename's row, the content as last synced
  const juce::String same = Write("same.txt", "as synced");
  SaveFile(FileRow(61, same, 10, SyncHelper::GetFileMD5(same)));
  m_ignore.Add(Local("Report.TXT"), renamed, RN);
  m_ignore.Add(Local("old.txt"), same, RN);
  Deliver(M, Local("Report.TXT"));
  TranslateAll();  // gone already: nothing to send
  Deliver(RN, renamed, Local("Report.TXT"));
  Deliver(RN, same, Local("old.txt"));
  TranslateAll();
  const std::vector<QueuedTask> tasks = m_up.Tasks();
  ASSERT_EQ(tasks.size(), 1u) << testing::PrintToString(tasks);
  EXPECT_EQ(tasks[0].op, UP_OP_FILE_MODIFY);
  EXPECT_EQ(tasks[0].path, renamed);
  EXPECT_EQ(tasks[0].md5, SyncHelper::GetFileMD5(renamed));
}

// The hidden copy a download writes beside its target before it takes the
// target's name never goes up, also when its report comes late.
TEST_F(FileWatchMessageFilterTest, ADownloadsHiddenCopyIsNeverQueued) {
  const juce::String part = Write(".100008.dorv-part", "staged content");
  Deliver(A, part);
  Deliver(M, part);
  Deliver(RN, part, Local(".100009.dorv-part"));
  TranslateAll();
  EXPECT_TRUE(m_up.Tasks().empty()) << testing::PrintToString(m_up.Tasks());
}

// A file downloaded, renamed by the service a moment later and downloaded
// again under its new name, the watcher's reports of all three coming after
// the last: each report takes the program's entry for what it reported, none
// waits on, and a new file the user later writes at the first name goes up.
TEST_F(FileWatchMessageFilterTest, ADownloadRenamedAndDownloadedAgainLeavesNoEntryForItsFirstName) {
  const juce::String first = Local("🎉.txt"), part = SyncDownloadFileOp::GetPartPath(first, 8);
  const juce::String renamed = Write("x", "the service's content");
  SaveFile(FileRow(8, renamed, 1, SyncHelper::GetFileMD5(renamed)));
  m_ignore.Add(part, part, A);
  m_ignore.Add(part, first, RN);
  m_ignore.Add(first, renamed, RN);
  m_ignore.Add(part, part, A);
  m_ignore.Add(part, renamed, RN);
  m_ignore.Add(renamed, part, RN);
  Deliver(A, part);
  Deliver(RN, first, part);
  Deliver(RN, renamed, first);
  Deliver(A, part);
  Deliver(RN, renamed, part);
  Deliver(RN, part, renamed);
  Deliver(D, part);
  TranslateAll();
  EXPECT_TRUE(m_up.Tasks().empty()) << testing::PrintToString(m_up.Tasks());
  EXPECT_EQ(m_ignore.GetCount(), 0);

  Write("🎉.txt", "the user's new file");
  Deliver(A, first);
  TranslateAll();
  const std::vector<QueuedTask> tasks = m_up.Tasks();
  ASSERT_EQ(tasks.size(), 1u) << testing::PrintToString(tasks);
  EXPECT_EQ(tasks[0].op, UP_OP_FILE_ADD);
  EXPECT_EQ(tasks[0].path, first);
}

// A stored file replaced (or changed) and renamed a moment later, before the
// filter translated the change: the rename goes first, and the change follows
// it under the new name, so the service renames its file and then takes the
// content instead of getting a second file.
TEST_F(FileWatchMessageFilterTest, AChangeOfAFileRenamedAMomentLaterFollowsTheRename) {
  for (const int change : {A, M}) {
    SCOPED_TRACE(change == A ? "replaced" : "changed");
    m_up.Forget();
    SaveFile(FileRow(50, Local("f.txt"), 10, "0123"));
    const juce::String renamed = Write("g.txt", "edited here");
    Deliver(change, Local("f.txt"));
    Deliver(RN, renamed, Local("f.txt"));
    TranslateAll();
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    ASSERT_EQ(tasks.size(), 2u) << testing::PrintToString(tasks);
    EXPECT_EQ(tasks[0], (QueuedTask{UP_OP_FILE_RENAME, renamed, Local("f.txt"), "", 1, 0, 50}));
    EXPECT_EQ(tasks[1].path, renamed);
    EXPECT_EQ(tasks[1].md5, SyncHelper::GetFileMD5(renamed));
    juce::File(renamed).deleteFile();
  }
}

// The changes inside the folder also go behind its rename: a sub-folder
// made just before the rename and sent first would find no folder of the
// new name on the service, and the engine would make one beside the renamed.
TEST_F(FileWatchMessageFilterTest, RenamingAFolderRewritesTheQueuedPathsInsideItAndPutsThemBehindIt) {
  juce::String oldFolder = Local("old");
  Deliver(A, oldFolder + "/a.txt");
  Deliver(M, oldFolder + "/sub/b.txt");
  Deliver(A, Local("older/c.txt"));  // begins with the same letters, lies elsewhere
  Deliver(D, oldFolder + "/gone.txt");
  Deliver(A, oldFolder + "/made");
  Deliver(RN, oldFolder + "/made2", oldFolder + "/made");
  juce::String newFolder = Folder("new");
  Deliver(RN, newFolder, oldFolder);
  std::vector<juce::String> paths;
  for (const FileWatchMessage& m : m_filter->GetMessages()) paths.push_back(m.m_sSrcPath + " > " + m.m_sPath);
  const std::vector<juce::String> expected = {
      Local("older/c.txt") + " > " + Local("older/c.txt"),
      oldFolder + "/gone.txt > " + oldFolder + "/gone.txt",  // removals stay
      oldFolder + " > " + newFolder,
      newFolder + "/a.txt > " + newFolder + "/a.txt",
      newFolder + "/sub/b.txt > " + newFolder + "/sub/b.txt",
      newFolder + "/made > " + newFolder + "/made",
      newFolder + "/made > " + newFolder + "/made2",
  };
  EXPECT_EQ(paths, expected);
  EXPECT_TRUE(m_filter->IsPathQueued(newFolder + "/a.txt"));
  EXPECT_FALSE(m_filter->IsPathQueued(oldFolder + "/a.txt"));
  m_filter->ClearFileWatchMessage();
  EXPECT_EQ(m_filter->GetMessageCount(), 0);
}

// The folder P is stored (rows under P) and the user renamed it to R before
// the changes made in it were delivered: none is dropped for its path being
// gone, in either order of delivery.
TEST_F(FileWatchMessageFilterTest, ChangesUnderAFolderRenamedAMomentLaterFollowTheRename) {
  SaveFolder(FolderRow(40, Local("P"), 1));
  SaveFolder(FolderRow(41, Local("P/D"), 40));
  SaveFile(FileRow(42, Local("P/a.txt"), 40, "0123"));
  SaveFile(FileRow(43, Local("P/x.txt"), 40, "0456"));
  const juce::String r = Folder("R");
  const juce::String added = Write("R/new.txt", "new"), changed = Write("R/a.txt", "overwritten");
  const juce::String renamed = Write("R/y.txt", "x");

  Deliver(A, Local("P/new.txt"));  // before the rename's delivery
  Deliver(RN, r, Local("P"));
  Deliver(M, Local("P/a.txt"));  // after it
  Deliver(D, r + "/D");          // stored as P/D until the rename goes up
  Deliver(RN, renamed, r + "/x.txt");
  TranslateAll();

  // The rename's look at the folder finds the two changes as well; the up
  // manager keeps one task of a path. The removal carries the id of the row
  // stored under the old name.
  const std::vector<QueuedTask> tasks = DistinctTasks();
  const std::vector<QueuedTask> expected = {
      {UP_OP_FOLDER_RENAME, r, Local("P"), "", 0, 0, 0},
      {UP_OP_FILE_MODIFY, changed, changed, SyncHelper::GetFileMD5(changed), 1, 0, 0},
      {UP_OP_FILE_ADD, added, added, SyncHelper::GetFileMD5(added), 1, 0, 0},
      {UP_OP_FOLDER_DELETE, r + "/D", r + "/D", "", 0, 41, 41},
      {UP_OP_FILE_RENAME, renamed, r + "/x.txt", "", 1, 0, 0},
  };
  EXPECT_EQ(tasks, expected) << testing::PrintToString(m_up.Tasks());
}

// A folder renamed (here only in case) and, a moment after, an item in it
// swapped for the other kind: the rename's look at the folder sends the swap,
// and it has gone up (the rows say so) before the watcher's reports of the
// swap come through. The removal among them is the old item's, sent already,
// not a removal of the new item that now holds the path's row.
TEST_F(FileWatchMessageFilterTest, ASwapSentWithItsFoldersRenameIsNotRemovedByItsLateReports) {
  for (const bool toFolder : {true, false}) {
    SCOPED_TRACE(toFolder ? "file to folder" : "folder to file");
    const std::string old = toFolder ? "d1" : "d2", now = toFolder ? "D1" : "D2";
    const juce::int64 base = toFolder ? 50 : 60;
    SaveFolder(FolderRow(base, Local(old), 1));
    if (toFolder)
      SaveFile(FileRow(base + 1, Local(old + "/x"), base, "0123"));
    else
      SaveFolder(FolderRow(base + 1, Local(old + "/x"), base));
    const juce::String d = Folder(now), x = Local(now + "/x");
    const juce::String inner = toFolder ? Write(now + "/x/inner.txt", "inner") : Write(now + "/x", "file");

    Deliver(RN, d, Local(old));
    TranslateAll();
    const int oldItemDelete = toFolder ? UP_OP_FILE_DELETE : UP_OP_FOLDER_DELETE;
    const auto sent = m_up.Tasks();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const QueuedTask& t) { return t.op == oldItemDelete && t.path == x; }))
        << testing::PrintToString(sent);

    // The rename and the swap went up.
    ASSERT_TRUE(SyncFileDataManager::DeleteFolderByID(base));
    SaveFolder(FolderRow(base, d, 1));
    if (toFolder) {
      ASSERT_TRUE(SyncFileDataManager::DeleteFileByID(base + 1));
      SaveFolder(FolderRow(base + 2, x, base));
    } else {
      ASSERT_TRUE(SyncFileDataManager::DeleteFolderByID(base + 1));
      SaveFile(FileRow(base + 2, x, base, SyncHelper::GetFileMD5(x)));
    }
    m_up.Forget();
    Deliver(D, x);
    Deliver(A, x);
    if (toFolder) Deliver(A, inner);
    TranslateAll();
    for (const QueuedTask& t : m_up.Tasks())
      EXPECT_NE(t.op, t.isFile ? UP_OP_FILE_DELETE : UP_OP_FOLDER_DELETE) << testing::PrintToString(m_up.Tasks());
  }
}

// A stored file moved into a folder the watcher just began to watch, and
// renamed there at once: the folder's first listing reports the file at its
// last name, ahead of the move and the rename. That report is no new file:
// sent up, it would go before the relocation and make a second copy.
TEST_F(FileWatchMessageFilterTest, AListingsReportOfAFileThatAQueuedRelocationBringsThereIsNoNewFile) {
  const juce::String box = Folder("box");
  SaveFolder(FolderRow(90, box, 1));
  SaveFile(FileRow(91, Local("a.txt"), 1, "0123"));
  const juce::String b = Write("box/b.txt", "moved and renamed");
  Deliver(A, b);
  Deliver(MV, Local("box/a.txt"), Local("a.txt"));
  Deliver(RN, b, Local("box/a.txt"));
  TranslateAll();
  for (const QueuedTask& t : m_up.Tasks()) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(m_up.Tasks());
}

// A swap whose new item is reported before the old item's removal (a late
// report of the program's own download there, resolved to the path, say):
// the swap goes up from that report, and the removal that follows is the old
// item's, not a removal of the new item whose row the path holds by then.
TEST_F(FileWatchMessageFilterTest, ASwapReportedAheadOfItsRemovalIsNotUndoneByThatRemoval) {
  for (const bool toFolder : {true, false}) {
    SCOPED_TRACE(toFolder ? "file to folder" : "folder to file");
    const std::string name = toFolder ? "s1" : "s2";
    const juce::int64 id = toFolder ? 70 : 80;
    const juce::String path = Local(name);
    if (toFolder)
      SaveFile(FileRow(id, path, 1, "0123"));
    else
      SaveFolder(FolderRow(id, path, 1));
    const juce::String inner = toFolder ? Write(name + "/inner.txt", "inner") : Write(name, "file");

    Deliver(A, path);
    TranslateAll();
    const int oldItemDelete = toFolder ? UP_OP_FILE_DELETE : UP_OP_FOLDER_DELETE;
    const auto sent = m_up.Tasks();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const QueuedTask& t) { return t.op == oldItemDelete && t.path == path; }))
        << testing::PrintToString(sent);

    // The swap went up.
    if (toFolder) {
      ASSERT_TRUE(SyncFileDataManager::DeleteFileByID(id));
      SaveFolder(FolderRow(id + 1, path, 1));
    } else {
      ASSERT_TRUE(SyncFileDataManager::DeleteFolderByID(id));
      SaveFile(FileRow(id + 1, path, 1, SyncHelper::GetFileMD5(path)));
    }
    m_up.Forget();
    Deliver(D, path);
    Deliver(A, path);
    if (toFolder) Deliver(A, inner);
    TranslateAll();
    for (const QueuedTask& t : m_up.Tasks())
      EXPECT_NE(t.op, t.isFile ? UP_OP_FILE_DELETE : UP_OP_FOLDER_DELETE) << testing::PrintToString(m_up.Tasks());
  }
}

// A new file swapped for a folder (or the other way round) before any of its
// reports came through: the first addition is translated from the item that
// stands there now and goes up; the removal behind it is of the item before,
// which never reached the service, and must not take the new item away,
// whether its addition has run (a row) or is only queued.
TEST_F(FileWatchMessageFilterTest, ARemovalReportedAfterTheNewItemWentUpIsNotThatItemsRemoval) {
  for (const bool toFolder : {true, false}) {
    for (const bool ran : {false, true}) {
      SCOPED_TRACE(std::string(toFolder ? "file to folder" : "folder to file") + (ran ? ", added" : ", queued"));
      const std::string name = std::string(toFolder ? "n1" : "n2") + (ran ? "r" : "q");
      const juce::String path = Local(name);
      const juce::String inner = toFolder ? Write(name + "/inner.txt", "inner") : Write(name, "file");
      m_up.Forget();
      Deliver(A, path);
      if (toFolder) Deliver(A, inner);
      TranslateAll();
      if (ran) {
        if (toFolder)
          SaveFolder(FolderRow(90, path, 1));
        else
          SaveFile(FileRow(91, path, 1, SyncHelper::GetFileMD5(path)));
      }
      Deliver(D, path);
      Deliver(A, path);
      TranslateAll();
      for (const QueuedTask& t : m_up.Tasks())
        EXPECT_NE(t.op, t.isFile ? UP_OP_FILE_DELETE : UP_OP_FOLDER_DELETE) << testing::PrintToString(m_up.Tasks());
    }
  }
  // The item removed for real still goes.
  const juce::String gone = Write("n3", "file");
  m_up.Forget();
  Deliver(A, gone);
  TranslateAll();
  juce::File(gone).deleteFile();
  Deliver(D, gone);
  TranslateAll();
  ASSERT_EQ(m_up.Tasks().size(), 2u);
  EXPECT_EQ(m_up.Tasks()[1].op, UP_OP_FILE_DELETE);
}

// A synced file swapped for a folder whose new file was swapped at once for
// a folder of its own name: the listing of the new tree sends the inner
// folder, and the inner file's removal reported behind it is of that file,
// which never went up, not of the inner folder, whether that folder's
// addition has run (its row is there) or is only queued.
TEST_F(FileWatchMessageFilterTest, ARemovalInATreeListedAlreadyIsNotTheRemovalOfWhatTheListingSent) {
  for (const bool ran : {false, true}) {
    SCOPED_TRACE(ran ? "added" : "queued");
    const std::string name = ran ? "t1" : "t2";
    const juce::String top = Local(name);
    SaveFile(FileRow(ran ? 60 : 61, top, 1, "0123"));
    const juce::String inner = Folder(name + "/inner.txt");
    const juce::String innerFile = Write(name + "/inner.txt/inner.txt", "inner");
    m_up.Forget();
    Deliver(D, top);
    Deliver(A, top);
    TranslateAll();
    const auto sent = m_up.Tasks();
    ASSERT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const QueuedTask& t) { return t.op == UP_OP_FOLDER_ADD && t.path == inner; }))
        << testing::PrintToString(sent);
    if (ran) {
      ASSERT_TRUE(SyncFileDataManager::DeleteFileByID(60));
      SaveFolder(FolderRow(62, top, 1));
      SaveFolder(FolderRow(63, inner, 1));
    }
    m_up.Forget();
    Deliver(D, inner);
    Deliver(A, inner);
    Deliver(A, innerFile);
    TranslateAll();
    for (const QueuedTask& t : m_up.Tasks())
      EXPECT_NE(t.op, t.isFile ? UP_OP_FILE_DELETE : UP_OP_FOLDER_DELETE) << testing::PrintToString(m_up.Tasks());
  }
}

// A download swaps its copy in with one exchange, which the watcher reports
// as two renames; under load it may see the second half apart, as the file's
// removal and the copy's arrival. That removal is the download's own: no
// deletion goes up, whether the user then edits the file in place or saves
// another one over its name (a rename onto it, queued behind the removal).
TEST_F(FileWatchMessageFilterTest, ADownloadsSwapReportedAsTheFilesRemovalSendsNoDeletion) {
  for (const bool savedOver : {false, true}) {
    SCOPED_TRACE(savedOver ? "saved over" : "edited");
    m_up.Forget();
    const std::string name = savedOver ? "notes 2.txt" : "notes 1.txt";
    const juce::int64 id = savedOver ? 78 : 77;
    const juce::String target = Write(name, "from the service");
    SaveFile(FileRow(id, target, 1, SyncHelper::GetFileMD5(target)));
    const juce::String part = SyncDownloadFileOp::GetPartPath(target, id);
    m_ignore.Add(part, target, RN);
    m_ignore.Add(target, part, RN);
    Deliver(RN, target, part);
    Deliver(D, target);
    Deliver(A, part);
    Deliver(D, part);
    if (savedOver) {
      Write(name, "saved over it");
      Deliver(RN, target, Local("save.tmp"));
    } else {
      Write(name, "edited after the download");
      Deliver(M, target);
    }
    TranslateAll();
    const std::vector<QueuedTask> tasks = DistinctTasks();
    for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_DELETE) << testing::PrintToString(tasks);
    EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
      return t.path == target && t.md5 == SyncHelper::GetFileMD5(target);
    })) << testing::PrintToString(tasks);
  }
}

// A removal reported for a stored file that stands at its path again (put
// back since, by the program or the user) is no deletion: what stands there
// goes up as the file's change. A file renamed onto the path after the
// removal is another item, and a file that is gone is removed.
TEST_F(FileWatchMessageFilterTest, ARemovalOfAFileThatStandsAgainIsItsChangeNotItsDeletion) {
  SaveFile(FileRow(81, Local("back.txt"), 1, "0123"));
  const juce::String back = Write("back.txt", "put back since");
  Deliver(D, back);
  TranslateAll();
  EXPECT_EQ(DistinctTasks(), (std::vector<QueuedTask>{
                                 {UP_OP_FILE_MODIFY, back, back, SyncHelper::GetFileMD5(back), 1, 81, 81}}));

  m_up.Forget();
  SaveFile(FileRow(82, Local("b.txt"), 1, "0123"));
  SaveFile(FileRow(83, Local("a.txt"), 1, "4567"));
  const juce::String b = Write("b.txt", "a's content");  // rm b.txt; mv a.txt b.txt
  Deliver(D, b);
  Deliver(RN, b, Local("a.txt"));
  TranslateAll();
  const std::vector<QueuedTask> replaced = DistinctTasks();
  ASSERT_FALSE(replaced.empty());
  EXPECT_EQ(replaced[0].op, UP_OP_FILE_DELETE) << testing::PrintToString(replaced);
  EXPECT_EQ(replaced[0].path, b);

  // The watcher still holds back a report of the path: it may be such a rename.
  m_up.Forget();
  m_filter->SetReportHeld([&](const juce::String& path) { return path == back; });
  Deliver(D, back);
  TranslateAll();
  EXPECT_EQ(DistinctTasks(), (std::vector<QueuedTask>{{UP_OP_FILE_DELETE, back, back, "", 1, 81, 81}}));
  m_filter->SetReportHeld(nullptr);

  m_up.Forget();
  SaveFile(FileRow(84, Local("gone.txt"), 1, "0123"));
  Deliver(D, Local("gone.txt"));
  TranslateAll();
  ASSERT_EQ(m_up.Tasks().size(), 1u);
  EXPECT_EQ(m_up.Tasks()[0].op, UP_OP_FILE_DELETE);
}

// A synced folder renamed (a change of case only, here) while the program
// put a file of its own at the freed name (the local side of a conflict) and
// queued it: the rename's report comes after, and its source is the folder
// the row knows, not the queued file that stands there now.
TEST_F(FileWatchMessageFilterTest, ARenamedFoldersSourceIsNotTheFileQueuedSinceAtItsFormerName) {
  const juce::String before = Local("c1"), after = Folder("C1");
  SaveFolder(FolderRow(60, before, 1));
  Write("C1/in.txt", "in");
  SaveFile(FileRow(61, Local("c1/in.txt"), 60, SyncHelper::GetFileMD5(Local("C1/in.txt"))));
  Write("c1", "the local side of a conflict");
  m_filter->AddMessage(before, before, SyncHelper::GetFileMD5(before), WATCHER_EVENT_ADDED, 1);
  const size_t queued = m_up.Tasks().size();
  ASSERT_EQ(queued, 1u);
  Deliver(RN, after, before);
  TranslateAll();
  const auto all = m_up.Tasks();
  const std::vector<QueuedTask> tasks(all.begin() + queued, all.end());
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.op == UP_OP_FOLDER_RENAME && t.path == after && t.srcPath == before;
  })) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) {
    EXPECT_NE(t.op, UP_OP_FILE_DELETE) << testing::PrintToString(tasks);
    EXPECT_NE(t.op, UP_OP_FOLDER_ADD) << testing::PrintToString(tasks);
  }
}

// An item renamed and at once swapped, at its new name, for the other kind:
// the item standing there now is added, and the removal among its reports is
// not its own. A renamed item the service knows leaves it under its old name;
// a new one, never sent up, leaves nothing to remove.
TEST_F(FileWatchMessageFilterTest, AnItemRenamedThenSwappedForTheOtherKindLeavesItsOldName) {
  for (const bool synced : {true, false}) {
    SCOPED_TRACE(synced ? "synced items" : "new items");
    const std::string tag = synced ? "1" : "2";
    const juce::String a = Local("a" + tag + ".txt"), p = Local("p" + tag);
    if (synced) {
      SaveFile(FileRow(70, a, 1, "0123"));
      SaveFolder(FolderRow(71, p, 1));
    }
    const juce::String b = Folder("b" + tag), q = Write("q" + tag, "file");
    const juce::String inner = Write("b" + tag + "/inner.txt", "inner");
    m_up.Forget();
    Deliver(RN, b, a);
    Deliver(D, b);
    Deliver(A, b);
    Deliver(A, inner);
    Deliver(RN, q, p);
    Deliver(D, q);
    Deliver(A, q);
    TranslateAll();
    std::vector<QueuedTask> expected = {
        {UP_OP_FOLDER_ADD, b, b, "", 0, 0, 0},
        {UP_OP_FILE_ADD, inner, inner, SyncHelper::GetFileMD5(inner), 1, 0, 0},
        {UP_OP_FILE_ADD, q, q, SyncHelper::GetFileMD5(q), 1, 0, 0},
    };
    if (synced) {
      expected.insert(expected.begin(), {UP_OP_FILE_DELETE, a, a, "", 1, 70, 70});
      expected.insert(expected.begin() + 3, {UP_OP_FOLDER_DELETE, p, p, "", 0, 71, 71});
    }
    EXPECT_EQ(DistinctTasks(), expected) << testing::PrintToString(m_up.Tasks());
  }
}

// A stored file renamed away (by case first, then to another name) or moved
// away, and a folder made at once at its first name, all before the rename or
// move went up: the folder is new, not the file's replacement. Removed on the
// service, the file would go up again as a new one after its rename.
TEST_F(FileWatchMessageFilterTest, AFolderMadeAtTheNameAFileJustLeftIsNoReplacementOfIt) {
  const juce::String s = Write("S", "renamed"), moved = Write("d/N", "moved");
  const juce::String r = Folder("R"), n = Folder("N");
  SaveFolder(FolderRow(90, Local("d"), 1));
  SaveFile(FileRow(91, r, 1, SyncHelper::GetFileMD5(s)));
  SaveFile(FileRow(92, n, 1, SyncHelper::GetFileMD5(moved)));
  Deliver(RN, Local("r"), r);
  Deliver(RN, s, Local("r"));
  Deliver(A, r);
  Deliver(MV, moved, n);
  Deliver(A, n);
  TranslateAll();
  const std::vector<QueuedTask> expected = {
      {UP_OP_FILE_RENAME, Local("r"), r, "", 1, 0, 91},
      {UP_OP_FILE_RENAME, s, Local("r"), "", 1, 0, 0},
      {UP_OP_FOLDER_ADD, r, r, "", 0, 0, 0},
      {UP_OP_FILE_MOVE, moved, n, "", 1, 0, 92},
      {UP_OP_FOLDER_ADD, n, n, "", 0, 0, 0},
  };
  EXPECT_EQ(DistinctTasks(), expected) << testing::PrintToString(m_up.Tasks());
}

// A folder renamed, and a folder in it renamed by the user a moment later:
// the first rename's look inside finds the second one's new name, whose own
// report is still queued. That report says it: sent from the look, the
// folder would go up as a new one beside the stored one, with copies of its files.
TEST_F(FileWatchMessageFilterTest, AFolderThatAQueuedRenameNamesIsLeftToThatRename) {
  SaveFolder(FolderRow(80, Local("P"), 1));
  SaveFolder(FolderRow(81, Local("P/S"), 80));
  SaveFile(FileRow(82, Local("P/S/f.txt"), 81, SyncHelper::GetFileMD5(Write("R/T/f.txt", "as stored"))));
  const juce::String r = Local("R"), t = Local("R/T");
  Deliver(RN, r, Local("P"));
  Deliver(RN, t, Local("R/S"));
  TranslateAll();
  const std::vector<QueuedTask> expected = {
      {UP_OP_FOLDER_RENAME, r, Local("P"), "", 0, 0, 0},
      {UP_OP_FOLDER_RENAME, t, Local("R/S"), "", 0, 0, 0},
  };
  EXPECT_EQ(m_up.Tasks(), expected) << testing::PrintToString(m_up.Tasks());
}

// A removal and an addition of a path merged into a change while a folder
// above it was renamed: a folder reported only as changed that nothing knows
// goes up as new, with what it holds.
TEST_F(FileWatchMessageFilterTest, AFolderReportedOnlyAsChangedThatNothingKnowsIsAdded) {
  const juce::String n = Folder("N"), inner = Write("N/in.txt", "inside");
  Deliver(M, n);
  TranslateAll();
  const std::vector<QueuedTask> expected = {
      {UP_OP_FOLDER_ADD, n, n, "", 0, 0, 0},
      {UP_OP_FILE_ADD, inner, inner, SyncHelper::GetFileMD5(inner), 1, 0, 0},
  };
  EXPECT_EQ(m_up.Tasks(), expected) << testing::PrintToString(m_up.Tasks());
}

// A file removed from a folder, and a synced file of its name elsewhere
// swapped for a folder: the watcher pairs the removal with the new folder as
// a move. Both files leave the service, and the removal reported at the new
// folder's name is the replaced file's, not a repeat of the paired one.
TEST_F(FileWatchMessageFilterTest, AMovePairedOntoAFileSwappedForAFolderRemovesBothFiles) {
  SaveFolder(FolderRow(80, Local("d"), 1));
  SaveFile(FileRow(81, Local("d/r.txt"), 1, "0123"));
  SaveFile(FileRow(82, Local("r.txt"), 1, "4567"));
  const juce::String r = Folder("r.txt");
  const juce::String inner = Write("r.txt/inner.txt", "inner");
  Deliver(MV, r, Local("d/r.txt"));
  Deliver(D, r);
  Deliver(A, inner);
  TranslateAll();
  const std::vector<QueuedTask> tasks = DistinctTasks();
  const std::vector<QueuedTask> expected = {
      {UP_OP_FILE_DELETE, Local("d/r.txt"), Local("d/r.txt"), "", 1, 81, 81},
      {UP_OP_FILE_DELETE, r, r, "", 1, 82, 82},
      {UP_OP_FOLDER_ADD, r, r, "", 0, 0, 0},
      {UP_OP_FILE_ADD, inner, inner, SyncHelper::GetFileMD5(inner), 1, 0, 0},
  };
  EXPECT_EQ(tasks, expected) << testing::PrintToString(m_up.Tasks());
}

// The folder was renamed box -> Box earlier, and that went up (the rows say
// Box); now a file in it is renamed and the folder renamed back to box at
// once. Both renames follow the folder's names back only as far as a stored
// name: going all the way back to box would miss the row under Box, and the
// file would go up as a new one beside the stored one.
TEST_F(FileWatchMessageFilterTest, AFileRenamedInAFolderRenamedBackToAnEarlierNameIsStillARename) {
  const juce::String box = Local("box");
  Deliver(RN, Folder("Box"), box);  // the earlier rename
  TranslateAll();
  m_up.Forget();
  SaveFolder(FolderRow(80, Local("Box"), 1));
  const juce::String renamed = Write("Box/data.bin", "a's content");
  SaveFile(FileRow(81, Local("Box/a.txt"), 80, SyncHelper::GetFileMD5(renamed)));
  std::rename(Local("Box").toRawUTF8(), box.toRawUTF8());

  Deliver(RN, Local("Box/data.bin"), Local("Box/a.txt"));
  Deliver(RN, box, Local("Box"));
  TranslateAll();

  const std::vector<QueuedTask> expected = {
      {UP_OP_FOLDER_RENAME, box, Local("Box"), "", 0, 0, 0},
      {UP_OP_FILE_RENAME, box + "/data.bin", box + "/a.txt", "", 1, 0, 0},
  };
  EXPECT_EQ(m_up.Tasks(), expected) << testing::PrintToString(m_up.Tasks());
}

// The program renamed the stored folder Q to P for the service (its rows
// follow at once) just after the user renamed a file in it and moved one in;
// the watcher reports the user's changes first, under Q, which is gone by
// then. They follow the program's rename instead of being dropped, and the
// folder's own report, the program's, then adds nothing.
TEST_F(FileWatchMessageFilterTest, ChangesReportedBeforeTheProgramsFolderRenameFollowIt) {
  SaveFolder(FolderRow(70, Local("P"), 1));
  const juce::String renamed = Write("P/F28.txt", "in step");
  SaveFile(FileRow(71, Local("P/f28.txt"), 70, SyncHelper::GetFileMD5(renamed)));
  const juce::String moved = Write("P/in.txt", "moved in");
  SaveFile(FileRow(72, Local("other/in.txt"), 73, SyncHelper::GetFileMD5(moved)));
  m_ignore.Add(Local("Q"), Local("P"), RN);

  Deliver(RN, Local("Q/F28.txt"), Local("Q/f28.txt"));
  Deliver(MV, Local("Q/in.txt"), Local("other/in.txt"));
  TranslateAll();
  Deliver(RN, Local("P"), Local("Q"));
  TranslateAll();

  const std::vector<QueuedTask> expected = {
      {UP_OP_FILE_RENAME, renamed, Local("P/f28.txt"), "", 1, 0, 71},
      {UP_OP_FILE_MOVE, moved, Local("other/in.txt"), "", 1, 0, 72},
  };
  EXPECT_EQ(m_up.Tasks(), expected) << testing::PrintToString(m_up.Tasks());
  EXPECT_EQ(m_ignore.GetCount(), 0);
}

// The program renamed folder Q to q for the service, and later back to Q
// (its rows follow at once) just after the user moved a file out of it; the
// user's move is reported first, under q. Undoing the earlier reported rename
// leads to the very rows the program's rename back made: taken for the
// file's, the move went from q, where nothing is known, and went up as a new
// file while the service kept the old one in Q as well.
TEST_F(FileWatchMessageFilterTest, AMoveOutOfAFolderTheProgramRenamedBackFollowsTheRename) {
  SaveFolder(FolderRow(70, Local("q"), 1));
  SaveFolder(FolderRow(71, Local("q/box"), 70));
  SaveFolder(FolderRow(73, Local("d"), 1));
  const juce::String moved = Write("d/f2.txt", "moved out");
  SaveFile(FileRow(72, Local("q/box/f2.txt"), 71, SyncHelper::GetFileMD5(moved)));
  Folder("q/box");
  m_ignore.Add(Local("Q"), Local("q"), RN);
  Deliver(RN, Local("q"), Local("Q"));
  TranslateAll();
  ASSERT_TRUE(m_up.Tasks().empty()) << testing::PrintToString(m_up.Tasks());

  m_ignore.Add(Local("q"), Local("Q"), RN);
  SaveFolder(FolderRow(70, Local("Q"), 1));
  SyncFileDataManager::ReplacePathPrefix(Local("q") + "/", Local("Q") + "/");
  ASSERT_TRUE(juce::File(Local("q")).moveFileTo(juce::File(Local("Q"))));
  Deliver(MV, moved, Local("q/box/f2.txt"));
  Deliver(RN, Local("Q"), Local("q"));
  TranslateAll();

  const std::vector<QueuedTask> expected = {
      {UP_OP_FILE_MOVE, moved, Local("Q/box/f2.txt"), "", 1, 0, 72},
  };
  EXPECT_EQ(m_up.Tasks(), expected) << testing::PrintToString(m_up.Tasks());
  EXPECT_EQ(m_ignore.GetCount(), 0);
}

// The program renamed folder Q to P for the service and has not moved the
// rows yet when the user's renames and move inside it, made before, come
// through: they go from where the rows know the items, and follow the
// folder's rows from there. Sent from P, nothing was known there: they went
// up as new items and the service kept them under their old names as well.
TEST_F(FileWatchMessageFilterTest, ChangesInAFolderTheProgramRenamedGoFromItsRowsNotYetRenamed) {
  SaveFolder(FolderRow(70, Local("Q"), 1));
  SaveFolder(FolderRow(74, Local("Q/sub"), 70));
  SaveFolder(FolderRow(75, Local("Q/docs"), 70));
  const juce::String moved = Write("P/sub/f26.txt", "moved"), renamed = Write("P/b.txt", "renamed");
  const juce::String inside = Write("P/papers/in.txt", "inside");
  SaveFile(FileRow(71, Local("Q/f26.txt"), 70, SyncHelper::GetFileMD5(moved)));
  SaveFile(FileRow(72, Local("Q/a.txt"), 70, SyncHelper::GetFileMD5(renamed)));
  SaveFile(FileRow(73, Local("Q/docs/in.txt"), 75, SyncHelper::GetFileMD5(inside)));
  m_ignore.Add(Local("Q"), Local("P"), RN);

  Deliver(MV, Local("Q/sub/f26.txt"), Local("Q/f26.txt"));
  Deliver(RN, Local("Q/b.txt"), Local("Q/a.txt"));
  Deliver(RN, Local("Q/papers"), Local("Q/docs"));
  TranslateAll();
  const std::vector<QueuedTask> expected = {
      {UP_OP_FILE_MOVE, moved, Local("Q/f26.txt"), "", 1, 0, 71},
      {UP_OP_FILE_RENAME, renamed, Local("Q/a.txt"), "", 1, 0, 72},
      {UP_OP_FOLDER_RENAME, Local("P/papers"), Local("Q/docs"), "", 0, 0, 0},
  };
  EXPECT_EQ(m_up.Tasks(), expected) << testing::PrintToString(m_up.Tasks());

  // The program's rename is stored and reported: nothing more goes up.
  SaveFolder(FolderRow(70, Local("P"), 1));
  SyncFileDataManager::ReplacePathPrefix(Local("Q") + "/", Local("P") + "/");
  Deliver(RN, Local("P"), Local("Q"));
  TranslateAll();
  EXPECT_EQ(m_up.Tasks(), expected) << testing::PrintToString(m_up.Tasks());
  EXPECT_EQ(m_ignore.GetCount(), 0);
}

// The user moved a file into "my folder" just as the program found the
// service's folder of that name stand at R too and moved what "my folder"
// held into R one by one (the folder itself is removed, never relocated). The
// user's move is reported after: it goes to where the file stands now. Sent
// to the old place, the move found its folder gone and deleted the file on
// the service while the device kept it in R.
TEST_F(FileWatchMessageFilterTest, AMoveIntoAFolderTheProgramMergedAwayGoesWhereTheFileStandsNow) {
  SaveFolder(FolderRow(90, Local("box"), 1));
  SaveFolder(FolderRow(91, Local("R"), 1));
  const juce::String placed = Write("my folder/report.docx", "in step");
  SaveFile(FileRow(92, Local("box/report.docx"), 90, SyncHelper::GetFileMD5(placed)));
  Folder("R");
  Deliver(MV, placed, Local("box/report.docx"));

  const juce::String merged = Local("R/report.docx");
  m_ignore.Add(placed, merged, MV);
  ASSERT_TRUE(juce::File(placed).moveFileTo(juce::File(merged)));
  m_ignore.Add(Local("my folder"), Local("my folder"), D);
  ASSERT_TRUE(juce::File(Local("my folder")).deleteRecursively());
  Deliver(MV, merged, placed);
  Deliver(D, Local("my folder"));
  TranslateAll();

  const std::vector<QueuedTask> expected = {{UP_OP_FILE_MOVE, merged, Local("box/report.docx"), "", 1, 0, 92}};
  EXPECT_EQ(DistinctTasks(), expected) << testing::PrintToString(m_up.Tasks());
}

// The user made a file in "my folder" just before the program found the
// service's folder of that name stand at R too and moved what "my folder"
// held into R one by one. The addition, reported before the program's move
// (or delivered only after it, while its report still comes), goes up from
// where the file stands now: the program's own report of the move sends
// nothing of an item no row knows, and taken to bring the file there, it
// left the service without it for good.
TEST_F(FileWatchMessageFilterTest, ANewFileInAFolderTheProgramMergedAwayGoesUpWhereItStandsNow) {
  for (const bool deliveredFirst : {true, false}) {
    SCOPED_TRACE(deliveredFirst ? "delivered before the merge" : "delivered after the merge");
    m_up.Forget();
    SaveFolder(FolderRow(91, Local("R"), 1));
    const juce::String placed = Write("my folder/new.txt", "made a moment ago");
    Folder("R");
    if (deliveredFirst) Deliver(A, placed);

    const juce::String merged = Local("R/new.txt");
    m_ignore.Add(placed, merged, MV);
    ASSERT_TRUE(juce::File(placed).moveFileTo(juce::File(merged)));
    m_ignore.Add(Local("my folder"), Local("my folder"), D);
    ASSERT_TRUE(juce::File(Local("my folder")).deleteRecursively());
    if (!deliveredFirst) Deliver(A, placed);
    Deliver(MV, merged, placed);
    Deliver(D, Local("my folder"));
    TranslateAll();

    const std::vector<QueuedTask> expected = {
        {UP_OP_FILE_ADD, merged, merged, SyncHelper::GetFileMD5(merged), 1, 0, 0}};
    EXPECT_EQ(DistinctTasks(), expected) << testing::PrintToString(m_up.Tasks());
    ASSERT_TRUE(juce::File(merged).deleteFile());
  }
}

// The program renamed a folder for the service and the user renamed it again
// at once: the program's look into the folder, made under the user's name,
// finds the folders in it stored under the program's name, not new ones.
// Sent as new, a folder there stood twice on the service.
TEST_F(FileWatchMessageFilterTest, AFolderInAFolderTheUserRenamesRightAfterTheProgramIsNoNewFolder) {
  SaveFolder(FolderRow(50, Local("Q"), 1));
  SaveFolder(FolderRow(51, Local("Q/sub"), 50));
  const juce::String file = Write("N/sub/f.txt", "in step");
  SaveFile(FileRow(52, Local("Q/sub/f.txt"), 51, SyncHelper::GetFileMD5(file)));
  m_ignore.Add(Local("my folder"), Local("Q"), RN);

  Deliver(RN, Local("Q"), Local("my folder"));
  Deliver(RN, Local("N"), Local("Q"));
  TranslateAll();

  const std::vector<QueuedTask> expected = {{UP_OP_FOLDER_RENAME, Local("N"), Local("Q"), "", 0, 0, 0}};
  EXPECT_EQ(DistinctTasks(), expected) << testing::PrintToString(m_up.Tasks());
}

// The user renamed Q/f/a.txt to x and at once moved x into Q/docs; then the
// program renamed Q to P for the service (its rows follow at once). All three
// reports come after: the move, delivered while the program's rename stood,
// is found at P already, the rename only once the folder's report rewrote it.
// The move still follows the rename it chains onto: sent first, it found its
// source unknown and went up as a new file beside the renamed one.
TEST_F(FileWatchMessageFilterTest, AMoveOfARenamesTargetReportedBeforeTheProgramsFolderRenameChainsOntoIt) {
  SaveFolder(FolderRow(80, Local("P"), 1));
  SaveFolder(FolderRow(81, Local("P/f"), 80));
  SaveFolder(FolderRow(82, Local("P/docs"), 80));
  const juce::String moved = Write("P/docs/x", "in step");
  SaveFile(FileRow(83, Local("P/f/a.txt"), 81, SyncHelper::GetFileMD5(moved)));
  m_ignore.Add(Local("Q"), Local("P"), RN);

  Deliver(RN, Local("Q/f/x"), Local("Q/f/a.txt"));
  Deliver(MV, Local("Q/docs/x"), Local("Q/f/x"));
  Deliver(RN, Local("P"), Local("Q"));
  TranslateAll();

  const std::vector<QueuedTask> expected = {
      {UP_OP_FILE_RENAME, Local("P/f/x"), Local("P/f/a.txt"), "", 1, 0, 83},
      {UP_OP_FILE_MOVE, moved, Local("P/f/x"), "", 1, 0, 0},
  };
  EXPECT_EQ(m_up.Tasks(), expected) << testing::PrintToString(m_up.Tasks());
}

// The user moved folder d/P/burst to the top, then the program renamed d/P to
// d/box for the service (its rows follow at once), and both reports come
// after. The move goes from where the rows know the folder: its files move,
// and the folder at d/box/burst leaves the service. Sent from d/P/burst, the
// files went up as new and the service kept the folder under d/box as well,
// which this device never got back.
TEST_F(FileWatchMessageFilterTest, AFolderMovedOutOfAFolderTheProgramRenamesAfterIsMovedFromItsRowsPlace) {
  SaveFolder(FolderRow(60, Folder("d/box"), 1));
  SaveFolder(FolderRow(61, Local("d/box/burst"), 60));
  const juce::String file = Write("burst/f0.txt", "in step");
  SaveFile(FileRow(62, Local("d/box/burst/f0.txt"), 61, SyncHelper::GetFileMD5(file)));
  m_ignore.Add(Local("d/P"), Local("d/box"), RN);

  Deliver(MV, Local("burst"), Local("d/P/burst"));
  Deliver(RN, Local("d/box"), Local("d/P"));
  TranslateAll();

  const std::vector<QueuedTask> expected = {
      {UP_OP_FOLDER_ADD, Local("burst"), Local("burst"), "", 0, 0, 0},
      {UP_OP_FILE_MOVE, file, Local("d/box/burst/f0.txt"), "", 1, 0, 62},
      {UP_OP_FOLDER_DELETE, Local("d/box/burst"), Local("d/box/burst"), "", 0, 61, 61},
  };
  EXPECT_EQ(m_up.Tasks(), expected) << testing::PrintToString(m_up.Tasks());
}

// The user renamed burst/f9.txt to notes 1.txt, the program renamed burst to
// d for the service, and the user renamed d/notes 1.txt to data.bin; the
// first report is translated before the program's comes. It goes from the
// file's row under d, and the second rename chains onto it: dropped as gone,
// the second went up as a new file and the service kept d/f9.txt beside it.
TEST_F(FileWatchMessageFilterTest, ARenameReportedBeforeTheProgramsFolderRenameWithItsTargetGoneChainsOn) {
  SaveFolder(FolderRow(70, Folder("d"), 1));
  const juce::String file = Write("d/data.bin", "in step");
  SaveFile(FileRow(71, Local("d/f9.txt"), 70, SyncHelper::GetFileMD5(file)));
  m_ignore.Add(Local("burst"), Local("d"), RN);

  Deliver(RN, Local("burst/notes 1.txt"), Local("burst/f9.txt"));
  TranslateAll();
  Deliver(RN, Local("d"), Local("burst"));
  Deliver(RN, file, Local("d/notes 1.txt"));
  TranslateAll();

  const std::vector<QueuedTask> expected = {
      {UP_OP_FILE_RENAME, Local("d/notes 1.txt"), Local("d/f9.txt"), "", 1, 0, 71},
      {UP_OP_FILE_RENAME, file, Local("d/notes 1.txt"), "", 1, 0, 0},
  };
  EXPECT_EQ(m_up.Tasks(), expected) << testing::PrintToString(m_up.Tasks());
}

// The user renamed docs/b/f7.txt to smile.md, the program renamed docs to d
// for the service, and the user wrote docs/b/smile.md anew at the old place
// before the rename's report was translated. The rename happened inside the
// folder, so it is the stored file's rename in d; the new file goes up as
// new. Kept at the old place because something stood there, the rename left
// the file's row there, the new file went up as an edit of the stored one,
// and the pull could never move the row to where the file stood.
TEST_F(FileWatchMessageFilterTest, ARenameReportedBeforeTheProgramsFolderRenameFollowsItThoughANewFileTookTheOldPlace) {
  SaveFolder(FolderRow(90, Folder("d"), 1));
  SaveFolder(FolderRow(91, Folder("d/b"), 90));
  const juce::String file = Write("d/b/smile.md", "in step");
  SaveFile(FileRow(92, Local("d/b/f7.txt"), 91, SyncHelper::GetFileMD5(file)));
  m_ignore.Add(Local("docs"), Local("d"), RN);
  const juce::String fresh = Write("docs/b/smile.md", "written anew");

  Deliver(RN, Local("docs/b/smile.md"), Local("docs/b/f7.txt"));
  TranslateAll();
  Deliver(RN, Local("d"), Local("docs"));
  Deliver(A, Local("docs"));
  Deliver(A, Local("docs/b"));
  Deliver(A, fresh);
  TranslateAll();

  const std::vector<QueuedTask> tasks = DistinctTasks();
  ASSERT_FALSE(tasks.empty());
  EXPECT_EQ(tasks[0], (QueuedTask{UP_OP_FILE_RENAME, file, Local("d/b/f7.txt"), "", 1, 0, 92}))
      << testing::PrintToString(tasks);
  const QueuedTask added{UP_OP_FILE_ADD, fresh, fresh, SyncHelper::GetFileMD5(fresh), 1, 0, 0};
  EXPECT_NE(std::find(tasks.begin(), tasks.end(), added), tasks.end()) << testing::PrintToString(tasks);
}

// The user renamed a stored folder twice (by case, then to P) and, at once, a
// file in it; the look into P comes before the file's rename is reported and
// finds the file under its new name, which no row knows. Its row is under the
// folder's first name still: the file is the renamed one, whose own report
// carries it. Sent as new, it stood on the service under both names. So it
// is when the first rename is reported only once the second was made (its
// new name gone by then).
TEST_F(FileWatchMessageFilterTest, AFileRenamedInAFolderRenamedTwiceIsNoNewFile) {
  for (const bool reportedLate : {false, true}) {
    SCOPED_TRACE(reportedLate ? "first rename reported late" : "first rename reported at once");
    m_up.Forget();
    const std::string top = reportedLate ? "Q" : "Data.bin", low = reportedLate ? "q" : "data.bin";
    const juce::int64 id = reportedLate ? 65 : 60;
    SaveFolder(FolderRow(id, Local(top), 1));
    SaveFolder(FolderRow(id + 1, Local(top + "/docs"), id));
    const juce::String file = Write(low + "/docs/notes 1.txt", "in step " + top);
    SaveFile(FileRow(id + 2, Local(top + "/docs/notes 1.txt"), id + 1, SyncHelper::GetFileMD5(file)));
    const juce::String renamedFolder = Local(reportedLate ? "R" : "P");
    if (!reportedLate) {
      Deliver(RN, Local(low), Local(top));
      TranslateAll();
    }
    ASSERT_EQ(std::rename(Local(low).toRawUTF8(), renamedFolder.toRawUTF8()), 0);
    const juce::String renamed = renamedFolder + "/docs/a.txt";
    ASSERT_EQ(std::rename((renamedFolder + "/docs/notes 1.txt").toRawUTF8(), renamed.toRawUTF8()), 0);
    if (reportedLate) Deliver(RN, Local(low), Local(top));
    Deliver(RN, renamedFolder, Local(low));
    TranslateAll();
    Deliver(RN, renamed, renamedFolder + "/docs/notes 1.txt");
    TranslateAll();

    const std::vector<QueuedTask> tasks = DistinctTasks();
    for (const QueuedTask& t : tasks) EXPECT_TRUE(t.op != UP_OP_FILE_ADD && t.op != UP_OP_FOLDER_ADD) << t;
    EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
      return t.op == UP_OP_FILE_RENAME && t.path == renamed;
    })) << testing::PrintToString(tasks);
    // The first rename goes from the rows' name, never from the last one.
    EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
      return t.op == UP_OP_FOLDER_RENAME && t.srcPath == Local(top);
    })) << testing::PrintToString(tasks);
    for (const QueuedTask& t : tasks) EXPECT_FALSE(t.op == UP_OP_FOLDER_RENAME && t.srcPath == t.path) << t;
  }
}

// The user renamed a stored folder by case and, at once, a folder in it; the
// look into the renamed folder comes before the inner rename is reported and
// finds the inner folder under its new name, which no row knows. It is the
// renamed one, whose own report carries it: sent as new, it took the name on
// the service first, and the rename then landed beside it under another.
TEST_F(FileWatchMessageFilterTest, AFolderRenamedInAFolderRenamedAMomentBeforeIsNoNewFolder) {
  struct Case {
    std::string stored, renamed, inner;  // the inner folder is renamed from docs
  };
  juce::int64 id = 90;
  for (const Case& c : {Case{"R", "r", "Docs"}, Case{"S", "T", "box"}}) {
    SCOPED_TRACE(c.inner);
    m_up.Forget();
    const juce::int64 outer = id++, inner = id++;
    SaveFolder(FolderRow(outer, Local(c.stored), 1));
    SaveFolder(FolderRow(inner, Local(c.stored + "/docs"), outer));
    const juce::String file = Write(c.renamed + "/" + c.inner + "/f.txt", "in step");
    SaveFile(FileRow(id++, Local(c.stored + "/docs/f.txt"), inner, SyncHelper::GetFileMD5(file)));

    Deliver(RN, Local(c.renamed), Local(c.stored));
    TranslateAll();
    Deliver(RN, Local(c.renamed + "/" + c.inner), Local(c.renamed + "/docs"));
    TranslateAll();

    const std::vector<QueuedTask> tasks = DistinctTasks();
    for (const QueuedTask& t : tasks) EXPECT_TRUE(t.op != UP_OP_FOLDER_ADD && t.op != UP_OP_FILE_ADD) << t;
    EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
      return t.op == UP_OP_FOLDER_RENAME && t.path == Local(c.renamed + "/" + c.inner);
    })) << testing::PrintToString(tasks);
  }
}

// As above with an empty inner folder, whose rename the watcher still holds
// back when the outer rename's walk finds it: nothing in it tells it from a
// new folder. Sent as new, the service got a second folder beside the
// renamed one, which the other devices kept and this one lost.
TEST_F(FileWatchMessageFilterTest, AnEmptyFolderRenamedInAFolderRenamedAMomentBeforeIsNoNewFolder) {
  SaveFolder(FolderRow(95, Local("R"), 1));
  SaveFolder(FolderRow(96, Local("R/新建文件夹"), 95));
  const juce::String d = Folder("P/d");
  m_filter->SetReportHeld([&](const juce::String& path) { return path == d; });
  Deliver(RN, Local("P"), Local("R"));
  TranslateAll();
  m_filter->SetReportHeld(nullptr);
  Deliver(RN, d, Local("P/新建文件夹"));
  TranslateAll();

  const std::vector<QueuedTask> tasks = DistinctTasks();
  for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FOLDER_ADD) << t;
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.op == UP_OP_FOLDER_RENAME && t.path == d;
  })) << testing::PrintToString(tasks);
}

// A folder made in a folder that is renamed at once: the addition's report
// finds the new folder gone, and the rename's look at the renamed folder is
// what sends it. The filter's thread may take the rename up before the
// watcher's delivery of it has returned; the rename then must not count as a
// report of the new folder still held back, or nothing ever sent the folder.
TEST_F(FileWatchMessageFilterTest, ANewFolderInAFolderRenamedAtOnceGoesUpThoughTheRenameIsTakenUpDuringItsDelivery) {
  SaveFolder(FolderRow(120, Local("notes"), 1));
  Folder("notes/docs");
  ASSERT_TRUE(juce::File(Local("notes")).moveFileTo(juce::File(Local("docs"))));
  Deliver(A, Local("notes/docs"));
  TranslateAll();
  EXPECT_TRUE(m_up.Tasks().empty());

  // The real delivery target; its handler queues the change and translates
  // it before returning, as the filter's thread may.
  struct TranslatingAtOnce : IWatcherChangeHandler {
    FileWatchMessageFilter* filter;
    void OnFileAdded(CFileSystemEventArgs*) override {}
    void OnFileDeleted(CFileSystemEventArgs*) override {}
    void OnFileRenamed(CFileSystemEventArgs* args) override {
      filter->OnFileRenamed(args);
      while (filter->TranslateFrontMessage()) {
      }
    }
    void OnFileChanged(CFileSystemEventArgs*) override {}
    void OnFileMoved(CFileSystemEventArgs*) override {}
    void OnWatchError(CFileSystemEventArgs*) override {}
    void OnWatchStarted(CFileSystemEventArgs*) override {}
    void OnWatchStopped(CFileSystemEventArgs*) override {}
  } handler;
  handler.filter = m_filter.get();
  CWatcherDeliveryTarget target(&handler);
  m_filter->SetReportHeld([&](const juce::String& path) { return target.HasUndelivered(C(path), PendingScope::kAny); });
  CRenamedEventArgs rename(RN, C(Local("docs")), C(Local("notes")));
  target.Sent(&rename, WatcherEvent{C(Local("docs")), C(Local("notes")), RN});
  target.DeliverNow(&rename);
  m_filter->SetReportHeld(nullptr);

  const std::vector<QueuedTask> expected = {
      {UP_OP_FOLDER_RENAME, Local("docs"), Local("notes"), "", 0, 0, 0},
      {UP_OP_FOLDER_ADD, Local("docs/docs"), Local("docs/docs"), "", 0, 0, 0},
  };
  EXPECT_EQ(DistinctTasks(), expected) << testing::PrintToString(m_up.Tasks());
  EXPECT_FALSE(target.HasUndelivered(C(Local("docs")), PendingScope::kAny));
}

// A folder renamed from docs to R and on to Q, both renames gone up, another
// device's docs come down at the name it left; then a new empty folder made
// at R and its parent renamed at once: the addition's report finds R gone,
// and only the rename's walk can send it. R is no name the rows know of it:
// the rename on to Q left R empty, and the docs before it is the other
// folder's row. Taken for that row's folder, R never went up.
TEST_F(FileWatchMessageFilterTest, ANewFolderAtANameARenameLeftGoesUpWithItsParentsRename) {
  const juce::String p = Local("P/p"), renamed = Local("P/新建文件夹");
  SaveFolder(FolderRow(200, p, 1));
  SaveFolder(FolderRow(201, p + "/docs", 200));
  Folder("P/p/Q");
  Deliver(RN, p + "/R", p + "/docs");
  Deliver(RN, p + "/Q", p + "/R");
  TranslateAll();
  SaveFolder(FolderRow(201, p + "/Q", 200));  // both renames went up
  Folder("P/p/docs");
  SaveFolder(FolderRow(202, p + "/docs", 200));  // the other device's docs came down
  m_up.Forget();

  Folder("P/p/R");
  ASSERT_TRUE(juce::File(p).moveFileTo(juce::File(renamed)));
  Deliver(A, p + "/R");
  TranslateAll();
  EXPECT_TRUE(m_up.Tasks().empty()) << testing::PrintToString(m_up.Tasks());
  Deliver(RN, renamed, p);
  TranslateAll();

  const std::vector<QueuedTask> tasks = DistinctTasks();
  EXPECT_NE(TaskAt(tasks, UP_OP_FOLDER_ADD, renamed + "/R", renamed + "/R"), tasks.end())
      << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_NE(t.path, renamed + "/docs") << t;
  for (const QueuedTask& t : tasks) EXPECT_NE(t.path, renamed + "/Q") << t;
}

// A folder renamed away (Q to box) long ago, a new folder made at its old
// name, and that one renamed by case and straight back: the first case
// rename's report finds its new name gone again. Its source is the new
// folder, never the old one the earlier rename took elsewhere: sent from
// there, the old folder was renamed onto the new one's name on the service.
TEST_F(FileWatchMessageFilterTest, ARenameThereAndBackInAFolderMadeAtAnOldNameGoesFromThatFolder) {
  const juce::String q = Local("Q"), low = Local("q"), box = Local("📁 box");
  SaveFolder(FolderRow(70, q, 1));
  Folder("📁 box");
  Deliver(RN, box, q);
  TranslateAll();
  SaveFolder(FolderRow(70, box, 1));  // the rename went up
  Folder("Q");
  SaveFolder(FolderRow(71, q, 1));
  m_up.Forget();

  // Both case renames were made before either was reported: Q stands again.
  Deliver(RN, low, q);
  Deliver(RN, q, low);
  TranslateAll();

  const std::vector<QueuedTask> tasks = DistinctTasks();
  for (const QueuedTask& t : tasks) {
    EXPECT_NE(t.srcPath, box) << t;
    EXPECT_NE(t.path, box) << t;
  }
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.op == UP_OP_FOLDER_RENAME && t.srcPath == q && t.id == 71;
  })) << testing::PrintToString(tasks);
}

// A folder renamed away and straight back, both reports read together: the
// way out follows the way back and goes as a rename of the folder to its own
// name; the way back went as one from a name no row had. Met on the way back
// from a move's target, that rename led nowhere: a folder moved into the
// folder's parent while that parent's rename waited (for the removal of the
// folder that held its new name) found no folder, and its files went up anew
// beside their old selves. What changed in the folder still goes up.
TEST_F(FileWatchMessageFilterTest, AFolderRenamedAwayAndStraightBackLeadsTheQueuedRenamesBackToItsRows) {
  {
    SCOPED_TRACE("alone");
    const juce::String f = Folder("t/F"), g = Local("t/G");
    SaveFolder(FolderRow(70, f, 10));
    SaveFile(FileRow(71, f + "/a.txt", 70, SyncHelper::GetFileMD5(Write("t/F/a.txt", "one"))));
    // Left by an earlier walk to the report the watcher held.
    const juce::String added = Write("t/F/new.txt", "new");
    Deliver(RN, g, f);
    Deliver(RN, f, g);
    TranslateAll();
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    for (const QueuedTask& t : tasks) {
      EXPECT_NE(t.srcPath, g) << testing::PrintToString(tasks);
      EXPECT_NE(t.path, g) << testing::PrintToString(tasks);
    }
    EXPECT_EQ(m_up.PathBeforeFolderRenames(f + "/a.txt"), f + "/a.txt");
    EXPECT_NE(TaskAt(tasks, UP_OP_FILE_ADD, added, added), tasks.end()) << testing::PrintToString(tasks);
  }
  m_up.Forget();
  // P moved into E/P, E renamed to P, and E/P (now P/P) renamed away and back.
  const juce::String p = Local("r/P"), e = Local("r/E"), ep = Local("r/E/P");
  SaveFolder(FolderRow(80, p, 10));
  SaveFolder(FolderRow(81, e, 10));
  SaveFolder(FolderRow(82, ep, 81));
  SaveFile(FileRow(83, p + "/x.txt", 80, SyncHelper::GetFileMD5(Write("r/P/P/P/x.txt", "one"))));
  Deliver(MV, Local("r/E/P/P"), p);
  Write("r/P/P/P/x.txt", "two");
  Deliver(M, Local("r/E/P/P/x.txt"));
  Deliver(RN, p, e);
  Deliver(RN, Local("r/P/docs"), Local("r/P/P"));
  Deliver(RN, Local("r/P/P"), Local("r/P/docs"));
  TranslateAll();
  const std::vector<QueuedTask> tasks = m_up.Tasks();
  ASSERT_NE(TaskAt(tasks, UP_OP_FILE_MOVE, Local("r/E/P/P/x.txt"), p + "/x.txt"), tasks.end())
      << testing::PrintToString(tasks);
  EXPECT_NE(TaskAt(tasks, UP_OP_FOLDER_RENAME, p, e), tasks.end()) << testing::PrintToString(tasks);
  for (const QueuedTask& t : tasks) EXPECT_NE(t.srcPath, Local("r/P/docs")) << testing::PrintToString(tasks);
  // The up manager takes the move to the names the renames give; the move
  // finds its folder back through them.
  EXPECT_EQ(m_up.PathBeforeFolderRenames(Local("r/P/P/P")), Local("r/E/P/P"));
}

// A folder renamed away (Q to d) long ago; then another folder renamed to Q
// and at once on to box, so that the first of these is reported with Q gone.
// Its target is the name it took, never followed through the old Q's rename:
// sent to d, the folder went up under the other folder's name (taken, so
// "d (1)"), and box went up as a new folder beside it.
TEST_F(FileWatchMessageFilterTest, AFolderRenamedToAnOldNameAndOnAtOnceIsNotSentToWhereTheOldNameWent) {
  const juce::String q = Local("Q"), d = Local("d"), p = Local("P"), box = Local("📁 box");
  SaveFolder(FolderRow(70, q, 1));
  Folder("d");
  Deliver(RN, d, q);
  TranslateAll();
  SaveFolder(FolderRow(70, d, 1));  // the rename went up
  SaveFolder(FolderRow(71, p, 1));
  SaveFolder(FolderRow(72, Local("P/R"), 71));
  const juce::String file = Write("📁 box/R/x", "in step");
  SaveFile(FileRow(73, Local("P/R/x"), 72, SyncHelper::GetFileMD5(file)));
  m_up.Forget();

  // Both renames were made before either was reported.
  Deliver(RN, q, p);
  Deliver(RN, box, q);
  TranslateAll();

  const std::vector<QueuedTask> tasks = DistinctTasks();
  for (const QueuedTask& t : tasks) {
    EXPECT_FALSE(t.path == d || t.srcPath == d || t.path.startsWith(d + "/")) << t;
    EXPECT_TRUE(t.op != UP_OP_FOLDER_ADD && t.op != UP_OP_FILE_ADD) << t;
  }
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.op == UP_OP_FOLDER_RENAME && t.srcPath == p && t.path == box;
  })) << testing::PrintToString(tasks);
}

// The same for a move: a folder renamed away (docs to P) long ago; then
// another folder moved to docs and at once renamed on to Q, so that the move
// is reported with docs gone. Its target is the name it took: followed
// through the old rename, the move went as an addition of P beside the
// removal of d/docs, and the folder's files went up as new.
TEST_F(FileWatchMessageFilterTest, AFolderMovedToAnOldNameAndRenamedOnAtOnceIsNotSentToWhereTheOldNameWent) {
  const juce::String docs = Local("docs"), p = Local("P"), from = Local("d/docs"), q = Local("Q");
  SaveFolder(FolderRow(70, docs, 1));
  Folder("P");
  Deliver(RN, p, docs);
  TranslateAll();
  SaveFolder(FolderRow(70, p, 1));  // the rename went up
  Folder("d");
  SaveFolder(FolderRow(71, Local("d"), 1));
  SaveFolder(FolderRow(72, from, 71));
  const juce::String file = Write("Q/f.txt", "in step");
  SaveFile(FileRow(73, Local("d/docs/f.txt"), 72, SyncHelper::GetFileMD5(file)));
  m_up.Forget();

  // Both were made before either was reported.
  Deliver(MV, docs, from);
  Deliver(RN, q, docs);
  TranslateAll();

  auto inP = [&p](const juce::String& path) { return path == p || path.startsWith(p + "/"); };
  const std::vector<QueuedTask> tasks = DistinctTasks();
  for (const QueuedTask& t : tasks) EXPECT_FALSE(inP(t.path) || inP(t.srcPath)) << t;
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
    return t.op == UP_OP_FILE_MOVE && t.srcID == 73 && t.path == file;
  })) << testing::PrintToString(tasks);
}

// The user deleted a file just before the program, moving its folder for the
// service, took the folder's other files to the new place and removed the
// emptied old folder. The file's row stays at the old path for the user's
// change, whose report comes after the program listed the folder's removal:
// it is the user's, and goes up. Where the program removed a folder that stays
// where its rows say, what is reported inside it is still the program's.
TEST_F(FileWatchMessageFilterTest, AFileDeletedJustBeforeTheProgramMovedItsFolderIsDeletedOnTheService) {
  struct Case {
    std::string folder;
    bool moved;
    int tasks;
  };
  const Case cases[] = {{"moved", true, 1}, {"removed", false, 0}};
  juce::int64 id = 10;
  SaveFolder(FolderRow(++id, Folder("P"), 1));
  const juce::int64 newParent = id;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    m_up.Forget();
    const juce::String old = Local(c.folder);
    const juce::int64 folderID = ++id;
    SaveFolder(FolderRow(folderID, c.moved ? Folder("P/" + c.folder) : old, c.moved ? newParent : 1));
    SaveFile(FileRow(++id, old + "/Report.TXT", folderID));
    m_ignore.Add(old, old, D);

    Deliver(D, old + "/Report.TXT");
    Deliver(D, old);
    TranslateAll();
    const std::vector<QueuedTask> tasks = DistinctTasks();
    ASSERT_EQ(tasks.size(), static_cast<size_t>(c.tasks)) << testing::PrintToString(tasks);
    if (c.tasks == 1) {
      EXPECT_EQ(tasks[0].op, UP_OP_FILE_DELETE);
      EXPECT_EQ(tasks[0].path, old + "/Report.TXT");
    }
  }
}

// The user renamed burst to Burst and deleted a file in it, as the program
// renamed the folder above, P, to "my folder" for the service: the rows name
// the file "my folder/burst/f9.txt", and the removal, reported under P/Burst
// before the program's rename, matches neither name alone. It still goes up,
// whether the user's rename came before the program made its own (recorded
// under P) or after (recorded under "my folder").
TEST_F(FileWatchMessageFilterTest, AFileDeletedInAFolderRenamedByBothTheUserAndTheProgramIsDeleted) {
  for (const bool userFirst : {true, false}) {
    SCOPED_TRACE(userFirst ? "the user's rename delivered first" : "the program's rename made first");
    // Each case in folders of its own.
    const std::string p = userFirst ? "P1" : "P2", mine = userFirst ? "my folder 1" : "my folder 2";
    const int id = userFirst ? 90 : 95;
    SaveFolder(FolderRow(id, Local(mine), 1));
    SaveFolder(FolderRow(id + 1, Local(mine + "/burst"), id));
    SaveFile(FileRow(id + 2, Local(mine + "/burst/f9.txt"), id + 1));
    ASSERT_TRUE(juce::File(Local((userFirst ? p : mine) + "/Burst")).createDirectory());
    if (!userFirst) m_ignore.Add(Local(p), Local(mine), RN);

    Deliver(RN, Local(p + "/Burst"), Local(p + "/burst"));
    Deliver(D, Local(p + "/Burst/f9.txt"));
    if (userFirst) {
      m_ignore.Add(Local(p), Local(mine), RN);
      ASSERT_TRUE(juce::File(Local(p)).moveFileTo(juce::File(Local(mine))));
    }
    Deliver(RN, Local(mine), Local(p));
    TranslateAll();

    const std::vector<QueuedTask> tasks = DistinctTasks();
    const bool deleted = std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
      return t.op == UP_OP_FILE_DELETE && t.path == Local(mine + "/Burst/f9.txt");
    });
    EXPECT_TRUE(deleted) << testing::PrintToString(tasks);
  }
}

// A synced file swapped for a folder holding a new file, just as a pull
// moved the file's folder away: the move took the file's row to the new
// place and left the new folder at the old one, whose addition it queued.
// The swap's removal, reported after that, is of the file, not of the
// folder queued: no deletion goes up for the path (the service would lose
// what the folder holds). A folder gone since, or one whose report the
// watcher still holds back (a rename onto the path, maybe), leaves the
// removal standing.
TEST_F(FileWatchMessageFilterTest, ARemovalWhereAFolderTheProgramQueuedStandsIsOfTheItemBefore) {
  enum Then { kStands, kGone, kHeld };
  const std::pair<const char*, Then> cases[] = {{"stands", kStands}, {"gone", kGone}, {"held", kHeld}};
  juce::int64 id = 30;
  SaveFolder(FolderRow(++id, Folder("moved"), 1));
  const juce::int64 movedTo = id;
  for (const auto& [name, then] : cases) {
    SCOPED_TRACE(name);
    m_up.Forget();
    const juce::String swapped = Local(std::string(name) + ".txt");
    SaveFile(FileRow(++id, Write(std::string("moved/") + name + ".txt", "synced"), movedTo));
    const juce::String inner = Write(std::string(name) + ".txt/inner.txt", "the user's");
    auto* left = new UpSyncTask();
    left->m_nOp = UP_OP_FOLDER_ADD;
    left->m_bIsFile = 0;
    left->m_sPath = left->m_sSrcPath = swapped;
    m_up.AddTask(left);
    if (then == kGone) juce::File(swapped).deleteRecursively();
    if (then == kHeld) m_filter->SetReportHeld([&](const juce::String& path) { return path == swapped; });

    Deliver(D, swapped);
    if (then != kGone) {
      Deliver(A, swapped);
      Deliver(A, inner);
    }
    TranslateAll();
    m_filter->SetReportHeld(nullptr);
    const std::vector<QueuedTask> tasks = DistinctTasks();
    const bool removed = std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) {
      return t.path == swapped && (t.op == UP_OP_FOLDER_DELETE || t.op == UP_OP_FILE_DELETE);
    });
    EXPECT_EQ(removed, then != kStands) << testing::PrintToString(tasks);
  }
}

// The program renamed folder P to d for the service, and the watcher
// reported that rename; then the user put a file at P, replaced d by a new
// empty folder and renamed the file on, all before the filter came to it,
// and the watcher still held back the file's rename. The file's addition,
// gone from P, is of a new item at the name the rename had freed already.
// Followed through that rename it went as the new d's addition, which then
// took the old d's removal for its own: no deletion went up, and the
// service kept the old folder with what it held.
TEST_F(FileWatchMessageFilterTest, AnAdditionAtTheNameAReportedFolderRenameFreedIsNotOfThatFolder) {
  const juce::String old = Local("P");
  const juce::String d = Folder("d");
  const juce::String inner = Write("d/inner.txt", "inner");
  SaveFolder(FolderRow(80, d, 1));
  SaveFile(FileRow(81, inner, 80, SyncHelper::GetFileMD5(inner)));
  m_ignore.Add(old, d, RN);
  Deliver(RN, d, old);
  TranslateAll();
  m_up.Forget();

  Write("P", "the user's new file");
  Deliver(A, old);
  ASSERT_TRUE(juce::File(d).deleteRecursively());
  Deliver(D, d);
  Folder("d");
  Deliver(A, d);
  const juce::String smile = Local("smile.md");
  ASSERT_TRUE(juce::File(old).moveFileTo(juce::File(smile)));
  TranslateAll();
  Deliver(RN, smile, old);
  TranslateAll();

  // The old d goes, then the new one comes; the file goes as a file.
  const std::vector<QueuedTask> tasks = DistinctTasks();
  auto at = [&](int op, const juce::String& path) {
    return std::find_if(tasks.begin(), tasks.end(), [&](const QueuedTask& t) { return t.op == op && t.path == path; });
  };
  const auto removal = at(UP_OP_FOLDER_DELETE, d), addition = at(UP_OP_FOLDER_ADD, d);
  ASSERT_NE(removal, tasks.end()) << testing::PrintToString(tasks);
  ASSERT_NE(addition, tasks.end()) << testing::PrintToString(tasks);
  EXPECT_LT(removal, addition) << testing::PrintToString(tasks);
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const QueuedTask& t) { return t.isFile && t.path == smile; }))
      << testing::PrintToString(tasks);
}

// A stored folder left its name (moved into another folder, or removed), its
// old place's removal queued; a new folder was made at the name and renamed
// at once, the addition reported ahead of the rename. The rename is the new
// folder's, which its addition sends under the new name: sent as well, it
// renamed the row of the folder that left, and the service moved that folder
// to the new name beside the new one.
TEST_F(FileWatchMessageFilterTest, ANewFolderAtTheNameAStoredFolderLeftRenamedAtOnceIsNoRenameOfThatFolder) {
  struct Case {
    const char* name;
    bool movedAway;  // else removed
  };
  for (const Case& c : {Case{"moved away", true}, Case{"removed", false}}) {
    SCOPED_TRACE(c.name);
    StartNextCase("top", 90);
    const juce::String x = Folder("top/x"), box = Local("top/📁 box"), d = Local("top/d");
    SaveFolder(FolderRow(90, Local("top"), 1));
    SaveFolder(FolderRow(91, x, 90));
    SaveFolder(FolderRow(92, box, 90));
    if (c.movedAway) {
      const juce::String file = Write("top/x/📁 box/b.txt", "in step");
      SaveFile(FileRow(93, box + "/b.txt", 92, SyncHelper::GetFileMD5(file)));
      Deliver(MV, x + "/📁 box", box);
    } else {
      Deliver(D, box);
    }
    TranslateAll();
    ASSERT_NE(TaskAt(m_up.Tasks(), UP_OP_FOLDER_DELETE, box, box), m_up.Tasks().end())
        << testing::PrintToString(m_up.Tasks());

    Folder("top/d");  // made as 📁 box, renamed to d before either was reported
    Deliver(A, box);
    Deliver(RN, d, box);
    TranslateAll();

    const std::vector<QueuedTask> tasks = DistinctTasks();
    for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FOLDER_RENAME) << t;
    EXPECT_NE(TaskAt(tasks, UP_OP_FOLDER_ADD, d, d), tasks.end()) << testing::PrintToString(tasks);
  }
}

// A stored folder Q moved into a folder S there, S renamed to Q at once and
// on to P, all reported before any is translated: Q's move finds its new
// place gone, and its old place's removal is held for the report that takes
// it on. The rename from Q is S's, whose first rename, read already, went to
// P. Sent as well, it renamed Q's own row on the service to P, which S held
// there, and Q came back under a copy name with its files twice.
TEST_F(FileWatchMessageFilterTest, ARenameFromTheNameAFolderOnATripLeftIsNotThatFolders) {
  const juce::String q = Local("Q"), s = Local("S"), p = Local("P");
  SaveFolder(FolderRow(91, q, 1));
  SaveFolder(FolderRow(92, s, 1));
  SaveFolder(FolderRow(93, s + "/inner", 92));
  const juce::String file = Write("P/Q/x.txt", "in Q");
  SaveFile(FileRow(94, q + "/x.txt", 91, SyncHelper::GetFileMD5(file)));
  Folder("P/inner");

  Deliver(MV, s + "/inner/Q", q);
  Deliver(RN, q, s);
  Deliver(MV, q + "/Q", q + "/inner/Q");
  Deliver(RN, p, q);
  TranslateAll();

  const std::vector<QueuedTask> tasks = DistinctTasks();
  EXPECT_NE(TaskAt(tasks, UP_OP_FOLDER_RENAME, p, s), tasks.end()) << testing::PrintToString(tasks);
  EXPECT_EQ(TaskAt(tasks, UP_OP_FOLDER_RENAME, p, q), tasks.end()) << testing::PrintToString(tasks);
}

TEST_F(FileWatchMessageFilterTest, AFileAboveTheSizeLimitIsReportedNotQueued) {
  UserConfigInfo config = GetAccountData()->GetUserConfig();
  config.UC_FileSizeLimit = 4;
  GetAccountData()->SetUserConfig(config);
  juce::String exact = Write("four.txt", "1234");
  juce::String big = Write("five.txt", "12345");
  Deliver(A, exact);
  Deliver(A, big);
  TranslateAll();
  ASSERT_EQ(m_up.Tasks().size(), 1u);
  EXPECT_EQ(m_up.Tasks()[0].path, exact);
  EXPECT_EQ(m_filter->GetMessageCount(), 0);
  GetAccountData()->SetUserConfig(UserConfigInfo());
}

TEST_F(FileWatchMessageFilterTest, TheThreadWaitsWhileHeldOrWhileAnUpOperationRuns) {
  juce::String file = Write("t.txt", "t");
  m_up.SetBusy(2);
  m_filter->SetHold(false);
  Deliver(A, file);
  // Busy: the message stays (the thread looks again each turn).
  EXPECT_EQ(m_filter->GetMessageCount(), 1);
  m_up.SetBusy(0);
  m_filter->Wake();
  ASSERT_TRUE(m_up.WaitFor([](const std::vector<QueuedTask>& t) { return t.size() == 1; }));
  EXPECT_EQ(m_filter->GetMessageCount(), 0);
}

// With an endless idle wait, only the signals move the thread: the release,
// each change, a lost watch.
TEST_F(FileWatchMessageFilterTest, AnIdleThreadWakesForItsReleaseEachChangeAndALostWatch) {
  m_filter->SetIdleWaitMs(INFINITE);
  std::mutex lock;
  std::condition_variable rescanned;
  int rescans = 0;
  m_filter->SetRescan([&] {
    std::lock_guard guard(lock);
    ++rescans;
    rescanned.notify_all();
  });
  const juce::String a = Write("a.txt", "a"), b = Write("b.txt", "b");
  Deliver(A, a);
  EXPECT_EQ(m_filter->GetMessageCount(), 1);  // held
  m_filter->SetHold(false);
  m_filter->Wake();
  ASSERT_TRUE(m_up.WaitFor([](const std::vector<QueuedTask>& t) { return t.size() == 1; }));
  Deliver(A, b);
  ASSERT_TRUE(m_up.WaitFor([](const std::vector<QueuedTask>& t) { return t.size() == 2; }));
  CFileSystemEventArgs lost(A, C(Local("")));
  m_filter->OnWatchError(&lost);
  std::unique_lock guard(lock);
  EXPECT_TRUE(rescanned.wait_for(guard, std::chrono::seconds(15), [&] { return rescans == 1; }));
}

TEST_F(FileWatchMessageFilterTest, ChangesReachTheUpTaskManagersQueues) {
  SyncUpTaskManager manager(nullptr);
  UpTaskManagerQueue queue(&manager);
  FileWatchMessageFilter filter("FileWatchMessageFilter", &queue, &m_ignore);
  juce::String sub = Folder("sub");
  juce::String file = Write("sub/x.txt", "x");
  CFileSystemEventArgs folderAdded(A, C(sub));
  CFileSystemEventArgs fileAdded(A, C(file));
  filter.OnFileAdded(&folderAdded);
  filter.OnFileAdded(&fileAdded);
  while (filter.TranslateFrontMessage()) {
  }
  juce::File(file).deleteFile();
  CFileSystemEventArgs fileRemoved(D, C(file));  // known only from its queued addition
  filter.OnFileDeleted(&fileRemoved);
  while (filter.TranslateFrontMessage()) {
  }
  EXPECT_EQ(manager.DescribeQueue(UP_QUEUE_NO_DEPEND), (std::vector<std::pair<int, juce::String>>{{UP_OP_FOLDER_ADD, sub}}));
  EXPECT_EQ(manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND),
            (std::vector<std::pair<int, juce::String>>{{UP_OP_FILE_ADD, file}, {UP_OP_FILE_DELETE, file}}));
  // A folder whose addition the program queued stands where the removal of
  // an earlier item is reported: the manager tells the filter of that
  // addition, and no deletion follows it.
  const juce::String left = Folder("left");
  manager.QueueLocalFolderAdd(left);
  CFileSystemEventArgs earlierRemoved(D, C(left));
  filter.OnFileDeleted(&earlierRemoved);
  while (filter.TranslateFrontMessage()) {
  }
  for (const int number : {UP_QUEUE_NO_DEPEND, UP_QUEUE_FILE_AND_DEPEND, UP_QUEUE_WAIT_AND_DEPEND})
    for (const auto& [op, path] : manager.DescribeQueue(number)) EXPECT_FALSE(op == UP_OP_FOLDER_DELETE && path == left);
  EXPECT_TRUE(queue.HoldForTranslation());
  EXPECT_EQ(manager.GetBusyState(), SyncUpTaskManager::BUSY_HOLD);
  queue.EndTranslation();
  manager.SetBusyState(SyncUpTaskManager::BUSY_RUNNING);
  EXPECT_FALSE(queue.HoldForTranslation());
  manager.SetBusyState(SyncUpTaskManager::BUSY_IDLE);
  filter.SignExit();
}

// A folder moved into a sibling, and the sibling renamed to the name the
// folder left, the move translated when the rename had taken its new place
// away already and the rename's report came only after: the move's listing
// found nothing. The service holds the name until the old folder's removal
// is up, behind the file's move out of it; the rename waits behind that
// removal (answered with another name, it would take the old folder's
// removal along to the renamed folder, and the old one would stay).
TEST_F(FileWatchMessageFilterTest, AFolderMovedIntoASiblingRenamedToItsNameAtOnceLeavesTheNameFirst) {
  SyncUpTaskManager manager(nullptr);
  UpTaskManagerQueue queue(&manager);
  FileWatchMessageFilter filter("FileWatchMessageFilter", &queue, &m_ignore);
  const juce::String c = Local("C"), s = Local("S"), file = Write("C/x/C/a.txt", "in C");
  SaveFolder(FolderRow(50, c, 10));
  SaveFile(FileRow(51, c + "/a.txt", 50, SyncHelper::GetFileMD5(file)));
  SaveFolder(FolderRow(52, s, 10));
  SaveFolder(FolderRow(53, s + "/x", 52));
  // The move is translated before the rename's report comes.
  CMovedEventArgs moved(C(s + "/x/C"), C(c));
  filter.OnFileMoved(&moved);
  while (filter.TranslateFrontMessage()) {
  }
  CRenamedEventArgs renamed(RN, C(c), C(s));
  filter.OnFileRenamed(&renamed);
  while (filter.TranslateFrontMessage()) {
  }
  using Task = std::pair<int, juce::String>;
  for (const Task& task : manager.DescribeQueue(UP_QUEUE_NO_DEPEND)) EXPECT_EQ(task, Task(UP_OP_FOLDER_ADD, s + "/x/C"));
  const std::vector<Task> files = manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND);
  const std::vector<Task> expected = {{UP_OP_FILE_MOVE, file}, {UP_OP_FOLDER_DELETE, c}, {UP_OP_FOLDER_RENAME, c}};
  ASSERT_GE(files.size(), expected.size()) << testing::PrintToString(files);
  EXPECT_EQ(std::vector<Task>(files.begin(), files.begin() + 3), expected) << testing::PrintToString(files);
  // Behind the rename only the moved folder's own place, made under its new name.
  for (size_t i = 3; i < files.size(); ++i) EXPECT_EQ(files[i], Task(UP_OP_FOLDER_ADD, c + "/x/C"));
  filter.SignExit();
}

// A new file moved into a new folder, another new file made at its old name
// and the folder renamed, all in one batch: the file queue ends with both
// files' additions, each where it stands.
TEST_F(FileWatchMessageFilterTest, ANewFileAtTheNameANewFileLeftForANewFolderReachesTheQueueToo) {
  SyncUpTaskManager manager(nullptr);
  UpTaskManagerQueue queue(&manager);
  FileWatchMessageFilter filter("FileWatchMessageFilter", &queue, &m_ignore);
  const juce::String first = Local("b.txt"), folder = Local("my folder"), renamed = Folder("P");
  const juce::String moved = Write("P/b.txt", "first"), second = Write("b.txt", "second");
  const juce::String head = Write("h.txt", "a change ahead of them");  // the head is never folded
  CFileSystemEventArgs headAdded(A, C(head)), added(A, C(first)), folderAdded(A, C(folder)), addedAgain(A, C(second));
  CMovedEventArgs movedIn(C(Local("my folder/b.txt")), C(first));
  CRenamedEventArgs folderRenamed(RN, C(renamed), C(folder));
  filter.OnFileAdded(&headAdded);
  filter.OnFileAdded(&added);
  filter.OnFileAdded(&folderAdded);
  filter.OnFileMoved(&movedIn);
  filter.OnFileAdded(&addedAgain);
  filter.OnFileRenamed(&folderRenamed);
  while (filter.TranslateFrontMessage()) {
  }
  std::vector<juce::String> adds;
  for (const auto& [op, path] : manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND)) {
    EXPECT_EQ(op, UP_OP_FILE_ADD) << path;
    adds.push_back(path);
  }
  std::sort(adds.begin(), adds.end());
  EXPECT_EQ(adds, (std::vector<juce::String>{moved, second, head}));
  filter.SignExit();
}

// The whole road of a local change: the real watcher on the sync folder, its
// pipeline (real time: one coalescing period), the filter's thread.
TEST_F(FileWatchMessageFilterTest, EndToEndAFileWrittenInTheWatchedFolderBecomesOneAddTask) {
  m_filter->SetHold(false);
  CFileSystemWatcher watcher;
  ASSERT_EQ(watcher.AddDirectory(C(Local("")), m_filter.get()), 1);
  juce::String file = Write("written.txt", "hello");
  Write("~$lock.docx", "ignored");
  ASSERT_TRUE(m_up.WaitFor([](const std::vector<QueuedTask>& t) { return !t.empty(); }));
  watcher.Stop();
  // The write's events merge into the addition unless a period ended between
  // them; then a modification of the same file follows. The ignored name
  // never becomes a task.
  std::vector<QueuedTask> tasks = m_up.Tasks();
  ASSERT_FALSE(tasks.empty());
  EXPECT_EQ(tasks[0], (QueuedTask{UP_OP_FILE_ADD, file, file, SyncHelper::GetFileMD5(file), 1, 0, 0}));
  for (const QueuedTask& task : tasks) EXPECT_EQ(task.path, file) << testing::PrintToString(tasks);
}

// A folder moved into a new folder Q, Q renamed to the name the move freed,
// the moved folder renamed there (its old name is that of a folder inside it)
// and moved up out of Q, read in stages, the watcher holding the rest. The
// moved folder's files move from their rows ahead of its old place's removal.
// Sent before the walk that finds it, the removal took the folder and its
// files off the service with another device's rename of one of them, the
// files went up as new at the last place, and the service kept that rename
// under the old folder: one file at two places.
TEST_F(FileWatchMessageFilterTest, AFolderMovedIntoANewFolderTakingItsNameKeepsItsFilesRows) {
  juce::int64 id = 5100;
  const std::vector<std::vector<size_t>> schedules = {{1}, {2}, {3}, {4}, {1, 2}, {2, 3}, {2, 4}, {1, 2, 3, 4}};
  for (const std::vector<size_t>& stages : schedules) {
    SCOPED_TRACE(testing::PrintToString(stages));
    m_up.Forget();
    const std::string top = "n" + std::to_string(id);
    const juce::String old = Local(top + "/my"), q = Local(top + "/Q"), last = Local(top + "/new");
    Folder(top + "/my");
    const juce::String f = Write(top + "/new/f.txt", "one"), g = Write(top + "/new/my/g.txt", "two");
    SaveFolder(FolderRow(id, Local(top), 10));
    SaveFolder(FolderRow(id + 1, old, id));
    SaveFile(FileRow(id + 2, old + "/f.txt", id + 1, SyncHelper::GetFileMD5(f)));
    SaveFolder(FolderRow(id + 3, old + "/my", id + 1));
    SaveFile(FileRow(id + 4, old + "/my/g.txt", id + 3, SyncHelper::GetFileMD5(g)));
    DeliverInStages({{C(q), CString(), A},
                     {C(q + "/my"), C(old), MV},
                     {C(old), C(q), RN},
                     {C(old + "/new"), C(old + "/my"), RN},
                     {C(last), C(old + "/new"), MV}},
                    stages);
    const std::vector<QueuedTask> tasks = m_up.Tasks();
    const auto removal = TaskAt(tasks, UP_OP_FOLDER_DELETE, old, old);
    ASSERT_NE(removal, tasks.end()) << testing::PrintToString(tasks);
    EXPECT_LT(TaskAt(tasks, UP_OP_FILE_MOVE, f, old + "/f.txt"), removal) << testing::PrintToString(tasks);
    EXPECT_LT(TaskAt(tasks, UP_OP_FILE_MOVE, g, old + "/my/g.txt"), removal) << testing::PrintToString(tasks);
    for (const QueuedTask& t : tasks) EXPECT_NE(t.op, UP_OP_FILE_ADD) << testing::PrintToString(tasks);
    id += 5;
  }
}

}  // namespace
