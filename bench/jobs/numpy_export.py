"""The export as numpy would do it, for the export comparison: a data file
read with loadtxt (its header skipped) and written with savetxt as CSV
with the index and the time axis, each number with 17 significant digits
(numpy has no shortest form in savetxt).
    python3 numpy_export.py IN.dat INTERVAL OUT.csv
"""
import sys

import numpy as np

values = np.loadtxt(sys.argv[1], skiprows=1)
interval = float(sys.argv[2])
index = np.arange(len(values))
np.savetxt(sys.argv[3], np.column_stack([index, index * interval, values]), fmt=["%d", "%.17g", "%.17g"],
           delimiter=",", header="index,time,value", comments="")
