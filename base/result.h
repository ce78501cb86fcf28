#pragma once
/// \file
/// Result<T, E>: the value of an operation that can fail, or why it failed. Every fallible
/// operation of the programs returns one (the standard library of some targets has no
/// std::expected, so this is the project's own, with the same shape):
///
///     base::Result<double, base::NumberFault> r = base::read_number(text);
///     if (!r)
///       return base::fail(r.error());
///     use(*r);
///
/// A Result holds exactly one of the two. value() and error() of the other one are
/// programming errors (checked by assert). Result<void, E> holds nothing on success.

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace base {

/// The failure of a Result, as returned by fail(); converts to any Result<T, E>.
template <class E>
struct Failure {
  E error;
};

/// The failure e, to return from a function that returns a Result.
template <class E>
Failure<std::decay_t<E>> fail(E&& e) {
  return {std::forward<E>(e)};
}

template <class T, class E>
class [[nodiscard]] Result {
public:
  using value_type = T;
  using error_type = E;

  Result(const T& value) : held_(std::in_place_index<0>, value) {}
  Result(T&& value) : held_(std::in_place_index<0>, std::move(value)) {}
  template <class F>
  requires std::is_constructible_v<E, F> Result(Failure<F> failure)
      : held_(std::in_place_index<1>, std::move(failure.error)) {}

  bool ok() const { return held_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& {
    assert(ok());
    return *std::get_if<0>(&held_);
  }
  T& value() & {
    assert(ok());
    return *std::get_if<0>(&held_);
  }
  T&& value() && {
    assert(ok());
    return std::move(*std::get_if<0>(&held_));
  }
  const E& error() const {
    assert(!ok());
    return *std::get_if<1>(&held_);
  }
  /// The value, or otherwise when the operation failed.
  T value_or(T otherwise) const { return ok() ? value() : std::move(otherwise); }

  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }

private:
  std::variant<T, E> held_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
public:
  using value_type = void;
  using error_type = E;

  Result() = default;
  template <class F>
  requires std::is_constructible_v<E, F> Result(Failure<F> failure)
      : error_(std::move(failure.error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const E& error() const {
    assert(!ok());
    return *error_;
  }

private:
  std::optional<E> error_;
};

} // namespace base
