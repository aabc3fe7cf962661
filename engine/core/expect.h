#pragma once

// GR_EXPECT(condition, rule): a guard at a contract a caller can break. When the condition does
// not hold, it prints the rule, the condition, the file and the line to standard error and
// aborts, so the report names what was broken rather than where memory went bad later.
//
// Guards are active in debug and sanitizer builds and compiled out of release builds (NDEBUG
// without GUNRUSH_GUARDS): there the condition is still type-checked but never evaluated, so a
// guard costs nothing and its condition must not be relied on for side effects.

#if !defined(NDEBUG) || defined(GUNRUSH_GUARDS)
#define GUNRUSH_GUARDS_ACTIVE 1
#else
#define GUNRUSH_GUARDS_ACTIVE 0
#endif

namespace eng {

[[noreturn]] void BreakRule(const char* rule, const char* condition, const char* file, int line);

}  // namespace eng

#if GUNRUSH_GUARDS_ACTIVE
#define GR_EXPECT(condition, rule) \
  ((condition) ? static_cast<void>(0) : ::eng::BreakRule(rule, #condition, __FILE__, __LINE__))
#else
#define GR_EXPECT(condition, rule) static_cast<void>(false && (condition))
#endif
