#include "cli/umapinfo_options.h"

namespace cairnmill::cli {

UmapinfoArguments ExtractUmapinfoOptions(const std::vector<std::string>& arguments) {
  UmapinfoArguments result;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (!optionsEnded && argument == "--") optionsEnded = true;
    if (!optionsEnded && argument == "--umapinfo") {
      result.options.write = true;
      continue;
    }
    result.rest.push_back(argument);
  }
  return result;
}

}  // namespace cairnmill::cli
