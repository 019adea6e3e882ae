/*
 * Keeps one process-wide set of GL context attributes, copied in and out.
 */
#include "engine/app/GLView.h"

namespace eng {

GLContextAttrs GLView::s_attrs;

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { s_attrs = attrs; }

GLContextAttrs GLView::getGLContextAttrs() { return s_attrs; }

} // namespace eng
