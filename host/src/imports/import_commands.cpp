// The streamed import commands: import_asset_from_path (a file chosen in the native dialog) and
// begin/append/finish/cancel_asset_import (a file the page sends in chunks).
#include "core/command_table.hpp"
#include "core/studio_error.hpp"
#include "imports/chosen_files.hpp"
#include "imports/chunked_import.hpp"
#include "imports/path_import.hpp"

namespace orbisk {

void registerImportCommands(CommandTable& table) {
    using namespace types;
    const auto fromPath = record("PathImportRequest", {field("projectPath", string()), field("sourcePath", string()),
                                                      field("fileName", string())});
    const auto begin = record("ChunkedImportRequest", {field("projectPath", string()), field("fileName", string())});
    const auto chunk = record("ImportChunkRequest", {field("importId", string()), field("base64Chunk", string())});
    const auto id = record("ImportIdRequest", {field("importId", string())});

    table.add({"import_asset_from_path", {{"request", fromPath}}, [](const Json& args, CommandContext& context) {
                   const Json& r = args["request"];
                   const std::string source = r["sourcePath"].get<std::string>();
                   if (!wasChosenFile(source)) {
                       throw StudioError::invalidAsset("Only a file chosen in the file dialog can be imported by its path");
                   }
                   return toJson(importAssetFromPath(r["projectPath"].get<std::string>(), source,
                                                     r["fileName"].get<std::string>(), context));
               }});
    table.add({"begin_asset_import", {{"request", begin}}, [](const Json& args) {
                   const Json& r = args["request"];
                   Json out = Json::object();
                   out["importId"] =
                       chunkedImports().begin(r["projectPath"].get<std::string>(), r["fileName"].get<std::string>());
                   return out;
               }});
    table.add({"append_asset_import", {{"request", chunk}}, [](const Json& args) {
                   const Json& r = args["request"];
                   Json out = Json::object();
                   out["receivedBytes"] =
                       chunkedImports().append(r["importId"].get<std::string>(), r["base64Chunk"].get_ref<const std::string&>());
                   return out;
               }});
    table.add({"finish_asset_import", {{"request", id}}, [](const Json& args) {
                   return toJson(chunkedImports().finish(args["request"]["importId"].get<std::string>()));
               }});
    table.add({"cancel_asset_import", {{"request", id}}, [](const Json& args) {
                   chunkedImports().cancel(args["request"]["importId"].get<std::string>());
                   return Json(nullptr);
               }});
}

}  // namespace orbisk
