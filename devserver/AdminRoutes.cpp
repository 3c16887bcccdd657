// The admin API (only with --admin): another device of an account, quotas,
// sessions, fault injection, the request log and a reset. Requests name their
// values in the query; /admin/put takes the file's bytes as its body.
#include <fstream>

#include "HttpService.h"
#include "JsonIo.h"
#include "Records.h"
#include "ServiceError.h"

namespace devserver {

void HttpService::Admin(Exchange& ex) {
  // The operation name is the rest of the path: "/admin/faults/clear" gives "faults/clear".
  std::string name = ex.req.path.substr(std::string("/admin/").size());
  const FileSweep sweep{m_transfers};
  try {
    // Handled here rather than in AdminOp because it answers with the file's raw bytes instead of
    // JSON. Only a live file of the named account can be read.
    if (name == "content") {
      std::lock_guard<std::mutex> lock(m_mutex);
      auto user = m_accounts.FindUser(ex.query.GetOr("account"));
      if (!user) throw ServiceError(Code::NotFound, "no such account");
      Tree tree(m_store, user->id);
      auto file = tree.LiveFile(ex.query.Int64("id"));
      if (!file) throw ServiceError(Code::FileNotFound, "no such file");
      std::ifstream in(m_transfers.ContentPath(file->docId), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ex.res.status = 200;
      ex.res.set_content(bytes, "application/octet-stream");
      return;
    }
    // Every other operation answers with AdminOp's JSON. A ServiceError keeps its own code, and
    // any other exception is answered as Internal.
    Reply(ex, Code::Ok, AdminOp(name, ex));
  } catch (const ServiceError& e) {
    ReplyError(ex, e.code(), e.what());
  } catch (const std::exception& e) {
    ReplyError(ex, Code::Internal, e.what());
  }
}

// Dispatches on the name. The fault and log operations run before the service lock is taken, and
// every later operation holds m_mutex until it returns.
Json::Value HttpService::AdminOp(const std::string& name, Exchange& ex) {
  const Query& q = ex.query;
  Json::Value ok(Json::objectValue);
  // Operations without an account.
  if (name == "fault") {
    FaultRule rule;
    // Without op the rule matches every operation, since Faults::Take treats "*" as a wildcard.
    rule.op = q.GetOr("op", "*");
    rule.action.code = static_cast<int>(q.OptInt64("code").value_or(0));
    rule.action.httpStatus = static_cast<int>(q.OptInt64("http").value_or(0));
    rule.action.delayMs = static_cast<int>(q.OptInt64("delayMs").value_or(0));
    rule.action.drop = q.Flag("drop", false);
    rule.action.wrongMd5 = q.Flag("wrongMd5", false);
    rule.action.afterOp = q.Flag("afterOp", false);
    rule.action.resumeOther = q.Flag("resumeOther", false);
    rule.skip = static_cast<int>(q.OptInt64("skip").value_or(0));
    // Unless times is given, a rule fires once; times=0 keeps it until it is cleared.
    rule.times = static_cast<int>(q.OptInt64("times").value_or(1));
    m_faults.Add(rule);
    return ok;
  }
  if (name == "faults/clear") {
    // An empty op removes every rule; otherwise only the rules written with exactly that op are
    // removed.
    m_faults.Clear(q.GetOr("op"));
    return ok;
  }
  if (name == "faults") {
    ok["faults"] = m_faults.List();
    return ok;
  }
  if (name == "log") {
    ok["entries"] = m_log.Since(q.OptInt64("since").value_or(0));
    return ok;
  }
  if (name == "log/clear") {
    m_log.Clear();
    return ok;
  }

  std::lock_guard<std::mutex> lock(m_mutex);
  if (name == "reset") {
    // Reset empties the listed tables and zeroes each account's g and login count. The accounts
    // themselves are kept unless the accounts flag is set. Stored files, faults, the log and the
    // link are cleared afterwards.
    for (const char* table : {"items", "docs", "uploads", "tokens", "sessions", "clients", "stats"})
      m_store.Exec((std::string("DELETE FROM ") + table).c_str());
    m_store.Exec("UPDATE users SET g=0, logins=0");
    if (q.Flag("accounts", false)) m_store.Exec("DELETE FROM users");
    m_transfers.ClearFiles();
    m_faults.Clear();
    m_log.Clear();
    m_link.Reset();
    return ok;
  }
  if (name == "stats") {
    Json::Value list(Json::arrayValue);
    Stmt s(m_store, "SELECT mac, category, event FROM stats ORDER BY id");
    while (s.Step()) {
      Json::Value e(Json::objectValue);
      e["mac"] = s.Text(0);
      e["category"] = s.Text(1);
      e["event"] = s.Text(2);
      list.append(e);
    }
    ok["events"] = list;
    return ok;
  }
  if (name == "user") {
    // The new account's limits are set from the query. The account is then read back, so the reply
    // shows what was stored, together with its usage.
    User user = m_accounts.AddUser(q.GetOr("account"), q.GetOr("password"));
    UserLimits limits{q.OptInt64("capacity"), q.OptInt64("szm"), q.OptInt64("fsnm"), q.OptInt64("dsnm"),
                      q.OptInt64("dym")};
    m_accounts.SetLimits(user.id, limits);
    user = *m_accounts.FindUser(user.id);
    ok["user"] = UserRecord(user, Tree(m_store, user.id).Usage());
    return ok;
  }

  // Every operation from here on needs an existing account, looked up by name.
  auto user = m_accounts.FindUser(q.GetOr("account"));
  if (!user) throw ServiceError(Code::NotFound, "no such account");
  if (name == "quota") {
    m_accounts.SetLimits(user->id, UserLimits{q.OptInt64("capacity"), q.OptInt64("szm"), q.OptInt64("fsnm"),
                                              q.OptInt64("dsnm"), q.OptInt64("dym")});
    return ok;
  }
  if (name == "expire-sessions") {
    m_accounts.ExpireSessions(user->id);
    return ok;
  }
  if (name == "expire-clients") {
    m_accounts.ExpireClients(user->id);
    return ok;
  }
  if (name == "notify") {
    ok["g"] = Json::Int64(m_fs.DeviceNotify(*user));
    return ok;
  }
  // The tree operation answers with DeviceTree's result itself, not wrapped in ok.
  if (name == "tree") return m_fs.DeviceTree(*user);
  if (name == "mkdir") {
    ok["dir"] = m_fs.DeviceMkdir(*user, q.Int64("parentId"), q.GetOr("name"));
    return ok;
  }
  if (name == "put") {
    // put needs the request body, received as a file, as the new content.
    if (!ex.bodyFile) throw ServiceError(Code::BadRequest, "no body");
    ok["file"] = m_fs.DevicePut(*user, q.Int64("parentId"), q.GetOr("name"), *ex.bodyFile, q.OptInt64("seenG"));
    return ok;
  }
  if (name == "rename") {
    ok["item"] = m_fs.DeviceRename(*user, q.Int64("id"), q.GetOr("name"));
    return ok;
  }
  // Like rename, but the name is stored as given, with no name check and no conflict placement.
  if (name == "raw-name") {
    ok["item"] = m_fs.DeviceRename(*user, q.Int64("id"), q.GetOr("name"), FsService::NameCheck::Raw);
    return ok;
  }
  if (name == "move") {
    ok["item"] = m_fs.DeviceMove(*user, q.Int64("id"), q.Int64("parentId"));
    return ok;
  }
  if (name == "delete") {
    // With seenG, the delete is refused if the item or anything below it changed after that g.
    ok["item"] = m_fs.DeviceDelete(*user, q.Int64("id"), q.OptInt64("seenG"));
    return ok;
  }
  // Any other name falls through to NotImplemented.
  throw ServiceError(Code::NotImplemented, "unknown admin request");
}

}  // namespace devserver
