#!/usr/bin/env python3
"""Writes the Korean lunisolar year table (lunar years 1900 to 2100) from ICU's dangi calendar.

Run once by hand; its output, data/calendar/lunar.txt, is committed and read by the build. Needs
python3-icu and python3-ephem (/usr/bin/python3 has both on Debian). Each record line is: the
Gregorian year in which the lunar year begins, the number of days of the lunar year, its leap month
(0: none) and thirteen binary digits of month lengths, bit 12 first: bit 12 is the leap month,
bit m - 1 month m; a set bit is a month of 30 days (else 29).

Every year is worked out a second time from the sky, with python3-ephem: a month begins on the day
(in Korean time, UTC+9) of a new moon, month 11 holds the winter solstice, and in a run of thirteen
months from one such month to the next, the first month that holds no principal solar term (the
sun at a multiple of 30 degrees) is the leap month, numbered as the month before it. The years in
which the two differ are named on the standard error and in the table's heading; ICU's dangi
calendar is the table's source, so its months are the ones written.

Usage: gen_lunar.py OUTPUT
"""

import datetime
import math
import sys

import ephem
import icu

FIRST_YEAR = 1900
LAST_YEAR = 2100
IS_LEAP_MONTH = 22  # UCAL_IS_LEAP_MONTH; PyICU does not name it
KOREAN_TIME = 9 * ephem.hour


def lunar_days(first, last):
    """Yields (gregorian date, lunar month, leap flag, lunar day) for every day from first to last."""
    dangi = icu.Calendar.createInstance(icu.Locale("ko_KR@calendar=dangi"))
    dangi.setTimeZone(icu.TimeZone.getGMT())
    gregorian = icu.GregorianCalendar(icu.TimeZone.getGMT())
    fields = icu.UCalendarDateFields
    day = first
    while day <= last:
        gregorian.clear()
        gregorian.set(day.year, day.month - 1, day.day, 12, 0, 0)
        dangi.setTime(gregorian.getTime())
        yield day, dangi.get(fields.MONTH) + 1, dangi.get(IS_LEAP_MONTH), dangi.get(fields.DAY_OF_MONTH)
        day += datetime.timedelta(days=1)


def icu_years():
    """{gregorian year of the lunar new year: [(month, leap, days), ...]} for the table's years."""
    years = {}
    months = None
    for day, month, leap, lunar_day in lunar_days(datetime.date(FIRST_YEAR, 1, 1), datetime.date(LAST_YEAR + 1, 3, 1)):
        if month == 1 and not leap and lunar_day == 1:
            months = years.setdefault(day.year, []) if FIRST_YEAR <= day.year <= LAST_YEAR else None
        if months is None:
            continue
        if lunar_day == 1:
            months.append([month, leap, 0])
        months[-1][2] += 1
    return years


def korean_day(moment):
    """The date in Korean time of an ephem moment (UTC)."""
    return ephem.Date(moment + KOREAN_TIME).datetime().date()


def sun_longitude(moment):
    return math.degrees(ephem.Ecliptic(ephem.Sun(ephem.Date(moment)), epoch=ephem.Date(moment)).lon)


def principal_terms(first, last):
    """{Korean date: longitude} of the principal solar terms of the Gregorian years first to last."""
    terms = {}
    for year in range(first, last + 1):
        for longitude in range(0, 360, 30):
            # The sun passes the vernal point about 20 March and moves about a degree a day.
            guess = ephem.Date((year, 3, 20)) + longitude * 365.2422 / 360
            lo, hi = guess - 12, guess + 12
            for _ in range(45):
                mid = (lo + hi) / 2
                if (sun_longitude(mid) - longitude + 540) % 360 - 180 < 0:
                    lo = mid
                else:
                    hi = mid
            terms[korean_day(hi)] = longitude
    return terms


def ephem_years():
    """The same mapping as icu_years, worked out from the new moons and the solar terms."""
    starts = []
    moment = ephem.Date((FIRST_YEAR - 1, 10, 1))
    while not starts or starts[-1] < datetime.date(LAST_YEAR + 2, 3, 1):
        moment = ephem.next_new_moon(moment)
        starts.append(korean_day(moment))
        moment = ephem.Date(moment + 1)
    terms = principal_terms(FIRST_YEAR - 1, LAST_YEAR + 2)
    sorted_terms = sorted(terms.items())

    def month_terms(i):
        return [longitude for day, longitude in sorted_terms if starts[i] <= day < starts[i + 1]]

    held = [month_terms(i) for i in range(len(starts) - 1)]
    solstices = [i for i, longitudes in enumerate(held) if 270 in longitudes]
    numbered = {}  # month index: (lunar month, leap)
    for this, following in zip(solstices, solstices[1:]):
        leap_found = following - this == 12  # twelve months between: no leap month in the run
        month = 11
        numbered[this] = (11, False)
        for i in range(this + 1, following):
            if not leap_found and not held[i]:
                leap_found = True
                numbered[i] = (month, True)
                continue
            month = month % 12 + 1
            numbered[i] = (month, False)
    years = {}
    months = None
    for i in sorted(numbered):
        month, leap = numbered[i]
        if month == 1 and not leap:
            year = starts[i].year
            months = years.setdefault(year, []) if FIRST_YEAR <= year <= LAST_YEAR else None
        if months is not None:
            months.append([month, int(leap), (starts[i + 1] - starts[i]).days])
    return years


def record(year, months):
    leap_month = 0
    bits = 0
    for month, leap, days in months:
        if days not in (29, 30):
            sys.exit(f"lunar year {year}: a month of {days} days")
        if leap:
            leap_month = month
        if days == 30:
            bits |= 1 << (12 if leap else month - 1)
    total = sum(days for _, _, days in months)
    return f"{year} {total} {leap_month} {bits:013b}"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    from_icu = icu_years()
    from_sky = ephem_years()
    if sorted(from_icu) != list(range(FIRST_YEAR, LAST_YEAR + 1)):
        sys.exit("not every lunar year was found in ICU's dangi calendar")
    records = []
    differing = []
    for year, months in sorted(from_icu.items()):
        records.append(record(year, months))
        sky = from_sky.get(year)
        if sky != months:
            differing.append(year)
            print(f"lunar year {year}: ICU {record(year, months)}, ephem {record(year, sky) if sky else 'none'}",
                  file=sys.stderr)
    lines = [
        f"# Korean lunisolar years {FIRST_YEAR} to {LAST_YEAR}, written by devtools/gen_lunar.py from ICU's dangi calendar",
        "# and checked against the new moons and solar terms of python3-ephem in Korean time; years where the",
        "# two differ (ICU's months are kept): " + (", ".join(map(str, differing)) or "none") + ".",
        "# year  days  leap month  month lengths (bit 12 = the leap month, then months 12 to 1; 1 = 30 days)",
    ]
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write("\n".join(lines + records) + "\n")


if __name__ == "__main__":
    main()
