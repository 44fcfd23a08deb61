#pragma once

#include <QByteArray>

#include <cstdint>

namespace meshcheck {

// A PLY header of a real file is a few hundred bytes; one that has not ended by then is left to
// the import, which refuses it.
constexpr qint64 kMaxPlyHeader = 64 * 1024;

// The least number of bytes the elements a PLY header declares can take in the body: in ASCII a
// digit and a separator per property, in binary each scalar's size (a list at least its count).
// Nothing when the text is no complete PLY header; the import then says what is wrong.
bool plyBodyMinimum(const QByteArray &head, std::uint64_t *minimum, qint64 *headerEnd);

} // namespace meshcheck
