/*
 * Holds the context flag and a counter that each attach raises by one and detach leaves alone.
 */
#include "engine/render/GLSupport.h"

namespace eng::gl {

namespace {
bool s_ready = false;
unsigned s_generation = 0;
} // namespace

bool isReady() {
    return s_ready;
}
unsigned generation() {
    return s_generation;
}
void attach() {
    s_ready = true;
    ++s_generation;
}
void detach() {
    s_ready = false;
}

} // namespace eng::gl
