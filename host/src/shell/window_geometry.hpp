#pragma once
// The main window's size, position and maximised state, kept between runs in a small JSON file.
// Only the reading and writing live here (no GTK), so they are tested without a window.
#include <filesystem>
#include <optional>
#include <string>

namespace orbisk::shell {

struct WindowGeometry {
    int width = 0;
    int height = 0;
    std::optional<int> x;  // unset: the window manager places the window
    std::optional<int> y;
    bool maximized = false;
};

// The remembered geometry, its size kept within [minimum, 16384]; none when the text is missing,
// not JSON, or holds no usable size.
std::optional<WindowGeometry> parseWindowGeometry(const std::string& text, int minWidth, int minHeight);
std::string windowGeometryText(const WindowGeometry& geometry);

std::filesystem::path windowGeometryFile();
std::optional<WindowGeometry> loadWindowGeometry(int minWidth, int minHeight);
// Best effort: a geometry that cannot be written only costs the author a resize next time.
void saveWindowGeometry(const WindowGeometry& geometry);

}  // namespace orbisk::shell
