// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How kelvane-pdfpage and the preview talk. The child opens no file: the
// parent opens and checks the PDF and hands over its descriptor (--fd=N),
// which the child reads from its start; one request comes on its standard
// input, the answer goes on its standard output and the child ends.
//
// In:   <page from 1, or 0 for the page of the first mark>\n<width in device pixels>\n
//       <marks of: 0 the page drawn, 1 every page>\n<word count>\n<word>\n...
// Out, on success:  KELVANE-PAGE 2 OK <page count> <page drawn> <page width> <page height> <mark count>\n
//                   then per mark  <page> <left> <top> <width> <height>\n  (points on the page),
//                   by page, then top to bottom, then left to right
//                   then  <byte count>\n<PNG of the page drawn, its marks drawn>
// Out, on failure:  KELVANE-PAGE 2 ERR <French reason on one line>\n
namespace kelvane::pdfpage {

inline constexpr char kMagic[] = "KELVANE-PAGE 2";
inline constexpr char kOk[] = "OK";
inline constexpr char kErr[] = "ERR";

// Caps: a request beyond them is refused before poppler sees the file.
inline constexpr long long kMaxFileBytes = 64LL * 1024 * 1024;
inline constexpr int kMaxPages = 5000;
inline constexpr double kMaxPagePoints = 14400.0; // 200 inches a side
inline constexpr int kMaxImageSide = 6000;        // pixels
inline constexpr int kMaxWords = 32;
inline constexpr int kMaxWordBytes = 256;
inline constexpr int kMaxMarks = 20000; // over the whole file; the search stops there
// The search of every page stops after this long, the marks found kept: a
// long file still shows its page well within the parent's deadline.
inline constexpr int kMaxSearchMs = 8000;

// Limits of the child process, unless its options set others:
// --max-memory=<bytes> --max-seconds=<seconds>. --fd=<descriptor> is
// required. Anything else on its
// command line, or a number not whole or out of its range, is answered
// with an ERR line and exit status 2 (ChildOptions.h).
inline constexpr long long kMaxMemoryBytes = 1024LL * 1024 * 1024;
inline constexpr unsigned kMaxSeconds = 20;
inline constexpr char kMaxMemoryOption[] = "--max-memory=";
inline constexpr char kMaxSecondsOption[] = "--max-seconds=";
inline constexpr char kFdOption[] = "--fd=";

} // namespace kelvane::pdfpage
