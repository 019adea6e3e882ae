/*
 * Builds a scrolling list with one row for each collectable object, as it stands when the screen
 * opens. Title and text are laid out from the top down, the list takes the height left under them,
 * and the rows are placed from the top of its inner container. Each row gets a picture and a name
 * from the collector's entry; a locked entry is then darkened, covered with a lock and has its
 * name hidden. The rows are children of the list, so closing drops the list and the row pointers
 * together.
 */
#include "screens/ObjectsOverlay.h"
#include "engine/base/Create.h"

#include "Classes/Data/ObjectsCollector.h"
#include "engine/core/Director.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Label.h"
#include "engine/render/ScrollView.h"
#include "engine/render/Sprite.h"
#include "engine/render/ParticleSystem.h"
#include "screens/MenuDust.h"
#include "screens/ScreenLayout.h"
#include "ui/LabelHeader.h"
#include "ui/MessageOverlay.h"
#include "vnd/ThemeColor.h"

#include <algorithm>

namespace {

const eng::Color3B kDustColour(217, 190, 180);
const eng::Color3B kNameColour(217, 190, 180);
const eng::Color3B kSilhouette(20, 20, 20);

// A picture of the objects' sheet, by its file's name, or the file itself when the sheet lacks it.
eng::Sprite* objectSprite(const std::string& path) {
    // The sheet is loaded by the first picture that needs it; later calls find it loaded and go
    // straight to the lookup.
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    if (!frames->isSpriteFramesWithFileLoaded(ObjectsOverlay::kSheet))
        frames->addSpriteFramesWithFile(ObjectsOverlay::kSheet);
    // Frames are looked up by bare file name: "assets/unlockables/locked.png" becomes
    // "locked.png", and a path without a slash is used whole.
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (eng::SpriteFrame* frame = frames->getSpriteFrameByName(name))
        return eng::Sprite::createWithSpriteFrame(frame);
    return eng::Sprite::create(path);
}

} // namespace

ObjectsOverlay* ObjectsOverlay::create() {
    return eng::createInitialized<ObjectsOverlay>();
}

// The base (backdrop, close icon, touch listener) is built by OverlayView's constructor.
bool ObjectsOverlay::init() {
    setScreenName("objects");
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    if (!(visible.width > 0 && visible.height > 0)) {
        ENG_ERROR("objects list: no visible area to lay it out in");
        return false;
    }
    ObjectsCollector* objects = ObjectsCollector::getInstance();
    // Fills the collector when nothing has done so yet; a list that has entries is left as it is.
    if (objects->_objectList.empty()) objects->init();

    const float W = visible.width, H = visible.height;
    const float panelWidth = MessageOverlay::panelWidthFor(visible);
    const float x0 = MessageOverlay::panelOriginXFor(visible);
    const int n = objects->getAmountOfObject();
    // The distance from one row to the next.
    const float r = 0.12f * H;

    setShowAnimation(OverlayViewAnimation::Pop);
    setCloseIconVisible(true);
    setCascadeOpacityEnabled(true);
    setVisible(false);

    addChild(MenuDust::create(kDustColour, visible));

    _titleLabel = LabelHeader::create("Man-made objects", 0.04f * H, false);
    _titleLabel->setAnchorPoint(eng::Vec2(0, 1));
    _titleLabel->setPosition(x0 + _margin, H - 0.85f * _margin);
    _titleLabel->setColor(ThemeColor("overlayTitle"));
    addChild(_titleLabel, 1);
    // The text keeps its place when a narrow window shrinks the title to fit.
    const float titleHeight = _titleLabel->getBoundingBox().size.height;
    ScreenLayout::fitWidth(_titleLabel, ScreenLayout::titleRoom(this, _titleLabel->getPositionX()));

    _textLabel =
        LabelHeader::create("Higher scores = greater probability of rare objects!", 0.025f * H, false);
    _textLabel->setAnchorPoint(eng::Vec2(0, 1));
    _textLabel->setPosition(x0 + _margin, H - 0.85f * _margin - 1.3f * titleHeight);
    _textLabel->setWidth(panelWidth - 2 * _margin);
    _textLabel->setColor(ThemeColor("overlayTitle"));
    addChild(_textLabel, 1);

    _scrollList = eng::ScrollView::create();
    // The list's top is a margin under the text's first line; when the text wraps, it moves down
    // so that rows scrolled up do not slide under the text's last line.
    const float textBottom = _textLabel->getPositionY() - _textLabel->getBoundingBox().size.height;
    const float listTop = std::min(_textLabel->getPositionY() - _margin, textBottom - 0.25f * _margin);
    _scrollList->setContentSize(eng::Size(W - 30, listTop - _margin));
    _scrollList->setPosition(15, _margin);
    _scrollList->setDirection(eng::ScrollView::Direction::VERTICAL);
    _scrollList->setClippingEnabled(true);
    // One row more than there are objects, as spare room at the ends: the first picture starts 0.4
    // r under the top, and the last one's top is 1.6 r above the bottom.
    const float innerHeight = r * (float)(n + 1);
    _scrollList->setInnerContainerSize(eng::Size(W - 30, innerHeight));
    addChild(_scrollList);

    for (int i = 0; i < n; ++i) {
        const ObjectsCollector::SObject* object = objects->getObjectForIndex((unsigned)i);
        Row row;
        row.picture = objectSprite(object->image);
        row.picture->setAnchorPoint(eng::Vec2(0.5f, 1));
        const float pictureHeight = row.picture->getContentSize().height;
        // Pictures of different sizes all come out 7% of the screen height tall, which leaves air
        // within the 12% row. The check avoids dividing by zero for an empty picture.
        if (pictureHeight > 0) row.picture->setScale(0.07f * H / pictureHeight);
        row.picture->setPosition(x0 + 1.75f * _margin, innerHeight - r * (float)i - 0.4f * r);
        _scrollList->addChild(row.picture);

        row.name = LabelHeader::create(object->name, 0.03f * H, false);
        row.name->setColor(kNameColour);
        row.name->setAnchorPoint(eng::Vec2(1, 0.5f));
        // Right-aligned to the panel and level with the picture's middle: the picture hangs from
        // its top edge, so half its scaled height is taken off.
        row.name->setPosition(x0 + panelWidth - 1.5f * _margin,
                              row.picture->getPositionY() - 0.5f * row.picture->getBoundingBox().size.height);
        _scrollList->addChild(row.name, 2);

        if (!object->unlocked) {
            row.picture->setColor(kSilhouette);
            row.picture->setOpacity(40);
            row.lock = objectSprite("assets/unlockables/locked.png");
            row.lock->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            // The lock is a child of the picture, so its place and scale are in the picture's
            // unscaled units. It inherits the picture's scale: 1.5 times the picture's height
            // becomes 0.105 of the screen height.
            const eng::Size own = row.picture->getContentSize();
            row.lock->setPosition(own.width / 2, own.height / 2);
            const float lockHeight = row.lock->getContentSize().height;
            if (lockHeight > 0) row.lock->setScale(1.5f * own.height / lockHeight);
            row.lock->setOpacity(100);
            row.picture->addChild(row.lock);
            // Replaced before the width is fitted below, so that the fitting measures the text
            // that shows.
            row.name->setString("????????");
        }
        // On a tall narrow phone the longest names at their height-based size would reach back
        // over the picture: they get a smaller type, half a margin clear of it.
        const eng::Rect picture = row.picture->getBoundingBox();
        ScreenLayout::fitWidth(row.name, row.name->getPositionX() - picture.getMaxX() - 0.5f * _margin);
        _rows.push_back(row);
    }

    eng::Node::setGlobalZOrder(0);
    return true;
}

void ObjectsOverlay::willBecomeVisible(bool) {
    eng::Node::setGlobalZOrder(0);
}

// Takes the list out of the screen as soon as closing starts. The rows point at the list's
// children, so they are cleared with it, and the null check lets a second call pass without
// effect.
void ObjectsOverlay::willClose(bool) {
    if (!_scrollList) return;
    _scrollList->removeFromParent();
    _scrollList = nullptr;
    _rows.clear();
}
