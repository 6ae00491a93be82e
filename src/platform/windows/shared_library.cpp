#include "platform/shared_library.h"

#include <string_view>

#include "platform/windows/wide_names.h"

namespace cairnmill {

namespace {

// The Windows name of a library named as on Linux: "libsndfile.so.1" is
// "libsndfile-1.dll", as the library's own Windows builds call it.
std::wstring DllName(std::string_view soname) {
  const size_t so = soname.find(".so");
  if (so == std::string_view::npos) return WideFromUtf8(soname);
  std::string name(soname.substr(0, so));
  const std::string_view version = soname.substr(so + 3);
  if (version.size() > 1 && version.front() == '.') name += "-" + std::string(version.substr(1));
  return WideFromUtf8(name + ".dll");
}

}  // namespace

// Looked for beside the program and in the system's folder only, never in the working
// directory, where a file of that name could be anyone's.
SharedLibrary::SharedLibrary(const char* soname)
    : handle_(LoadLibraryExW(DllName(soname).c_str(), nullptr,
                             LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32)) {
  if (!handle_) error_ = LastWindowsError();
}

SharedLibrary::~SharedLibrary() {
  // Kept loaded, so that the next open finds it ready.
}

void* SharedLibrary::FindSymbol(const char* name) {
  if (!handle_) return nullptr;
  void* symbol = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
  if (!symbol) error_ = LastWindowsError();
  return symbol;
}

}  // namespace cairnmill
