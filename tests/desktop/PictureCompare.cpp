#include "desktop/PictureCompare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <stb_image.h>

#include "gl/Screenshot.h"

namespace cl::desktop {

Rgba LoadPng(const std::filesystem::path& path) {
    Rgba p;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
    if (data == nullptr) {
        return {};
    }
    p.pixels.assign(data, data + size_t(p.width) * size_t(p.height) * 4);
    stbi_image_free(data);
    return p;
}

std::string PictureDifference::Describe() const {
    if (sizesDiffer) {
        return "the sizes differ";
    }
    char text[256];
    std::snprintf(text, sizeof text,
                  "mean absolute difference %.3f (at most %.3f), %.3f%% of pixels differ by more "
                  "than %d (at most %.3f%%)",
                  mean, kMeanTolerance, share * 100.0, kPixelThreshold, kShareTolerance * 100.0);
    return text;
}

PictureDifference ComparePictures(const Rgba& actual, const Rgba& reference, int threshold) {
    PictureDifference d;
    if (actual.width != reference.width || actual.height != reference.height || actual.empty()) {
        d.sizesDiffer = true;
        d.mean = 255.0;
        d.share = 1.0;
        return d;
    }
    d.diff = reference;
    long long sum = 0;
    long differing = 0;
    for (size_t i = 0; i < actual.pixels.size(); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int delta = std::abs(int(actual.pixels[i + c]) - int(reference.pixels[i + c]));
            sum += delta;
            most = std::max(most, delta);
        }
        uint8_t* out = &d.diff.pixels[i];
        if (most > threshold) {
            ++differing;
            out[0] = 255;
            out[1] = out[2] = 0;
        } else {
            const double grey = 0.3 * out[0] + 0.59 * out[1] + 0.11 * out[2];
            out[0] = out[1] = out[2] = uint8_t(160.0 + grey * 0.375);
        }
        out[3] = 255;
    }
    const double pixels = double(actual.width) * double(actual.height);
    d.mean = double(sum) / (pixels * 3.0);
    d.share = double(differing) / pixels;
    return d;
}

std::string CheckPicture(const std::string& name, const Rgba& actual,
                         const std::filesystem::path& reference,
                         const std::filesystem::path& failures) {
    const Rgba expected = LoadPng(reference);
    PictureDifference d;
    std::string why;
    if (expected.empty()) {
        why = "no reference at " + reference.string() +
              " (scripts/reference-pictures makes the references)";
    } else {
        d = ComparePictures(actual, expected);
        if (d.Passes()) {
            return "";
        }
        why = "differs from " + reference.string() + ": " + d.Describe();
    }
    std::error_code ec;
    std::filesystem::create_directories(failures, ec);
    std::string message = name + " " + why;
    const std::filesystem::path actualPath = failures / (name + "-actual.png");
    if (!actual.empty() &&
        frontend::WritePng(actualPath.string(), actual.width, actual.height, actual.pixels)) {
        message += "\n  actual " + actualPath.string();
    }
    const std::filesystem::path diffPath = failures / (name + "-diff.png");
    if (!d.diff.empty() &&
        frontend::WritePng(diffPath.string(), d.diff.width, d.diff.height, d.diff.pixels)) {
        message += "\n  difference " + diffPath.string();
    }
    return message +
           "\n  (if the change is meant, scripts/reference-pictures regenerates the references)";
}

}  // namespace cl::desktop
