#!/usr/bin/env python3
"""Writes the Korean lunisolar year table (lunar years 1900 to 2000) from ICU's dangi calendar.

Run once by hand; its output, data/calendar/lunar.txt, is committed and read by the build. Needs
python3-icu. Each record line is: the Gregorian year in which the lunar year begins, the number of
days of the lunar year, its leap month (0: none) and thirteen binary digits of month lengths, bit
12 first: bit 12 is the leap month, bit m - 1 month m; a set bit is a month of 30 days (else 29).

Usage: gen_lunar.py OUTPUT
"""

import datetime
import sys

import icu

FIRST_YEAR = 1900
LAST_YEAR = 2000
IS_LEAP_MONTH = 22  # UCAL_IS_LEAP_MONTH; PyICU does not name it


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


def lunar_years():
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


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lines = [
        "# Korean lunisolar years 1900 to 2000, written by devtools/gen_lunar.py from ICU's dangi calendar.",
        "# year  days  leap month  month lengths (bit 12 = the leap month, then months 12 to 1; 1 = 30 days)",
    ]
    for year, months in sorted(lunar_years().items()):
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
        lines.append(f"{year} {total} {leap_month} {bits:013b}")
    if len(lines) - 2 != LAST_YEAR - FIRST_YEAR + 1:
        sys.exit("not every lunar year was found")
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
