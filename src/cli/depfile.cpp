#include "cli/depfile.h"

namespace cairnmill::cli {

namespace {

bool NeedsBackslash(char c) {
  return c == ' ' || c == '\t' || c == '#';
}

}  // namespace

std::optional<std::string> MakeEscaped(const std::string& name) {
  std::string escaped;
  size_t backslashes = 0;
  for (const char c : name) {
    if (c == '\n' || c == '\r' || c == '\0') return std::nullopt;
    if (NeedsBackslash(c)) {
      // The backslashes before it would escape each other away: each is doubled.
      escaped.append(backslashes, '\\');
      escaped += '\\';
    }
    if (c == '$') escaped += '$';
    escaped += c;
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  return escaped;
}

std::optional<std::string> MakeRule(const std::string& target,
                                    const std::vector<std::string>& dependencies,
                                    std::string& unwritable) {
  std::optional<std::string> rule = MakeEscaped(target);
  if (!rule) {
    unwritable = target;
    return std::nullopt;
  }
  *rule += ":";
  for (const std::string& dependency : dependencies) {
    const std::optional<std::string> escaped = MakeEscaped(dependency);
    if (!escaped) {
      unwritable = dependency;
      return std::nullopt;
    }
    *rule += " " + *escaped;
  }
  return *rule + "\n";
}

}  // namespace cairnmill::cli
