#!/usr/bin/env python3
"""Writes the Korean lunisolar year table (lunar years 1900 to 2100) from three calendars, checked day by day.

Run by hand; its output, data/calendar/lunar.txt, is committed and read by the build. Every day from lunar
1 January 1900 to the end of lunar 2100 is worked out three ways:
- ICU's dangi calendar (python3-icu);
- the sky, with python3-ephem: a month begins on the day (in Korean standard time, UTC+9) of a new moon,
  month 11 holds the winter solstice, and in a run of thirteen months from one such month to the next, the
  first month that holds no principal solar term (the sun at a multiple of 30 degrees) is the leap month,
  numbered as the month before it;
- the calendar Korea publishes, as the npm package korean-lunar-calendar (MIT licence) holds it, to
  31 December 2050 (node runs it; `npm install korean-lunar-calendar` in a scratch directory fetches it).
Where ICU and the sky agree, that is the day's date. Where they differ, the table takes the published
calendar's date to 2050, which must be one of the two, and the sky's after it. Every run of days on which
any two of the three differ is listed on the standard output with the calendar the table follows, the
new moon that begins it and why the calendars place it apart: before 1912, a new moon just after midnight
in UTC+9 that falls before it in UTC+8, the clock those years are reckoned in; else a new moon so near
midnight that ICU puts it on the other side. A difference with neither reason stops the generator. The
years are named in the table's heading.

Each record line is: the Gregorian year in which the lunar year begins, the number of days of the lunar
year, its leap month (0: none) and thirteen binary digits of month lengths, bit 12 first: bit 12 is the
leap month, bit m - 1 month m; a set bit is a month of 30 days (else 29).

Usage: gen_lunar.py OUTPUT PACKAGE   write the table; PACKAGE is the package's directory
                                     (node_modules/korean-lunar-calendar)
       gen_lunar.py --days FIRST LAST   print ICU's and the sky's date of every day from FIRST to LAST
                                        (ISO dates), one line a day: "year month day year month day",
                                        a leap month negative
"""

import bisect
import datetime
import math
import subprocess
import sys

import ephem
import icu

FIRST_YEAR = 1900
LAST_YEAR = 2100
FIRST_DAY = datetime.date(1900, 1, 31)  # lunar 1 January 1900
# Far enough to hold lunar 1 January of the year after the table's last.
SCAN_END = datetime.date(LAST_YEAR + 1, 3, 1)
PUBLISHED_LAST_DAY = datetime.date(2050, 12, 31)
IS_LEAP_MONTH = 22  # UCAL_IS_LEAP_MONTH; PyICU does not name it
KOREAN_TIME = 9 * ephem.hour
# The clock the calendars of the years before 1912 are reckoned in.
OLD_TIME = 8 * ephem.hour
ONE_DAY = datetime.timedelta(days=1)


def each_day(first, last):
    day = first
    while day <= last:
        yield day
        day += ONE_DAY


def icu_days(first, last):
    """{gregorian date: (lunar year, month, day)} from ICU's dangi calendar; a leap month is negative."""
    dangi = icu.Calendar.createInstance(icu.Locale("ko_KR@calendar=dangi"))
    dangi.setTimeZone(icu.TimeZone.getGMT())
    gregorian = icu.GregorianCalendar(icu.TimeZone.getGMT())
    fields = icu.UCalendarDateFields
    days = {}
    for day in each_day(first, last):
        gregorian.clear()
        gregorian.set(day.year, day.month - 1, day.day, 12, 0, 0)
        dangi.setTime(gregorian.getTime())
        month = dangi.get(fields.MONTH) + 1
        days[day] = (dangi.get(fields.EXTENDED_YEAR) - 2333, -month if dangi.get(IS_LEAP_MONTH) else month,
                     dangi.get(fields.DAY_OF_MONTH))
    return days


def day_in(moment, offset):
    """The date of an ephem moment (UTC) on a clock `offset` ahead of UTC."""
    return ephem.Date(moment + offset).datetime().date()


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
            for _ in range(30):  # 24 days halved 30 times: a few milliseconds
                mid = (lo + hi) / 2
                if (sun_longitude(mid) - longitude + 540) % 360 - 180 < 0:
                    lo = mid
                else:
                    hi = mid
            terms[day_in(hi, KOREAN_TIME)] = longitude
    return terms


def new_moons(first, last):
    """The ephem moments of the new moons from some weeks before `first` to some weeks after `last`."""
    moments = []
    moment = ephem.Date(first - datetime.timedelta(days=100))
    while not moments or day_in(moments[-1], KOREAN_TIME) < last + datetime.timedelta(days=60):
        moment = ephem.next_new_moon(moment)
        moments.append(moment)
        moment = ephem.Date(moment + 1)
    return moments


def sky_days(first, last):
    """The same mapping as icu_days, worked out from the new moons and the solar terms in UTC+9."""
    # A whole run of months from a winter solstice before `first` to one after `last`.
    moons = new_moons(first - datetime.timedelta(days=400), last + datetime.timedelta(days=400))
    starts = [day_in(moment, KOREAN_TIME) for moment in moons]
    terms = principal_terms(starts[0].year, starts[-1].year)
    term_days = sorted(terms)

    def holds(i, longitude=None):
        lo = bisect.bisect_left(term_days, starts[i])
        hi = bisect.bisect_left(term_days, starts[i + 1])
        return any(longitude is None or terms[day] == longitude for day in term_days[lo:hi])

    solstices = [i for i in range(len(starts) - 1) if holds(i, 270)]
    numbered = {}  # month index: (lunar month, leap)
    for this, following in zip(solstices, solstices[1:]):
        leap_found = following - this == 12  # twelve months between: no leap month in the run
        month = 11
        numbered[this] = (11, False)
        for i in range(this + 1, following):
            if not leap_found and not holds(i):
                leap_found = True
                numbered[i] = (month, True)
                continue
            month = month % 12 + 1
            numbered[i] = (month, False)
    days = {}
    year = None
    for i in sorted(numbered):
        month, leap = numbered[i]
        if year is None:
            year = starts[i].year if month >= 11 else starts[i].year - 1
        elif month == 1 and not leap:
            year = starts[i].year
        for day in each_day(max(starts[i], first), min(starts[i + 1] - ONE_DAY, last)):
            days[day] = (year, -month if leap else month, (day - starts[i]).days + 1)
    if len(days) != (last - first).days + 1:
        sys.exit("the new moons found do not cover every day")
    return days


PUBLISHED_SCRIPT = r"""
const Calendar = require(process.argv[1]);
const calendar = new Calendar();
const [first, last] = [process.argv[2], process.argv[3]].map((text) => Date.parse(text + "T00:00:00Z"));
const lines = [];
for (let time = first; time <= last; time += 86400000) {
    const day = new Date(time);
    if (!calendar.setSolarDate(day.getUTCFullYear(), day.getUTCMonth() + 1, day.getUTCDate()))
        throw new Error("no lunar date for " + day.toISOString());
    const lunar = calendar.getLunarCalendar();
    lines.push(`${lunar.year} ${lunar.intercalation ? -lunar.month : lunar.month} ${lunar.day}`);
}
process.stdout.write(lines.join("\n") + "\n");
"""


def published_days(package, first, last):
    """The same mapping from korean-lunar-calendar, run by node."""
    result = subprocess.run(["node", "-e", PUBLISHED_SCRIPT, package, first.isoformat(), last.isoformat()],
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.exit("korean-lunar-calendar did not run: " + result.stderr.strip())
    lines = result.stdout.split("\n")[:-1]
    days = list(each_day(first, last))
    if len(lines) != len(days):
        sys.exit("korean-lunar-calendar gave %d dates for %d days" % (len(lines), len(days)))
    return {day: tuple(map(int, line.split())) for day, line in zip(days, lines)}


def shown(date):
    year, month, day = date
    return "%d %s%d/%d" % (year, "leap " if month < 0 else "", abs(month), day)


def choose(icu_date, sky_date, published):
    """The date the table takes, and the calendar it follows."""
    if published is None:
        return (icu_date, "ICU and the sky") if icu_date == sky_date else (sky_date, "the sky")
    if icu_date == sky_date == published:
        return icu_date, "all three"
    if published == icu_date:
        return published, "the published calendar, as ICU"
    if published == sky_date:
        return published, "the published calendar, as the sky"
    sys.exit("the published calendar gives %s, ICU %s and the sky %s" % (shown(published), shown(icu_date),
                                                                         shown(sky_date)))


# How near midnight a new moon must fall for ICU's dangi calendar to put it on the other side.
NEAR_MIDNIGHT_MINUTES = 10


def explain(first, followed, from_icu, moons):
    """Why the calendars differ from `first` on: the new moon that begins the run, and the reason the
    calendar followed gives that day; None when neither reason holds."""
    moment = next((m for m in moons if day_in(m, KOREAN_TIME) in (first, first + ONE_DAY)), None)
    if moment is None:
        return None
    korean = ephem.Date(moment + KOREAN_TIME).datetime()
    minutes = (korean - datetime.datetime.combine(korean.date(), datetime.time())).total_seconds() / 60
    if minutes > 12 * 60:
        minutes -= 24 * 60
    said = "new moon %s UTC+9, %+.1f minutes from midnight" % (korean.strftime("%Y-%m-%d %H:%M:%S"), minutes)
    icu_begins = from_icu[first][2] == 1
    old_day = day_in(moment, OLD_TIME)
    if followed.endswith("as ICU") and first.year < 1912 and icu_begins and old_day == first:
        return said + ("; in UTC+8, the clock the calendar of the years before 1912 is reckoned in, it falls on "
                       "%s, where ICU and the published calendar begin the month" % old_day)
    if not followed.endswith("ICU") and abs(minutes) < NEAR_MIDNIGHT_MINUTES:
        return said + "; ICU puts it on the other side of midnight"
    return None


def lunar_years(dates):
    """{lunar year: [[month, leap, days], ...]} from the chosen date of every day."""
    years = {}
    for day in sorted(dates):
        year, month, lunar_day = dates[day]
        if lunar_day == 1:
            years.setdefault(year, []).append([abs(month), int(month < 0), 0])
        elif year not in years:
            continue  # the days before the first month begins
        years[year][-1][2] += 1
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


def write_table(output, package):
    from_icu = icu_days(FIRST_DAY, SCAN_END)
    from_sky = sky_days(FIRST_DAY, SCAN_END)
    from_published = published_days(package, FIRST_DAY, PUBLISHED_LAST_DAY)
    moons = new_moons(FIRST_DAY, SCAN_END)
    dates = {}
    runs = []  # [first day, last day, calendar followed]
    for day in each_day(FIRST_DAY, SCAN_END):
        published = from_published.get(day)
        dates[day], followed = choose(from_icu[day], from_sky[day], published)
        agreed = from_icu[day] == from_sky[day] and published in (None, from_icu[day])
        if agreed:
            continue
        if runs and runs[-1][1] == day - ONE_DAY and runs[-1][2] == followed:
            runs[-1][1] = day
        else:
            runs.append([day, day, followed])
    print("Days on which ICU's dangi calendar, the sky (python3-ephem, UTC+9) and the published calendar"
          " (korean-lunar-calendar, to %s) differ:" % PUBLISHED_LAST_DAY.isoformat())
    for first, last, followed in runs:
        print("%s to %s (%d days): ICU %s to %s, the sky %s to %s; the table follows %s" % (
            first, last, (last - first).days + 1, shown(from_icu[first]), shown(from_icu[last]),
            shown(from_sky[first]), shown(from_sky[last]), followed))
        reason = explain(first, followed, from_icu, moons)
        if reason is None:
            sys.exit("no reason found for the difference from %s" % first)
        print("    " + reason)

    years = lunar_years(dates)
    if not all(year in years for year in range(FIRST_YEAR, LAST_YEAR + 2)):
        sys.exit("not every lunar year was found")
    differing = sorted({dates[first][0] for first, _, _ in runs})
    as_icu = [year for year in differing
              if any(dates[first][0] == year and followed.endswith("ICU") for first, _, followed in runs)]
    as_sky = [year for year in differing if year not in as_icu]
    lines = [
        f"# Korean lunisolar years {FIRST_YEAR} to {LAST_YEAR}, written by devtools/gen_lunar.py."
        " A day's date is the one",
        "# ICU's dangi calendar and the sky (the new moons and solar terms of python3-ephem in Korean standard",
        "# time, UTC+9) agree on; where they differ, the calendar Korea publishes (korean-lunar-calendar, to 2050)",
        "# decides, and after 2050 the sky. ICU's months, as published, in " + ", ".join(map(str, as_icu)) + ":",
        "# a new moon just after midnight in UTC+9 but before it in UTC+8, those years' clock. The sky's in",
        "# " + ", ".join(map(str, as_sky)) + ": a new moon minutes from midnight, which ICU puts on the other side.",
        "# year  days  leap month  month lengths (bit 12 = the leap month, then months 12 to 1; 1 = 30 days)",
    ]
    records = [record(year, years[year]) for year in range(FIRST_YEAR, LAST_YEAR + 1)]
    with open(output, "w", encoding="utf-8") as out:
        out.write("\n".join(lines + records) + "\n")


def print_days(first, last):
    from_icu = icu_days(first, last)
    from_sky = sky_days(first, last)
    sys.stdout.write("".join("%d %d %d %d %d %d\n" % (from_icu[day] + from_sky[day]) for day in each_day(first, last)))


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--days":
        print_days(datetime.date.fromisoformat(sys.argv[2]), datetime.date.fromisoformat(sys.argv[3]))
    elif len(sys.argv) == 3 and not sys.argv[1].startswith("-"):
        write_table(sys.argv[1], sys.argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
