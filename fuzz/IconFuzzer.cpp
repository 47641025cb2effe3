// The window icon (.ico with PNG or BMP images).
#include "FuzzSupport.h"
#include "platform/IconFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IconImage icon;
    if (LoadIconFile(WriteFuzzFile("icon.ico", data, size), icon) &&
        icon.rgba.size() != static_cast<size_t>(icon.width) * icon.height * 4)
        FuzzFail("the icon's pixels do not match its size");
    return 0;
}
