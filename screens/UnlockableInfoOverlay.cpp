/*
 * Builds the detail card of one unlockable: a title, a text under it and a picture in the middle,
 * all children of the overlay. init() creates both labels with placeholder words and the setters
 * fill them later, so init() must have succeeded before a setter runs. createForItem() does both
 * steps, choosing the content by the item's unlock state. The picture's path is remembered so that
 * willClose() can drop its texture from the shared cache.
 */
#include "screens/UnlockableInfoOverlay.h"
#include "engine/base/Create.h"

#include "Classes/Data/Unlockables.h"
#include "engine/core/Director.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "screens/ScreenLayout.h"
#include "ui/LabelHeader.h"
#include "ui/MessageOverlay.h"
#include "vnd/ThemeColor.h"

UnlockableInfoOverlay* UnlockableInfoOverlay::create() {
    return eng::createInitialized<UnlockableInfoOverlay>();
}

UnlockableInfoOverlay* UnlockableInfoOverlay::createForItem(int item) {
    UnlockableInfoOverlay* overlay = create();
    if (!overlay) return nullptr;
    Unlockables* unlockables = Unlockables::getInstance();
    // An empty first name is taken as a table not filled yet, so it is loaded before the lookups
    // below.
    if (unlockables->names[0].empty()) unlockables->init();
    if (unlockables->isItemUnlocked(item)) {
        overlay->setTitle(unlockables->getNameForItem(item));
        overlay->setText(unlockables->getUnlockTextForItem(item));
        // Both states share one stem: "x" gives "x_large.png" here and "x_locked.png" in the other
        // branch.
        overlay->addImage(unlockables->getImageForItem(item) + "_large.png", false);
    } else {
        overlay->setTitle("Unknown object");
        overlay->setText(unlockables->getLockTextForItem(item));
        overlay->addImage(unlockables->getImageForItem(item) + "_locked.png", true);
    }
    return overlay;
}

// The base (backdrop, close icon, touch listener) is built by OverlayView's constructor.
bool UnlockableInfoOverlay::init() {
    setScreenName("unlockable");
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    // The negated test also refuses a NaN size, which "<= 0" would let through.
    if (!(visible.width > 0 && visible.height > 0)) {
        ENG_ERROR("unlockable card: no visible area to lay it out in");
        return false;
    }
    const float H = visible.height;
    const float panelWidth = MessageOverlay::panelWidthFor(visible);
    const float x0 = MessageOverlay::panelOriginXFor(visible);

    setShowAnimation(OverlayViewAnimation::Pop);
    setCloseIconVisible(true);
    setCascadeOpacityEnabled(true);
    setVisible(false);

    _titleLabel = LabelHeader::create("Unknown", 0.04f * H, false);
    _titleLabel->setAnchorPoint(eng::Vec2(0, 1));
    _titleLabel->setPosition(x0 + _margin, H - 0.85f * _margin);
    _titleLabel->setColor(ThemeColor("overlayTitle"));
    addChild(_titleLabel, 1);

    _textLabel = LabelHeader::create("Unknown", 0.025f * H, false);
    _textLabel->setAnchorPoint(eng::Vec2(0, 1));
    // Two title heights below the title's top: a title box 50 high puts the text 100 down, leaving
    // a gap of 50. It is measured once, on the placeholder, so later titles don't move the text.
    _textLabel->setPosition(x0 + _margin,
                            H - 0.85f * _margin - 2 * _titleLabel->getBoundingBox().size.height);
    _textLabel->setWidth(panelWidth - 2 * _margin);
    _textLabel->setColor(ThemeColor("overlayTitle"));
    addChild(_textLabel, 1);
    return true;
}

void UnlockableInfoOverlay::setTitle(const std::string& text) {
    // Undoes the shrinking an earlier, longer title may have needed, so the new one is fitted from
    // full size.
    _titleLabel->setScale(1);
    _titleLabel->setString(text);
    ScreenLayout::fitWidth(_titleLabel, ScreenLayout::titleRoom(this, _titleLabel->getPositionX()));
}

void UnlockableInfoOverlay::setText(const std::string& text) {
    _textLabel->setString(text);
}

void UnlockableInfoOverlay::addImage(const std::string& path, bool locked) {
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    if (_image) _image->removeFromParent();
    _image = eng::Sprite::create(path);
    addChild(_image);
    _imagePath = path;
    _image->setPosition(visible.width / 2, visible.height / 2);
    const float height = _image->getContentSize().height;
    // On a screen 960 high, a picture 512 high gets 0.3 * 960 / 512 = 0.5625 unlocked, or 0.1875
    // locked. A height of zero would divide by zero, so the scale then stays as it is.
    if (height > 0) _image->setScale((locked ? 0.1f : 0.3f) * visible.height / height);
}

void UnlockableInfoOverlay::willClose(bool) {
    if (_imagePath.empty()) return;
    // The sprite still holds the picture while the card animates out; it goes with the card.
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    cache->removeTextureForKey(_imagePath);
    cache->removeUnusedTextures();
}
