#pragma once
// Panorama pictures made on the host: JPEG decoding (scaled down in the DCT domain when a smaller
// picture is all that is needed), exact area-average resampling, and JPEG encoding, with the sizes,
// crops and qualities the editor's canvas path uses for the full, light and preview versions and
// the 320 x 180 scene thumbnails.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orbisk {

inline constexpr int kFullMaxWidth = 6144;
inline constexpr std::uint64_t kFullMaxBytes = 3'000'000;
inline constexpr int kLightWidth = 4096;
inline constexpr int kPreviewWidth = 1024;
inline constexpr int kPreviewFromWidth = 1536;
inline constexpr int kThumbnailWidth = 320;
inline constexpr int kThumbnailHeight = 180;
inline constexpr int kFullQuality = 85;
inline constexpr int kLightQuality = 80;
inline constexpr int kPreviewQuality = 60;
inline constexpr int kThumbnailQuality = 72;

// An RGB picture, 3 bytes a pixel, row by row.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Widths of the versions to make; nullopt: none (for `full`: the original stays).
struct VariantPlan {
    std::optional<int> full;
    std::optional<int> light;
    std::optional<int> preview;
};

VariantPlan variantPlan(int width, std::uint64_t byteSize);
int proportionalHeight(int width, int height, int targetWidth);

struct PictureRect {
    double x = 0, y = 0, width = 0, height = 0;
};
struct CropPiece {
    PictureRect source;
    PictureRect target;
};
// The 100-degree thumbnail crop facing yaw/pitch (degrees), placed a panorama width to either side
// and clipped to the picture, so a crop across the seam joins the right edge to the left one.
std::vector<CropPiece> thumbnailCrop(int width, int height, double yaw, double pitch);

struct JpegHeader {
    int width = 0;
    int height = 0;
};
bool looksLikeJpeg(const std::string& bytes);
// Throws std::runtime_error("Could not decode image: <reason>") for bytes that are not a whole JPEG.
JpegHeader readJpegHeader(const std::string& bytes);
// Decodes with the smallest DCT scale (n/8) whose output is at least `minWidth` wide (0: full size).
RgbPicture decodeJpeg(const std::string& bytes, int minWidth = 0);
std::string encodeJpeg(const RgbPicture& picture, int quality);

// Draws `from` of the picture into `to` of the target (fractional; clipped to the target), each target
// pixel the exact area-weighted mean of the source pixels it covers.
void drawScaled(const RgbPicture& picture, const PictureRect& from, RgbPicture& target, const PictureRect& to);
RgbPicture resized(const RgbPicture& picture, int width, int height);
RgbPicture panoramaThumbnail(const RgbPicture& picture, double yaw, double pitch);

}  // namespace orbisk
