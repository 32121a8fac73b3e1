#!/usr/bin/python3
"""Writes the reference fits that the Holt-Winters fitter is checked against.

Each fixture is a daily series fitted by statsmodels' ExponentialSmoothing with additive
trend, estimated initial states and either an additive weekly season or none; the file
keeps the series, the fitted sum of squared one-step errors, the smoothing parameters and
the next 30 forecasts. The series are drawn from fixed seeds and rounded to cents, so the
JSON holds them exactly.

Needs Debian's python3-statsmodels. Run from anywhere: tests/data/forecast/make_fixtures.py
"""

import json
import os
import warnings

import numpy as np
from statsmodels.tsa.holtwinters import ExponentialSmoothing

HERE = os.path.dirname(os.path.abspath(__file__))
HORIZON = 30
WEEK = np.array([12.0, -6.0, 3.0, 9.0, -14.0, -8.0, 4.0])


def seasonal_trend_noise(n, seed):
    """Steady growth, a fixed weekly pattern and noise: a typical shop's daily takings."""
    rng = np.random.default_rng(seed)
    t = np.arange(n)
    return 200 + 1.5 * t + 3 * WEEK[t % 7] + rng.normal(0, 8, n)


def drifting_level_and_season(n, seed):
    """A wandering level and a weekly pattern that changes week by week."""
    rng = np.random.default_rng(seed)
    level = 300 + np.cumsum(rng.normal(0.4, 4, n))
    pattern = 3 * WEEK.copy()
    y = np.empty(n)
    for i in range(n):
        y[i] = level[i] + pattern[i % 7] + rng.normal(0, 3)
        pattern[i % 7] += rng.normal(0, 2)
    return y


def wandering_trend(n, seed, slope_sd=0.3, noise=4.0):
    """A local linear trend whose slope drifts: no season at all."""
    rng = np.random.default_rng(seed)
    slope = 2 + np.cumsum(rng.normal(0, slope_sd, n))
    return 100 + np.cumsum(slope) + rng.normal(0, noise, n)


def wandering_trend_with_season(n, seed):
    """A drifting slope under a fixed weekly pattern."""
    rng = np.random.default_rng(seed)
    t = np.arange(n)
    slope = 1 + np.cumsum(rng.normal(0, 1.0, n))
    return 300 + np.cumsum(slope) + 3 * WEEK[t % 7] + rng.normal(0, 5, n)


def fit(y, seasonal):
    model = ExponentialSmoothing(
        y,
        trend="add",
        seasonal="add" if seasonal else None,
        seasonal_periods=7 if seasonal else None,
        initialization_method="estimated",
    )
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        result = model.fit()
    p = result.params
    alpha, beta = float(p["smoothing_level"]), float(p["smoothing_trend"])
    # The textbook forecast l_T + h b_T + s_{T+h-m(k+1)} from statsmodels' final states.
    # statsmodels 0.13 takes s_{T-m} instead of s_T at the horizons that are multiples of
    # m (a fault of that version, mended in later ones); elsewhere both agree.
    level, trend = float(result.level[-1]), float(result.trend[-1])
    textbook = []
    for h in range(1, HORIZON + 1):
        season = float(result.season[len(y) - 7 + (h - 1) % 7]) if seasonal else 0.0
        textbook.append(level + h * trend + season)
    raw = result.forecast(HORIZON)
    for h in range(1, HORIZON + 1):
        if not seasonal or h % 7 != 0:
            assert abs(textbook[h - 1] - raw[h - 1]) < 1e-9 * max(1.0, abs(raw[h - 1])), (h, textbook, raw)
    return {
        "sse": float(result.sse),
        "alpha": float(p["smoothing_level"]),
        "beta": float(p["smoothing_trend"]),
        "gamma": float(p["smoothing_seasonal"]) if seasonal else None,
        "forecast": [float(v) for v in raw],
        "forecast_textbook": textbook,
        # statsmodels also keeps the trend weight at or below the level weight; where that
        # bound holds the fit, a search over the whole unit box finds another optimum.
        "trend_weight_capped": bool(beta >= alpha - 1e-6 and beta > 1e-6),
    }


FIXTURES = [
    ("seasonal_trend_noise_90", True, seasonal_trend_noise(90, 11)),
    ("seasonal_trend_noise_120", True, seasonal_trend_noise(120, 12)),
    ("seasonal_drifting_100", True, drifting_level_and_season(100, 13)),
    ("seasonal_short_21", True, seasonal_trend_noise(21, 14)),
    ("seasonal_trend_drift_100", True, wandering_trend_with_season(100, 13)),
    ("trend_wandering_60", False, wandering_trend(60, 15)),
    ("trend_interior_60", False, wandering_trend(60, 15, slope_sd=0.8, noise=2.0)),
    ("trend_capped_60", False, wandering_trend(60, 21)),
    ("trend_seasonal_data_90", False, seasonal_trend_noise(90, 11)),
    ("trend_short_8", False, wandering_trend(8, 16)),
]


def main():
    for name, seasonal, raw in FIXTURES:
        y = np.round(raw, 2)
        fixture = {"name": name, "seasonal": seasonal, "series": [float(v) for v in y]}
        fixture.update(fit(y, seasonal))
        path = os.path.join(HERE, name + ".json")
        with open(path, "w", encoding="utf-8") as out:
            json.dump(fixture, out, indent=1)
            out.write("\n")
        print(f"{name}: n={len(y)} sse={fixture['sse']:.4f} alpha={fixture['alpha']:.4f} "
              f"beta={fixture['beta']:.4f} gamma={fixture['gamma']} capped={fixture['trend_weight_capped']}")


if __name__ == "__main__":
    main()
