/*
 * Records frames with chosen times and compares the log's whole CSV text, so column order,
 * rounding and empty cells are all fixed by these tests. Times in the first column count from the
 * oldest frame still kept.
 */
#include "app/frame_timing_log.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "core/temp_folder.hpp"
#include "support/comma_locale.hpp"
#include "support/test_files.hpp"

namespace {

using testing_support::Lines;

TEST(FrameTimingLog, CsvHeaderQuotingAndEmptyCells)
{
    FrameTimingLog log;
    EXPECT_EQ(log.ToCsv(), "time_s,frame,work_ms,latency_ms\n");
    log.Record(10.0, 5, 1.25, 9.99);      // the first frame has no latency
    log.Record(10.5, 5, 2.0, 10.4);       // the same picture: no latency
    // An effect time belongs to the frame recorded last, so it must follow that Record; a new
    // effect adds a column that stays empty in the other rows.
    log.AddEffectTime("Blur@Blur.fx", 0.5f);
    // A new picture number gives a latency: 11.0 - 10.99 s is 10.000 ms.
    log.Record(11.0, 6, 3.0, 10.99);
    log.AddEffectTime("Odd, \"Name\"@A.fx", 1.5f);
    log.Record(11.5, 7, 4.0, 0);          // no capture time
    EXPECT_EQ(log.ToCsv(),
              "time_s,frame,work_ms,latency_ms,gpu_ms Blur@Blur.fx,\"gpu_ms Odd, \"\"Name\"\"@A.fx\"\n"
              "0.0000,5,1.250,,,\n"
              "0.5000,5,2.000,,0.500,\n"
              "1.0000,6,3.000,10.000,,1.500\n"
              "1.5000,7,4.000,,,\n");
    EXPECT_EQ(CsvQuote("plain"), "plain");
    EXPECT_EQ(CsvQuote("a\nb"), "\"a\nb\"");
    log.Clear();
    EXPECT_EQ(log.ToCsv(), "time_s,frame,work_ms,latency_ms\n");
    EXPECT_TRUE(log.ring.empty());
}

TEST(FrameTimingLog, KeepsTheLast14400FramesRelativeToTheOldest)
{
    FrameTimingLog log;
    // One frame more than fits, so frame 0 drops out and frame 1, at 100.01 s, becomes time zero;
    // the last, at 244.00 s, reads 143.99.
    for (uint64_t i = 0; i <= FrameTimingLog::Capacity; ++i) log.Record(100.0 + i * 0.01, i, 1.0, 0);
    const std::vector<std::string> lines = Lines(log.ToCsv());
    ASSERT_EQ(lines.size(), FrameTimingLog::Capacity + 1);
    EXPECT_EQ(lines[1], "0.0000,1,1.000,");
    EXPECT_EQ(lines.back(), "143.9900,14400,1.000,");
}

TEST(FrameTimingLog, NumbersKeepTheirDotInADecimalCommaLocale)
{
    TempFolder folder;
    testing_support::CommaDecimalLocale comma(folder.path());
    FrameTimingLog log;
    log.Record(1.0, 1, 1.5, 0);
    const std::string csv = log.ToCsv();
    // The CSV is already made, so the locale goes back before any check or skip can leave the
    // test.
    comma.Restore();
    if (!comma.On()) GTEST_SKIP() << "no comma-decimal locale could be made";
    EXPECT_EQ(csv, "time_s,frame,work_ms,latency_ms\n0.0000,1,1.500,\n");
}

}  // namespace
