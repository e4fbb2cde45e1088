#pragma once
// Messages to the maker's web forms: a short note, optionally with an
// attachment, posted over HTTP with a digest that lets the form script see
// that the message comes from the maker's programs.
//
// The digest is no signature: the check code travels inside the programs,
// and the form goes out in plain HTTP (no TLS here), so the sender's e-mail
// address and the note can be read on the way.

#include <cstdint>

#include "core/text/NString.h"

// Where the maker's form scripts live and how messages are checked. The
// defaults are the product's own values; a product or a test may change them
// before the first message (not while one is being sent).
struct NWebFormSettings {
    // Host of the maker's web server, which runs the form scripts.
    NString scriptHost{"www.orvendel.com"};
    // Address of the note script that takes contact notes and submissions.
    NString noteFormAddress{"www.orvendel.com/submitnoteprog.php"};
    // Address of the exchange script of the online preset exchange.
    NString presetExchangeAddress{"http://www.orvendel.com/nonlinepresetexchange.php"};
    // The check code is the current year (UTC) times this number.
    int32_t checkCodeMultiplier = 7919;
};

// The process-wide settings.
NWebFormSettings& WebFormSettings();

// The decimal check code of web-form messages: year times multiplier.
NString MakeFormCheckCode(int32_t year, int32_t multiplier);
// The same for the current year (UTC) and the settings' multiplier.
NString MakeFormCheckCode();

// Posts the form fields "email", "text", "subject", "hash" and, when
// attachmentName is not empty, "attachementname" with "attachementhex"
// (attachmentIsHex) or "attachement" to the address (SplitURL form), one
// redirect allowed. "hash" is the upper-case MD5 of
// checkText, subject and email joined, in their 8-bit form
// (NString::ToAscii: accented letters as their base letters); the fields go
// out percent-encoded UTF-8 as typed.
//
// Returns normally only when the server answered with a 2xx status and an
// empty body. Otherwise throws NException (code 0) with the server's text
// (its first 64 KB, control characters other than tab and line feed
// removed), or, without text, "The server did not accept the message (HTTP
// status {0})."; connection and reply failures pass on with their own codes
// (512, 513).
void SendWebFormMessage(const NString& address, const NString& subject, const NString& checkText,
                        const NString& message, const NString& email, const NString& attachmentName,
                        const NString& attachmentData, bool attachmentIsHex);
