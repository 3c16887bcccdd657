#pragma once
// What the users wrote and what they knowingly replaced. Every content a side
// wrote is live until a user who saw it overwrites, truncates or deletes it;
// a user can only replace what was at the path in front of them. At a quiet
// point every live content must be in some file (a conflict copy counts).
#include <map>
#include <set>
#include <string>

namespace simtest {

class Model {
 public:
  // A side now has these bytes at a path (empty content is not tracked: it
  // can't be told apart).
  void Wrote(const std::string& bytes, const std::string& how);
  // A user replaced or deleted the bytes they saw.
  void Replaced(const std::string& bytes);
  void ReplacedMd5(const std::string& md5) { m_live.erase(md5); }
  // One file's content changed from before to after in place: the file is the
  // same item with a later content.
  void Edited(const std::string& before, const std::string& after);

  // md5 -> how it was written.
  const std::map<std::string, std::string>& live() const { return m_live; }

  // A device's user renamed or moved a file with this content; the other
  // party deleted one on the service.
  void Relocated(int side, const std::string& md5) { m_relocated[side].insert(md5); }
  void DeletedOnService(const std::string& md5) { m_deletedOnService.insert(md5); }
  // At a quiet point: a content that both devices renamed while the service
  // deleted it, each before hearing of the other, lives on under each
  // device's name (a rename of an item the service deleted brings it back,
  // so that no user's rename is lost): those copies are explained. The
  // devices may hold an earlier content of that item than the one deleted
  // (edited on the service before they heard of it): they renamed the same
  // item all the same. The changes noted since the last quiet point are then
  // forgotten.
  void Settle();
  // Contents whose copies a conflict explains.
  const std::set<std::string>& explained() const { return m_explained; }

 private:
  std::map<std::string, std::string> m_live;
  std::map<int, std::set<std::string>> m_relocated;
  std::set<std::string> m_deletedOnService;
  std::set<std::string> m_explained;
  // md5 -> the md5s a file held just before it held this one.
  std::map<std::string, std::set<std::string>> m_earlier;
};

}  // namespace simtest
