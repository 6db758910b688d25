// The date built-ins at TZ=UTC: building, taking apart, shifting, counting,
// comparing and the failures before 1970.
#include "FilesTestSupport.h"
#include "files/DateFunctions.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

// This is about 5.787e-6 of a day. The tests expect a created epoch value to sit this far above
// 25569, and a refused date before 1970 to sit this far below it.
constexpr double kHalfSecond = 0.5 / 86400.0;

// Pins the process to UTC for the length of a test and puts the caller's TZ back afterwards, so
// the expected day numbers do not depend on the machine's zone.
class DateFunctionsTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        const char* tz = std::getenv("TZ");
        // An unset TZ and an empty one mean different things to the C library, so the flag records
        // which it was and TearDown can restore exactly that.
        m_hadTz = tz != nullptr;
        // The text is copied now because the pointer from getenv may stop being valid once setenv
        // changes the variable.
        if (m_hadTz) m_tz = tz;
        setenv("TZ", "UTC", 1);
        // The C library keeps the zone it read earlier, so it has to be told to read TZ again
        // after the change. TearDown needs the same call for the same reason.
        tzset();
        Date_SetUtc(false);
        Code_Function_FreeTable();
        RegisterDateFunctions();
    }
    void TearDown() override {
        // Tests change this setting through date_set_timezone, and it would otherwise carry over
        // into whatever runs next in the process.
        Date_SetUtc(false);
        if (m_hadTz) setenv("TZ", m_tz.c_str(), 1);
        else unsetenv("TZ");
        tzset();
        FilesTest::TearDown();
    }

    double Real(const char* name, std::initializer_list<CallArg> args) { return Call(name, args).Real(); }
    double Date(int year, int month, int day) { return Real("date_create_date", {year, month, day}); }

private:
    bool m_hadTz = false;
    std::string m_tz;
};

// With TZ at UTC the local setting (0) and the UTC setting (1) must agree. Day 25569 is 1 January
// 1970 counted from 30 December 1899: 70 * 365 + 17 leap days + 2.
TEST_F(DateFunctionsTest, TheEpochIsDay25569PlusHalfASecond) {
    for (double zone : {0.0, 1.0}) {
        Real("date_set_timezone", {zone});
        EXPECT_DOUBLE_EQ(Real("date_create_datetime", {1970, 1, 1, 0, 0, 0}), 25569.0 + kHalfSecond);
    }
    // The last pass of the loop set 1, so that is the value read back here.
    EXPECT_EQ(Real("date_get_timezone", {}), 1.0);
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(DateFunctionsTest, TakingADateApart) {
    // For 21 March 2015, a Saturday, the day of the year counts from one: 31 + 28 + 21 = 80. The
    // hour of the year counts from zero, so it is the 79 full days before it times 24. Weekday 6
    // is Saturday with Sunday as 0.
    const double value = Date(2015, 3, 21);
    const struct {
        const char* name;
        double expected;
    } cases[] = {
        {"date_get_year", 2015},      {"date_get_month", 3},         {"date_get_day", 21},
        {"date_get_weekday", 6},      {"date_get_day_of_year", 80},  {"date_get_week", 11},
        {"date_get_hour", 0},         {"date_get_hour_of_year", 79 * 24}, {"date_days_in_month", 31},
        {"date_days_in_year", 365},   {"date_leap_year", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Real(c.name, {value}), c.expected) << c.name;
    const double withTime = Real("date_create_datetime", {2016, 2, 10, 13, 45, 30});
    EXPECT_EQ(Real("date_get_hour", {withTime}), 13.0);
    EXPECT_EQ(Real("date_get_minute", {withTime}), 45.0);
    EXPECT_EQ(Real("date_get_second", {withTime}), 30.0);
    EXPECT_EQ(Real("date_days_in_month", {withTime}), 29.0);
    // 31 days of January and 9 of February have passed, hence 40 * 24 + 13 = 973 full hours. The
    // expected total is 3502800 + 2730 = 3505530 seconds.
    EXPECT_EQ(Real("date_get_second_of_year", {withTime}), (40 * 24 + 13) * 3600.0 + 45 * 60 + 30);
}

TEST_F(DateFunctionsTest, FieldsOutOfRangeCarryOver) {
    // Month 13 of 2014 is not refused but becomes January 2015.
    const double value = Real("date_create_datetime", {2014, 13, 1, 0, 0, 0});
    EXPECT_EQ(Real("date_get_year", {value}), 2015.0);
    EXPECT_EQ(Real("date_get_month", {value}), 1.0);
}

TEST_F(DateFunctionsTest, ShiftsCarryAndRoundTiesToEven) {
    const double jan31 = Date(2015, 1, 31);
    // 31 January plus one month is 31 February, which carries over instead of stopping at the
    // month's end. With 28 days in February 2015 that is 3 March; with 29 in 2016 it is 2 March.
    const double shifted = Real("date_inc_month", {jan31, 1});
    EXPECT_EQ(Real("date_get_month", {shifted}), 3.0);
    EXPECT_EQ(Real("date_get_day", {shifted}), 3.0);
    EXPECT_EQ(Real("date_get_day", {Real("date_inc_month", {Date(2016, 1, 31), 1})}), 2.0) << "a leap year";
    // Day counts lose their fraction (1.9 becomes 1), while hour counts are rounded, with ties
    // going to the even number: 1.5 and 2.5 both become 2.
    EXPECT_DOUBLE_EQ(Real("date_inc_day", {jan31, 1.9}) - jan31, 1.0);
    EXPECT_NEAR(Real("date_inc_hour", {jan31, 1.5}) - jan31, 2.0 / 24, 1e-9);
    EXPECT_NEAR(Real("date_inc_hour", {jan31, 2.5}) - jan31, 2.0 / 24, 1e-9);
    EXPECT_NEAR(Real("date_inc_week", {jan31, 1}) - jan31, 7.0, 1e-9);
    EXPECT_EQ(Real("date_get_year", {Real("date_inc_year", {jan31, -2})}), 2013.0);
    EXPECT_EQ(Real("date_inc_day", {20000.0, 1}), -1.0) << "a value before 1970";
}

TEST_F(DateFunctionsTest, ValidityOfDatesAndTimes) {
    // Two arguments instead of three, a string or a fractional day give 0 rather than an error.
    // 2000 is a leap year because it divides by 400, while 2100 (1900 + 200) is not.
    const struct {
        const char* name;
        std::initializer_list<CallArg> args;
        double expected;
    } cases[] = {
        {"date_valid_date", {2016, 2, 29}, 1},
        {"date_valid_date", {2015, 2, 29}, 0},
        {"date_valid_date", {1969, 12, 31}, 0},
        {"date_valid_date", {2015, 1, 1.5}, 0},
        {"date_valid_date", {2015, 1}, 0},
        {"date_valid_date", {"2015", 1, 1}, 0},
        {"date_valid_date", {2000, 2, 29}, 1},
        {"date_valid_date", {1900 + 200, 2, 29}, 0},
        {"date_valid_time", {23, 59, 59}, 1},
        {"date_valid_time", {24, 0, 0}, 0},
        {"date_valid_time", {-1, 0, 0}, 0},
        {"date_valid_datetime", {2015, 6, 30, 12, 0, 0}, 1},
        {"date_valid_datetime", {2015, 6, 31, 12, 0, 0}, 0},
    };
    // Several rows share a built-in's name, so the pointer difference adds the row index to tell
    // them apart on failure.
    for (const auto& c : cases) EXPECT_EQ(Real(c.name, c.args), c.expected) << c.name << " #" << &c - cases;
}

TEST_F(DateFunctionsTest, MomentsBefore1970FailExplicitly) {
    // Day 20000 is 5569 days before the epoch at 25569, which puts it in 1954.
    const double before = 20000.0;
    for (const char* name : {"date_get_year", "date_get_month", "date_get_day", "date_get_weekday", "date_get_week"})
        EXPECT_EQ(Real(name, {before}), -1.0) << name;
    // The failure value is not the same everywhere: these give 0, and the length of the year gives
    // 365, which a caller cannot tell from a real answer.
    EXPECT_EQ(Real("date_get_day_of_year", {before}), 0.0);
    EXPECT_EQ(Real("date_days_in_month", {before}), 0.0);
    EXPECT_EQ(Real("date_days_in_year", {before}), 365.0);
    EXPECT_EQ(Call("date_datetime_string", {before}).Text(), "invalid time");
    // Taking such a value apart raises no error, unlike creating a date before 1970 just below.
    EXPECT_EQ(TakeErrors(), "");
    EXPECT_DOUBLE_EQ(Real("date_create_datetime", {1969, 12, 31, 23, 0, 0}), 25569.0 - kHalfSecond);
    EXPECT_NE(TakeErrors().find("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect"),
              std::string::npos);
    EXPECT_DOUBLE_EQ(Real("date_create_datetime", {1800, 1, 1, 0, 0, 0}), 25569.0 - kHalfSecond)
        << "an early year is taken as 1900, still before 1970";
}

TEST_F(DateFunctionsTest, ValuesCloseToTheEpochAreTakenApartLikeAnyOther) {
    // 0.00005 of a day is 4.32 seconds, so the seconds field must read 4 although the value is
    // barely above 25569.
    EXPECT_EQ(Real("date_get_year", {25569.00005}), 1970.0);
    EXPECT_EQ(Real("date_get_second", {25569.00005}), 4.0);
}

TEST_F(DateFunctionsTest, ATimeAloneIsTheFractionOfADay) {
    // A time without a date gets no half second added, and although 0.5 is far below 25569 it
    // raises no error about 1970.
    EXPECT_DOUBLE_EQ(Real("date_create_time", {12, 0, 0}), 0.5);
    EXPECT_DOUBLE_EQ(Real("date_create_time", {6, 30, 0}), 6.5 / 24);
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(DateFunctionsTest, SpansComparisonsAndParts) {
    const double a = Date(2015, 1, 1);
    // A year counts as 365.25 days and a month as a twelfth of that, 30.4375 days. The month case
    // passes the later date first and still gets a positive span.
    EXPECT_NEAR(Real("date_year_span", {a, a + 365.25}), 1.0, 1e-12);
    EXPECT_NEAR(Real("date_month_span", {a + 365.25, a}), 12.0, 1e-9);
    EXPECT_NEAR(Real("date_week_span", {a, a + 14}), 2.0, 1e-12);
    EXPECT_NEAR(Real("date_hour_span", {a, a + 0.5}), 12.0, 1e-9);
    EXPECT_NEAR(Real("date_second_span", {a, a + 1}), 86400.0, 1e-6);
    EXPECT_EQ(Real("date_compare_datetime", {a, a}), 0.0);
    EXPECT_EQ(Real("date_compare_datetime", {a + 1, a}), 1.0);
    // Comparing dates ignores the fraction, so 0.2 and 0.7 of one day are equal. Comparing times
    // ignores the day, so 1.7 counts as 0.7 and 0.2 is the earlier.
    EXPECT_EQ(Real("date_compare_date", {a + 0.2, a + 0.7}), 0.0);
    EXPECT_EQ(Real("date_compare_time", {a + 0.2, a + 1.7}), -1.0);
    EXPECT_EQ(Real("date_date_of", {a + 0.75}), std::trunc(a));
    // The time part keeps the sign of the value, as truncation toward zero does: -1.25 leaves
    // -0.25, not 0.75.
    EXPECT_NEAR(Real("date_time_of", {-1.25}), -0.25, 1e-12);
}

TEST_F(DateFunctionsTest, TheCurrentMomentIsToday) {
    const double now = Real("date_current_datetime", {});
    EXPECT_EQ(Real("date_is_today", {now}), 1.0);
    EXPECT_EQ(Real("date_is_today", {now - 2}), 0.0);
    // tm_year counts from 1900, so 1900 is added before comparing.
    EXPECT_EQ(Real("date_get_year", {now}), Date_CurrentTime().tm_year + 1900.0);
    EXPECT_FALSE(Call("date_date_string", {now}).Text().empty());
}

}  // namespace
