# The Windows build (cmake/mingw-w64-x86_64.cmake): the same libraries and programs, with
# the platform's POSIX files swapped at configure time for those of the same name in
# src/platform/windows, which implement the same headers (a header there of a name the
# platform has takes its place). Nothing above the platform is built differently.

add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00
  # localtime_r and its kin, as on POSIX.
  _POSIX_THREAD_SAFE_FUNCTIONS)

set(CAIRNMILL_WINDOWS_SOURCES ${PROJECT_SOURCE_DIR}/src/platform/windows)

# Each source of `target` that has a Windows twin (by file name) is swapped for it; the
# Windows headers of the platform's names shadow the POSIX ones in the target's root.
function(cairnmill_windows_sources target folder)
  get_target_property(sources ${target} SOURCES)
  set(swapped)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME)
    if(EXISTS ${CAIRNMILL_WINDOWS_SOURCES}/${name})
      list(APPEND swapped platform/windows/${name})
    else()
      list(APPEND swapped ${source})
    endif()
  endforeach()
  list(APPEND swapped ${ARGN})
  set_property(TARGET ${target} PROPERTY SOURCES ${swapped})
  file(GLOB headers RELATIVE ${CAIRNMILL_WINDOWS_SOURCES} ${CAIRNMILL_WINDOWS_SOURCES}/*.h)
  foreach(header ${headers})
    set(link ${CAIRNMILL_INCLUDE_ROOTS}/${target}/${folder}/${header})
    if(EXISTS ${PROJECT_SOURCE_DIR}/src/${folder}/${header})
      file(REMOVE ${link})
      file(CREATE_LINK ${CAIRNMILL_WINDOWS_SOURCES}/${header} ${link} SYMBOLIC)
    endif()
  endforeach()
  # The Windows sources' own headers (the wide names), for them alone.
  set(own ${CAIRNMILL_INCLUDE_ROOTS}/cairnmill_windows_private)
  if(NOT EXISTS ${own}/platform/windows)
    file(MAKE_DIRECTORY ${own}/platform)
    file(CREATE_LINK ${CAIRNMILL_WINDOWS_SOURCES} ${own}/platform/windows SYMBOLIC)
  endif()
  target_include_directories(${target} PRIVATE ${own})
endfunction()

function(cairnmill_windows_platform)
  cairnmill_windows_sources(cairnmill_platform platform platform/windows/wide_names.cpp
    platform/windows/utf8_main.cpp)
  target_link_libraries(cairnmill_platform PRIVATE advapi32)
  # Each program's main is called by the platform's wmain with UTF-8 arguments.
  target_link_options(cairnmill_platform INTERFACE -municode)
  set_source_files_properties(app/main.cpp cli/main.cpp PROPERTIES
    COMPILE_DEFINITIONS main=cairnmill_main)
  # The platform's own checks, run under wine by the suite's Windows group.
  set(checks ${PROJECT_SOURCE_DIR}/tests/windows/platform_checks.cpp)
  add_executable(windows_platform_checks EXCLUDE_FROM_ALL ${checks})
  set_source_files_properties(${checks} PROPERTIES COMPILE_DEFINITIONS main=cairnmill_main)
  target_link_libraries(windows_platform_checks PRIVATE cairnmill_platform)
  target_include_directories(windows_platform_checks PRIVATE
    ${CAIRNMILL_INCLUDE_ROOTS}/cairnmill_windows_private)
  set_target_properties(windows_platform_checks PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()

# Debian packages no Windows builds of the media libraries. They are opened at their
# first use as on Linux, here as DLLs beside the program (libpng16-16.dll, libgif-7.dll,
# libsndfile-1.dll, libsoxr-0.dll, as the libraries' own Windows builds are called), so
# the build needs only their headers; a library missing at run time fails the import that
# needs it, with a message saying so. stb is header-only and is compiled in. Only the
# headers named are taken from the system's include folder, never the folder itself.
function(cairnmill_windows_media)
  set(headers ${PROJECT_BINARY_DIR}/windows-media-headers)
  file(REMOVE_RECURSE ${headers})
  file(MAKE_DIRECTORY ${headers})
  find_path(CAIRNMILL_STB_HEADERS stb_image.h PATHS /usr/include/stb NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  foreach(header stb_image.h stb_image_write.h stb_easy_font.h)
    file(CREATE_LINK ${CAIRNMILL_STB_HEADERS}/${header} ${headers}/${header} SYMBOLIC)
  endforeach()
  foreach(header sndfile.h gif_lib.h soxr.h libpng16/png.h libpng16/pngconf.h
      libpng16/pnglibconf.h)
    get_filename_component(name ${header} NAME)
    # pnglibconf.h sits in the multiarch folder.
    file(GLOB found /usr/include/${header} /usr/include/*/${header})
    if(NOT found)
      message(FATAL_ERROR "/usr/include/${header} not found: scripts/build-windows installs "
        "the media libraries' headers (WINDOWS_BUILD_PACKAGES in scripts/deps.sh)")
    endif()
    list(GET found 0 found)
    file(CREATE_LINK ${found} ${headers}/${name} SYMBOLIC)
  endforeach()
  set(implementation ${PROJECT_BINARY_DIR}/windows-media/stb_implementation.cpp)
  file(WRITE ${implementation}
    "// stb's functions, compiled once (the Linux build links Debian's libstb.a).\n"
    "#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n"
    "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n")
  add_library(cairnmill_windows_stb STATIC ${implementation})
  target_include_directories(cairnmill_windows_stb SYSTEM PRIVATE ${headers})
  target_compile_options(cairnmill_windows_stb PRIVATE -w)
  foreach(library STB SNDFILE PNG SOXR)
    set(${library}_INCLUDE_DIRS ${headers} PARENT_SCOPE)
  endforeach()
  set(GIF_INCLUDE_DIR ${headers} PARENT_SCOPE)
  set(CAIRNMILL_STB_STATIC cairnmill_windows_stb PARENT_SCOPE)
endfunction()

# The Windows console in the terminal's place: the same header names, Windows sources.
function(cairnmill_windows_terminal)
  file(GLOB sources RELATIVE ${PROJECT_SOURCE_DIR}/src CONFIGURE_DEPENDS
    ${CAIRNMILL_WINDOWS_SOURCES}/console/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(cairnmill_terminal STATIC ${sources})
  set(root ${CAIRNMILL_INCLUDE_ROOTS}/cairnmill_terminal/platform)
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CAIRNMILL_WINDOWS_SOURCES}/console ${root}/terminal SYMBOLIC)
  target_include_directories(cairnmill_terminal PUBLIC ${CAIRNMILL_INCLUDE_ROOTS}/cairnmill_terminal
    PRIVATE ${CAIRNMILL_INCLUDE_ROOTS}/cairnmill_windows_private)
  target_link_libraries(cairnmill_terminal PUBLIC cairnmill_platform)
endfunction()
