#pragma once
// Which addresses the desktop may hand to the system opener: only web pages. Anything else
// ("file:", "javascript:", an address the opener would read as an option, control characters)
// could open local files or run something, so it is refused.
#include <string>

namespace vnd {

// True for "http://" or "https://" (scheme in any case) followed by a host, with no blank or
// control character and at most 2048 bytes.
bool isOpenableWebAddress(const std::string& url);

// The text shortened to `maxLength` bytes with control characters shown as '?', for log lines
// about text that came from outside.
std::string printableForLog(const std::string& text, size_t maxLength = 200);

} // namespace vnd
