// Arbitrary colour texts: the result is always a colour in range, and white for anything that is
// not a three- or six-digit hex colour.
#include "vnd/Theme.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const vnd::Theme::Color c{text};
    if (!(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1 && c.a == 1)) std::abort();
    const size_t digits = size - ((size > 0 && text[0] == '#') ? 1 : 0);
    if (digits != 3 && digits != 6 && !(c == vnd::Theme::Color(1, 1, 1, 1))) std::abort();
    return 0;
}
