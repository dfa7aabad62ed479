/*
 * Searches byte strings for the version note that a setup program carries and reads values from it
 * by key. ReaderOf stands in for a file, FindVersionNote scans it through that reader, and
 * VersionNoteValue looks up a key in the note found. The last test does the same with a real
 * binary.
 */
#include <gtest/gtest.h>

#include "online/setup_version.hpp"
#include "online/version_note.hpp"
#include "support/test_files.hpp"

namespace {

// A note ends with a NUL, added as a string of its own because appending a literal would stop
// before it.
const std::string kNote = std::string(CORVANTA_VERSION_NOTE_MARKER) + "ProductName=Corvanta\nProductVersion=1.2.3\n" +
                          std::string(1, '\0');

// The reader refers to the bytes without copying them, so they must outlive it. It returns a short
// count near the end and 0 from the end on.
FileReader ReaderOf(const std::string& bytes)
{
    return [&bytes](uint64_t offset, char* buffer, size_t size) {
        if (offset >= bytes.size())
            return size_t(0);
        size_t count = std::min(size, bytes.size() - static_cast<size_t>(offset));
        std::copy_n(bytes.data() + offset, count, buffer);
        return count;
    };
}

TEST(SetupVersion, FindsTheNoteWhereverItLies)
{
    // At chunk - 10, the note's first 10 bytes end one 1 MiB chunk and the rest begin the next.
    const size_t chunk = size_t(1) << 20;
    const struct {
        const char* name;
        size_t offset;
    } cases[] = {{"at the start", 0}, {"across a chunk's end", chunk - 10}, {"right after a chunk", chunk},
                 {"at the very end", 3 * chunk}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::string file(test.offset, 'x');
        file += kNote;
        const std::string note = FindVersionNote(ReaderOf(file));
        EXPECT_EQ(VersionNoteValue(note, "ProductName"), "Corvanta");
        EXPECT_EQ(VersionNoteValue(note, "ProductVersion"), "1.2.3");
        // "Product" begins both keys but equals neither, so keys must match in full.
        EXPECT_EQ(VersionNoteValue(note, "Product"), "");
    }
}

TEST(SetupVersion, SkipsMarkersThatBeginNoNote)
{
    const std::string marker = CORVANTA_VERSION_NOTE_MARKER;
    // In the first two rows the search must continue past a false start to the real note. An
    // unended or overlong note yields nothing, not a partial value.
    const struct {
        const char* name;
        std::string file;
        std::string version;
    } cases[] = {
        {"the marker as a reader's constant first", marker + '\0' + kNote, "1.2.3"},
        {"a line without a value", marker + "Broken\n" + '\0' + kNote, "1.2.3"},
        {"a note without its NUL", marker + "ProductVersion=9.9.9\n", ""},
        {"a note longer than allowed", marker + "A=" + std::string(2000, 'a') + "\n" + '\0', ""},
        {"no note", "plain bytes", ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(VersionNoteValue(FindVersionNote(ReaderOf(test.file)), "ProductVersion"), test.version);
    }
}

TEST(SetupVersion, ReadsTheNoteThatAProgramEmbeds)
{
    const std::string program = testing_support::ReadAll(CORVANTA_BINARY_DIR "/corvanta_test_setup_beta");
    const std::string note = FindVersionNote(ReaderOf(program));
    EXPECT_EQ(VersionNoteValue(note, "ProductName"), "Corvanta");
    EXPECT_EQ(VersionNoteValue(note, "ProductVersion"), "0.9.0-beta.1");
}

}  // namespace
