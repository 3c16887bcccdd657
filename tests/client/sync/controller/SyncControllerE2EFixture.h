#pragma once
// The whole engine against the local cloud service: a signed-in account, a
// real sync folder and per-user database and the controller's workers. "Another
// device" is the service's admin API. Shared by the engine's end-to-end tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "../../core/login/ServiceFixture.h"
#include "ControllerSupport.h"
#include "TempDir.h"
#include "client/core/account/AccountData.h"
#include "client/core/account/ProductInfo.h"
#include "client/core/context/GlobalContext.h"
#include "client/core/db/LocalDatabases.h"
#include "client/core/login/LoginManager.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/filter/FileWatchMessageFilter.h"
#include "client/sync/filter/ServerUpdateMessageFilter.h"
#include "client/sync/ops/LocalNetErrorManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/registry/DownSyncPathRegistry.h"
#include "client/sync/registry/MovedFolderRegistry.h"
#include "client/sync/SyncNotify.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/status/SyncStatusTracker.h"
#include "client/sync/watcher/FileSystemWatcher.h"
#include "common/StringConvert.h"
#include "client/sync/tasks/SyncUpTaskManager.h"
#include "client/sync/watcher/FileSystemWatcher.h"
#include "common/StringConvert.h"

namespace controllertest {

inline std::string Account() { return signintest::kAccount; }

// The local tree in the form of ServerTree: "dir/" and "dir/name=content".
// Read while the engine may be moving folders: a read that meets a folder
// going away gives what no tree equals, and the caller's wait looks again.
inline std::vector<std::string> LocalTree(const std::filesystem::path& root) {
  std::vector<std::string> out;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::directory_entry& entry = *it;
    const std::string relative = entry.path().lexically_relative(root).string();  // no look at the disk
    if (entry.is_directory(error)) {
      out.push_back(relative + "/");
    } else if (entry.path().filename() != "desktop.ini") {  // the shell's own
      std::ifstream in(entry.path(), std::ios::binary);
      out.push_back(relative + "=" + std::string(std::istreambuf_iterator<char>(in), {}));
    }
  }
  if (error) return {"(the tree changed while it was read: " + error.message() + ")"};
  std::sort(out.begin(), out.end());
  return out;
}

// The entries of a tree ("path=content") that hold the content.
inline size_t Holding(const std::vector<std::string>& tree, const std::string& content) {
  return std::count_if(tree.begin(), tree.end(), [&](const std::string& entry) { return entry.ends_with("=" + content); });
}

// The filter holds a report of this kind for the path.
inline bool HoldsReport(FileWatchMessageFilter& filter, int kind, const std::filesystem::path& path) {
  const auto messages = filter.GetMessages();
  return std::any_of(messages.begin(), messages.end(), [&](const FileWatchMessage& m) {
    return m.m_nType == kind && m.m_sPath == juce::String(path.string());
  });
}

// The filter holds these reports in this order (others may come between):
// the watcher may hand over a burst in more than one read, and a later step
// can report the path an earlier one did.
inline bool HoldsReportsInOrder(FileWatchMessageFilter& filter,
                                const std::vector<std::pair<int, std::filesystem::path>>& reports) {
  size_t next = 0;
  for (const FileWatchMessage& m : filter.GetMessages())
    if (next < reports.size() && m.m_nType == reports[next].first &&
        m.m_sPath == juce::String(reports[next].second.string()))
      ++next;
  return next == reports.size();
}

// What the windows would be told of the engine's events.
class EventSink : public ISyncNotifyUI {
 public:
  void SetTrayIcon(int icon) override { m_trayIcon.store(icon); }
  void NotifyPathStatus(juce::String, int) override {}
  void NotifySyncEvent(SyncNotifyInfo info) override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_events.push_back(info);
  }
  bool Has(int type, const juce::String& a, const juce::String& b) {
    std::lock_guard<std::mutex> hold(m_lock);
    return std::any_of(m_events.begin(), m_events.end(),
                       [&](const SyncNotifyInfo& e) { return e.type == type && e.a == a && e.b == b; });
  }

  std::atomic<int> m_trayIcon{0};

 private:
  std::mutex m_lock;
  std::vector<SyncNotifyInfo> m_events;
};

class SyncControllerE2ETest : public signintest::ServiceTest {
 protected:
  void SetUp() override {
    InstallSyncEngine();
    ServiceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(SignInWithEngineTables(m_login));

    m_rootID = Admin("mkdir?account=" + Account() + "&parentId=-1&name=Dorv")["dir"]["id"].asInt64();
    ASSERT_GT(m_rootID, 0);
    m_rootPath = m_dir.path() / "Dorv";
    std::filesystem::create_directories(m_rootPath);
    SyncFolderData root;
    root.m_FolderID = m_rootID;
    root.m_ParentID = -1;
    root.m_FolderName = "Dorv";
    root.m_FolderSysType = 18;
    root.m_ParentPath = "/";
    root.m_VersionValue = "0|0";
    root.m_FolderPath = juce::String(m_rootPath.string());
    SyncRootFolder::DeleteInstance();
    SyncRootFolder::GetInstance()->SetRootFolder(root.m_FolderPath, "0|0", root);

    logic = GetSyncLogic();
    ASSERT_NE(logic, nullptr);
    logic->CreateSyncWorkers();
  }
  void TearDown() override {
    Admin("faults/clear");
    if (logic) logic->SetNotifyUI(nullptr);
    // The engine's threads end with the context, before anything they use.
    DeleteGlobalContext();
    MovedFolderRegistry::GetInstance()->Clear();
    DownSyncPathRegistry::GetInstance()->Reset();
    SyncRootFolder::DeleteInstance();
    m_login.SetExiting();
    ServiceTest::TearDown();
  }

  // A file the service holds (put there by another device); its id.
  juce::int64 Put(const std::string& name, const std::string& bytes) { return PutIn(m_rootID, name, bytes); }
  juce::int64 PutIn(juce::int64 parent, const std::string& name, const std::string& bytes) {
    return Admin("put?account=" + Account() + "&parentId=" + std::to_string(parent) + "&name=" + name, bytes)["file"]["id"]
        .asInt64();
  }
  void Write(const std::string& name, const std::string& bytes) {
    // Written under another name and renamed into place, as editors save.
    const auto temp = m_dir.path() / (name + ".part");
    std::ofstream(temp, std::ios::binary) << bytes;
    std::filesystem::rename(temp, m_rootPath / name);
  }
  std::string LocalContent(const std::string& name) const {
    std::ifstream in(m_rootPath / name, std::ios::binary);
    if (!in) return "(none)";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // "name=content" of every live file directly below the service's root folder.
  std::vector<std::string> ServerFiles() {
    const Json::Value tree = Admin("tree?account=" + Account());
    std::vector<std::string> out;
    std::string rootPrefix;
    for (const Json::Value& item : tree["items"])
      if (item["id"].asInt64() == m_rootID) rootPrefix = item["path"].asString() + "/";
    for (const Json::Value& item : tree["items"]) {
      const std::string path = item["path"].asString();
      if (item["status"].asInt() != 0 || item["isDir"].asBool() || path.rfind(rootPrefix, 0) != 0) continue;
      const std::string name = path.substr(rootPrefix.size());
      if (name.find('/') != std::string::npos) continue;
      out.push_back(name + "=" + AdminRaw("content?account=" + Account() + "&id=" + std::to_string(item["id"].asInt64())));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // The names of the live files directly below the service's root folder.
  std::vector<std::string> ServerNames() {
    std::vector<std::string> names;
    for (const std::string& entry : ServerFiles()) names.push_back(entry.substr(0, entry.find('=')));
    return names;
  }
  std::vector<std::string> LocalNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_rootPath))
      if (entry.is_regular_file() && entry.path().filename() != "desktop.ini")  // the shell's own
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Every live item below the service's root folder (an upload never completed
  // is none): "dir/" for a folder, "dir/name=content" for a file, sorted.
  std::vector<std::string> ServerTree() {
    const Json::Value tree = Admin("tree?account=" + Account());
    std::string rootPrefix;
    for (const Json::Value& item : tree["items"])
      if (item["id"].asInt64() == m_rootID) rootPrefix = item["path"].asString() + "/";
    std::vector<std::string> out;
    for (const Json::Value& item : tree["items"]) {
      const std::string path = item["path"].asString();
      if (item["status"].asInt() != 0 || path.rfind(rootPrefix, 0) != 0) continue;
      const std::string relative = path.substr(rootPrefix.size());
      if (item["isDir"].asBool())
        out.push_back(relative + "/");
      else
        out.push_back(relative + "=" + AdminRaw("content?account=" + Account() + "&id=" + std::to_string(item["id"].asInt64())));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // The service's id of a live item at the path (relative to the root), or 0.
  juce::int64 ServiceID(const std::string& relative) {
    const Json::Value tree = Admin("tree?account=" + Account());
    std::string rootPrefix;
    for (const Json::Value& item : tree["items"])
      if (item["id"].asInt64() == m_rootID) rootPrefix = item["path"].asString() + "/";
    for (const Json::Value& item : tree["items"])
      if (item["status"].asInt() == 0 && item["path"].asString() == rootPrefix + relative) return item["id"].asInt64();
    return 0;
  }
  juce::int64 MakeServiceFolder(const std::string& name) { return MakeServiceFolderIn(m_rootID, name); }
  juce::int64 MakeServiceFolderIn(juce::int64 parent, const std::string& name) {
    return Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(parent) + "&name=" + name)["dir"]["id"]
        .asInt64();
  }
  // The watcher still holds back a report naming the path (relative to the root).
  bool ReportHeld(const std::string& relative) {
    return logic->GetFileSystemWatcher()->HasPendingChange(
        Common::String_To_CString(juce::String((m_rootPath / relative).string())));
  }
  bool ServerHas(const std::string& entry) {
    const auto files = ServerFiles();
    return std::find(files.begin(), files.end(), entry) != files.end();
  }
  // The workflow has ended and every queue of the engine has drained.
  bool Settled() {
    return !logic->IsWorkflowRunning() && logic->IsIdle() && logic->GetFileWatchMessageFilter()->GetMessageCount() == 0;
  }
  // The engine has pulled back every change the service holds, its own too:
  // its stored version is the service's newest.
  bool CaughtUp() {
    const juce::String stored = SyncRootFolder::GetInstance()->GetGlobalVersion();
    return stored.fromFirstOccurrenceOf("|", false, false).getLargeIntValue() >=
           Admin("tree?account=" + Account())["g"].asInt64();
  }
  // The watcher still holds back a report of one of the paths (relative to the root).
  bool HeldByWatcher(std::initializer_list<std::string> relatives) {
    return std::any_of(relatives.begin(), relatives.end(), [&](const std::string& relative) { return ReportHeld(relative); });
  }
  // Every pull fails until ReleasePulls: another device's change made
  // meanwhile is heard only after this computer's changes went up.
  void HoldPulls() { Fault("op=syncDir&code=500&times=0"); }
  // Once this computer's changes are up; a new file wakes the link.
  void ReleasePulls() {
    ASSERT_TRUE(WaitUntil([&] { return logic->GetUpTaskManager()->AreQueuesEmpty(); }));
    Admin("faults/clear");
    Put("nudge.txt", "wakes the link");
  }
  // The engine stops watching, as when the program is not running; the next
  // workflow starts it again from the stored version.
  void StopEngine() { logic->AfterChangeBindRootPath(); }
  void RunWorkflow() {
    ASSERT_TRUE(logic->StartWorkflow());
    ASSERT_TRUE(logic->WaitForWorkflow(60000));
  }
  // Takes up every report the held filter has at once, before any of it
  // goes up, and lets the filter go on.
  void TakeUpHeldReports() {
    FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
    SyncUpTaskManager* up = logic->GetUpTaskManager();
    ASSERT_TRUE(WaitUntil([&] { return up->TryHold(); }));
    while (filter->TranslateFrontMessage()) {
    }
    up->EndHold();
    filter->SetHold(false);
    filter->Wake();
  }

  LoginManager m_login;
  // What the engine tells the windows. A member, so that it outlives the
  // engine's threads, which TearDown ends: a sink on a test's stack would be
  // gone while they may still call it.
  EventSink m_sink;
  dorvtest::TempDir m_dir{"dorv-controller-e2e"};
  std::filesystem::path m_rootPath;
  juce::int64 m_rootID = 0;
  SyncLogic* logic = nullptr;
};

}  // namespace controllertest
