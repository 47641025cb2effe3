// Image files, as the texture loader decodes them.
#include "FuzzSupport.h"
#include "platform/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodedImage image;
    if (DecodeImageFile(WriteFuzzFile("image", data, size), image) &&
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4)
        FuzzFail("the decoded pixels do not match the image's size");
    return 0;
}
