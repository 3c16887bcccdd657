/*
 * Drives the development server's upload and download endpoints through `client` and raw HTTP and
 * checks the replies. Uploads go announce (CreateFile), then token (UploadToken), then blocks
 * (UploadBlock or a hand-built multipart post), then Complete, then Download. Each token's
 * `docURL` names the upload in the URL and its `context` goes in the Authorization header. The
 * later tests check resuming, checking content against its announced MD5, ranged reads, versioned
 * download tokens, concurrent senders and dropping an unfinished upload.
 */
#include <filesystem>
#include <thread>
#include <vector>

#include "Fixture.h"

namespace devtest {
namespace {

TEST_F(ServiceTest, BlocksAreCheckedAndHeldContiguously) {
  std::string bytes = "0123456789abcdefghij";
  // The declared content is 20 bytes, so blocks at offsets 0..19 fill it.
  int64_t id = client.CreateFile(Root(), "blocks.bin", bytes).Result()["id"].asInt64();
  Json::Value token = client.UploadToken(id).Result()["token"];
  // Held bytes are now 0..4, so the reported position is 5.
  EXPECT_EQ(client.UploadBlock(token, 0, "01234").Result()["doc"]["position"].asInt(), 5);
  // A block past the held bytes isn't kept: the answer names where to go on.
  EXPECT_EQ(client.UploadBlock(token, 10, "abcde").Result()["doc"]["position"].asInt(), 5);
  // A block sent again overlaps: the held count ends after it.
  EXPECT_EQ(client.UploadBlock(token, 3, "3456789").Result()["doc"]["position"].asInt(), 10);
  // Only 0..9 of the 20 declared bytes are held, so completion is refused.
  EXPECT_EQ(client.Complete(id).Code(), 601) << "not complete yet";

  // A block whose checksum doesn't match is refused.
  Json::Value d;
  // The descriptor is built by hand so its checksum can belong to other bytes than the block it
  // travels with.
  d["file"]["offset"] = 10;
  d["file"]["length"] = 10;
  d["file"]["checkSumType"] = 17;
  d["file"]["checkSumValue"] = Md5("something else");
  d["dataSize"] = 10;
  // Offset 10 with 10 bytes would finish the file if it were accepted, so a wrong acceptance would
  // show at the final Download.
  HttpReply bad = HttpPostMultipart(client.DfsUrl("uploadFile", client.U() + "&file=" + token["docURL"].asString()),
                                    {{"dataDescriptor", ToJson(d)}}, "dataBlocks", "abcdefghij",
                                    {{"Authorization", token["context"].asString()}});
  EXPECT_EQ(bad.Code(), 1005);
  // Blocks whose bytes differ from their checksum leave the held bytes and
  // the position as they were, and the checksum error comes before others.
  auto badBlock = [&](const Json::Value& to, int offset, const std::string& block) {
    // Each bad block is posted with a descriptor whose offset and lengths are right and whose
    // checksum is wrong.
    Json::Value b;
    b["file"]["offset"] = offset;
    b["file"]["length"] = static_cast<int>(block.size());
    b["file"]["checkSumType"] = 17;
    // A run of '?' as long as the block cannot match blocks made of 'X' or 'Z', so every row fails
    // on its checksum.
    b["file"]["checkSumValue"] = Md5(std::string(block.size(), '?'));
    b["dataSize"] = static_cast<int>(block.size());
    return HttpPostMultipart(client.DfsUrl("uploadFile", client.U() + "&file=" + to["docURL"].asString()),
                             {{"dataDescriptor", ToJson(b)}}, "dataBlocks", block,
                             {{"Authorization", to["context"].asString()}});
  };
  // The credential is wrong here, yet the row expects the checksum code 1005 and not 401, because
  // the checksum is judged first.
  Json::Value wrongContext = token;
  wrongContext["context"] = "0000";
  // `token` is a reference, so the rows use `token` and `wrongContext` without copying them, and
  // both outlive the array.
  const struct {
    const char* name;
    const Json::Value& token;
    int offset;
    std::string block;
  } badBlocks[] = {
      {"over held bytes", token, 3, "XXXXXXX"},
      {"at the end of the held bytes", token, 10, "ZZZZZZZZZZ"},
      {"shorter, at the end of the held bytes", token, 10, "ZZZ"},
      {"with a wrong credential", wrongContext, 10, "ZZZZZZZZZZ"},
  };
  // If any of these rows were kept, the held bytes or the position would change and the final
  // download would differ from `bytes`.
  for (const auto& row : badBlocks) EXPECT_EQ(badBlock(row.token, row.offset, row.block).Code(), 1005) << row.name;
  // A wrong credential, an unknown token.
  Json::Value wrong = token;
  wrong["context"] = "0000";
  // With a matching checksum, the wrong credential now gives its own code.
  EXPECT_EQ(client.UploadBlock(wrong, 10, "abcdefghij").Code(), 401);
  wrong = token;
  wrong["docURL"] = "feed";
  // An unknown `docURL` is its own error, separate from the credential.
  EXPECT_EQ(client.UploadBlock(wrong, 10, "abcdefghij").Code(), 605);
  // 15 + 10 = 25 is past the 20 declared bytes, so this is refused even though offset 15 is also
  // past the 10 held bytes.
  EXPECT_EQ(client.UploadBlock(token, 15, "abcdefghij").Code(), 400) << "past the declared size";

  // Bytes 10..19 arrive, so all 20 are held.
  HttpReply last = client.UploadBlock(token, 10, "abcdefghij");
  EXPECT_TRUE(last.Result()["doc"]["completed"].asBool());
  ASSERT_EQ(client.Complete(id).Result()["type"].asInt(), 6);
  // The content matches only if the overlap and the refused blocks left the held bytes intact.
  EXPECT_EQ(client.Download(id), bytes);
}

TEST_F(ServiceTest, MultipartBodiesAreSplitAtTheirBoundaryOnly) {
  // Block bytes that look like the start of a delimiter stay block bytes.
  const std::string bytes = "a\r\n--BOUND\r\n--BOUNDARx\r\n";
  int64_t id = client.CreateFile(Root(), "multipart.bin", bytes).Result()["id"].asInt64();
  Json::Value token = client.UploadToken(id).Result()["token"];
  Json::Value d;
  d["file"]["offset"] = 0;
  d["file"]["length"] = static_cast<int>(bytes.size());
  d["file"]["checkSumType"] = 17;
  d["file"]["checkSumValue"] = Md5(bytes);
  d["dataSize"] = static_cast<int>(bytes.size());
  // Raw part headers, so each row controls every byte of the body.
  const std::string descriptor = "Content-Disposition: form-data; name=\"dataDescriptor\"\r\n\r\n" + ToJson(d);
  const std::string block =
      "Content-Disposition: form-data; name=\"dataBlocks\"; filename=\"b\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n" + bytes;
  const struct {
    const char* name;
    std::string type;
    std::string body;
    int code;
  } rows[] = {
      {"plain", "multipart/form-data; boundary=BOUNDARY",
       "--BOUNDARY\r\n" + descriptor + "\r\n--BOUNDARY\r\n" + block + "\r\n--BOUNDARY--\r\n", 200},
      {"quoted boundary, a preamble", "multipart/form-data; boundary=\"BOUNDARY\"",
       "preamble\r\n--BOUNDARY\r\n" + descriptor + "\r\n--BOUNDARY\r\n" + block + "\r\n--BOUNDARY--", 200},
      {"no closing delimiter", "multipart/form-data; boundary=BOUNDARY",
       "--BOUNDARY\r\n" + descriptor + "\r\n--BOUNDARY\r\n" + block, 400},
      {"a part without a name", "multipart/form-data; boundary=BOUNDARY",
       "--BOUNDARY\r\n" + descriptor + "\r\n--BOUNDARY\r\nContent-Type: text/plain\r\n\r\nx\r\n--BOUNDARY--", 400},
      {"no boundary named", "multipart/form-data",
       "--BOUNDARY\r\n" + descriptor + "\r\n--BOUNDARY\r\n" + block + "\r\n--BOUNDARY--", 400},
  };
  // Built once, because every row goes to the same upload.
  const std::string url = client.DfsUrl("uploadFile", client.U() + "&file=" + token["docURL"].asString());
  for (const auto& row : rows) {
    HttpReply reply =
        HttpPost(url, row.body, {{"Authorization", token["context"].asString()}, {"Content-Type", row.type}});
    EXPECT_EQ(reply.Code(), row.code) << row.name << ": " << reply.body;
  }
  // Completion and the download show that no row's body split the block.
  ASSERT_EQ(client.Complete(id).Result()["type"].asInt(), 6);
  EXPECT_EQ(client.Download(id), bytes);
}

TEST_F(ServiceTest, ResumedUploadReportsTheHeldPosition) {
  // Of 3000 bytes, only the first 1000 are sent before announcing again.
  std::string bytes(3000, 'r');
  int64_t id = client.CreateFile(Root(), "resume.bin", bytes).Result()["id"].asInt64();
  Json::Value token = client.UploadToken(id).Result()["token"];
  ASSERT_EQ(client.UploadBlock(token, 0, bytes.substr(0, 1000)).Code(), 200);
  // The client starts over in a new run: the same announcement resumes.
  HttpReply again = client.CreateFile(Root(), "resume.bin", bytes);
  // Announcing the same name and content again gives back the same file and its held position.
  EXPECT_EQ(again.Result()["id"].asInt64(), id);
  EXPECT_EQ(again.Result()["file"]["doc"]["position"].asInt(), 1000);
  // Other content under the same name starts afresh.
  HttpReply other = client.CreateFile(Root(), "resume.bin", std::string(3000, 'x'));
  // Same name but different content keeps the id, and the position drops to 0.
  EXPECT_EQ(other.Result()["id"].asInt64(), id);
  EXPECT_EQ(other.Result()["file"]["doc"]["position"].asInt(), 0);
}

TEST_F(ServiceTest, ContentNotMatchingItsAnnouncedMd5IsRefusedAtCompletion) {
  HttpReply created = client.CreateFile(Root(), "lie.bin", "announced");
  int64_t id = created.Result()["id"].asInt64();
  Json::Value token = client.UploadToken(id).Result()["token"];
  // "different" is 9 bytes like "announced", so the block fills the declared size and the mismatch
  // can only show at completion.
  ASSERT_EQ(client.UploadBlock(token, 0, "different").Code(), 200);
  EXPECT_EQ(client.Complete(id).Code(), 1005);
  // The upload starts again from nothing; the right content completes it.
  ASSERT_TRUE(client.SendContent(id, "announced"));
  EXPECT_EQ(client.Complete(id).Result()["type"].asInt(), 6);
}

TEST_F(ServiceTest, RangedDownloadAnswersTheAskedBytes) {
  std::string bytes;
  // A repeating a..z pattern, so each range's body is checked against distinct offsets.
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>('a' + i % 26);
  Json::Value file = client.Upload(Root(), "r.txt", bytes);
  int64_t id = file["id"].asInt64();
  Json::Value token = client.DownloadToken(id, file["version"]["value"].asString()).Result()["token"];
  std::string url = client.DfsUrl("downloadFile", client.U() + "&file=" + token["docURL"].asString());
  Headers auth = {{"Authorization", token["context"].asString()}};

  struct Case {
    const char* range;
    long status;
    std::string body;
    std::string contentRange;
  } cases[] = {
      {"", 200, bytes, ""},
      {"bytes=0-1", 206, bytes.substr(0, 2), "bytes 0-1/1000"},
      {"bytes=990-1400", 206, bytes.substr(990), "bytes 990-999/1000"},
      {"bytes=500-", 206, bytes.substr(500), "bytes 500-999/1000"},
      {"bytes=-3", 206, bytes.substr(997), "bytes 997-999/1000"},
      {"bytes=1000-1001", 416, "", "bytes */1000"},
  };
  for (const Case& c : cases) {
    Headers h = auth;
    if (*c.range) h.emplace_back("Range", c.range);
    HttpReply r = HttpGet(url, h);
    EXPECT_EQ(r.status, c.status) << c.range;
    EXPECT_EQ(r.body, c.body) << c.range;
    EXPECT_EQ(r.headers["content-range"], c.contentRange) << c.range;
  }
  // Errors carry no body, so a client that appends any body appends nothing.
  HttpReply wrongContext = HttpGet(url, {{"Authorization", "nope"}});
  EXPECT_EQ(wrongContext.status, 401);
  EXPECT_TRUE(wrongContext.body.empty());
  HttpReply unknown = HttpGet(client.DfsUrl("downloadFile", client.U() + "&file=beef"), auth);
  EXPECT_EQ(unknown.status, 404);
  EXPECT_TRUE(unknown.body.empty());
}

TEST_F(ServiceTest, DownloadTokenOfReplacedContentIsRefused) {
  Json::Value file = client.Upload(Root(), "v.txt", "one");
  std::string old = file["version"]["value"].asString();
  // The admin call replaces the content under the same name, so the old version no longer names
  // the content.
  Admin(server, "put?account=" + client.account + "&parentId=" + std::to_string(Root()) + "&name=v.txt", "two");
  EXPECT_EQ(client.DownloadToken(file["id"].asInt64(), old).Code(), 556);
  EXPECT_EQ(client.Download(file["id"].asInt64()), "two");
  // A rename changes the version but not the content: still downloadable by the content's version.
  Json::Value tree = HttpGet(server.BaseUrl() + "/admin/tree?account=" + client.account).Result();
  std::string current;
  for (const Json::Value& item : tree["items"])
    if (item["id"] == file["id"]) current = item["version"].asString();
  Admin(server, "rename?account=" + client.account + "&id=" + file["id"].asString() + "&name=w.txt");
  EXPECT_EQ(client.DownloadToken(file["id"].asInt64(), current).Code(), 200);
}

// Blocks are written and finished uploads read outside the service's lock:
// uploads side by side (two senders of one file among them) each keep their
// own bytes, and each completion is one change of the account.
TEST_F(ServiceTest, UploadsAtOnceKeepEachFilesBytesAndMakeOneChangeEach) {
  const int64_t root = Root();
  // The tree's "g" is read as the account's change count, taken before and after the uploads.
  auto counter = [&] { return HttpGet(server.BaseUrl() + "/admin/tree?account=" + client.account).Result()["g"]; };
  const int64_t before = counter().asInt64();
  constexpr int kSenders = 6, kFilesEach = 3;
  auto bytesOf = [](int n) {
    // Sizes differ by file: n=0 gives 204800 bytes and n=1 gives 205800. The byte formula mixes n
    // in, so one file's bytes cannot pass for another's.
    std::string bytes(200 * 1024 + n * 1000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(n) * 7) % 251);
    return bytes;
  };
  const std::string shared = bytesOf(99);
  // Announced before any thread starts, so both senders of it use one id.
  const int64_t sharedId = client.CreateFile(root, "shared.bin", shared).Result()["id"].asInt64();
  // Each thread writes only the indices n = s*3+f it owns, so no two threads touch the same
  // element.
  std::vector<int64_t> ids(kSenders * kFilesEach);
  std::vector<int> completed(kSenders * kFilesEach);
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s)
    senders.emplace_back([&, s] {
      // Senders 0 and 1 send the whole shared file concurrently, in 32 KiB blocks.
      if (s < 2) client.SendContent(sharedId, shared, 32 * 1024);
      for (int f = 0; f < kFilesEach; ++f) {
        const int n = s * kFilesEach + f;
        const std::string bytes = bytesOf(n);
        ids[n] = client.CreateFile(root, "f" + std::to_string(n) + ".bin", bytes).Result()["id"].asInt64();
        // `completed[n]` stays 0 when sending fails, which fails the check below for that file.
        if (client.SendContent(ids[n], bytes, 64 * 1024)) completed[n] = client.Complete(ids[n]).Result()["type"].asInt();
      }
    });
  for (std::thread& sender : senders) sender.join();
  // The shared file is completed once, after both senders have finished.
  ASSERT_EQ(client.Complete(sharedId).Result()["type"].asInt(), 6);
  EXPECT_EQ(client.Download(sharedId), shared);
  for (int n = 0; n < kSenders * kFilesEach; ++n) {
    EXPECT_EQ(completed[n], 6) << n;
    EXPECT_EQ(client.Download(ids[n]), bytesOf(n)) << n;
  }
  // The shared file and every other file.
  EXPECT_EQ(counter().asInt64(), before + kSenders * kFilesEach + 1);
}

// A dropped upload's bytes are gone by the time its drop is answered.
TEST_F(ServiceTest, DroppedUploadLeavesNoFileBehind) {
  const int64_t id = client.CreateFile(Root(), "dropped.bin", std::string(5000, 'd')).Result()["id"].asInt64();
  // 1000 of the 5000 bytes are sent, so a partial upload exists on disk.
  ASSERT_EQ(client.UploadBlock(client.UploadToken(id).Result()["token"], 0, std::string(1000, 'd')).Code(), 200);
  const std::filesystem::path uploads = server.dataDir() / "uploads";
  // Checked first, so the final emptiness check cannot pass merely because nothing was ever
  // stored.
  ASSERT_FALSE(std::filesystem::is_empty(uploads));
  ASSERT_EQ(client.FsGet("delFileIncomplete", client.U() + "&id=" + std::to_string(id)).Code(), 200);
  EXPECT_TRUE(std::filesystem::is_empty(uploads));
}

}  // namespace
}  // namespace devtest
