// Damaged history rows: arbitrary lines stored as the history's rows and totals must read without
// harm, the kept rows only whole ones that encode back to themselves, and the statistics and the
// export built from them.
#include "Classes/Data/RoundHistory.h"
#include "Classes/Data/RoundStatistics.h"
#include "engine/base/Log.h"
#include "engine/store/UserDefault.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        // In memory when it can be: every input rewrites the whole history.
        char tmpl[] = "/dev/shm/lumora-history-fuzz-XXXXXX";
        char fallback[] = "/tmp/lumora-history-fuzz-XXXXXX";
        eng::setLogSink([](eng::LogLevel, const std::string&) {});
        const char* made = mkdtemp(tmpl);
        const std::string d = made ? made : mkdtemp(fallback);
        eng::UserDefault::setStorePath(d + "/settings.sqlite");
        return d;
    }();
    (void)dir;
    auto* settings = eng::UserDefault::getInstance();
    for (int slot = 0; slot < RoundHistory::kKeptRounds; ++slot)
        settings->deleteValueForKey("round_history_" + std::to_string(slot));
    settings->deleteValueForKey("round_totals");

    // The first line is the totals, each further line a row; a line that starts with a number
    // and a colon goes to that slot, the others to the next slot in turn.
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    int line = 0;
    int slot = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string value = text.substr(start, end - start);
        if (line++ == 0) {
            settings->setStringForKey("round_totals", value);
        } else {
            const size_t colon = value.find(':');
            if (colon != std::string::npos && colon > 0 && colon < 4 &&
                value.find_first_not_of("0123456789") == colon) {
                slot = std::atoi(value.substr(0, colon).c_str()) % RoundHistory::kKeptRounds;
                value = value.substr(colon + 1);
            }
            settings->setStringForKey("round_history_" + std::to_string(slot), value);
            slot = (slot + 1) % RoundHistory::kKeptRounds;
        }
        start = end + 1;
    }

    const HistoryTotals totals = RoundHistory::totals();
    const auto rows = RoundHistory::rounds();
    if (rows.size() > static_cast<size_t>(RoundHistory::kKeptRounds)) __builtin_trap();
    int64_t previous = 0;
    for (const HistoryRound& r : rows) {
        HistoryRound back;
        if (r.number <= previous || r.number > totals.rounds) __builtin_trap();
        if (!RoundHistory::decode(RoundHistory::encode(r), back) || !(back == r)) __builtin_trap();
        previous = r.number;
    }
    (void)RoundStatistics::compute(rows, totals, DailyRecords::get(), 0);
    (void)RoundHistory::toJson(rows);
    const HistoryRound next = RoundHistory::append(FinishedRound{});
    if (next.number != totals.rounds + 1 || RoundHistory::totals().rounds != next.number) __builtin_trap();
    // Nothing is flushed: the next input replaces every value in the open transaction.
    return 0;
}
