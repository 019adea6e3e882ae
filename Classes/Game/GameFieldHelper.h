#pragma once
// Small pure helpers of the board's rules: the marker sets of the group search and the launch
// direction from a rim cell.
#include "engine/base/Math.h"
#include <vector>

// One connected group of planets is one set of markers; markers of one group that were labelled
// differently on the way are merged into one set.
using MarkerSets = std::vector<std::vector<int>>;

class GameFieldHelper {
public:
    // Position of the first set holding the marker, or -1.
    static int findGroupForMarker(int marker, const MarkerSets& markerSets);
    // Records that markers a and b belong to one group: creates, extends or merges sets. When
    // two sets merge, the one holding the smaller marker absorbs the other.
    static void insertMarkerIntoGroupArray(int a, int b, MarkerSets& markerSets);
    // Direction a circling item takes into the board from its rim cell (diagonal from corners);
    // the given impulse for an inner cell.
    static eng::Vec2 launchImpulse(const eng::Vec2& cell, int columns, int rows, const eng::Vec2& current);
};

// The same two operations under the names the reaction check uses.
inline int findGroupForMarker(int marker, const MarkerSets& markerSets) {
    return GameFieldHelper::findGroupForMarker(marker, markerSets);
}
inline void insertMarkerIntoGroupArray(int a, int b, MarkerSets& markerSets) {
    GameFieldHelper::insertMarkerIntoGroupArray(a, b, markerSets);
}
