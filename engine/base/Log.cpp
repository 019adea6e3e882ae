/*
 * Formats a printf-style message into a string, then hands it to the installed sink or, when there
 * is none, prints it to stderr.
 */
#include "engine/base/Log.h"
#include "engine/base/AppName.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace eng {

static std::function<void(LogLevel, const std::string&)>& sink() {
    static std::function<void(LogLevel, const std::string&)> s;
    return s;
}

void setLogSink(std::function<void(LogLevel, const std::string&)> s) {
    sink() = std::move(s);
}

void log(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring uses up a va_list, so it runs on a copy and the second vsnprintf still finds its
    // arguments unread.
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? (size_t)n : 0, '\0');
    if (n > 0) vsnprintf(text.data(), (size_t)n + 1, format, args);
    va_end(args);
    if (sink()) {
        sink()(level, text);
        return;
    }
    static const char* prefixes[] = {"debug", "info", "warning", "error"};
    fprintf(stderr, "[%s %s] %s\n", getApplicationName().c_str(), prefixes[(int)level], text.c_str());
}

} // namespace eng
