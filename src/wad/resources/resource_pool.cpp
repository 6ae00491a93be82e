/*
 * Settles the name each carried resource is written under. Place reuses an equal entry, adds a new
 * one, renames it or refuses it; WouldRename foretells a rename without changing anything, and
 * PlaceRenamed takes a new name without asking. New names come from TakenNames, which collects the
 * names in use when it is first asked.
 */
#include "wad/resources/resource_pool.h"

#include <algorithm>

namespace cairnmill::resources {

bool TakenNames::Contains(const std::string& name) {
  if (sources_) {
    // Cleared before the call, so that the collection runs once and cannot start itself again from
    // within.
    const std::function<void(TakenNames&)> sources = std::move(sources_);
    sources_ = nullptr;
    sources(*this);
  }
  return names_.contains(name);
}

// Cuts the name so that it fits eight characters with the number: STARTAN3 gives STARTA01 to
// STARTA99, then START001, then STAR0001. The result is reserved at once, so the next call gets
// another.
std::string TakenNames::Fresh(const std::string& name) {
  for (int digits = 2; digits <= 4; ++digits) {
    const std::string stem = name.substr(0, 8 - static_cast<size_t>(digits));
    int limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    for (int n = 1; n < limit; ++n) {
      std::string number = std::to_string(n);
      number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
      if (!Contains(stem + number)) {
        Add(stem + number);
        return stem + number;
      }
    }
  }
  throw ResourceError("no free name is left for " + name);
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

void ResourcePool::AddUser(const std::string& name, const std::string& user) {
  for (Carried& entry : entries_) {
    if (entry.name != name) continue;
    if (std::find(entry.users.begin(), entry.users.end(), user) == entry.users.end()) {
      entry.users.push_back(user);
    }
  }
}

std::string ResourcePool::Place(Claim claim, const Bytes* iwadContent) {
  // Matched by original name, so a resource that was renamed earlier is found again.
  const auto same = [&](const Carried& entry) {
    return entry.original == claim.name && entry.content == claim.content;
  };
  if (const auto found = std::find_if(entries_.begin(), entries_.end(), same);
      found != entries_.end()) {
    AddUser(found->name, claim.user);
    return found->name;
  }
  // Compares final names, so a claim also clashes with a fresh name given to another resource.
  const auto holder = std::find_if(entries_.begin(), entries_.end(),
                                   [&](const Carried& entry) { return entry.name == claim.name; });
  std::string name = claim.name;
  if (holder != entries_.end() || iwadContent != nullptr) {
    // Clash throws on both its paths, so the renaming below is reached only when it is allowed.
    if (!renameClashes_) Clash(claim, holder != entries_.end() ? &*holder : nullptr);
    name = taken_.Fresh(claim.name);
  }
  taken_.Add(name);
  entries_.push_back(Carried{claim.name,
                             name,
                             std::move(claim.content),
                             std::move(claim.origin),
                             {std::move(claim.user)}});
  return name;
}

// Repeats the tests of Place, so the two must be changed together.
bool ResourcePool::WouldRename(const Claim& claim, const Bytes* iwadContent) const {
  const bool carried = std::any_of(entries_.begin(), entries_.end(), [&](const Carried& entry) {
    return entry.original == claim.name && entry.content == claim.content;
  });
  if (carried) return false;
  const bool held = std::any_of(entries_.begin(), entries_.end(),
                                [&](const Carried& entry) { return entry.name == claim.name; });
  return held || iwadContent != nullptr;
}

// Does not look for an equal entry, so the caller must not place the same resource twice.
std::string ResourcePool::PlaceRenamed(Claim claim) {
  std::string name = taken_.Fresh(claim.name);
  entries_.push_back(Carried{claim.name,
                             name,
                             std::move(claim.content),
                             std::move(claim.origin),
                             {std::move(claim.user)}});
  return name;
}

void ResourcePool::Clash(const Claim& claim, const Carried* earlier) const {
  const std::string second = claim.origin + " (used by " + claim.user + ")";
  // No earlier entry means that the clash is with the IWAD.
  if (earlier == nullptr) {
    throw ResourceError(kind_ + " " + claim.name + " of " + second + " differs from the one in " +
                        iwadName_ + "; --rename-clashes gives it a new name");
  }
  throw ResourceError(kind_ + " " + claim.name + " differs between " + earlier->origin +
                      " (used by " + JoinNames(earlier->users) + ") and " + second +
                      "; --rename-clashes gives the second a new name");
}

}  // namespace cairnmill::resources
