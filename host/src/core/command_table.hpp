#pragma once
// The command table: every host command by name, with the shapes of its arguments.
// The bridge decodes arguments against these shapes before a command runs, so a command
// only ever sees complete, well-typed, normalised arguments (records as objects, defaults filled).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orbisk {

using Json = nlohmann::ordered_json;

struct TypeSpec;
using TypeRef = std::shared_ptr<const TypeSpec>;

struct FieldSpec {
    std::string name;
    TypeRef type;
    std::optional<Json> defaultValue;  // used when the field is missing
    bool mayBeAbsent = false;          // missing and no default: the field is left out
};

struct TypeSpec {
    enum class Kind { String, Boolean, UnsignedInteger, Array, Record } kind;
    TypeRef element;                 // Array
    std::string recordName;          // Record
    std::vector<FieldSpec> fields;   // Record, in declaration order
};

namespace types {
TypeRef string();
TypeRef boolean();
TypeRef unsignedInteger();
TypeRef arrayOf(TypeRef element);
TypeRef record(std::string name, std::vector<FieldSpec> fields);
FieldSpec field(std::string name, TypeRef type);
FieldSpec fieldWithDefault(std::string name, TypeRef type, Json defaultValue);
FieldSpec optionalField(std::string name, TypeRef type);
}  // namespace types

struct ArgumentSpec {
    std::string key;
    TypeRef type;
};

struct Command {
    std::string name;
    std::vector<ArgumentSpec> arguments;
    // Receives the decoded arguments as an object keyed by argument key.
    // Throws StudioError on failure; returns the result (null for none).
    std::function<Json(const Json& arguments)> run;
};

// The answer to one call: a JSON value, or the plain error text.
struct CommandOutcome {
    bool ok = false;
    Json value;
    std::string error;
};

class CommandTable {
public:
    void add(Command command);
    const Command* find(const std::string& name) const;
    std::vector<std::string> names() const;

    // Runs one call as the bridge does: unknown names and undecodable arguments are
    // refused before any command runs; a StudioError becomes its text.
    CommandOutcome dispatch(const std::string& name, const Json& rawArguments) const;

private:
    std::map<std::string, Command> commands_;
};

// Decoding failure of the bridge itself (never a StudioError).
class BridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The decoded value of one argument against its shape; throws BridgeError with a reason.
Json decodeValue(const TypeSpec& type, const Json& value);

// The full table the application registers.
CommandTable buildCommandTable();

}  // namespace orbisk
