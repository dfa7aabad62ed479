// Files read from the user's folders beside the settings and presets (a game's logo, the usage
// id, the list of installed files) may be the user's own links, as a dotfile manager makes them:
// each is read where the link leads when that passes, and a link leading where others can change
// things is neither read nor written over, and named once with where it leads.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "core/temp_folder.hpp"
#include "effects/installation_file_list.hpp"
#include "launcher/pictures/game_pictures.hpp"
#include "online/usage_beacon.hpp"
#include "platform/files/held_folder.hpp"
#include "platform/pictures.hpp"
#include "support/link_targets.hpp"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> MessageTexts()
{
    std::vector<std::string> texts;
    for (const LogEntry& entry : RecentMessages()) texts.push_back(entry.text);
    return texts;
}

struct Reader {
    const char* name;
    const char* file;  // its name in the folder where the program looks for it
    std::string contents;
    std::string consequence;  // what the refusal goes on to say
    // Whether the program used the file's contents, looking for it in the folder.
    std::function<bool(const fs::path& folder)> used;
};

std::vector<Reader> Readers()
{
    const uint8_t pixels[4] = {255, 0, 0, 255};
    const std::vector<uint8_t> png = platform::PngFromRgba(pixels, 1, 1, false);
    return {
        {"a game's logo", "logo.png", std::string(png.begin(), png.end()), "",
         [](const fs::path& folder) {
             int width = 0, height = 0;
             return !launcher::LoadGamePicture(folder.string(), width, height).empty() && width == 1;
         }},
        {"the usage id", "install-id.txt", "abcd-1234-kept", " and uses a new usage id for this run",
         [](const fs::path& folder) { return ReadInstallId(folder) == "abcd-1234-kept"; }},
        {"the list of installed files", "Halvorind-Setup.files", "Corvanta\r\n",
         " and does not add the effects just downloaded to it",
         [](const fs::path& folder) {
             fs::create_directories(folder / "lumivane-shaders" / "Shaders");
             std::ofstream(folder / "lumivane-shaders" / "Shaders" / "New.fx") << "x";
             platform::FolderProblem problem;
             const platform::HeldFolder held = platform::HeldFolder::Open(folder, problem);
             fx::ListNewEffectPackageFiles(held, {});
             return Contents(fs::read_symlink(folder / "Halvorind-Setup.files")) ==
                    "Corvanta\r\nlumivane-shaders/Shaders/New.fx\r\n";
         }},
    };
}

TEST(LinksToUserFiles, AreReadWhereTheyLeadOnlyWhenThatPasses)
{
    const TempFolder root;
    int number = 0;
    for (const Reader& reader : Readers()) {
        for (const testing_support::LinkTarget& target : testing_support::LinkTargets()) {
            SCOPED_TRACE(std::string(reader.name) + " in " + target.name);
            const fs::path made = root.path() / std::to_string(++number);
            const fs::path folder = made / "data", conf = made / "conf";
            fs::create_directories(folder);
            fs::create_directories(conf);
            std::ofstream(conf / reader.file, std::ios::binary) << reader.contents;
            const fs::path link = folder / reader.file;
            fs::create_symlink(conf / reader.file, link);
            target.judge(conf);
            ClearRecentMessages();

            EXPECT_EQ(reader.used(folder), target.why.empty());
            EXPECT_TRUE(fs::is_symlink(link));
            if (target.why.empty()) {
                EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
                continue;
            }
            EXPECT_EQ(MessageTexts(), std::vector<std::string>{link.string() + " leads to " + conf.string() +
                                                               ", which " + target.why +
                                                               ", so Corvanta leaves it out" + reader.consequence +
                                                               "."});
            EXPECT_EQ(Contents(conf / reader.file), reader.contents);
        }
    }
}

}  // namespace
