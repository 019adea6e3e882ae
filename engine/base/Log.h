#pragma once
// Engine log: one line to stderr with a level prefix. Tests may capture it.
#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Debug, Info, Warning, Error };

void log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Replaces the sink (stderr by default); pass nullptr to restore it.
void setLogSink(std::function<void(LogLevel, const std::string&)> sink);

} // namespace eng

#define ENG_LOG(...) ::eng::log(::eng::LogLevel::Info, __VA_ARGS__)
#define ENG_WARN(...) ::eng::log(::eng::LogLevel::Warning, __VA_ARGS__)
#define ENG_ERROR(...) ::eng::log(::eng::LogLevel::Error, __VA_ARGS__)
