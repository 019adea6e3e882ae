/*
 * Keeps group markers in disjoint sets, searched linearly and merged as links turn up, and
 * separately maps a rim cell to the direction leading into the grid.
 */
#include "Classes/Game/GameFieldHelper.h"
#include <algorithm>

int GameFieldHelper::findGroupForMarker(int marker, const MarkerSets& markerSets) {
    for (size_t i = 0; i < markerSets.size(); ++i) {
        const auto& set = markerSets[i];
        if (std::find(set.begin(), set.end(), marker) != set.end()) return static_cast<int>(i);
    }
    return -1;
}

void GameFieldHelper::insertMarkerIntoGroupArray(int a, int b, MarkerSets& markerSets) {
    const int pa = findGroupForMarker(a, markerSets);
    const int pb = findGroupForMarker(b, markerSets);
    if (pa != -1 && a == b) return;
    if (pa == -1 && pb == -1) {
        markerSets.push_back({b});
        return;
    }
    if (pa == -1) {
        markerSets[pb].push_back(a);
        return;
    }
    if (pb == -1) {
        markerSets[pa].push_back(b);
        return;
    }
    if (pa == pb) return;
    // The set holding the smaller marker survives: linking 5 in set 0 with 2 in set 1 appends set
    // 0 to set 1 and erases set 0. Later sets then move down one place, so positions found before
    // the call may no longer hold.
    const int absorbing = a < b ? pa : pb;
    const int absorbed = a < b ? pb : pa;
    auto& target = markerSets[absorbing];
    target.insert(target.end(), markerSets[absorbed].begin(), markerSets[absorbed].end());
    markerSets.erase(markerSets.begin() + absorbed);
}

eng::Vec2 GameFieldHelper::launchImpulse(const eng::Vec2& cell, int columns, int rows,
                                         const eng::Vec2& current) {
    const float right = static_cast<float>(columns - 1);
    const float top = static_cast<float>(rows - 1);
    const bool left = cell.x == 0, bottom = cell.y == 0, isRight = cell.x == right, isTop = cell.y == top;
    // Corners are tested before edges because a corner matches two edges: on a 7 by 7 grid (0, 6)
    // gives (1, -1), not (1, 0).
    if (left && bottom) return {1, 1};
    if (left && isTop) return {1, -1};
    if (isRight && isTop) return {-1, -1};
    if (isRight && bottom) return {-1, 1};
    if (left) return {1, 0};
    if (isRight) return {-1, 0};
    if (bottom) return {0, 1};
    if (isTop) return {0, -1};
    return current;
}
