/*
 * Provides the scaffolding for task-dispatcher tests. OpScript is shared with every ScriptedOp and
 * logs a label for each operation run. It hands each run the next queued result, or 0 when the
 * queue is empty, and can run a callback during it. RegisterScriptedOps points operations 1 to 11
 * of each up and down, file and folder kind at such scripted ops. The Set*Effect calls overwrite
 * one entry with an EffectOp that runs a given function on the task. The Make* functions build
 * bare tasks with new, and TaskTest sets up a fresh root folder and the script for each test.
 */
#include "TaskTestSupport.h"

#include "client/sync/records/SyncRootFolder.h"

namespace enginetest {

// The label, the result and the callback are all taken under the lock. The callback runs after the
// lock is released, because the mutex is not recursive: a callback that calls Push or Ran would
// otherwise deadlock.
int OpScript::Next(const juce::String& what, SyncBaseOperation& op) {
  std::function<void(SyncBaseOperation&)> call;
  int result = 0;
  {
    std::lock_guard<std::mutex> hold(lock);
    ran.push_back(what);
    if (!results.empty()) {
      result = results.front();
      results.pop_front();
    }
    call = during;
  }
  // Waking the waiters lets WaitForRuns check the new count of runs.
  changed.notify_all();
  if (call) call(op);
  return result;
}

// Waits at most 20 seconds and returns false if fewer than count runs were logged by then.
bool OpScript::WaitForRuns(size_t count) {
  std::unique_lock<std::mutex> hold(lock);
  return changed.wait_for(hold, std::chrono::seconds(20), [&] { return ran.size() >= count; });
}

// Returns a copy, so the caller can read it while operations keep logging.
std::vector<juce::String> OpScript::Ran() {
  std::lock_guard<std::mutex> hold(lock);
  return ran;
}

void OpScript::Push(std::initializer_list<int> values) {
  std::lock_guard<std::mutex> hold(lock);
  results.insert(results.end(), values);
}

void RegisterScriptedOps(SyncTaskDispatcher& dispatcher, OpScript& script) {
  SyncOperationTable& table = dispatcher.GetOperationTable();
  for (int op = 1; op <= 11; ++op) {
    // A label reads like "up 3 /root/a.txt". Down ops use the task's record id instead, as in
    // "down 2 #42".
    table.SetUpFileOp(op, [&script, op](UpSyncFile& item) {
      return std::make_shared<ScriptedOp>(script, "up " + juce::String(op) + " " + item.GetPath());
    });
    table.SetUpFolderOp(op, [&script, op](UpSyncFolder& item) {
      return std::make_shared<ScriptedOp>(script, "up " + juce::String(op) + " " + item.GetPath());
    });
    table.SetDownFileOp(op, [&script, op](DownSyncFile& item) {
      return std::make_shared<ScriptedOp>(script, "down " + juce::String(op) + " #" +
                                                      juce::String(item.m_pTask->GetRecordID()));
    });
    table.SetDownFolderOp(op, [&script, op](DownSyncFolder& item) {
      return std::make_shared<ScriptedOp>(script, "down " + juce::String(op) + " #" +
                                                      juce::String(item.m_pTask->GetRecordID()));
    });
  }
}

// Replaces the scripted op for this number, so call it after RegisterScriptedOps.
void SetUpFileEffect(SyncTaskDispatcher& dispatcher, int op, std::function<int(UpSyncTask&)> effect) {
  dispatcher.GetOperationTable().SetUpFileOp(op, [effect](UpSyncFile& item) {
    return std::make_shared<EffectOp<UpSyncTask>>(item.m_pTask, effect);
  });
}

void SetDownFileEffect(SyncTaskDispatcher& dispatcher, int op, std::function<int(DownSyncTask&)> effect) {
  dispatcher.GetOperationTable().SetDownFileOp(op, [effect](DownSyncFile& item) {
    return std::make_shared<EffectOp<DownSyncTask>>(item.m_pTask, effect);
  });
}

void SetDownFolderEffect(SyncTaskDispatcher& dispatcher, int op, std::function<int(DownSyncTask&)> effect) {
  dispatcher.GetOperationTable().SetDownFolderOp(op, [effect](DownSyncFolder& item) {
    return std::make_shared<EffectOp<DownSyncTask>>(item.m_pTask, effect);
  });
}

// The caller owns the returned task. The id and parent are set both on the task and on its file
// data.
DownSyncTask* MakeDownFile(juce::int64 id, int op, const juce::String& version, const juce::String& name,
                           juce::int64 parent) {
  auto* task = new DownSyncTask();
  task->m_bIsFile = 1;
  task->m_pFileData = std::make_unique<SyncFileData>();
  task->m_pFileData->m_FileID = id;
  task->m_pFileData->m_VersionValue = version;
  task->m_pFileData->m_FileName = name;
  task->m_pFileData->m_ParentID = parent;
  task->m_nServerID = id;
  task->m_nParentID = parent;
  task->m_nOp = op;
  return task;
}

DownSyncTask* MakeDownFolder(juce::int64 id, int op, const juce::String& version, const juce::String& name,
                             juce::int64 parent) {
  auto* task = new DownSyncTask();
  task->m_bIsFile = 0;
  task->m_pFolderData = std::make_unique<SyncFolderData>();
  task->m_pFolderData->m_FolderID = id;
  task->m_pFolderData->m_VersionValue = version;
  task->m_pFolderData->m_FolderName = name;
  task->m_pFolderData->m_ParentID = parent;
  task->m_nServerID = id;
  task->m_nParentID = parent;
  task->m_nOp = op;
  return task;
}

UpSyncTask* MakeUp(int op, const juce::String& path, const juce::String& srcPath) {
  auto* task = new UpSyncTask();
  task->m_nOp = op;
  // Ops numbered up to UP_OP_FILE_MODIFY are file ops; higher ones are folder ops.
  task->m_bIsFile = op <= UP_OP_FILE_MODIFY ? 1 : 0;
  task->m_sPath = path;
  // An empty source path falls back to the path itself.
  task->m_sSrcPath = srcPath.isEmpty() ? path : srcPath;
  return task;
}

void TaskTest::SetUp() {
  EngineTest::SetUp();
  // Deleting the root singleton before GetInstance makes each test start from a new root rather
  // than one left by an earlier test.
  SyncRootFolder::DeleteInstance();
  m_rootPath = juce::String(m_root.path().string().c_str());
  // The temporary folder becomes the root as folder id 1, with parent id 0 and version "0|0".
  SyncFolderData root = FolderRow(1, m_rootPath, 0);
  root.m_ParentPath = "/";
  SyncRootFolder::GetInstance()->SetRootFolder(m_rootPath, "0|0", root);
  RegisterScriptedOps(m_dispatcher, m_script);
  // Events raised during setup are cleared, so each test sees only its own events.
  m_sink.Forget();
}

void TaskTest::TearDown() {
  // The root singleton is removed before the base teardown runs.
  SyncRootFolder::DeleteInstance();
  EngineTest::TearDown();
}

}  // namespace enginetest
