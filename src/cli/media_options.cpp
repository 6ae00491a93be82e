/*
 * Stores one parsed media option: --extract and --preview take a single value each, while import
 * lines pile up in order.
 */
#include "cli/media_options.h"

namespace cairnmill::cli {

std::optional<std::string> TakeMediaOption(const ParsedArgument& argument, MediaOptions& media) {
  const auto once = [&argument](std::string& target) -> std::optional<std::string> {
    // An empty target counts as not yet given; the first value stays when a second is turned down.
    if (!target.empty()) return argument.spelling + " given more than once";
    target = argument.value;
    return std::nullopt;
  };
  if (*argument.option == OptionId::kExtract) return once(media.extractDir);
  if (*argument.option == OptionId::kPreview) return once(media.preview);
  ImportLineReading reading = ParseImportOption(argument.spelling, argument.value);
  if (!reading.line) return reading.error.value_or(argument.spelling + " brings in nothing");
  media.imports.push_back(std::move(*reading.line));
  return std::nullopt;
}

}  // namespace cairnmill::cli
