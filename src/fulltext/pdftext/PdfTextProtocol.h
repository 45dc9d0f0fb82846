// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How kelvane-pdftext and PdfTextProcess talk. The child never opens a file:
// it reads each PDF from its standard input and answers on its standard
// output, one file after the other, so that it needs no access to the file
// system at all.
//
// In, for each file:   <byte count>\n<bytes of the PDF>
// Out, on success:     KELVANE-PDF 1 PAGES <n> <document pages>\n  then n times  <byte count>\n<UTF-8 text of the page>
//                      (n is the document's page count, cut to the page limit; the
//                      second count, which the parent also takes missing, tells a cut)
// Out, on failure:     KELVANE-PDF 1 ERR <code> <French detail on one line>\n
// The child then waits for the next file; end of input ends it.
namespace kelvane::pdftext {

inline constexpr char kMagic[] = "KELVANE-PDF 1";
inline constexpr char kPages[] = "PAGES";
inline constexpr char kErr[] = "ERR";

// Error codes
inline constexpr char kDamaged[] = "damaged";
inline constexpr char kLocked[] = "locked";
inline constexpr char kTooBig[] = "too-big";
inline constexpr char kInternal[] = "internal"; // the extractor could not start its work

// Options: --max-memory=<bytes> --max-seconds=<seconds per file>
//          --max-pages=<pages> --max-page-bytes=<bytes of text per page>
//          --max-file-bytes=<bytes of one PDF>
// Anything else, or a number not whole or out of its range, is answered
// with an ERR internal line and exit status 2 (ChildOptions.h).
inline constexpr char kMaxMemoryOption[] = "--max-memory=";
inline constexpr char kMaxSecondsOption[] = "--max-seconds=";
inline constexpr char kMaxPagesOption[] = "--max-pages=";
inline constexpr char kMaxPageBytesOption[] = "--max-page-bytes=";
inline constexpr char kMaxFileBytesOption[] = "--max-file-bytes=";

} // namespace kelvane::pdftext
