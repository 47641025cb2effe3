#pragma once
// Texture atlas description: pages and named regions, read from the Spine
// editor's text format. Both dialects are read by one key-driven parser
// (3.8: xy/size/orig/offset/index, 4.x: bounds/offsets/rotate with degrees).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skel {

struct AtlasPage {
    std::string name;   // image file, relative to the atlas file
    int width = 0;      // page size in pixels, 0 when the file gives none
    int height = 0;
    bool pma = false;   // premultiplied alpha
};

struct AtlasRegion {
    std::string name;
    int page = 0;              // index into Atlas::pages
    int pageWidth = 0, pageHeight = 0; // copied from the page, for mesh UVs
    int x = 0, y = 0;          // top-left of the packed rectangle on the page, y down
    int width = 0, height = 0; // packed size in unrotated orientation
    int offsetX = 0, offsetY = 0;               // whitespace stripped at left and bottom
    int originalWidth = 0, originalHeight = 0;  // size before stripping
    int degrees = 0;           // rotation on the page, counter-clockwise
    int index = -1;            // frame number in a sequence
    float u = 0, v = 0, u2 = 0, v2 = 0; // page-rectangle corners in texture space
};

class Atlas {
public:
    // Reads an atlas file; on failure returns null and sets error.
    static std::unique_ptr<Atlas> Load(const std::string& path, std::string& error);
    // Parses atlas text; name is used in error text only.
    static std::unique_ptr<Atlas> Parse(std::string_view text, const std::string& name, std::string& error);

    const AtlasRegion* findRegion(std::string_view name) const;

    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;
};

// Reads a whole file; false when it cannot be opened or is absurdly large.
bool ReadFileText(const std::string& path, std::string& out);

} // namespace skel
