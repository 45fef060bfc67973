#pragma once
// The one error type of every host command. Its text is the whole report that reaches the editor.
#include <stdexcept>
#include <string>
#include <system_error>

namespace orbisk {

class StudioError : public std::exception {
public:
    enum class Kind { EmptyPath, NotJson, Filesystem, InvalidAsset };

    static StudioError emptyPath() { return StudioError(Kind::EmptyPath, ""); }
    static StudioError notJson() { return StudioError(Kind::NotJson, ""); }
    static StudioError filesystem(std::string message) { return StudioError(Kind::Filesystem, std::move(message)); }
    static StudioError invalidAsset(std::string message) { return StudioError(Kind::InvalidAsset, std::move(message)); }
    // An operating-system failure, worded as "<description> (os error <n>)".
    static StudioError fromSystem(const std::error_code& code);
    static StudioError fromErrno(int errnum);

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    const std::string& text() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    StudioError(Kind kind, std::string message);
    Kind kind_;
    std::string message_;
    std::string text_;
};

// "<description> (os error <n>)" for a system error number.
std::string osErrorMessage(int errnum);

}  // namespace orbisk
