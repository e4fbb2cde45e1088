#pragma once
// The online preset exchange: one exchange for one preset manager fetches the presets the maker's
// exchange script offers, adds the new ones to the manager's preset file, and uploads the user's own
// presets that were never offered before. Two form posts to the script: "cmd" = "receive" answers
// the offered presets as hexadecimal text of a (compressed) preset document; "cmd" = "send" carries
// the own presets the same way and is answered "OK".
//
// The preset file remembers the exchange: the root's "LastOnlineExchange" (when the latest exchange
// started) and "ExchangeIndex" (the lowest server index still to be fetched), and each preset's
// "ExchangeIndex" (the index of the exchange that brought it, or "0" on an own preset once offered).
//
// Everything runs on the caller's thread and blocks while the server answers; what the user sees
// meanwhile is an NPresetExchangeProgress, which the GUI installs (none: nothing shown).

#include <cstdint>
#include <memory>

#include "core/containers/NList.h"
#include "core/text/NString.h"

class NControl;
class NStream;
class NXMLItem;
struct NAttribute;

// The progress an exchange reports: a message and five steps.
class NPresetExchangeProgress {
public:
    virtual ~NPresetExchangeProgress() = default;
    virtual void SetMessage(const NString& message) = 0;
    virtual void Advance() = 0;
};

// One form post to the exchange script.
class NPresetExchangeConnection {
public:
    virtual ~NPresetExchangeConnection() = default;
    // Connects and prepares the post of the fields; NException when the server cannot be reached.
    virtual void OpenPost(const NString& host, const NString& path, const NList<NAttribute>& fields, uint16_t port) = 0;
    // Sends the request, following at most redirects redirects; NException on a failed reply.
    virtual void SendRequest(int32_t redirects) = 0;
    // The reply's body.
    virtual NStream& Reply() = 0;
};

struct NPresetExchange {
    // Makes the progress display of an exchange over parent (null: none shown). Installed by the GUI.
    static std::unique_ptr<NPresetExchangeProgress> (*makeProgress)(NControl* parent);
    // Makes a connection; an HTTP/1.0 stream unless a test installs another.
    static std::unique_ptr<NPresetExchangeConnection> (*makeConnection)();

    // Runs one exchange for the preset manager of the given identifier (its "id" field) and preset
    // file, with the exchange script at address (host, optional port, path; port 80 by default), the
    // progress shown over parent. Returns the number of presets added to the file. Throws NException
    // "Could not access the preset exchange server." when the offer cannot be read (the new
    // "LastOnlineExchange" is saved all the same, so the next automatic attempt waits its interval)
    // or the upload fails (the file is left as it was); other NExceptions (the file cannot be read, a
    // preset or folder without its name, the upload connection) end the exchange without writing.
    static int32_t ExchangeOnline(const NString& identifier, const NString& presetFile, const NString& address,
                                  NControl* parent);

    // MergePresets (streams/xml/NPresetMerge.h): adds the received folder's presets whose names the
    // local folder does not hold (ASCII case ignored) after the local folder's items, each stamped
    // with index; merges a received sub-folder into the local one of its name, or adds it whole with
    // every preset in it stamped. Returns the number of presets added. A preset or folder without
    // its name throws NException.
    static int32_t MergeReceivedPresets(NXMLItem& local, const NXMLItem& received, int32_t index);

    // SetExchangeIndexOfPresets (streams/xml/NPresetMerge.h): sets "ExchangeIndex" to indexText on
    // every preset of the folder and its sub-folders that has none, or on every one when overwrite is
    // on. Returns the number of presets set.
    static int32_t SetExchangeIndexOfPresets(NXMLItem& folder, bool overwrite, const NString& indexText);
};
