#pragma once
// Style pictures: TGA images stored as entries of a style's resource library, loaded into bitmaps and
// recoloured with the style's main colours.

#include <cstdint>

#include "graphics/NColor.h"

class NBitmap;
class NRenderer;
class NResourceLibrary;
class NString;

// What loading pictures needs of a style: its resource library (not owned; null until one is loaded),
// its size factors, its four main colours and its renderer (may be null), which hears of every picture
// whose pixels an image operation changed.
struct NStyleImageSource {
    static constexpr int32_t MainColorCount = 4;

    NResourceLibrary* resources = nullptr;
    double resizeX = 1.0;
    double resizeY = 1.0;
    NColor mainColors[MainColorCount] = {};
    NRenderer* renderer = nullptr;

    // The library; throws "Style resources have not been loaded." (code 0) without one.
    NResourceLibrary& GetResources() const;
};

// NBaseStyle::LoadStyleImage, on the image source rather than on the style: loading needs only what the
// source holds (NBaseStyle::GetResources is the source's GetResources), so the image code and its tests
// need no style object.
// Loads the library entry named name (compared without regard to case, first in table order) into
// bitmap as a plain-memory image; a name the library lacks gives a 1 x 1 transparent black picture,
// which is no error. With scale, a picture is resized to (trunc(width * resizeX), trunc(height *
// resizeY)) when either factor is below 1 or either reaches 1.5; factors from 1 to below 1.5 keep the
// size, so small enlargements never blur pictures. A damaged picture throws the TGA reader's failure.
void LoadStyleImage(const NStyleImageSource& style, NBitmap& bitmap, const NString& name, bool scale);

// The colour a main colour tints with at amount 1 to 255: the main colour with its alpha replaced by
// ((alpha + 1) * amount) >> 8.
constexpr NColor StyleTintColor(NColor main, uint8_t amount) noexcept {
    main.alpha = uint8_t(((main.alpha + 1u) * amount) >> 8);
    return main;
}
