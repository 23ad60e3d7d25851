#!/usr/bin/python3
"""Prints SciPy's and numpy's figures for fixed samples, one case a line:

    kind name|a values|b values|expected figures

so that the statistics library can be checked against an independent
implementation. The samples come from seeded generators and are printed with
every digit, so both sides see the same doubles.
"""
import math
import warnings

import numpy as np
from scipy import stats

CONFIDENCE = 0.95


def times(seed, n, median, sigma, integers=True):
    values = np.random.RandomState(seed).lognormal(math.log(median), sigma, n)
    return np.round(values) if integers else values


def spread(sample):
    x = np.asarray(sample, dtype=float)
    q1, q3 = np.percentile(x, [25, 75])
    iqr = q3 - q1
    severe = np.sum((x < q1 - 3 * iqr) | (x > q3 + 3 * iqr))
    beyond = np.sum((x < q1 - 1.5 * iqr) | (x > q3 + 1.5 * iqr))
    std = np.std(x, ddof=1) if len(x) > 1 else 0.0
    return [len(x), x.min(), x.max(), x.mean(), std, *np.percentile(x, [50, 90, 99]),
            beyond - severe, severe]


def binomial_rank(n):
    """Largest k with P(X <= k - 1) <= alpha / 2 for X ~ Binomial(n, 1/2)."""
    tail = (1 - CONFIDENCE) / 2
    k = 0
    while k + 1 <= n // 2 and stats.binom.cdf(k, n, 0.5) <= tail:
        k += 1
    return k


def paired(a, b):
    a, b = np.asarray(a, dtype=float), np.asarray(b, dtype=float)
    ratios = np.sort(b / a)
    k = binomial_rank(len(ratios))
    low = max(k, 1)
    p = stats.wilcoxon(np.log(b / a), zero_method="wilcox", correction=False,
                       method="approx").pvalue
    return [np.median(ratios), ratios[low - 1], ratios[len(ratios) - low], p, k]


def unpaired(a, b):
    a, b = np.asarray(a, dtype=float), np.asarray(b, dtype=float)
    # Every pairwise difference, materialised: the brute force the library avoids.
    differences = np.sort(np.subtract.outer(np.log(b), np.log(a)).ravel())
    n, m = len(a), len(b)
    z = stats.norm.ppf(1 - (1 - CONFIDENCE) / 2)
    k = math.floor(n * m / 2 - z * math.sqrt(n * m * (n + m + 1) / 12))
    k = max(k, 0)
    low = max(k, 1)
    p = stats.mannwhitneyu(a, b, use_continuity=False, alternative="two-sided",
                           method="asymptotic").pvalue
    return [math.exp(np.median(differences)), math.exp(differences[low - 1]),
            math.exp(differences[n * m - low]), p, k]


def emit(kind, name, a, b, figures):
    text = lambda values: " ".join(repr(float(v)) for v in values)
    print(f"{kind} {name}|{text(a)}|{text(b)}|{text(figures)}")


def main():
    # SciPy warns about small samples; the figures are wanted all the same.
    warnings.simplefilter("ignore")
    spreads = {
        "one": [250.0],
        "two": [3.0, 1.0],
        "five": [5.0, 1.0, 4.0, 2.0, 3.0],
        "ties": [7.0] * 6 + [8.0] * 3 + [30.0],
        "outliers": [100.0] * 4 + [101.0, 102.0, 103.0, 104.0, 110.0, 300.0, 1000.0, 5.0],
        "lognormal200": times(1, 200, 190, 0.4),
        "fractions": times(2, 37, 1.5, 1.0, integers=False),
    }
    for name, sample in spreads.items():
        emit("spread", name, sample, [], spread(sample))

    base = times(3, 200, 190, 0.3)
    pairs = {
        "slower200": (base, np.round(base * 1.05 * times(4, 200, 1, 0.05, False))),
        "same200": (base, np.round(base * times(5, 200, 1, 0.1, False))),
        "faster40": (base[:40], np.round(base[:40] * 0.8 * times(6, 40, 1, 0.1, False))),
        # Six rounds are the fewest whose interval reaches 95%; five give none.
        "six": ([100.0, 110, 120, 130, 140, 150], [120.0, 130, 150, 160, 170, 200]),
        "five": ([100.0, 110, 120, 130, 140], [120.0, 130, 150, 160, 170]),
        # Equal runs (dropped by the test) and ratios that tie.
        "zerosties": ([100.0, 200, 300, 100, 50, 80, 90, 100],
                      [100.0, 220, 330, 110, 50, 96, 99, 90]),
    }
    for name, (a, b) in pairs.items():
        emit("paired", name, a, b, paired(a, b))

    samples = {
        "slower200x150": (times(7, 200, 190, 0.3), times(8, 150, 210, 0.3)),
        "same60x61": (times(9, 60, 1000, 0.2), times(10, 61, 1000, 0.2)),
        # Few distinct values: many tied ranks and tied differences.
        "ties": ([5.0, 5, 6, 6, 6, 7, 7, 9], [6.0, 6, 7, 7, 7, 8, 8, 8, 9]),
        "five": ([300.0, 310, 290, 305, 295], [200.0, 210, 190, 205, 195]),
        "two": ([10.0, 11], [20.0, 22]),
        "fractions": (times(11, 33, 0.5, 1.0, False), times(12, 20, 0.4, 1.0, False)),
    }
    for name, (a, b) in samples.items():
        emit("unpaired", name, a, b, unpaired(a, b))


if __name__ == "__main__":
    main()
