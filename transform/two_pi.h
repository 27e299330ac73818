// The transform engine's value of 2 pi. It is the literal 6.28318530717958
// everywhere in transform/ (seven units in the last place below the double
// nearest 2 pi), never a computed 2 pi, so that the tables and the phases
// come out the same bits as they always have.
#pragma once

namespace transform {

constexpr double two_pi = 6.28318530717958;

}  // namespace transform
