/*
 * Gives add-on tests a complete small installation on disk and ways to look at what happened in
 * it. AddAddon writes a folder with a copied library, Trust stores the user's answer, and Start
 * hands the runtime and the fake host to the manager, so the first two come before the third.
 * Afterwards a test changes the public fields of host and runtime, and reads results through
 * TraceLines, Entry and InMessages.
 */
#pragma once

// A manager over a data folder of the test's own, a runtime without a graphics card and a host
// whose state the test sets; add-on folders made from the test add-on libraries.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "addons/addons.hpp"
#include "core/log.hpp"
#include "core/temp_folder.hpp"
#include "effects/runtime.hpp"
#include "support/test_files.hpp"

namespace addons_test {

namespace fs = std::filesystem;

inline fs::path TestAddonLibrary(const std::string& name = "test_addon") {
    return fs::path(CORVANTA_BINARY_DIR) / "test-addons" / (name + ".so");
}

struct FakeHost : AddonHost {
    AddonHostStatus status;
    std::vector<std::string> notices;
    std::vector<bool> effectsSwitched;
    int screenshots = 0;
    std::vector<fs::path> presets;
    std::vector<fs::path> loaded;
    bool loadAnswer = true;
    // Makes ShowNotice throw before it records the text, so notices stays empty; the other calls
    // ignore it.
    bool throwing = false;

    AddonHostStatus GetStatus() override { return status; }
    void ShowNotice(const std::string& text) override {
        if (throwing) throw std::runtime_error("the host broke");
        notices.push_back(text);
    }
    void SetEffectsOn(bool on) override { effectsSwitched.push_back(on); }
    void RequestScreenshot() override { ++screenshots; }
    std::vector<fs::path> ListPresets() override { return presets; }
    // Records the path whatever the answer is, and leaves the runtime's own preset alone.
    bool LoadPreset(const fs::path& path) override {
        loaded.push_back(path);
        return loadAnswer;
    }
};

class AddonTest : public ::testing::Test {
protected:
    // The recent messages are shared by the whole process, so they are cleared here; otherwise
    // InMessages could find a line from an earlier test.
    AddonTest() {
        addons.dataFolder = data.path();
        fs::create_directories(data.path() / "Addons");
        ClearRecentMessages();
    }

    fs::path Folder(const std::string& folder) const { return data.path() / "Addons" / folder; }

    // An add-on folder with the given addon.ini text, mode.ini text and library.
    void AddFolder(const std::string& folder, const std::string& ini, const std::string& mode = "",
                   const std::string& library = "test_addon") {
        testing_support::WriteFile(Folder(folder) / "addon.ini", ini);
        testing_support::WriteFile(Folder(folder) / "mode.ini", mode);
        // A new file, as an install makes: writing over a loaded library would change it in place.
        fs::remove(Folder(folder) / "addon.so");
        fs::copy_file(TestAddonLibrary(library), Folder(folder) / "addon.so");
    }

    // The extra lines land in the Addon section because they go in before the linux-x64 heading.
    static std::string Ini(const std::string& id, const std::string& extra = "") {
        return "[Addon]\nId=" + id + "\nName=Test " + id + "\nVersion=1.0\nApi=1\n" + extra +
               "\n[linux-x64]\nLibrary=addon.so\n";
    }

    // The folder name doubles as the id, so Trust, Entry and Trace can all be given the same word.
    void AddAddon(const std::string& folder, const std::string& mode = "", const std::string& library = "test_addon") {
        AddFolder(folder, Ini(folder), mode, library);
    }

    // Reads the file back before setting the answer, so answers stored by earlier calls are kept.
    void Trust(const std::string& id, const std::string& answer = "1") {
        IniDocument document = IniDocument::Parse(testing_support::ReadAll(data.path() / "Corvanta.ini"));
        document.Set("ADDONS", id, answer);
        testing_support::WriteFile(data.path() / "Corvanta.ini", document.Serialize());
    }

    std::string Trace(const std::string& folder) const {
        return testing_support::ReadAll(Folder(folder) / "trace.txt");
    }

    void ClearTrace(const std::string& folder) const { fs::remove(Folder(folder) / "trace.txt"); }

    // Splits at line ends and drops text after the last one: "a\nb" gives just "a". Trailing
    // spaces stay, hence the expected "update ".
    std::vector<std::string> TraceLines(const std::string& folder) const {
        std::vector<std::string> lines;
        const std::string text = Trace(folder);
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        return lines;
    }

    // Throws with the name when there is no entry, so the test fails readably instead of following
    // a null pointer.
    Addons::Entry& Entry(const std::string& folder) {
        Addons::Entry* entry = addons.Find(folder);
        if (!entry) throw std::runtime_error("no entry " + folder);
        return *entry;
    }

    static bool InMessages(const std::string& text) {
        for (const LogEntry& entry : RecentMessages()) {
            if (entry.text == text) return true;
        }
        return false;
    }

    void Start() { addons.Init(runtime, host); }

    // Order matters: members are destroyed from the last to the first, so the manager goes before
    // the host and runtime it was given, and the folder with its libraries goes last.
    TempFolder data;
    fx::Runtime runtime;
    FakeHost host;
    Addons addons;
};

}  // namespace addons_test
