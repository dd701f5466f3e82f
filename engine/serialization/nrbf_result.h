#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <variant>

namespace engine {

/// Why a stream could not be read or a graph could not be written.
struct NrbfError {
    /// The offset used when the fault is not at one place in the stream.
    static constexpr std::size_t noOffset = static_cast<std::size_t>(-1);

    /// What is wrong, in words.
    std::string message;
    /// Byte offset in the stream where the fault was found, or noOffset.
    std::size_t offset = noOffset;

    /// The message, followed by " (at byte N)" when there is an offset.
    std::string Describe() const {
        if (offset == noOffset) return message;
        return message + " (at byte " + std::to_string(offset) + ")";
    }
};

/// Either a value or the error that prevented it.
template <class T>
class NrbfResult {
  public:
    /// A success holding `value`.
    NrbfResult(T value) : state(std::move(value)) {}
    /// A failure holding `error`.
    NrbfResult(NrbfError error) : state(std::move(error)) {}

    /// True when there is a value.
    bool Ok() const { return state.index() == 0; }
    /// The value; only when Ok().
    const T& Value() const& { return std::get<0>(state); }
    /// The value, to move or change; only when Ok().
    T& Value() & { return std::get<0>(state); }
    /// The error; only when !Ok().
    const NrbfError& Error() const { return std::get<1>(state); }

  private:
    std::variant<T, NrbfError> state;
};

}  // namespace engine
