#pragma once
// NClipboard: byte blocks on the clipboard under numbered formats. On
// Windows this is the system clipboard; on other systems an in-process
// clipboard shared by the threads of this process (nothing leaves it).
//
// Failures throw NException (empty context, code 0) with one of the texts
// "System memory error occured. ", "Error opening system clipboard. ",
// "Error accessing clipboard. ", "No data present in clipboard. ", followed
// on Windows by the system's wording of the last error. The in-process
// clipboard makes no system call, so the thread's last error would describe
// some earlier, unrelated failure: its texts stand alone.

#include <cstddef>
#include <cstdint>

#include "core/containers/NDataBlock.h"
#include "core/text/NString.h"

class NClipboard {
public:
    NClipboard() = delete;

    // Puts a copy of the block's bytes on the clipboard under format, leaving
    // the data of other formats in place. A block of 0 bytes (or none) puts
    // nothing there. The block is released when done, also when it fails.
    static void SetData(uint32_t format, NDataBlockHolder block);

    // Replaces the contents of block by the clipboard data of format: the
    // block is made private first when it is shared (the holder then holds a
    // new block and the shared one loses the caller's reference). No data of that
    // format throws "No data present in clipboard. ".
    static void GetData(uint32_t format, NDataBlockHolder& block);

    // Empties the clipboard: no format holds data afterwards. Failing to open the clipboard throws
    // "Error opening system clipboard. ", failing to empty it "Error accessing clipboard. ".
    static void Clear();

    // The system's text formats: 8-bit text and UTF-16 text.
    static constexpr uint32_t TextFormat = 1;
    static constexpr uint32_t UnicodeTextFormat = 13;

    // The clipboard's text: the UTF-16 text, else the 8-bit text (bytes as the code points 0 to 255),
    // each up to its first zero and never past the data's size (another program's data need not end
    // in a zero). Without either, the 8-bit read's failure is thrown ("No data present in
    // clipboard. " and the system's wording).
    static NString GetText();

private:
    // The common end of GetData: makes block hold a private block (a new one when
    // it is null or shared) holding a copy of the size bytes.
    static void StoreInBlock(NDataBlockHolder& block, const void* bytes, size_t size);
};

// Registers a clipboard format by name (the same number for names that
// differ only in case) and returns its number; 0 on failure.
uint32_t RegisterClipboardFormatName(const NString& name);
