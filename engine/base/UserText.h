#pragma once
// Text typed by people (command-line options, input scripts): numbers where the whole text must be
// the number, with no leading space and no trailing junk, inside the range the caller allows; and a
// bad token quoted for an error message.
#include <string>

namespace eng {

// A decimal whole number in [lo, hi].
bool parseWholeNumber(const std::string& text, long long lo, long long hi, long long& out);
// A finite decimal number ("270", "-3e1", "12.5").
bool parseFiniteFloat(const std::string& text, float& out);

// `token` in double quotes for a message, cut to its first kQuotedBytes bytes (then "...") so that a
// huge or binary token cannot flood the log; bytes below 0x20 show as '?'.
constexpr size_t kQuotedBytes = 32;
std::string quoteToken(const std::string& token);

} // namespace eng
