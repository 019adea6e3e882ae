#pragma once
// In-place string helpers shared by the ini and strings readers. Each modifies its argument and
// returns it, so calls can be chained.
#include <string>

namespace vnd {

// Drops leading bytes up to the first visible ASCII character (0x21 to 0x7E): blanks, tabs,
// carriage returns, other control characters and every byte of 0x7F or above.
std::string& ltrim(std::string& s);
// The same at the end of the string.
std::string& rtrim(std::string& s);
// rtrim, then ltrim.
std::string& trim(std::string& s);
// Replaces every occurrence of `from` by `to`, left to right; text brought in by `to` is never
// searched again. An empty `from` leaves the string as it is.
std::string& str_replace(std::string& s, const std::string& from, const std::string& to);

} // namespace vnd
