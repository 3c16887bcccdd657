/*
 * Exercises the development service's admin endpoints and static paths through the ServiceTest
 * fixture, which provides the server and client. Most tests arm a fault or make a change with
 * Admin, drive the client, then check both the HTTP status and the protocol code. Results are read
 * back through the request log, tree, content and stats endpoints. A fault is armed per operation
 * name and is used up by the matching request, so the order of calls after Admin decides which
 * request it hits. The last tests start their own DevServer with chosen options, or run the
 * program with --help.
 */
#include <curl/curl.h>
#include <sys/wait.h>

#include <cstdio>
#include <future>
#include <random>

#include "Fixture.h"

namespace devtest {
namespace {

// Each fault names one op, so getUser, syncDir, getDirFiles and createDir are hit in turn without
// touching one another. With no times parameter a fault fires once. With times=0 and skip=1 it
// lets the first match through and then fires on every later one until faults/clear.
TEST_F(ServiceTest, InjectedFaultsHitTheChosenOperation) {
  int64_t root = Root();
  // Once: the next getUser gets the code, the one after is served.
  Admin(server, "fault?op=getUser&code=503");
  // Code() reads the protocol code from the reply body; the second call shows the one-shot fault
  // was used up.
  EXPECT_EQ(client.GetUser().Code(), 503);
  EXPECT_EQ(client.GetUser().Code(), 200);
  // A non-200 status with no body.
  Admin(server, "fault?op=syncDir&http=500");
  // http=500 sets the HTTP status rather than a code, so the check is on status and an empty body,
  // not on Code().
  HttpReply r = client.SyncDir(root, "0|0");
  EXPECT_EQ(r.status, 500);
  EXPECT_TRUE(r.body.empty());
  // A dropped connection: the transfer breaks.
  Admin(server, "fault?op=getDirFiles&drop=1");
  // drop=1 closes the connection without a reply, which libcurl reports as a transfer error rather
  // than as a status.
  EXPECT_NE(client.GetDirFiles(root).error, CURLE_OK);
  // Always, after skipping one.
  Admin(server, "fault?op=createDir&code=802&times=0&skip=1");
  EXPECT_EQ(client.CreateDir(root, "a").Code(), 200);
  EXPECT_EQ(client.CreateDir(root, "b").Code(), 802);
  EXPECT_EQ(client.CreateDir(root, "c").Code(), 802);
  // Without this clear, the standing times=0 fault would keep refusing createDir.
  Admin(server, "faults/clear");
  EXPECT_EQ(client.CreateDir(root, "d").Code(), 200);
}

// The quick syncDir is sent while getUser waits out its 1000 ms delay, so getUser ends up last of
// the three logged entries.
TEST_F(ServiceTest, DelayedRequestIsAnsweredAfterALaterOne) {
  Admin(server, "log/clear");
  Admin(server, "fault?op=getUser&delayMs=1000");
  // launch::async starts GetUser on another thread at once; the lambda captures client by
  // reference, so client must stay alive until slow.get() returns.
  auto slow = std::async(std::launch::async, [&] { return client.GetUser(); });
  // The delayed request is logged once answered; the quick one overtakes it.
  EXPECT_EQ(client.SyncDir(Root(), "0|0").Code(), 200);
  // get() blocks until the delayed reply arrives, which is after the quick request was already
  // checked.
  EXPECT_EQ(slow.get().Code(), 200);
  Json::Value log = RequestLog(server);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2]["op"].asString(), "getUser");
}

// With afterOp=1 the drop comes after createDir has run, so the folder exists although the client
// saw only a broken transfer. The second CreateDir, with policy 2, then answers with type 1 for
// the folder that is already there.
TEST_F(ServiceTest, FaultAfterTheOperationLosesOnlyTheAnswer) {
  Admin(server, "fault?op=createDir&drop=1&afterOp=1");
  EXPECT_NE(client.CreateDir(-1, "made").error, CURLE_OK);
  // The folder was made: policy 2 finds it.
  EXPECT_EQ(client.CreateDir(-1, "made", 2).Result()["type"].asInt(), 1);
}

// The size stays at 7, the length of "payload", but the bytes differ so their MD5 does not match.
// The fault fires once, so the next download is intact.
TEST_F(ServiceTest, WrongMd5FaultSpoilsTheDownloadedContent) {
  Json::Value file = client.Upload(Root(), "m.txt", "payload");
  Admin(server, "fault?op=downloadFile&wrongMd5=1");
  std::string got = client.Download(file["id"].asInt64(), 7);
  EXPECT_EQ(got.size(), 7u);
  EXPECT_NE(Md5(got), Md5("payload"));
  EXPECT_EQ(client.Download(file["id"].asInt64()), "payload");
}

// The token is fetched before the fault is armed, so only the ranged request meets it. Although a
// range was asked for, the reply is the whole error: HTTP 200 with 503 in its body instead of a
// slice of the content.
TEST_F(ServiceTest, ErrorFaultOnARangedDownloadIsTheWholeErrorReply) {
  Json::Value file = client.Upload(Root(), "r.txt", "ranged payload");
  HttpReply token = client.DownloadToken(file["id"].asInt64());
  ASSERT_EQ(token.Code(), 200);
  Admin(server, "fault?op=downloadFile&code=503");
  HttpReply reply = client.DownloadRange(token.Result()["token"], 0, 3);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.Code(), 503) << reply.body;
}

// log/clear makes these two requests the only entries. CreateDir on an unknown parent is logged
// with status 200 and code 704, and its query string is kept. Asking for entries after the last
// seq returns none, so seq works as a cursor.
TEST_F(ServiceTest, RequestLogRecordsOperationsWithTheirCodes) {
  Admin(server, "log/clear");
  client.CreateDir(424242, "x");
  client.GetUser();
  Json::Value log = RequestLog(server);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0]["op"].asString(), "createDir");
  EXPECT_EQ(log[0]["code"].asInt(), 704);
  EXPECT_EQ(log[0]["status"].asInt(), 200);
  EXPECT_NE(log[0]["query"].asString().find("a=alice@example.com"), std::string::npos);
  EXPECT_EQ(log[1]["op"].asString(), "getUser");
  EXPECT_EQ(RequestLog(server, log[1]["seq"].asInt64()).size(), 0u);
}

// reset drops stored items and sessions but keeps accounts, so GetUser answers 401 until SignIn.
// The tree is then empty and its g is back at 0.
TEST_F(ServiceTest, ResetEmptiesTheStoreButKeepsAccounts) {
  client.Upload(Root(), "f", "f");
  ASSERT_EQ(Admin(server, "reset").Code(), 200);
  EXPECT_EQ(client.GetUser().Code(), 401) << "sessions are gone";
  ASSERT_EQ(client.SignIn().Code(), 200);
  Json::Value tree = HttpGet(server.BaseUrl() + "/admin/tree?account=" + client.account).Result();
  EXPECT_EQ(tree["items"].size(), 0u);
  EXPECT_EQ(tree["g"].asInt64(), 0);
}

// The admin endpoints act as another device on the same account. The file is renamed and moved to
// root, a move of the folder into itself is refused with 701, and the folder is then deleted.
// Rename and move leave the file's bytes as they were.
TEST_F(ServiceTest, AnotherDeviceChangesShowInThePull) {
  int64_t root = Root();
  std::string account = "account=" + client.account;
  Json::Value dir = Admin(server, "mkdir?" + account + "&parentId=" + std::to_string(root) + "&name=d").Result()["dir"];
  Json::Value file =
      Admin(server, "put?" + account + "&parentId=" + dir["id"].asString() + "&name=f.txt", "bytes").Result()["file"];
  Admin(server, "rename?" + account + "&id=" + file["id"].asString() + "&name=g.txt");
  Admin(server, "move?" + account + "&id=" + file["id"].asString() + "&parentId=" + std::to_string(root));
  EXPECT_EQ(Admin(server, "move?" + account + "&id=" + dir["id"].asString() + "&parentId=" + dir["id"].asString()).Code(),
            701);
  Admin(server, "delete?" + account + "&id=" + dir["id"].asString());
  // Pulling from one below the folder's version puts the folder and every later change inside the
  // window. The moved file is listed first and the deleted folder second, with status 1.
  Json::Value entries = client.SyncDir(root, "0|" + std::to_string(VersionNumber(dir) - 1)).Result()["dirFiles"];
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0]["isFile"].asBool());
  EXPECT_EQ(entries[0]["file"]["fileName"].asString(), "g.txt");
  EXPECT_EQ(entries[0]["file"]["parentId"].asInt64(), root);
  EXPECT_EQ(entries[0]["file"]["version"]["type"].asInt(), 1);
  EXPECT_EQ(entries[1]["dir"]["status"].asInt(), 1);
  EXPECT_EQ(HttpGet(server.BaseUrl() + "/admin/content?" + account + "&id=" + file["id"].asString()).body, "bytes");
}

// Another party's write or removal made against the tree it read at G:
// refused (610) when what it would replace or remove changed after that,
// here by a device's upload completed meanwhile; taken once it is seen.
TEST_F(ServiceTest, AnotherDevicesChangeAgainstAnOldReadOfTheTreeIsRefused) {
  const int64_t root = Root();
  const std::string account = "account=" + client.account;
  // seenG reads the tree's current g; passing it as seenG tells put and delete which state of the
  // tree the caller read.
  auto seenG = [&] { return std::to_string(Admin(server, "tree?" + account).Result()["g"].asInt64()); };
  auto put = [&](int64_t parent, const std::string& name, const std::string& g, const std::string& bytes) {
    return Admin(server, "put?" + account + "&parentId=" + std::to_string(parent) + "&name=" + name + "&seenG=" + g,
                 bytes);
  };
  auto content = [&](const Json::Value& file) {
    return HttpGet(server.BaseUrl() + "/admin/content?" + account + "&id=" + file["id"].asString()).body;
  };

  std::string g = seenG();
  const Json::Value file = client.Upload(root, "f.txt", "the device's");
  // The upload came after g was read, so a put with that g is refused and the device's content
  // stays.
  EXPECT_EQ(put(root, "f.txt", g, "unseen").Code(), 610);
  EXPECT_EQ(content(file), "the device's");
  g = seenG();
  // After g is read again the same put is taken and replaces the content. A new name with that
  // same g is also taken, since nothing it would replace has changed.
  EXPECT_EQ(put(root, "f.txt", g, "seen").Code(), 200);
  EXPECT_EQ(content(file), "seen");
  EXPECT_EQ(put(root, "new.txt", g, "new").Code(), 200);

  const Json::Value dir = Admin(server, "mkdir?" + account + "&parentId=" + std::to_string(root) + "&name=d").Result()["dir"];
  g = seenG();
  // This upload into d comes after g was read, so deleting d with the old g is refused, while a
  // fresh g lets the delete through.
  client.Upload(dir["id"].asInt64(), "in.txt", "arrived after the read");
  EXPECT_EQ(Admin(server, "delete?" + account + "&id=" + dir["id"].asString() + "&seenG=" + g).Code(), 610);
  EXPECT_EQ(Admin(server, "delete?" + account + "&id=" + dir["id"].asString() + "&seenG=" + seenG()).Code(), 200);
}

// A user's curl -X POST sends no body and no length: the request has none,
// and is answered at once.
TEST_F(ServiceTest, AnAdminPostWithoutABodyIsServed) {
  // CUSTOMREQUEST changes only the method word and sets no POSTFIELDS, so the request goes out
  // with no body and no Content-Length.
  std::string reply;
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  const std::string url = server.BaseUrl() + "/admin/notify?account=" + client.account;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "POST");
  // The unary plus turns the captureless lambda into a plain function pointer, which the variadic
  // curl_easy_setopt needs. Returning size * count tells libcurl every byte was taken.
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  // NOSIGNAL keeps libcurl from using signals for its timeouts, and the 60 s limit keeps a hanging
  // server from stalling the test for good.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
  curl_easy_cleanup(curl);
  // The raw body is put into an HttpReply only to reuse its Code() parsing.
  HttpReply parsed;
  parsed.body = reply;
  EXPECT_EQ(parsed.Code(), 200) << reply;
  // A put without a body is an empty file.
  EXPECT_EQ(Admin(server, "put?account=" + client.account + "&parentId=-1&name=empty.txt").Result()["file"]["doc"]["size"].asInt64(),
            0);
}

// Another device's file may be as large as users' files are, past the
// protocol's 16 MiB for one request: it is streamed to the service's disk.
TEST_F(ServiceTest, AnotherDevicePutsAFileLargerThanARequestOfTheProtocol) {
  // 20 MiB plus 3 bytes is past the 16 MiB request limit. The fixed seed gives the same random
  // bytes on every run.
  std::string bytes(20 * 1024 * 1024 + 3, '\0');
  std::mt19937 generator(5);
  for (char& c : bytes) c = static_cast<char>(generator());
  Json::Value file =
      Admin(server, "put?account=" + client.account + "&parentId=-1&name=large.bin", bytes).Result()["file"];
  ASSERT_TRUE(file.isObject());
  // The stored MD5 and the bytes read back both show the whole stream arrived.
  EXPECT_EQ(file["doc"]["md5"].asString(), Md5(bytes));
  EXPECT_TRUE(HttpGet(server.BaseUrl() + "/admin/content?account=" + client.account + "&id=" + file["id"].asString())
                  .body == bytes);
  // Equal content is stored once, and nothing received is left behind.
  Admin(server, "put?account=" + client.account + "&parentId=-1&name=again.bin", bytes);
  // After a second put of identical bytes, the uploads folder under the data directory must hold
  // nothing.
  EXPECT_TRUE(std::filesystem::is_empty(server.dataDir() / "uploads"));
}

// Runs the built program with --help through popen, with stderr merged into stdout. It requires a
// normal exit with status 0 and each listed option in the text.
TEST(Admin, HelpPrintsTheOptions) {
  std::FILE* out = ::popen((dorvtest::DevServer::ProgramPath().string() + " --help 2>&1").c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buffer[4096];
  // fread returns 0 at end of file or on error, which ends the loop.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  const int status = ::pclose(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  for (const char* option : {"--data DIR", "--port N", "--user ACCOUNT:PASSWORD", "--admin", "--update DIR",
                             "--link-hold-ms N", "--product NAME", "--help"})
    EXPECT_NE(text.find(option), std::string::npos) << option << " in " << text;
}

// A server started without the admin switch answers 404 on /admin paths.
TEST(Admin, DisabledWithoutTheSwitch) {
  dorvtest::DevServerOptions o;
  o.admin = false;
  dorvtest::DevServer server(o);
  EXPECT_EQ(HttpPost(server.BaseUrl() + "/admin/reset", "").status, 404);
}

// A temporary update directory is served under /client/dorv/update. Usage events under
// stat.cloudstorage.pc are recorded with their path parts decoded, so %09 becomes a tab and the +
// stays.
TEST(StaticFiles, UsageEventsAndUpdateFilesAreServed) {
  dorvtest::TempDir update("dorv-update");
  dorvtest::WriteFile(update / "update.xml", "<update><Version VersionID=\"2.0\"/></update>");
  dorvtest::WriteFile(update / "setup.exe", std::string(100000, 'S'));
  dorvtest::DevServerOptions o;
  o.updateDir = update.path();
  dorvtest::DevServer server(o);
  std::string base = server.BaseUrl();
  EXPECT_EQ(HttpGet(base + "/stat.cloudstorage.pc/00-11-22-33-44-55/login/alice+1@example.com").status, 200);
  EXPECT_EQ(HttpGet(base + "/stat.cloudstorage.pc/unknown_mac_address/default/sync_immediately%09").status, 200);
  Json::Value events = HttpGet(base + "/admin/stats").Result()["events"];
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["category"].asString(), "login");
  EXPECT_EQ(events[0]["event"].asString(), "alice+1@example.com");
  EXPECT_EQ(events[1]["event"].asString(), "sync_immediately\t");

  HttpReply xml = HttpGet(base + "/client/dorv/update/update.xml");
  EXPECT_EQ(xml.status, 200);
  EXPECT_EQ(xml.body, "<update><Version VersionID=\"2.0\"/></update>");
  EXPECT_EQ(HttpGet(base + "/client/dorv/update/setup.exe").body.size(), 100000u);
  EXPECT_EQ(HttpGet(base + "/client/dorv/update/missing.exe").status, 404);
  // Both the raw .. and the encoded %2e%2e answer 404, so nothing outside the update directory,
  // such as the service's database, is served.
  EXPECT_EQ(HttpGet(base + "/client/dorv/update/../devserver.db").status, 404);
  EXPECT_EQ(HttpGet(base + "/client/dorv/update/%2e%2e/devserver.db").status, 404);
}

}  // namespace
}  // namespace devtest
