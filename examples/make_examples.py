#!/usr/bin/env python3
"""Writes the example data files in the program's own format: a header
"count minimum maximum" and one value a line, every number as "%lg" prints it.
Run it in this folder; the noise is seeded, so the files come out the same."""
import math
import random

TWO_PI = 6.28318530717958


def write(name, values):
    # Rounding residue such as sin(pi) = 1.2e-16 is written as the 0 it is.
    values = [0.0 if abs(v) < 1e-12 else v for v in values]
    with open(name, "w") as out:
        out.write("%d %g %g\n" % (len(values), min(values), max(values)))
        for value in values:
            out.write("%g\n" % value)


# 8 whole cycles in 256 points: all the power in one frequency.
write("sine.dat", [math.sin(TWO_PI * 8 * i / 256) for i in range(256)])

# 5 Hz and 40 Hz sampled at 256 Hz for 2 s, with a little noise: a low-pass
# cutoff between the two keeps the slow wave only.
rng = random.Random(1987)
write("twosines.dat",
      [math.sin(TWO_PI * 5 * i / 256) + 0.5 * math.sin(TWO_PI * 40 * i / 256)
       + rng.gauss(0.0, 0.1) for i in range(512)])

# A unit impulse: its spectrum is flat.
write("impulse.dat", [1.0] + [0.0] * 255)

# 100 points of a cosine: not a power of two, so loading it shows the
# zero-fill notice and pads it to 128 points.
write("short100.dat", [math.cos(TWO_PI * 5 * i / 100) for i in range(100)])

# An oscilloscope's CSV export: a few lines about the capture, a header row
# and 2048 samples 10 us apart of 25 whole cycles of a tone on an offset,
# for the import of columns of text.
with open("scope.csv", "w") as out:
    out.write("Instrument,oscilloscope\nChannel,2\nSample interval,1e-05\ntime,volts\n")
    for i in range(2048):
        out.write("%.5f,%g\n" % (i * 1e-05, 0.2 + 0.5 * math.sin(TWO_PI * 25 * i / 2048)))
