/*
 * Gives a message its starting title, text and theme colour, and looks up its options with a
 * bounds check.
 */
#include "ui/Message.h"

#include "vnd/ThemeColor.h"

Message::Message() : Message("Title", "") {}

Message::Message(std::string title, std::string text)
    : _title(std::move(title)), _text(std::move(text)), _textColor(ThemeColor("main")) {}

std::pair<std::string, int> Message::getOptionsAtIndex(unsigned i) const {
    // Id 0 differs from kCloseOptionId, so this placeholder never closes a dialog.
    if (i >= _options.size()) return {"NULL", 0};
    return _options[i];
}
