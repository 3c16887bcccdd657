/*
 * Shared fixture for sign-in tests: one DevServer per suite, and per test fresh user tables,
 * product info and account data, a server list pointing at that server, and a server reset. Admin
 * and AdminRaw talk to the server's admin endpoints, Requests counts logged operations, and SignIn
 * waits for the LoginManager's after-login callback through AfterLoginWaiter.
 */
#include "ServiceFixture.h"

#include <chrono>

#include "TempDir.h"
#include "client/core/account/AccountData.h"
#include "client/core/account/ProductInfo.h"
#include "client/core/context/GlobalContext.h"
#include "client/core/context/ThreadsPools.h"
#include "client/core/db/LocalDatabases.h"
#include "client/core/protocol/HttpTransportHolder.h"
#include "client/core/protocol/JsonText.h"
#include "client/core/protocol/ServerList.h"
#include "net/HttpRequest.h"
#include "net/HttpResponse.h"

namespace signintest {

const char* const kAccount = "alice@example.com";
const char* const kPassword = "secret";

std::unique_ptr<dorvtest::DevServer> ServiceTest::s_server;

void ServiceTest::SetUpTestSuite() {
  dorvtest::DevServerOptions options;
  options.linkHoldMs = 200;
  s_server = std::make_unique<dorvtest::DevServer>(options);
}

void ServiceTest::TearDownTestSuite() { s_server.reset(); }

void ServiceTest::SetUp() {
  DBTest::SetUp();
  ASSERT_TRUE(InitUserTables());
  DeleteProductInfo();
  ASSERT_TRUE(LoadProductInfo());
  DeleteAccountData();
  dorvtest::TempDir dir;
  dorvtest::WriteFile(dir / "server_list.xml", Server().ServerListXml());
  ServerList::LoadInstance(juce::File((dir / "server_list.xml").string()));
  // Admin expects code 200, so a failed reset fails the test.
  Admin("reset");
}

void ServiceTest::TearDown() {
  // In the order of the program's exit: a request still running on a pool (a
  // sign-in's statistics report) reads the server list and the databases, so
  // the pools end before either goes.
  FreeThreadsPools();
  ServerList::DeleteInstance();
  DBTest::TearDown();
}

// POSTs body to /admin/<request> with no proxy and returns the JSON "result" member; failures are
// non-fatal EXPECTs, so a null value can come back.
Json::Value ServiceTest::Admin(const std::string& request, const std::string& body) {
  Net::HttpRequest http(Net::HTTP_POST, Server().BaseUrl() + "/admin/" + request);
  http.SetPostContent(body);
  Net::HttpResponse response;
  HttpTransportHolder holder(false);
  EXPECT_TRUE(holder.Exchange(Net::ProxyCfg(), http, response)) << request;
  Json::Value value;
  EXPECT_TRUE(JsonParse(response.GetBody(), value)) << request << ": " << response.GetBody();
  EXPECT_EQ(value["code"].asInt(), 200) << request << ": " << response.GetBody();
  return value["result"];
}

std::string ServiceTest::AdminRaw(const std::string& request) {
  Net::HttpRequest http(Net::HTTP_GET, Server().BaseUrl() + "/admin/" + request);
  Net::HttpResponse response;
  HttpTransportHolder holder(false);
  holder.GetTransport()->SetLimits(Net::LimitsFor(Net::RequestKind::LargeFile));  // may be a file's content
  EXPECT_TRUE(holder.Exchange(Net::ProxyCfg(), http, response)) << request;
  return response.GetBody();
}

// Counts the entries of the server's "log" whose "op" equals op.
int ServiceTest::Requests(const std::string& op) {
  const Json::Value log = Admin("log");
  int count = 0;
  for (const Json::Value& entry : log["entries"])
    if (entry["op"].asString() == op) ++count;
  return count;
}

int ServiceTest::SignIn(LoginManager& manager, const std::string& account, const std::string& password) {
  // The waiter is registered before Login so a callback cannot come before it is listened for; the
  // result code is returned even if Wait timed out.
  AfterLoginWaiter waiter(manager);
  manager.Login(juce::String::fromUTF8(account.c_str()), juce::String::fromUTF8(password.c_str()), true, false);
  EXPECT_TRUE(waiter.Wait());
  return manager.GetResultCode();
}

// Each step ASSERTs, so a failed sign-in, database open or table creation stops the test.
void ServiceTest::SignInWithEngineTables(LoginManager& manager) {
  ASSERT_EQ(SignIn(manager), LoginManager::kOk);
  ASSERT_EQ(OpenUserDB(juce::String(kAccount)), 0);
  GlobalContext* context = GetGlobalContext();
  ASSERT_EQ(context->m_pFileDBManager->CreateDBTable(), 0);
  ASSERT_EQ(context->m_pFolderDBManager->CreateDBTable(), 0);
}

AfterLoginWaiter::AfterLoginWaiter(LoginManager& manager) {
  manager.SetAfterLoginCallBack(this, &AfterLoginWaiter::CallBack);
}

void AfterLoginWaiter::CallBack(void* context) {
  // context is the waiter registered at 351; the count rises under the lock before waking waiters.
  auto* waiter = static_cast<AfterLoginWaiter*>(context);
  std::lock_guard<std::mutex> hold(waiter->m_lock);
  ++waiter->m_count;
  waiter->m_called.notify_all();
}

// Waits up to 30 seconds for a callback not yet seen; m_seen takes the count even on timeout, and
// a callback before Wait still counts because the count is compared, not the notification.
bool AfterLoginWaiter::Wait() {
  std::unique_lock<std::mutex> hold(m_lock);
  const bool called =
      m_called.wait_for(hold, std::chrono::seconds(30), [&] { return m_count > m_seen; });
  m_seen = m_count;
  return called;
}

int AfterLoginWaiter::Count() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_count;
}

}  // namespace signintest
