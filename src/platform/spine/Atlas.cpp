/*
 * Reads a texture atlas description from text into pages and the regions cut from them. Load()
 * fetches the file and hands it to Parse(), which walks the lines with a current page and a
 * current region. A line without a colon names a page or a region, depending on whether a page is
 * open, and a line with one sets a field of whichever is current. UVs are computed when a region
 * closes, and all sizes and positions are checked before the atlas is returned.
 */
#include "platform/spine/Atlas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace skel {

namespace {

constexpr long kMaxFileBytes = 64L * 1024 * 1024; // nothing we ship comes near this
constexpr int kMaxPixels = 1 << 24;               // far beyond any texture a GPU takes

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "key: a, b, c" -> key and up to four trimmed values.
struct Entry {
    std::string_view key;
    std::string_view values[4];
    int count = 0;
};

// "size: 64, 32" gives the key size and two values; anything after a fourth value is dropped. The
// views point into the caller's text, so an Entry must not outlive it.
bool splitEntry(std::string_view line, Entry& e) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    e.key = trim(line.substr(0, colon));
    std::string_view rest = line.substr(colon + 1);
    e.count = 0;
    while (e.count < 4) {
        size_t comma = rest.find(',');
        e.values[e.count++] = trim(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return true;
}

// A number from a damaged file can be anything: clamped where sums of two cannot overflow.
int toInt(const Entry& e, int i) {
    if (i >= e.count) return 0;
    // strtol() needs a terminated string, which a view does not promise. Text that is no number
    // reads as 0, like a missing value.
    std::string s(e.values[i]);
    const long v = std::strtol(s.c_str(), nullptr, 10);
    // The limit is wider than that of inRange(), so an oversized number is still recognised and
    // rejected at the end of Parse() instead of being cut to an acceptable one.
    return int(std::clamp(v, -4L * kMaxPixels, 4L * kMaxPixels));
}

bool inRange(int v) { return v >= -kMaxPixels && v <= kMaxPixels; }

void computeUVs(AtlasRegion& r, const AtlasPage& page) {
    r.pageWidth = page.width;
    r.pageHeight = page.height;
    if (page.width <= 0 || page.height <= 0) return; // no size line: UVs stay 0 rather than NaN
    const float w = float(page.width), h = float(page.height);
    // A region stored on its side covers height by width pixels on the page. At x 64 and y 32 on a
    // 256 by 128 page, a 20 by 40 region turned by 90 ends at u2 = 104 / 256 and v2 = 52 / 128.
    const bool sideways = r.degrees == 90 || r.degrees == 270;
    r.u = float(r.x) / w;
    r.v = float(r.y) / h;
    r.u2 = (float(r.x) + float(sideways ? r.height : r.width)) / w;
    r.v2 = (float(r.y) + float(sideways ? r.width : r.height)) / h;
}

} // namespace

bool ReadFileText(const std::string& path, std::string& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // ftell() reports failure as a negative value. An empty file is accepted and gives empty text.
    if (size < 0 || size > kMaxFileBytes) {
        std::fclose(f);
        return false;
    }
    out.resize(size_t(size));
    size_t got = size ? std::fread(out.data(), 1, size_t(size), f) : 0;
    std::fclose(f);
    // A short read leaves a tail of zero bytes, which is cut off here.
    out.resize(got);
    return true;
}

std::unique_ptr<Atlas> Atlas::Load(const std::string& path, std::string& error) {
    std::string text;
    if (!ReadFileText(path, text)) {
        error = "Cannot read atlas file: " + path;
        return nullptr;
    }
    return Parse(text, path, error);
}

std::unique_ptr<Atlas> Atlas::Parse(std::string_view text, const std::string& name, std::string& error) {
    auto atlas = std::make_unique<Atlas>();
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool haveOrig = false;
    size_t pos = 0;

    // Waits until all lines of a region are read, as its size and rotation may come in any order.
    // Without an original size the packed size stands in. It does nothing if no region is open, so
    // it can be called at every boundary.
    auto finishRegion = [&] {
        if (!region) return;
        if (!haveOrig) {
            region->originalWidth = region->width;
            region->originalHeight = region->height;
        }
        computeUVs(*region, atlas->pages[size_t(region->page)]);
        region = nullptr;
    };

    while (pos <= text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        // Takes a CR LF pair as one line end. Read as two, it would produce a blank line and close
        // the page after every line.
        if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;

        if (line.empty()) { // a blank line ends the page
            finishRegion();
            page = nullptr;
            if (end >= text.size()) break;
            continue;
        }
        Entry e;
        const bool isEntry = splitEntry(line, e);
        if (!page) {
            if (isEntry) continue; // header lines before the first page
            atlas->pages.push_back(AtlasPage{std::string(line)});
            // The pointer stays valid because another page is added only after this one has been
            // closed.
            page = &atlas->pages.back();
            continue;
        }
        if (!isEntry) {
            // Must come before the push_back below, which may move the regions and leave the old
            // pointer dangling.
            finishRegion();
            atlas->regions.push_back(AtlasRegion{std::string(line)});
            region = &atlas->regions.back();
            region->page = int(atlas->pages.size() - 1);
            haveOrig = false;
            continue;
        }
        if (!region) {
            // Page fields are read only until the first region opens; from then on a size line
            // belongs to the region.
            if (e.key == "size") {
                page->width = toInt(e, 0);
                page->height = toInt(e, 1);
            } else if (e.key == "pma") {
                page->pma = e.values[0] == "true";
            }
            continue; // format, filter, repeat, scale: hints we do not need
        }
        if (e.key == "xy") {
            region->x = toInt(e, 0);
            region->y = toInt(e, 1);
        } else if (e.key == "size") {
            region->width = toInt(e, 0);
            region->height = toInt(e, 1);
        } else if (e.key == "bounds") {
            region->x = toInt(e, 0);
            region->y = toInt(e, 1);
            region->width = toInt(e, 2);
            region->height = toInt(e, 3);
        } else if (e.key == "offset") {
            region->offsetX = toInt(e, 0);
            region->offsetY = toInt(e, 1);
        } else if (e.key == "orig") {
            region->originalWidth = toInt(e, 0);
            region->originalHeight = toInt(e, 1);
            haveOrig = true;
        } else if (e.key == "offsets") {
            region->offsetX = toInt(e, 0);
            region->offsetY = toInt(e, 1);
            region->originalWidth = toInt(e, 2);
            region->originalHeight = toInt(e, 3);
            haveOrig = true;
        } else if (e.key == "rotate") {
            if (e.values[0] == "true") region->degrees = 90;
            else if (e.values[0] == "false") region->degrees = 0;
            else region->degrees = ((toInt(e, 0) % 360) + 360) % 360;
        } else if (e.key == "index") {
            region->index = toInt(e, 0);
        }
        // split, pad, origin and custom keys are not needed to draw
    }
    // Text that ends without a line break leaves its last region open.
    finishRegion();
    if (atlas->pages.empty()) {
        error = "Atlas has no pages: " + name;
        return nullptr;
    }
    // Negative positions and offsets are allowed within the range, negative sizes are not. One bad
    // region rejects the whole atlas.
    for (AtlasRegion& r : atlas->regions) {
        if (r.width < 0 || r.height < 0 || r.originalWidth < 0 || r.originalHeight < 0) {
            error = "Atlas region has a negative size: " + name + ": " + r.name;
            return nullptr;
        }
        for (int v : {r.x, r.y, r.width, r.height, r.offsetX, r.offsetY, r.originalWidth, r.originalHeight}) {
            if (inRange(v)) continue;
            error = "Atlas region out of range: " + name + ": " + r.name;
            return nullptr;
        }
    }
    return atlas;
}

const AtlasRegion* Atlas::findRegion(std::string_view name) const {
    // Searches in file order, so the first of several regions with the same name wins. The pointer
    // is valid as long as regions is not changed.
    for (const AtlasRegion& r : regions)
        if (r.name == name) return &r;
    return nullptr;
}

} // namespace skel
