// Feeds arbitrary text to the input-script parser and the command-line parser: neither may crash,
// what the script parser accepts must be well formed, and no error message may echo a long token.
#include "engine/app/InputScript.h"
#include "engine/app/RunOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    eng::InputScript script;
    if (script.parse(text)) {
        int previous = 1;
        for (const eng::ScriptEvent& e : script.getEvents()) {
            if (e.frame < previous || e.line < 1 || e.touchId < 0 ||
                e.touchId > eng::InputScript::kMaxTouchId)
                std::abort();
            previous = e.frame;
        }
    } else if (script.getErrorLine() < 1 || script.getError().empty() || script.getError().size() > 300) {
        std::abort();
    }

    // The same bytes as a command line, split at NULs and newlines.
    std::vector<std::string> args(1);
    for (char c : text) {
        if (c == '\0' || c == '\n')
            args.emplace_back();
        else
            args.back() += c;
    }
    eng::RunOptions o = eng::parseRunOptions(args);
    if (o.isValid() && (o.width < 1 || o.height < 1 || o.width > eng::RunOptions::kMaxSide ||
                        o.height > eng::RunOptions::kMaxSide || o.frames < 0))
        std::abort();
    if (o.error.size() > 300) std::abort();
    return 0;
}
