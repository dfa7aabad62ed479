#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files/held_folder.hpp"

// A decoded picture: layers one after another, rows top first, four channels R, G, B, A of
// 8-bit integers or, when asked for, 32-bit floats. Owns its pixels; moved, never copied.
// Failures leave the pixels null and say why in error.
struct LoadedImage {
    void (*deleter)(void*);
    void* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t layers = 1;
    std::string error;

    LoadedImage();
    LoadedImage(LoadedImage&& other) noexcept;
    LoadedImage& operator=(LoadedImage&& other) noexcept;
    LoadedImage(const LoadedImage&) = delete;
    LoadedImage& operator=(const LoadedImage&) = delete;
    ~LoadedImage();
};

// PNG, JPEG, BMP, GIF (first frame), PSD, TGA and DDS. Float output converts colour from sRGB
// to linear with a 2.2 power and is not offered for DDS. Sizes are checked from the header
// before any pixel memory is taken.
LoadedImage DecodeImage(const unsigned char* bytes, std::size_t length, bool wantFloat);
// The file's bytes count against the image budget while it decodes. It is opened as the files
// of effects are (see platform::OpenJudgedFile); when that refuses it, nothing of it is read and
// refused, when given, tells why.
LoadedImage LoadImageFile(const std::filesystem::path& path, bool wantFloat,
                          platform::FolderProblem* refused = nullptr);
// The same for a file the caller opened; -1 with the error why it could not be.
LoadedImage LoadImageFile(int fd, const std::error_code& openError, bool wantFloat);
