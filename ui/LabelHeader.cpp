#include "ui/LabelHeader.h"

#include "engine/core/Application.h"
#include "vnd/ThemeColor.h"

std::string LabelHeader::fontSource = "assets/fonts/gidole.otf";

namespace {

std::string currentLanguage() {
    // Headless tools and tests run without an application object; they get the default language.
    eng::Application* app = eng::Application::getInstance();
    return app ? app->getCurrentLanguageCode() : std::string("en");
}

} // namespace

eng::Label* LabelHeader::create(const std::string& text, float size, bool flag) {
    return eng::createInitializedWith<LabelHeader>(
        [&](LabelHeader& label) { return label.initWithHeaderFont(text, size, flag); });
}

bool LabelHeader::initWithHeaderFont(const std::string& text, float size, bool flag) {
    if (!init()) return false;
    // The condensed header face has no Cyrillic or CJK glyphs; those languages get the system font.
    const std::string lang = currentLanguage();
    if ((lang == "ru" || lang == "zh") && !flag && fontSource == "assets/fonts/norwester.otf") {
        setSystemFontName("Helvetica");
        setSystemFontSize(size);
    } else {
        setTTFConfig(eng::TTFConfig(fontSource, size));
    }
    setDimensions(0, 0);
    setString(text);
    setColor(ThemeColor("main"));
    return true;
}
