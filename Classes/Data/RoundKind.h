#pragma once
// What a round was played as: a normal round, the day's round, the day's round played again after
// its result was in, or a lesson. The values are also the kind byte of a replay file.
#include <cstdint>

enum class RoundKind : uint8_t { Normal = 0, Daily = 1, Practice = 2, Lesson = 3 };
