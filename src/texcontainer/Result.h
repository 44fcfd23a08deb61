#pragma once

#include <optional>
#include <string>
#include <utility>

// Why an operation failed, in words: "file: reason" where a file is named, the reason alone
// where there is none (bytes in memory). Turns into a failed Result of any type.
struct Failure {
    std::string reason;
};

// What an operation that can fail gives back: its value, or the Failure that left it without one.
// The one way the libraries report a failure to their caller (texcontainer is the lowest of them,
// so the type lives here); whoever logs does so once, from the reason.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) { }
    Result(Failure failure) : error_(std::move(failure.reason)) { }

    explicit operator bool() const { return value_.has_value(); }
    const T &operator*() const & { return *value_; }
    T &operator*() & { return *value_; }
    T &&operator*() && { return std::move(*value_); }
    const T *operator->() const { return &*value_; }
    T *operator->() { return &*value_; }

    // Empty on success.
    const std::string &error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};
