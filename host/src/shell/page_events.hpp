#pragma once
// The one way the host tells the page something unasked: a CustomEvent on the page's window.
#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "core/command_table.hpp"

namespace orbisk::shell {

// Dispatches `name` on window with `detail` (left out when null). Main thread only. A page that is
// gone simply misses it; `delivered`, when given, learns whether the page ran the dispatch.
void dispatchPageEvent(WebKitWebView* view, const std::string& name, const Json& detail = nullptr,
                       std::function<void(bool delivered)> delivered = {});

}  // namespace orbisk::shell
