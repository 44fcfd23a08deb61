#pragma once

#include "gpu/SourceMap.h"

#include <cstddef>
#include <cstdlib>
#include <istream>
#include <memory>

// Frees a buffer that came from the C allocator.
struct CFree {
    void operator()(char *p) const { std::free(p); }
};

// A NUL-terminated text allocated with malloc; null means the expansion failed.
using SourceText = std::unique_ptr<char, CFree>;

// Reads the file open on `stream` (whose path is `filePath`) and returns its text with every
// `#include "name"` replaced by the named file's expanded text, each name resolved against the
// directory of the file that holds the directive. Null when an included file cannot be opened
// or read, when a directive has no closing quote or a name longer than 255 characters, or when
// a file includes itself directly or through others, when a file is not a regular file (a
// device or FIFO would block or never end), or when a limit below is passed.
//
// Where the text passes from one file to another, a `#line LINE NUMBER` mark at the next line
// start gives the compiler the file's source-string number; LINE keeps the expanded text's own
// count. No mark stands on the text's first line, the place of `#version`. `map`, when given,
// receives where each line came from.
SourceText loadShaderSource(const char *filePath, std::istream &stream, SourceMap *map = nullptr);

// Limits of one expansion, far above what any real shader needs.
namespace shader_limits {
// Include chains of real shaders are two or three files deep; bounds the expansion's recursion.
constexpr int kMaxIncludeDepth = 32;
// Directives expanded in one source: a file included many times over (each twice by the next)
// costs work doubling with each level even when its text stays small.
constexpr int kMaxIncludes = 1024;
// The expanded text and any one file: the scene's largest program source is 20 KB.
constexpr std::size_t kMaxSourceBytes = 4u << 20;
} // namespace shader_limits
