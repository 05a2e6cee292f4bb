// std::expected for compilers that the standard library does not offer it to.
// libstdc++ 12 declares it only when the compiler reports full C++20 concepts
// support, which clang before 19 does not; the clang builds (the fuzz targets)
// force-include this header. With GCC, or any library that has std::expected,
// it only includes <expected>.
#pragma once

#include <expected>
#include <version>

#if !defined(__cpp_lib_expected)

#include <exception>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <variant>

namespace std {

// Declared ahead of its definition because the trait below must name it in a specialisation.
template <class E>
class unexpected;

namespace quillora_compat {
// Lets the overloads that take a plain value refuse an unexpected, so an error can never be stored
// or compared as if it were a value.
template <class T>
inline constexpr bool is_unexpected = false;
template <class E>
inline constexpr bool is_unexpected<unexpected<E>> = true;
}  // namespace quillora_compat

// Wraps an error so that it stays a distinct type from a value. That is what lets expected choose
// its error side by overload resolution.
template <class E>
class unexpected {
 public:
  constexpr unexpected(const unexpected&) = default;
  constexpr unexpected(unexpected&&) = default;
  // Shut out for unexpected itself and for in_place_t. Otherwise this greedy template would win
  // over the copy, move and in-place constructors.
  template <class Err = E>
  requires(!is_same_v<remove_cvref_t<Err>, unexpected> && !is_same_v<remove_cvref_t<Err>, in_place_t> &&
           is_constructible_v<E, Err>) constexpr explicit unexpected(Err&& e)
      : error_(std::forward<Err>(e)) {}
  template <class... Args>
  constexpr explicit unexpected(in_place_t, Args&&... args) : error_(std::forward<Args>(args)...) {}
  constexpr unexpected& operator=(const unexpected&) = default;
  constexpr unexpected& operator=(unexpected&&) = default;

  constexpr const E& error() const& noexcept { return error_; }
  constexpr E& error() & noexcept { return error_; }
  constexpr E&& error() && noexcept { return std::move(error_); }
  constexpr const E&& error() const&& noexcept { return std::move(error_); }

  template <class E2>
  friend constexpr bool operator==(const unexpected& x, const unexpected<E2>& y) {
    return x.error() == y.error();
  }

 private:
  E error_;
};

// Deduces from a by-value parameter, so the argument decays: unexpected("x") holds a const char*,
// not an array.
template <class E>
unexpected(E) -> unexpected<E>;

template <class E>
class bad_expected_access;

// The base shared by the exceptions of each error type, so one handler for
// bad_expected_access<void> catches them whatever E is.
template <>
class bad_expected_access<void> : public exception {
 public:
  const char* what() const noexcept override { return "bad access to std::expected without expected value"; }
};

// Thrown by value() when there is an error instead; it owns that error, so it stays readable after
// the expected is gone.
template <class E>
class bad_expected_access : public bad_expected_access<void> {
 public:
  explicit bad_expected_access(E e) : error_(std::move(e)) {}
  const E& error() const& noexcept { return error_; }
  E& error() & noexcept { return error_; }

 private:
  E error_;
};

// The explicit constructor keeps a bare {} from being taken as this tag.
struct unexpect_t {
  explicit unexpect_t() = default;
};
inline constexpr unexpect_t unexpect{};

// Holds either a value or an error in a variant: index 0 is the T, index 1 the E inside
// unexpected. Construction selects the side by index and not by type, so T and E may be the same
// type. The accessors other than value() and value_or() require the caller to have checked which
// side is held.
template <class T, class E>
class expected {
 public:
  using value_type = T;
  using error_type = E;
  using unexpected_type = unexpected<E>;
  template <class U>
  using rebind = expected<U, E>;

  // Starts on the value side with a value-initialised T, so expected<int, E>{} holds 0 and not an
  // error.
  constexpr expected() requires is_default_constructible_v<T> : storage_(in_place_index<0>) {}
  constexpr expected(const expected&) = default;
  constexpr expected(expected&&) = default;

  // Takes a plain value, which is what lets a function returning expected<T, E> simply return a T.
  // The tags, unexpected and expected itself are excluded so that their own constructors are
  // picked. It is implicit only where U converts to T implicitly.
  template <class U = T>
  requires(!is_same_v<remove_cvref_t<U>, in_place_t> && !is_same_v<remove_cvref_t<U>, expected> &&
           !is_same_v<remove_cvref_t<U>, unexpect_t> && !quillora_compat::is_unexpected<remove_cvref_t<U>> &&
           is_constructible_v<T, U>) constexpr explicit(!is_convertible_v<U, T>) expected(U&& value)
      : storage_(in_place_index<0>, std::forward<U>(value)) {}

  // Converts from an expected of other types, keeping the side: expected<int, E> holding 3 becomes
  // expected<long, E> holding 3. The side is known only at run time, so a temporary variant is
  // built for it and moved into place.
  template <class U, class G>
  requires(!is_same_v<expected<U, G>, expected> && is_constructible_v<T, const U&> &&
           is_constructible_v<E, const G&>) constexpr explicit(!is_convertible_v<const U&, T> ||
                                                               !is_convertible_v<const G&, E>)
      expected(const expected<U, G>& other)
      : storage_(other.has_value() ? storage_type(in_place_index<0>, *other)
                                   : storage_type(in_place_index<1>, in_place, other.error())) {}

  // As above, but moves the value or error out. The source stays on the same side, with moved-from
  // contents.
  template <class U, class G>
  requires(!is_same_v<expected<U, G>, expected> && is_constructible_v<T, U> &&
           is_constructible_v<E, G>) constexpr explicit(!is_convertible_v<U, T> || !is_convertible_v<G, E>)
      expected(expected<U, G>&& other)
      : storage_(other.has_value() ? storage_type(in_place_index<0>, std::move(*other))
                                   : storage_type(in_place_index<1>, in_place, std::move(other.error()))) {}

  // Selects the error side. Being implicit when G converts to E, it allows a plain return of
  // std::unexpected(error).
  template <class G>
  requires is_constructible_v<E, const G&>
  constexpr explicit(!is_convertible_v<const G&, E>) expected(const unexpected<G>& e)
      : storage_(in_place_index<1>, in_place, e.error()) {}

  template <class G>
  requires is_constructible_v<E, G>
  constexpr explicit(!is_convertible_v<G, E>) expected(unexpected<G>&& e)
      : storage_(in_place_index<1>, in_place, std::move(e).error()) {}

  // Builds the value directly from the arguments, without a temporary T.
  template <class... Args>
  constexpr explicit expected(in_place_t, Args&&... args) : storage_(in_place_index<0>, std::forward<Args>(args)...) {}

  // The error counterpart: builds the E directly from the arguments, through the in-place
  // constructor of unexpected.
  template <class... Args>
  constexpr explicit expected(unexpect_t, Args&&... args)
      : storage_(in_place_index<1>, in_place, std::forward<Args>(args)...) {}

  constexpr expected& operator=(const expected&) = default;
  constexpr expected& operator=(expected&&) = default;

  // Excludes unexpected and expected so that assigning those reaches the overloads that may change
  // the side.
  template <class U = T>
  requires(!is_same_v<remove_cvref_t<U>, expected> && !quillora_compat::is_unexpected<remove_cvref_t<U>> &&
           is_constructible_v<T, U> && is_assignable_v<T&, U>) constexpr expected&
  operator=(U&& value) {
    // A held value is assigned to, which lets T reuse what it owns. A held error has to be
    // destroyed and a T constructed in its place.
    if (has_value()) {
      **this = std::forward<U>(value);
    } else {
      storage_.template emplace<0>(std::forward<U>(value));
    }
    return *this;
  }

  // Replaces whatever is held, value or error, with a newly constructed error; a previous error is
  // not assigned to.
  template <class G>
  constexpr expected& operator=(const unexpected<G>& e) {
    storage_.template emplace<1>(in_place, e.error());
    return *this;
  }

  template <class G>
  constexpr expected& operator=(unexpected<G>&& e) {
    storage_.template emplace<1>(in_place, std::move(e).error());
    return *this;
  }

  // Destroys the value or error held and constructs a new value, so references to the old contents
  // are no longer valid.
  template <class... Args>
  constexpr T& emplace(Args&&... args) {
    return storage_.template emplace<0>(std::forward<Args>(args)...);
  }

  // Works across sides too: a value swapped with an error leaves each object holding what the
  // other had.
  constexpr void swap(expected& other) { storage_.swap(other.storage_); }
  friend constexpr void swap(expected& x, expected& y) { x.swap(y); }

  // The one test of the state in this class; it relies on the value being the variant's first
  // alternative.
  constexpr bool has_value() const noexcept { return storage_.index() == 0; }
  constexpr explicit operator bool() const noexcept { return has_value(); }

  // get_if gives null when an error is held, so this and the dereference operators need
  // has_value() to be true. They check nothing themselves; value() is the checked access.
  constexpr const T* operator->() const noexcept { return get_if<0>(&storage_); }
  constexpr T* operator->() noexcept { return get_if<0>(&storage_); }
  constexpr const T& operator*() const& noexcept { return *get_if<0>(&storage_); }
  constexpr T& operator*() & noexcept { return *get_if<0>(&storage_); }
  constexpr const T&& operator*() const&& noexcept { return std::move(*get_if<0>(&storage_)); }
  constexpr T&& operator*() && noexcept { return std::move(*get_if<0>(&storage_)); }

  // Checked access: throws a copy of the error when there is no value, leaving this object
  // unchanged.
  constexpr const T& value() const& {
    if (!has_value()) throw bad_expected_access<E>(error());
    return **this;
  }
  constexpr T& value() & {
    if (!has_value()) throw bad_expected_access<E>(error());
    return **this;
  }
  // On a temporary the value is moved out, and on failure the error is moved into the exception
  // instead of copied.
  constexpr T&& value() && {
    if (!has_value()) throw bad_expected_access<E>(std::move(error()));
    return std::move(**this);
  }

  // Needs has_value() to be false, since get_if<1> is null otherwise. The second error() takes the
  // E out of its unexpected wrapper.
  constexpr const E& error() const& noexcept { return get_if<1>(&storage_)->error(); }
  constexpr E& error() & noexcept { return get_if<1>(&storage_)->error(); }
  constexpr const E&& error() const&& noexcept { return std::move(get_if<1>(&storage_)->error()); }
  constexpr E&& error() && noexcept { return std::move(get_if<1>(&storage_)->error()); }

  // The fallback argument is evaluated by the caller even when a value is held, but it is
  // converted to T only when needed.
  template <class U>
  constexpr T value_or(U&& fallback) const& {
    return has_value() ? **this : static_cast<T>(std::forward<U>(fallback));
  }
  // Moves the held value out, so a move-only T works here.
  template <class U>
  constexpr T value_or(U&& fallback) && {
    return has_value() ? std::move(**this) : static_cast<T>(std::forward<U>(fallback));
  }

  // The sides are compared first, so a value never equals an error even when T and E compare
  // equal. Only the contents of the shared side are then compared.
  template <class T2, class E2>
  requires(!is_void_v<T2>) friend constexpr bool operator==(const expected& x, const expected<T2, E2>& y) {
    if (x.has_value() != y.has_value()) return false;
    return x.has_value() ? *x == *y : x.error() == y.error();
  }
  // An expected holding an error equals no plain value. Operands of type unexpected go to the
  // overload below.
  template <class T2>
  requires(!quillora_compat::is_unexpected<T2>) friend constexpr bool operator==(const expected& x, const T2& v) {
    return x.has_value() && static_cast<bool>(*x == v);
  }
  template <class E2>
  friend constexpr bool operator==(const expected& x, const unexpected<E2>& e) {
    return !x.has_value() && static_cast<bool>(x.error() == e.error());
  }

 private:
  using storage_type = variant<T, unexpected<E>>;
  storage_type storage_;
};

// Success without a value: the same layout, with an empty monostate at index 0 in place of T.
// Errors stay at index 1, so has_value() and error() work as in the primary template.
template <class E>
class expected<void, E> {
 public:
  using value_type = void;
  using error_type = E;
  using unexpected_type = unexpected<E>;
  template <class U>
  using rebind = expected<U, E>;

  // A variant starts on its first alternative, so a default-constructed object means success. This
  // is why a function can return {} when it is done.
  constexpr expected() noexcept {}
  constexpr expected(const expected&) = default;
  constexpr expected(expected&&) = default;

  template <class G>
  requires is_constructible_v<E, const G&>
  constexpr explicit(!is_convertible_v<const G&, E>) expected(const unexpected<G>& e)
      : storage_(in_place_index<1>, in_place, e.error()) {}

  template <class G>
  requires is_constructible_v<E, G>
  constexpr explicit(!is_convertible_v<G, E>) expected(unexpected<G>&& e)
      : storage_(in_place_index<1>, in_place, std::move(e).error()) {}

  constexpr explicit expected(in_place_t) noexcept {}

  template <class... Args>
  constexpr explicit expected(unexpect_t, Args&&... args)
      : storage_(in_place_index<1>, in_place, std::forward<Args>(args)...) {}

  constexpr expected& operator=(const expected&) = default;
  constexpr expected& operator=(expected&&) = default;

  template <class G>
  constexpr expected& operator=(const unexpected<G>& e) {
    storage_.template emplace<1>(in_place, e.error());
    return *this;
  }
  template <class G>
  constexpr expected& operator=(unexpected<G>&& e) {
    storage_.template emplace<1>(in_place, std::move(e).error());
    return *this;
  }

  // Returns to success, destroying an error if one is held.
  constexpr void emplace() noexcept { storage_.template emplace<0>(); }
  constexpr void swap(expected& other) { storage_.swap(other.storage_); }

  constexpr bool has_value() const noexcept { return storage_.index() == 0; }
  constexpr explicit operator bool() const noexcept { return has_value(); }
  // Does nothing, but lets generic code dereference an expected without a special case for void.
  constexpr void operator*() const noexcept {}
  // Has nothing to return; it is called for its check, which throws the error when there is one.
  constexpr void value() const& {
    if (!has_value()) throw bad_expected_access<E>(error());
  }
  constexpr void value() && {
    if (!has_value()) throw bad_expected_access<E>(std::move(error()));
  }

  constexpr const E& error() const& noexcept { return get_if<1>(&storage_)->error(); }
  constexpr E& error() & noexcept { return get_if<1>(&storage_)->error(); }
  constexpr const E&& error() const&& noexcept { return std::move(get_if<1>(&storage_)->error()); }
  constexpr E&& error() && noexcept { return std::move(get_if<1>(&storage_)->error()); }

  // Two successes are equal with nothing more to compare. The short circuit also keeps error()
  // from being called when there is none.
  template <class E2>
  friend constexpr bool operator==(const expected& x, const expected<void, E2>& y) {
    if (x.has_value() != y.has_value()) return false;
    return x.has_value() || static_cast<bool>(x.error() == y.error());
  }
  template <class E2>
  friend constexpr bool operator==(const expected& x, const unexpected<E2>& e) {
    return !x.has_value() && static_cast<bool>(x.error() == e.error());
  }

 private:
  // A variant cannot hold void, so monostate stands for success.
  variant<monostate, unexpected<E>> storage_;
};

}  // namespace std

#endif
