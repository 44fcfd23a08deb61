/*
 * Reads a file in two steps over one open stream: open() takes the size and the first bytes, and
 * readRest() appends what remains. readRest() relies on the stream standing right behind those
 * bytes, so it must follow a successful open().
 */
#include "texcontainer/InputFile.h"

#include "texcontainer/Loader.h"

#include <algorithm>
#include <new>
#include <optional>

namespace texcontainer {

namespace {

constexpr std::size_t kHeaderBytes = 64 * 1024;

} // namespace

bool InputFile::open(const std::string &path, std::string &error)
{
    const std::optional<std::uintmax_t> length = inputFileSize(path, error);
    if (!length)
        return false;
    size_ = *length;
    file.open(path, std::ios::binary);
    if (!file) {
        error = "cannot open file";
        return false;
    }
    bytes_.resize(std::min<std::size_t>(std::size_t(size_), kHeaderBytes));
    file.read(reinterpret_cast<char *>(bytes_.data()), std::streamsize(bytes_.size()));
    // Fewer bytes than the size promised means the file shrank or the read failed.
    if (std::size_t(file.gcount()) != bytes_.size()) {
        error = "cannot read file";
        return false;
    }
    return true;
}

bool InputFile::readRest(std::string &error)
{
    const std::size_t head = bytes_.size();
    try {
        // Growing keeps the bytes already read, so only the part from `head` on is filled below.
        bytes_.resize(std::size_t(size_));
    } catch (const std::bad_alloc &) {
        error = "file too large";
        return false;
    }
    file.read(reinterpret_cast<char *>(bytes_.data() + head), std::streamsize(bytes_.size() - head));
    if (std::size_t(file.gcount()) != bytes_.size() - head) {
        error = "cannot read file";
        return false;
    }
    return true;
}

void InputFile::close()
{
    file.close();
    bytes_ = {};
    size_ = 0;
}

} // namespace texcontainer
