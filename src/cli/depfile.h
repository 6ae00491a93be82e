// The make rule -M writes: "OUT: SOURCE..." with each name escaped as make reads it, so
// a Makefile that includes it rebuilds the pack when a source or the slot file changes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cairnmill::cli {

// A name as a make rule writes it: blanks and "#" after a backslash, "$" doubled, and a
// backslash doubled where it comes before one of those. Nothing for a name that make
// cannot read at all (a line break in it).
std::optional<std::string> MakeEscaped(const std::string& name);

// The rule's text, or nothing (with the name in `unwritable`) when a name cannot be
// written in one.
std::optional<std::string> MakeRule(const std::string& target,
                                    const std::vector<std::string>& dependencies,
                                    std::string& unwritable);

}  // namespace cairnmill::cli
