// The make rule -M writes: "OUT: SOURCE..." with each name escaped as GNU make reads it, so
// a Makefile that includes it rebuilds the pack when a source or the slot file changes,
// and a target with no recipe for each prerequisite (as gcc -MP writes), so a source that
// is removed along with its slot line does not stop make.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cairnmill::cli {

// Where a name stands in the rule: make reads "%" as a pattern in a target only.
enum class MakePlace { kTarget, kPrerequisite };

// A name as make reads it at `place`: blanks, tabs, ":", "#" and the wildcards "*?[]"
// after a backslash (with the backslashes before them doubled), "$" doubled, "%" after a
// backslash in a target, and "./" before a leading "~" (which make would read as a home
// folder). Nothing for a name make cannot read as one file: a line break, a NUL, ";",
// "|" or "=", or one that ends in ")" after a "(" (an archive member to make).
std::optional<std::string> MakeEscaped(const std::string& name, MakePlace place);

// The rule's text, or nothing (with the name in `unwritable`) when a name cannot be
// written in one.
std::optional<std::string> MakeRule(const std::string& target,
                                    const std::vector<std::string>& dependencies,
                                    std::string& unwritable);

}  // namespace cairnmill::cli
