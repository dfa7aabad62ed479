#include "app/screenshots.hpp"

#include <stb/stb_image_write.h>

#include <ctime>
#include <system_error>

#include "core/log.hpp"
#include "platform/desktop_services.hpp"

namespace {

bool WritePng(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height)
{
    return stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                          static_cast<int>(width * 4)) != 0;
}

std::vector<uint8_t> RgbaFromBgrx(const std::vector<uint8_t>& bgrx)
{
    std::vector<uint8_t> rgba(bgrx.size());
    for (size_t i = 0; i + 3 < bgrx.size(); i += 4) {
        rgba[i] = bgrx[i + 2];
        rgba[i + 1] = bgrx[i + 1];
        rgba[i + 2] = bgrx[i];
        rgba[i + 3] = 255;
    }
    return rgba;
}

std::vector<uint8_t> SideBySide(const ScreenshotJob& job)
{
    const size_t row = size_t{job.width} * 4;
    std::vector<uint8_t> both(row * 2 * job.height);
    for (uint32_t y = 0; y < job.height; ++y) {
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
    if (!original) return ScreenshotWithEffects;
    if (!effects) return ScreenshotWithoutEffects;
    return twoFiles && !toClipboard ? ScreenshotTwoFiles : ScreenshotSideBySide;
}

std::string ScreenshotNamer::BaseName(const std::string& title, const std::string& stamp)
{
    sameSecond = stamp == lastStamp ? sameSecond + 1 : 1;
    lastStamp = stamp;
    std::string name = title + " " + stamp;
    if (sameSecond > 1) name += " " + std::to_string(sameSecond);
    return name;
}

std::string KindEnding(ScreenshotKind kind)
{
    switch (kind) {
    case ScreenshotWithoutEffects:
        return " without effects";
    case ScreenshotSideBySide:
        return " before-after";
    case ScreenshotTwoFiles:
        return " after";
    case ScreenshotWithEffects:
        break;
    }
    return "";
}

std::string FileTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
    return text;
}

std::string ShownFolder(const std::filesystem::path& folder, const char* home)
{
    const std::string text = folder.string();
    if (home == nullptr || *home == 0) return text;
    const std::string prefix = home;
    if (text.compare(0, prefix.size(), prefix) != 0) return text;
    // "/home/anna" must not turn "/home/annabel" into "~bel".
    const bool whole = text.size() == prefix.size() || text[prefix.size()] == '/' || prefix.back() == '/';
    return whole ? "~" + text.substr(prefix.size()) : text;
}

std::string WriteScreenshotFiles(ScreenshotJob job)
{
    if (!job.capturedBgrx.empty()) job.unprocessed = RgbaFromBgrx(job.capturedBgrx);
    if (!job.toClipboard) {
        std::error_code error;
        std::filesystem::create_directories(job.mainPath.parent_path(), error);
    }
    if (job.twoFiles && !job.unprocessed.empty() && !WritePng(job.beforePath, job.unprocessed, job.width, job.height)) {
        LogToMessages(LogWarning, "Could not save the screenshot to %s.", job.beforePath.c_str());
        return "";
    }
    const std::vector<uint8_t>* picture = &job.processed;
    std::vector<uint8_t> both;
    uint32_t width = job.width;
    if (!job.unprocessed.empty() && job.withoutEffects) {
        picture = &job.unprocessed;
    } else if (!job.unprocessed.empty() && !job.twoFiles) {
        both = SideBySide(job);
        picture = &both;
        width *= 2;
    }
    if (job.toClipboard) {
        if (platform::CopyImageToClipboard(picture->data(), static_cast<int>(width), static_cast<int>(job.height)))
            return "Screenshot copied";
        LogToMessages(LogWarning, "Could not copy the screenshot.");
        return "";
    }
    if (!WritePng(job.mainPath, *picture, width, job.height)) {
        LogToMessages(LogWarning, "Could not save the screenshot to %s.", job.mainPath.c_str());
        return "";
    }
    Log(LogInfo, "Screenshot saved to %s", job.mainPath.c_str());
    return (job.twoFiles ? "Screenshots saved to " : "Screenshot saved to ") + job.displayFolder;
}
