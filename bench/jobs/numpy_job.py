"""The forward job as numpy would do it, for the whole-job comparison:
korvane's forward transform with the shipped options (both halves,
frequency 0 in the middle; amplitude and phase in [0, 2 pi)), the text read
with loadtxt and written with savetxt, each file saved at korvane's
durability (temporary file, fsync, rename, directory fsync).
    python3 numpy_job.py IN AMPLITUDE PHASE
"""
import os
import sys

import numpy as np


def save(path, values):
    directory = os.path.dirname(os.path.abspath(path))
    temporary = path + ".tmp"
    with open(temporary, "w") as f:
        f.write("%d %g %g\n" % (len(values), values.min(), values.max()))
        np.savetxt(f, values, fmt="%g")
        f.flush()
        os.fsync(f.fileno())
    os.rename(temporary, path)
    fd = os.open(directory, os.O_RDONLY | os.O_DIRECTORY)
    os.fsync(fd)
    os.close(fd)


def main(source, amplitude_path, phase_path):
    with open(source) as f:
        count = int(f.readline().split()[0])
        samples = np.loadtxt(f, max_rows=count)
    n = 1 << (count - 1).bit_length()
    spectrum = np.fft.fftshift(np.fft.fft(samples, n))
    amplitude = np.abs(spectrum)
    phase = np.where(amplitude > 0, np.mod(np.angle(spectrum), 2 * np.pi), 0.0)
    save(amplitude_path, amplitude)
    save(phase_path, phase)


if __name__ == "__main__":
    main(*sys.argv[1:4])
