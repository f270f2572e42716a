// A corpus of real-world Date header and separator-line forms, and garbage, through
// parse_date: each row's expected value, or the refusal and its message. Every value that
// parses must also survive the formatters, and its ctime text must read back as a date, as
// a rewritten separator line must. The host zone is PST8PDT and "now" is in winter.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/glob_flags.h"
#include "platform/environ.h"
#include "support/fixtures.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr std::time_t winter_now = 1700000000;  // 2023-11-14, PST in effect

class DateCorpus : public ::testing::Test {
private:
    test::scoped_tz_t zone_{"PST8PDT"};
};

// expected: the date value; "unknown" for a refusal with "Unknown date format"; or the
// "bad month: WORD" message of a refusal.
struct corpus_row_t {
    std::string text;
    std::string expected;
};

void check_row(const corpus_row_t& row) {
    const std::string shown = ::testing::PrintToString(row.text);
    testing::internal::CaptureStdout();
    std::optional<std::string> value = parse_date(row.text, WARNING, winter_now);
    std::fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();
    if (row.expected == "unknown") {
        EXPECT_EQ(value, std::nullopt) << shown;
        EXPECT_TRUE(printed.rfind("Unknown date format: ", 0) == 0 && printed.back() == '\n')
            << shown << " printed " << printed;
        return;
    }
    if (row.expected.rfind("bad month: ", 0) == 0) {
        EXPECT_EQ(value, std::nullopt) << shown;
        EXPECT_EQ(printed, row.expected + "\n") << shown;
        return;
    }
    EXPECT_EQ(value, std::optional<std::string>(row.expected)) << shown;
    EXPECT_EQ(printed, "") << shown;
    if (!value)
        return;
    EXPECT_FALSE(date_to_string(*value, 0).whole.empty()) << shown;
    const std::string ctime = date_ctime(*value);
    EXPECT_EQ(ctime.size(), 25u) << shown << " gives " << ctime;
    EXPECT_TRUE(parse_date(ctime, 0, winter_now).has_value()) << shown << " gives " << ctime;
}

TEST_F(DateCorpus, EveryFormParsesOrIsRefusedAsTheFormsSay) {
    const corpus_row_t rows[] = {
        // RFC 2822: weekday, day, month, four-digit year, seconds, numeric zone (form 2)
        {"Mon, 02 Jan 2006 15:04:05 -0700", "1136239440Mon-0700"},
        {"Mon, 2 Jan 2006 15:04:05 -0700", "1136239440Mon-0700"},
        {"Mon, 02 Jan 2006 15:04:05 +0000", "1136214240Mon+0000"},
        {"Mon, 02 Jan 2006 15:04:05 -0000", "1136214240Mon-0000"},
        {"Tue, 03 Jan 2006 00:00:00 +0530", "1136226600Tue+0530"},
        {"Tue, 03 Jan 2006 00:00:00 +0545", "1136225700Tue+0545"},
        {"Tue, 03 Jan 2006 23:59:59 +1245", "1136286840Tue+1245"},
        {"Tue, 03 Jan 2006 23:59:59 +1400", "1136282340Tue+1400"},
        {"Tue, 03 Jan 2006 23:59:59 -1200", "1136375940Tue-1200"},
        {"Sat, 29 Feb 2020 12:00:00 +0100", "1582974000Sat+0100"},
        {"Sun, 01 Mar 2020 12:00:00 +0100", "1583060400Sun+0100"},
        {"Fri, 31 Dec 1999 23:59:59 -0800", "946713540Fri-0800"},
        {"Sat, 01 Jan 2000 00:00:00 +0000", "946684800Sat+0000"},
        {"Thu, 01 Jan 1970 00:00:00 +0000", "0Thu+0000"},
        {"Tue, 19 Jan 2038 03:14:08 +0000", "2147483640Tue+0000"},
        {"Sun, 07 Feb 2106 06:28:16 +0000", "4294967280Sun+0000"},
        {"Mon, 02 Jan 2006 15:04:05 -0700 (MST)", "1136239440Mon-0700"},
        {"Mon, 02 Jan 2006 15:04:05 +0100 (CET)", "1136210640Mon+0100"},
        {"Mon, 2 Jan 2006 15:04:05 -0700 (Mountain Standard Time)", "1136239440Mon-0700"},
        {"mon, 02 jan 2006 15:04:05 -0700", "1136239440Mon-0700"},
        {"MON, 02 JAN 2006 15:04:05 -0700", "1136239440Mon-0700"},
        {"Monday, 02 January 2006 15:04:05 -0700", "1136239440Mon-0700"},
        {"Mon, 02 Jan 2006 15:04:05 -0700\r\n", "1136239440Mon-0700"},
        {"Mon, 02 Jan 2006 15:04:05 -0700\n", "1136239440Mon-0700"},
        {"Mon, 02 Jan 2006 15:04:05.123 -0700", "1136214240Mon.123"},
        {"Mon, 02 Jan 2006 15:04:05 -070", "1136239440Mon-070"},
        {"Mon, 02 Jan 2006 15:04:05 -07:00", "1136214240Mon-07:00"},
        {"Mon, 02 Jan 2006 15:04:05 -07000", "1136239440Mon-07000"},
        {"Mon, 02 Jan 2006 15:04:05 +-0700", "1136210040Mon+-0700"},
        {"Mon, 02 Jan 2006 15:04:05 0700", "1136214240Mon0700"},
        {"Mon, 02 Jan 2006 15:04:05 +9999", "1135851900Mon+9999"},
        {"Xyz, 02 Jan 2006 15:04:05 -0700", "1136239440Mon-0700"},
        {"Mon 02 Jan 2006 15:04:05 -0700", "1136239440Mon-0700"},
        // RFC 2822 without seconds or zone: the local zone is used
        {"Mon, 02 Jan 2006 15:04:05", "1136243040MonPST"},
        {"Mon, 02 Jan 2006 15:04 -0700", "1136243040MonPST"},
        {"Mon, 02 Jan 2006 15:04", "1136243040MonPST"},
        {"Mon, 02 Jan 2006 15", "unknown"},
        {"Mon, 02 Jan 2006", "unknown"},
        {"Mon, 02 Jan", "unknown"},
        {"Mon,", "unknown"},
        // Out-of-range fields are counted on, not checked
        {"Mon, 02 Jan 2006 25:61:61 -0700", "1136278860Mon-0700"},
        {"Mon, 32 Jan 2006 10:00:00 -0700", "1138813200Wed-0700"},
        {"Mon, 00 Jan 2006 10:00:00 -0700", "unknown"},
        {"Mon, -1 Jan 2006 10:00:00 GMT", "1135936800FriGMT"},
        {"Mon, 31 Feb 2006 10:00:00 GMT", "1141380000FriGMT"},
        {"Mon, 02 Jan 2006 -1:-1:00 GMT", "1136156340MonGMT"},
        // RFC 822: two-digit year and named zones (form 2)
        {"Wed, 2 May 90 12:30:00 UT", "641651400WedUT"},
        {"Wed, 2 May 90 12:30:00 GMT", "641651400WedGMT"},
        {"Wed, 2 May 90 12:30:00 EST", "641669400WedEST"},
        {"Wed, 2 May 90 12:30:00 EDT", "641665800WedEDT"},
        {"Wed, 2 May 90 12:30:00 CST", "641673000WedCST"},
        {"Wed, 2 May 90 12:30:00 CDT", "641669400WedCDT"},
        {"Wed, 2 May 90 12:30:00 MST", "641676600WedMST"},
        {"Wed, 2 May 90 12:30:00 MDT", "641673000WedMDT"},
        {"Wed, 2 May 90 12:30:00 PST", "641680200WedPST"},
        {"Wed, 2 May 90 12:30:00 PDT", "641676600WedPDT"},
        {"Wed, 2 May 90 12:30:00 YST", "641683800WedYST"},
        {"Wed, 2 May 90 12:30:00 HST", "641687400WedHST"},
        {"Wed, 2 May 90 12:30:00 AST", "641665800WedAST"},
        {"Wed, 2 May 90 12:30:00 ADT", "641662200WedADT"},
        {"Wed, 2 May 90 12:30:00 NST", "641664000WedNST"},
        {"Wed, 2 May 90 12:30:00 BST", "641647800WedBST"},
        {"Wed, 2 May 90 12:30:00 JST", "641619000WedJST"},
        {"Wed, 2 May 90 12:30:00 AEST", "641615400WedAEST"},
        {"Wed, 2 May 90 12:30:00 ACST", "641617200WedACST"},
        {"Wed, 2 May 90 12:30:00 ACSST", "641613600WedACSST"},
        {"Wed, 2 May 90 12:30:00 AWST", "641622600WedAWST"},
        {"Wed, 2 May 90 12:30:00 EET", "641651400WedEET"},
        {"Wed, 2 May 90 12:30:00 EEST", "641647800WedEEST"},
        {"Wed, 2 May 90 12:30:00 MET", "641655000WedMET"},
        {"Wed, 2 May 90 12:30:00 MEST", "641651400WedMEST"},
        {"Wed, 2 May 90 12:30:00 WET", "641658600WedWET"},
        {"Wed, 2 May 90 12:30:00 WEST", "641655000WedWEST"},
        {"Wed, 2 May 90 12:30:00 Z", "641651400WedZ"},
        {"Wed, 2 May 90 12:30:00 A", "641647800WedA"},
        {"Wed, 2 May 90 12:30:00 M", "641608200WedM"},
        {"Wed, 2 May 90 12:30:00 N", "641655000WedN"},
        {"Wed, 2 May 90 12:30:00 Y", "641694600WedY"},
        {"Wed, 2 May 90 12:30:00 J", "641651400WedJ"},
        {"Wed, 2 May 90 12:30:00 ut", "641651400Wedut"},
        {"Wed, 2 May 90 12:30:00 gmt", "641651400Wedgmt"},
        {"Wed, 2 May 90 12:30:00 est", "641669400Wedest"},
        {"Wed, 2 May 90 12:30:00 Pdt", "641676600WedPdt"},
        // Zones the table does not know count as GMT; the zone text keeps at most 7 characters
        {"Wed, 2 May 90 12:30:00 CET", "641651400WedCET"},
        {"Wed, 2 May 90 12:30:00 CEST", "641651400WedCEST"},
        {"Wed, 2 May 90 12:30:00 IST", "641651400WedIST"},
        {"Wed, 2 May 90 12:30:00 MSK", "641651400WedMSK"},
        {"Wed, 2 May 90 12:30:00 KST", "641651400WedKST"},
        {"Wed, 2 May 90 12:30:00 SGT", "641651400WedSGT"},
        {"Wed, 2 May 90 12:30:00 NZDT", "641651400WedNZDT"},
        {"Wed, 2 May 90 12:30:00 EAT", "641651400WedEAT"},
        {"Wed, 2 May 90 12:30:00 UTC", "641651400WedUTC"},
        {"Wed, 2 May 90 12:30:00 America/New_York", "641651400WedAmerica"},
        {"Wed, 2 May 90 12:30:00 GMT+0200", "641651400WedGMT+020"},
        {"Wed, 2 May 90 12:30:00 (PDT)", "641651400Wed(PDT)"},
        {"Wed, 2 May 90 12:30:00 pdt.", "641651400Wedpdt."},
        {"Wed, 2 May 90 12:30:00 12345678", "641651400Wed1234567"},
        {"Wed, 2 May 90 12:30:00 -", "641651400Wed-"},
        // No weekday (form 1) and year rules
        {"2 May 1990 12:30:00 -0700", "641676600Wed-0700"},
        {"02 May 90 12:30:00 EDT", "641665800WedEDT"},
        {"2 May 90 12:30 EDT", "641680200WedPST"},
        {"2 May 90 12:30:00", "641680200WedPST"},
        {"2 may 90 12:30:00 pdt", "641676600Wedpdt"},
        {"2 MAY 1990 12:30:00 GMT", "641651400WedGMT"},
        {"2 May 2005 12:30:00 +0000", "1115037000Mon+0000"},
        {"2 May 05 12:30:00 +0000", "1115037000Mon+0000"},
        {"2 May 5 12:30:00 +0000", "1115037000Mon+0000"},
        {"2 May 105 12:30:00 +0000", "1115037000Mon+0000"},
        {"2 May 1905 12:30:00 +0000", "1115037000Mon+0000"},
        {"2 May 1969 12:30:00 +0000", "3134723400Thu+0000"},
        {"2 May 1970 12:30:00 +0000", "10499400Sat+0000"},
        {"2 May 99 12:30:00 +0000", "925648200Sun+0000"},
        {"2 May 00 12:30:00 +0000", "957270600Tue+0000"},
        {"2 May 69 12:30:00 +0000", "3134723400Thu+0000"},
        {"2 May 70 12:30:00 +0000", "10499400Sat+0000"},
        {"2 May 1900 12:30:00 +0000", "957270600Tue+0000"},
        {"2 May 1899 12:30:00 +0000", "57728205000Thu+0000"},
        {"2 May 12000 12:30:00 GMT", "256568560200SunGMT"},
        {"2 May 1990 12:30:00 -0700 (PDT)", "641676600Wed-0700"},
        {"2 June 1990 12:30:00 GMT", "644329800SatGMT"},
        {"2 July 1990 12:30:00 GMT", "646921800MonGMT"},
        {"2 Sept 1990 12:30:00 GMT", "652278600SunGMT"},
        {"2 Sept. 1990 12:30:00 GMT", "652278600SunGMT"},
        {"2 Mar. 1990 12:30:00 GMT", "636381000FriGMT"},
        {"2 Foo 1990 12:30:00 GMT", "633961800FriGMT"},
        {"2 Zzz 1990 12:30:00 GMT", "bad month: Zzz"},
        {"2 Ma 1990 12:30:00 GMT", "bad month: Ma"},
        {"2 J 1990 12:30:00 GMT", "bad month: J"},
        // Separator lines: the ctime form, with and without zones (forms 3, 10, 11)
        {"Wed May  2 12:30:00 1990", "641680200WedPST"},
        {"Wed May 2 12:30:00 1990", "641680200WedPST"},
        {"Wed May 02 12:30:00 1990", "641680200WedPST"},
        {"Wed May  2 12:30:00 1990\n", "641680200WedPST"},
        {"Wed May  2 12:30:00 1990\r\n", "641680200WedPST"},
        {"Wed May  2 12:30:00 1990 remote from uunet", "641651400Wedremote"},
        {"Wed May  2 12:30:00 1990 PDT", "641676600WedPDT"},
        {"Wed May  2 12:30:00 1990 -0700", "641676600Wed-0700"},
        {"Wed May  2 12:30:00 PDT 1990", "641676600WedPDT"},
        {"Wed May  2 12:30 PDT 1990", "641676600WedPDT"},
        {"Wed May  2 12:30:00 GMT 1990", "641651400WedGMT"},
        {"Wed May  2 12:30:00 EDT 1990 remote from host", "641665800WedEDT"},
        {"Wed May 2 12:30:00 +0200 1990", "4112944200Sun1990"},
        {"Wed May  2 12:30 1990", "unknown"},
        {"Wed May  2 12:30:00 MET DST 1990", "unknown"},
        {"Tue Jan 19 03:14:08 2038", "2147512440TuePST"},
        {"Thu Jan  1 00:00:00 1970", "28800ThuPST"},
        {"Sat Feb 29 12:00:00 2020", "1583006400SatPST"},
        {"Wed May  2 12:30:00 90", "641680200WedPST"},
        {"Wed May  2 12:30:00 05", "1115065800MonPST"},
        {"Wed,May  2 12:30:00 1990", "bad month: Wed,May"},
        {"Wed May  2 12:30:00", "unknown"},
        {"Mon Jan  2 15:04:05 2006 -0700", "1136239440Mon-0700"},
        {"Xxx Xxx 00 00:00:00 0000", "bad month: Xxx"},
        {"Wed Zzz  2 12:30:00 1990", "bad month: Zzz"},
        {"Wednesday May  2 12:30:00 1990", "641680200WedPST"},
        {"Wed May  2 12:30:00 1990 1991", "641651400Wed1991"},
        // hhmm forms joined to a zone (forms 4, 5, 6)
        {"2 May 90 1230-0700", "641676600Wed-0700"},
        {"2 May 90 1230-0000", "641651400Wed-0000"},
        {"2 May 1990 1230-123456", "641696640Wed-123456"},
        {"2 May 1990 1230-1234567", "641696640Wed-123456"},
        {"2 May 90 1230-PDT", "641676600WedPDT"},
        {"2 May 90 1230-X", "641691000WedX"},
        {"2 May 90 1230 PDT", "641676600WedPDT"},
        {"2 May 90 1230", "641680200WedPST"},
        {"2 May 90 0000 GMT", "641606400WedGMT"},
        {"2 May 90 123 GMT", "641649780WedGMT"},
        {"2 May 90 12 GMT", "unknown"},
        {"2 May 90 1230 -0700", "641676600Wed-0700"},
        {"2 May 90 1230-", "641651400Wed-"},
        {"2 Zzz 90 1230-0700", "bad month: Zzz"},
        // A comma after the year (form 7) and am/pm (form 8)
        {"2 May 90, 12:30:00 -0700", "641676600Wed-0700"},
        {"2 May 1990, 12:30:00 -0800", "641680200Wed-0800"},
        {"2 May 90, 12:30:00 GMT", "641680200WedPST"},
        {"2 May 90, 12:30:00", "641680200WedPST"},
        {"2 May 90, 12:30 -0700", "641680200WedPST"},
        {"0 May 1990 12:30:00 pm GMT", "641521800MonGMT"},
        {"0 May 1990 12:30:00 am GMT", "641478600MonGMT"},
        {"0 May 1990 12:30:00 pm", "641550600MonPST"},
        {"0 May 1990 12:30:00 PM GMT", "641507400MonPST"},
        {"0 May 1990 11:30:00 pm PDT", "641543400MonPDT"},
        {"2 May 1990 12:30:00 pm GMT", "641651400Wedpm"},
        // Weekday, month, day, year, time, zone (form 9)
        {"Wed May 2 1990 12:30:00 PDT", "641676600WedPDT"},
        {"Wed May 2 1990 12:30:00", "641680200WedPST"},
        {"Wednesday May 2 1990 12:30:00 GMT", "641651400WedGMT"},
        {"Wed May 2 90 12:30:00 EST", "641669400WedEST"},
        // Dashed forms: day-month-year (12, 13) and the numeric year-month-day (14)
        {"2-May-90 12:30", "641680200WedPST"},
        {"02-May-1990 12:30", "641680200WedPST"},
        {"2-may-90 12:30", "641680200WedPST"},
        {"Wed, 2-May-90 12:30", "641680200WedPST"},
        {"Wednesday, 02-May-90 12:30:00 GMT", "641680200WedPST"},
        {"2-May-90 12:30:00 GMT", "641680200WedPST"},
        {"Wed, 02-May-90 12:30:00 GMT", "641680200WedPST"},
        {"90-05-02 12:30", "641680200WedPST"},
        {"1990-05-02 12:30", "641680200WedPST"},
        {"1990-5-2 12:30", "641680200WedPST"},
        {"2005-12-31 23:59", "1136102340SatPST"},
        {"05-12-31 23:59", "1136102340SatPST"},
        {"1990-05-02 12:30:00", "641680200WedPST"},
        {"1990-05-02 12:30:00 +0200", "641680200WedPST"},
        {"1990-13-02 12:30", "bad month: 13"},
        {"1990-00-02 12:30", "bad month: 0"},
        {"1990-05-02T12:30:00Z", "unknown"},
        {"1990-05-02", "unknown"},
        {"2-May-90", "unknown"},
        {"2-May 90 12:30", "bad month: -May"},
        {"2-Zzz-90 12:30", "bad month: Zzz"},
        {"2--90 12:30", "unknown"},
        {"2-05-90 12:30", "1027974600MonPST"},
        {"02-05-1990 12:30", "1192134600ThuPST"},
        {"Wed, 2-May-90", "unknown"},
        {"Wed, 90-05-02 12:30", "unknown"},
        {"2-May-90 12", "unknown"},
        {"2-Sep-2005 08:00", "1125676800FriPST"},
        {"31-Dec-99 23:59", "946713540FriPST"},
        // Month, day, time, year, zone (form 15)
        {"May 2 12:30:00 1990", "641680200WedPST"},
        {"May 2 12:30:00 1990 PDT", "641676600WedPDT"},
        {"May  2 12:30:00 1990 -0700", "641676600Wed-0700"},
        {"May 2 12:30:00 90", "641680200WedPST"},
        {"Zzz 2 12:30:00 1990", "bad month: Zzz"},
        {"May 2 12:30 1990", "unknown"},
        // Odd spacing and line ends
        {"   Wed, 2 May 90 12:30:00 PDT", "641676600WedPDT"},
        {"\tWed, 2 May 90 12:30:00 PDT", "641676600WedPDT"},
        {" \t \tWed May  2 12:30:00 1990", "641680200WedPST"},
        {"Wed, 2 May 90 12:30:00 PDT   ", "641676600WedPDT"},
        {"Wed,2 May 1990 12:30:00 -0700", "-20960825400SunPST"},
        {"Wed , 2 May 1990 12:30:00 -0700", "unknown"},
        {"Wed, 2  May  1990  12:30:00  -0700", "641676600Wed-0700"},
        {"Wed,\t2\tMay\t1990\t12:30:00\t-0700", "641676600Wed-0700"},
        {"Wed, 2 May 1990 12 : 30 : 00 -0700", "unknown"},
        {"Wed, 2 May 1990 12:30:00-0700", "641676600Wed-0700"},
        {"Wed, 2 May 1990 12:30:00 - 0700", "641651400Wed-"},
        {"Wed, 2 May 1990 12:30:00 -0700\r", "641676600Wed-0700"},
        {"\nWed, 2 May 90 12:30:00 PDT", "641676600WedPDT"},
        {"Wed, 2 May 1990\n12:30:00 -0700", "641676600Wed-0700"},
        {std::string("Wed, 2 May 1990 12:30:00 -0700\000junk", 35), "641676600Wed-0700"},
        {std::string("Wed, 2 May\000 1990 12:30:00 -0700", 31), "unknown"},
        {std::string("\000Wed, 2 May 1990 12:30:00 -0700", 31), "unknown"},
        // Foreign month and weekday names: only the first letters count
        {"Mi, 2 Mai 1990 12:30:00 +0200", "bad month: Mai"},
        {"mer, 2 mai 1990 12:30:00 +0200", "bad month: mai"},
        {"Do, 3 M\303\244r 2005 10:00:00 +0100", "bad month: M\303\244r"},
        {"2 Okt 1990 12:30:00 +0200", "654863400Tue+0200"},
        {"2 Dez 1990 12:30:00 +0100", "660137400Sun+0100"},
        {"2 Juni 1990 12:30:00 +0200", "644322600Sat+0200"},
        {"2 Januar 1990 12:30:00 +0100", "631279800Tue+0100"},
        {"2 avr 1990 12:30:00 +0200", "bad month: avr"},
        {"2 ao\303\273t 1990 12:30:00 +0200", "bad month: ao\303\273t"},
        {"2 Gen 1990 12:30:00 +0100", "bad month: Gen"},
        {"\357\274\222 May 1990 12:30:00 GMT", "unknown"},
        // Numbers at the edge of an int
        {"2147483647 May 1990 12:30:00 GMT", "185543228579400TueGMT"},
        {"2 May 2147483647 12:30:00 GMT", "67767916254265800TueGMT"},
        {"2 May -2147483648 12:30:00 GMT", "-67768037443481400FriGMT"},
        {"2 May 1990 2147483647:30:00 GMT", "7731582737400WedGMT"},
        {"0 May 1990 2147483647:30:00 pm GMT", "7731582607800MonGMT"},
        {"-2147483648 May 1990 12:30:00 GMT", "-185541945708600SatGMT"},
        {"2 May 1990 12:2147483647:00 GMT", "129490668420WedGMT"},
        // Not dates
        {"", "unknown"},
        {" ", "unknown"},
        {"\t", "unknown"},
        {"\r\n", "unknown"},
        {"hello", "unknown"},
        {"hello world foo bar baz", "unknown"},
        {"12:30", "unknown"},
        {"12:30:00", "unknown"},
        {"1990", "unknown"},
        {"May", "unknown"},
        {"May 1990", "unknown"},
        {"2 May", "unknown"},
        {"2 May 1990", "unknown"},
        {"Wed", "unknown"},
        {"-", "unknown"},
        {"--", "unknown"},
        {"---", "unknown"},
        {"1-", "unknown"},
        {"1-2", "unknown"},
        {"1-2-", "unknown"},
        {"1-2-3", "unknown"},
        {"1-2-3 4", "unknown"},
        {"1-2-3 4:", "unknown"},
        {"%s %s %s %n", "unknown"},
        {"%d-%[^-]", "unknown"},
        {"\001\002\003", "unknown"},
        {"\377\376", "unknown"},
        {"0", "unknown"},
        {"00000000000000000000", "unknown"},
        {"-0700", "unknown"},
        {"+0000", "unknown"},
        {"GMT", "unknown"},
        {":::", "unknown"},
        {"1 : 2 : 3", "unknown"},
        {"From: someone@example.com", "unknown"},
        {"Re: lunch on 2 May 1990?", "unknown"},
        {"today", "unknown"},
        {"yesterday 12:30", "unknown"},
        {"1/2/90 12:30", "unknown"},
        {"2.5.1990 12:30", "unknown"},
        {"2 May 1990 noon", "unknown"},
        {"Wed May  2 noon 1990", "unknown"},
    };
    for (const corpus_row_t& row : rows)
        check_row(row);
}

// The three common forms are read by a quick path; at its edges (a field one digit too
// long, no blank where one is looked for, a zone run into the time, a day of 0) the
// text must come out as the general patterns read it.
TEST_F(DateCorpus, TheQuickFormsEndWhereThePatternsWould) {
    const corpus_row_t rows[] = {
        {"Wed, 3 Jan 1990 10:00:00 PST", "631389600WedPST"},
        {"3 Jan 1990 10:00:00 -0800", "631389600Wed-0800"},
        {"Wed Jan  3 10:00:00 1990", "631389600WedPST"},
        {"Wed Jan  3 10:00:00 1990 remote from x", "631360800Wedremote"},
        {"Wed Jan  3 10:00:00 1990x", "631400400Wedx"},
        {"Wed Jan 0 10:00:00 1990", "631130400SunPST"},
        {"3 Jan 1990 100:00:00 PST", "631713600WedPST"},
        {"3 Jan 1990 10: 00:00", "631389600WedPST"},
        {"3 Jan 1990 10:00:00PST", "631389600WedPST"},
        {"3 Jan 1990 10:00:000 PST", "631389600WedPST"},
        {"3 Jan 01990 10:00:00", "631389600WedPST"},
        {"3 Jan 1990 10:00:00 (PST extra)", "631360800Wed(PST"},
        {"3 Jan 1990 10:00:00 +05300000", "631341000Wed+053000"},
    };
    for (const corpus_row_t& row : rows)
        check_row(row);
}

TEST_F(DateCorpus, VeryLongTexts) {
    const std::string big(100000, 'x');
    const corpus_row_t rows[] = {
        {big, "unknown"},
        {std::string(100000, '9'), "unknown"},
        {std::string(100000, '\t'), "unknown"},
        {std::string(50000 * 2, '-'), "unknown"},
        // a long weekday word is skipped without being stored
        {"Wed" + big + ", 2 May 1990 12:30:00 -0700", "641676600Wed-0700"},
        // leading zeros and blanks of any length
        {std::string(100000, '0') + "2 May 1990 12:30:00 GMT", "641651400WedGMT"},
        {std::string(100000, ' ') + "Wed, 2 May 1990 12:30:00 -0700", "641676600Wed-0700"},
        // a long zone is cut to seven characters, a long tail after it is ignored
        {"Wed, 2 May 1990 12:30:00 " + std::string(100000, 'Z'), "641651400WedZZZZZZZ"},
        {"Wed, 2 May 1990 12:30:00 -0700 " + big, "641676600Wed-0700"},
        // a long month word is read in a bounded piece, and its tail spoils the next field
        {"2 Sep" + big + " 1990 10:00:00 GMT", "unknown"},
        {"2-" + std::string(100000, 'M') + "-90 12:30", "unknown"},
        {[] {
             std::string s;
             for (int i = 0; i < 50000; ++i)
                 s += "1-";
             return s;
         }(),
         "bad month: -1-1-1-1-1-1-1-"},
    };
    for (const corpus_row_t& row : rows)
        check_row(row);
}

}  // namespace
}  // namespace pelm
