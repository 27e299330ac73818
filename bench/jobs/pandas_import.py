"""The CSV import as pandas does it, for the import comparison: read_csv
alone, nothing written.
    python3 pandas_import.py IN.csv
"""
import sys

import pandas as pd

pd.read_csv(sys.argv[1])
