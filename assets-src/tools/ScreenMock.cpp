// Screen mock-ups for judging the art in place: the game screen in the first tutorial lesson, the
// game-over screen with a notice banner, and the title menu, each laid out on a 540 x 960 window
// with the same placement and scaling rules the game uses, drawn by the engine side by side.
//   lumora_screen_mock [out.png]      (default docs/screens.png; SDL_VIDEODRIVER=offscreen headless)
#include "tests/support/GLTestContext.h"
#include "engine/render/ImageIO.h"

#include <cstdio>
#include <fstream>

using namespace eng;

namespace {

// Size of one mocked window. Nearly all measures below are fractions of it, mostly of the height.
constexpr float W = 540, H = 960;
const char* kScoreFont = "assets/fonts/GOGOIA.otf";
const char* kHeaderFont = "assets/fonts/gidole.otf";

// `x` and `y` are in the parent's own space, so for a child of a scaled sprite they are in that
// sprite's unscaled units.
Sprite* add(Node* parent, const std::string& file, float x, float y, int z = 0) {
    Sprite* s = Sprite::create(file);
    s->setPosition(x, y);
    parent->addChild(s, z);
    return s;
}
// Scales both axes alike, so the width follows. It starts from the unscaled content size and
// replaces any earlier scale, so a second call does not add to the first.
void fitHeight(Sprite* s, float h) {
    s->setScale(h / s->getContentSize().height);
}
void fitWidth(Sprite* s, float w) {
    s->setScale(w / s->getContentSize().width);
}

// The order 101 puts text just above the game-over panel, which sits at 100 under the same root.
Label* label(Node* parent, const std::string& text, const char* font, float size, Color3B color, float x,
             float y, Vec2 anchor = Vec2(0.5f, 0.5f)) {
    Label* l = Label::createWithTTF(text, font, size);
    l->setColor(color);
    l->setAnchorPoint(anchor);
    l->setPosition(x, y);
    parent->addChild(l, 101);
    return l;
}

// Geometry of a 13 x 13 grid, as `item` needs it to turn a column and row into a position.
struct Board {
    Node* node;
    float side, cell;
    Vec2 origin; // bottom-left corner of the grid in the parent's space
};

// The new node stays at the parent's origin, so its children can be placed with the parent's
// coordinates. A side of 393.6 gives cells of about 30.3. The grid picture is drawn 1.25 times as
// wide as the grid itself.
Board board(Node* parent, float side, Vec2 centre) {
    Board b{Node::create(), side, side / 13, centre - Vec2(side / 2, side / 2)};
    parent->addChild(b.node);
    Sprite* lines = add(b.node, "assets/sprites/gamefield.png", centre.x, centre.y);
    lines->setScale(side / lines->getContentSize().width * 1.25f);
    return b;
}

// Column `x` and row `y` run from 0 to 12, with row 0 at the bottom. The sprite is 1.25 * 1.25,
// about 1.56 cells wide, and so overlaps its neighbours; the order 100 - y puts lower rows in
// front. The frame's sheet must be loaded beforehand, as main does.
void item(const Board& b, const std::string& frame, int x, int y, uint8_t opacity = 255) {
    Sprite* s = Sprite::createWithSpriteFrameName(frame);
    s->setScale(1.25f * b.cell / s->getContentSize().width * 1.25f);
    s->setPosition(b.origin.x + (x + 0.5f) * b.cell, b.origin.y + (y + 0.5f) * b.cell);
    s->setOpacity(opacity);
    b.node->addChild(s, 100 - y);
}

// The heads-up display of a round: background, board, score, pause, lives, waves, forward, trackpad.
struct Hud {
    Board board;
    // Kept so that a screen can move, hide or add to these parts after the common layout is done.
    Sprite *pause, *trackpad, *forward;
    Label* score;
};

// `lives` picks one of the pictures life_0 to life_4, and `waves` is how many of the five wave
// icons are shown at full strength.
Hud gameScreen(Node* root, const std::string& pausePicture, int lives, int waves,
               const std::string& scoreText) {
    Sprite* bg = add(root, "assets/sprites/bg.png", W / 2, H / 2);
    // The axes are scaled separately: the height fits exactly, while the width is 567 and reaches
    // 13.5 past either side of the window.
    bg->setScale(W / bg->getContentSize().width * 1.05f, H / bg->getContentSize().height);
    // The board is 393.6 wide and hangs from 0.8 H: its top edge is at 768 and its centre at
    // 571.2.
    const float side = 0.41f * H;
    const Vec2 bpos(0.5f * W, 0.8f * H - 0.5f * side);
    Hud hud{board(root, side, bpos), nullptr, nullptr, nullptr, nullptr};

    hud.pause = add(root, pausePicture, 0, 0);
    fitHeight(hud.pause, 0.075f * H);
    // The bounding box includes the scale, so it has to be read after fitHeight; that is why the
    // sprite is first added at 0, 0 and placed only now. Its centre lies 0.3 widths inside the
    // board's left edge, so 0.2 widths stick out, and its top is at 0.96 H.
    Size ps = hud.pause->getBoundingBox().size;
    hud.pause->setPosition(0.5f * W - 0.5f * side + 0.3f * ps.width, 0.96f * H - 0.5f * ps.height);

    Sprite* life = add(root, "assets/sprites/life_" + std::to_string(lives) + ".png", 0, 0);
    fitHeight(life, 0.09f * H);
    Size ls = life->getBoundingBox().size;
    // Mirror image of the pause button, at the right edge of the board.
    life->setPosition(0.5f * W + 0.5f * side - 0.3f * ls.width, 0.96f * H - 0.5f * ls.height);

    for (int i = 0; i < 5; ++i) {
        Sprite* g = add(root, "assets/sprites/gravitywave.png", 0, 0);
        fitHeight(g, 0.02f * H);
        float w = g->getBoundingBox().size.width;
        // Steps of 1.1 widths starting at -2.2 put the third of the five icons exactly in the
        // middle.
        g->setPosition(0.5f * W + 1.1f * w * i - 2.2f * w, 0.835f * H);
        // Every second icon is mirrored. The sign flip has to follow fitHeight, which would set a
        // positive scale again.
        if (i % 2) g->setScaleX(-g->getScaleX());
        // With 3 waves the icons 0 to 2 stay bright and 3 and 4 are greyed.
        if (i >= waves) {
            g->setOpacity(50);
            g->setColor(Color3B(140, 140, 140));
        }
    }
    hud.score = label(root, scoreText, kScoreFont, 0.07f * H, Color3B(106, 70, 60), 0.5f * W,
                      hud.pause->getPositionY() - 0.125f * ps.height);

    hud.forward = add(root, "assets/sprites/icon_forward.png", bpos.x - 0.45f * side, bpos.y - 0.65f * side);
    fitHeight(hud.forward, 0.05f * H);
    hud.trackpad = add(root, "assets/sprites/trackpad.png", bpos.x + 0.5f * side, bpos.y - 0.59f * side);
    // Anchored by its top right corner: flush with the board's right edge and 0.09 of the side,
    // about 35, below its bottom edge.
    hud.trackpad->setAnchorPoint(Vec2(1, 1));
    fitHeight(hud.trackpad, 0.16f * H);
    hud.trackpad->setOpacity(100);
    return hud;
}

void tutorialScreen(Node* root) {
    Hud hud = gameScreen(root, "assets/sprites/pauseIcon.png", 4, 3, "12");
    const Board& b = hud.board;
    const char* planets[] = {"tile_1.png", "tile_2.png", "tile_3.png", "tile_4.png"};
    // The eight cells around the centre cell (6, 6), which itself stays free.
    int around[8][2] = {{5, 5}, {6, 5}, {7, 5}, {5, 6}, {7, 6}, {5, 7}, {6, 7}, {7, 7}};
    // Stepping by 3 modulo 4 gives the pictures 0, 3, 2, 1 and again 0, 3, 2, 1, so each planet
    // appears twice.
    for (int i = 0; i < 8; ++i)
        item(b, planets[(i * 3) % 4], around[i][0], around[i][1]);
    item(b, "tile_1.png", 3, 12);
    item(b, "tile_1.png", 4, 12);
    item(b, "supernova.png", 12, 8);
    item(b, "black.png", 9, 0);
    item(b, "gammaray.png", 0, 4);
    item(b, "tile_stone.png", 8, 3);
    item(b, "tile_stone_1.png", 9, 9);
    // A faint planet at opacity 40 in the same cell as the indicator that follows, which is drawn
    // over it by its higher order.
    item(b, "tile_2.png", 0, 9, 40);
    Sprite* dead = add(b.node, "assets/sprites/deadIndicator.png", b.origin.x + 0.5f * b.cell,
                       b.origin.y + 9.5f * b.cell, 150);
    dead->setScale(b.cell / dead->getContentSize().width * 0.5f);
    dead->setOpacity(150);
    Sprite* hand =
        add(b.node, "assets/sprites/hand.png", b.origin.x + 6.5f * b.cell, b.origin.y + 7.6f * b.cell, 200);
    fitHeight(hand, 0.6f * b.cell);
    // A trail in column 3, below the planet in the top row: centres at rows 11.5, 10.5 and 9.5,
    // widths of 0.9, 0.675 and 0.45 cells, opacities of 120, 90 and 60.
    for (int k = 0; k < 3; ++k) {
        Sprite* t = add(b.node, "assets/sprites/trail.png", b.origin.x + 3.5f * b.cell,
                        b.origin.y + (11.5f - k) * b.cell, 0);
        t->setScale(b.cell / t->getContentSize().width * 0.9f * (1 - 0.25f * k));
        t->setColor(Color3B(251, 150, 150));
        t->setOpacity((uint8_t)(120 - 30 * k));
    }

    // Lesson 0: the picture under the trackpad and the hand pressing on it.
    Sprite* pad = hud.trackpad;
    // The content size, not the bounding box: what follows becomes a child of the pad and is
    // shrunk along with it.
    const Size ts = pad->getContentSize();
    Sprite* tut = add(pad, "assets/menuUI/tut_0.png", 0.5f * ts.width, -0.05f * ts.height);
    tut->setAnchorPoint(Vec2(0.5f, 1));
    tut->setScale(0.25f * ts.height / tut->getContentSize().height);
    Texture2D* atlas = TextureCache::getInstance()->addImage("assets/menuUI/swipeAtlas.png");
    Sprite* finger = Sprite::createWithTexture(atlas, Rect(0, 116, 155, 111));
    // The anchor is also the pivot of the rotation. A negative x puts it a tenth of the width
    // outside the picture.
    finger->setAnchorPoint(Vec2(-0.1f, 0.7f));
    finger->setRotation(90);
    // Divides by the height of the whole atlas, not of the cut-out, so the finger ends up 111 /
    // atlas height of 0.3 pad heights.
    finger->setScale(0.3f * ts.height / atlas->getPixelsHigh());
    finger->setPosition(0.51f * ts.width, 0.57f * ts.height);
    pad->addChild(finger, 12);
    Sprite* touch = add(pad, "assets/menuUI/touchEffect.png", 0.5f * ts.width, 0.5f * ts.height);
    touch->setScale(0.6f * ts.height / touch->getContentSize().height);
    touch->setOpacity(120);
}

// Starts from the same round layout with no lives, no waves and an empty score; the score is
// filled in once the panel it has to sit on exists.
void gameOverScreen(Node* root) {
    Hud hud = gameScreen(root, "assets/sprites/icon_back.png", 0, 0, "");
    const Board& b = hud.board;
    const char* planets[] = {"tile_1.png", "tile_2.png", "tile_3.png", "tile_4.png"};
    // Six rows (1, 3 to 11) of four columns (1, 4, 7, 10): 24 planets as a backdrop.
    for (int y = 1; y < 12; y += 2)
        for (int x = 1; x < 12; x += 3)
            item(b, planets[(x + y) % 4], x, y);
    hud.trackpad->setVisible(false);
    hud.forward->setVisible(false);
    // Gets back the board centre that gameScreen worked out, from the corner stored in the board.
    const Vec2 bpos = b.origin + Vec2(b.side / 2, b.side / 2);
    Sprite* panel = add(root, "assets/sprites/go_bg_title.png", bpos.x, bpos.y, 100);
    fitWidth(panel, 0.85f * b.side);
    // Unscaled size: the title, percentage, stars and share button are children of the panel, so
    // even their font sizes are in its units.
    const Size pw = panel->getContentSize();
    Label* title = Label::createWithTTF("NEW RECORD!", kHeaderFont, 0.1f * pw.height);
    title->setColor(Color3B(120, 231, 200));
    title->setAnchorPoint(Vec2(0.5f, 1));
    title->setPosition(0.5f * pw.width, 0.9f * pw.height);
    panel->addChild(title);
    Label* pct = Label::createWithTTF("Top 12 %", kHeaderFont, 0.06f * pw.height);
    pct->setColor(Color3B(243, 210, 130));
    pct->setOpacity(150);
    pct->setAnchorPoint(Vec2(0.5f, 1));
    pct->setPosition(0.5f * pw.width, 0.51f * pw.height);
    panel->addChild(pct);
    Sprite* stars = add(panel, "assets/sprites/go_stars.png", 0.5f * pw.width, 0.34f * pw.height, 101);
    fitWidth(stars, 0.6f * pw.width);
    Sprite* share = add(panel, "assets/sprites/button_share.png", 0.5f * pw.width, 0.1f * pw.height);
    share->setAnchorPoint(Vec2(0.5f, 0));
    fitWidth(share, 0.6f * pw.width);
    hud.score->setString("1467");
    hud.score->setColor(Color3B(218, 217, 202));
    // The score is a child of the root, not of the panel, so here the scaled bounding box is the
    // right measure.
    hud.score->setPosition(panel->getPositionX(),
                           panel->getPositionY() + 0.15f * panel->getBoundingBox().size.height);
    hud.score->setLocalZOrder(101);
    Sprite* replay =
        add(root, "assets/sprites/icon_replay.png", bpos.x - 0.42f * b.side, bpos.y - 0.775f * b.side, 120);
    fitHeight(replay, 0.075f * H);

    // A notice banner at its resting place.
    Sprite* banner = add(root, "assets/sprites/notbg.png", 0.5f * W, 0.95f * H, 400);
    banner->setAnchorPoint(Vec2(0.5f, 1));
    fitHeight(banner, 0.11f * H);
    const Size bs = banner->getContentSize();
    Label* text = Label::createWithTTF("Sombrero Galaxy UNLOCKED!", kHeaderFont, 0.0225f * H);
    text->setColor(Color3B(106, 70, 60));
    text->setAnchorPoint(Vec2(0.5f, 1));
    text->setPosition(0.5f * bs.width, 0.79f * bs.height);
    // Makes the text a quarter of the banner's height whatever font size it was created with.
    text->setScale(bs.height / text->getContentSize().height * 0.25f);
    banner->addChild(text);
    Sprite* pic = add(banner, "assets/unlockables/sombrero.png", 0.5f * bs.width, 0.3f * bs.height);
    pic->setScale(0.22f * bs.height / pic->getContentSize().height);
}

// Its board is smaller than in a round: side 360, top edge at 0.7 H = 672, centre at 492.
void titleScreen(Node* root) {
    Sprite* bg = add(root, "assets/sprites/bg.png", W / 2, H / 2);
    bg->setScale(W / bg->getContentSize().width * 1.05f, H / bg->getContentSize().height);
    const float b = 0.375f * H;
    const Vec2 centre(0.5f * W, 0.7f * H - 0.5f * b);
    Board brd = board(root, b, centre);
    item(brd, "supernova.png", 4, 12);
    item(brd, "black.png", 12, 9);
    item(brd, "gammaray.png", 7, 0);
    // Order 150 lies above all board items, which reach 100 at most, so the panel covers those in
    // the middle.
    Sprite* glow = add(brd.node, "assets/sprites/go_bg_title.png", centre.x, centre.y, 150);
    glow->setScale(0.83f * b / glow->getContentSize().width);
    glow->setOpacity(150);
    Sprite* play = add(root, "assets/sprites/icon_play.png", 0.5f * W, 0.225f * H);
    fitWidth(play, 0.07f * H);
    const char* icons[] = {"icon_settings", "icon_time", "icon_objects", "icon_list"};
    for (int i = 0; i < 4; ++i) {
        Sprite* s =
            add(root, std::string("assets/sprites/") + icons[i] + ".png", (0.2f + 0.2f * i) * W, 0.925f * H);
        fitWidth(s, 0.05f * H);
        // The second icon is fully opaque, the other three slightly faded.
        s->setOpacity(i == 1 ? 255 : 200);
    }
    Sprite* title = add(root, "assets/sprites/title.png", 0.5f * W, 0.8f * H);
    fitHeight(title, 0.115f * H);
    label(root, "2450", kScoreFont, 0.07f * H, Color3B(218, 217, 202), centre.x, centre.y + 0.25f * b)
        ->setLocalZOrder(160);
    const char* items[] = {"canis", "sombrero", "hoags", "supernova", "proxima", "crab_nebula"};
    const float s = 0.25f * b;
    // Three columns at -90, 0 and +90 from the centre and two rows, at the centre and 90 below it.
    // Each picture is 72 wide, which leaves gaps of 18.
    for (int i = 0; i < 6; ++i) {
        // Canis, sombrero and proxima are shown unlocked; the rest use their "_locked" picture,
        // greyed.
        bool unlocked = i < 2 || i == 4;
        Sprite* u =
            add(root, std::string("assets/unlockables/") + items[i] + (unlocked ? ".png" : "_locked.png"),
                centre.x + s * (i % 3 - 1), centre.y - s * (i / 3), 160);
        u->setScale(0.2f * b / u->getContentSize().width);
        if (!unlocked) {
            u->setOpacity(200);
            u->setColor(Color3B(200, 200, 200));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string out = argc > 1 ? argv[1] : std::string(LUMORA_TEST_ASSETS_ROOT) + "/docs/screens.png";
    FileUtils::getInstance()->setAssetsRoot(LUMORA_TEST_ASSETS_ROOT);
    if (!lumora_test::GLTestContext::get()) {
        std::fprintf(stderr, "no GLES 2 context (try SDL_VIDEODRIVER=offscreen)\n");
        return 1;
    }
    // Both sheets are loaded before any screen is built, since `item` looks its frames up by name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("assets/menu.plist");
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("assets/sprites/tiles.plist");
    // The order here is the order from left to right in the picture.
    void (*screens[])(Node*) = {tutorialScreen, gameOverScreen, titleScreen};
    const int n = 3, gap = 12;
    // Three windows with a gap around each: 3 * 540 + 4 * 12 = 1668 wide and 960 + 24 = 984 high.
    const int w = n * (int)W + (n + 1) * gap, h = (int)H + 2 * gap;
    RenderTexture* rt = RenderTexture::create(w, h);
    rt->beginWithClear(0.09f, 0.07f, 0.14f, 1);
    for (int i = 0; i < n; ++i) {
        Node* screen = Node::create();
        // Left edges at 12, 564 and 1116. The screens lay themselves out from 0, 0 and are shifted
        // only by this node.
        screen->setPosition((float)(gap + i * ((int)W + gap)), (float)gap);
        screens[i](screen);
        rt->visitNode(screen);
    }
    rt->end();
    std::vector<uint8_t> rgba, png;
    if (!rt->readPixels(rgba)) return 1;
    // Sets the alpha bytes to opaque, so that translucent parts do not leave holes in the saved
    // picture.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    std::ofstream file(out, std::ios::binary);
    if (!image::encodePNG(rgba.data(), w, h, 4, png) ||
        !file.write(reinterpret_cast<const char*>(png.data()), (std::streamsize)png.size())) {
        std::fprintf(stderr, "could not write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %d x %d\n", out.c_str(), w, h);
    AutoreleasePool::getInstance()->clear();
    return 0;
}
