// The picture and sound libraries, each opened at its first use: linked the usual way,
// every run of both programs would load them and what they pull in (libsoxr brings
// OpenMP, libsndfile seven codec libraries), and most runs read no picture or sound.
// Each header gives the functions' types; the package depends on the libraries by name.
//
// A library is looked for where the loader looks, so a program whose run path names a
// folder of its own builds of them (the fuzzer's, built from source with the sanitizers)
// gets those. To add a function: name it in the library's list below.
#pragma once

#include <gif_lib.h>
#include <png.h>
#include <sndfile.h>
#include <soxr.h>

#include "platform/shared_library.h"
#include "wad/media/doom_picture.h"

namespace cairnmill::media {

// clang-format off
#define CAIRNMILL_PNG_FUNCTIONS(X) \
  X(png_create_read_struct) X(png_create_info_struct) X(png_destroy_read_struct) \
  X(png_set_read_fn) X(png_get_io_ptr) X(png_set_longjmp_fn) X(png_longjmp) X(png_error) \
  X(png_get_error_ptr) X(png_set_crc_action) X(png_set_benign_errors) \
  X(png_set_keep_unknown_chunks) X(png_set_chunk_malloc_max) X(png_read_info) \
  X(png_get_IHDR) X(png_set_expand) X(png_set_scale_16) X(png_set_gray_to_rgb) \
  X(png_set_add_alpha) X(png_set_interlace_handling) X(png_read_update_info) \
  X(png_get_rowbytes) X(png_read_image) X(png_read_end) X(png_get_unknown_chunks) \
  X(png_get_libpng_ver) \
  X(png_create_write_struct) X(png_destroy_write_struct) X(png_set_write_fn) \
  X(png_set_compression_level) X(png_set_compression_strategy) X(png_set_filter) \
  X(png_set_IHDR) X(png_set_PLTE) X(png_set_tRNS) X(png_set_unknown_chunks) X(png_write_info) X(png_write_row) X(png_write_end)

#define CAIRNMILL_GIF_FUNCTIONS(X) \
  X(DGifOpen) X(DGifCloseFile) X(DGifGetRecordType) X(DGifGetImageDesc) X(DGifGetLine) \
  X(DGifGetExtension) X(DGifGetExtensionNext) X(DGifExtensionToGCB) X(GifErrorString)

#define CAIRNMILL_SNDFILE_FUNCTIONS(X) \
  X(sf_open_virtual) X(sf_readf_int) X(sf_close) X(sf_error) X(sf_strerror) X(sf_command)

#define CAIRNMILL_SOXR_FUNCTIONS(X) \
  X(soxr_create) X(soxr_process) X(soxr_delete) X(soxr_quality_spec) X(soxr_io_spec)
// clang-format on

#define CAIRNMILL_DECLARE_FUNCTION(name) decltype(&::name) name = nullptr;

// What each library is for goes into the error when it cannot be opened ("cannot read PNG
// pictures without libpng16.so.16: ...").
class LoadedLibrary {
 protected:
  LoadedLibrary(const char* soname, const char* use);
  // Throws MediaError when the library or one of its functions is missing.
  template <typename Function>
  Function* Need(const char* name) {
    Function* function = library_.Find<Function>(name);
    if (!function) Missing();
    return function;
  }

 private:
  [[noreturn]] void Missing() const;
  SharedLibrary library_;
  const char* soname_;
  const char* use_;
};

#define CAIRNMILL_FIND_FUNCTION(name) name = Need<decltype(::name)>(#name);
// Get() opens the library at its first call and keeps its table of functions, which
// never changes, for the rest of the run; a failed open is tried again at the next call.
// clang-format off
#define CAIRNMILL_LIBRARY(Type, soname, use, FUNCTIONS) \
  struct Type : LoadedLibrary { \
    static const Type& Get() { \
      static const Type library; \
      return library; \
    } \
    FUNCTIONS(CAIRNMILL_DECLARE_FUNCTION) \
   private: \
    Type() : LoadedLibrary(soname, use) { FUNCTIONS(CAIRNMILL_FIND_FUNCTION) } \
  };
// clang-format on

CAIRNMILL_LIBRARY(PngLibrary, "libpng16.so.16", "read and write PNG pictures",
                  CAIRNMILL_PNG_FUNCTIONS)
CAIRNMILL_LIBRARY(GifLibrary, "libgif.so.7", "read GIF pictures", CAIRNMILL_GIF_FUNCTIONS)
CAIRNMILL_LIBRARY(SndfileLibrary, "libsndfile.so.1", "read sounds", CAIRNMILL_SNDFILE_FUNCTIONS)
CAIRNMILL_LIBRARY(SoxrLibrary, "libsoxr.so.0", "resample sounds", CAIRNMILL_SOXR_FUNCTIONS)

#undef CAIRNMILL_LIBRARY
#undef CAIRNMILL_FIND_FUNCTION
#undef CAIRNMILL_DECLARE_FUNCTION

}  // namespace cairnmill::media
