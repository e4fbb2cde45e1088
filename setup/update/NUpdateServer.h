#pragma once
// The update server's protocol, client side: the server address an installation state names, the one
// GET request both requests make (the index, "op=getindex", and one package, "op=getupdate&updatename="),
// the sorting of the index's offers into updates and optional packages, and the texts the update manager
// shows for sizes.
//
// Everything the server answers is outside data: a reply body longer than the caller's bound is refused,
// the index and every package must have the digests of the maker's signed list ("op=getdigests",
// NSignedDigestList) before they are read, and a package is checked again when it is opened as a library
// (NUpdateInstaller). Plain HTTP/1.0 only: nothing is encrypted, the signature vouches for the origin.

#include <cstdint>

#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "core/time/NDateTime.h"

class NProgressBar;
class NStream;
class NXMLItem;

struct NUpdateServerAddress {
    NString host;
    // The request path up to the query; ends with "?" or "&", so a query is appended directly.
    NString pathPrefix;
    // 80 on the real server; tests point it elsewhere.
    uint16_t port = 80;
};

// The most the index request reads (the index is a short XML document).
inline constexpr int64_t MaxUpdateIndexSize = 16 * 1024 * 1024;
// The most one package request reads: a package is held whole in memory by a 32-bit program.
inline constexpr int64_t MaxUpdatePackageSize = 512 * 1024 * 1024;

// The maker's web server: the default update server, named in the connection failure's message.
NString UpdateServerDefaultHost();

// The address the state root names: "updateaddress" (host, then the path from the first '/', to which
// a '/' unless it ends in one and then "?" are appended), else the maker's server with
// "/downloadupdate/?name=" + the required "id" + "&". Throws the missing attribute's failure.
NUpdateServerAddress DeriveUpdateServerAddress(const NXMLItem& stateRoot);

// One GET of address's prefix followed by query; the reply body, read until the server closes the
// connection, is written to target. progress (may be null) gets 0..100 at 0 first, then 0..content
// length at the bytes received after each block. Throws "Could not connect to the update server. ..."
// when the server cannot be reached, "Could not download a file from the update server." for a final
// status other than 2xx or a body longer than maxBytes, and the socket's failures (time-outs) as they are.
void DownloadFromUpdateServer(const NUpdateServerAddress& address, const NString& query, NStream& target,
                              NProgressBar* progress, int64_t maxBytes);

// The date-time of the state root's "time"; the earliest one (0001-01-01 00:00:00) when it is missing or
// cannot be read, so that every offered update counts as newer.
NDateTime ReadInstallationDateTime(const NXMLItem& stateRoot);

// Sorts the index root's "update" elements, in document order: a package (nonzero "package") not yet
// recorded among the state root's "package" elements (same "time" text, case ignored) goes to packages;
// an update later than installed goes to updates. Throws a missing or unreadable "time" (elements before
// it stay sorted).
void SortUpdateIndex(const NXMLItem& indexRoot, const NXMLItem& stateRoot, const NDateTime& installed,
                     NList<NXMLItem*>& updates, NList<NXMLItem*>& packages);

// "10239 B", "10 kB" (from 10240), "10 MB" (from 10 MiB), "10 GB" (from 10 GiB), by integer division.
NString FormatByteSize(int64_t bytes);
