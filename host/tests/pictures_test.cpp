// Panorama versions and thumbnails made on the host from real JPEG files in a project folder.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "core/studio_error.hpp"
#include "pictures/picture_commands.hpp"
#include "project_files/file_io.hpp"
#include "pictures/picture_work.hpp"
#include "pictures/placeholder_room.hpp"
#include "temp_home.hpp"

namespace orbisk {
namespace {
namespace fs = std::filesystem;

// A smooth picture whose leftmost tenth is green, rightmost tenth blue and the rest red.
RgbPicture bands(int width, int height) {
    RgbPicture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* q = p.rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            const int shade = 40 + (y * 60) / height;
            if (x < width / 10) q[0] = shade, q[1] = 220, q[2] = shade;
            else if (x >= width - width / 10) q[0] = shade, q[1] = shade, q[2] = 220;
            else q[0] = 220, q[1] = shade, q[2] = shade;
        }
    }
    return p;
}

struct Read {
    int width = 0, height = 0;
    int lumaQuant0 = 0;
};
Read readBack(const std::string& bytes) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    Read r{static_cast<int>(info.image_width), static_cast<int>(info.image_height), info.quant_tbl_ptrs[0]->quantval[1]};
    jpeg_destroy_decompress(&info);
    return r;
}
// What libjpeg's quality scaling gives for the second luminance entry (base 11).
int expectedQuant(int quality) {
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    return std::clamp((11 * scale + 50) / 100, 1, 255);
}

class PanoramaPictures : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        project = home / "Tour";
        fs::create_directories(project / "assets");
        writeFile(project / "tour.json", "{}");
        out = home / "out";
        fs::create_directories(out);
    }
    void addJpeg(const std::string& relative, int width, int height, int quality = 90) {
        writeFile(project / relative, encodeJpeg(bands(width, height), quality));
    }
    Json run(const Json& pictures, unsigned parallel = 0) {
        CommandContext context;
        return makePanoramaPictures({{"projectPath", (project / "tour.json").string()}, {"pictures", pictures}}, context,
                                    {parallel, out.string()});
    }
    fs::path project, out;
};

TEST(PictureRules, VariantWidthsFollowTheSizeAndByteRules) {
    struct Case {
        int width;
        std::uint64_t bytes;
        std::optional<int> full, light, preview;
    } cases[] = {
        {8000, 1'000'000, 6144, 4096, 1024},     // wide: shrunk to 6144, light and preview
        {4000, 2'000'000, {}, {}, 1024},         // stays, only a preview
        {1400, 500'000, {}, {}, {}},             // small: nothing
        {4000, 4'000'000, 4000, {}, 1024},       // heavy: re-encoded at its own width
        {6144, 1'000'000, {}, 4096, 1024},       // exactly the limit stays
        {1537, 100, {}, {}, 1024},
        {1536, 100, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const VariantPlan plan = variantPlan(c.width, c.bytes);
        EXPECT_EQ(plan.full, c.full) << c.width;
        EXPECT_EQ(plan.light, c.light) << c.width;
        EXPECT_EQ(plan.preview, c.preview) << c.width;
    }
    EXPECT_EQ(proportionalHeight(8000, 4000, 6144), 3072);
    EXPECT_EQ(proportionalHeight(3001, 1500, 1024), 512);  // 511.83 rounds up
}

TEST_F(PanoramaPictures, MakesTheVersionsAtTheirSizesAndQualities) {
    addJpeg("assets/wide.jpg", 8000, 4000);
    addJpeg("assets/small.jpg", 2000, 1000);
    const Json answer = run(Json::array({{{"relativePath", "assets/wide.jpg"}}, {{"relativePath", "assets/small.jpg"}}}));
    const Json& wide = answer["pictures"][0];
    ASSERT_FALSE(wide.contains("error")) << wide.dump();
    EXPECT_EQ(wide["width"], 8000);
    struct Expect {
        const char* key;
        int width, height, quality;
    } expects[] = {{"full", 6144, 3072, 85}, {"light", 4096, 2048, 80}, {"preview", 1024, 512, 60}};
    for (const Expect& e : expects) {
        ASSERT_TRUE(wide.contains(e.key)) << e.key;
        const std::string path = wide[e.key]["path"].get<std::string>();
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(answer["outputDir"].get<std::string>()));
        const std::string bytes = readFile(path);
        EXPECT_EQ(wide[e.key]["sizeBytes"], bytes.size());
        const Read r = readBack(bytes);
        EXPECT_EQ(r.width, e.width) << e.key;
        EXPECT_EQ(r.height, e.height) << e.key;
        EXPECT_EQ(r.lumaQuant0, expectedQuant(e.quality)) << e.key;
    }
    const Json& small = answer["pictures"][1];
    EXPECT_FALSE(small.contains("full"));
    EXPECT_FALSE(small.contains("light"));
    EXPECT_EQ(readBack(readFile(small["preview"]["path"].get<std::string>())).width, 1024);
    const std::string thumb = small["thumbnail"].get<std::string>();
    ASSERT_EQ(thumb.rfind("data:image/jpeg;base64,", 0), 0u);
}

TEST_F(PanoramaPictures, ThumbnailCropFacingTheSeamJoinsBothEdges) {
    addJpeg("assets/pano.jpg", 3600, 1800);
    const RgbPicture source = decodeJpeg(readFile(project / "assets/pano.jpg"));
    // Yaw 90 centres the crop on column 0: the right edge (blue) on the left, the left edge (green) on the right.
    const RgbPicture thumb = panoramaThumbnail(source, 90, 0);
    ASSERT_EQ(thumb.width, 320);
    ASSERT_EQ(thumb.height, 180);
    auto at = [&](int x, int y) { return thumb.rgb.data() + (static_cast<std::size_t>(y) * 320 + x) * 3; };
    for (int y : {10, 90, 170}) {
        EXPECT_GT(at(100, y)[2], 180) << y;  // blue, from the right edge
        EXPECT_LT(at(100, y)[1], 120) << y;
        EXPECT_GT(at(220, y)[1], 180) << y;  // green, from the left edge
        EXPECT_LT(at(220, y)[2], 120) << y;
        EXPECT_GT(at(5, y)[0], 180) << y;    // red beyond both edge bands
        EXPECT_GT(at(315, y)[0], 180) << y;
    }
    const auto pieces = thumbnailCrop(3600, 1800, 90, 0);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces[0].target.width + pieces[1].target.width, 320, 1e-9);
    // Facing yaw 270 (the picture's middle), one piece covers it all.
    EXPECT_EQ(thumbnailCrop(3600, 1800, 270, 0).size(), 1u);
}

TEST_F(PanoramaPictures, ParallelRunsGiveTheSameFilesAsOneAtATime) {
    Json pictures = Json::array();
    for (int i = 0; i < 5; ++i) {
        addJpeg("assets/p" + std::to_string(i) + ".jpg", 4400 + 200 * i, 2200 + 100 * i);
        pictures.push_back({{"relativePath", "assets/p" + std::to_string(i) + ".jpg"}, {"yaw", 30.0 * i}, {"pitch", 5.0 * i}});
    }
    const Json serial = run(pictures, 1);
    const Json parallel = run(pictures, 4);
    ASSERT_NE(serial["outputDir"], parallel["outputDir"]);
    for (int i = 0; i < 5; ++i) {
        const Json& a = serial["pictures"][i];
        const Json& b = parallel["pictures"][i];
        ASSERT_FALSE(b.contains("error")) << b.dump();
        EXPECT_EQ(a["thumbnail"], b["thumbnail"]);
        for (const char* key : {"light", "preview"}) {
            ASSERT_TRUE(b.contains(key));
            EXPECT_EQ(readFile(a[key]["path"].get<std::string>()), readFile(b[key]["path"].get<std::string>())) << i << key;
        }
    }
    discardPanoramaPictures(serial["outputDir"].get<std::string>());
    EXPECT_FALSE(fs::exists(serial["outputDir"].get<std::string>()));
    EXPECT_THROW(discardPanoramaPictures((home / "Tour").string()), StudioError);
    EXPECT_TRUE(fs::exists(project / "tour.json"));
}

TEST_F(PanoramaPictures, PathsOutsideTheProjectAreRefusedBeforeAnyWork) {
    writeFile(home / "secret.jpg", encodeJpeg(bands(64, 32), 90));
    fs::create_symlink(home / "secret.jpg", project / "assets" / "link.jpg");
    for (const char* path : {"../secret.jpg", "/etc/passwd", "assets/../../secret.jpg", "assets/link.jpg"}) {
        EXPECT_THROW(run(Json::array({{{"relativePath", path}}})), StudioError) << path;
    }
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(PanoramaPictures, ACorruptPictureIsReportedAndTheOthersAreMade) {
    addJpeg("assets/good.jpg", 2000, 1000);
    const std::string whole = encodeJpeg(bands(2000, 1000), 90);
    writeFile(project / "assets/cut.jpg", whole.substr(0, whole.size() / 2));
    writeFile(project / "assets/text.jpg", "not a picture at all");
    const Json answer = run(Json::array({{{"relativePath", "assets/cut.jpg"}},
                                         {{"relativePath", "assets/text.jpg"}},
                                         {{"relativePath", "assets/missing.jpg"}},
                                         {{"relativePath", "assets/good.jpg"}}}));
    const Json& list = answer["pictures"];
    for (int i : {0, 1}) {
        const std::string error = list[i].value("error", "");
        EXPECT_NE(error.find("Could not decode image"), std::string::npos) << error;
        EXPECT_NE(error.find(list[i]["relativePath"].get<std::string>()), std::string::npos) << error;
        EXPECT_FALSE(list[i].contains("preview"));
    }
    EXPECT_NE(list[2].value("error", "").find("missing.jpg"), std::string::npos) << list[2].dump();
    EXPECT_FALSE(list[3].contains("error"));
    EXPECT_TRUE(list[3].contains("preview"));
}

TEST_F(PanoramaPictures, ACancelledRunLeavesNoFolderBehind) {
    addJpeg("assets/a.jpg", 2000, 1000);
    CancelFlag cancel = makeCancelFlag();
    cancel->store(true);
    CommandContext context(cancel, nullptr);
    EXPECT_THROW(makePanoramaPictures({{"projectPath", (project / "tour.json").string()},
                                       {"pictures", Json::array({{{"relativePath", "assets/a.jpg"}}})}},
                                      context, {1, out.string()}),
                 CommandCancelled);
    EXPECT_TRUE(fs::is_empty(out));
}

// The stand-in room in each category's palette (the shared table), lettered, written at quality 85
// with its thumbnail, into a folder the discard command removes.
TEST_F(PanoramaPictures, DrawsTheStandInRoomInItsCategorysPalette) {
    struct Case {
        const char* category;
        std::array<int, 3> ceiling, floor;
    } cases[] = {
        {"Operations", {0x3c, 0x4c, 0x53}, {0x2b, 0x2f, 0x2c}},
        {"QUALITY", {0x3c, 0x4c, 0x53}, {0x2b, 0x2f, 0x2c}},
        {"sales", {0x4a, 0x3f, 0x57}, {0x30, 0x2a, 0x38}},
        {"", {0x32, 0x48, 0x41}, {0x25, 0x2e, 0x28}},
    };
    for (const Case& c : cases) {
        const RgbPicture room = drawPlaceholderRoom("Lobby", c.category);
        ASSERT_EQ(room.width, 2048);
        ASSERT_EQ(room.height, 1024);
        const auto near = [&](int x, int y, const std::array<int, 3>& want) {
            const std::uint8_t* q = room.rgb.data() + (static_cast<std::size_t>(y) * room.width + x) * 3;
            for (int k = 0; k < 3; ++k) {
                if (std::abs(q[k] - want[k]) > 4) return false;
            }
            return true;
        };
        // Bottom of the ceiling (its glow faded out) and top of the floor (before its shade), between the lines.
        EXPECT_TRUE(near(64, 139, c.ceiling)) << c.category;
        EXPECT_TRUE(near(64, 842, c.floor)) << c.category;
    }
    // The name is lettered on the wall: light pixels where the plain wall has none.
    const RgbPicture named = drawPlaceholderRoom("Welcome Lobby", "");
    const RgbPicture blank = drawPlaceholderRoom("", "");
    int lit = 0;
    for (int y = 180; y < 240; ++y) {
        for (int x = 96; x < 500; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * 2048 + x) * 3;
            lit += named.rgb[i] > blank.rgb[i] + 40 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 2000);

    CommandContext context;
    const Json made = makePlaceholderPanoramas(
        Json::parse(R"({"rooms":[{"name":"Lobby","category":"retail","yaw":180,"pitch":0},{"name":"Hall","variants":false,"thumbnail":false}]})"), context,
        {0, out.string()});
    ASSERT_EQ(made["rooms"].size(), 2u);
    const Json& first = made["rooms"][0];
    ASSERT_FALSE(first.contains("error")) << first.dump();
    const std::string bytes = readFileBytes(first["path"].get<std::string>());
    EXPECT_EQ(first["sizeBytes"].get<std::size_t>(), bytes.size());
    const Read read = readBack(bytes);
    EXPECT_EQ(read.width, 2048);
    EXPECT_EQ(read.height, 1024);
    EXPECT_EQ(read.lumaQuant0, expectedQuant(85));
    EXPECT_EQ(first["thumbnail"].get<std::string>().rfind("data:image/jpeg;base64,", 0), 0u);
    // A 2048-wide room gets the 1024 preview a photo of its size would, and no light version.
    EXPECT_EQ(readBack(readFileBytes(first["preview"]["path"].get<std::string>())).width, 1024);
    EXPECT_FALSE(first.contains("light"));
    EXPECT_FALSE(made["rooms"][1].contains("thumbnail"));
    EXPECT_FALSE(made["rooms"][1].contains("preview"));
    discardPanoramaPictures(made["outputDir"].get<std::string>());
    EXPECT_TRUE(fs::is_empty(out));
}

}  // namespace
}  // namespace orbisk
