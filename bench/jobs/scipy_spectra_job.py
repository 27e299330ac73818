#!/usr/bin/env python3
"""The spectral jobs as scipy.signal does them, for bench/spectra_vs_scipy.sh:
read a data file (its header line, then one number a line), compute, and
write the same CSV korvane writes, every number in its shortest round-trip
form.

    scipy_spectra_job.py psd|spectrogram IN.dat OUT.csv RATE SEGMENT
"""
import sys

import numpy as np
from scipy import signal


def main(what, name, out, rate, segment):
    with open(name) as f:
        f.readline()
        x = np.array(f.read().split(), dtype=float)
    if what == "psd":
        frequency, p = signal.welch(x, fs=rate, nperseg=segment)
        with open(out, "w") as f:
            f.write("frequency_hz,psd_v2_per_hz\n")
            f.write("".join(f"{a!r},{b!r}\n" for a, b in zip(frequency.tolist(), p.tolist())))
        return
    frequency, time, s = signal.spectrogram(x, fs=rate, nperseg=segment)
    with open(out, "w") as f:
        f.write("time_s\\frequency_hz," + ",".join(map(repr, frequency.tolist())) + "\n")
        for j in range(s.shape[1]):
            f.write(repr(float(time[j])) + "," + ",".join(map(repr, s[:, j].tolist())) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4]), int(sys.argv[5]))
