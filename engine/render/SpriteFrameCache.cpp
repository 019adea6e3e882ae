/*
 * Loads sprite sheets described by plist files and keeps their frames by name. For each sheet,
 * addSpriteFramesWithFile reads the text, parsePlist turns it into plain records, the picture is
 * loaded, and each record becomes a SpriteFrame that addSpriteFrame retains. A second map
 * remembers the sheet paths: true means loaded and not read again, false means a failure that was
 * already logged but may be retried. removeSpriteFrames empties both maps together, so sheets can
 * be loaded afresh afterwards.
 */
#include "engine/render/SpriteFrameCache.h"
#include "engine/base/Singletons.h"

#include "engine/store/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace eng {

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Never destroyed: what it holds stays reachable to the end of the process instead of being
    // cut loose by static destruction.
    static SpriteFrameCache* instance = nullptr;
    return Singletons::getKept(instance, [] { instance->removeSpriteFrames(); });
}

namespace {

using tinyxml2::XMLElement;

// Every number in a text such as "{{2,3},{40,50}}", in order. Returns false on anything that is
// not digits, signs, points, exponents, braces, commas or spaces.
bool readNumbers(const char* text, float* out, int wanted) {
    if (!text) return false;
    // Braces and commas count only as separators, so their nesting is not checked: the text
    // "{{2,3},{40,50}}" with four wanted gives 2, 3, 40, 50. After a false return, out may already
    // hold the first few numbers.
    int count = 0;
    const char* p = text;
    while (*p) {
        char c = *p;
        if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++p;
            continue;
        }
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // strtod leaves end at p when it finds no number, and it also reads words such as inf and
        // nan, which the finite check turns away.
        if (end == p || !std::isfinite(v) || std::fabs(v) > 1e7) return false;
        // Tested before storing, so a text with too many numbers cannot write past the caller's
        // array.
        if (count == wanted) return false;
        out[count++] = (float)v;
        p = end;
    }
    return count == wanted;
}

// Values of a plist <dict>: the element after each <key>.
const XMLElement* dictValue(const XMLElement* dict, const char* key) {
    if (!dict) return nullptr;
    for (const XMLElement* k = dict->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        const char* t = k->GetText();
        // The first key of that name decides. If no element follows it, the result is null, just
        // as for a missing key.
        if (t && std::strcmp(t, key) == 0) return k->NextSiblingElement();
    }
    return nullptr;
}

const char* stringValue(const XMLElement* dict, const char* key) {
    const XMLElement* v = dictValue(dict, key);
    if (!v || std::strcmp(v->Name(), "string") != 0) return nullptr;
    // tinyxml2 gives null text for an empty element; returning "" keeps a present but empty string
    // apart from a missing one.
    return v->GetText() ? v->GetText() : "";
}

bool numberValue(const XMLElement* dict, const char* key, float& out) {
    const XMLElement* v = dictValue(dict, key);
    if (!v) return false;
    if (std::strcmp(v->Name(), "real") != 0 && std::strcmp(v->Name(), "integer") != 0) return false;
    // For a missing key or another element type, out keeps the value the caller put there, and
    // readFrame relies on this for its offsets.
    return readNumbers(v->GetText(), &out, 1);
}

bool boolValue(const XMLElement* dict, const char* key) {
    const XMLElement* v = dictValue(dict, key);
    return v && std::strcmp(v->Name(), "true") == 0;
}

// One frame in any of the sheet layouts in use: x/y/width/height keys (oldest), frame/offset/
// rotated/sourceSize strings, or textureRect/spriteOffset/textureRotated/spriteSourceSize.
bool readFrame(const XMLElement* d, SpriteFrameCache::FrameInfo& f) {
    float r[4], o[2] = {0, 0}, s[2];
    const char* rect = stringValue(d, "frame");
    if (!rect) rect = stringValue(d, "textureRect");
    if (rect) {
        // A broken rectangle or offset rejects the frame, while a missing or broken source size
        // only means the picture is taken as untrimmed.
        if (!readNumbers(rect, r, 4)) return false;
        const char* off = stringValue(d, "offset");
        if (!off) off = stringValue(d, "spriteOffset");
        if (off && !readNumbers(off, o, 2)) return false;
        const char* src = stringValue(d, "sourceSize");
        if (!src) src = stringValue(d, "spriteSourceSize");
        if (!src || !readNumbers(src, s, 2)) {
            s[0] = r[2];
            s[1] = r[3];
        }
        f.rotated = boolValue(d, "rotated") || boolValue(d, "textureRotated");
    } else {
        if (!numberValue(d, "x", r[0]) || !numberValue(d, "y", r[1]) || !numberValue(d, "width", r[2]) ||
            !numberValue(d, "height", r[3]))
            return false;
        // The results are ignored because offsets are optional: a missing one stays at the 0 set
        // above.
        numberValue(d, "offsetX", o[0]);
        numberValue(d, "offsetY", o[1]);
        // Both sizes are needed; if either is missing, both are replaced by the frame's own size.
        if (!numberValue(d, "originalWidth", s[0]) || !numberValue(d, "originalHeight", s[1])) {
            s[0] = r[2];
            s[1] = r[3];
        }
        // In this layout a negative original size counts by its magnitude, so -64 is read as 64
        // and passes the check below.
        s[0] = std::fabs(s[0]);
        s[1] = std::fabs(s[1]);
        f.rotated = false;
    }
    // Offsets are left out of this check, since the trimmed picture's centre may lie on either
    // side of the original centre.
    if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 || s[0] < 0 || s[1] < 0) return false;
    f.x = r[0];
    f.y = r[1];
    f.w = r[2];
    f.h = r[3];
    f.offsetX = o[0];
    f.offsetY = o[1];
    f.sourceW = s[0];
    f.sourceH = s[1];
    return true;
}

// Keeps the slash, so a file name can be appended directly: "ui/menu.plist" gives "ui/". A path
// without a slash gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

// Fails only when the XML, the root dict or the frames dict is unusable. Single bad frames are
// skipped, so true can come with an empty list. Both outputs are cleared first and hold nothing
// from an earlier call.
bool SpriteFrameCache::parsePlist(const std::string& text, std::vector<FrameInfo>& frames,
                                  std::string& textureFile) {
    frames.clear();
    textureFile.clear();
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
    const XMLElement* plist = doc.FirstChildElement("plist");
    // The root dict is accepted with or without a plist element around it.
    const XMLElement* root = plist ? plist->FirstChildElement("dict") : doc.FirstChildElement("dict");
    if (!root) return false;
    const XMLElement* frameDict = dictValue(root, "frames");
    if (!frameDict || std::strcmp(frameDict->Name(), "dict") != 0) return false;
    for (const XMLElement* k = frameDict->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        const XMLElement* v = k->NextSiblingElement();
        if (!v || std::strcmp(v->Name(), "dict") != 0 || !k->GetText()) continue;
        FrameInfo f{};
        f.name = k->GetText();
        if (f.name.empty() || !readFrame(v, f)) continue;
        frames.push_back(std::move(f));
    }
    const XMLElement* meta = dictValue(root, "metadata");
    if (meta && std::strcmp(meta->Name(), "dict") == 0) {
        const char* tex = stringValue(meta, "textureFileName");
        // Also tried when the first name is present but empty. If neither yields a name,
        // textureFile stays empty and the caller derives one from the sheet's path.
        if (!tex || !*tex) tex = stringValue(meta, "realTextureFileName");
        if (tex) textureFile = tex;
    }
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    // Holds only for sheets that loaded; one recorded as failed goes on and is tried again.
    if (isSpriteFramesWithFileLoaded(plistPath)) return true;
    std::string text = FileUtils::getInstance()->getStringFromFile(plistPath);
    std::vector<FrameInfo> frames;
    std::string textureFile;
    if (text.empty() || !parsePlist(text, frames, textureFile)) {
        // The false entry marks the failure as logged, so repeated attempts stay quiet.
        if (!_loadedFiles.count(plistPath)) {
            _loadedFiles[plistPath] = false;
            ENG_WARN("sprite sheet: cannot read '%s'", plistPath.c_str());
        }
        return false;
    }
    std::string texturePath;
    if (!textureFile.empty()) {
        // A relative picture name is looked up beside the sheet: "menu.png" named in
        // "ui/menu.plist" becomes "ui/menu.png".
        texturePath = FileUtils::getInstance()->isAbsolutePath(textureFile)
                          ? textureFile
                          : directoryOf(plistPath) + textureFile;
    } else {
        // With no name in the metadata, the picture is expected under the sheet's own name:
        // "ui/menu.plist" leads to "ui/menu.png".
        size_t dot = plistPath.rfind('.');
        texturePath = (dot == std::string::npos ? plistPath : plistPath.substr(0, dot)) + ".png";
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    // No frame has been added yet at this point, so a missing picture leaves the cached frames as
    // they were.
    if (!texture) {
        if (!_loadedFiles.count(plistPath)) {
            _loadedFiles[plistPath] = false;
            ENG_WARN("sprite sheet: '%s' has no loadable picture '%s'", plistPath.c_str(),
                     texturePath.c_str());
        }
        return false;
    }
    for (const FrameInfo& f : frames) {
        SpriteFrame* frame = SpriteFrame::create(texture, Rect(f.x, f.y, f.w, f.h), f.rotated,
                                                 Vec2(f.offsetX, f.offsetY), Size(f.sourceW, f.sourceH));
        addSpriteFrame(frame, f.name);
    }
    // Set after the frames are in, and replaces the false entry of an earlier failed attempt.
    _loadedFiles[plistPath] = true;
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retained before the old entry is released, so adding the same frame again under its name
    // cannot destroy it. A different frame replaces the old one, which lives on for whoever else
    // retained it.
    frame->retain();
    auto it = _frames.find(name);
    if (it != _frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        _frames[name] = frame;
    }
}

// The pointer is borrowed from the cache; a caller that keeps it must retain it, as Sprite does.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    return it == _frames.end() ? nullptr : it->second;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plistPath) const {
    auto it = _loadedFiles.find(plistPath);
    return it != _loadedFiles.end() && it->second;
}

void SpriteFrameCache::removeSpriteFrames() {
    // Drops only the cache's own references, so sprites that retained a frame go on showing it.
    for (auto& [name, frame] : _frames)
        frame->release();
    _frames.clear();
    _loadedFiles.clear();
}

std::vector<std::string> SpriteFrameCache::getFrameNames() const {
    std::vector<std::string> names;
    names.reserve(_frames.size());
    for (auto& [name, frame] : _frames)
        names.push_back(name);
    return names;
}

} // namespace eng
