#include "Classes/Data/Ranks.h"
#include "engine/base/Singletons.h"

#include "engine/store/FileUtils.h"
#include "engine/base/Log.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

Ranks* Ranks::_instance = nullptr;

Ranks* Ranks::getInstance() {
    return eng::Singletons::get(_instance);
}

void Ranks::destroyInstance() {
    eng::Singletons::destroy(_instance);
}

namespace {

const char* const kRanksFile = "assets/ranks.txt";

// Whether any line starts with a number (after blanks and a sign), i.e. gives a real threshold.
bool hasNumber(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && text[i - 1] != '\n') continue;
        size_t j = i;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
            ++j;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && text[j] >= '0' && text[j] <= '9') return true;
    }
    return false;
}

} // namespace

void Ranks::init() {
    auto* files = eng::FileUtils::getInstance();
    const std::string text = files->getStringFromFile(kRanksFile);
    if (text.empty()) {
        ENG_WARN("%s is %s; ranking without a table", kRanksFile,
                 files->isFileExist(kRanksFile) ? "empty or unreadable" : "missing");
    } else if (!hasNumber(text)) {
        ENG_WARN("%s holds no thresholds; ranking without a table", kRanksFile);
    } else {
        loadFromString(text);
    }
}

void Ranks::loadFromString(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // atoi's reading (blanks, sign, digits, stop at anything else), with out-of-range values
        // held at the int limits instead of wrapping.
        long value = std::strtol(line.c_str(), nullptr, 10);
        if (value > INT_MAX) value = INT_MAX;
        if (value < INT_MIN) value = INT_MIN;
        _ranks.push_back((int)value);
        start = end + 1;
    }
}

int Ranks::getPercentageForScore(int score) {
    const int n = (int)_ranks.size();
    // No table: the ratio below would be 0 × infinity, which ranks as the top.
    if (n == 0) return 1;
    int p = n;
    for (int i = 0; i < n; ++i) {
        if (score < _ranks[i]) {
            p = i - 1;
            break;
        }
    }
    float v = (float)((double)p * (100.0 / n));
    if (std::isnan(v)) v = 99.f;
    if (v < 1.f) v = 1.f;
    if (v > 99.f) v = 99.f;
    return (int)(100.f - v);
}
