/*
 * Converts a window's size, position and maximised flag to JSON text and back, and keeps that text
 * in window.json in the data folder. Loading reads the whole file and hands it to the parser,
 * which turns down an unusable size, pulls other numbers into range and drops half a position.
 * Saving goes through a neighbouring file and a rename. Loading and saving let no exception out,
 * so a lost or damaged file means no more than starting without remembered geometry.
 */
#include "shell/window_geometry.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/command_table.hpp"
#include "core/user_paths.hpp"

namespace fs = std::filesystem;

namespace orbisk::shell {
namespace {

constexpr int kLargest = 16384;
// Beyond this a number is not a window measure at all, only damage.
constexpr long long kNonsense = 1'000'000;

// A key that is absent, a fraction such as 800.5 and a number past the limit all give the same
// empty result. The range check comes before the cast, so the narrowing to int cannot change the
// value.
std::optional<int> intField(const Json& value, const char* key) {
    auto it = value.find(key);
    if (it == value.end() || !it->is_number_integer()) return std::nullopt;
    const auto number = it->get<long long>();
    if (number < -kNonsense || number > kNonsense) return std::nullopt;
    return static_cast<int>(number);
}

}  // namespace

std::optional<WindowGeometry> parseWindowGeometry(const std::string& text, int minWidth, int minHeight) {
    // The false turns exceptions off: bad JSON comes back as a discarded value.
    const Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    auto width = intField(value, "width");
    auto height = intField(value, "height");
    if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    WindowGeometry geometry;
    // With a minimum of 800, a stored 500 becomes 800 and 20000 becomes 16384. std::clamp needs
    // the minimum to be no larger than kLargest.
    geometry.width = std::clamp(*width, minWidth, kLargest);
    geometry.height = std::clamp(*height, minHeight, kLargest);
    geometry.x = intField(value, "x");
    geometry.y = intField(value, "y");
    if (geometry.x) geometry.x = std::clamp(*geometry.x, -kLargest, kLargest);
    if (geometry.y) geometry.y = std::clamp(*geometry.y, -kLargest, kLargest);
    // A position counts only as a pair; an x without a y would place the window half by memory.
    if (!geometry.x || !geometry.y) geometry.x = geometry.y = std::nullopt;
    auto maximized = value.find("maximized");
    geometry.maximized = maximized != value.end() && maximized->is_boolean() && maximized->get<bool>();
    return geometry;
}

std::string windowGeometryText(const WindowGeometry& geometry) {
    Json value = Json::object();
    value["width"] = geometry.width;
    value["height"] = geometry.height;
    if (geometry.x && geometry.y) {
        value["x"] = *geometry.x;
        value["y"] = *geometry.y;
    }
    value["maximized"] = geometry.maximized;
    return value.dump(2) + "\n";
}

fs::path windowGeometryFile() { return dataDir() / "window.json"; }

std::optional<WindowGeometry> loadWindowGeometry(int minWidth, int minHeight) {
    try {
        std::ifstream in(windowGeometryFile(), std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return parseWindowGeometry(text.str(), minWidth, minHeight);
    } catch (...) {
        return std::nullopt;
    }
}

void saveWindowGeometry(const WindowGeometry& geometry) {
    try {
        const fs::path file = windowGeometryFile();
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        const fs::path part = file.string() + ".part";
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out << windowGeometryText(geometry);
            if (!out.flush()) return;
        }
        // The old file stays whole until this rename, which is reached only after a successful
        // flush and after the stream has closed.
        fs::rename(part, file, ec);
    } catch (...) {
        // The home folder could not be told: nothing is remembered.
    }
}

}  // namespace orbisk::shell
