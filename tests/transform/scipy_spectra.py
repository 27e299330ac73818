#!/usr/bin/env python3
"""The scipy.signal side of the spectral tests: reads samples (one number a
line) and prints scipy's result, every number in its shortest round-trip
form, one row a line.

    scipy_spectra.py window NAME COUNT
    scipy_spectra.py welch|csd|coherence|spectrogram X [Y] key=value ...

keys: segment overlap nfft window detrend scaling sides average rate.
welch and coherence print "frequency value", csd "frequency re im",
spectrogram a line of frame times, then per frequency "frequency values...".
"""
import sys

import numpy as np
from scipy import signal


def window_of(name):
    if ":" in name:
        shape, parameter = name.split(":")
        return (shape, float(parameter))
    return {"rect": "boxcar"}.get(name, name)


def show(*columns):
    for row in zip(*columns):
        print(" ".join(repr(float(v)) for v in row))


def main(argv):
    if argv[1] == "window":
        show(signal.get_window(window_of(argv[2]), int(argv[3]), fftbins=True))
        return
    what = argv[1]
    files = [a for a in argv[2:] if "=" not in a]
    keys = dict(a.split("=", 1) for a in argv[2:] if "=" in a)
    x = [np.loadtxt(f, ndmin=1) for f in files]
    common = dict(
        fs=float(keys.get("rate", "1")),
        window=window_of(keys.get("window", "hann")),
        nperseg=int(keys["segment"]),
        noverlap=int(keys["overlap"]),
        nfft=int(keys["nfft"]),
        detrend={"none": False, "mean": "constant", "linear": "linear"}[keys.get("detrend", "mean")],
    )
    onesided = keys.get("sides", "one") == "one"
    scaling = keys.get("scaling", "density")
    if what == "welch":
        f, p = signal.welch(x[0], return_onesided=onesided, scaling=scaling,
                            average=keys.get("average", "mean"), **common)
        show(f, p)
    elif what == "csd":
        f, p = signal.csd(x[0], x[1], return_onesided=onesided, scaling=scaling,
                          average=keys.get("average", "mean"), **common)
        show(f, p.real, p.imag)
    elif what == "coherence":
        f, c = signal.coherence(x[0], x[1], **common)
        show(f, c)
    elif what == "spectrogram":
        f, t, s = signal.spectrogram(x[0], return_onesided=onesided, scaling=scaling, **common)
        print(" ".join(repr(float(v)) for v in t))
        for i in range(len(f)):
            print(" ".join(repr(float(v)) for v in [f[i], *s[i]]))


if __name__ == "__main__":
    main(sys.argv)
