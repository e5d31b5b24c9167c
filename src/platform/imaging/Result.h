#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vx::imaging {

// The outcome of an imaging call: success, or a failure with a readable reason
// (file and step included). Nothing throws across this layer's boundary.
class Status {
public:
    Status() = default;
    static Status failure(std::string reason) { return Status(std::move(reason)); }

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const {
        static const std::string none;
        return error_ ? *error_ : none;
    }

private:
    explicit Status(std::string reason) : error_(std::move(reason)) {}
    std::optional<std::string> error_;
};

// A value or the reason there is none.
template <typename T> class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Status failure) : status_(std::move(failure)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    const std::string& error() const { return status_.error(); }
    Status status() const { return ok() ? Status() : status_; }

private:
    std::optional<T> value_;
    Status status_ = Status::failure("no value");
};

} // namespace vx::imaging
