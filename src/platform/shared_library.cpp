#include "platform/shared_library.h"

#include <dlfcn.h>

namespace cairnmill {

namespace {

std::string LastLoaderError() {
  const char* error = dlerror();
  return error ? error : "unknown error";
}

}  // namespace

SharedLibrary::SharedLibrary(const char* soname)
    // Kept loaded after the close, so that the next open finds it ready.
    : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
  if (!handle_) error_ = LastLoaderError();
}

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

void* SharedLibrary::FindSymbol(const char* name) {
  if (!handle_) return nullptr;
  dlerror();
  void* symbol = dlsym(handle_, name);
  if (!symbol) error_ = LastLoaderError();
  return symbol;
}

}  // namespace cairnmill
