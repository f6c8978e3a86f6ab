#pragma once
// Pictures compared with references within a tolerance: the window's fixed-time pictures
// (PicturesTest.cpp) against tests/pictures/desktop/. The measures and limits are the browser
// tests' own (tests/web/pictures.mjs).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cl::desktop {

struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA rows from the top

    [[nodiscard]] bool empty() const { return pixels.empty(); }
    [[nodiscard]] uint8_t* At(int x, int y) { return &pixels[(size_t(y) * size_t(width) + x) * 4]; }
};

// Empty when the file is missing or not a picture.
[[nodiscard]] Rgba LoadPng(const std::filesystem::path& path);

// A pixel differs when one of its channels is off by more than this.
inline constexpr int kPixelThreshold = 32;
// A picture passes with both measures within these. Two runs of the same picture on this machine,
// alone or under load, differ in a few hundred pixels by a level or two (the widget layer's
// rounding); a widget gone, the train a few metres on or the sky another colour are far above.
inline constexpr double kMeanTolerance = 0.5;      // of 255, over every channel of every pixel
inline constexpr double kShareTolerance = 0.0005;  // of the pixels

struct PictureDifference {
    double mean = 0.0;   // the mean absolute difference of the colour channels, 0 to 255
    double share = 0.0;  // the share of pixels with a channel off by more than the threshold
    bool sizesDiffer = false;
    Rgba diff;  // the reference faded to grey, the differing pixels red

    [[nodiscard]] bool Passes() const {
        return !sizesDiffer && mean <= kMeanTolerance && share <= kShareTolerance;
    }
    [[nodiscard]] std::string Describe() const;
};

[[nodiscard]] PictureDifference ComparePictures(const Rgba& actual, const Rgba& reference,
                                                int threshold = kPixelThreshold);

// Compares `actual` with `reference`; when it does not pass, writes NAME-actual.png and
// NAME-diff.png to `failures` and returns a message naming them (empty when it passes).
[[nodiscard]] std::string CheckPicture(const std::string& name, const Rgba& actual,
                                       const std::filesystem::path& reference,
                                       const std::filesystem::path& failures);

}  // namespace cl::desktop
