/*
 * Holds the injected-fault rules in the order they were added, behind one mutex shared by the
 * admin calls and the request handlers. Take gives the action of the first rule that matches the
 * operation, or "*", once that rule's skips are used up. It removes a rule whose positive count
 * runs out.
 */
#include "Faults.h"

#include <algorithm>

namespace devserver {

void Faults::Add(const FaultRule& rule) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_rules.push_back(rule);
}

void Faults::Clear(const std::string& op) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (op.empty()) {
    m_rules.clear();
    return;
  }
  std::erase_if(m_rules, [&](const FaultRule& rule) { return rule.op == op; });
}

std::optional<FaultAction> Faults::Take(const std::string& op) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
    if (it->op != op && it->op != "*") continue;
    // A rule that is still skipping uses up one skip and the scan goes on, so a later rule may act
    // on this same request.
    if (it->skip > 0) {
      --it->skip;
      continue;
    }
    FaultAction action = it->action;
    if (it->times > 0 && --it->times == 0) m_rules.erase(it);
    return action;
  }
  return std::nullopt;
}

Json::Value Faults::List() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  Json::Value list(Json::arrayValue);
  for (const FaultRule& r : m_rules) {
    Json::Value e(Json::objectValue);
    e["op"] = r.op;
    e["code"] = r.action.code;
    e["http"] = r.action.httpStatus;
    e["delayMs"] = r.action.delayMs;
    e["drop"] = r.action.drop;
    e["wrongMd5"] = r.action.wrongMd5;
    e["afterOp"] = r.action.afterOp;
    e["resumeOther"] = r.action.resumeOther;
    e["skip"] = r.skip;
    e["times"] = r.times;
    list.append(e);
  }
  return list;
}

}  // namespace devserver
