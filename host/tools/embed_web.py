#!/usr/bin/env python3
"""Packs the built editor files into the host: one blob of zlib-compressed files pulled in
with .incbin, and a C++ table of (path, offset, compressed size, size)."""
import os
import sys
import zlib

web_dir, out_dir = sys.argv[1], sys.argv[2]
os.makedirs(out_dir, exist_ok=True)
entries = []
blob = bytearray()
for folder, _, files in sorted(os.walk(web_dir)):
    for name in sorted(files):
        full = os.path.join(folder, name)
        rel = "/" + os.path.relpath(full, web_dir).replace(os.sep, "/")
        raw = open(full, "rb").read()
        packed = zlib.compress(raw, 9)
        entries.append((rel, len(blob), len(packed), len(raw)))
        blob += packed

blob_path = os.path.join(out_dir, "embedded_web.bin")
with open(blob_path, "wb") as f:
    f.write(bytes(blob))

with open(os.path.join(out_dir, "embedded_web_blob.S"), "w") as f:
    f.write('    .section .rodata\n    .global orbisk_embedded_web_blob\n    .balign 16\n')
    f.write('orbisk_embedded_web_blob:\n    .incbin "%s"\n    .byte 0\n' % blob_path.replace("\\", "/"))
    f.write('    .section .note.GNU-stack,"",@progbits\n')

def c_string(text):
    return '"' + "".join(c if c.isalnum() or c in "/._-~" else "\\x%02x" % ord(c) for c in text) + '"'

with open(os.path.join(out_dir, "embedded_web_table.cpp"), "w") as f:
    f.write('#include "shell/embedded_content.hpp"\n\n')
    f.write('extern "C" const unsigned char orbisk_embedded_web_blob[];\n\nnamespace orbisk::shell {\n\n')
    f.write("const std::vector<EmbeddedFile>& embeddedFiles() {\n    static const std::vector<EmbeddedFile> files = {\n")
    for rel, offset, packed, size in entries:
        f.write("        {%s, orbisk_embedded_web_blob + %d, %d, %d},\n" % (c_string(rel), offset, packed, size))
    f.write("    };\n    return files;\n}\n\n}  // namespace orbisk::shell\n")
