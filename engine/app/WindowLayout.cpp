/*
 * Works out window and picture boxes by scaling the game's shape with the smaller of the width and
 * height ratios, so the tighter side decides. fitShape caps the result of minimumSize, which in
 * turn is the lower bound for a remembered size in openingSize. No state is kept; area sides below
 * 1 count as 1, and a game size that is not positive and finite is never used for scaling.
 */
#include "engine/app/WindowLayout.h"

#include "engine/app/RunOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace eng::window {

namespace {

bool usableShape(const Size& game) {
    return game.width > 0 && game.height > 0 && std::isfinite(game.width) && std::isfinite(game.height);
}

} // namespace

WindowBox fitShape(const Size& game, int usableWidth, int usableHeight) {
    const int uw = std::max(1, usableWidth), uh = std::max(1, usableHeight);
    if (!usableShape(game)) return {0, 0, uw, uh};
    // A 1280 × 720 game in 1000 × 1000 scales by 0.78125, giving 1000 × 562. The 1e-6 below keeps
    // a product a hair under a whole number from losing a pixel.
    const double scale = std::min((double)uw / game.width, (double)uh / game.height);
    // Rounded down: the window never reaches past the usable area.
    const int w = std::clamp((int)std::floor(game.width * scale + 1e-6), 1, uw);
    const int h = std::clamp((int)std::floor(game.height * scale + 1e-6), 1, uh);
    return {0, 0, w, h};
}

WindowBox minimumSize(const Size& game, int usableWidth, int usableHeight) {
    const WindowBox fit = fitShape(game, usableWidth, usableHeight);
    if (!usableShape(game)) return {0, 0, 1, 1};
    const int h = std::max(1, (int)std::lround(game.height * kMinimumFraction));
    const int w = std::max(1, (int)std::lround(game.width * kMinimumFraction));
    // For 1280 × 720 this is 320 × 180, but a 200 × 200 area caps it at 200 × 112.
    return {0, 0, std::min(w, fit.width), std::min(h, fit.height)};
}

WindowBox openingSize(const Size& game, int usableWidth, int usableHeight,
                      const std::optional<RememberedWindow>& remembered) {
    if (!remembered) return fitShape(game, usableWidth, usableHeight);
    const WindowBox least = minimumSize(game, usableWidth, usableHeight);
    const int uw = std::max(1, usableWidth), uh = std::max(1, usableHeight);
    // Clamped side by side, so the remembered shape is kept even when it is not the game's.
    return {0, 0, std::clamp(remembered->width, least.width, uw),
            std::clamp(remembered->height, least.height, uh)};
}

WindowBox letterbox(const Size& game, int drawableWidth, int drawableHeight) {
    const int dw = std::max(1, drawableWidth), dh = std::max(1, drawableHeight);
    if (!usableShape(game)) return {0, 0, dw, dh};
    const double scale = std::min((double)dw / game.width, (double)dh / game.height);
    int w = std::clamp((int)std::lround(game.width * scale), 1, dw);
    int h = std::clamp((int)std::lround(game.height * scale), 1, dh);
    // A pixel of difference is rounding, not another shape: no bar one pixel wide.
    if (dw - w <= 1) w = dw;
    // For example, 1280 × 720 in 1366 × 768 gives a width of 1365, widened here to 1366.
    if (dh - h <= 1) h = dh;
    return {(dw - w) / 2, (dh - h) / 2, w, h};
}

std::string formatRemembered(const RememberedWindow& w) {
    return std::to_string(w.width) + " " + std::to_string(w.height) + (w.maximized ? " maximized" : "") +
           "\n";
}

std::optional<RememberedWindow> parseRemembered(const std::string& text) {
    std::istringstream in(text);
    long long w = 0, h = 0;
    // Range-checked as long long, so the casts to int below cannot cut a value.
    if (!(in >> w >> h) || w < 1 || h < 1 || w > RunOptions::kMaxSide || h > RunOptions::kMaxSide) return {};
    RememberedWindow r{(int)w, (int)h, false};
    std::string word;
    if (in >> word) {
        if (word != "maximized") return {};
        r.maximized = true;
    }
    if (in >> word) return {};
    return r;
}

} // namespace eng::window
