/*
 * Implements the date built-ins on one number, UTC seconds since 1970 scaled to days and moved by
 * 25569. To take a date apart, the value goes through SecondsOf and BreakDown into a std::tm; to
 * make one, a std::tm goes through Build and ValueFromSeconds. g_utc chooses between local time
 * and UTC for building, reading parts and printing, while the shifts stay in UTC and the spans and
 * comparisons work on the bare numbers. RegisterDateFunctions hands the table of names to the
 * function registry.
 */
#include "files/DateFunctions.h"

#include <clocale>
#include <cmath>

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int32_t kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int32_t kTextCapacity = 1024;

// Read at each call and not stored in a value: changing it changes how existing values are shown,
// not the moment they stand for.
bool g_utc = false;

double ValueFromSeconds(int64_t seconds) {
    // The half second keeps a round trip exact: the division may land a hair below the whole
    // second, and SecondsOf cuts the fraction off. Second 86400 becomes about 25570.0000058, which
    // comes back as about 86400.5 and is cut to 86400.
    return (static_cast<double>(seconds) + 0.5) / kSecondsPerDay + kDateUnixEpochDay;
}

int64_t SecondsOf(double value) {
    const double seconds = (value - kDateUnixEpochDay) * kSecondsPerDay;
    // Checked before the cast, since a double that is not finite or does not fit int64_t has no
    // defined conversion; BreakDown then refuses the -1.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e18) return -1;
    return static_cast<int64_t>(seconds);
}

// Moments before 1970 are not taken apart (the C library would accept them).
bool BreakDown(int64_t seconds, bool utc, std::tm* out) {
    // On this refusal `out` stays as the caller set it, so callers must test the answer before
    // using the fields.
    if (seconds < 0) return false;
    const auto t = static_cast<time_t>(seconds);
    return (utc ? gmtime_r(&t, out) : localtime_r(&t, out)) != nullptr;
}

bool ValueApart(double value, bool utc, std::tm* out) { return BreakDown(SecondsOf(value), utc, out); }

// Fields to seconds; -1 for a moment before 1970 (refused even where the C
// library would convert it).
int64_t Build(std::tm fields, bool utc) {
    // -1 lets mktime work out itself whether daylight saving holds on that date. `fields` is a
    // copy because both calls rewrite the fields into their normal ranges.
    fields.tm_isdst = -1;
    const time_t t = utc ? timegm(&fields) : mktime(&fields);
    return t < 0 ? -1 : static_cast<int64_t>(t);
}

int32_t Rounded(const CTaggedValue* args, int32_t index) { return DoubleToInt32Round(Arg_ReadReal(args, index)); }
int32_t Truncated(const CTaggedValue* args, int32_t index) { return DoubleToInt32(Arg_ReadReal(args, index)); }

void SetConverted(CTaggedValue& result, const std::tm& fields) {
    const int64_t seconds = Build(fields, g_utc);
    if (seconds < 0) Code_Error_Report("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect", false);
    TaggedValue_SetReal(&result, ValueFromSeconds(seconds));
}

// std::tm counts years from 1900 and months from 0, so February 2024 is stored as 124 and 1.
// Nothing is range-checked here; Build carries excess over, so month 14 of 2023 becomes February
// 2024.
std::tm Fields(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return fields;
}

RUNNER_BUILTIN(F_DateCurrent) {
    (void)argc, (void)args;
    TaggedValue_SetReal(&result, ValueFromSeconds(static_cast<int64_t>(std::time(nullptr))));
}

RUNNER_BUILTIN(F_DateCreateDatetime) {
    (void)argc;
    int32_t year = Rounded(args, 0);
    // Only the year is rounded and raised to at least 1900; the other fields go through Truncated.
    // Raising it does not make the date valid: 1 January 1900 still leads to the error in
    // SetConverted.
    if (year < 1900) year = 1900;
    SetConverted(result, Fields(year, Truncated(args, 1), Truncated(args, 2), Truncated(args, 3), Truncated(args, 4),
                                Truncated(args, 5)));
}

RUNNER_BUILTIN(F_DateCreateDate) {
    (void)argc;
    SetConverted(result, Fields(Rounded(args, 0), Rounded(args, 1), Rounded(args, 2), 0, 0, 0));
}

// A time alone is the fraction of a day it stands for.
RUNNER_BUILTIN(F_DateCreateTime) {
    (void)argc;
    // 6, 30, 0 gives 23400 seconds, or about 0.2708 of a day. No epoch day is added, so a time
    // within one day lies far before 1970 as a moment, and GetPart answers -1 for it.
    const double seconds = Rounded(args, 0) * 3600.0 + Rounded(args, 1) * 60.0 + Rounded(args, 2);
    TaggedValue_SetReal(&result, seconds / kSecondsPerDay);
}

// Exactly `count` arguments, each a real without a fraction.
bool IntegralReals(int32_t argc, const CTaggedValue* args, int32_t count, int32_t* out) {
    if (argc != count) return false;
    for (int32_t i = 0; i < count; ++i) {
        // NaN fails here because it is unequal to itself; an infinity passes and is stopped by the
        // range test below, which has to come before the cast.
        if (args[i].Kind() != KIND_REAL || std::trunc(args[i].real) != args[i].real) return false;
        if (std::fabs(args[i].real) > 2147483647.0) return false;
        out[i] = static_cast<int32_t>(args[i].real);
    }
    return true;
}

bool ValidTime(int32_t hour, int32_t minute, int32_t second) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

RUNNER_BUILTIN(F_DateValidDatetime) {
    int32_t f[6];
    // The arguments come as year, month, day, while Date_IsValidDate takes day, month, year, hence
    // the reversed indices. `f` is completely filled only when IntegralReals succeeds, so that
    // call must stay first in the chain.
    const bool valid = IntegralReals(argc, args, 6, f) && Date_IsValidDate(f[2], f[1], f[0]) && ValidTime(f[3], f[4], f[5]);
    TaggedValue_SetReal(&result, valid ? 1.0 : 0.0);
}

RUNNER_BUILTIN(F_DateValidDate) {
    int32_t f[3];
    const bool valid = IntegralReals(argc, args, 3, f) && Date_IsValidDate(f[2], f[1], f[0]);
    TaggedValue_SetReal(&result, valid ? 1.0 : 0.0);
}

RUNNER_BUILTIN(F_DateValidTime) {
    int32_t f[3];
    const bool valid = IntegralReals(argc, args, 3, f) && ValidTime(f[0], f[1], f[2]);
    TaggedValue_SetReal(&result, valid ? 1.0 : 0.0);
}

// Shifts: taken apart and built again as UTC, whatever the setting.
template <int std::tm::*Field, int32_t Factor, bool Round>
void Shift(CTaggedValue& result, const CTaggedValue* args) {
    std::tm fields{};
    if (!ValueApart(Arg_ReadReal(args, 0), true, &fields)) return TaggedValue_SetReal(&result, -1.0);
    const int32_t amount = Round ? Rounded(args, 1) : Truncated(args, 1);
    // The field may leave its range and Build carries it over: 31 January 2023 plus one month is
    // 31 February, which becomes 3 March. In UTC a day has 86400 seconds, so adding days keeps the
    // time of day.
    fields.*Field += Factor * amount;
    TaggedValue_SetReal(&result, ValueFromSeconds(Build(fields, true)));
}

RUNNER_BUILTIN(F_DateIncYear) { (void)argc, Shift<&std::tm::tm_year, 1, true>(result, args); }
RUNNER_BUILTIN(F_DateIncMonth) { (void)argc, Shift<&std::tm::tm_mon, 1, true>(result, args); }
RUNNER_BUILTIN(F_DateIncWeek) { (void)argc, Shift<&std::tm::tm_mday, 7, true>(result, args); }
// Unlike the other shifts, the amount goes through Truncated, so 1.7 adds one day where 1.7 hours
// add two.
RUNNER_BUILTIN(F_DateIncDay) { (void)argc, Shift<&std::tm::tm_mday, 1, false>(result, args); }
RUNNER_BUILTIN(F_DateIncHour) { (void)argc, Shift<&std::tm::tm_hour, 1, true>(result, args); }
RUNNER_BUILTIN(F_DateIncMinute) { (void)argc, Shift<&std::tm::tm_min, 1, true>(result, args); }
RUNNER_BUILTIN(F_DateIncSecond) { (void)argc, Shift<&std::tm::tm_sec, 1, true>(result, args); }

enum class Part { Year, Month, Week, Day, Hour, Minute, Second, Weekday };

// P is fixed at compile time, so each built-in gets its own copy of the function. A value that
// cannot be taken apart answers -1, which is no valid part.
template <Part P>
void GetPart(CTaggedValue& result, const CTaggedValue* args) {
    std::tm f{};
    if (!ValueApart(Arg_ReadReal(args, 0), g_utc, &f)) return TaggedValue_SetReal(&result, -1.0);
    int32_t value = 0;
    switch (P) {
        case Part::Year: value = f.tm_year + 1900; break;
        case Part::Month: value = f.tm_mon + 1; break;
        // Full weeks since 1 January, counted from 0: 1 to 7 January give 0, and 31 December gives
        // 52.
        case Part::Week: value = f.tm_yday / 7; break;
        case Part::Day: value = f.tm_mday; break;
        case Part::Hour: value = f.tm_hour; break;
        case Part::Minute: value = f.tm_min; break;
        case Part::Second: value = f.tm_sec; break;
        case Part::Weekday: value = f.tm_wday; break;
    }
    TaggedValue_SetReal(&result, value);
}

RUNNER_BUILTIN(F_DateGetYear) { (void)argc, GetPart<Part::Year>(result, args); }
RUNNER_BUILTIN(F_DateGetMonth) { (void)argc, GetPart<Part::Month>(result, args); }
RUNNER_BUILTIN(F_DateGetWeek) { (void)argc, GetPart<Part::Week>(result, args); }
RUNNER_BUILTIN(F_DateGetDay) { (void)argc, GetPart<Part::Day>(result, args); }
RUNNER_BUILTIN(F_DateGetHour) { (void)argc, GetPart<Part::Hour>(result, args); }
RUNNER_BUILTIN(F_DateGetMinute) { (void)argc, GetPart<Part::Minute>(result, args); }
RUNNER_BUILTIN(F_DateGetSecond) { (void)argc, GetPart<Part::Second>(result, args); }
RUNNER_BUILTIN(F_DateGetWeekday) { (void)argc, GetPart<Part::Weekday>(result, args); }

// Seconds into the value's year, with the day moved by `dayShift`; divided by `unit`.
void OfYear(CTaggedValue& result, const CTaggedValue* args, int32_t dayShift, int64_t unit) {
    std::tm f{};
    if (!ValueApart(Arg_ReadReal(args, 0), g_utc, &f)) return TaggedValue_SetReal(&result, 0.0);
    // 2 January 03:15 is 98100 seconds, which over 3600 gives hour 27. For the day of the year the
    // shift of 1 makes the count start at 1: 1 January is passed as day 2, one full day. On 31
    // December it passes day 32, which Date_SecondsIntoYear accepts.
    const int64_t seconds =
        Date_SecondsIntoYear(f.tm_year + 1900, f.tm_mon + 1, f.tm_mday + dayShift, f.tm_hour, f.tm_min, f.tm_sec);
    TaggedValue_SetReal(&result, static_cast<double>(seconds / unit));
}

RUNNER_BUILTIN(F_DateGetDayOfYear) { (void)argc, OfYear(result, args, 1, 86400); }
RUNNER_BUILTIN(F_DateGetHourOfYear) { (void)argc, OfYear(result, args, 0, 3600); }
RUNNER_BUILTIN(F_DateGetMinuteOfYear) { (void)argc, OfYear(result, args, 0, 60); }
RUNNER_BUILTIN(F_DateGetSecondOfYear) { (void)argc, OfYear(result, args, 0, 1); }

void Span(CTaggedValue& result, const CTaggedValue* args, double factor) {
    // The order of the two dates does not matter, and the fraction is kept: values 1.5 days apart
    // give 36 with the factor 24.
    TaggedValue_SetReal(&result, std::fabs(Arg_ReadReal(args, 0) - Arg_ReadReal(args, 1)) * factor);
}

RUNNER_BUILTIN(F_DateYearSpan) { (void)argc, Span(result, args, 0.0027378507871321013); }
RUNNER_BUILTIN(F_DateMonthSpan) { (void)argc, Span(result, args, 0.03285420944558522); }
RUNNER_BUILTIN(F_DateWeekSpan) { (void)argc, Span(result, args, 1.0 / 7.0); }
RUNNER_BUILTIN(F_DateDaySpan) { (void)argc, Span(result, args, 1.0); }
RUNNER_BUILTIN(F_DateHourSpan) { (void)argc, Span(result, args, 24.0); }
RUNNER_BUILTIN(F_DateMinuteSpan) { (void)argc, Span(result, args, 1440.0); }
RUNNER_BUILTIN(F_DateSecondSpan) { (void)argc, Span(result, args, 86400.0); }

double Compare(double a, double b) { return a == b ? 0.0 : (a > b ? 1.0 : -1.0); }
// 25569.75 splits into day 25569 and time 0.75. The split uses the number alone, so the day
// changes at UTC midnight even while g_utc is false.
double DayPart(double value) { return std::trunc(value); }
double TimePart(double value) { return value - std::trunc(value); }

RUNNER_BUILTIN(F_DateCompareDatetime) { (void)argc, TaggedValue_SetReal(&result, Compare(Arg_ReadReal(args, 0), Arg_ReadReal(args, 1))); }
RUNNER_BUILTIN(F_DateCompareDate) {
    (void)argc;
    TaggedValue_SetReal(&result, Compare(DayPart(Arg_ReadReal(args, 0)), DayPart(Arg_ReadReal(args, 1))));
}
RUNNER_BUILTIN(F_DateCompareTime) {
    (void)argc;
    TaggedValue_SetReal(&result, Compare(TimePart(Arg_ReadReal(args, 0)), TimePart(Arg_ReadReal(args, 1))));
}
RUNNER_BUILTIN(F_DateDateOf) { (void)argc, TaggedValue_SetReal(&result, DayPart(Arg_ReadReal(args, 0))); }
RUNNER_BUILTIN(F_DateTimeOf) { (void)argc, TaggedValue_SetReal(&result, TimePart(Arg_ReadReal(args, 0))); }

// Printed in the user's time locale; the program's locale goes back to "C".
void DateText(CTaggedValue& result, const CTaggedValue* args, const char* format) {
    std::tm f{};
    if (!ValueApart(Arg_ReadReal(args, 0), g_utc, &f)) return TaggedValue_SetString(&result, "invalid time");
    char text[kTextCapacity];
    // The locale belongs to the whole process, so it is switched only around the one strftime
    // call.
    std::setlocale(LC_TIME, "");
    const size_t length = std::strftime(text, sizeof text, format, &f);
    std::setlocale(LC_TIME, "C");
    // strftime answers 0 when the text does not fit and then leaves the array's contents
    // undefined; ending it at `length` makes that an empty string.
    text[length] = '\0';
    TaggedValue_SetString(&result, text);
}

RUNNER_BUILTIN(F_DateDatetimeString) { (void)argc, DateText(result, args, "%c"); }
RUNNER_BUILTIN(F_DateDateString) { (void)argc, DateText(result, args, "%x"); }
RUNNER_BUILTIN(F_DateTimeString) { (void)argc, DateText(result, args, "%X"); }

// `month` must be 1 to 12, as it indexes the table; callers check it first or take it from a
// std::tm.
int32_t DaysInMonth(int32_t month, int32_t year) {
    return month == 2 && Date_IsLeapYear(year) ? 29 : kDaysInMonth[month - 1];
}

RUNNER_BUILTIN(F_DateDaysInMonth) {
    (void)argc;
    std::tm f{};
    if (!ValueApart(Arg_ReadReal(args, 0), g_utc, &f)) return TaggedValue_SetReal(&result, 0.0);
    TaggedValue_SetReal(&result, DaysInMonth(f.tm_mon + 1, f.tm_year + 1900));
}

RUNNER_BUILTIN(F_DateDaysInYear) {
    (void)argc;
    std::tm f{};
    const bool leap = ValueApart(Arg_ReadReal(args, 0), g_utc, &f) && Date_IsLeapYear(f.tm_year + 1900);
    TaggedValue_SetReal(&result, leap ? 366.0 : 365.0);
}

RUNNER_BUILTIN(F_DateLeapYear) {
    (void)argc;
    std::tm f{};
    const bool leap = ValueApart(Arg_ReadReal(args, 0), g_utc, &f) && Date_IsLeapYear(f.tm_year + 1900);
    TaggedValue_SetReal(&result, leap ? 1.0 : 0.0);
}

RUNNER_BUILTIN(F_DateIsToday) {
    (void)argc;
    std::tm f{};
    const std::tm now = Date_CurrentTime();
    // Both sides are taken apart by the same setting, so today means the local or the UTC day
    // accordingly.
    const bool today = ValueApart(Arg_ReadReal(args, 0), g_utc, &f) && f.tm_year == now.tm_year &&
                       f.tm_mon == now.tm_mon && f.tm_yday == now.tm_yday;
    TaggedValue_SetReal(&result, today ? 1.0 : 0.0);
}

RUNNER_BUILTIN(F_DateSetTimezone) {
    (void)argc;
    g_utc = Rounded(args, 0) != 0;
    TaggedValue_SetReal(&result, 0.0);
}

RUNNER_BUILTIN(F_DateGetTimezone) { (void)argc, (void)args, TaggedValue_SetReal(&result, g_utc ? 1.0 : 0.0); }

// The numbers are argument counts. The three current names share F_DateCurrent, so each answers
// day and time together.
constexpr BuiltinRow kDateRows[] = {
    {"date_current_datetime", &F_DateCurrent, 0},
    {"date_current_date", &F_DateCurrent, 0},
    {"date_current_time", &F_DateCurrent, 0},
    {"date_create_datetime", &F_DateCreateDatetime, 6},
    {"date_create_date", &F_DateCreateDate, 3},
    {"date_create_time", &F_DateCreateTime, 3},
    {"date_valid_datetime", &F_DateValidDatetime, 6},
    {"date_valid_date", &F_DateValidDate, 3},
    {"date_valid_time", &F_DateValidTime, 3},
    {"date_inc_year", &F_DateIncYear, 2},
    {"date_inc_month", &F_DateIncMonth, 2},
    {"date_inc_week", &F_DateIncWeek, 2},
    {"date_inc_day", &F_DateIncDay, 2},
    {"date_inc_hour", &F_DateIncHour, 2},
    {"date_inc_minute", &F_DateIncMinute, 2},
    {"date_inc_second", &F_DateIncSecond, 2},
    {"date_get_year", &F_DateGetYear, 1},
    {"date_get_month", &F_DateGetMonth, 1},
    {"date_get_week", &F_DateGetWeek, 1},
    {"date_get_day", &F_DateGetDay, 1},
    {"date_get_hour", &F_DateGetHour, 1},
    {"date_get_minute", &F_DateGetMinute, 1},
    {"date_get_second", &F_DateGetSecond, 1},
    {"date_get_weekday", &F_DateGetWeekday, 1},
    {"date_get_day_of_year", &F_DateGetDayOfYear, 1},
    {"date_get_hour_of_year", &F_DateGetHourOfYear, 1},
    {"date_get_minute_of_year", &F_DateGetMinuteOfYear, 1},
    {"date_get_second_of_year", &F_DateGetSecondOfYear, 1},
    {"date_year_span", &F_DateYearSpan, 2},
    {"date_month_span", &F_DateMonthSpan, 2},
    {"date_week_span", &F_DateWeekSpan, 2},
    {"date_day_span", &F_DateDaySpan, 2},
    {"date_hour_span", &F_DateHourSpan, 2},
    {"date_minute_span", &F_DateMinuteSpan, 2},
    {"date_second_span", &F_DateSecondSpan, 2},
    {"date_compare_datetime", &F_DateCompareDatetime, 2},
    {"date_compare_date", &F_DateCompareDate, 2},
    {"date_compare_time", &F_DateCompareTime, 2},
    {"date_date_of", &F_DateDateOf, 1},
    {"date_time_of", &F_DateTimeOf, 1},
    {"date_datetime_string", &F_DateDatetimeString, 1},
    {"date_date_string", &F_DateDateString, 1},
    {"date_time_string", &F_DateTimeString, 1},
    {"date_days_in_month", &F_DateDaysInMonth, 1},
    {"date_days_in_year", &F_DateDaysInYear, 1},
    {"date_leap_year", &F_DateLeapYear, 1},
    {"date_is_today", &F_DateIsToday, 1},
    {"date_set_timezone", &F_DateSetTimezone, 1},
    {"date_get_timezone", &F_DateGetTimezone, 0},
};

}  // namespace

void RegisterDateFunctions() {
    Code_Function_RegisterRows(kDateRows);
}

std::tm Date_CurrentTime() {
    std::tm now{};
    BreakDown(static_cast<int64_t>(std::time(nullptr)), g_utc, &now);
    return now;
}

bool Date_IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool Date_IsValidDate(int32_t day, int32_t month, int32_t year) {
    // The month test must come before DaysInMonth, which uses the month as an index. 29 February
    // passes for 2024 and fails for 2023.
    if (year < 1970 || month < 1 || month > 12 || day < 1) return false;
    return day <= DaysInMonth(month, year);
}

int64_t Date_SecondsIntoYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    if (year < 0 || month < 1 || month > 12) return 0;
    int64_t days = 0;
    for (int32_t m = 1; m < month; ++m) days += DaysInMonth(m, year);
    // The day is not range-checked, and OfYear relies on that. 1 March 2024 gives 31 + 29 + 0 = 60
    // days. `days` is 64-bit, so the product below is worked out in 64 bits.
    days += day - 1;
    return ((days * 24 + hour) * 3600) + static_cast<int64_t>(minute) * 60 + second;
}

void Date_SetUtc(bool utc) { g_utc = utc; }
bool Date_IsUtc() { return g_utc; }
