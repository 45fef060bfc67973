/*
 * Decodes and encodes JPEG through libjpeg and resamples RGB pictures, with the sizing rules and
 * thumbnail geometry for panoramas. The runDecode and runEncode functions stay C-like because
 * libjpeg errors leave them by longjmp; the public functions around them take over the C buffers
 * and turn a false result into an exception. Scaling goes through drawScaled, which takes
 * per-column and per-row weights from tapsFor and averages the covered source pixels. resized uses
 * it for a whole picture, panoramaThumbnail once for each piece from thumbnailCrop.
 */
#include "pictures/picture_work.hpp"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>

namespace orbisk {

// A full version is planned for a picture too wide or too heavy, so a heavy but narrow one is
// encoded again at its own width. The smaller versions are judged by the full version's width when
// there is one, otherwise by the source's.
VariantPlan variantPlan(int width, std::uint64_t byteSize) {
    VariantPlan plan;
    if (width > kFullMaxWidth || byteSize > kFullMaxBytes) plan.full = std::min(width, kFullMaxWidth);
    const int reference = plan.full.value_or(width);
    if (reference > kLightWidth) plan.light = kLightWidth;
    if (reference > kPreviewFromWidth) plan.preview = kPreviewWidth;
    return plan;
}

// Needs a width above 0. A 1000 by 333 picture at width 500 gives 166.5, so 167 rows; very flat
// pictures still get one row.
int proportionalHeight(int width, int height, int targetWidth) {
    // Rounded as the page rounds (half away from zero for these positive values).
    return std::max(1, static_cast<int>(std::floor(static_cast<double>(height) * targetWidth / width + 0.5)));
}

// Cuts a view 100 degrees wide out of a panorama that wraps at its sides, as source and target
// rectangles. At width 3600 and yaw 90 the 1000-wide view starts at -500: shift 0 gives columns 0
// to 500 for the right half of the thumbnail, shift 3600 gives 3100 to 3600 for the left half.
std::vector<CropPiece> thumbnailCrop(int width, int height, double yaw, double pitch) {
    const double a = width * 100.0 / 360.0;
    const double b = a * kThumbnailHeight / kThumbnailWidth;
    // Pitch 90 puts the centre on row 0 and -90 on the bottom edge; the clamp below then slides
    // the view back inside the picture.
    const double centreRow = height / 2.0 - pitch / 180.0 * height;
    const double top = std::min(std::max(centreRow - b / 2, 0.0), std::max(0.0, height - b));
    // Yaw 90 is the left edge. Subtracting the floor brings any yaw into one turn, so -90 gives
    // -0.5 and then 0.5, the middle.
    const double turn = (yaw - 90) / 360;
    const double left = (turn - std::floor(turn)) * width - a / 2;
    const double scale = kThumbnailWidth / a;
    std::vector<CropPiece> pieces;
    for (const double shift : {-static_cast<double>(width), 0.0, static_cast<double>(width)}) {
        const double start = std::max(left + shift, 0.0);
        const double end = std::min(left + shift + a, static_cast<double>(width));
        if (end <= start) continue;
        pieces.push_back({{start, top, end - start, b}, {(start - left - shift) * scale, 0, (end - start) * scale, kThumbnailHeight}});
    }
    return pieces;
}

namespace {

// libjpeg reports errors by calling error_exit, which must not return; the decode and encode below
// jump back to their setjmp with the message kept here. No C++ object with a destructor lives
// between a setjmp and its jump.
struct ErrorManager {
    // Has to stay the first member: errorExit casts libjpeg's pointer to it back to the whole
    // ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// A warning while reading (data missing or damaged) fails the picture instead of giving grey rows.
void emitMessage(j_common_ptr info, int level) {
    if (level < 0) errorExit(info);
}

ErrorManager* setUpErrors(ErrorManager& manager) {
    jpeg_std_error(&manager.pub);
    // Set after jpeg_std_error, which fills in the handlers and would overwrite these two.
    manager.pub.error_exit = errorExit;
    manager.pub.emit_message = emitMessage;
    manager.message[0] = '\0';
    return &manager;
}

struct DecodeJob {
    const unsigned char* data = nullptr;
    unsigned long size = 0;
    int minWidth = 0;
    bool headerOnly = false;
    int width = 0, height = 0;
    // Kept in the job, not in a local of runDecode, whose changed locals have no reliable value
    // after a longjmp. After success the caller frees it.
    unsigned char* pixels = nullptr;  // malloc'd, width * height * 3
    ErrorManager errors;
};

// Returns false with the reason in job.errors and no pixels held; a header-only job stops before
// any pixel memory is needed.
bool runDecode(DecodeJob& job) {
    jpeg_decompress_struct info;
    info.err = &setUpErrors(job.errors)->pub;
    if (setjmp(job.errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(job.pixels);
        job.pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, job.data, job.size);
    jpeg_read_header(&info, TRUE);
    if (job.headerOnly) {
        job.width = static_cast<int>(info.image_width);
        job.height = static_cast<int>(info.image_height);
        jpeg_destroy_decompress(&info);
        return true;
    }
    info.out_color_space = JCS_RGB;
    info.scale_denom = 8;
    info.scale_num = 8;
    if (job.minWidth > 0) {
        for (unsigned n = 1; n <= 8; ++n) {
            // Picks the smallest eighth that reaches minWidth, rounding up as libjpeg does: 8000
            // wide with minWidth 2880 gives 1000, 2000, then 3000, so 3/8. If none reaches it, 8/8
            // stays.
            if ((info.image_width * n + 7) / 8 >= static_cast<unsigned>(job.minWidth)) {
                info.scale_num = n;
                break;
            }
        }
    }
    info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&info);
    job.width = static_cast<int>(info.output_width);
    job.height = static_cast<int>(info.output_height);
    const std::size_t stride = static_cast<std::size_t>(job.width) * 3;
    job.pixels = static_cast<unsigned char*>(std::malloc(stride * job.height));
    if (!job.pixels) {
        std::snprintf(job.errors.message, sizeof job.errors.message, "out of memory");
        jpeg_destroy_decompress(&info);
        return false;
    }
    // jpeg_read_scanlines may deliver fewer rows than asked; it advances output_scanline by the
    // real number, so the row pointers are worked out anew each round.
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[4];
        int count = 0;
        for (; count < 4 && info.output_scanline + count < info.output_height; ++count) {
            rows[count] = job.pixels + stride * (info.output_scanline + count);
        }
        jpeg_read_scanlines(&info, rows, count);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

struct EncodeJob {
    const RgbPicture* picture = nullptr;
    int quality = 85;
    unsigned char* out = nullptr;  // libjpeg's buffer, freed with free()
    unsigned long outSize = 0;
    ErrorManager errors;
};

// job.out is left to encodeJpeg on success and failure alike, so the error branch frees only
// libjpeg's own state.
bool runEncode(EncodeJob& job) {
    jpeg_compress_struct info;
    info.err = &setUpErrors(job.errors)->pub;
    if (setjmp(job.errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &job.out, &job.outSize);
    info.image_width = static_cast<JDIMENSION>(job.picture->width);
    info.image_height = static_cast<JDIMENSION>(job.picture->height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Defaults depend on in_color_space and reset the quality, so this call stays between the two.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, job.quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(job.picture->width) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(job.picture->rgb.data() + stride * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

[[noreturn]] void failDecode(const char* reason) {
    throw std::runtime_error(std::string("Could not decode image: ") + (reason && *reason ? reason : "not a JPEG picture"));
}

// For each target column (or row) in [first, last): the source pixels it covers and their weights.
struct Taps {
    // The weights of all targets lie in one array: target i, counted from first, uses count[i]
    // values from offset[i], for source pixels from start[i] on.
    std::vector<int> start;
    std::vector<int> count;
    std::vector<std::size_t> offset;
    std::vector<float> weight;
};

// Weights each source pixel by how much of it the target pixel covers. Shrinking 3 pixels to 2 has
// step 1.5: target 0 covers 0 to 1.5, so pixels 0 and 1 weigh 1 and 0.5, then 2/3 and 1/3.
Taps tapsFor(int first, int last, double fromStart, double fromLength, double toStart, double toLength, int sourceSize) {
    Taps taps;
    const double step = fromLength / toLength;
    for (int i = first; i < last; ++i) {
        double u0 = fromStart + (i - toStart) * step;
        double u1 = u0 + step;
        u0 = std::clamp(u0, 0.0, static_cast<double>(sourceSize));
        u1 = std::clamp(u1, 0.0, static_cast<double>(sourceSize));
        // An interval at or beyond the right end clamps to sourceSize; this keeps the index valid,
        // so the last pixel is repeated there.
        int a = std::min(sourceSize - 1, static_cast<int>(std::floor(u0)));
        int b = std::max(a + 1, static_cast<int>(std::ceil(u1)));
        b = std::min(b, sourceSize);
        taps.start.push_back(a);
        taps.count.push_back(b - a);
        taps.offset.push_back(taps.weight.size());
        double total = 0;
        const std::size_t here = taps.weight.size();
        for (int p = a; p < b; ++p) {
            double w = std::min<double>(p + 1, u1) - std::max<double>(p, u0);
            if (w <= 0) w = 0;
            taps.weight.push_back(static_cast<float>(w));
            total += w;
        }
        if (total <= 0) {  // an interval thinner than a pixel's edge: take the pixel itself
            taps.weight[here] = 1;
            total = 1;
        }
        // Dividing by the total makes the weights add up to 1, so intervals cut off at an edge do
        // not come out darker.
        for (std::size_t k = here; k < taps.weight.size(); ++k) taps.weight[k] = static_cast<float>(taps.weight[k] / total);
    }
    return taps;
}

}  // namespace

bool looksLikeJpeg(const std::string& bytes) {
    return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xff && static_cast<unsigned char>(bytes[1]) == 0xd8 &&
           static_cast<unsigned char>(bytes[2]) == 0xff;
}

JpegHeader readJpegHeader(const std::string& bytes) {
    if (!looksLikeJpeg(bytes)) failDecode(nullptr);
    DecodeJob job;
    job.data = reinterpret_cast<const unsigned char*>(bytes.data());
    job.size = bytes.size();
    job.headerOnly = true;
    if (!runDecode(job)) failDecode(job.errors.message);
    return {job.width, job.height};
}

RgbPicture decodeJpeg(const std::string& bytes, int minWidth) {
    if (!looksLikeJpeg(bytes)) failDecode(nullptr);
    DecodeJob job;
    job.data = reinterpret_cast<const unsigned char*>(bytes.data());
    job.size = bytes.size();
    job.minWidth = minWidth;
    if (!runDecode(job)) failDecode(job.errors.message);
    RgbPicture picture;
    picture.width = job.width;
    picture.height = job.height;
    const std::size_t size = static_cast<std::size_t>(job.width) * job.height * 3;
    try {
        picture.rgb.assign(job.pixels, job.pixels + size);
    } catch (...) {
        std::free(job.pixels);
        throw;
    }
    std::free(job.pixels);
    return picture;
}

std::string encodeJpeg(const RgbPicture& picture, int quality) {
    EncodeJob job;
    job.picture = &picture;
    job.quality = quality;
    const bool ok = runEncode(job);
    std::string out;
    if (ok) out.assign(reinterpret_cast<const char*>(job.out), job.outSize);
    std::free(job.out);
    if (!ok) throw std::runtime_error(std::string("Could not encode JPEG: ") + job.errors.message);
    return out;
}

// Writes only the target pixels inside the rounded `to` rectangle, clipped to the target, and
// leaves the others as they were. Each row sums weighted source rows as floats and is rounded once
// at the end.
void drawScaled(const RgbPicture& picture, const PictureRect& from, RgbPicture& target, const PictureRect& to) {
    const int x0 = std::max(0, static_cast<int>(std::lround(to.x)));
    const int x1 = std::min(target.width, static_cast<int>(std::lround(to.x + to.width)));
    const int y0 = std::max(0, static_cast<int>(std::lround(to.y)));
    const int y1 = std::min(target.height, static_cast<int>(std::lround(to.y + to.height)));
    if (x1 <= x0 || y1 <= y0 || picture.width <= 0 || picture.height <= 0) return;
    const Taps columns = tapsFor(x0, x1, from.x, from.width, to.x, to.width, picture.width);
    const Taps rows = tapsFor(y0, y1, from.y, from.height, to.y, to.height, picture.height);
    const int span = x1 - x0;
    std::vector<float> sum(static_cast<std::size_t>(span) * 3);
    const std::size_t sourceStride = static_cast<std::size_t>(picture.width) * 3;
    for (int y = y0; y < y1; ++y) {
        const int r = y - y0;
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int k = 0; k < rows.count[r]; ++k) {
            const float wy = rows.weight[rows.offset[r] + k];
            if (wy == 0) continue;
            const std::uint8_t* source = picture.rgb.data() + sourceStride * (rows.start[r] + k);
            for (int c = 0; c < span; ++c) {
                const std::uint8_t* p = source + static_cast<std::size_t>(columns.start[c]) * 3;
                const float* w = columns.weight.data() + columns.offset[c];
                float red = 0, green = 0, blue = 0;
                for (int n = 0; n < columns.count[c]; ++n, p += 3) {
                    red += w[n] * p[0];
                    green += w[n] * p[1];
                    blue += w[n] * p[2];
                }
                sum[c * 3] += wy * red;
                sum[c * 3 + 1] += wy * green;
                sum[c * 3 + 2] += wy * blue;
            }
        }
        std::uint8_t* out = target.rgb.data() + (static_cast<std::size_t>(y) * target.width + x0) * 3;
        for (std::size_t i = 0; i < sum.size(); ++i) out[i] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[i]), 0L, 255L));
    }
}

// An equal size returns a plain copy, skipping the averaging.
RgbPicture resized(const RgbPicture& picture, int width, int height) {
    if (width == picture.width && height == picture.height) return picture;
    RgbPicture out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3, 0)};
    drawScaled(picture, {0, 0, static_cast<double>(picture.width), static_cast<double>(picture.height)}, out,
               {0, 0, static_cast<double>(width), static_cast<double>(height)});
    return out;
}

// A view across the panorama's seam comes as two pieces, drawn side by side into the same picture.
RgbPicture panoramaThumbnail(const RgbPicture& picture, double yaw, double pitch) {
    RgbPicture out{kThumbnailWidth, kThumbnailHeight, std::vector<std::uint8_t>(kThumbnailWidth * kThumbnailHeight * 3, 0)};
    for (const CropPiece& piece : thumbnailCrop(picture.width, picture.height, yaw, pitch)) {
        drawScaled(picture, piece.source, out, piece.target);
    }
    return out;
}

}  // namespace orbisk
