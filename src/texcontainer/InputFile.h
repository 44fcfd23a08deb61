#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace texcontainer {

// A file read as an untrusted input, opened once: a regular file under 2 GiB (inputFileSize), its
// first bytes read on opening, enough to judge any header, the rest only when it is asked for.
class InputFile {
public:
    // False with the reason in `error`: inputFileSize's, or "cannot open file", "cannot read file".
    bool open(const std::string &path, std::string &error);
    // Reads the rest, so that bytes() holds the whole file; false with "file too large" (no memory
    // for it) or "cannot read file".
    bool readRest(std::string &error);
    // Closes the file and frees its bytes.
    void close();

    // The first 64 KiB (a DDS header with its extension is 148 bytes, KTX's 64 and its key/value
    // data), all of a shorter file, or the whole file after readRest.
    const std::vector<std::uint8_t> &bytes() const { return bytes_; }
    std::uintmax_t size() const { return size_; }
    bool whole() const { return bytes_.size() == size_; }

private:
    std::ifstream file;
    std::uintmax_t size_ = 0;
    std::vector<std::uint8_t> bytes_;
};

} // namespace texcontainer
