// Where to cut a recording so that no word is cut: the quietest short stretch
// of a range.
#pragma once

#include <cstddef>
#include <span>

namespace quillora {

// Which of equally quiet stretches to take: the one farthest from the speech
// the cut bounds, so that a pause inside a sentence never wins over the
// silence around it.
enum class QuietTie { Earliest, Latest };

// The middle of the `window` samples, lying wholly within [from, to), whose
// energy (sum of squares) is the least. When the range is shorter than the
// window, its middle.
std::size_t quietest_point(std::span<const float> samples, std::size_t from, std::size_t to, std::size_t window,
                           QuietTie tie = QuietTie::Earliest);

}  // namespace quillora
