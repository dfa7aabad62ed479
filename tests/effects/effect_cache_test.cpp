/*
 * Exercises the cache of compiled effects on real files in temporary folders: when a compile may
 * reuse a cache file, when it must miss, and how the files are written, read and pruned. The
 * fixture writes an effect and its header. Its tests mostly compile once to fill the cache, change
 * one thing on disk or in the options, then look at from_cache, at a direct ReadCacheFile or at
 * the file's bytes. The remaining tests call the hash, file and pruning helpers without compiling
 * anything.
 */
#include "effects/effect_cache.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <fstream>
#include <optional>
#include <regex>
#include <thread>

#include "core/log.hpp"
#include "core/temp_folder.hpp"
#include "effects/cache_test_effect.hpp"
#include "effects/effect_compile.hpp"
#include "effects/effect_serialization.hpp"
#include "support/kept_access.hpp"
#include "support/link_targets.hpp"
#include "support/other_users.hpp"

namespace fx {
namespace {

namespace fs = std::filesystem;

// A failed read is reported but does not stop the test, as ASSERT cannot be used in a function
// that returns a value.
std::string ReadAll(const fs::path& path) {
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes)) << path;
    return bytes;
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and the next
// read sees all the bytes. It opens the path as it is and so writes through a link.
void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Where the payload of a cache file starts: after the dependencies, the lookups (two strings each)
// and the payload hash.
size_t PayloadStart(const std::string& file) {
    PayloadReader reader(file);
    // Skips the fixed header: 8 bytes of magic, 4 of version and 8 of key.
    reader.cursor = 20;
    std::string text;
    // Each list starts with its count. The dependencies hold one string per entry and the lookups
    // two, so 3 lookups mean 6 strings to step over. This must follow the file format, or the
    // damage tests hit the wrong bytes.
    for (const uint64_t strings : {uint64_t{1}, uint64_t{2}}) {
        const uint64_t count = ReadU64(reader);
        for (uint64_t i = 0; i < count * strings; ++i) ReadString(reader, text);
    }
    return reader.cursor + 8;
}

// An effect that includes a header, compiled with the preset's cache folder.
class EffectCacheTest : public ::testing::Test {
protected:
    // Lays out the sources but no cache folder; the first compile has to create that itself. The
    // header defines CACHE_TEST_STRENGTH, so the fallback inside the effect text is not used and
    // the result really depends on the header.
    void SetUp() override {
        effect_ = folder_.path() / "shaders" / "CacheTest.fx";
        include_ = folder_.path() / "shaders" / "Strength.fxh";
        fs::create_directories(effect_.parent_path());
        WriteAll(include_, "#define CACHE_TEST_STRENGTH 2\n");
        WriteAll(effect_, std::string("#include \"Strength.fxh\"\n") + CacheTestEffect);
        options_.width = 320;
        options_.height = 200;
        options_.include_folders = JudgeFolders({folder_.path() / "shaders"});
        options_.cache_folder = folder_.path() / "cache" / "preset-effects";
        options_.other_cache_folder = folder_.path() / "cache" / "effects";
    }

    // Compiles with the options as they stand now, which may read or write the cache. The effect
    // is returned even after a failure, which is reported with the compiler's messages, so a test
    // that expects a failure calls CompileEffect itself.
    Effect Compile(const std::vector<Definition>& definitions = {}) {
        Effect effect;
        EXPECT_TRUE(CompileEffect(effect, effect_, definitions, options_, [] { return false; }))
            << effect.messages;
        return effect;
    }

    std::vector<platform::HeldFolder> Folders() const { return IncludeSearchFolders(effect_, options_); }

    // The path that Compile uses for the same definitions. It is worked out from options_ at the
    // time of the call, so a test that changes the options must do so before asking.
    fs::path CacheFile(const std::vector<Definition>& definitions = {}) const {
        return CacheFilePath(options_, effect_, PredefinedMacros(definitions, options_));
    }

    TempFolder folder_;
    fs::path effect_;
    fs::path include_;
    // GoogleTest builds the fixture anew for each test, so options changed in one test do not
    // reach the next.
    CompileOptions options_;
};

TEST(Fnv1aTest, PublishedValues) {
    // With no bytes to mix in, the hash is the FNV offset basis itself.
    EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ull);
}

TEST(BuildFingerprintTest, IsSixtyFourLowercaseHexDigits) {
    // regex_match must match the whole text, so a longer or shorter fingerprint or an uppercase
    // digit fails.
    EXPECT_TRUE(std::regex_match(std::string(BuildFingerprint()), std::regex("[0-9a-f]{64}")));
}

TEST_F(EffectCacheTest, SecondCompileComesFromTheCache) {
    const Effect compiled = Compile();
    EXPECT_FALSE(compiled.from_cache);
    const fs::path file = CacheFile();
    ASSERT_TRUE(fs::exists(file));
    // The effect's file name without its extension, then 64 bits written as 16 hex digits.
    EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex("CacheTest-[0-9a-f]{16}\\.bin")));
    EXPECT_EQ(file.parent_path(), options_.cache_folder);
    // Eight bytes of magic, the last of them a null, then version 3 with its low byte first. The
    // length 12 is given because a plain C string would end at the first null. A new format
    // version has to be entered here.
    EXPECT_EQ(ReadAll(file).substr(0, 12), std::string("CORFXC1\0\3\0\0\0", 12));

    const Effect cached = Compile();
    EXPECT_TRUE(cached.compiled);
    EXPECT_TRUE(cached.from_cache);
    EXPECT_EQ(cached.spirv, compiled.spirv);
    EXPECT_EQ(cached.used_definitions, compiled.used_definitions);
    EXPECT_EQ(cached.settings.size(), compiled.settings.size());
    EXPECT_EQ(cached.values, compiled.values);
    // The effect first, then the included header.
    ASSERT_GE(cached.included_files.size(), 2u);
    EXPECT_EQ(cached.included_files.front(), effect_);
    EXPECT_NE(std::find(cached.included_files.begin(), cached.included_files.end(), include_),
              cached.included_files.end());
}

TEST_F(EffectCacheTest, ChangedSourcesRecompileUnderTheSameName) {
    Compile();
    const fs::path file = CacheFile();
    for (const fs::path& source : {include_, effect_}) {
        // The added comment leaves the compiled result as it was; a change in the text of a source
        // is enough for a miss.
        std::ofstream(source, std::ios::app) << "\n// edited\n";
        const Effect edited = Compile();
        EXPECT_FALSE(edited.from_cache) << source;
        EXPECT_TRUE(Compile().from_cache) << source;
        // The source text has no part in the file name, so the new result takes the place of the
        // old one instead of piling up beside it.
        EXPECT_EQ(fs::directory_iterator(options_.cache_folder)->path(), file);
    }
}

TEST_F(EffectCacheTest, CompileInputsChooseTheFileName) {
    const fs::path base = CacheFile();
    CompileOptions wider = options_;
    wider.width = 321;
    CompileOptions moreIncludes = options_;
    // The header is still found in the first folder, yet the longer search list alone must give
    // another name.
    moreIncludes.include_folders = JudgeFolders({folder_.path() / "shaders", folder_.path()});
    const std::vector<Definition> macros = PredefinedMacros({}, options_);
    EXPECT_EQ(CacheFilePath(options_, effect_, macros), base);
    EXPECT_NE(CacheFile({{"CACHE_TEST_OTHER", "3"}}), base);
    // The macros are made again from the wider options, as a real compile would make them, instead
    // of reusing those for 320.
    EXPECT_NE(CacheFilePath(wider, effect_, PredefinedMacros({}, wider)), base);
    EXPECT_NE(CacheFilePath(moreIncludes, effect_, macros), base);
    // Same file name in another folder, so only the hex digits can tell the two apart. No effect
    // exists at that path: naming a cache file does not need one.
    EXPECT_NE(CacheFilePath(options_, folder_.path() / "CacheTest.fx", macros), base);

    Compile();
    // Gets a cache file of its own, so the plain compile after it still finds the first one.
    const Effect redefined = Compile({{"CACHE_TEST_OTHER", "3"}});
    EXPECT_FALSE(redefined.from_cache);
    EXPECT_TRUE(Compile().from_cache);
}

// Every damaged or foreign file is a miss; the compile that follows replaces it.
TEST_F(EffectCacheTest, DamagedFilesAreRejectedAndReplaced) {
    Compile();
    const fs::path file = CacheFile();
    const std::string good = ReadAll(file);
    // The payload hash sits right before the payload; recomputing it shows that the reader's
    // own checks still catch trailing bytes.
    const auto withPayloadHash = [](std::string bytes, size_t payloadStart) {
        std::string hash;
        AppendU64(hash, Fnv1a64(std::string_view(bytes).substr(payloadStart)));
        bytes.replace(payloadStart - 8, 8, hash);
        return bytes;
    };
    const size_t payloadStart = PayloadStart(good);
    const auto flipped = [&](size_t offset) {
        std::string bytes = good;
        // XOR with 0x10 turns exactly one bit over, so the byte is sure to differ while the file
        // keeps its length.
        bytes[offset] = static_cast<char>(bytes[offset] ^ 0x10);
        return bytes;
    };
    // Keeps the 20-byte header and adds two counts of zero, for the dependencies and the lookups.
    // A file that names no source could never be found out of date.
    std::string noDependencies = good.substr(0, 20) + std::string(8, '\0') + std::string(8, '\0');
    std::string otherVersion = good;
    // Offset 8 is the low byte of the version, so 3 becomes 1.
    otherVersion[8] = 1;
    // The offsets follow the layout: magic at 0, version at 8, key at 12, dependency count at 20,
    // first dependency at 28. So a cut at 24 ends inside the count, 14 lies in the key, 30 in the
    // length of the first path and 40 in its text.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header cut short", good.substr(0, 24)},
        {"truncated payload", good.substr(0, good.size() - 1)},
        {"one byte appended", good + 'x'},
        {"one byte appended, payload hash fixed", withPayloadHash(good + 'x', payloadStart)},
        {"bit flipped in the magic", flipped(2)},
        {"bit flipped in the key", flipped(14)},
        {"bit flipped in a dependency length", flipped(30)},
        {"bit flipped in a dependency path", flipped(40)},
        {"bit flipped in the payload", flipped(good.size() - 30)},
        {"other version", otherVersion},
        {"no dependencies", noDependencies},
        {"foreign file", std::string(good.size(), 'Z')},
    };
    const std::vector<Definition> macros = PredefinedMacros({}, options_);
    for (const auto& c : cases) {
        WriteAll(file, c.bytes);
        Effect effect;
        // Asks the reader directly first, since the compile below replaces the damaged file.
        EXPECT_FALSE(ReadCacheFile(effect, file, macros, Folders())) << c.name;
        EXPECT_FALSE(Compile().from_cache) << c.name;
        // The new file equals the first byte for byte, so the format must hold nothing that
        // changes from one compile to the next, such as a time.
        EXPECT_EQ(ReadAll(file), good) << c.name;
    }
}

// A cache file whose payload was edited and whose payload hash was made to match again: it
// reads to its end, so only the check of what it describes can turn it away.
TEST_F(EffectCacheTest, EditedPayloadsThatCannotRunAreMissesAndCompileAgain) {
    Compile();
    const fs::path file = CacheFile();
    const std::string good = ReadAll(file);
    const size_t payloadStart = PayloadStart(good);
    // Decodes the good payload, lets the case change the module, then encodes it again under a
    // fresh hash. Header, dependencies and lookups are copied unchanged, so none of them can cause
    // the miss.
    const auto edited = [&](const std::function<void(Effect&)>& edit) {
        Effect effect;
        PayloadReader reader(std::string_view(good).substr(payloadStart));
        DeserializeModule(reader, effect);
        // Bytes left over here would be lost when the module is written again, and the cases would
        // then test a cut payload.
        EXPECT_TRUE(reader.AtEnd());
        edit(effect);
        std::string payload;
        SerializeModule(payload, effect);
        std::string hash;
        AppendU64(hash, Fnv1a64(payload));
        return good.substr(0, payloadStart - 8) + hash + payload;
    };
    // Passes are numbered as in the effect text: 0 is Down, 1 is the compute pass Count, 2 is
    // Tint.
    const auto pass = [](Effect& e, size_t i) -> fxlang::fx_pass& { return e.module.techniques[0].passes[i]; };
    // In SPIR-V, word 0 is the magic and word 5 the first instruction after the five-word header.
    // The upper 16 bits of that word are the instruction's length, so the second case claims 65535
    // words. The block size 0xFFFFFFF0 is 16 bytes short of 4 GiB.
    const struct {
        const char* name;
        std::function<void(Effect&)> edit;
    } cases[] = {
        {"module of another magic", [](Effect& e) { e.spirv.begin()->second[0] ^= 1; }},
        {"instruction running past the module", [](Effect& e) { e.spirv.begin()->second[5] |= 0xFFFF0000u; }},
        {"texture of no width", [](Effect& e) { e.module.textures[1].width = 0; }},
        {"texture of 4 billion texels a row", [](Effect& e) { e.module.textures[1].width = 0xFFFFFFFF; }},
        {"binding 0xFFFFFFFF", [&](Effect& e) { pass(e, 2).texture_slots[0].binding = 0xFFFFFFFF; }},
        {"4 billion vertices", [&](Effect& e) { pass(e, 0).vertex_count = 0xFFFFFFFF; }},
        {"4 billion groups", [&](Effect& e) { pass(e, 1).size_x = 0xFFFFFFFF; }},
        {"uniform block of 4 GiB", [](Effect& e) { e.module.uniform_block_size = 0xFFFFFFF0; }},
        {"uniform array of 2 billion elements", [](Effect& e) { e.module.uniforms[2].type.array_length = 0x7FFFFFFF; }},
    };
    for (const auto& c : cases) {
        WriteAll(file, edited(c.edit));
        const Effect effect = Compile();
        EXPECT_TRUE(effect.compiled) << c.name;
        EXPECT_FALSE(effect.from_cache) << c.name;
        // Compared inside EXPECT_TRUE so that a failure prints the case's name and not two binary
        // files.
        EXPECT_TRUE(ReadAll(file) == good) << c.name;
    }
    // The counter-check: decoding and encoding without an edit still gives a hit, so the misses
    // above come from the edits and not from the rewriting.
    WriteAll(file, edited([](Effect&) {}));
    EXPECT_TRUE(Compile().from_cache) << "the same payload written again";
}

// What an include or exists finds is part of what the effect was compiled from: a header put
// earlier in the search, or one that turns an exists true, compiles again although no file that
// was read has changed.
TEST_F(EffectCacheTest, ANewlyFoundHeaderCompilesAgain) {
    const fs::path later = folder_.path() / "later";
    fs::create_directories(later);
    // Leaves the effect's own folder without the header, so the include is found only in the
    // second folder and a file can be put ahead of it.
    fs::rename(include_, later / "Strength.fxh");
    options_.include_folders = JudgeFolders({effect_.parent_path(), later});
    WriteAll(effect_, std::string("#if exists \"Optional.fxh\"\n#endif\n#include \"Strength.fxh\"\n") + CacheTestEffect);
    const struct {
        const char* name;
        fs::path added;
    } cases[] = {
        {"a same-named header earlier in the search", include_},
        {"a header that turns an exists true", later / "Optional.fxh"},
    };
    Compile();
    for (const auto& c : cases) {
        // Rests on the compile before it: the first one above, or the one that ended the previous
        // round and stored the result with the new header present.
        EXPECT_TRUE(Compile().from_cache) << c.name;
        // The text is the same as in the header already used, so a comparison of contents alone
        // would not notice the first case.
        WriteAll(c.added, "#define CACHE_TEST_STRENGTH 2\n");
        EXPECT_FALSE(Compile().from_cache) << c.name;
    }
    EXPECT_TRUE(Compile().from_cache);
}

// A header swapped for the user's own link to a file of the same text in another user's folder,
// or in a folder anyone may write to, is never read: the cached result made from the header is
// not reused, the effect does not compile without it, and the link is named.
TEST_F(EffectCacheTest, AHeaderSwappedForALinkThatDoesNotPassIsNeverReused) {
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    // Giving a folder away needs both the right to do so and a second account to give it to.
    const bool plant = testing_support::CanPlantForOthers() && other;
    const struct {
        const char* name;
        bool needsOther;
        std::function<void(const fs::path&)> judge;
        std::string why;
    } cases[] = {
        {"a folder anyone may write to", false, [](const fs::path& folder) { fs::permissions(folder, fs::perms(0777)); },
         "can be changed by other users"},
        {"another user's folder", true,
         [&](const fs::path& folder) { ASSERT_TRUE(testing_support::GiveTo(folder, *other)); },
         "belongs to another user"},
    };
    for (const auto& c : cases) {
        // Also keeps the lambda from reading an empty optional.
        if (c.needsOther && !plant) continue;
        // From the second round on this is a link; writing without removing it first would go
        // through to the folder of the round before.
        fs::remove(include_);
        WriteAll(include_, "#define CACHE_TEST_STRENGTH 2\n");
        Compile();
        // Makes sure there is a result that could be reused, or the misses below would prove
        // nothing.
        ASSERT_TRUE(Compile().from_cache) << c.name;
        const fs::path folder = folder_.path() / c.name;
        fs::create_directories(folder);
        // An exact copy, so the contents cannot give the swap away and only the place the link
        // leads to can.
        fs::copy_file(include_, folder / "Strength.fxh");
        // Called after the copy, while the folder can still be written to. A failed ASSERT inside
        // it leaves only the lambda, not this test.
        c.judge(folder);
        fs::remove(include_);
        fs::create_symlink(folder / "Strength.fxh", include_);

        Effect effect;
        EXPECT_FALSE(ReadCacheFile(effect, CacheFile(), PredefinedMacros({}, options_), Folders())) << c.name;
        Effect compiled;
        EXPECT_FALSE(CompileEffect(compiled, effect_, {}, options_, [] { return false; })) << c.name;
        EXPECT_FALSE(compiled.from_cache) << c.name;
        EXPECT_NE(compiled.messages.find("could not open included file 'Strength.fxh'"), std::string::npos)
            << c.name << compiled.messages;
        // ASSERT, because front() on an empty vector is undefined.
        ASSERT_FALSE(compiled.folders_left_out.empty()) << c.name;
        EXPECT_EQ(compiled.folders_left_out.front().problem.Text(),
                  include_.string() + " leads to " + folder.string() + ", which " + c.why)
            << c.name;
    }
}

// A cache file may be the user's own link to their own copy, which is read; one leading into
// another user's folder or one that anyone may write to is named with where it leads, and the
// effect compiles again.
TEST_F(EffectCacheTest, ACacheFileThatIsALinkIsReadOnlyWhereItLeadsPasses) {
    const fs::path file = CacheFile();
    int number = 0;
    bool named = false;
    for (const testing_support::LinkTarget& c : testing_support::LinkTargets()) {
        // Removes the link of the round before and not the file it leads to. In the first round
        // there is nothing to remove, which is no error.
        fs::remove(file);
        ASSERT_FALSE(Compile().from_cache) << c.name;
        const fs::path folder = folder_.path() / ("copies" + std::to_string(++number));
        fs::create_directories(folder);
        fs::rename(file, folder / file.filename());
        fs::create_symlink(folder / file.filename(), file);
        c.judge(folder);
        // Drops what the preparation logged, so that only the next compile's messages are
        // compared.
        ClearRecentMessages();

        // An empty reason marks a target that passes; the others must lead to a new compile.
        EXPECT_EQ(Compile().from_cache, c.why.empty()) << c.name;
        std::vector<std::string> messages;
        for (const LogEntry& entry : RecentMessages()) messages.push_back(entry.text);
        if (c.why.empty()) {
            EXPECT_TRUE(messages.empty()) << c.name;
            continue;
        }
        // Named once in a run.
        // What it does instead: no sentence says the file is written where it is not.
        if (!named)
            EXPECT_EQ(messages,
                      (std::vector<std::string>{file.string() + " leads to " + folder.string() + ", which " + c.why +
                                                    ", so Corvanta leaves it out and compiles the effect again.",
                                                "Corvanta does not write " + file.string() + ": " + file.string() +
                                                    " leads to " + folder.string() + ", which " + c.why + "."}))
                << c.name;
        else
            EXPECT_TRUE(messages.empty()) << c.name;
        // Set after the first target that is turned away; the later ones must be turned away in
        // silence.
        named = true;
    }
}

TEST_F(EffectCacheTest, MissingDependencyIsAMiss) {
    Compile();
    fs::remove(include_);
    Effect effect;
    // Read directly, because the effect can no longer compile without its header and the Compile
    // helper would report that as a failure.
    EXPECT_FALSE(ReadCacheFile(effect, CacheFile(), PredefinedMacros({}, options_), Folders()));
}

TEST_F(EffectCacheTest, AFolderOrDeviceInAFilesPlaceIsAMiss) {
    Compile();
    const std::vector<Definition> macros = PredefinedMacros({}, options_);
    const fs::path file = CacheFile();
    const std::string good = ReadAll(file);
    Effect effect;
    fs::remove(include_);
    fs::create_directory(include_);
    EXPECT_FALSE(ReadCacheFile(effect, file, macros, Folders())) << "a dependency that is a folder";
    fs::remove(include_);
    // Puts the header back with its old text, so that from here on only the cache file itself can
    // cause a miss.
    WriteAll(include_, "#define CACHE_TEST_STRENGTH 2\n");

    const auto folderInstead = [&] { fs::create_directory(file); };
    // /dev/zero never ends, so a reader that did not look at the kind of file first would not come
    // back.
    const auto zerosInstead = [&] { fs::create_symlink("/dev/zero", file); };
    for (const auto& replace : {std::function<void()>(folderInstead), std::function<void()>(zerosInstead)}) {
        fs::remove(file);
        replace();
        EXPECT_FALSE(ReadCacheFile(effect, file, macros, Folders()));
        EXPECT_FALSE(Compile().from_cache);
        // The compile's new cache file never takes the place of what the link leads to.
        EXPECT_TRUE(fs::is_character_file("/dev/zero"));
        // Takes away the empty folder or the link, whichever is there, so the good file can be
        // written under the name again.
        fs::remove(file);
        WriteAll(file, good);
    }
}

TEST_F(EffectCacheTest, SourceSavedDuringTheCompileLeavesNoFile) {
    Effect effect = Compile();
    const fs::path file = CacheFile();
    const std::vector<Definition> macros = PredefinedMacros({}, options_);
    const auto start = fs::last_write_time(include_);

    fs::remove(file);
    // The start is put one second before the header's time, so the header counts as saved after
    // the compile began. The result may then not match the text on disk and must not be stored.
    WriteCacheFile(effect, file, macros, CacheDependencies(effect), start - std::chrono::seconds(1));
    EXPECT_FALSE(fs::exists(file));

    // The fixture wrote the effect after the header, so its time is set back to match. Both
    // sources now carry exactly the start time, which still counts as unchanged.
    fs::last_write_time(effect_, start);
    WriteCacheFile(effect, file, macros, CacheDependencies(effect), start);
    EXPECT_TRUE(fs::exists(file));
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(options_.cache_folder)) left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<fs::path>{file}) << "no temporary file stays behind";
}

TEST_F(EffectCacheTest, ReadingRefreshesTheFileTime) {
    Compile();
    const fs::path file = CacheFile();
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(file, old);
    EXPECT_TRUE(Compile().from_cache);
    // The hour of slack leaves room for clocks and file times that differ a little. The refresh
    // matters because pruning removes the files with the oldest times first.
    EXPECT_GT(fs::last_write_time(file), old + std::chrono::hours(23));
}

TEST_F(EffectCacheTest, FileFollowsTheEffectIntoThePreset) {
    CompileOptions other = options_;
    // With the folders swapped, this compile stores its file in what the fixture's options call
    // the other folder.
    std::swap(other.cache_folder, other.other_cache_folder);
    Effect effect;
    ASSERT_TRUE(CompileEffect(effect, effect_, {}, other, [] { return false; }));
    const fs::path inOther = CacheFilePath(other, effect_, PredefinedMacros({}, other));
    ASSERT_TRUE(fs::exists(inOther));

    EXPECT_TRUE(Compile().from_cache);
    // The file is moved and not copied: a hit from the other folder leaves nothing behind there.
    EXPECT_FALSE(fs::exists(inOther));
    EXPECT_TRUE(fs::exists(CacheFile()));
}

TEST_F(EffectCacheTest, NoCacheFolderWritesNothing) {
    options_.cache_folder.clear();
    options_.other_cache_folder.clear();
    Effect effect;
    ASSERT_TRUE(CompileEffect(effect, effect_, {}, options_, [] { return false; }));
    // Both cache folders would lie under this one, so its absence covers them both.
    EXPECT_FALSE(fs::exists(folder_.path() / "cache"));
}

// A cache file written again keeps its access list, attributes and other names.
TEST(WriteFileAtomicTest, ACacheFileKeepsItsAccessAndOtherNames) {
    TempFolder folder;
    // Skips with the reason where access lists and the like cannot be tried, instead of failing.
    if (const std::string why = testing_support::WhyAccessCannotBeTried(folder.path()); !why.empty())
        GTEST_SKIP() << why;
    const fs::path file = folder.path() / "Invert.fx-0123456789abcdef.cache";
    // The helper returns what went wrong as text, so a failure prints it; empty means everything
    // was kept.
    EXPECT_EQ(testing_support::KeepsAccessAndNames(file, "old", [&] { WriteFileAtomic(file, "compiled"); }), "");
}

TEST(WriteFileAtomicTest, ReplacesTheTargetAndCleansUp) {
    TempFolder folder;
    const fs::path target = folder.path() / "sub" / "file.bin";
    // The folder "sub" does not exist yet, so the write has to create it.
    EXPECT_TRUE(WriteFileAtomic(target, "first"));
    // Seven bytes with a null in the middle; code that treated them as a C string would write only
    // "se".
    EXPECT_TRUE(WriteFileAtomic(target, std::string("se\0cond", 7)));
    EXPECT_EQ(ReadAll(target), std::string("se\0cond", 7));

    // A folder in the target's place cannot be replaced: false, and no temporary file is left.
    const fs::path blocked = folder.path() / "blocked.bin";
    // The folder inside makes this one non-empty, so a rename cannot put a file in its place.
    fs::create_directories(blocked / "inside");
    EXPECT_FALSE(WriteFileAtomic(blocked, "bytes"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no set order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"blocked.bin", "sub"}));
}

// The user's own link at a cache file's name stays, and the file it leads to is replaced, as
// every file written through such a link is.
TEST(WriteFileAtomicTest, ALinkAtTheNameIsKeptAndWrittenWhereItLeads) {
    TempFolder folder;
    const fs::path target = folder.path() / "cache" / "effect.bin", kept = folder.path() / "kept" / "effect.bin";
    fs::create_directories(target.parent_path());
    fs::create_directories(kept.parent_path());
    // The relative link counts from the folder it lies in and not from the working directory. In
    // the first round the file it leads to does not exist yet, so the write must create it there.
    for (const fs::path& link : {kept, fs::path("../kept/effect.bin")}) {
        fs::remove(target);
        fs::create_symlink(link, target);
        // The second write shows that the first one did not turn the link into a plain file.
        for (const char* bytes : {"first", "second"}) {
            EXPECT_TRUE(WriteFileAtomic(target, bytes)) << link;
            EXPECT_TRUE(fs::is_symlink(target)) << link;
            EXPECT_EQ(ReadAll(kept), bytes) << link;
        }
    }
    // One entry only: no temporary file stays beside the file that was written.
    EXPECT_EQ(std::distance(fs::directory_iterator(kept.parent_path()), fs::directory_iterator()), 1);
}

// Each thread writes through a temporary file of its own: every write succeeds and the target
// always holds one writer's bytes whole.
TEST(WriteFileAtomicTest, ConcurrentWritersNeverShareATemporaryFile) {
    TempFolder folder;
    const fs::path target = folder.path() / "shared.bin";
    constexpr size_t Size = 64 * 1024;
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    // Four threads, 'a' to 'd', with ten writes each. The letter is captured by value because the
    // loop changes it while the threads run.
    for (char fill = 'a'; fill < 'e'; ++fill)
        writers.emplace_back([&, fill] {
            for (int i = 0; i < 10; ++i)
                if (!WriteFileAtomic(target, std::string(Size, fill))) ++failures;
        });
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(failures, 0);
    const std::string bytes = ReadAll(target);
    ASSERT_EQ(bytes.size(), Size);
    // Which writer comes last is open, so the first byte says which letter all the others must be.
    EXPECT_EQ(bytes, std::string(Size, bytes[0]));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(ReadFileBytesTest, OnlyRegularFilesWithinTheLimitAreRead) {
    TempFolder folder;
    const fs::path path = folder.path() / "file";
    WriteAll(folder.path() / "empty", "");
    WriteAll(folder.path() / "oversized", "");
    // One byte over the limit. The file is only stretched, so it takes hardly any disk space.
    fs::resize_file(folder.path() / "oversized", OtherEffectsCacheLimit + 1);
    fs::create_directory(folder.path() / "folder");
    fs::create_symlink("/dev/zero", folder.path() / "zeros");
    // Opening a pipe that has no writer blocks by default, so a careless read would hang here.
    ASSERT_EQ(mkfifo((folder.path() / "pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        bool read;
    } cases[] = {
        {"empty", true}, {"missing", false}, {"oversized", false}, {"folder", false}, {"zeros", false}, {"pipe", false},
    };
    for (const auto& c : cases) {
        // Shows what happens to the caller's string: an empty file replaces it with nothing, while
        // a refused one leaves it untouched.
        std::string bytes = "kept";
        EXPECT_EQ(ReadFileBytes(folder.path() / c.name, bytes), c.read) << c.name;
        EXPECT_TRUE(bytes == (c.read ? "" : "kept")) << c.name;  // never print what a device gave
    }
}

class PruneCacheFolderTest : public ::testing::Test {
protected:
    // A sparse file of the given size whose time is the given number of minutes ago.
    fs::path Make(const std::string& name, uint64_t size, int minutesAgo) {
        const fs::path path = folder_.path() / name;
        WriteAll(path, "");
        fs::resize_file(path, size);
        // Set last, because writing and resizing both move the file time to the present.
        fs::last_write_time(path, now_ - std::chrono::minutes(minutesAgo));
        return path;
    }

    // Adds up just the regular .bin files, so other files and a folder with that ending do not
    // count towards the total.
    uint64_t BinBytes() const {
        uint64_t total = 0;
        for (const auto& entry : fs::directory_iterator(folder_.path()))
            if (entry.is_regular_file() && entry.path().extension() == ".bin")
                total += entry.file_size();
        return total;
    }

    TempFolder folder_;
    // Taken once per test, so files made with the same age get exactly the same time.
    fs::file_time_type now_ = fs::file_time_type::clock::now();
};

constexpr uint64_t MiB = 1024 * 1024;

TEST_F(PruneCacheFolderTest, OldestGoFirstDownToThreeQuarters) {
    std::vector<fs::path> bins;
    for (int i = 0; i < 10; ++i)
        bins.push_back(Make("effect" + std::to_string(i) + ".bin", 4 * MiB, 100 - i));
    // Larger and older than every .bin file here; it would go first if its ending did not matter.
    const fs::path other = Make("notes.txt", 64 * MiB, 500);
    const fs::path temporary = Make("effect9.bin.123-456.tmp", 8 * MiB, 500);
    fs::create_directories(folder_.path() / "sub.bin");

    PruneCacheFolder(folder_.path(), PresetEffectsCacheLimit);
    // 25165824 bytes are 24 MiB, which is what 40 MiB come to once four files of 4 MiB are gone.
    EXPECT_LE(BinBytes(), 25165824u);
    // 40 MiB down to at most 24 MiB: the four oldest go, the rest stay.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(fs::exists(bins[i]), i >= 4) << i;
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(temporary));
    EXPECT_TRUE(fs::exists(folder_.path() / "sub.bin"));
}

TEST_F(PruneCacheFolderTest, EqualTimesGoSmallerFirst) {
    const fs::path big = Make("big.bin", 20 * MiB, 10);
    const fs::path small = Make("small.bin", 10 * MiB, 10);
    const fs::path newer = Make("newer.bin", 4 * MiB, 1);
    PruneCacheFolder(folder_.path(), PresetEffectsCacheLimit);
    // 34 MiB: removing the smaller of the two oldest reaches 24 MiB.
    EXPECT_FALSE(fs::exists(small));
    // As old as the small one; had it gone first, only 14 MiB would be left.
    EXPECT_TRUE(fs::exists(big));
    EXPECT_TRUE(fs::exists(newer));
}

TEST_F(PruneCacheFolderTest, AtTheLimitNothingGoes) {
    // The two sizes add up to exactly the limit, which does not yet count as over it.
    Make("a.bin", PresetEffectsCacheLimit - MiB, 10);
    Make("b.bin", MiB, 5);
    PruneCacheFolder(folder_.path(), PresetEffectsCacheLimit);
    EXPECT_EQ(BinBytes(), PresetEffectsCacheLimit);
    // A folder that does not exist must be passed over quietly; an exception here would fail the
    // test.
    PruneCacheFolder(folder_.path() / "missing", PresetEffectsCacheLimit);
}

}  // namespace
}  // namespace fx
