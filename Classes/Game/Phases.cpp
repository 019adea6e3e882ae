/*
 * Turns the phase file into a list of phases and answers two questions during play: which phase
 * fits a score, and what to spawn next. Loading reads weights and pattern texts, numbers the
 * phases by file order and expands the weights into a pool, from which getRandomPattern draws.
 * Missing or malformed values become zero, a random colour or the built-in phase, so a poor file
 * changes the game but does not stop it. Pools are not updated by themselves: after a change of
 * weights or patterns, initPool has to run again.
 */
#include "Classes/Game/Phases.h"
#include "engine/base/RandomStream.h"
#include "engine/base/Singletons.h"
#include "engine/store/FileUtils.h"
#include "engine/base/Log.h"
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <tinyxml2.h>

namespace {

const char* const kPhasesFile = "assets/phases.xml";

// The leading decimal integer of a text, read the way atoi does, but saturating instead of
// overflowing on absurd numbers.
int leadingInt(const char* text) {
    // A missing attribute arrives as null and counts as 0, as does text without a leading number.
    // "12abc" gives 12.
    if (!text) return 0;
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The leading decimal number of a text (as atof reads it), kept inside the float range.
float leadingFloat(const char* text) {
    if (!text) return 0.f;
    const double value = std::strtod(text, nullptr);
    // strtod accepts the word "nan". Turning it into 0 keeps it out of the weights and the step
    // time. The limits below matter because converting a double beyond the float range is
    // undefined.
    if (std::isnan(value)) return 0.f;
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

float elementNumber(const tinyxml2::XMLElement* parent, const char* name) {
    const tinyxml2::XMLElement* element = parent->FirstChildElement(name);
    return element ? leadingFloat(element->GetText()) : 0.f;
}

// Appends `pattern` once for every whole number 0, 1, 2 … below `weight`.
void appendWeighted(std::vector<Phases::Pattern>& pool, const Phases::Pattern& pattern, float weight) {
    // Fractions round up: weight 2 gives two copies, 2.5 gives three and 0.3 gives one, while zero
    // and negative weights give none. A huge weight ends at the pool limit instead of filling
    // memory.
    for (int k = 0; static_cast<float>(k) < weight; ++k) {
        if (pool.size() >= Phases::kMaxPoolSize) return;
        pool.push_back(pattern);
    }
}

} // namespace

void removeWhiteSpaceAtFront(std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
}

Phases::Pattern::Pattern(int code) : positions{0}, codes{code} {}

void Phases::Phase::initPool() {
    // Each entry is equally likely, so an item's chance is its copies divided by the pool size.
    // The built-in phase has four patterns of weight 2 and one asteroid, so each pattern comes up
    // 2 times in 9. Patterns go in first, so at the size limit it is the lone specials that are
    // left out.
    pool.clear();
    for (const Pattern& pattern : patterns)
        appendWeighted(pool, pattern, pattern.probability);
    appendWeighted(pool, Pattern(AsteroidCode), asteroidProbability);
    appendWeighted(pool, Pattern(BlackHoleCode), blackholeProbability);
    appendWeighted(pool, Pattern(SupernovaCode), supernovaProbability);
    appendWeighted(pool, Pattern(GammaRayCode), gammarayburstProbability);
    if (pool.size() >= kMaxPoolSize) ENG_WARN("phase %d: spawn pool cut at %zu entries", index, pool.size());
}

Phases::Pattern Phases::Phase::getRandomPattern() const {
    // A phase without patterns still spawns something the player can play with.
    if (pool.empty()) return Pattern(RandomColor);
    return pool[static_cast<size_t>(eng::RandomStream::draw()) % pool.size()];
}

Phases* Phases::getInstance() {
    static Phases* instance = nullptr;
    return eng::Singletons::get(instance);
}

void Phases::init() {
    auto* files = eng::FileUtils::getInstance();
    const std::string text = files->getStringFromFile(kPhasesFile);
    // A failed load has already emptied the list, so the built-in phase is put in for every kind
    // of failure. The reason chosen below only affects the log.
    if (!loadFromString(text)) {
        const char* why = !text.empty()                     ? "gave no phases"
                          : files->isFileExist(kPhasesFile) ? "is empty or unreadable"
                                                            : "is missing";
        ENG_WARN("%s %s; playing with the built-in phase", kPhasesFile, why);
        useBuiltInPhases();
    }
}

bool Phases::loadFromString(const std::string& xml) {
    phases.clear();
    // Preserved white space keeps double spaces in a pattern text, and parsePatternCode gives
    // those a meaning. Collapsing them would change which items are spawned.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (!root) return false;

    // Each child of the root becomes a phase, whatever its name.
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        Phase phase;
        phase.minScore = leadingInt(element->Attribute("minScore"));
        phase.turnTime = leadingFloat(element->Attribute("turnTime"));
        phase.asteroidProbability = elementNumber(element, "asteroidProbability");
        phase.blackholeProbability = elementNumber(element, "blackholeProbability");
        phase.gammarayburstProbability = elementNumber(element, "gammarayburstProbability");
        phase.supernovaProbability = elementNumber(element, "supernovaProbability");
        if (const tinyxml2::XMLElement* list = element->FirstChildElement("patterns")) {
            for (const tinyxml2::XMLElement* item = list->FirstChildElement("pattern"); item;
                 item = item->NextSiblingElement()) {
                Pattern pattern;
                pattern.probability = leadingFloat(item->Attribute("probability"));
                const char* code = item->GetText();
                // An empty text leaves the pattern without items. With a positive weight it still
                // enters the pool, and drawing it spawns nothing.
                parsePatternCode(code ? code : "", pattern);
                phase.patterns.push_back(std::move(pattern));
            }
        }
        phases.push_back(std::move(phase));
    }
    for (size_t i = 0; i < phases.size(); ++i) {
        phases[i].index = static_cast<int>(i);
        phases[i].initPool();
    }
    return !phases.empty();
}

void Phases::useBuiltInPhases() {
    phases.clear();
    phases.push_back(builtInPhase());
}

const Phases::Phase& Phases::builtInPhase() {
    // Built on first use and shared afterwards. initPool must come after the patterns, because it
    // copies them.
    static const Phase phase = [] {
        Phase p;
        p.index = 0;
        p.turnTime = 0.25f;
        p.minScore = 0;
        p.asteroidProbability = 1;
        for (const char* code : {"0:c1 1:c1 2:c2", "0:c1 1:c2 2:c3", "0:c1 1:c1", "0:r"}) {
            Pattern pattern;
            pattern.probability = 2;
            parsePatternCode(code, pattern);
            p.patterns.push_back(pattern);
        }
        p.initPool();
        return p;
    }();
    return phase;
}

void Phases::parsePatternCode(const std::string& code, Pattern& pattern) {
    std::string text = code;
    removeWhiteSpaceAtFront(text);
    // Returns the text's length when no space is left, so that the last token is handled too, and
    // npos only for an empty text, which ends the loop. "0:c1 1:c2" yields "0:c1", then "1:c2",
    // then stops.
    auto nextSpace = [&text] {
        const size_t p = text.find(' ');
        return p == std::string::npos && !text.empty() ? text.size() : p;
    };
    // Tokens are split at every single space, so two spaces in a row make an empty token: an
    // item at offset 0 with a random colour.
    for (size_t p = nextSpace(); p != std::string::npos; p = nextSpace()) {
        const std::string token = text.substr(0, p);
        // Without a colon the whole token serves as both parts: "a" is an asteroid at offset 0,
        // and "3" is a random planet at offset 3.
        const size_t q = token.find(':');
        const std::string offsetText = q == std::string::npos ? token : token.substr(0, q);
        const std::string codeText = q == std::string::npos ? token : token.substr(q + 1);
        pattern.positions.push_back(leadingInt(offsetText.c_str()));
        pattern.codes.push_back(getType(codeText));
        text.erase(0, p);
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    }
}

int Phases::getType(const std::string& codeText) {
    // The whole text must match, including case, so "C1" or "c1" followed by a line break becomes
    // a random planet.
    if (codeText == "c1") return Color1;
    if (codeText == "c2") return Color2;
    if (codeText == "c3") return Color3;
    if (codeText == "c4") return Color4;
    if (codeText == "r") return RandomColor;
    if (codeText == "a") return AsteroidCode;
    if (codeText == "b") return BlackHoleCode;
    if (codeText == "g") return GammaRayCode;
    if (codeText == "s") return SupernovaCode;
    return RandomColor;
}

const Phases::Phase& Phases::getPhaseForScore(int score) const {
    if (phases.empty()) return builtInPhase();
    // Compares each start with the next one and relies on starts that rise in file order, as
    // nothing sorts them. With starts 0, 50 and 120, a score of 70 finds the second phase. The
    // returned reference points into the list and is void once the phases are reloaded.
    for (size_t i = 0; i < phases.size(); ++i) {
        const bool last = i + 1 == phases.size();
        if (phases[i].minScore <= score && (last || score < phases[i + 1].minScore)) return phases[i];
    }
    return phases.back();
}
