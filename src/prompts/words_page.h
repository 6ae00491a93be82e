// What a build had to say (a level skipped, a slot's rules, a resource renamed), shown
// after it in a framed page in the settings window's place, a page at a time.
#pragma once

#include <string>
#include <vector>

#include "platform/services.h"

namespace cairnmill {

// The lines of the page for `words`: each said thing from a new line, cut at blanks to
// `width`, its later lines indented by two.
std::vector<std::string> WrapWords(const std::vector<std::string>& words, size_t width);

// The pages of the page for `words`, each a list of its lines: a said thing starts on a
// new page when the rest of the page cannot hold it whole, so none is split across two
// pages but one longer than a page, which then fills as many as it needs.
std::vector<std::vector<std::string>> PageWords(const std::vector<std::string>& words);

// Shows the words until a key is pressed on the last page; nothing for no words.
void ShowWordsPage(Platform& platform, const std::vector<std::string>& words);

}  // namespace cairnmill
