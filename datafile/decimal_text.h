// Short decimal numbers read quickly and exactly: the numbers data files
// and CSVs mostly hold ("0.734519", "419.4303", "-1.25e-05") come to a
// double in a few steps where std::from_chars takes about 20 ns.
#pragma once

namespace datafile {

// The number at the front of [first, last) in std::from_chars' grammar for
// a general double (an optional '-', digits with an optional point, an
// optional exponent), when it has at most 19 digits and its value is a
// digit string of at most 2^53 times a power of ten from 10^-22 to 10^22:
// one multiplication or division of two exact doubles, rounded once, which
// is the correctly rounded value from_chars gives. True with the value and
// where the number stops; false, with nothing set, for every other text,
// which the caller reads with from_chars.
bool read_short_decimal(const char* first, const char* last, double& value, const char*& stop);

}  // namespace datafile
