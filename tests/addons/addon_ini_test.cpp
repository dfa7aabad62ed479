/*
 * Checks how an add-on's addon.ini is read and which relative paths it may name. Read fixes the
 * platform and returns the problem as a sentence, empty when the description is usable, while the
 * values land in the AddonIni passed in. Several tests read twice into the same record, so they
 * also show that a later read replaces earlier values.
 */
#include <gtest/gtest.h>

#include <string>

#include "addons/addon_ini.hpp"

namespace {

// Absolute paths, drive letters, backslashes, empty parts and dot parts are refused, wherever they
// stand. The length limit is 200 bytes: 200 pass and 201 don't.
TEST(PlainRelativePath, AcceptsOnlyPathsInsideTheFolder) {
    const struct {
        const char* path;
        bool plain;
    } cases[] = {
        {"bin/upscaler.so", true}, {"a.so", true},  {"/a.so", false},   {"a//b.so", false}, {"a/", false},
        {"./a.so", false},         {"../a.so", false}, {"C:a.so", false}, {"a\\b.so", false}, {"", false},
        {"a/./b", false},          {"a/../b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPlainRelativePath(c.path), c.plain) << c.path;
    EXPECT_TRUE(IsPlainRelativePath(std::string(200, 'a')));
    EXPECT_FALSE(IsPlainRelativePath(std::string(201, 'a')));
}

std::string Read(const std::string& text, AddonIni& ini) { return ReadAddonIni(text, kAddonPlatform, ini); }

TEST(AddonIniReader, SectionAndKeysMatchAnyCaseButTheIdMustBeLowerCase) {
    AddonIni ini;
    EXPECT_EQ(Read("[ADDON]\n id = My-Addon \nApi=1\n", ini),
              "Its Id, My-Addon, isn't one to 64 lowercase letters, digits, dots, hyphens and underscores.");
    // The refused id is still kept as written, with its surrounding spaces trimmed.
    EXPECT_EQ(ini.Id, "My-Addon");
}

// Dots are allowed, as a.f shows, but the endings .fx and .addonfx are not; fx alone has no such
// ending and passes. A digit may come first, an underscore may not.
TEST(AddonIniReader, IdRules) {
    const struct {
        std::string id;
        bool valid;
    } cases[] = {
        {"bloom.fx", false},  {"x.addonfx", false},      {".fx", false},  {"fx", true},
        {"a.f", true},        {std::string(64, 'a'), true}, {std::string(65, 'a'), false},
        {"_a", false},        {"9lives_1.2-x", true},    {"a b", false},
    };
    for (const auto& c : cases) {
        AddonIni ini;
        const std::string problem = Read("[Addon]\nId=" + c.id + "\nApi=1\n", ini);
        EXPECT_EQ(problem.empty(), c.valid) << c.id << ": " << problem;
    }
    AddonIni ini;
    EXPECT_EQ(Read("[Addon]\nName=x\n", ini), "Its addon.ini has no Id.");
}

TEST(AddonIniReader, ValuesAreCutWithoutSplittingCharacters) {
    AddonIni ini;
    // Starts with a UTF-8 byte order mark and uses Windows line ends; neither may leak into the
    // values. The name is cut from 70 bytes to 64.
    Read("\xEF\xBB\xBF[Addon]\r\nId=a\r\nName=" + std::string(70, 'n') + "\r\nApi=1\r\n", ini);
    EXPECT_EQ(ini.Name, std::string(70 - 6, 'n'));
    // The 64th and 65th bytes are one two-byte character.
    Read("[Addon]\nId=a\nName=" + std::string(63, 'n') + "\xC3\xA9" + "\nApi=1\n", ini);
    // Cutting at 64 bytes would keep half of the last character, so it is dropped whole and 63
    // bytes remain.
    EXPECT_EQ(ini.Name, std::string(63, 'n'));
}

TEST(AddonIniReader, WebsiteIconAndNameFallbacks) {
    AddonIni ini;
    // An unusable website or icon is left empty without failing the add-on, and a missing name
    // falls back to the Id.
    EXPECT_EQ(Read("[Addon]\nId=a\nApi=1\nWebsite=ftp://x\nIcon=../icon.png\n", ini), "");
    EXPECT_EQ(ini.Website, "");
    EXPECT_EQ(ini.Icon, "");
    EXPECT_EQ(ini.Name, "a");
    Read("[Addon]\nId=a\nApi=1\nWebsite=https://example.org\nIcon=pictures/icon.png\n", ini);
    EXPECT_EQ(ini.Website, "https://example.org");
    EXPECT_EQ(ini.Icon, "pictures/icon.png");
}

// Digits are read up to the first other character, so 1x gives 1 and abc gives 0. Anything below 1
// is answered like a missing Api, yet the number read, such as -1, stays in the record.
TEST(AddonIniReader, ApiIsReadAsALeadingNumber) {
    const std::string missing =
        "Its addon.ini doesn't say which version of Corvanta's add-ons it was built for, as Api.";
    const struct {
        const char* api;
        int32_t value;
        bool usable;
    } cases[] = {{"0", 0, false}, {"-1", -1, false}, {"abc", 0, false}, {"1x", 1, true}, {" 2", 2, true}};
    for (const auto& c : cases) {
        AddonIni ini;
        const std::string problem = Read(std::string("[Addon]\nId=a\nApi=") + c.api + "\n", ini);
        EXPECT_EQ(problem, c.usable ? "" : missing) << c.api;
        EXPECT_EQ(ini.Api, c.value) << c.api;
    }
}

TEST(AddonIniReader, LibraryOfThisSystemThenItsFamily) {
    AddonIni ini;
    EXPECT_EQ(Read("[Addon]\nId=a\nApi=1\n[linux]\nLibrary=a.so\n", ini), "");
    EXPECT_EQ(ini.Library, "a.so");
    Read("[Addon]\nId=a\nApi=1\n[linux]\nLibrary=a.so\n[linux-x64]\nLibrary=bin/b.so\n[windows-x64]\nLibrary=c.dll\n",
         ini);
    // The section for the exact system wins over its family's.
    EXPECT_EQ(ini.Library, "bin/b.so");
    EXPECT_EQ(Read("[Addon]\nId=a\nApi=1\n[windows-x64]\nLibrary=c.dll\n", ini), "");
    // No library for this system is not a problem to the reader. The empty value also shows that
    // bin/b.so from the read before is gone.
    EXPECT_EQ(ini.Library, "");
    EXPECT_EQ(Read("[Addon]\nId=a\nApi=1\n[linux-x64]\nLibrary=../a.so\n", ini),
              "Its library, ../a.so, isn't a file in its folder.");
}

}  // namespace
