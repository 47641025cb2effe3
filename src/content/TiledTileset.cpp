/*
 * Turns a tileset description, JSON or XML, into a texture file name plus grid numbers, and turns
 * a tile index into a rectangle on that texture. Both readers take the image first and give up
 * without one, then fill the same fields through one shared key table; a bad number costs only
 * that number, not the tileset. The XML path first flattens the text into a list of tags with
 * depths, and the reader then picks elements by name and depth. The rectangle lookup runs later,
 * once the texture is known, and falls back on the texture's own numbers for sizes the description
 * left at zero.
 */
#include "content/TiledTileset.h"
#include "render/Texture.h"
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
// Limits past any real tileset; larger values are refused before they reach arithmetic.
constexpr int32_t MaxPixels = 1 << 20;

// The integer keys of a tileset, by their name in both file forms.
struct GridKey {
    const char* json;
    const char* xml;
    // A pointer to member lets both readers fill any field in one loop, so a new integer key needs
    // only a new table row.
    int32_t TiledTileset::*field;
};
constexpr GridKey GridKeys[] = {
    {"columns", "columns", &TiledTileset::columns},       {"tilecount", "tilecount", &TiledTileset::tileCount},
    {"tilewidth", "tilewidth", &TiledTileset::tileWidth}, {"tileheight", "tileheight", &TiledTileset::tileHeight},
    {"margin", "margin", &TiledTileset::margin},          {"spacing", "spacing", &TiledTileset::spacing},
    {"imagewidth", "width", &TiledTileset::imageWidth},   {"imageheight", "height", &TiledTileset::imageHeight},
};

// Takes 64 bits so that a parsed XML number is checked before it is narrowed to int32_t. The bound
// also keeps sums such as tileWidth + spacing within int32_t.
bool InRange(int64_t v) { return v >= 0 && v <= MaxPixels; }

const char* const CollectionProblem = "is a collection of images (one per tile), which is not supported";

// "&amp;" and the other entities of XML; unknown ones stay as written.
std::string DecodeEntities(const std::string& raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        size_t end = raw[i] == '&' ? raw.find(';', i) : std::string::npos;
        // With no semicolon within 10 characters the "&" is taken as plain text, so a stray one
        // doesn't swallow what follows.
        if (end == std::string::npos || end - i > 10) {
            out += raw[i];
            continue;
        }
        std::string name = raw.substr(i + 1, end - i - 1);
        static const std::pair<const char*, char> named[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool done = false;
        for (const auto& [text, c] : named)
            if (name == text) {
                out += c;
                done = true;
            }
        if (!done && name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x';
            char* stop = nullptr;
            // For "&#x41;" the name is "#x41": parsing starts after "#x" in base 16 and gives 65,
            // "A". "&#65;" skips only the "#" and gives the same in base 10.
            long code = std::strtol(name.c_str() + (hex ? 2 : 1), &stop, hex ? 16 : 10);
            if (stop && *stop == '\0' && code > 0 && code < 0x80) { // file names in tilesets are ASCII
                out += static_cast<char>(code);
                done = true;
            }
        }
        // Only the "&" is copied here; the loop then copies the rest of the unknown entity
        // character by character.
        if (!done) {
            out += raw[i];
            continue;
        }
        // Moves to the semicolon, which the loop's increment then passes. Decoded text is not
        // scanned again, so "&amp;lt;" gives "&lt;" and not "<".
        i = end;
    }
    return out;
}

// Bytes from 0x80 up are accepted so that UTF-8 names pass whole. The cast is needed because
// std::isalnum is undefined for negative char values.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}
} // namespace

// Keeps what follows the last "/", so "../art/tiles.png" gives "tiles.png"; a path without one
// comes back unchanged.
std::string ImageFileName(const std::string& path) {
    size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

int32_t TiledTileset::Tiles(const Texture& texture) const { return tileCount > 0 ? tileCount : texture.frameCount; }

// Returns false and leaves `rect` untouched when `t` is outside the tileset. Otherwise `rect` is
// left, top, right, bottom in frame units, not pixels or 0..1 coordinates.
bool TiledTileset::TileRect(int64_t t, const Texture& texture, Vec4& rect) const {
    if (t < 0 || t >= Tiles(texture))
        return false;
    // The declared image size wins over the texture's, because margin, spacing and tile size are
    // pixels of that image; a texture stored at another size still maps correctly.
    double imageW = imageWidth > 0 ? imageWidth : texture.width;
    double imageH = imageHeight > 0 ? imageHeight : texture.height;
    if (columns > 0 && tileWidth > 0 && tileHeight > 0 && imageW > 0 && imageH > 0) {
        // Pixels in the image, then frame units of the texture list's grid, which
        // the sprite's frame 0 scales back into the texture.
        double left = margin + static_cast<double>(t % columns) * (tileWidth + spacing);
        // The integer division yields the row before the cast. With margin 1, spacing 2, 32-pixel
        // tiles and 8 columns, tile 10 is column 2, row 1: left 1 + 2 * 34 = 69, top 1 + 34 = 35.
        double top = margin + static_cast<double>(t / columns) * (tileHeight + spacing);
        // On a 256-pixel-wide image with 8 texture columns, sx is 8 / 256, so a left edge at pixel
        // 64 becomes 2 frame units.
        double sx = texture.columns / imageW, sy = texture.rows / imageH;
        rect = {static_cast<float>(left * sx), static_cast<float>(top * sy),
                static_cast<float>((left + tileWidth) * sx), static_cast<float>((top + tileHeight) * sy)};
        return true;
    }
    // Nothing but the texture list's grid: one tile per frame.
    int32_t grid = texture.columns > 0 ? texture.columns : 1;
    float uL = static_cast<float>(t % grid), vT = static_cast<float>(t / grid);
    rect = {uL, vT, uL + 1, vT + 1};
    return true;
}

// Returns false only when there is no image name. A missing or refused number leaves its field as
// the caller passed it, so the tileset should come in freshly initialised.
bool ReadTilesetJson(JsonFieldReader& r, TiledTileset& tileset) {
    std::string image;
    if (!r.String("image", image)) {
        // Per-tile images leave no image at the top level, so "tiles" tells a collection from a
        // plain omission. The plain message is held back if the reader has already counted a
        // problem.
        if (r.Has("tiles"))
            r.Report("image", CollectionProblem);
        else if (r.problems == 0)
            r.Report("image", "missing; the tileset has no image");
        return false;
    }
    tileset.textureName = ImageFileName(image);
    for (const GridKey& key : GridKeys) {
        int32_t v = 0;
        if (!r.Int(key.json, v))
            continue;
        if (!InRange(v)) {
            r.Report(key.json, "out of range, using 0");
            continue;
        }
        tileset.*key.field = v;
    }
    return true;
}

// The returned pointer aims into this tag's own storage and lasts only as long as the tag stays
// put; null means the attribute is absent, which differs from an empty value.
const std::string* XmlTag::Find(const char* attribute) const {
    for (const auto& [name, value] : attributes)
        if (name == attribute)
            return &value;
    return nullptr;
}

// Fills `tags` in document order, with depth 0 for the root. On failure `problem` says why and
// `tags` may hold the part already read; on success it has at least one tag.
bool ScanXmlTags(const std::string& text, std::vector<XmlTag>& tags, std::string& problem) {
    tags.clear();
    int depth = 0;
    size_t i = 0;
    // Markup that is skipped whole: its opening and where it ends.
    static const std::pair<const char*, const char*> skipped[] = {
        {"<?", "?>"}, {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<!", ">"}};
    while ((i = text.find('<', i)) != std::string::npos) {
        bool skip = false;
        // The order of the table matters: "<!" also matches the start of a comment or CDATA
        // section and would end it at the first ">", so it must be tried last.
        for (const auto& [open, close] : skipped)
            if (text.compare(i, std::strlen(open), open) == 0) {
                size_t end = text.find(close, i + std::strlen(open));
                if (end == std::string::npos) {
                    problem = std::string("unterminated \"") + open + "\"";
                    return false;
                }
                i = end + std::strlen(close);
                skip = true;
                break;
            }
        if (skip)
            continue;
        if (text.compare(i, 2, "</") == 0) {
            size_t end = text.find('>', i);
            if (end == std::string::npos) {
                problem = "unterminated end tag";
                return false;
            }
            // Depth is kept by counting alone; tag names are not compared.
            if (--depth < 0) {
                problem = "an end tag without its start tag";
                return false;
            }
            i = end + 1;
            continue;
        }
        XmlTag tag;
        tag.depth = depth;
        size_t p = i + 1;
        while (p < text.size() && IsNameChar(text[p]))
            tag.name += text[p++];
        if (tag.name.empty()) {
            problem = "a \"<\" that starts no tag at byte " + std::to_string(i);
            return false;
        }
        bool closed = false;
        while (true) {
            while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
                ++p;
            if (p >= text.size()) {
                problem = "unterminated tag <" + tag.name + ">";
                return false;
            }
            if (text[p] == '>' || text.compare(p, 2, "/>") == 0) {
                closed = text[p] == '/';
                p += closed ? 2 : 1;
                break;
            }
            std::string name;
            while (p < text.size() && IsNameChar(text[p]))
                name += text[p++];
            while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
                ++p;
            // An empty name must stop the scan here, since a character that can't start a name
            // would otherwise never be passed.
            if (name.empty() || p + 1 >= text.size() || text[p] != '=') {
                problem = "a malformed attribute in <" + tag.name + ">";
                return false;
            }
            ++p;
            while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
                ++p;
            char quote = p < text.size() ? text[p] : '\0';
            // Searching for the same quote that opened the value lets it contain the other quote,
            // or a ">".
            size_t end = (quote == '"' || quote == '\'') ? text.find(quote, p + 1) : std::string::npos;
            if (end == std::string::npos) {
                problem = "attribute \"" + name + "\" of <" + tag.name + "> has no quoted value";
                return false;
            }
            tag.attributes.emplace_back(name, DecodeEntities(text.substr(p + 1, end - p - 1)));
            p = end + 1;
        }
        // In <tileset><tile><image/></tile></tileset> the depths are 0, 1 and 2; a self-closing
        // tag has no end tag to lower the count again.
        if (!closed)
            ++depth;
        tags.push_back(std::move(tag));
        i = p;
    }
    if (tags.empty()) {
        problem = "no element";
        return false;
    }
    return true;
}

bool ReadTilesetXml(const std::string& text, const std::string& file, TiledTileset& tileset) {
    std::vector<XmlTag> tags;
    std::string problem;
    if (!ScanXmlTags(text, tags, problem)) {
        ReportContent(file, "not valid XML (" + problem + "), tileset skipped");
        return false;
    }
    const XmlTag& root = tags.front();
    if (root.name != "tileset") {
        ReportContent(file, "the root element is <" + root.name + ">, not <tileset>; tileset skipped");
        return false;
    }
    const XmlTag* image = nullptr;
    bool tileImages = false;
    for (const XmlTag& tag : tags) {
        // Depth 1 is a direct child of the root, and the first such image wins.
        if (tag.name == "image" && tag.depth == 1 && !image)
            image = &tag;
        if (tag.name == "image" && tag.depth == 2)
            tileImages = true; // <tile><image .../></tile>
    }
    const std::string* source = image ? image->Find("source") : nullptr;
    if (!source) {
        ReportContent(file, std::string("tileset ") + (tileImages ? CollectionProblem : "has no image") +
                                "; tileset skipped");
        return false;
    }
    tileset.textureName = ImageFileName(*source);
    for (const GridKey& key : GridKeys) {
        // In XML the image size sits on the image element as "width" and "height", while the other
        // keys sit on the root.
        bool onImage = key.field == &TiledTileset::imageWidth || key.field == &TiledTileset::imageHeight;
        const std::string* value = (onImage ? *image : root).Find(key.xml);
        if (!value)
            continue;
        // strtoll sets errno on overflow but never clears it, so an old error would otherwise
        // condemn a good number.
        errno = 0;
        char* stop = nullptr;
        long long v = std::strtoll(value->c_str(), &stop, 10);
        // The empty value needs its own test, because strtoll stops at its terminator just as
        // after a full parse. "32px" is refused since parsing stops at the "p".
        if (value->empty() || *stop != '\0' || errno != 0 || !InRange(v)) {
            ReportContent(file, std::string("tileset attribute \"") + key.xml + "\" is \"" + *value +
                                    "\", not a size; using 0");
            continue;
        }
        tileset.*key.field = static_cast<int32_t>(v);
    }
    return true;
}
