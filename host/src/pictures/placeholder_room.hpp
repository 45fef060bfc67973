#pragma once
// The generated stand-in room for a scene without a panorama, drawn with cairo and pango as the
// editor's canvas draws it: walls, ceiling and floor in the palette of the scene's category (the
// table in model/placeholderPalette.json, built in), the scene's name and the preview line.
#include <string>

#include "pictures/picture_work.hpp"

namespace orbisk {

inline constexpr int kPlaceholderWidth = 2048;
inline constexpr int kPlaceholderHeight = 1024;
inline constexpr int kPlaceholderQuality = 85;

RgbPicture drawPlaceholderRoom(const std::string& name, const std::string& category);

}  // namespace orbisk
