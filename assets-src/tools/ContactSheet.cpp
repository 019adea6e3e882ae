// Contact sheet of the game's art: every picture and every sprite-sheet frame, drawn by the engine
// into one off-screen target in a labelled grid, written as a PNG (default docs/art.png).
//   lumora_contact_sheet [out.png]      (SDL_VIDEODRIVER=offscreen works headless)
#include "tests/support/GLTestContext.h"
#include "assets-src/AssetList.h"

#include "engine/render/ImageIO.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

using namespace eng;
using namespace lumora_assets;

namespace {

// A cell is 200 high, of which 34 go to the label. Of the 166 left a picture may take 158
// (kPicture - 10), and up to 168 of the width.
constexpr int kCols = 10, kCell = 200, kPicture = 168, kLabelH = 34, kTitleH = 70, kMargin = 20;
const char* kFont = "assets/fonts/gidole.otf";

// A label and the sprite it belongs to, collected first because the grid's size depends on how
// many there are.
struct Entry {
    std::string label;
    Sprite* sprite;
};

// Alternating plates: dark pictures read on the light plate, light ones on the dark plate.
const Color4B kPlates[2] = {Color4B(58, 46, 72, 255), Color4B(150, 138, 150, 255)};

} // namespace

// Returns 1 at the first picture or frame that fails to load, before anything is drawn, so a
// finished sheet is a complete one.
int main(int argc, char** argv) {
    std::string out = argc > 1 ? argv[1] : std::string(LUMORA_TEST_ASSETS_ROOT) + "/docs/art.png";
    FileUtils::getInstance()->setAssetsRoot(LUMORA_TEST_ASSETS_ROOT);
    auto* gl = lumora_test::GLTestContext::get();
    if (!gl) {
        std::fprintf(stderr, "no GLES 2 context (try SDL_VIDEODRIVER=offscreen)\n");
        return 1;
    }
    std::vector<Entry> entries;
    for (const auto& p : picturePaths()) {
        Sprite* s = Sprite::create(p);
        if (!s) {
            std::fprintf(stderr, "missing picture %s\n", p.c_str());
            return 1;
        }
        // Drops the leading "assets/": "assets/sprites/bg.png" is labelled "sprites/bg.png".
        entries.push_back({p.substr(7), s});
    }
    for (const auto& sheet : sheets()) {
        // Frames can be looked up by name only once their sheet is loaded.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet.plist);
        for (const auto& f : sheet.frames) {
            Sprite* s = Sprite::createWithSpriteFrameName(f);
            if (!s) {
                std::fprintf(stderr, "missing frame %s\n", f.c_str());
                return 1;
            }
            entries.push_back({std::string(sheet.plist).substr(7) + " : " + f, s});
        }
    }

    // Rounds up so that a partly filled last row counts: 150 entries give 159 / 10 = 15 rows, and
    // the picture becomes 2040 x 3110.
    const int rows = ((int)entries.size() + kCols - 1) / kCols;
    const int w = kCols * kCell + 2 * kMargin, h = rows * kCell + kTitleH + 2 * kMargin;
    Node* root = Node::create();
    root->addChild(LayerColor::create(Color4B(24, 18, 36, 255), (float)w, (float)h));
    Label* title = Label::createWithTTF("Lumora art: " + std::to_string(entries.size()) +
                                            " pictures and frames (light and dark plates alternate)",
                                        kFont, 30);
    title->setAnchorPoint(Vec2(0, 0.5f));
    title->setPosition((float)kMargin, (float)(h - kMargin - kTitleH / 2));
    root->addChild(title);
    for (size_t i = 0; i < entries.size(); ++i) {
        int col = (int)i % kCols, row = (int)i / kCols;
        // The y axis points up, so `top` falls by one cell per row: 3020 for row 0 and 220 for row
        // 14 at a height of 3110, which leaves the bottom margin of 20.
        float x0 = (float)(kMargin + col * kCell), top = (float)(h - kMargin - kTitleH - row * kCell);
        // Column plus row gives a checkerboard; with ten columns, the parity of the index alone
        // would give vertical stripes.
        LayerColor* plate = LayerColor::create(kPlates[(col + row) % 2], kCell - 6, kCell - 6);
        plate->setPosition(x0 + 3, top - kCell + 3);
        root->addChild(plate);
        Sprite* s = entries[i].sprite;
        Size sz = s->getContentSize();
        // Only shrinks, never enlarges. The lower bound of 1 keeps an empty size from dividing by
        // zero. A 512 x 256 picture gets min(168 / 512, 158 / 256), about 0.33.
        float scale = std::min(
            1.f, std::min(kPicture / std::max(1.f, sz.width), (kPicture - 10) / std::max(1.f, sz.height)));
        s->setScale(scale);
        s->setPosition(x0 + kCell / 2.f, top - (kCell - kLabelH) / 2.f);
        root->addChild(s);
        Label* l = Label::createWithTTF(entries[i].label, kFont, 13);
        l->setAnchorPoint(Vec2(0.5f, 0.5f));
        l->setPosition(x0 + kCell / 2.f, top - kCell + kLabelH / 2.f + 2);
        if (l->getContentSize().width > kCell - 10) l->setScale((kCell - 10) / l->getContentSize().width);
        root->addChild(l);
    }

    RenderTexture* rt = RenderTexture::create(w, h);
    rt->beginWithClear(0, 0, 0, 1);
    rt->visitNode(root);
    rt->end();
    std::vector<uint8_t> rgba;
    if (!rt->readPixels(rgba)) {
        std::fprintf(stderr, "could not read the picture back\n");
        return 1;
    }
    // Every fourth byte is alpha. Blending translucent sprites can leave it below 255, which would
    // make the saved picture see-through.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    std::vector<uint8_t> png;
    std::ofstream file(out, std::ios::binary);
    // The encoder runs first and fills `png`; a path that could not be opened shows up here as a
    // failed write.
    if (!image::encodePNG(rgba.data(), w, h, 4, png) ||
        !file.write(reinterpret_cast<const char*>(png.data()), (std::streamsize)png.size())) {
        std::fprintf(stderr, "could not write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %zu pictures and frames, %d x %d\n", out.c_str(), entries.size(), w, h);
    AutoreleasePool::getInstance()->clear();
    return 0;
}
