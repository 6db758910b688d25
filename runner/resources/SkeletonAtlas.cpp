// The atlas text: pages and the named regions on them, one "key: value" line
// each. A "page:" line opens a page (its image's file name), "size:" gives its
// pixel size when the image does not; a "region:" line opens a region of the
// last page, placed by "xy:" and sized by "wh:", optionally "rotate: true".
// Blank lines and lines starting with '#' are skipped.
#include <charconv>
#include <cstring>
#include <string_view>

#include "resources/SkeletonData.h"
#include "resources/internal/SkeletonFiles.h"

namespace {

// Returns a view into the same characters, so nothing is copied. Carriage returns are stripped
// too, which lets lines ending in CR LF read like plain ones; a text of blanks gives an empty
// view.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The whole trimmed text must be one decimal integer: "-3" reads, while "", "12px" and a value
// beyond 32 bits fail. Negative values pass, so callers that cannot take them check for
// themselves.
bool ReadInt(std::string_view text, int32_t& out) {
    text = Trim(text);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// "a, b" into two integers.
bool ReadPair(std::string_view text, int32_t& a, int32_t& b) {
    // Splits at the first comma, so "1, 2, 3" fails on its second half. When only the second
    // number is bad, a has already been written.
    const size_t comma = text.find(',');
    return comma != std::string_view::npos && ReadInt(text.substr(0, comma), a) && ReadInt(text.substr(comma + 1), b);
}

// 64 of 256 gives 0.25. A page size of zero gives 0 instead of a division by zero.
float Ratio(int32_t part, int32_t whole) { return whole > 0 ? static_cast<float>(part) / static_cast<float>(whole) : 0.0f; }

// Indexes pages by region.page without a check; this holds because AtlasReader sets it from the
// page that is open when the region starts.
void PlaceTextureCoordinates(SkeletonAtlas& atlas) {
    for (SkeletonAtlasRegion& region : atlas.regions) {
        const SkeletonAtlasPage& page = atlas.pages[static_cast<size_t>(region.page)];
        // A rotated region covers height x width pixels on its page.
        const int32_t w = region.rotated ? region.height : region.width;
        // A region 30 wide and 10 high spans 10 across and 30 down on the page when rotated.
        const int32_t h = region.rotated ? region.width : region.height;
        region.u = Ratio(region.x, page.width) * page.uScale;
        region.v = Ratio(region.y, page.height) * page.vScale;
        region.u2 = Ratio(region.x + w, page.width) * page.uScale;
        region.v2 = Ratio(region.y + h, page.height) * page.vScale;
    }
}

// Keeps no marker for the open page or region: the last element of each list is the open one, so
// the order of lines matters.
struct AtlasReader {
    SkeletonAtlas& atlas;
    std::string& error;
    int32_t line = 0;

    bool Fail(const char* what, std::string_view detail = {}) {
        error = "atlas line " + std::to_string(line) + ": " + what;
        if (!detail.empty()) error.append(": ").append(detail);
        return false;
    }

    bool Apply(std::string_view key, std::string_view value) {
        if (key == "page") {
            if (value.empty()) return Fail("page without a name");
            atlas.pages.push_back(SkeletonAtlasPage{std::string(value)});
            return true;
        }
        if (atlas.pages.empty()) return Fail("entry before the first page", key);
        if (key == "size") {
            SkeletonAtlasPage& page = atlas.pages.back();
            if (!ReadPair(value, page.width, page.height) || page.width < 0 || page.height < 0) {
                return Fail("bad size", value);
            }
            return true;
        }
        if (key == "region") {
            if (value.empty()) return Fail("region without a name");
            SkeletonAtlasRegion region;
            region.name = std::string(value);
            region.page = static_cast<int32_t>(atlas.pages.size()) - 1;
            atlas.regions.push_back(std::move(region));
            return true;
        }
        // Opening a page closes the region before it: with the last region on page 0 and page 1
        // just opened, 0 differs from 1, and "xy" is refused until page 1 has a region of its own.
        if (atlas.regions.empty() || atlas.regions.back().page != static_cast<int32_t>(atlas.pages.size()) - 1) {
            return Fail("region entry outside a region", key);
        }
        SkeletonAtlasRegion& region = atlas.regions.back();
        if (key == "xy") return ReadPair(value, region.x, region.y) || Fail("bad xy", value);
        if (key == "wh") {
            if (!ReadPair(value, region.width, region.height) || region.width < 0 || region.height < 0) {
                return Fail("bad wh", value);
            }
            return true;
        }
        if (key == "rotate") {
            if (value != "true" && value != "false") return Fail("bad rotate", value);
            region.rotated = value == "true";
            return true;
        }
        return Fail("unknown key", key);
    }

    bool ReadLine(std::string_view text) {
        ++line;
        text = Trim(text);
        if (text.empty() || text.front() == '#') return true;
        // Only the first colon splits, so a name may hold more of them: "region: a:b" names the
        // region a:b.
        const size_t colon = text.find(':');
        if (colon == std::string_view::npos) return Fail("no ':'");
        return Apply(Trim(text.substr(0, colon)), Trim(text.substr(colon + 1)));
    }
};

}  // namespace

// Reading does not refuse a repeated name; the first region in file order wins. The pointer leads
// into regions and is good while that list is unchanged.
const SkeletonAtlasRegion* SkeletonAtlas::FindRegion(const std::string& name) const {
    for (const SkeletonAtlasRegion& region : regions) {
        if (region.name == name) return &region;
    }
    return nullptr;
}

std::unique_ptr<SkeletonAtlas> SkeletonAtlas_Read(const char* text, size_t length, const std::string& directory,
                                                  std::string& error) {
    auto atlas = std::make_unique<SkeletonAtlas>();
    AtlasReader reader{*atlas, error};
    std::string_view rest(text, length);
    if (rest.find('\0') != std::string_view::npos) {
        error = "atlas text holds a zero byte";
        return nullptr;
    }
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        // On a last line without a newline, end is npos and substr takes all that is left.
        if (!reader.ReadLine(rest.substr(0, end))) return nullptr;
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    if (atlas->pages.empty()) {
        error = "atlas has no page";
        return nullptr;
    }
    // Texture coordinates are divided by the page size and multiplied by the page's scales, so
    // each page is finished before any region is placed.
    for (SkeletonAtlasPage& page : atlas->pages) Skeleton_MakePageTexture(page, directory);
    PlaceTextureCoordinates(*atlas);
    return atlas;
}
