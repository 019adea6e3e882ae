#pragma once
// Whether the game tones its motion down for players whom it troubles: flashes become fades,
// bounces plain moves, bursts small. The wish may come from the run (--reduce-motion), from the
// platform (the browser's prefers-reduced-motion) or from the player's own setting; any one of them
// is enough. Only what is drawn changes, never what happens in the game.
namespace eng {

class ReducedMotion {
public:
    enum class Source { Run, Platform, Player };
    static void set(Source source, bool wanted);
    static bool isOn();
    // Whether one source asks for it.
    static bool isWantedBy(Source source);
};

} // namespace eng
