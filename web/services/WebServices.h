#pragma once
// The browser's implementations of the platform classes the game calls, registered in the
// native-call registry under the names and signatures the game looks up: links open in a new tab;
// the share picture goes to the browser's share sheet where there is one, else it is downloaded.
// There is no game service in the browser: its calls find nothing, and the game does nothing.
#include <string>

namespace web {

void registerWebServices();

} // namespace web
