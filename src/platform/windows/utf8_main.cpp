// Both programs take their arguments as UTF-8, as on Linux: Windows gives them as wide
// strings to wmain, which hands them on converted to the program's own main (compiled as
// cairnmill_main on Windows). Messages go to the console as UTF-8 too, while the program
// runs; the console's code page is put back as the program ends.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/windows/wide_names.h"

int cairnmill_main(int argc, char** argv);

namespace {

UINT gConsoleOutputCodePage = 0;

void RestoreConsoleCodePage() {
  if (gConsoleOutputCodePage != 0) SetConsoleOutputCP(gConsoleOutputCodePage);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(cairnmill::Utf8FromWide(argv[i]));
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  gConsoleOutputCodePage = GetConsoleOutputCP();
  if (gConsoleOutputCodePage != 0 && SetConsoleOutputCP(CP_UTF8)) {
    std::atexit(RestoreConsoleCodePage);
  }
  return cairnmill_main(argc, pointers.data());
}
