// The streamed import commands: import_asset_from_path (a file chosen in the native dialog or
// dropped on the window), find_dropped_file and take_dropped_files (where the files of a drop on
// the window lie) and
// begin/append/finish/cancel_asset_import (a file the page sends in chunks).
#include <filesystem>

#include "core/command_table.hpp"
#include "core/studio_error.hpp"
#include "imports/chosen_files.hpp"
#include "imports/chunked_import.hpp"
#include "imports/path_import.hpp"

namespace orbisk {

// Connects the page's requests to the two ways a file enters a project. With a path, which a drop
// query can supply, the host imports from that path once the chosen-file registry knows it.
// Without one, the page calls begin, sends chunks under the returned id, and ends with finish or
// cancel. The handlers keep no state between calls; it lives in the registry and in
// chunkedImports().
void registerImportCommands(CommandTable& table) {
    using namespace types;
    const auto fromPath = record("PathImportRequest", {field("projectPath", string()), field("sourcePath", string()),
                                                      field("fileName", string())});
    const auto begin = record("ChunkedImportRequest", {field("projectPath", string()), field("fileName", string())});
    const auto chunk = record("ImportChunkRequest", {field("importId", string()), field("base64Chunk", string())});
    // Shared by finish and cancel, which need nothing but the id.
    const auto id = record("ImportIdRequest", {field("importId", string())});
    const auto dropped = record("DroppedFileRequest", {field("fileName", string()), field("sizeBytes", unsignedInteger()),
                                                       optionalField("lastModifiedMs", unsignedInteger())});

    table.add({"import_asset_from_path", {{"request", fromPath}}, [](const Json& args, CommandContext& context) {
                   const Json& r = args["request"];
                   const std::string source = r["sourcePath"].get<std::string>();
                   // The registry compares exact text, so the page must send the path back as it
                   // was given; another spelling of the same file is refused. This has to run
                   // before importAssetFromPath, since the path comes from the page.
                   if (!wasChosenFile(source)) {
                       throw StudioError::invalidAsset(
                           "Only a file chosen in the file dialog or dropped on the window can be imported by its path");
                   }
                   return toJson(importAssetFromPath(r["projectPath"].get<std::string>(), source,
                                                     r["fileName"].get<std::string>(), context));
               }});
    // Answers null when the file did not come through a drop on the window (a browser drop, the
    // page's own chooser); the page then sends the bytes itself.
    table.add({"find_dropped_file", {{"request", dropped}}, [](const Json& args) {
                   const Json& r = args["request"];
                   std::optional<std::int64_t> modified;
                   // A missing field and an explicit null both leave modified empty, and the
                   // search then goes by name and size alone.
                   if (r.contains("lastModifiedMs") && !r["lastModifiedMs"].is_null()) {
                       modified = r["lastModifiedMs"].get<std::int64_t>();
                   }
                   const auto path = findDroppedFile(r["fileName"].get<std::string>(), r["sizeBytes"].get<std::uint64_t>(), modified);
                   Json out = Json::object();
                   out["sourcePath"] = path ? Json(*path) : Json(nullptr);
                   return out;
               }});
    // Taking empties the list: a second call, or one made more than 30 seconds after the drop,
    // answers with an empty files array.
    table.add({"take_dropped_files", {}, [](const Json&) {
                   Json files = Json::array();
                   for (const DroppedFileEntry& file : takeLatestDrop()) {
                       // The name is cut from the path just as findDroppedFile does it:
                       // "/tmp/pic.png" gives "pic.png".
                       files.push_back({{"sourcePath", file.path},
                                        {"fileName", std::filesystem::path(file.path).filename().string()},
                                        {"sizeBytes", file.sizeBytes}});
                   }
                   return Json{{"files", files}};
               }});
    table.add({"begin_asset_import", {{"request", begin}}, [](const Json& args) {
                   const Json& r = args["request"];
                   Json out = Json::object();
                   // The target file is already open when the id is answered, and it holds one of
                   // the eight places until finish or cancel.
                   const std::string importId =
                       chunkedImports().begin(r["projectPath"].get<std::string>(), r["fileName"].get<std::string>());
                   out["importId"] = importId;
                   // Where the window's page may post the raw chunks instead of append_asset_import.
                   out["uploadAddress"] = std::string(kImportScheme) + "://localhost/" + importId;
                   return out;
               }});
    table.add({"append_asset_import", {{"request", chunk}}, [](const Json& args) {
                   const Json& r = args["request"];
                   Json out = Json::object();
                   // get_ref avoids copying a text of up to 16 MiB; the answer is the running
                   // total, not this chunk's size.
                   out["receivedBytes"] =
                       chunkedImports().append(r["importId"].get<std::string>(), r["base64Chunk"].get_ref<const std::string&>());
                   return out;
               }});
    table.add({"finish_asset_import", {{"request", id}}, [](const Json& args) {
                   return toJson(chunkedImports().finish(args["request"]["importId"].get<std::string>()));
               }});
    // An unknown id also answers null, so cancelling twice or after finish changes nothing.
    table.add({"cancel_asset_import", {{"request", id}}, [](const Json& args) {
                   chunkedImports().cancel(args["request"]["importId"].get<std::string>());
                   return Json(nullptr);
               }});
}

}  // namespace orbisk
