/*
 * Plays out one turn on a small copy of the game board. readField takes over the resting items and
 * addLaunched adds the flyers; flightStep, flyOut, halt and redirect then move or freeze those
 * flyers, and endTurn settles them, lets the stopped items act and clears groups, which leaves a
 * board that evaluate can judge. A cell holds an index into _pieces, or -1 when empty, so an item
 * can change type or colour without its cell being touched. Points and lost planets gather in
 * _outcome along the way until the next readField resets it.
 */
#include "bot/BotBoard.h"

#include "Classes/Game/GameField.h"
#include "Classes/Game/GameFieldHelper.h"
#include "Classes/Game/GameItem.h"

namespace bot {

namespace {

constexpr int kMinimumGroup = 5;

} // namespace

// False can leave the copy half filled, so the caller has to drop it. Cells are packed as y *
// kSide + x, which is why a field of another size is refused outright.
bool BotBoard::readField(const GameField& field) {
    _cells.fill(-1);
    _pieceCount = 0;
    _flyerCount = 0;
    _stoppedCount = 0;
    _outcome = Outcome{};
    _phase = field.getCurrentPhase();
    if ((int)field.gridSize.x != kSide || (int)field.gridSize.y != kSide) return false;
    for (const auto& [cell, item] : field.occupancy) {
        if (!item) continue;
        const int x = (int)cell.x, y = (int)cell.y;
        if (!isValid(x, y) || _cells[y * kSide + x] >= 0) continue;
        const int piece = addPiece(item->type, item->colorID);
        if (piece < 0) return false;
        _cells[y * kSide + x] = (int16_t)piece;
    }
    return true;
}

// The start cell is checked against the board, not against the rim, and the last cell is taken as
// given. The order of these calls is the order in which flightStep moves the flyers.
bool BotBoard::addLaunched(int type, int colour, int x, int y, int lastX, int lastY) {
    if (_flyerCount >= kMaxFlyers || !isValid(x, y)) return false;
    const int piece = addPiece(type, colour);
    if (piece < 0) return false;
    Flyer& f = _flyers[_flyerCount++];
    f.piece = (int16_t)piece;
    f.x = (int8_t)x;
    f.y = (int8_t)y;
    f.lastX = (int8_t)lastX;
    f.lastY = (int8_t)lastY;
    // Straight inward from a side, diagonally from a corner, as the board launches.
    const eng::Vec2 d =
        GameFieldHelper::launchImpulse(eng::Vec2((float)x, (float)y), kSide, kSide, eng::Vec2::ZERO);
    f.dx = (int8_t)d.x;
    f.dy = (int8_t)d.y;
    f.flying = true;
    return true;
}

// Indices are handed out in sequence and not reused before the next readField, so one kept in a
// cell, a flyer or _stopped stays valid even after the item has left the board.
int BotBoard::addPiece(int type, int colour) {
    if (_pieceCount >= kMaxPieces) return -1;
    _pieces[_pieceCount] = Piece{(int8_t)type, (int8_t)colour};
    return _pieceCount++;
}

void BotBoard::list(int x, int y, int piece) {
    if (!isValid(x, y)) return;
    int16_t& cell = _cells[y * kSide + x];
    // A cell keeps the item listed first; a second one resting there is in no listing.
    if (cell < 0) cell = (int16_t)piece;
}

// Clears the cell only if this very piece is listed there; another item that was listed first
// keeps its place.
void BotBoard::unlist(int x, int y, int piece) {
    if (!isValid(x, y)) return;
    int16_t& cell = _cells[y * kSide + x];
    if (cell == piece) cell = -1;
}

bool BotBoard::hasFlying() const {
    for (int i = 0; i < _flyerCount; ++i)
        if (_flyers[i].flying) return true;
    return false;
}

// --- flight --------------------------------------------------------------------------------------

int BotBoard::flyerAt(int x, int y, int except) const {
    for (int i = 0; i < _flyerCount; ++i) {
        if (i == except) continue;
        const Flyer& o = _flyers[i];
        // A flyer takes up two cells, the one it is on and the one its last step left, so a
        // neighbour cannot slip into a cell that is still being vacated.
        if ((o.x == x && o.y == y) || (o.lastX == x && o.lastY == y)) return i;
    }
    return -1;
}

// A diagonal flyer is also held up by the two cells it would squeeze between: from (3,3) along
// (1,1) it checks (4,4), (4,3) and (3,4). Three is therefore the most that `cells` has to hold.
// Cells off the board count as empty here, so callers test the edge themselves.
void BotBoard::collectBlockers(const Flyer& f, int (&cells)[3][2], int& count) const {
    count = 0;
    auto add = [&](int x, int y) {
        if (listed(x, y) >= 0) {
            cells[count][0] = x;
            cells[count][1] = y;
            ++count;
        }
    };
    add(f.x + f.dx, f.y + f.dy);
    if (f.dx != 0 && f.dy != 0) {
        add(f.x + f.dx, f.y);
        add(f.x, f.y + f.dy);
    }
}

// In a column flying the same way, the answer for a flyer is the answer for the one ahead, found
// by recursion. `visited` has one bit per flyer index, which fits because kMaxFlyers is below 32,
// and a chain that leads back to itself ends with false.
bool BotBoard::canMove(int index, uint32_t visited) const {
    if (visited & (1u << index)) return false;
    visited |= 1u << index;
    const Flyer& f = _flyers[index];
    int cells[3][2], count = 0;
    collectBlockers(f, cells, count);
    const int nx = f.x + f.dx, ny = f.y + f.dy;
    bool result = count == 0 && isValid(nx, ny);
    const int ahead = flyerAt(nx, ny, index);
    if (ahead >= 0) {
        const Flyer& a = _flyers[ahead];
        if (a.dx == f.dx && a.dy == f.dy)
            result = canMove(ahead, visited);
        else if (a.dx == -f.dx && a.dy == -f.dy)
            result = false;
    }
    return result;
}

bool BotBoard::flightStep() {
    // A flyer that stops leaves the list (only the one stepped can), the next taking its place.
    for (int i = 0; i < _flyerCount;) {
        const int before = _flyerCount;
        if (_flyers[i].flying) step(i);
        // After a removal the next flyer has moved into slot i, so the index stays put; advancing
        // it would skip that flyer's step.
        if (_flyerCount == before) ++i;
    }
    return hasFlying();
}

void BotBoard::step(int index) {
    Flyer& f = _flyers[index];
    const int nx = f.x + f.dx, ny = f.y + f.dy;
    int blockers[3][2], count = 0;
    collectBlockers(f, blockers, count);
    const int other = flyerAt(nx, ny, index);

    enum { Move, Stop, Wait } action = Move;
    if (count > 0 || !isValid(nx, ny)) action = Stop;
    // A flyer in the way overrides the verdict on the cells. Head-on flyers stop; one crossing the
    // path, or one ahead that cannot move on, makes this one wait and try again next step.
    if (other >= 0) {
        const Flyer& o = _flyers[other];
        if (o.dx == f.dx && o.dy == f.dy && canMove(index, 0)) {
            action = Move;
        } else if (o.dx == -f.dx && o.dy == -f.dy) {
            action = Stop;
        } else {
            action = Wait;
        }
    }

    // A gamma ray burst ignores both resting items and other flyers. It removes up to three
    // blockers for 10 points apiece, and only the edge of the board stops it.
    if (_pieces[f.piece].type == ItemType::GammaRayBurst) {
        action = Move;
        for (int b = 0; b < count; ++b) {
            const int piece = listed(blockers[b][0], blockers[b][1]);
            if (piece < 0) continue;
            _outcome.points += 10;
            _cells[blockers[b][1] * kSide + blockers[b][0]] = -1;
            // The removed item may have come to rest earlier this turn; left in _stopped, it would
            // still act at the turn end.
            forgetStopped(piece);
        }
        if (!isValid(nx, ny)) action = Stop;
    }

    switch (action) {
    case Move:
        f.lastX = f.x;
        f.lastY = f.y;
        f.x = (int8_t)nx;
        f.y = (int8_t)ny;
        break;
    case Wait:
        // Waiting gives up the cell behind, so that flyerAt finds this flyer on one cell instead
        // of two.
        f.lastX = f.x;
        f.lastY = f.y;
        break;
    case Stop:
        stopFlyer(index);
        break;
    }
}

void BotBoard::stopFlyer(int index) {
    // Taken by value, because removeFlyer shifts the array and a reference would then show the
    // next flyer.
    const Flyer f = _flyers[index];
    removeFlyer(index);
    const bool rim = isRim(f.x, f.y);
    // An item that stops on the rim is not listed, so it blocks nobody for the rest of the flight.
    if (!rim) list(f.x, f.y, f.piece);
    if (_stoppedCount < kMaxFlyers) _stopped[_stoppedCount++] = Stopped{f.piece, f.x, f.y};
    if (rim && _pieces[f.piece].type == ItemType::Planet) ++_outcome.planetsLost;
}

void BotBoard::removeFlyer(int index) {
    // Shifts rather than swapping in the last flyer, since the list order decides who moves first
    // and is what the player compares with the real board.
    for (int i = index; i + 1 < _flyerCount; ++i)
        _flyers[i] = _flyers[i + 1];
    --_flyerCount;
}

void BotBoard::forgetStopped(int piece) {
    int out = 0;
    for (int i = 0; i < _stoppedCount; ++i)
        if (_stopped[i].piece != piece) _stopped[out++] = _stopped[i];
    _stoppedCount = out;
}

// Flyers can still be under way when `maxSteps` runs out; hasFlying tells.
void BotBoard::flyOut(int maxSteps) {
    for (int s = 0; s < maxSteps && flightStep(); ++s) {
    }
}

void BotBoard::halt() {
    for (int i = 0; i < _flyerCount; ++i) {
        _flyers[i].flying = false;
        _flyers[i].dx = _flyers[i].dy = 0;
    }
}

void BotBoard::redirect(int dx, int dy) {
    for (int i = 0; i < _flyerCount; ++i) {
        _flyers[i].flying = true;
        _flyers[i].dx = (int8_t)dx;
        _flyers[i].dy = (int8_t)dy;
    }
}

// --- the turn end --------------------------------------------------------------------------------

void BotBoard::endTurn() {
    // Flyers not yet stopped, such as halted ones, are put down where they are. They join _stopped
    // behind the earlier stoppers and so act after them.
    for (int i = 0; i < _flyerCount; ++i) {
        const Flyer& f = _flyers[i];
        list(f.x, f.y, f.piece);
        if (isRim(f.x, f.y) && _pieces[f.piece].type == ItemType::Planet) ++_outcome.planetsLost;
        if (_stoppedCount < kMaxFlyers) _stopped[_stoppedCount++] = Stopped{f.piece, f.x, f.y};
    }
    _flyerCount = 0;
    for (int i = 0; i < _stoppedCount; ++i)
        actOnStop(_stopped[i].piece, _stopped[i].x, _stopped[i].y);
    _stoppedCount = 0;
    clearGroups();
}

void BotBoard::actOnStop(int piece, int x, int y) {
    static const int kAround[8][2] = {{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}};
    // The type is read at the moment of acting: a black hole that an earlier supernova has turned
    // into a planet no longer eats anything.
    const int type = _pieces[piece].type;
    if (type == ItemType::BlackHole || type == ItemType::Supernova) {
        int eaten = 0;
        for (const auto& d : kAround) {
            const int ax = x + d[0], ay = y + d[1];
            if (!isValid(ax, ay) || isRim(ax, ay)) continue;
            const int neighbour = listed(ax, ay);
            if (neighbour < 0) continue;
            if (type == ItemType::BlackHole) {
                _cells[ay * kSide + ax] = -1;
                ++eaten;
            } else {
                // The neighbour is changed in place to a planet of colour 0 and keeps its cell. As
                // clearGroups runs later, these new planets can complete a group in the same turn.
                _pieces[neighbour] = Piece{(int8_t)ItemType::Planet, 0};
            }
        }
        // Three neighbours eaten bring 6 points.
        _outcome.points += 2 * eaten;
        unlist(x, y, piece);
    } else if (type == ItemType::GammaRayBurst || (type == ItemType::Planet && isRim(x, y))) {
        unlist(x, y, piece);
    }
}

// The same-coloured planets joined to the planet on `start` along the inner cells' sides, each
// marked in `seen`; their cells go to `members` when it is given. Returns how many there are.
int BotBoard::groupFrom(int start, std::array<int8_t, kCells>& seen, int* members) const {
    // A cell is marked in `seen` before it is pushed, so none enters twice and kCells entries
    // suffice, for `members` too. The start cell must hold a piece, as its colour is read
    // unchecked.
    int stack[kCells];
    const int colour = _pieces[_cells[start]].colour;
    int top = 0, n = 0;
    stack[top++] = start;
    seen[start] = 1;
    while (top > 0) {
        const int c = stack[--top];
        if (members) members[n] = c;
        ++n;
        const int cx = c % kSide, cy = c / kSide;
        const int next[4][2] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
        for (const auto& q : next) {
            if (q[0] < 1 || q[1] < 1 || q[0] > kSide - 2 || q[1] > kSide - 2) continue;
            const int qc = q[1] * kSide + q[0];
            const int qp = _cells[qc];
            if (seen[qc] || qp < 0 || _pieces[qp].type != ItemType::Planet || _pieces[qp].colour != colour)
                continue;
            seen[qc] = 1;
            stack[top++] = qc;
        }
    }
    return n;
}

// Groups of five or more same-coloured planets on the inner cells score and leave.
void BotBoard::clearGroups() {
    std::array<int8_t, kCells> seen{};
    int members[kCells];
    for (int y = 1; y < kSide - 1; ++y) {
        for (int x = 1; x < kSide - 1; ++x) {
            const int start = y * kSide + x;
            const int p = _cells[start];
            if (seen[start] || p < 0 || _pieces[p].type != ItemType::Planet) continue;
            const int n = groupFrom(start, seen, members);
            if (n < kMinimumGroup) continue;
            // Six planets with _phase at 2 bring 36 + 20 - 10 = 46 points.
            _outcome.points += n * n + 10 * _phase - 10;
            ++_outcome.groups;
            for (int i = 0; i < n; ++i)
                _cells[members[i]] = -1;
        }
    }
}

// --- judging a board -----------------------------------------------------------------------------

double BotBoard::evaluate(int lives) const {
    double value = _outcome.points;
    // Losing the last life outweighs any gain; short of that, one lost planet on a board with 25
    // points gives -225.
    if (_outcome.planetsLost > 0)
        value -= _outcome.planetsLost >= lives ? 100000.0 : 250.0 * _outcome.planetsLost;

    // Groups on their way to five are worth building; every resting item takes room, and one next
    // to the rim blocks the launches from the rim cell beside it (the item stops on the rim, lost).
    std::array<int8_t, kCells> seen{};
    for (int y = 1; y < kSide - 1; ++y) {
        for (int x = 1; x < kSide - 1; ++x) {
            const int start = y * kSide + x;
            const int p = _cells[start];
            if (p < 0) continue;
            const bool ring = x == 1 || y == 1 || x == kSide - 2 || y == kSide - 2;
            // Crowding is charged per item, and a planet's group earns 0.8 * n * n once. Two
            // joined planets away from the ring come to 3.2 - 1.4 = 1.8, two separate ones to 1.6
            // - 1.4 = 0.2, so joining pays.
            value -= ring ? 6.0 : 0.7;
            if (_pieces[p].type != ItemType::Planet) {
                value -= 3.0;
                continue;
            }
            if (seen[start]) continue;
            const int n = groupFrom(start, seen, nullptr);
            value += 0.8 * n * n;
        }
    }
    return value;
}

} // namespace bot
