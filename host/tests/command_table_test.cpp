/*
 * Exercises the command table from outside: arguments are checked against declared record types,
 * brought into one normal form, and only then handed to the command's function. A small sample
 * table stores what its function received, which lets the tests compare the normalised arguments
 * or show that the function did not run. Failures come back as an outcome with an error text,
 * while a clash of names at registration throws. The application's real table is built as well, to
 * pin its app info and its freedom from duplicate names.
 */
#include <gtest/gtest.h>

#include "app/app_commands.hpp"
#include "app/command_registry.hpp"
#include "core/command_table.hpp"
#include "core/studio_error.hpp"

using namespace orbisk;

namespace {

// A table with one command whose record argument has required, defaulted and optional fields.
CommandTable sampleTable(Json* seen) {
    CommandTable table;
    auto item = types::record("Item", {types::field("fileName", types::string()),
                                       types::fieldWithDefault("base64Contents", types::string(), ""),
                                       types::optionalField("sourcePath", types::string())});
    auto request = types::record("Request", {types::field("path", types::string()),
                                             types::field("items", types::arrayOf(item)),
                                             types::fieldWithDefault("createZip", types::boolean(), false),
                                             types::fieldWithDefault("count", types::unsignedInteger(), 0)});
    // The function copies its checked arguments through the captured pointer, so the Json behind
    // it must outlive the table's use.
    table.add({"save", {{"request", request}}, [seen](const Json& args) {
                   *seen = args;
                   // The path "fail" is the switch with which a test makes the command itself fail
                   // after its arguments were accepted.
                   if (args["request"]["path"] == "fail") throw StudioError::filesystem("disk full");
                   return Json(nullptr);
               }});
    return table;
}

}  // namespace

TEST(CommandBridge, RecordsAsObjectsOrArraysWithDefaults) {
    Json seen;
    CommandTable table = sampleTable(&seen);
    // The undeclared "extra" is dropped and omitted fields get their defaults, but sourcePath has
    // no default and stays absent instead of becoming null.
    auto outcome = table.dispatch("save", Json::parse(R"({"request":{"path":"p","extra":1,"items":[{"fileName":"a"}]}})"));
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_TRUE(outcome.value.is_null());
    EXPECT_EQ(seen["request"].dump(),
              R"({"path":"p","items":[{"fileName":"a","base64Contents":""}],"createZip":false,"count":0})");

    // Array values are matched to fields in declared order: "p" is path, then come items,
    // createZip true and count 3. Each item follows the same rule.
    outcome = table.dispatch("save", Json::parse(R"({"request":["p",[["a","QQ==","/s"]],true,3]})"));
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(seen["request"]["items"][0]["sourcePath"], "/s");
    EXPECT_EQ(seen["request"]["createZip"], true);
}

TEST(CommandBridge, RefusesBeforeTheCommandRuns) {
    // Each pair holds the arguments and a fragment the error must contain, leaving the rest of the
    // wording free.
    const std::pair<const char*, const char*> cases[] = {
        {R"({})", "`request`"},
        {R"({"request":{"items":[]}})", "missing field `path`"},
        {R"({"request":{"path":1,"items":[]}})", "field `path`"},
        {R"({"request":{"path":"p","items":[{"fileName":false}]}})", "element 0"},
        {R"({"request":{"path":"p","items":[],"count":-1}})", "field `count`"},
        {R"({"request":{"path":"p","items":[],"count":1.5}})", "field `count`"},
        {R"({"request":["p",[],false,0,"extra"]})", "invalid length"},
        {R"(null)", "save"},
    };
    for (const auto& [args, fragment] : cases) {
        // The marker would be overwritten if the function ran, so finding it intact proves the
        // refusal came first.
        Json seen = "untouched";
        auto outcome = sampleTable(&seen).dispatch("save", Json::parse(args));
        EXPECT_FALSE(outcome.ok) << args;
        EXPECT_NE(outcome.error.find(fragment), std::string::npos) << args << " -> " << outcome.error;
        EXPECT_NE(outcome.error.find("save"), std::string::npos) << outcome.error;
        EXPECT_EQ(seen, "untouched") << args;
    }
}

TEST(CommandBridge, UnknownNamesAndStudioErrors) {
    Json seen;
    CommandTable table = sampleTable(&seen);
    // Names are matched with case, so "Save" does not find "save".
    auto unknown = table.dispatch("Save", Json::object());
    EXPECT_FALSE(unknown.ok);
    EXPECT_NE(unknown.error.find("Save"), std::string::npos);

    auto failed = table.dispatch("save", Json::parse(R"({"request":{"path":"fail","items":[]}})"));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, "Filesystem error: disk full");
}

TEST(CommandBridge, AppInfoHasThreeKeysInOrder) {
    auto outcome = buildCommandTable().dispatch("get_app_info", nullptr);
    ASSERT_TRUE(outcome.ok);
    // Comparing the dumped text pins the order of the keys, and the version here has to change
    // together with the application's.
    EXPECT_EQ(outcome.value.dump(), R"({"name":"Orbisk Studio","version":"1.3.4","platform":"linux"})");
}

TEST(StudioErrorText, VariantsAndSystemMessages) {
    EXPECT_EQ(StudioError::emptyPath().text(), "Project path is empty");
    EXPECT_EQ(StudioError::notJson().text(), "Project file must use a .json extension during the MVP");
    EXPECT_EQ(StudioError::invalidAsset("bad").text(), "Invalid imported asset contents: bad");
    EXPECT_EQ(StudioError::fromErrno(ENOENT).text(), "Filesystem error: No such file or directory (os error 2)");
}

// Two units claiming one name is a fault found at start-up, never a silent replacement.
TEST(CommandTable, RegisteringANameTwiceIsAnError) {
    CommandTable table;
    table.add({"ping", {}, [](const Json&) { return Json("first"); }});
    EXPECT_THROW(table.add({"ping", {}, [](const Json&) { return Json("second"); }}), std::logic_error);
    // The failed second registration must leave the first function in place.
    EXPECT_EQ(table.dispatch("ping", nullptr).value, "first");
    // The application's own table registers every name once.
    EXPECT_NO_THROW(buildCommandTable());
}
