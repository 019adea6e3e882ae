/*
 * Holds the context attributes and the maker through which a platform back end supplies its view;
 * with no maker installed, createPlatformView returns nullptr.
 */
#include "engine/core/GLView.h"

namespace eng {

GLContextAttrs GLView::s_attrs;

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) {
    s_attrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs() {
    return s_attrs;
}

GLView::PlatformViewMaker GLView::s_viewMaker;

GLView* GLView::createPlatformView(const std::string& name) {
    return s_viewMaker ? s_viewMaker(name) : nullptr;
}

void GLView::setPlatformViewMaker(PlatformViewMaker maker) {
    s_viewMaker = std::move(maker);
}

} // namespace eng
