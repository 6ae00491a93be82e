// A shared library opened when it is first needed instead of at start-up: a library
// linked the usual way is loaded, with every library it pulls in, by each run of the
// program, also by the runs that never call it.
#pragma once

#include <string>

namespace cairnmill {

class SharedLibrary {
 public:
  // Opens `soname` (a name such as "libsndfile.so.1", looked for where the loader looks);
  // Opened() tells whether that worked, and Error() why not. The library stays loaded
  // once opened, so opening it again is cheap.
  explicit SharedLibrary(const char* soname);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool Opened() const { return handle_ != nullptr; }
  const std::string& Error() const { return error_; }

  // The function called `name`, of the type the library's header declares, or nullptr
  // (Error() then says why).
  template <typename Function>
  Function* Find(const char* name) {
    return reinterpret_cast<Function*>(FindSymbol(name));
  }

 private:
  void* FindSymbol(const char* name);

  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace cairnmill
