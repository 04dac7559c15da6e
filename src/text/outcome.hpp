// What a call that can fail gives back: its value, or why it failed in the system's words
// ("No such file or directory"). The reason comes with the answer, so that a caller reads
// from the signature alone that a call can fail, and has the reason where it decides what
// the failure means.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace qlx {

// The value of a call that gives back nothing but that it was done.
struct Done {};

// Why a call failed.
struct Failure {
  std::string reason;
};

template <typename Value>
class Outcome {
 public:
  // NOLINTBEGIN(google-explicit-constructor): a call returns its value or its failure.
  Outcome(Value value) : value_(std::move(value)) {}
  Outcome(Failure failure) : reason_(std::move(failure.reason)) {}
  // NOLINTEND(google-explicit-constructor)

  explicit operator bool() const { return value_.has_value(); }
  Value& operator*() { return *value_; }
  const Value& operator*() const { return *value_; }
  Value* operator->() { return &*value_; }
  const Value* operator->() const { return &*value_; }
  // The value, or `otherwise` when the call failed.
  template <typename Otherwise>
  Value value_or(Otherwise&& otherwise) const& {
    return value_ ? *value_ : static_cast<Value>(std::forward<Otherwise>(otherwise));
  }
  // Why the call failed; empty when it did not.
  const std::string& reason() const { return reason_; }

 private:
  std::optional<Value> value_;
  std::string reason_;
};

}  // namespace qlx
