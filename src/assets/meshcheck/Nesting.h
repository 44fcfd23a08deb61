#pragma once

#include <QHash>

#include <cstddef>
#include <cstdint>

namespace meshcheck {

// Nesting of any real model: scene graphs are tens of levels deep. The import's parsers of nested
// formats (Collada and X3D in XML, FBX in text and binary, DirectX .x) recurse once per level and
// overflowed the stack some 10,000 levels down, a 130 KB file.
constexpr int kMaxModelNesting = 1024;

// Whether chains of parents (an element to its parent; an element whose parent is none of them is
// a root) stay within the nesting limit. Elements in a loop of parents are never reached from a
// root: a loop counts as no depth.
bool parentChainsWithin(const QHash<std::int64_t, std::int64_t> &parents);

// Whether braces nest within the limit, as they do in DirectX .x and other text formats.
bool bracesNestWithin(const char *bytes, std::size_t size);

} // namespace meshcheck
