// ZeSubmitForm: posts a note or a preset submission to the maker's server as an HTTPS form.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// Posts the form fields "email", "text", "subject", "hash" and, with an attachment name,
/// "attachementname" and "attachementhex" (hexadecimal attachment) or "attachement", to the
/// address (scheme dropped, port honoured) over HTTPS with the peer verified. The server answers
/// nothing on success; any answer text is raised as a ZeException with that text as its message,
/// "OK" included. Transport failures raise the HTTP client's ZeException. GUI or worker thread.
void ZeSubmitForm(const ZeString& address, const ZeString& subject, const ZeString& checkText, const ZeString& text,
                  const ZeString& email, const ZeString& attachmentName, const ZeString& attachment, bool hex);

/// The check hash of a form: MD5 of the 8-bit form of check text, subject and e-mail joined, as 32
/// upper-case hexadecimal digits. A unit below 256 gives its byte; any other unit is folded to its
/// base letter first and gives the low byte of that.
ZeString ZeSubmitFormCheckHash(const ZeString& checkText, const ZeString& subject, const ZeString& email);

/// The check text shared with the server for a year: the year and the check number in decimal.
/// The number is a setting (kDefaultSubmitCheckNumber unless changed) and is never logged or shown.
ZeString ZeMakeSubmitCheckText(int32_t year);

inline constexpr int64_t kDefaultSubmitCheckNumber = 48271;
/// Sets and reads the check number shared with the server.
void ZeSetSubmitCheckNumber(int64_t number) noexcept;
int64_t ZeGetSubmitCheckNumber() noexcept;
/// A PEM file of trusted authorities for the forms' server in place of the system's (empty: the
/// system's).
void ZeSetSubmitFormCertificateAuthorities(const ZeString& path);
