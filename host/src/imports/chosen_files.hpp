#pragma once
// The files the author picked in the native open dialog during this run. The path copy accepts
// only these, so a page can never have the host copy some other file of the user's into a
// project (and from there into its own view).
#include <string>

namespace orbisk {

void rememberChosenFile(const std::string& path);
bool wasChosenFile(const std::string& path);

}  // namespace orbisk
