#!/usr/bin/env python3
"""Writes the rank table: 100 score thresholds, one per line.

Final scores of arcade rounds spread roughly log-normally: most rounds end
early, a few run very long. The table is that distribution with its median at
250 points, the top 10 % from 1500 points and the top 1 % from about 6500,
sampled at every percentile; entry 0 is 0 so every score has a rank.
Thresholds are rounded to readable steps and kept strictly ascending.
"""
import math
import sys
from statistics import NormalDist

MEDIAN = 250.0
TOP10 = 1500.0


def nice(v):
    step = 1 if v < 100 else 5 if v < 500 else 10 if v < 2000 else 50
    return int(round(v / step) * step)


def thresholds():
    sigma = math.log(TOP10 / MEDIAN) / NormalDist().inv_cdf(0.9)
    out = [0]
    for k in range(1, 100):
        v = nice(MEDIAN * math.exp(sigma * NormalDist().inv_cdf(k / 100.0)))
        out.append(max(v, out[-1] + 1))
    return out


if __name__ == "__main__":
    with open(sys.argv[1], "w", newline="\n") as f:
        f.write("\n".join(str(t) for t in thresholds()) + "\n")
