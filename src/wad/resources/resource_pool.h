// The resources a build carries, of one kind (textures, flats, patches or music), merged
// across sources: the same name with the same contents is carried once; the same name
// with other contents is a clash, an error unless clashes are renamed, in which case the
// later one gets a fresh name.
#pragma once

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "wad/lump_bytes.h"
#include "wad/wad_error.h"

namespace cairnmill::resources {

// Why the resources of a build cannot be carried; the message says what to do.
struct ResourceError : WadError {
  explicit ResourceError(const std::string& message)
      : WadError(WadErrorKind::kResourceClash, "", message) {}
};

// Names no fresh name may take: every name of the IWAD and of the sources, and those
// given out so far. Most builds give out no fresh name: the sources' names are listed
// only when one is first asked for.
class TakenNames {
 public:
  // `sources` adds the IWAD's and the sources' names when first needed.
  explicit TakenNames(std::function<void(TakenNames&)> sources = {})
      : sources_(std::move(sources)) {}
  void Add(const std::string& name) { names_.insert(name); }
  bool Contains(const std::string& name);
  // The first free name of up to six characters of `name` and a number.
  std::string Fresh(const std::string& name);

 private:
  std::function<void(TakenNames&)> sources_;
  std::unordered_set<std::string> names_;  // thousands: every lump name of every WAD
};

// Where a resource of the build comes from and who needs it, for messages.
struct Claim {
  std::string name;    // as the source names it
  Bytes content;       // what decides whether two resources of a name are the same
  std::string origin;  // the source, as the user named it
  std::string user;    // the level that needs it ("MAP03")
};

struct Carried {
  std::string original;
  std::string name;  // as written: the original, or a fresh one
  Bytes content;
  std::string origin;
  std::vector<std::string> users;
};

class ResourcePool {
 public:
  // `kind`: "texture", "flat", ... for messages. `iwadName`: the IWAD as shown.
  ResourcePool(std::string kind, std::string iwadName, bool renameClashes, TakenNames& taken)
      : kind_(std::move(kind)),
        iwadName_(std::move(iwadName)),
        renameClashes_(renameClashes),
        taken_(taken) {}

  // The name the claimed resource is written under. `iwadContent`: the IWAD's resource
  // of that name, if it has one (which the caller has found to differ). Throws
  // ResourceError on a clash that may not be renamed.
  std::string Place(Claim claim, const Bytes* iwadContent);
  // Whether Place would give the claim a fresh name: another resource holds its name, or
  // the IWAD's (`iwadContent`) differs, and no resource of that name and contents is
  // carried.
  bool WouldRename(const Claim& claim, const Bytes* iwadContent) const;
  // The claim under a fresh name whatever is carried: a frame of an animation whose range
  // must move whole.
  std::string PlaceRenamed(Claim claim);
  // Another level needs the resource carried under `name`.
  void AddUser(const std::string& name, const std::string& user);
  const std::vector<Carried>& Entries() const { return entries_; }
  bool Renames() const { return renameClashes_; }

 private:
  [[noreturn]] void Clash(const Claim& claim, const Carried* earlier) const;

  std::string kind_;
  std::string iwadName_;
  bool renameClashes_;
  TakenNames& taken_;
  std::vector<Carried> entries_;
};

// "MAP01, MAP02": the levels in a message.
std::string JoinNames(const std::vector<std::string>& names);

}  // namespace cairnmill::resources
