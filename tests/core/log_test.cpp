/*
 * Writes messages through the log and reads them back from its file, from standard error and from
 * the list of recent messages. Most tests use a fixture whose LogWriter has a fresh folder and a
 * temporary stream in place of standard error; a test that needs the file calls OpenLogFile before
 * it writes. Rotation is brought about by setting the writer's byte count, not by writing that
 * much. The list behind Log and RecentMessages belongs to the whole process, so the test that uses
 * it clears it before and after. The crash tests run in a child process, because a crash ends it,
 * and the parent then reads what the child left in the log.
 */
#include "core/log.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdarg>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/atomic_file.hpp"
#include "core/crash_record.hpp"
#include "core/log_writer.hpp"
#include "platform/crash_handler.hpp"
#include "platform/escaped_text.hpp"
#include "platform/processes/process_ids.hpp"
#include "platform/system_version.hpp"
#include "temp_folder.hpp"

namespace {

// Reads a stream that is open for both writing and reading. The flush and rewind are needed
// between the last write and the first read, and reading on to the end leaves the position where
// the next write belongs, so a test can ask for the text, log more and ask again.
std::string StreamText(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, count);
    return text;
}

// A log of its own in a fresh folder, with standard error captured in a temporary stream.
class LogTest : public ::testing::Test {
protected:
    // The stream has to be in place before the first message, since tests that open no file read
    // their lines from here alone. A file from tmpfile has no name and disappears when it is
    // closed.
    LogTest() { writer.errorStream = std::tmpfile(); }
    ~LogTest() override {
        // The file stays null in tests that never open a log and in those where opening is
        // refused, and fclose must not be given null.
        if (writer.file != nullptr) std::fclose(writer.file);
        std::fclose(writer.errorStream);
    }

    std::string ErrorText() { return StreamText(writer.errorStream); }
    std::string LogText() {
        // The file is read by its path and not through the writer's stream, so bytes still in the
        // stream's buffer would be missing without this flush. The log must be open when this is
        // called.
        std::fflush(writer.file);
        return ReadFileText(folder.path() / "Corvanta.log");
    }
    std::vector<std::string> RecentTexts() const {
        std::vector<std::string> texts;
        for (const LogEntry& entry : writer.recent) texts.push_back(entry.text);
        return texts;
    }

    TempFolder folder;
    LogWriter writer;
};

// The expected text is built in two passes: first everything after the time stamp, as a regular
// expression, then the stamp's own pattern put before each line.
TEST_F(LogTest, LinesCarryTimeLevelThreadTagAndElapsedTime) {
    OpenLogFile(writer, folder.path());
    const struct {
        LogLevel level;
        // The words are padded to seven characters, so that what follows them starts in the same
        // column. Levels outside 0 to 3, here 7 and -1, are written as INFO.
        const char* word;
    } cases[] = {{0, "INFO   "}, {1, "OK     "}, {2, "WARNING"}, {3, "ERROR  "}, {7, "INFO   "}, {-1, "INFO   "}};
    std::string expected;
    for (const auto& test : cases) {
        WriteLog(writer, test.level, false, "Value %d is %s.", 42, platform::Said("fine"));
        // This is a pattern and not plain text, hence the escaped brackets, plus sign and full
        // stop. The elapsed milliseconds can be any number, while the thread tag must be this
        // thread's.
        expected += std::string(" ") + test.word + " \\[tid=" +
                    std::to_string(LogThreadTag(platform::CurrentThreadId())) +
                    " \\+[0-9]+ms\\] Value 42 is fine\\.\n";
    }
    const std::string stamp = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}";
    std::string pattern;
    for (std::size_t start = 0; start < expected.size();) {
        // The + 1 keeps the line break with its line. It relies on the text ending in a line
        // break: find would otherwise give npos, npos + 1 would wrap to 0, and the loop would not
        // end.
        const std::size_t end = expected.find('\n', start) + 1;
        pattern += stamp + expected.substr(start, end - start);
        start = end;
    }
    // regex_match has to cover the whole text, so this also shows that OpenLogFile alone writes no
    // line into a new file.
    EXPECT_TRUE(std::regex_match(LogText(), std::regex(pattern))) << LogText();
    EXPECT_EQ(ErrorText(), LogText());
    // The byte count includes stamps and line breaks. Rotation is decided from it, so it must
    // agree with what is in the file.
    EXPECT_EQ(writer.written, static_cast<long long>(LogText().size()));
}

// A reader of a console mode's output takes the log's lines apart from the mode's own text.
TEST_F(LogTest, LogLinesAreToldFromOtherText) {
    // No file is opened here; the lines go to standard error all the same.
    for (LogLevel level : {LogInfo, LogOk, LogWarning, LogError})
        WriteLog(writer, level, false, "Session ended: exit_code=%d.", 1);
    std::istringstream written(ErrorText());
    int lines = 0;
    for (std::string line; std::getline(written, line); ++lines) EXPECT_TRUE(IsLogLine(line)) << line;
    EXPECT_EQ(lines, 4);
    // Near misses: plain text with a colon, a progress line, a stamp without its milliseconds, a
    // level word that the log does not use, and an empty line.
    for (const char* text : {"Could not download https://example.org/EffectPackages.ini: Connection refused.",
                             " 40%  Downloading - Shaders.zip", "2026-12-14 22:55:48 INFO [tid=1 +2ms] No millis.",
                             "2026-12-14 22:55:48.093 NOTE    [tid=1 +2ms] Unknown level.", ""})
        EXPECT_FALSE(IsLogLine(text)) << text;
}

// A message holding a name from another user's folder stays one line, in the file and on
// standard error: its line breaks and terminal commands are written as visible escapes, and a
// message that grows past the limit by them is cut like a long one.
TEST_F(LogTest, OneMessageIsOneLineWhateverItHolds) {
    OpenLogFile(writer, folder.path());
    // The name holds a terminal command that sets the window title, then a line break and a
    // complete log line. Written as it is, the part after the break would pass IsLogLine as a
    // message of its own.
    const std::string name = "/srv/fx/\x1b]0;owned\x07\r\n2026-12-16 12:00:00.000 INFO    [tid=1 +0ms] Fine.fx";
    WriteLog(writer, LogWarning, false, "%s belongs to another user.", platform::Name(name));
    // Each of the 30000 escape characters is written as the four characters \x1b, which makes
    // 120000 bytes. The message fits the limit before escaping and passes it afterwards, so the
    // cut has to come after the escaping.
    WriteLog(writer, LogWarning, false, "%s", platform::Said(std::string(30000, '\x1b')));
    const std::string shown = "/srv/fx/\\x1b]0;owned\\x07\\r\\n2026-12-16 12:00:00.000 INFO    [tid=1 +0ms] Fine.fx "
                              "belongs to another user.";
    for (const std::string& text : {LogText(), ErrorText()}) {
        std::istringstream written(text);
        std::vector<std::string> lines;
        for (std::string line; std::getline(written, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 2u) << text;
        EXPECT_TRUE(IsLogLine(lines[0])) << lines[0];
        EXPECT_NE(lines[0].find(shown), std::string::npos) << lines[0];
        // A line break is left out of the search because the log ends its own lines with one; the
        // count of two lines above covers those from the message.
        EXPECT_EQ(text.find_first_of("\x1b\x07\r"), std::string::npos);
    }
    ASSERT_EQ(writer.recent.size(), 2u);
    EXPECT_EQ(writer.recent[0].text, shown);
    const std::string cut = " [message truncated at 65536 bytes]";
    // 65536 divides by four, so the cut falls after 16384 whole escapes and splits none. The note
    // is added on top of the limit, not taken out of it.
    EXPECT_EQ(writer.recent[1].text.size(), 65536 + cut.size());
    EXPECT_EQ(writer.recent[1].text.substr(65536), cut);
}

// A message's own backslashes, such as a Windows path's, stay as they are, a name's are escaped
// once, and a direction override is escaped in both, so that it turns no text around.
TEST_F(LogTest, AMessageIsEscapedAsALineAndANameAsAName) {
    WriteLog(writer, LogWarning, false, "Could not read C:\\Games\\Corvanta.ini, %s or bidi\u202Exf.exe.fx.",
             platform::Name("two\\n\u202E.fx"));
    ASSERT_EQ(writer.recent.size(), 1u);
    EXPECT_EQ(writer.recent[0].text,
              "Could not read C:\\Games\\Corvanta.ini, two\\\\n\\u202e.fx or bidi\\u202exf.exe.fx.");
}

// A name that holds a backslash before an n reads apart from a text of the program's that holds a
// line break, and from a name that holds one: each name is escaped exactly once, in the file, on
// standard error and in the recent list alike.
TEST_F(LogTest, ANamesBackslashReadsApartFromALineBreak) {
    OpenLogFile(writer, folder.path());
    const struct {
        const char* what;
        // A lambda without captures converts to a plain function pointer, so each case can build
        // its sentence when its turn comes.
        std::string (*sentence)();
        const char* shown;
    } cases[] = {
        {"name", [] { return platform::Sentence("Could not read %s.", platform::Name("a\\nb.fx")); },
         "Could not read a\\\\nb.fx."},
        {"name with a line break", [] { return platform::Sentence("Could not read %s.", platform::Name("a\nb.fx")); },
         "Could not read a\\nb.fx."},
        {"program text with a line break",
         [] { return platform::Sentence("Could not read %s.", platform::Said("a\nb.fx")); }, "Could not read a\\nb.fx."},
        {"both", [] { return platform::Sentence("%s: %s", platform::Name("x\\n"), platform::Said("y\n")); },
         "x\\\\n: y\\n"},
    };
    std::string expected;
    for (const auto& test : cases) {
        WriteSentence(writer, LogError, LogReach::Everywhere, test.sentence());
        // The second and third cases show the same text, and the list does not take a text twice.
        // For the third, back() is therefore still the second case's entry, whereas the file and
        // standard error get a line for both.
        EXPECT_EQ(writer.recent.back().text, test.shown) << test.what;
        expected += std::string(test.shown) + "\n";
    }
    // Strips the stamp, level and thread tag from each line, so that whole outputs can be
    // compared. The first "] " closes the bracket with the tag and the elapsed time; the two
    // characters are skipped with it.
    const auto messages = [](const std::string& text) {
        std::string kept;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) kept += line.substr(line.find("] ") + 2) + "\n";
        return kept;
    };
    EXPECT_EQ(messages(LogText()), expected);
    EXPECT_EQ(messages(ErrorText()), expected);
}

TEST_F(LogTest, ThreadsHaveTagsOfTheirOwn) {
    std::size_t other = 0;
    // The join comes before the comparison, so the other thread has finished writing its tag when
    // it is read.
    std::thread([&] { other = LogThreadTag(platform::CurrentThreadId()); }).join();
    EXPECT_NE(other, LogThreadTag(platform::CurrentThreadId()));
    // These ids have a single bit set each, in the lowest and in the highest of four bytes. A tag
    // that merely combined the bytes by exclusive or would be 1 for both.
    EXPECT_NE(LogThreadTag(1), LogThreadTag(1u << 24));
}

// The limit itself is allowed: 65536 bytes pass whole. With the y added the message has 65537, so
// the y is dropped and the note takes its place.
TEST_F(LogTest, LongMessagesAreCutAt65536Bytes) {
    const std::string exact(65536, 'x');
    WriteLog(writer, LogWarning, false, "%s", platform::Said(exact));
    WriteLog(writer, LogWarning, false, "%sy", platform::Said(exact));
    ASSERT_EQ(writer.recent.size(), 2u);
    EXPECT_EQ(writer.recent[0].text, exact);
    EXPECT_EQ(writer.recent[1].text, exact + " [message truncated at 65536 bytes]");
    EXPECT_NE(ErrorText().find(exact + " [message truncated at 65536 bytes]\n"), std::string::npos);
}

// A warning or an error is listed on its own account; a lower level needs the third argument to be
// true. "Info." and the first "Ok." therefore stay off the list.
TEST_F(LogTest, RecentListKeepsWarningsErrorsAndMessagesWithoutDuplicates) {
    WriteLog(writer, LogInfo, false, "Info.");
    WriteLog(writer, LogOk, false, "Ok.");
    WriteLog(writer, LogOk, true, "Ok for the user.");
    WriteLog(writer, LogWarning, false, "Same.");
    WriteLog(writer, LogError, false, "Same.");
    WriteLog(writer, LogError, false, "Error.");
    ASSERT_EQ(RecentTexts(), (std::vector<std::string>{"Ok for the user.", "Same.", "Error."}));
    EXPECT_EQ(writer.recent[0].level, LogOk);
    // Duplicates are told by text alone. The error "Same." finds the warning of that text already
    // listed and changes neither its place nor its level.
    EXPECT_EQ(writer.recent[1].level, LogWarning);

    // Three entries plus 40 would make 43. The list holds 40, so the three oldest are dropped and
    // "Warning 0." moves to the front.
    for (int i = 0; i < 40; ++i) WriteLog(writer, LogWarning, false, "Warning %d.", i);
    ASSERT_EQ(writer.recent.size(), 40u);
    EXPECT_EQ(writer.recent.front().text, "Warning 0.");
    // A duplicate of the oldest entry in a full list must push nothing out and must not move to
    // the back; the new text after it does drop the oldest.
    WriteLog(writer, LogWarning, false, "Warning 0.");
    EXPECT_EQ(writer.recent.front().text, "Warning 0.");
    WriteLog(writer, LogWarning, false, "One more.");
    EXPECT_EQ(writer.recent.size(), 40u);
    EXPECT_EQ(writer.recent.front().text, "Warning 1.");
    EXPECT_EQ(writer.recent.back().text, "One more.");
}

// What a card of its own says goes to the file and the console, never a second time to the list.
TEST_F(LogTest, AnOutcomeShownInACardStaysOffTheRecentList) {
    WriteSentence(writer, LogError, LogReach::Unlisted,
                  platform::Sentence("Installing effects failed: %s", platform::Said("no list.")));
    WriteSentence(writer, LogWarning, LogReach::Unlisted, "Skipped.");
    EXPECT_TRUE(writer.recent.empty());
    EXPECT_NE(ErrorText().find("Installing effects failed: no list."), std::string::npos);
    // Nothing remembers an unlisted message for the list, so the same text can still be listed by
    // a later call.
    WriteSentence(writer, LogWarning, LogReach::Everywhere, "Skipped.");
    EXPECT_EQ(RecentTexts(), std::vector<std::string>{"Skipped."});
}

// A message is taken off by the text that was logged: escaped and cut as the list holds it,
// whatever its level; the other entries stay in their order.
TEST_F(LogTest, AWithdrawnMessageLeavesTheRecentListAsItWasWritten) {
    const std::string named = "Bad\x1b[2Jname.fx belongs to another user.";
    // Four bytes over the limit, so the list holds it cut and with the note. WithdrawRecent is
    // given the raw text and has to apply the same escaping and cutting before it compares.
    const std::string longer(65540, 'x');
    WriteLog(writer, LogWarning, false, "First.");
    WriteLog(writer, LogWarning, false, "%s", platform::Said(named));
    // An info line that is listed because of the true flag; it is withdrawn by its text in the
    // same way as the warning.
    WriteLog(writer, LogInfo, true, "%s", platform::Said(longer));
    WriteLog(writer, LogError, false, "Last.");
    ASSERT_EQ(writer.recent.size(), 4u);
    WithdrawRecent(writer, named);
    WithdrawRecent(writer, longer);
    // A text that is not in the list is passed over without an effect.
    WithdrawRecent(writer, "Never logged.");
    EXPECT_EQ(RecentTexts(), (std::vector<std::string>{"First.", "Last."}));
    // Once withdrawn, it can be named again.
    WriteLog(writer, LogWarning, false, "%s", platform::Said(named));
    // "First." and "Last." were kept, and the withdrawn text makes the third entry.
    EXPECT_EQ(writer.recent.size(), 3u);
}

TEST_F(LogTest, TheGlobalListCanBeClearedAndFilledAgain) {
    // The list is shared by the process, so other tests may have left entries in it.
    ClearRecentMessages();
    Log(LogOk, "Not listed.");
    // LogToMessages lists a message whatever its level, where Log leaves out an OK line. The
    // second call is dropped as a duplicate.
    LogToMessages(LogInfo, "Listed once.");
    LogToMessages(LogInfo, "Listed once.");
    ASSERT_EQ(RecentMessages().size(), 1u);
    ClearRecentMessages();
    EXPECT_TRUE(RecentMessages().empty());
    // Clearing also makes the old text new again: it is listed with the level of this call, not
    // with that of the entry that was cleared.
    Log(LogWarning, "Listed once.");
    ASSERT_EQ(RecentMessages().size(), 1u);
    EXPECT_EQ(RecentMessages()[0].level, LogWarning);
    ClearRecentMessages();
}

// The check is made before a line is written and reserves 128 bytes beside the message for the
// rest of the line. Rotation happens when the written bytes, the message and the 128 together
// exceed LogRotationSize.
TEST_F(LogTest, RotatesOnlyWhenTheNextLineCouldPassTheLimit) {
    OpenLogFile(writer, folder.path());
    WriteLog(writer, LogInfo, false, "First.");
    const std::string first = LogText();
    const std::string message = "Twelve bytes";
    // The message has 12 bytes, so the count is set to the limit minus 140. The sum is then
    // exactly the limit, which still fits. The real file stays small; just the count is changed.
    writer.written = LogRotationSize - 128 - static_cast<long long>(message.size());
    WriteLog(writer, LogInfo, false, "%s", platform::Said(message));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Corvanta.previous.log"));

    // One byte more than before makes the sum pass the limit by one, so the log is moved aside
    // before this line is written.
    writer.written = LogRotationSize - 128 - static_cast<long long>(message.size()) + 1;
    WriteLog(writer, LogInfo, false, "%s", platform::Said(message));
    const std::string previous = ReadFileText(folder.path() / "Corvanta.previous.log");
    // rfind with position 0 can match at the start alone, so a result of 0 means that the text
    // begins with the given part.
    EXPECT_EQ(previous.rfind(first, 0), 0u);
    EXPECT_NE(previous.find("Twelve bytes\n"), std::string::npos);

    const std::string continued = LogText();
    const std::string heading =
        "Corvanta 0.7.1-beta.6 log continued. Earlier entries are in Corvanta.previous.log.\n";
    EXPECT_EQ(continued.rfind(heading, 0), 0u);
    // The new file holds the heading and the line that caused the rotation. The heading has no
    // stamp or level.
    EXPECT_EQ(std::count(continued.begin(), continued.end(), '\n'), 2);
    EXPECT_NE(continued.find("Twelve bytes\n"), std::string::npos);
    // The count starts again with the new file and includes the heading; keeping the old count
    // would rotate again at the next line.
    EXPECT_EQ(writer.written, static_cast<long long>(continued.size()));
}

TEST_F(LogTest, AFailedRotationKeepsWritingIntoTheCurrentFile) {
    OpenLogFile(writer, folder.path());
    // A file cannot be renamed over a folder, and one that holds something cannot simply be
    // removed either, so the log cannot be moved to this name.
    std::filesystem::create_directories(folder.path() / "Corvanta.previous.log" / "busy");
    writer.written = LogRotationSize;
    WriteLog(writer, LogInfo, false, "Still here.");
    EXPECT_NE(ErrorText().find("Could not rotate Corvanta.log: "), std::string::npos);
    EXPECT_NE(LogText().find("Still here.\n"), std::string::npos);
    // The count is kept after a failed rotation, so the next line tries to rotate again. That is
    // what lets the rotation below succeed as soon as the folder is gone.
    EXPECT_GT(writer.written, LogRotationSize);

    std::filesystem::remove_all(folder.path() / "Corvanta.previous.log");
    WriteLog(writer, LogInfo, false, "Rotated now.");
    EXPECT_NE(ReadFileText(folder.path() / "Corvanta.previous.log").find("Still here."), std::string::npos);
    EXPECT_EQ(LogText().find("Still here."), std::string::npos);
}

TEST_F(LogTest, OpeningKeepsThePreviousRunAndLogsTheSession) {
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the log is opened.
    std::ofstream(folder.path() / "Corvanta.log") << "last run\n";
    // OpenLogFile moves the previous run's log to Corvanta.old.log and returns how the opening
    // went; LogSessionStart needs that result to log a failure along with the session's first
    // lines.
    LogSessionStart(writer, OpenLogFile(writer, folder.path()));
    EXPECT_EQ(ReadFileText(folder.path() / "Corvanta.old.log"), "last run\n");
    const std::string text = LogText();
    // More text may follow the kernel's three version numbers after a comma; otherwise the line
    // ends there.
    const std::regex banner(
        " INFO    \\[tid=[0-9]+ \\+[0-9]+ms\\] Corvanta 0\\.7\\.1-beta\\.6 on Linux [0-9]+\\.[0-9]+\\.[0-9]+[,\n]");
    // The build time has the form of __DATE__ and __TIME__, where a day below 10 is padded with a
    // space, hence the space in [ 1-3]. The folder's path goes into the pattern unescaped, so a
    // dot in it matches other characters too.
    const std::regex session(" INFO    \\[tid=[0-9]+ \\+[0-9]+ms\\] Session started: pid=" +
                             std::to_string(platform::CurrentProcessId()) +
                             ", build=[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}, data=" +
                             folder.path().string() + "\\.\n");
    EXPECT_TRUE(std::regex_search(text, banner)) << text;
    EXPECT_TRUE(std::regex_search(text, session)) << text;
    EXPECT_TRUE(writer.recent.empty());
}

TEST_F(LogTest, APreviousLogThatCannotMoveIsAppendedTo) {
    std::ofstream(folder.path() / "Corvanta.log") << "last run\n";
    // The folder is not empty, so the last run's log cannot take this name.
    std::filesystem::create_directories(folder.path() / "Corvanta.old.log" / "busy");
    const LogFileOpening opening = OpenLogFile(writer, folder.path());
    // "last run\n" has 9 bytes. An appended log must start counting at its present size, or it
    // would grow past the rotation limit by that much.
    EXPECT_EQ(writer.written, 9);
    LogSessionStart(writer, opening);
    EXPECT_EQ(LogText().rfind("last run\n", 0), 0u);
    ASSERT_EQ(writer.recent.size(), 1u);
    // The failed move is reported through the result of the opening, when there is a file to write
    // it to, and it is listed for the user as well.
    EXPECT_EQ(writer.recent[0].text.rfind("Could not preserve the previous log: ", 0), 0u);
    EXPECT_NE(writer.recent[0].text.find(". Appending to it instead."), std::string::npos);
}

TEST_F(LogTest, AFileThatCannotOpenLeavesStandardErrorOnly) {
    // The folder "missing" does not exist and OpenLogFile does not create it. The writer goes on
    // without a file, so the session lines are still found on standard error.
    LogSessionStart(writer, OpenLogFile(writer, folder.path() / "missing"));
    EXPECT_EQ(writer.file, nullptr);
    ASSERT_EQ(writer.recent.size(), 1u);
    EXPECT_EQ(writer.recent[0].text, "Could not open Corvanta.log: No such file or directory.");
    EXPECT_NE(ErrorText().find("Session started"), std::string::npos);
}

// Links planted at the log's names in the data folder are moved aside or replaced as the links
// they are, never written through.
TEST_F(LogTest, LinksAtTheLogsNamesAreNeverWrittenThrough) {
    // The links lead into a second folder, so a write through one would change a file outside the
    // log's own folder.
    const TempFolder outside;
    const std::filesystem::path victim = outside.path() / "victim";
    const struct {
        const char* name;
        bool rotate;
    } cases[] = {{"Corvanta.log", false}, {"Corvanta.old.log", false}, {"Corvanta.previous.log", true}};
    for (const auto& test : cases) {
        // Each round begins with an empty folder and a freshly written victim, so a failure is
        // reported for the name that caused it.
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directories(folder.path());
        std::ofstream(victim) << "precious";
        std::filesystem::create_symlink(victim, folder.path() / test.name);
        OpenLogFile(writer, folder.path());
        WriteLog(writer, LogInfo, false, "Ours.");
        if (test.rotate) {
            // The name of the previous log comes into play during rotation alone, so this case
            // forces one.
            writer.written = LogRotationSize;
            WriteLog(writer, LogInfo, false, "Rotated.");
            EXPECT_FALSE(std::filesystem::is_symlink(folder.path() / test.name)) << test.name;
        }
        EXPECT_EQ(ReadFileText(victim), "precious") << test.name;
        // symlink_status looks at the name itself. The ordinary status would follow a link and
        // report the regular file behind it.
        EXPECT_EQ(std::filesystem::symlink_status(folder.path() / "Corvanta.log").type(),
                  std::filesystem::file_type::regular)
            << test.name;
        EXPECT_NE(LogText().find(test.rotate ? "Rotated." : "Ours."), std::string::npos) << test.name;
    }
}

// When the log cannot be moved aside, only a plain file is appended to.
TEST_F(LogTest, ALinkOrPipeThatCannotMoveAsideIsRefused) {
    const TempFolder outside;
    const std::filesystem::path victim = outside.path() / "victim";
    std::ofstream(victim) << "precious";
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> plant;
        const char* sentence;
    } cases[] = {
        {"link", [&](const auto& path) { std::filesystem::create_symlink(victim, path); },
         "Could not open Corvanta.log: it is a symbolic link, and the log is never written through one."},
        {"pipe", [](const auto& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "Could not open Corvanta.log: it is not a plain file."},
    };
    for (const auto& test : cases) {
        std::filesystem::remove_all(folder.path());
        // The blocked old log keeps Corvanta.log where it is, so opening reaches the point where
        // it would append to whatever stands at that name. For a pipe without a reader, an
        // ordinary open for writing would wait and hang the test.
        std::filesystem::create_directories(folder.path() / "Corvanta.old.log" / "busy");
        test.plant(folder.path() / "Corvanta.log");
        // The writer is shared by both cases; without this the second could pass or fail by the
        // first one's entries.
        writer.recent.clear();
        LogSessionStart(writer, OpenLogFile(writer, folder.path()));
        EXPECT_EQ(writer.file, nullptr) << test.what;
        ASSERT_FALSE(writer.recent.empty()) << test.what;
        // The refusal has to be the last entry, with a reason that tells a link from other things
        // that are not plain files.
        EXPECT_EQ(writer.recent.back().text, test.sentence);
        EXPECT_EQ(ReadFileText(victim), "precious") << test.what;
    }
}

TEST(ConsoleLogTest, WritesTheBannerToStandardErrorOnly) {
    // Capturing has to begin before StartConsoleLog, which writes the banner at once.
    testing::internal::CaptureStderr();
    StartConsoleLog();
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("Corvanta 0.7.1-beta.6 on " + platform::SystemVersionText() + "\n"), std::string::npos);
    EXPECT_TRUE(LogFilePath().empty());
}

// Meant to run inside EXPECT_DEATH, so that the handlers are installed in the child and the signal
// ends the child alone. The signal is raised and not caused by a bad access, so the test accepts
// any address in the record.
void CrashBySegmentationFault(const std::filesystem::path& log) {
    InstallCrashHandlers(log);
    std::raise(SIGSEGV);
}

void CrashByUncaughtException(const std::filesystem::path& log) {
    InstallCrashHandlers(log);
    // An exception that leaves a thread's function calls std::terminate, so the join does not
    // return.
    std::thread([] { throw std::runtime_error("Disk on fire."); }).join();
}

// Being volatile, it has to be read at each level, so the compiler cannot conclude that the
// recursion has no end and drop it.
volatile bool keepRecursing = true;

// Each level takes at least 4096 bytes of stack. Reading the frame after the inner call keeps the
// compiler from turning the recursion into a loop, which would use no further stack.
int RecurseForever(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (!keepRecursing) return 0;
    return RecurseForever(depth + 1) + frame[0];
}

// Every thread that the program starts takes a signal stack as this one does.
void CrashByStackOverflowOnAWorkerThread(const std::filesystem::path& log) {
    InstallCrashHandlers(log);
    std::thread([] {
        // An alternate signal stack belongs to one thread, so it is set up on the worker itself
        // and before the recursion. Without it the handler would have no stack left to run on.
        platform::ThreadSignalStack signalStack;
        RecurseForever(0);
    }).join();
}

TEST(CrashRecordTest, ACrashAppendsARecordWithAStackTrace) {
    TempFolder folder;
    const std::filesystem::path log = folder.path() / "Corvanta.log";
    std::ofstream(log) << "before\n";
    // 11 is SIGSEGV on Linux. The pattern also asks for the first stack frame directly after the
    // heading line.
    EXPECT_DEATH(CrashBySegmentationFault(log), "FATAL: signal=11 address=.* pid=[0-9]+\n  #00 ");
    const std::string text = ReadFileText(log);
    // The record is added after the existing text and sets itself apart with an empty line.
    EXPECT_EQ(text.rfind("before\n\nFATAL: signal=11 ", 0), 0u);
    EXPECT_NE(text.find("  #01 "), std::string::npos);
    // Frames are numbered from 0 and the trace stops at 64 of them, so #63 is the highest number
    // that may appear.
    EXPECT_EQ(text.find("  #64 "), std::string::npos);
}

TEST(CrashRecordTest, AStackOverflowOnAWorkerThreadIsRecorded) {
    TempFolder folder;
    const std::filesystem::path log = folder.path() / "Corvanta.log";
    EXPECT_DEATH(CrashByStackOverflowOnAWorkerThread(log), "FATAL: signal=11 address=.* pid=[0-9]+\n  #00 ");
    const std::string text = ReadFileText(log);
    // There is no log before this crash, so the file is created along the way and starts with the
    // record's own empty line.
    EXPECT_EQ(text.rfind("\nFATAL: signal=11 ", 0), 0u) << text;
    EXPECT_NE(text.find("  #01 "), std::string::npos) << text;
}

TEST(CrashRecordTest, TheTerminateHandlerNamesTheException) {
    TempFolder folder;
    const std::filesystem::path log = folder.path() / "Corvanta.log";
    // The text of the exception's what() stands between the heading and the first frame, on
    // standard error here and in the file below.
    EXPECT_DEATH(CrashByUncaughtException(log), "\nFATAL: std::terminate\nDisk on fire\\.\n  #00 ");
    EXPECT_NE(ReadFileText(log).find("FATAL: std::terminate\nDisk on fire.\n  #00 "), std::string::npos);
}

}  // namespace
