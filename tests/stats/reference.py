#!/usr/bin/python3
"""Prints SciPy's and numpy's figures for fixed samples, one case a line:

    kind name|a values|b values|expected figures

so that the statistics library can be checked against an independent
implementation. The samples come from seeded generators and are printed with
every digit, so both sides see the same doubles.
"""
import math
import warnings
from fractions import Fraction
from itertools import combinations

import numpy as np
from scipy import stats

CONFIDENCE = 0.95
TAIL = (1 - CONFIDENCE) / 2
# Up to this many times in all, the unpaired interval's ranks are exact.
EXACT_RUNS = 64
NONE = float("nan")  # a figure there is none of: no interval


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
    k = 0
    while k + 1 <= n // 2 and stats.binom.cdf(k, n, 0.5) <= TAIL:
        k += 1
    return k


def least(rank, start):
    n = start
    while rank(n) == 0:
        n += 1
    return n


def signed_ranks(a, b):
    """Each round's log ratio replaced by a number that sorts and ties as it
    does in exact arithmetic: the rank of max/min among the rounds' exact
    fractions (doubles are exact binary fractions), signed by which took longer.
    The signed-rank test sees only ranks and signs, so its figures are those
    of the exact log ratios."""
    magnitudes = [Fraction(max(x, y)) / Fraction(min(x, y)) for x, y in zip(a, b)]
    order = {m: i + 1 for i, m in enumerate(sorted(set(magnitudes)))}
    return [0.0 if x == y else math.copysign(order[m], y - x)
            for x, y, m in zip(a, b, magnitudes)]


def paired(a, b):
    a, b = np.asarray(a, dtype=float), np.asarray(b, dtype=float)
    ratios = np.sort(b / a)
    k = binomial_rank(len(ratios))
    p = stats.wilcoxon(signed_ranks(a, b), zero_method="wilcox", correction=False,
                       method="approx").pvalue
    low, high = (ratios[k - 1], ratios[len(ratios) - k]) if k else (NONE, NONE)
    return [np.median(ratios), low, high, p, least(binomial_rank, 2)]


def rank_sum_counts(n, m):
    """How many orders of n and m values give each Mann-Whitney U: the
    coefficients of the Gaussian binomial, prod (1 - q^(m+i)) / (1 - q^i)."""
    counts = [1] + [0] * (n * m)
    for i in range(1, n + 1):
        for u in range(i, len(counts)):  # divided by 1 - q^i
            counts[u] += counts[u - i]
        for u in range(len(counts) - 1, m + i - 1, -1):  # times 1 - q^(m+i)
            counts[u] -= counts[u - m - i]
    return counts


def mann_whitney_rank(n, m):
    if n + m <= EXACT_RUNS:
        counts = rank_sum_counts(n, m)
        total, below, k = sum(counts), 0, 0
        while True:
            below += counts[k]
            if below / total > TAIL:
                return k
            k += 1
    z = stats.norm.ppf(1 - TAIL)
    return max(math.floor(n * m / 2 - z * math.sqrt(n * m * (n + m + 1) / 12)), 0)


def unpaired(a, b):
    a, b = np.asarray(a, dtype=float), np.asarray(b, dtype=float)
    # Every pairwise difference, materialised: the brute force the library avoids.
    differences = np.sort(np.subtract.outer(np.log(b), np.log(a)).ravel())
    n, m = len(a), len(b)
    k = mann_whitney_rank(n, m)
    p = stats.mannwhitneyu(a, b, use_continuity=False, alternative="two-sided",
                           method="asymptotic").pvalue
    low, high = ((math.exp(differences[k - 1]), math.exp(differences[n * m - k])) if k
                 else (NONE, NONE))
    needed = least(lambda s: mann_whitney_rank(s, max(s, n, m)), 2)
    return [math.exp(np.median(differences)), low, high, p, needed]


def median_spread(sample):
    """Price and Bonett's standard errors of a log median, below and above
    it, from order statistics c and n + 1 - c, bounds moved out by half the
    smallest gap when some times tie."""
    x = np.sort(np.asarray(sample, dtype=float))
    n = len(x)
    c = max(1, round((n + 1) / 2 - math.sqrt(n)))
    z = stats.norm.ppf(1 - stats.binom.cdf(c - 1, n, 0.5))
    gaps = np.diff(x)
    grain = gaps[gaps > 0].min() / 2 if (gaps == 0).any() and (gaps > 0).any() else 0.0
    middle = math.log(np.median(x))
    low, high = x[c - 1], x[n - c]
    return (middle, (middle - math.log(low - min(grain, low / 2))) / z,
            (math.log(high + grain) - middle) / z, n - 1)


def welch(e1, d1, e2, d2):
    variance = e1 * e1 + e2 * e2
    spread = e1 ** 4 / d1 + e2 ** 4 / d2
    return math.sqrt(variance), (variance * variance / spread if spread > 0 else math.inf)


def critical(degrees):
    return stats.norm.ppf(1 - TAIL) if math.isinf(degrees) else stats.t.ppf(1 - TAIL, degrees)


def medians(a, b):
    ma, a_below, a_above, da = median_spread(a)
    mb, b_below, b_above, db = median_spread(b)
    distance = mb - ma
    down = welch(b_below, db, a_above, da)
    up = welch(b_above, db, a_below, da)
    error, degrees = down if distance > 0 else up
    if distance == 0:
        p = 1.0
    elif error == 0:
        p = 0.0
    else:
        law = stats.norm if math.isinf(degrees) else stats.t(degrees)
        p = 2 * law.sf(abs(distance) / error)
    low, high = NONE, NONE
    if min(len(a), len(b)) >= 5:
        low = math.exp(distance - critical(down[1]) * down[0])
        high = math.exp(distance + critical(up[1]) * up[0])
    return [math.exp(distance), low, high, p, 5]


def check_counts():
    """The counts against every order of a few small samples, one by one."""
    for n, m in [(2, 2), (2, 7), (3, 5), (4, 6)]:
        brute = [0] * (n * m + 1)
        for first in combinations(range(n + m), n):
            brute[sum(p - i for i, p in enumerate(first))] += 1
        assert brute == rank_sum_counts(n, m), (n, m)


def reciprocal_rounds(seed, rounds):
    """Whole times whose ratios repeat exactly, one way or the other: a few
    base pairs, scaled by whole factors and swapped at random."""
    generator = np.random.RandomState(seed)
    bases = [(139, 140), (100, 110), (97, 101), (250, 250), (1000, 1003)]
    a, b = [], []
    for _ in range(rounds):
        x, y = bases[generator.randint(len(bases))]
        scale = generator.randint(1, 40)
        if generator.randint(2):
            x, y = y, x
        a.append(float(x * scale))
        b.append(float(y * scale))
    return a, b


def nanoseconds_apart(rounds):
    """Ten-second times in whole nanoseconds a few nanoseconds apart: ratios
    that differ as fractions but round to the same double, and some equal."""
    a, b = [], []
    for i in range(rounds):
        base = 10_000_000_000 + 7 * i
        step = 1 + i % 3
        x, y = (base, base + step) if i % 4 else (base + step, base)
        a.append(float(x))
        b.append(float(y))
    return a, b


def theil_sen(x, y):
    """SciPy's Theil-Sen line with its slope's interval and the intercept
    its 'joint' method gives, the median of y - slope x; then what the
    program builds on them: the intercept's interval, the least and the most
    median of y - s x for a slope s inside the slope's interval, and where
    the line crosses 0 with the interval of the zeros of those lines (NaN
    where there is none). Both intervals are found here by brute force, over
    a fine grid of slopes and every slope between two points (the breaks),
    not as the program finds them. Below five points there is no interval."""
    x, y = np.asarray(x, dtype=float), np.asarray(y, dtype=float)
    slope, intercept, low, high = stats.theilslopes(y, x, alpha=CONFIDENCE, method="joint")
    if len(x) < 5:
        low = high = NONE
    at = -intercept / slope if slope != 0 else NONE
    ends, crossing = [NONE, NONE], [NONE, NONE]
    if not math.isnan(low):
        pairwise = [(y[j] - y[i]) / (x[j] - x[i]) for i, j in combinations(range(len(x)), 2)
                    if x[i] != x[j]]
        slopes = np.concatenate([np.linspace(low, high, 2001),
                                 [s for s in pairwise if low <= s <= high]])
        intercepts = np.array([np.median(y - s * x) for s in slopes])
        ends = [intercepts.min(), intercepts.max()]
        if low > 0 and high > 0 or low < 0 and high < 0:
            zeros = -intercepts / slopes
            crossing = [zeros.min(), zeros.max()]
    return [slope, intercept, low, high, *ends, at, *crossing]


def sweep_sizes(first, last, factor):
    sizes = [first]
    while sizes[-1] * factor <= last:
        sizes.append(sizes[-1] * factor)
    return np.asarray(sizes, dtype=float) / 2**20


def emit(kind, name, a, b, figures):
    text = lambda values: " ".join(repr(float(v)) for v in values)
    print(f"{kind} {name}|{text(a)}|{text(b)}|{text(figures)}")


def main():
    # SciPy warns about small samples; the figures are wanted all the same.
    warnings.simplefilter("ignore")
    check_counts()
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
        "two": ([100.0, 110], [150.0, 160]),
        "five": ([100.0, 110, 120, 130, 140], [120.0, 130, 150, 160, 170]),
        "six": ([100.0, 110, 120, 130, 140, 150], [120.0, 130, 150, 160, 170, 200]),
        "seven": ([100.0, 110, 120, 130, 140, 150, 160], [120.0, 130, 150, 160, 170, 200, 150]),
        # Equal and reciprocal ratios (140/139, 139/140, 280/278...) tie.
        "reciprocals40": reciprocal_rounds(13, 40),
        "reciprocals300": reciprocal_rounds(14, 300),
        "nanoseconds": nanoseconds_apart(24),
        # Times that are not whole: a round and its reciprocal still tie.
        "fractions": ([1.5, 2.25, 0.3, 0.7, 1.5, 0.125, 3.0, 2.5],
                      [2.25, 1.5, 0.7, 0.3, 1.25, 0.25, 2.5, 3.0]),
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
        # Around the fewest times whose interval reaches 95%: 2 with 8, 3 with
        # 5, 4 with 4 (exactly, not from the normal approximation).
        "two": ([10.0, 11], [20.0, 22]),
        "two7": ([10.0, 11], [20.0, 22, 21, 23, 24, 25, 26]),
        "two8": ([10.0, 11], [20.0, 22, 21, 23, 24, 25, 26, 27]),
        "three3": ([10.0, 11, 12], [20.0, 22, 21]),
        "three4": ([10.0, 11, 12], [20.0, 22, 21, 23]),
        "three5": ([10.0, 11, 12], [20.0, 22, 21, 23, 24]),
        "four4": ([10.0, 11, 12, 13], [20.0, 22, 21, 23]),
        "thirty34": (times(15, 30, 190, 0.3), times(16, 34, 200, 0.3)),
        "thirty35": (times(17, 30, 190, 0.3), times(18, 35, 200, 0.3)),
        # Whole nanoseconds, many equal: ties in the ranks of the times.
        "equalns": ([float(x) for x in np.random.RandomState(19).choice(
                        [150_000, 150_001, 150_002, 149_999], 40)],
                    [float(x) for x in np.random.RandomState(20).choice(
                        [150_000, 150_001, 150_003], 37)]),
        "fractions": (times(11, 33, 0.5, 1.0, False), times(12, 20, 0.4, 1.0, False)),
    }
    for name, (a, b) in samples.items():
        emit("unpaired", name, a, b, unpaired(a, b))

    spreads_differ = {
        "wide5narrow60": (times(21, 5, 140, 1.0, False), times(22, 60, 140, 0.05, False)),
        "narrow60wide5": (times(23, 60, 140, 0.05, False), times(24, 5, 140, 1.0, False)),
        "slower200x150": (times(7, 200, 190, 0.3), times(8, 150, 210, 0.3)),
        "even20x20": (times(25, 20, 140, 0.5, False), times(26, 20, 140, 0.05, False)),
        # Whole microseconds that tie: the bounds move out by half a grain.
        "rounded500": (times(27, 500, 140, 0.05), times(28, 500, 141, 0.05)),
        "tiesall": ([140.0] * 7, [141.0] * 6),
        "equal": ([5.0, 5, 6, 6, 6, 7, 7, 9], [5.0, 5, 6, 6, 6, 7, 7, 9]),
        # Too few for an interval: the ratio and p only.
        "four": ([10.0, 11, 12, 13], [20.0, 22, 21, 23, 24]),
    }
    for name, (a, b) in spreads_differ.items():
        emit("medians", name, a, b, medians(a, b))

    # Per-size medians of a sweep, in microseconds against mebibytes: a fixed
    # cost and a cost per MiB with multiplicative noise, and differences of
    # two methods that cross, do not, or barely slope.
    quadruple = sweep_sizes(4096, 64 << 20, 4)
    double = sweep_sizes(4096, 64 << 20, 2)
    noise = lambda seed, n: times(seed, n, 1, 0.05, False)
    lines = {
        "quadruple": (quadruple, (5 + 120 * quadruple) * noise(21, len(quadruple))),
        "double": (double, (4 + 135 * double) * noise(22, len(double))),
        "crossing": (double, -3 + 0.8 * double + 0.2 * (noise(23, len(double)) - 1)),
        "apart": (quadruple, 2 + 0.01 * quadruple * noise(24, len(quadruple))),
        "flat": (quadruple, np.array([0.5, -0.2, 0.1, 0.3, -0.4, 0.2, -0.1, 0.4])),
        "ties": (quadruple, np.array([5.0, 5, 5, 7, 7, 20, 80, 300])),
        "three": (quadruple[:3], np.array([5.0, 6.5, 12.0])),
        "five": (quadruple[:5], np.array([5.0, 6.5, 12.0, 35.0, 130.0])),
    }
    for name, (x, y) in lines.items():
        emit("theilsen", name, x, y, theil_sen(x, y))


if __name__ == "__main__":
    main()
