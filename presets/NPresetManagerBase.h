#pragma once
// NPresetManagerBase: what every preset manager shares, whatever type it stores: its preset kind,
// where the kind's preset document lives, how that document is read and written, and the order in
// which presets are counted.
//
// Preset document: one UTF-8 XML file per kind, Kind + "presets.xml" in the preset folder. Below
// the root (whose name is not checked) and below every "Directory" element (attribute "Name"), the
// elements "Directory" (a folder) and "preset" count, names compared without regard to ASCII case;
// anything else is kept and ignored. A "preset" is plain (attribute "name" plus what its type
// writes) or compressed ("name", "compressed" and, as text, the hexadecimal digits of the zlib form
// of the whole plain element); presets are compressed only when a document is written.
//
// Documents from disk are outside input: every walk here is iterative, so a document nesting
// folders arbitrarily deep is read, counted and written without exhausting the stack, and no name
// from a document ever becomes part of a path.

#include <atomic>
#include <cstdint>

#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "core/threads/NEvent.h"

class NControl;
class NXMLItem;

class NPresetManagerBase : public NEventTarget {
public:
    NPresetManagerBase() = default;
    ~NPresetManagerBase() override;
    NPresetManagerBase(const NPresetManagerBase&) = delete;
    NPresetManagerBase& operator=(const NPresetManagerBase&) = delete;

    // The preset kind: stem of the preset file's name and of a new document's root name. Set by
    // the owner; it may not hold '/', '\\', ':' or a control character (GetPresetFilePath).
    NString Kind;

    // ---- Files ---------------------------------------------------------------------------------

    // The folder that holds the preset documents of every kind (process-wide). Until it is set,
    // the user's application data folder of the library (system path kind 1).
    static void SetPresetFolder(const NString& folder);
    static NString GetPresetFolder();
    // The preset file's name (GetPresetFileName) with its folder: the preset folder combined with Kind +
    // "presets.xml". A Kind that would name another folder
    // throws NException "Invalid preset kind ({0})." (code 2).
    // Also known as NFile::GetUserAppDataPath (for a preset manager).
    NString GetPresetFilePath() const;
    // The same for the manager of kind (the same check of the kind).
    static NString PresetFilePathOf(const NString& kind);
    // The root name of a document made from nothing: Kind + "presets".
    NString NewDocumentName() const;

    // Reads the document at path into document: false, with document untouched, when no file of
    // that name exists; true when it was read (the document then carries the file root's name).
    // Open and XML failures throw NException; the document then holds what was read so far.
    // A preset document cache of the calling thread that holds path answers instead of the disk
    // (presets/NPresetDocumentCache.h).
    static bool ReadPresetDocument(const NString& path, NXMLItem& document);
    // For tests: called with the path each time a preset document is read from the disk (by
    // ReadPresetDocument or a cache's preload), before the file is looked for. None by default.
    using ReadObserver = void (*)(const NString& path);
    static std::atomic<ReadObserver> readObserver;
    // Compresses the document's named presets (CompressPresets), then writes it UTF-8, indented or (compact)
    // without indentation, through a new file moved over path, so the file holds the old or the whole new
    // document. When that file cannot be made or moved over path: NException 257 "File \"{0}\" could not be
    // created. Make sure there is no write-protected file already existing." with path, the file left as it
    // was. The preset windows write indented; the manager's own replace writes compact, and its add compact
    // for the plug-in's stored objects (NPresetFileCompact), indented for the class library's own.
    static void WritePresetDocument(NXMLItem& document, const NString& path, bool compact = false);

    // ---- Documents -------------------------------------------------------------------------------

    static bool IsPreset(const NXMLItem& item);
    static bool IsDirectory(const NXMLItem& item);
    // Appends the collected preset list of element: its own "preset" sub-items in document order,
    // then, for each "Directory" sub-item in order, that folder's collected list.
    static void CollectPresets(NXMLItem& element, NList<NXMLItem*>& list);
    // The position of preset in root's collected list, -1 when it is not there.
    static int32_t FindPresetIndex(NXMLItem& root, const NXMLItem* preset);
    // Turns every plain named preset into the compressed form, in document order, up to the first
    // preset without "name" (that one and the plain ones after it stay plain). Returns how many it
    // compressed (0 when it stopped at an unnamed preset). An element without a parent is a
    // document's root, a folder: only the elements below it are converted.
    static int32_t CompressPresets(NXMLItem& root);
    // output becomes the settings one preset holds: for a compressed preset the element packed in
    // its text (zlib, or plain XML as fallback), else a deep copy of the preset. Decoding and XML
    // failures throw NException.
    // Also known as NPresetManagerBase::UnpackPreset.
    static void LoadPresetContent(const NXMLItem& preset, NXMLItem& output);
    // The text shown for a preset: its "name", "Unnamed preset" when that is empty; false (and
    // name untouched) when the attribute is missing. Text, not a shown content: this library's own
    // callers (the applied-name check of replacing, the headless randomizer and file operations) run
    // without the GUI library that contents belong to; the content form is NPresetNameRowContent.
    static bool GetPresetName(const NXMLItem& preset, NString& name);
    // How many presets the randomizer mixes into its base from a pool of n (n >= 2): multi mode
    // n / 2 limited to 1..8; single mode n to the power 0.3333 (not one third) truncated, limited to
    // 1..5. Always below n.
    static int32_t RandomMixCount(int32_t n, bool multi);
    // The first direct "Directory" sub-item of root whose "Name" equals name (ASCII case ignored).
    static NXMLItem* FindTopFolder(NXMLItem& root, const NString& name);

    // ---- Name prompt ---------------------------------------------------------------------------

    // The dialog that asks the name of a new preset over parent (may be null), proposing "Preset " and
    // index + 1, and sets preset's "name" to the answer: true; Cancel: false, preset untouched. The
    // preset GUI installs its own at start-up (InstallPresetNamePrompt); none until then.
    using NamePrompt = bool (*)(NXMLItem& preset, int32_t index, NControl* parent);
    static NamePrompt namePrompt;
    // quiet: true at once, nothing asked or changed. Otherwise the installed prompt's answer; without
    // one, false as if the prompt had been cancelled. Exceptions of the dialog reach the caller.
    static bool AskNewPresetName(NXMLItem& preset, int32_t index, NControl* parent, bool quiet);

    // One online preset exchange of this manager's preset file with the exchange script at address,
    // its progress shown over parent (presets/NPresetExchange.h). Returns the presets added.
    int32_t ExchangeOnline(const NString& address, NControl* parent);

private:
    friend class NPresetDocumentCache;
    // ReadPresetDocument from the disk; opened is set once the file is open (from then on the document
    // holds what the file gave, also when the parse throws).
    static bool ReadPresetFile(const NString& path, NXMLItem& document, bool& opened);
};
