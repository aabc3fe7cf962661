# Included right after project() in the web preset (CMAKE_PROJECT_INCLUDE): what emscripten's
# toolchain needs beyond the flags the native builds share.
if(NOT EMSCRIPTEN)
  return()
endif()

# --- Host headers ---
# Under emscripten, find_package and find_path look only inside emscripten's sysroot, and the
# host's /usr/include must never reach the include path: its C library headers would shadow the
# sysroot's. The two header-only libraries the build takes from the host (nlohmann/json and stb)
# are exposed through a folder in the build tree that holds links to just them.
find_path(GUNRUSH_HOST_JSON_ROOT nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
find_path(GUNRUSH_HOST_STB_ROOT stb/stb_truetype.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)

set(GUNRUSH_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${GUNRUSH_HOST_HEADERS}")
file(CREATE_LINK "${GUNRUSH_HOST_JSON_ROOT}/nlohmann" "${GUNRUSH_HOST_HEADERS}/nlohmann" SYMBOLIC)
file(CREATE_LINK "${GUNRUSH_HOST_STB_ROOT}/stb" "${GUNRUSH_HOST_HEADERS}/stb" SYMBOLIC)

# The renderer's find_path keeps a value that is already in the cache.
set(GUNRUSH_STB_INCLUDE_DIR "${GUNRUSH_HOST_HEADERS}" CACHE PATH "stb headers (host copy)" FORCE)
# find_package(nlohmann_json) takes the package file in this folder, which makes the target.
set(nlohmann_json_DIR "${CMAKE_CURRENT_LIST_DIR}/nlohmann_json" CACHE PATH
    "nlohmann_json for the web build" FORCE)

# --- The toolchain's C++ library and compiler ---
# Its libc++ (13) lacks std::bit_cast; the shim supplies it from the compiler's builtin and steps
# aside once the library has its own.
add_compile_options(-include "${CMAKE_CURRENT_LIST_DIR}/../compat/bit_cast.h")
# The engine reports broken content and bad values by catching exceptions; emscripten leaves
# them out unless asked (a throw would stop the page).
option(GUNRUSH_WEB_EXCEPTIONS "Catch C++ exceptions in the web build" ON)
# WebAssembly's own exception handling: a call that may throw costs nothing until it does. The
# older JavaScript-based scheme routes every such call through a JavaScript trampoline, which
# made the game's frame several times slower than the same code without it.
set(GUNRUSH_WEB_EXCEPTION_FLAG "-fwasm-exceptions" CACHE STRING
    "How the web build catches exceptions: -fwasm-exceptions or the older -fexceptions")
if(GUNRUSH_WEB_EXCEPTIONS)
  add_compile_options(${GUNRUSH_WEB_EXCEPTION_FLAG})
  add_link_options(${GUNRUSH_WEB_EXCEPTION_FLAG})
endif()
# Optimised across source files at the link: the frame calls many small functions that live in
# other files (the scene's accessors, the maths), which only the link can inline. The module comes
# out smaller too, and the results are the same to the bit (nothing here relaxes floating point).
add_compile_options(-flto)
add_link_options(-flto)
# Clang 14 with the pre-standard coroutine library warns at the first co_await of every file
# (the warning is about its own future, not the code), and its recursion check mistakes a
# coroutine that schedules a fresh copy of itself for a call that never returns; the native GCC
# build keeps checking real recursion. A registry sample in typeid is evaluated on purpose.
# They must follow the shared -Wall -Wextra, which would switch them on again, so they join the
# shared options target once the top level has made it.
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL target_compile_options gunrush_options
               INTERFACE -Wno-deprecated-experimental-coroutine -Wno-infinite-recursion
               -Wno-potentially-evaluated-expression)
