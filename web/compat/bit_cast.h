#pragma once

// Forced into every file of the web build (see web/cmake/web_build.cmake): the web toolchain's
// C++ library predates std::bit_cast, which its compiler can already do as a builtin.
#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <type_traits>

namespace std {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace std
#endif
