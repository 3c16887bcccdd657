/*
 * Builds the down-side fixture. SetUp signs in, makes the sync root on the service and on disk,
 * and registers it as the engine's root at version "0|0". It then builds the dispatcher and the
 * down task manager and installs engine links. Some links feed the manager; others record into
 * lists guarded by m_lock. The "another device" helpers send admin queries with escaped names. The
 * pulls and Drain run on the calling thread. LocalTree and ServerTree write both sides in one
 * sorted form, so tests can compare them with ==.
 */
#include "DownOpsFixture.h"

#include <algorithm>
#include <juce_cryptography/juce_cryptography.h>

#include "client/core/account/AccountData.h"
#include "client/core/context/GlobalContext.h"
#include "client/core/db/LocalDatabases.h"
#include "client/core/protocol/QueryString.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/ops/SyncResult.h"
#include "client/sync/pull/ImmediateSyncFromServerOp.h"
#include "client/sync/pull/SyncFolderFromServerOp.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/registry/DownSyncPathRegistry.h"
#include "client/sync/registry/MovedFolderRegistry.h"

namespace downtest {

namespace {

std::string Account() { return signintest::kAccount; }

// Percent-encodes every byte except ASCII letters, digits and ". - _", so "P (1)" becomes
// "P%20%281%29". Taking each byte as unsigned char keeps std::isalnum defined for bytes above 127.
// The 4-byte buffer fits "%XX" plus its terminator.
std::string Escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') out += static_cast<char>(c);
    else {
      char buffer[4];
      snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

}  // namespace

// Digests the raw bytes and returns lower-level hex through JUCE. The empty string has a digest
// too, which tests compare against rows of empty files.
std::string Md5(const std::string& bytes) { return juce::MD5(bytes.data(), bytes.size()).toHexString().toStdString(); }

// Takes the lock because notifications can come from a drain running under std::async while the
// test thread counts.
void Sink::NotifySyncEvent(SyncNotifyInfo info) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_events.push_back(info);
}

// Counts the recorded events of one type, such as SNT_OCCUPIED, across the whole test.
int Sink::Count(int type) {
  std::lock_guard<std::mutex> hold(m_lock);
  return static_cast<int>(std::count_if(m_events.begin(), m_events.end(),
                                        [&](const SyncNotifyInfo& e) { return e.type == type; }));
}

void DownOpsTest::SetUp() {
  InstallSyncEngine();
  ServiceTest::SetUp();
  ASSERT_NO_FATAL_FAILURE(SignInWithEngineTables(m_login));
  ASSERT_NE(GetSyncLogic(), nullptr);
  GetSyncLogic()->SetNotifyUI(&m_sink);

  // The sync root: a folder of the service's root, and its local folder.
  m_rootID = Mkdir(-1, "Dorv");
  m_rootPath = m_dir.path() / "Dorv";
  std::filesystem::create_directories(m_rootPath);
  // Drops any root instance left by an earlier test before installing this one. At version "0|0"
  // the first pull lists everything.
  SyncRootFolder::DeleteInstance();
  SyncFolderData root;
  root.m_FolderID = m_rootID;
  root.m_ParentID = -1;
  root.m_FolderName = "Dorv";
  root.m_FolderSysType = 18;
  root.m_ParentPath = "/";
  root.m_VersionValue = "0|0";
  root.m_FolderPath = Local("");
  SyncRootFolder::GetInstance()->SetRootFolder(Local(""), "0|0", root);
  ASSERT_EQ(SyncRootFolder::GetInstance()->GetRootFolderID(), m_rootID);

  // The manager keeps the dispatcher's pointer, so the dispatcher is made first and is reset after
  // the manager in TearDown.
  m_dispatcher = std::make_unique<SyncTaskDispatcher>();
  m_manager = std::make_unique<SyncDownTaskManager>(m_dispatcher.get());
  // Clears all links first, so only the entries set below are active and none remain from an
  // earlier test.
  ClearSyncEngineLinks();
  SyncEngineLinks links;
  // Makes a pull's additions into down tasks on this fixture's manager.
  links.queueServerFileAdd = [this](const SyncFileData& row) {
    m_manager->QueueServerFileAdd(row, row.m_FileID, row.m_ParentID);
  };
  // Folder additions are recorded with a trailing "/", so tests can tell them from file additions
  // in m_localAdds.
  links.queueLocalFolderAdd = [this](const juce::String& path) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_localAdds.push_back(path.toStdString() + "/");
  };
  links.queueLocalFileAdd = [this](const juce::String& path) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_localAdds.push_back(path.toStdString());
  };
  // Runs a full pull synchronously on the caller's thread and reports success only for
  // SYNC_RESULT_SUCCESS.
  links.startImmediatePull = [this] { return FullPull() == SYNC_RESULT_SUCCESS; };
  links.queuedFileRecords = [this] { return m_manager->QueuedFileRecords(); };
  links.isFolderRelocationQueued = [this](juce::int64 id) { return m_manager->QueuesFolderRelocation(id); };
  links.isFolderRelocationRunning = [this](juce::int64 id) { return m_manager->RunsFolderRelocation(id); };
  links.queuedFolderRelocations = [this] { return m_manager->QueuedFolderRelocations(); };
  // Records each announced change as "type from -> to". Tests search these strings for "-> path".
  links.ignoreProgramChange = [this](const juce::String& from, const juce::String& to, int type) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_ignored.push_back(std::to_string(type) + " " + from.toStdString() + " -> " + to.toStdString());
  };
  // Removes one matching entry only, so a change announced twice needs two withdrawals. Returns
  // false when no entry matches.
  links.unignoreProgramChange = [this](const juce::String& from, const juce::String& to, int type) {
    std::lock_guard<std::mutex> hold(m_lock);
    const std::string entry = std::to_string(type) + " " + from.toStdString() + " -> " + to.toStdString();
    auto at = std::find(m_ignored.begin(), m_ignored.end(), entry);
    if (at == m_ignored.end()) return false;
    m_ignored.erase(at);
    return true;
  };
  InstallSyncEngineLinks(links);
  // Staging files of earlier tests would be taken for downloads done.
  juce::File(SyncHelper::GetDownloadTempDirectory()).deleteRecursively();
  Admin("log/clear");
}

void DownOpsTest::SetPending(std::function<bool(const juce::String&)> pending) {
  // Installing replaces only the entries that are set, so "nothing pending"
  // is an answer of its own: an empty one would leave the last answer in
  // place, with the locals of a loop pass that ended.
  SyncEngineLinks links;
  links.isPathPending = pending ? std::move(pending) : [](const juce::String&) { return false; };
  InstallSyncEngineLinks(links);
}

// Clears the links first, because they capture this and call into m_manager, which is reset next.
// The notify sink is detached before m_sink is destroyed.
void DownOpsTest::TearDown() {
  ClearSyncEngineLinks();
  m_manager.reset();
  m_dispatcher.reset();
  MovedFolderRegistry::GetInstance()->Clear();
  DownSyncPathRegistry::GetInstance()->Reset();
  SyncRootFolder::DeleteInstance();
  if (SyncLogic* logic = GetSyncLogic()) logic->SetNotifyUI(nullptr);
  m_login.SetExiting();
  ServiceTest::TearDown();
}

juce::int64 DownOpsTest::Mkdir(juce::int64 parent, const std::string& name) {
  return Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(parent) + "&name=" + Escaped(name))["dir"]["id"]
      .asInt64();
}

juce::int64 DownOpsTest::Put(juce::int64 parent, const std::string& name, const std::string& bytes) {
  return Admin("put?account=" + Account() + "&parentId=" + std::to_string(parent) + "&name=" + Escaped(name), bytes)["file"]["id"]
      .asInt64();
}

void DownOpsTest::Rename(juce::int64 id, const std::string& name) {
  Admin("rename?account=" + Account() + "&id=" + std::to_string(id) + "&name=" + Escaped(name));
}

void DownOpsTest::Move(juce::int64 id, juce::int64 parent) {
  Admin("move?account=" + Account() + "&id=" + std::to_string(id) + "&parentId=" + std::to_string(parent));
}

void DownOpsTest::Delete(juce::int64 id) { Admin("delete?account=" + Account() + "&id=" + std::to_string(id)); }

int DownOpsTest::FullPull() {
  ImmediateSyncFromServerOp op(m_manager.get());
  return op.Run();
}

// Lists changes since the root's stored version. After a successful pull that version has moved,
// so a second call lists only newer changes.
int DownOpsTest::IncrementalPull() {
  SyncFolderFromServerOp op(SyncRootFolder::GetInstance()->GetGlobalVersion(), m_rootID, m_manager.get());
  return op.Run();
}

// Prefers the normal queue and runs a waiting task only when the normal queue is empty. maxRuns
// bounds tasks that keep answering "wait and retry", so Drain(1) runs exactly one task. Without a
// clock advance, the loop stops after maxRuns.
std::vector<int> DownOpsTest::Drain(int maxRuns) {
  std::vector<int> results;
  for (int i = 0; i < maxRuns && !m_manager->AreQueuesEmpty(); ++i) {
    if (m_manager->HasTasks(DOWN_QUEUE_NORMAL)) results.push_back(m_manager->RunDownTask(DOWN_QUEUE_NORMAL));
    else results.push_back(m_manager->RunWaitAndRetryTask());
  }
  return results;
}

// Checks for empty queues before each round, so advance is not called once the queues are empty.
void DownOpsTest::DrainAdvancing(const std::function<void()>& advance, int rounds) {
  for (int round = 0; round < rounds && !m_manager->AreQueuesEmpty(); ++round) {
    Drain();
    advance();
  }
}

// m_rootPath / "" ends in a separator, which is dropped. Local("") therefore equals the root path
// that SetUp registered.
juce::String DownOpsTest::Local(const std::string& relative) const {
  std::string path = (m_rootPath / relative).string();
  if (!path.empty() && path.back() == '/') path.pop_back();
  return juce::String::fromUTF8(path.c_str());
}

// Sorts the entries, so the result does not depend on directory iteration order. Each file's
// content is read at call time.
std::vector<std::string> DownOpsTest::LocalTree() const {
  std::vector<std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_rootPath)) {
    const std::string relative = std::filesystem::relative(entry.path(), m_rootPath).string();
    if (entry.is_directory()) tree.push_back(relative + "/");
    else tree.push_back(relative + "=" + dorvtest::ReadFile(entry.path()));
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

// Matches "top/" rather than "top", so "ab/x" is not taken for folder "a". The entry "top/" itself
// is kept.
std::vector<std::string> DownOpsTest::LocalTreeUnder(const std::string& top) const {
  std::vector<std::string> under;
  for (const std::string& entry : LocalTree())
    if (entry.rfind(top + "/", 0) == 0) under.push_back(entry);
  return under;
}

// The first pass finds the root's path. The second pass skips items with status 1 and items
// outside the root, then asks the service for each file's content, one request per file.
std::vector<std::string> DownOpsTest::ServerTree() {
  const Json::Value tree = Admin("tree?account=" + Account());
  std::vector<std::string> out;
  std::string rootPrefix;
  for (const Json::Value& item : tree["items"])
    if (item["id"].asInt64() == m_rootID) rootPrefix = item["path"].asString() + "/";
  for (const Json::Value& item : tree["items"]) {
    const std::string path = item["path"].asString();
    if (item["status"].asInt() == 1 || path.rfind(rootPrefix, 0) != 0) continue;
    const std::string relative = path.substr(rootPrefix.size());
    if (item["isDir"].asBool()) out.push_back(relative + "/");
    else
      out.push_back(relative + "=" + AdminRaw("content?account=" + Account() + "&id=" + std::to_string(item["id"].asInt64())));
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string DownOpsTest::RowPath(juce::int64 id) { return SyncFileDataManager::GetFilePathByID(id).toStdString(); }

// A missing row leaves m_FileID at -1, which yields "" rather than a stale digest.
std::string DownOpsTest::RowMd5(juce::int64 id) {
  SyncFileData row;
  GetGlobalContext()->m_pFileDBManager->SelectFileByID(id, row);
  return row.m_FileID == -1 ? std::string() : row.m_Md5.toStdString();
}

// Returns a copy taken under the lock, so callers can iterate while links keep recording.
std::vector<std::string> DownOpsTest::IgnoredChanges() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_ignored;
}

}  // namespace downtest
