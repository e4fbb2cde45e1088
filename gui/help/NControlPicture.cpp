#include "gui/help/NControlPicture.h"

#include <algorithm>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/format/NFormatter.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "graphics/raster/blits/NBitBltKernels.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/control/NControl.h"
#include "gui/style/NDrawerUsingStyle.h"
#include "gui/style/NStyle.h"
#include "streams/NMemoryStream.h"
#include "streams/NStdFileStream.h"

namespace {

bool IsSeparator(char16_t c) noexcept { return c == u'/' || c == u'\\'; }

bool IsForbidden(char16_t c) noexcept {
    if (c < 32) return true;
    switch (c) {
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|': return true;
    default: return false;
    }
}

// Windows opens its devices under these stems, whatever the extension.
bool IsDeviceName(const NString& stem) {
    static const char* const names[] = {"con", "prn", "aux", "nul"};
    for (const char* name : names)
        if (stem.CompareNoCase(NString(name)) == 0) return true;
    if (stem.Length() != 4 || stem[3] < u'0' || stem[3] > u'9') return false;
    const NString prefix = stem.Mid(0, 3);
    return prefix.CompareNoCase(NString("com")) == 0 || prefix.CompareNoCase(NString("lpt")) == 0;
}

bool IsTaken(const NString& folder, const NString& stem) {
    return IsDeviceName(stem) || NFile::Exists(CombinePaths(folder, stem + NString(".png")));
}

// The picture as PNG bytes in memory first, so that a picture that cannot be encoded leaves no file; the
// file is made new, so that a file that appeared since its name was chosen is not replaced either.
void WritePicture(const NBitmap& picture, const NString& folder, const NString& fileName) {
    NMemoryStream encoded;
    picture.SavePNG(encoded);
    const NString path = CombinePaths(folder, fileName);
    NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenNew);
    try {
        encoded.Seek(0, 0);
        file.Write(encoded.GetCurrentData(), static_cast<int32_t>(encoded.GetSize()));
        file.Flush();
        file.Close();
    } catch (const NException&) {
        file.Close();
        try {
            NFile::Delete(path);
        } catch (const NException&) {
        }
        throw;
    }
}

// The face drawn into bitmap at its natural size over an opaque background.
void DrawOver(NBitmap& bitmap, const NContentData& face, NStyle* style, NControl* control, int32_t width,
              int32_t height, NColor background) {
    bitmap.Resize({width, height}, false);
    if (NColor* pixels = bitmap.Pixels()) std::fill(pixels, pixels + ptrdiff_t(width) * height, background);
    NDrawerUsingStyle<NDrawerToNBitmap> drawer(&bitmap, style, control, NVisualState::Enabled, 0, false);
    auto hold = control->LockShared();
    face.Draw(drawer, NRect{0, 0, width - 1, height - 1});
}

// A pixel drawn over black and over white: its opacity is 255 less how far the white shows through, its
// colour what the black background then leaves.
NColor Unmatted(NColor onBlack, NColor onWhite) {
    const int32_t through = std::max({int32_t(onWhite.red) - onBlack.red, int32_t(onWhite.green) - onBlack.green,
                                      int32_t(onWhite.blue) - onBlack.blue, int32_t(0)});
    const int32_t alpha = 255 - std::min(through, int32_t(255));
    if (alpha == 0) return NColor::FromRGBA(0, 0, 0, 0);
    auto channel = [alpha](uint8_t c) { return uint8_t(std::min(255, (int32_t(c) * 255 + alpha / 2) / alpha)); };
    return NColor::FromRGBA(channel(onBlack.red), channel(onBlack.green), channel(onBlack.blue), uint8_t(alpha));
}

}  // namespace

NString MakePictureFileStem(const NString& text, int32_t maxLength) {
    NString stem;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        if (IsSeparator(c)) continue;
        stem += IsForbidden(c) ? u'_' : c;
    }
    maxLength = std::max(maxLength, int32_t(0));
    if (stem.Length() > maxLength) {
        // A high surrogate left alone at the cut would not convert to a file name.
        if (maxLength > 0 && stem[maxLength - 1] >= 0xD800 && stem[maxLength - 1] <= 0xDBFF) --maxLength;
        stem = stem.Mid(0, maxLength);
    }
    return stem;
}

NString ChoosePictureFileName(const NString& folder, const NString& stem) {
    if (!IsTaken(folder, stem)) return stem + NString(".png");
    for (int32_t j = 0; j <= ControlPictureLastNumber; ++j) {
        const NString numbered = stem + NString::FormatInteger(j, 10);
        if (!IsTaken(folder, numbered)) return numbered + NString(".png");
    }
    // Replacing the last numbered picture would make a page that already shows it show another control.
    throw NException(NString(), NFormatter(TranslateText(NString("No free name for picture \"{0}\"."), NString()))
                                    .AddString(stem + NString(".png"))
                                    .GetResult());
}

void ExportControlPicture(NControl* control, NString& name, const NBitmap& source, const NString& folder) {
    if (source.IsEmpty()) return;
    int32_t width;
    int32_t height;
    int32_t left;
    int32_t top;
    NString idPath;
    {
        auto hold = control->LockShared();
        width = control->ShownWidth();
        height = control->ShownHeight();
        if (control->GetFlag(NControlFlag::UseStyleDefaultSize)) {
            if (NStyle* style = control->GetStyle()) {
                int32_t defaultWidth = 0;
                int32_t defaultHeight = 0;
                style->GetDefaultSize(control, defaultWidth, defaultHeight);
                if (defaultWidth != 0) width = defaultWidth;
                if (defaultHeight != 0) height = defaultHeight;
            }
        }
        left = control->windowX;
        top = control->windowY;
        idPath = control->GetIdPath(56);
    }

    // Kept in the bitmap's own memory: nothing draws into it through the system, and the PNG writer
    // reads only that memory.
    NBitmap picture;
    picture.Resize({width, height}, false);
    if (NColor* pixels = picture.Pixels())
        std::fill(pixels, pixels + ptrdiff_t(picture.Width()) * picture.Height(), NColor::FromRGBA(0, 0, 0, 0));
    // Copy at full opacity: the source pixels arrive unchanged, alpha included.
    if (!picture.IsEmpty())
        BitBltKernel<NColorOp::Copy>(picture, NRect{0, 0, width - 1, height - 1}, source, left, top,
                                     NColor{0, 0, 0, 255});

    const NString stem = MakePictureFileStem(idPath, ControlPictureNameLimit - folder.Length());
    const NString fileName = ChoosePictureFileName(folder, stem);
    WritePicture(picture, folder, fileName);
    name = fileName;
}

NString MakeItemPictureStem(NControl* control, const NString& itemName, const NString& folder) {
    // Cut as a control's stem is: a long item name would make a path longer than the system creates, and
    // the item's picture would fail to be written at all.
    return MakePictureFileStem(control->GetIdPath(56) + NString("_") + itemName,
                               ControlPictureNameLimit - folder.Length());
}

void SaveControlPicture(NControl* control, NString& name, NCaptionButton* item, const NBitmap& source,
                        const NString& folder) {
    NStyle* style = control->GetStyle();
    NControl* shown = nullptr;
    NSharedContent face;
    NString itemName;
    {
        auto hold = control->LockShared();
        if (style != nullptr) shown = style->GetItemControl(control, item, source);
        face = item->face;
        itemName = item->id;
    }
    if (shown != nullptr) {
        ExportControlPicture(shown, name, source, folder);
        return;
    }

    // No control shows the item: its face alone, drawn with the control's style in its enabled state at the
    // face's natural size. Blending keeps a target's alpha, so a face drawn on a transparent picture would
    // stay invisible: it is drawn over black and over white, and each pixel's opacity is what hid the
    // background. Without a face or a style the picture stays empty, which the PNG writer refuses.
    NBitmap picture;
    if (face && style != nullptr) {
        int32_t width = 0;
        int32_t height = 0;
        {
            NDrawerUsingStyle<NDrawerToNBitmap> measuring(nullptr, style, control, NVisualState::Enabled, 0, false);
            auto hold = control->LockShared();
            face->ComputeSize(measuring, width, height);
        }
        if (width > 0 && height > 0) {
            NBitmap onBlack;
            NBitmap onWhite;
            DrawOver(onBlack, *face, style, control, width, height, NColor::FromRGBA(0, 0, 0));
            DrawOver(onWhite, *face, style, control, width, height, NColor::FromRGBA(255, 255, 255));
            picture.Resize({width, height}, false);
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    picture.PixelAt(x, y) = Unmatted(onBlack.PixelAt(x, y), onWhite.PixelAt(x, y));
        }
    }
    const NString fileName = ChoosePictureFileName(folder, MakeItemPictureStem(control, itemName, folder));
    WritePicture(picture, folder, fileName);
    name = fileName;
}
