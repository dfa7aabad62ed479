/*
 * Checks the way from a texture's source annotation to its pixels. JudgeFolders and
 * ListTextureFiles collect the usable files, FindTextureFile picks the one a source names,
 * DecodeTextureFile fits it to the texture's size and format, and PreloadTextures does this for
 * the textures of a whole effect. A failed decode is reported as text in the image's error, with
 * no pixels. The last tests change modes and owners of files, and the one about another user's
 * entries is skipped where these cannot be created.
 */
#include "effects/texture_files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "core/temp_folder.hpp"
#include "effects/effect.hpp"
#include "effects/effect_loading.hpp"
#include "effects/image_budget.hpp"
#include "support/other_users.hpp"

namespace fx {
namespace {

namespace fs = std::filesystem;

// The content is not a picture, so these files serve only for tests that list and look up names,
// never for decoding.
void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// A picture whose every pixel tells its position: R = x, G = y, B = 7, A = 200.
void WritePng(const fs::path& path, int width, int height)
{
    // Positions wrap at 256, so in a 512 pixel wide picture x = 300 is stored as 44. Blue and
    // alpha are the same everywhere and therefore survive scaling unchanged.
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), {static_cast<unsigned char>(x), static_cast<unsigned char>(y), 7, 200});
    fs::create_directories(path.parent_path());
    ASSERT_NE(stbi_write_png(path.string().c_str(), width, height, 4, pixels.data(), width * 4), 0);
}

// Sets the fields that an effect compiler would fill in. By default it describes a flat picture:
// two dimensions and a depth of 1.
fxlang::fx_texture Texture(uint32_t width, uint32_t height, uint8_t format, uint8_t dimensions = 2,
                           uint16_t depth = 1)
{
    fxlang::fx_texture texture;
    texture.width = width;
    texture.height = height;
    texture.format = format;
    texture.dimensions = dimensions;
    texture.depth = depth;
    return texture;
}

TEST(TextureFiles, SourcesResolveExactlyThenByFileNameWithEarlierFoldersFirst)
{
    TempFolder temp;
    const fs::path first = temp.path() / "first";
    const fs::path second = temp.path() / "second";
    Touch(first / "Deep" / "Noise.PNG");
    Touch(second / "textures" / "noise.png");
    Touch(second / "other" / "dirt.png");
    Touch(first / "misc" / "dirt.png");
    // The folder in the middle does not exist; it adds no files and does not stop the search of
    // the one after it.
    const std::vector<TextureFile> files = ListTextureFiles(JudgeFolders({first, temp.path() / "missing", second}));
    ASSERT_EQ(files.size(), 4u);
    // Names are kept in lower case and with forward slashes. The lookup depends on this, since
    // sources come in mixed case and with backslashes.
    for (const TextureFile& file : files)
        EXPECT_EQ(file.name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ\\"), std::string::npos) << file.name;

    // An empty path stands for a source that matches nothing. "somewhere/DIRT.png" matches no full
    // name, so only its last part counts, and the first folder's dirt.png is taken.
    struct Case {
        const char* source;
        fs::path found;
    };
    const Case cases[] = {
        {"Textures\\Noise.PNG", second / "textures" / "noise.png"},  // exact name beats the earlier folder
        {"noise.png", first / "Deep" / "Noise.PNG"},                 // by name part, first folder wins
        {"somewhere/DIRT.png", first / "misc" / "dirt.png"},
        {"deep/noise.png", first / "Deep" / "Noise.PNG"},
        {"absent.png", fs::path()},
    };
    for (const Case& c : cases) EXPECT_EQ(FindTextureFile(files, c.source), c.found) << c.source;
}

TEST(TextureFiles, DecodingFitsTheFileToTheTexture)
{
    TempFolder temp;
    const fs::path small = temp.path() / "small.png";
    const fs::path large = temp.path() / "large.png";
    WritePng(small, 4, 2);
    WritePng(large, 512, 512);

    // R8 and RG8 keep the first channels of every pixel, in place.
    TextureImage red = DecodeTextureFile(Texture(4, 2, 61), small);
    ASSERT_TRUE(red.error.empty()) << red.error;
    // Both rows of the 4x2 picture hold x from 0 to 3, as only the red channel is left.
    EXPECT_EQ(red.pixels, (std::vector<uint8_t>{0, 1, 2, 3, 0, 1, 2, 3}));
    // The claim covers the finished pixels, 4 * 2 * 1 byte, and not the 32 bytes that four
    // channels would take.
    EXPECT_EQ(red.claim.Bytes(), 8u);
    TextureImage redGreen = DecodeTextureFile(Texture(4, 2, 49), small);
    ASSERT_EQ(redGreen.pixels.size(), 16u);
    // The second half is the row y = 1, so the pairs run from (0,1) to (3,1).
    EXPECT_EQ(std::vector<uint8_t>(redGreen.pixels.begin() + 8, redGreen.pixels.end()),
              (std::vector<uint8_t>{0, 1, 1, 1, 2, 1, 3, 1}));

    // Halving the size mixes neighbouring positions in red and green, so only the constant
    // channels are compared.
    TextureImage scaled = DecodeTextureFile(Texture(256, 256, 28), large);
    ASSERT_TRUE(scaled.error.empty()) << scaled.error;
    EXPECT_EQ(scaled.pixels.size(), 256u * 256u * 4u);
    EXPECT_EQ(scaled.pixels[2], 7);
    EXPECT_EQ(scaled.pixels[3], 200);

    // A texture of one dimension ignores its height of 9: one row of 64 texels at 16 bytes each is
    // left.
    TextureImage line = DecodeTextureFile(Texture(64, 9, 2, 1), small);
    ASSERT_TRUE(line.error.empty()) << line.error;
    EXPECT_EQ(line.pixels.size(), 64u * 16u);
}

TEST(TextureFiles, DecodingFailuresSayWhy)
{
    TempFolder temp;
    const fs::path picture = temp.path() / "picture.png";
    WritePng(picture, 4, 4);
    struct Case {
        fxlang::fx_texture texture;
        fs::path path;
        const char* error;
    };
    // The first three rows use a picture that can be read, so the texture alone causes the error.
    // The last uses the empty path that FindTextureFile returns for an unknown source.
    const Case cases[] = {
        {Texture(4, 4, 54), picture, "images load only into R8, RG8, RGBA8 and 32-bit float textures"},
        {Texture(20000, 4, 28), picture, "texture dimensions exceed the image size limit"},
        {Texture(4, 4, 28, 3, 4), picture, "3D images cannot be resized"},
        {Texture(4, 4, 28), fs::path(), "image file is missing or exceeds the size limit"},
    };
    for (const Case& c : cases) {
        const TextureImage image = DecodeTextureFile(c.texture, c.path);
        EXPECT_EQ(image.error, c.error);
        EXPECT_TRUE(image.pixels.empty());
        // A failed decode must not keep any of the image budget claimed.
        EXPECT_EQ(image.claim.Bytes(), 0u);
    }
}

TEST(TextureFiles, PreloadingDecodesOnlyFileTexturesWithoutSemantic)
{
    TempFolder temp;
    WritePng(temp.path() / "tex" / "a.png", 2, 2);
    const std::vector<TextureFile> files = ListTextureFiles(JudgeFolders({temp.path() / "tex"}));
    Effect effect;
    fxlang::fx_annotation source;
    source.type.base = fxlang::fx_type::t_string;
    source.name = "source";
    source.value.text = "A.png";
    // Has the same text as the real source but an integer type, so reading the text without
    // checking the type would load the file by mistake.
    fxlang::fx_annotation notText = source;
    notText.type.base = fxlang::fx_type::t_int;

    fxlang::fx_texture withFile = Texture(2, 2, 28);
    withFile.unique_name = "VwithFile";
    withFile.annotations = {source};
    // Copied from the texture that does load, so the semantic is the only thing that can keep this
    // one out.
    fxlang::fx_texture withSemantic = withFile;
    withSemantic.unique_name = "VwithSemantic";
    withSemantic.semantic = "COLOR";
    fxlang::fx_texture numberSource = withFile;
    numberSource.unique_name = "VnumberSource";
    numberSource.annotations = {notText};
    effect.module.textures = {withFile, withSemantic, numberSource};

    // The callback asks whether to stop. Images are stored under the texture's unique name, and 2
    // * 2 pixels of four bytes make 16.
    PreloadTextures(effect, files, [] { return false; });
    ASSERT_EQ(effect.preloaded_images.size(), 1u);
    EXPECT_EQ(effect.preloaded_images.at("VwithFile").pixels.size(), 16u);

    Effect cancelled;
    cancelled.module.textures = {withFile};
    // Stopped before the first texture, although this one would load otherwise.
    PreloadTextures(cancelled, files, [] { return true; });
    EXPECT_TRUE(cancelled.preloaded_images.empty());
}

// A subfolder that others can change is left out and named, unless it is a shared, sticky one,
// where the user's own files still count.
TEST(TextureFiles, ASubfolderOthersCanChangeIsLeftOutAndNamed)
{
    TempFolder temp;
    const fs::path textures = temp.path() / "tex";
    Touch(textures / "open" / "a.png");
    Touch(textures / "shared" / "b.png");
    // Both folders can be written by everyone; only the leading 1, the sticky bit, tells them
    // apart. It keeps users from deleting or renaming each other's files. The modes are set
    // explicitly because the umask would narrow those given at creation.
    fs::permissions(textures / "open", fs::perms(0777));
    fs::permissions(textures / "shared", fs::perms(01777));
    std::vector<platform::FolderProblem> leftOut;
    const std::vector<TextureFile> files = ListTextureFiles(JudgeFolders({textures}), &leftOut);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "shared/b.png");
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(leftOut[0].Text(), (textures / "open").string() + " can be changed by other users");
}

// Effects and textures may come from a shared folder that the user's own link leads to, as /tmp:
// there another user's files, pipes, folders and links are left out and named, and their link is
// not followed even by its path, though it leads to the user's own picture; the user's files are
// still used.
TEST(TextureFiles, InASharedFolderAnotherUsersEntriesAreLeftOutAndNamed)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    // Giving a file to another account needs the administrator's rights, and an account to give it
    // to.
    if (!testing_support::CanPlantForOthers() || !other)
        GTEST_SKIP() << "Only the administrator can plant entries that belong to another user.";
    TempFolder temp;
    const fs::path shared = temp.path() / "shared", linked = temp.path() / "Shaders";
    const fs::path victim = temp.path() / "private" / "victim.png";
    WritePng(victim, 2, 2);
    for (const char* name : {"Mine.fx", "Warmth.fx", "mine.png", "theirs.png", "mine/deep.png", "theirs/deep.png"})
        Touch(shared / name);
    // Opening a pipe for reading normally blocks until somebody writes, so a decoder that opened
    // this one like a file would hang the test.
    ASSERT_EQ(mkfifo((shared / "pipe.png").c_str(), 0666), 0);
    // The target is a valid picture of the user's own, so only the owner of the link can be the
    // reason for refusing it.
    fs::create_symlink(victim, shared / "link.png");
    fs::create_symlink(shared / "Mine.fx", shared / "Link.fx");
    fs::permissions(shared, fs::perms(01777));
    fs::create_directory_symlink(shared, linked);
    // Handed over last, after everything has been created. Only the folder "theirs" changes hands
    // and not the file inside it, which has to disappear along with its folder.
    for (const char* name : {"Warmth.fx", "theirs.png", "theirs", "pipe.png", "link.png", "Link.fx"})
        ASSERT_TRUE(testing_support::GiveTo(shared / name, *other));

    // Passed to both searches below, which add to it without clearing it.
    std::vector<platform::FolderProblem> leftOut;
    // The result keeps the path through the user's link instead of the folder it leads to.
    EXPECT_EQ(FindEffectFiles(JudgeFolders({linked}), &leftOut), (std::vector<fs::path>{linked / "Mine.fx"}));
    std::vector<std::string> names;
    for (const TextureFile& file : ListTextureFiles(JudgeFolders({linked}), &leftOut)) names.push_back(file.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"mine.fx", "mine.png", "mine/deep.png"}));
    std::vector<std::string> texts;
    for (const platform::FolderProblem& problem : leftOut) texts.push_back(problem.Text());
    std::sort(texts.begin(), texts.end());
    const std::string theirs = " belongs to another user", link = " is a link that another user made in a "
                                                                  "folder others can change";
    const std::string at = linked.string() + "/";
    // Link.fx and Warmth.fx appear twice because both searches meet them: the texture listing does
    // not go by file extension, as mine.fx among its names shows. The plain sort compares bytes,
    // so upper case comes before lower case.
    EXPECT_EQ(texts, (std::vector<std::string>{at + "Link.fx" + link, at + "Link.fx" + link, at + "Warmth.fx" + theirs,
                                               at + "Warmth.fx" + theirs, at + "link.png" + link,
                                               at + "pipe.png" + theirs, at + "theirs" + theirs,
                                               at + "theirs.png" + theirs}));

    // Named by their paths, their link and pipe give nothing and hold nothing up.
    for (const char* name : {"link.png", "pipe.png"}) {
        const TextureImage image = DecodeTextureFile(Texture(2, 2, 28), linked / name);
        EXPECT_EQ(image.error, "could not read image file") << name;
        EXPECT_TRUE(image.pixels.empty());
    }
    // The same picture decodes by its own path, so the refusal above was due to the link.
    EXPECT_TRUE(DecodeTextureFile(Texture(2, 2, 28), victim).error.empty());
}

}  // namespace
}  // namespace fx
