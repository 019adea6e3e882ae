#pragma once
// A few nodes declare a member with an engine node's name on purpose without overriding it (the
// board items' setContentSize(Size) sizes their pictures and leaves the node's own size alone;
// the toolkit's addChild and setGlobalZOrder hand z-orders down). clang warns that such a member
// hides the virtual one; these two lines around the declaration say it is meant.
#if defined(__clang__)
#define LUMORA_HIDES_VIRTUAL_BEGIN                                                                           \
    _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Woverloaded-virtual\"")
#define LUMORA_HIDES_VIRTUAL_END _Pragma("clang diagnostic pop")
#else
#define LUMORA_HIDES_VIRTUAL_BEGIN
#define LUMORA_HIDES_VIRTUAL_END
#endif
