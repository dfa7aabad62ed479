/*
 * Turns one screenshot job into PNG files or a clipboard picture and gives back the text to show
 * for it. WriteScreenshotFiles leads: it converts the captured pixels, opens the folder, chooses
 * or composes the picture, writes it whole and only then lets NameFiles look for a free name. The
 * smaller functions prepare what a job carries, such as its kind, ending, time stamp and folder
 * text. ScreenshotNamer alone keeps state from one screenshot to the next.
 */
#include "app/screenshots.hpp"

#include <ctime>
#include <system_error>

#include "core/log.hpp"
#include "platform/desktop_services.hpp"
#include "platform/files/new_files.hpp"
#include "platform/pictures.hpp"
#include "platform/escaped_text.hpp"

namespace {

// Names tried after the first before giving up: far more than one second can hold.
constexpr int32_t MaxNameTries = 1000;

// The picture encoded and written under a temporary name in the folder, not yet named.
std::error_code WritePng(platform::NewFile& file, const platform::HeldFolder& folder, const std::vector<uint8_t>& rgba,
                         uint32_t width, uint32_t height)
{
    const std::vector<uint8_t> png =
        platform::PngFromRgba(rgba.data(), static_cast<int>(width), static_cast<int>(height), false);
    // No bytes means the encoding failed; returning here leaves the folder untouched.
    if (png.empty()) return std::make_error_code(std::errc::invalid_argument);
    std::error_code error = file.Create(folder, "screenshot.png", {}, 0666, platform::FileFor::User);
    if (!error) error = file.Write(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    if (!error) error = file.Finish();
    return error;
}

void LogFailure(const std::filesystem::path& path, const std::error_code& error)
{
    LogToMessages(LogWarning, "Could not save the screenshot to %s.", platform::Name(path));
    LogToMessages(LogWarning, "Writing it failed: %s.", platform::Said(error.message()));
}

// Names the written files with the first count whose names are all free. The first file is
// taken back when a later name is taken, so the files of one screenshot share their count.
std::error_code NameFiles(const ScreenshotJob& job, const std::vector<platform::NewFile*>& files,
                          const std::vector<std::string>& endings, std::filesystem::path& failed)
{
    // With sameSecond 3 the counts tried are 3 to 1002.
    for (int32_t count = job.sameSecond; count < job.sameSecond + MaxNameTries; ++count) {
        size_t placed = 0;
        std::error_code error;
        for (; placed < files.size(); ++placed) {
            const std::string name = ScreenshotFileName(job.baseName, count, endings[placed]);
            failed = job.folder / name;
            error = files[placed]->PlaceAs(name);
            if (error) break;
        }
        // No error left over means every file got its name under this one count.
        if (!error) return {};
        // Only the files before the refused one hold a name. If " before" was placed and the main
        // name is taken, placed is 1, so file 0 gives its name back and both try the next count.
        for (size_t i = 0; i < placed; ++i) files[i]->Unplace();
        // Another count helps only against a taken name. Any other error ends the search, and
        // failed still holds the path it happened on.
        if (error != std::errc::file_exists) return error;
    }
    return std::make_error_code(std::errc::file_exists);
}

std::vector<uint8_t> RgbaFromBgrx(const std::vector<uint8_t>& bgrx)
{
    std::vector<uint8_t> rgba(bgrx.size());
    // The bound keeps all four bytes inside the buffer: of 10 bytes two pixels are converted and
    // the last two bytes stay 0.
    for (size_t i = 0; i + 3 < bgrx.size(); i += 4) {
        rgba[i] = bgrx[i + 2];
        rgba[i + 1] = bgrx[i + 1];
        rgba[i + 2] = bgrx[i];
        // The captured fourth byte carries no alpha, so each pixel is made opaque.
        rgba[i + 3] = 255;
    }
    return rgba;
}

// Needs processed and unprocessed to hold at least width * height * 4 bytes each.
std::vector<uint8_t> SideBySide(const ScreenshotJob& job)
{
    // Widened before multiplying, so the product is not computed in 32 bits.
    const size_t row = size_t{job.width} * 4;
    std::vector<uint8_t> both(row * 2 * job.height);
    for (uint32_t y = 0; y < job.height; ++y) {
        // At width 2 a source row has 8 bytes and a joined row 16: row 1 goes to byte 16 on the
        // left and byte 24 on the right.
        std::copy_n(job.unprocessed.begin() + static_cast<ptrdiff_t>(y * row), row,
                    both.begin() + static_cast<ptrdiff_t>(y * row * 2));
        std::copy_n(job.processed.begin() + static_cast<ptrdiff_t>(y * row), row,
                    both.begin() + static_cast<ptrdiff_t>(y * row * 2 + row));
    }
    return both;
}

}  // namespace

ScreenshotKind KindFromSettings(bool original, bool effects, bool twoFiles, bool toClipboard)
{
    // Without the original there is only one picture left to save, so this holds even when effects
    // is false too.
    if (!original) return ScreenshotWithEffects;
    if (!effects) return ScreenshotWithoutEffects;
    // The clipboard takes a single picture, so a wish for two files becomes side by side there.
    return twoFiles && !toClipboard ? ScreenshotTwoFiles : ScreenshotSideBySide;
}

int32_t ScreenshotNamer::Count(const std::string& stamp)
{
    // Compared with the latest stamp only: stamps A, A, B give 1, 2, 1.
    sameSecond = stamp == lastStamp ? sameSecond + 1 : 1;
    lastStamp = stamp;
    return sameSecond;
}

std::string ScreenshotFileName(const std::string& baseName, int32_t count, const std::string& ending)
{
    // "Game" with count 2 and " after" gives "Game 2 after.png"; with count 1 it gives "Game
    // after.png".
    return baseName + (count > 1 ? " " + std::to_string(count) : "") + ending + ".png";
}

std::string KindEnding(ScreenshotKind kind)
{
    switch (kind) {
    case ScreenshotWithoutEffects: return " without effects";
    case ScreenshotSideBySide: return " before-after";
    case ScreenshotTwoFiles: return " after";
    case ScreenshotWithEffects: break;
    }
    return "";
}

std::string FileTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills this function's own tm, where localtime would use a buffer shared between threads.
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
    return text;
}

std::string ShownFolder(const std::filesystem::path& folder, const char* home)
{
    const std::string text = folder.string();
    // Checked before the string is built from home, which must not be null.
    if (home == nullptr || *home == 0) return text;
    // "/home/anna/" names the same folder as "/home/anna", whose separator stays after the "~".
    std::string prefix = home;
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    // A home of "/" leaves an empty prefix that matches any text, so "/srv" is shown as "~/srv".
    if (text.compare(0, prefix.size(), prefix) != 0) return text;
    // "/home/anna" must not turn "/home/annabel" into "~bel".
    const bool whole = text.size() == prefix.size() || text[prefix.size()] == '/';
    return whole ? "~" + text.substr(prefix.size()) : text;
}

ScreenshotResult WriteScreenshotFiles(ScreenshotJob job)
{
    // Captured pixels take the place of whatever unprocessed held, so all later steps deal with
    // RGBA alone.
    if (!job.capturedBgrx.empty()) job.unprocessed = RgbaFromBgrx(job.capturedBgrx);
    // Made when missing, and judged along its whole path: the pictures go nowhere else.
    platform::FolderProblem problem;
    const platform::HeldFolder folder =
        job.toClipboard ? platform::HeldFolder() : platform::HeldFolder::Make(job.folder, 0777, problem);
    // Without an unprocessed picture there is nothing for " before", and the main file is written
    // alone.
    const bool twoFiles = job.twoFiles && !job.unprocessed.empty();
    if (!job.toClipboard && !folder) {
        // No name was tried yet, so the log names the file that would have come first.
        const std::string first = ScreenshotFileName(job.baseName, job.sameSecond, twoFiles ? " before" : job.ending);
        LogFailure(job.folder / first, problem.error);
        if (problem.error == std::errc::operation_not_permitted)
            LogToMessages(LogWarning, "%s.", platform::Said(problem.Text()));
        return {};
    }
    // Lives until the function ends, because its name is given only after the main picture is
    // written too.
    platform::NewFile before;
    if (twoFiles) {
        if (std::error_code error = WritePng(before, folder, job.unprocessed, job.width, job.height)) {
            LogFailure(job.folder / ScreenshotFileName(job.baseName, job.sameSecond, " before"), error);
            return {};
        }
    }
    const std::vector<uint8_t>* picture = &job.processed;
    std::vector<uint8_t> both;
    uint32_t width = job.width;
    // When unprocessed is empty neither branch applies and the processed picture is used, whatever
    // the flags say.
    if (!job.unprocessed.empty() && job.withoutEffects) {
        picture = &job.unprocessed;
    } else if (!job.unprocessed.empty() && !job.twoFiles) {
        // Kept in a variable of the whole function, since picture points into it until the writing
        // is done.
        both = SideBySide(job);
        picture = &both;
        width *= 2;
    }
    if (job.toClipboard) {
        if (platform::CopyImageToClipboard(picture->data(), static_cast<int>(width), static_cast<int>(job.height)))
            return {"Screenshot copied", {}};
        LogToMessages(LogWarning, "Could not copy the screenshot.");
        return {};
    }
    platform::NewFile main;
    // Names the first attempt in case the writing fails; NameFiles replaces it with each path it
    // tries.
    std::filesystem::path failed = job.folder / ScreenshotFileName(job.baseName, job.sameSecond, job.ending);
    std::error_code error = WritePng(main, folder, *picture, width, job.height);
    // Files and endings are matched by position, so both lists must keep the same order.
    if (!error && twoFiles) error = NameFiles(job, {&before, &main}, {" before", job.ending}, failed);
    if (!error && !twoFiles) error = NameFiles(job, {&main}, {job.ending}, failed);
    if (error) {
        LogFailure(failed, error);
        return {};
    }
    Log(LogInfo, "Screenshot saved to %s", platform::Name(main.Path()));
    return {(job.twoFiles ? "Screenshots saved to " : "Screenshot saved to ") + job.displayFolder, main.Path()};
}
