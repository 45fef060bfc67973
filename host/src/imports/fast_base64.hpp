#pragma once
// Decoding of import chunks at memory speed. Canonical standard base64 only; anything else is
// handed to the core decoder, whose error names the problem, so both accept exactly the same texts.
#include <string>
#include <string_view>

namespace orbisk {

std::string decodeImportChunk(std::string_view text);
// The same into `out`, whose storage is reused from chunk to chunk.
void decodeImportChunk(std::string_view text, std::string& out);

}  // namespace orbisk
