#pragma once
// The game's difficulty phases, read once at start-up from "assets/phases.xml": for each phase
// the score it starts at, the duration of one movement step and the weighted spawn patterns.
#include <string>
#include <vector>

class Phases {
public:
    // A group of new items: for each item its offset along the outline and its spawn code.
    class Pattern {
    public:
        Pattern() = default;
        // One item at offset 0 with spawn code `code`.
        explicit Pattern(int code);
        Pattern(const Pattern&) = default;
        Pattern& operator=(const Pattern&) = default;

        float probability = 0;
        std::vector<int> positions;
        std::vector<int> codes;
    };

    class Phase {
    public:
        // Rebuilds `pool` from the weights: each pattern and each lone special repeated by weight.
        void initPool();
        // A copy of a uniformly drawn pool entry; a lone random planet when the pool is empty.
        Pattern getRandomPattern() const;

        std::vector<Pattern> pool;
        int index = 0;
        float turnTime = 0;
        int minScore = 0;
        float asteroidProbability = 0;
        float blackholeProbability = 0;
        float gammarayburstProbability = 0;
        float supernovaProbability = 0;
        std::vector<Pattern> patterns;
    };

    // Spawn codes of a pattern's items.
    enum Code : int {
        Color1 = 0,
        Color2 = 1,
        Color3 = 2,
        Color4 = 3,
        RandomColor = 4,
        AsteroidCode = 5,
        BlackHoleCode = 6,
        GammaRayCode = 7,
        SupernovaCode = 8,
    };

    // No pool grows beyond this many entries, whatever weights a broken file gives.
    static constexpr size_t kMaxPoolSize = 10000;

    static Phases* getInstance();
    Phases() = default;

    // Reads "assets/phases.xml". A missing or unusable file leaves the one built-in phase, so the
    // game always has a phase to play.
    void init();
    // Replaces the phases with those of an XML text; false (and no phases) when it yields none.
    bool loadFromString(const std::string& xml);
    // Replaces the phases with the built-in one: step 0.25 s, a few simple patterns.
    void useBuiltInPhases();

    // Appends the items of a pattern code such as "0:c1 1:c1 2:c2 6:a" to `pattern`.
    static void parsePatternCode(const std::string& code, Pattern& pattern);
    // Spawn code of a code text ("c1" … "c4", "r", "a", "b", "g", "s"); anything else is a
    // random planet.
    static int getType(const std::string& codeText);

    // The last phase whose start does not exceed `score`; the last phase when the score is
    // below every start. Never fails: without phases it is the built-in one.
    const Phase& getPhaseForScore(int score) const;

    const std::vector<Phase>& getPhases() const { return phases; }
    size_t getNumberOfPhases() const { return phases.size(); }

private:
    static const Phase& builtInPhase();
    std::vector<Phase> phases;
};

// Strips leading space characters (only ' ') from `text` in place.
void removeWhiteSpaceAtFront(std::string& text);
