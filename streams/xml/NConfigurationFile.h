#pragma once
// NConfigurationFile: loading and writing the small XML settings documents of a product (the global and the
// plug-in configuration). The one place where such a file is read and written, so that every writer keeps
// the same guards:
// - a file that exists but cannot be read or parsed is never written over (the write fails with
//   "Configuration file \"{0}\" could not be read; it was left unchanged." and the file keeps its content
//   for the user);
// - a document is written to a new file in the same folder, put on the disk and renamed over the old one
//   in one step, so a crash or a reader at any moment finds the old document or the whole new one;
// - one process-wide lock covers every load, every write and every load-change-write, so threads of one
//   process never lose one another's changes. Two processes changing keys at the same moment never tear
//   the file either; the last complete write wins.
//
// Every document has the root "Configuration" and is written in UTF-8 with tab indentation. Calls touch
// the disk and take a lock: never on the audio thread.

#include <functional>

#include "core/text/NString.h"

class NXMLItem;

class NConfigurationFile {
public:
    // The file names: the product's own document (in its data folder) and the one the maker's plug-ins
    // share (in the maker's folder).
    static constexpr const char* GlobalName = "GlobalConfiguration.xml";
    static constexpr const char* PluginName = "NPluginConfiguration.xml";

    enum class LoadResult {
        Loaded,   // the file was read whole
        Missing,  // no file, or a file without any markup: the root alone
        Damaged,  // the file could not be parsed, or opened for half a second: what was read before stays
    };
    // Loads the file into the caller's item. The item is always named "Configuration" afterwards; a
    // damaged file leaves what the parser had built before the failure, so getters read the keys before
    // the damage. Only NException is absorbed into the result; other failures pass.
    static LoadResult Load(const NString& path, NXMLItem& document);
    // Names the item "Configuration" and writes it over the file as described above. Throws, leaving the
    // file as it was: the file cannot be read or parsed, or the writing fails (folder missing, disk full...).
    static void Save(const NString& path, NXMLItem& document);
    // Loads the file, lets change edit the document and writes it back, under the lock throughout; throws
    // as Save, before change runs when the file cannot be read.
    static void Change(const NString& path, const std::function<void(NXMLItem&)>& change);
};
