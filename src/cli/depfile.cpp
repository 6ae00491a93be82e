#include "cli/depfile.h"

#include <string_view>

namespace cairnmill::cli {

namespace {

// Characters make reads as its own unless a backslash comes before them.
bool NeedsBackslash(char c, MakePlace place) {
  constexpr std::string_view kSpecial = " \t:#*?[]";
  return kSpecial.find(c) != std::string_view::npos || (c == '%' && place == MakePlace::kTarget);
}

bool Unwritable(const std::string& name) {
  if (name.empty() || name.find_first_of(std::string_view("\n\r\0;|=", 7)) != std::string::npos)
    return true;
  return name.back() == ')' && name.find('(') != std::string::npos;
}

// The characters of `text` as make reads them at `place`.
std::string Escaped(std::string_view text, MakePlace place) {
  std::string escaped;
  size_t backslashes = 0;
  for (const char c : text) {
    if (NeedsBackslash(c, place)) {
      // The backslashes before it would escape each other away: each is doubled.
      escaped.append(backslashes, '\\');
      escaped += '\\';
    }
    if (c == '$') escaped += '$';
    escaped += c;
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  // Backslashes that end a name would join it to what follows (or the next line): they
  // are doubled, and make halves them before the blank or ":" that comes next.
  escaped.append(backslashes, '\\');
  return escaped;
}

// A target of its own for a prerequisite, so make goes on when the file is gone. Make
// cannot read a tab in a target's name at all, so a name with tabs gets a pattern rule
// with an empty recipe that stands for the run from its first tab to its last.
std::string PhonyRule(const std::string& name) {
  const std::string lead = name.front() == '~' ? "./" : "";
  const size_t first = name.find('\t');
  if (first == std::string::npos) return lead + Escaped(name, MakePlace::kTarget) + ":\n";
  const size_t last = name.rfind('\t');
  return lead + Escaped(std::string_view(name).substr(0, first), MakePlace::kTarget) + "%" +
         Escaped(std::string_view(name).substr(last + 1), MakePlace::kTarget) + ": ;\n";
}

}  // namespace

std::optional<std::string> MakeEscaped(const std::string& name, MakePlace place) {
  if (Unwritable(name)) return std::nullopt;
  return (name.front() == '~' ? "./" : "") + Escaped(name, place);
}

std::optional<std::string> MakeRule(const std::string& target,
                                    const std::vector<std::string>& dependencies,
                                    std::string& unwritable) {
  const std::optional<std::string> head = MakeEscaped(target, MakePlace::kTarget);
  if (!head) {
    unwritable = target;
    return std::nullopt;
  }
  std::string rule = *head + ":";
  std::string phony;
  for (const std::string& dependency : dependencies) {
    const std::optional<std::string> escaped = MakeEscaped(dependency, MakePlace::kPrerequisite);
    if (!escaped) {
      unwritable = dependency;
      return std::nullopt;
    }
    rule += " " + *escaped;
    phony += "\n" + PhonyRule(dependency);
  }
  // Make strips the blanks that end a line before it reads the backslashes, so a last name
  // that ends in a backslash or an escaped blank would lose it: it is followed by an empty
  // list of order-only prerequisites.
  if (!dependencies.empty() &&
      std::string_view("\\ \t").find(dependencies.back().back()) != std::string_view::npos)
    rule += " |";
  return rule + "\n" + phony;
}

}  // namespace cairnmill::cli
