#pragma once

// How kelvane-pdfpage and the preview talk. The child never opens a file:
// it reads one request on its standard input, answers on its standard
// output and ends.
//
// In:   <page from 1>\n<width in device pixels>\n<word count>\n<word>\n...
//       <byte count>\n<bytes of the PDF>
// Out, on success:  KELVANE-PAGE 1 OK <page count> <mark count>\n
//                   then per mark  <left> <top> <width> <height>\n  (points on the page)
//                   then  <byte count>\n<PNG of the page, marks drawn>
// Out, on failure:  KELVANE-PAGE 1 ERR <French reason on one line>\n
namespace kelvane::pdfpage {

inline constexpr char kMagic[] = "KELVANE-PAGE 1";
inline constexpr char kOk[] = "OK";
inline constexpr char kErr[] = "ERR";

// Caps: a request beyond them is refused before poppler sees the file.
inline constexpr long long kMaxFileBytes = 64LL * 1024 * 1024;
inline constexpr int kMaxPages = 5000;
inline constexpr double kMaxPagePoints = 14400.0; // 200 inches a side
inline constexpr int kMaxImageSide = 6000;        // pixels
inline constexpr int kMaxWords = 32;
inline constexpr int kMaxWordBytes = 256;

// Limits of the child process, unless its options set others:
// --max-memory=<bytes> --max-seconds=<seconds>. Anything else on its
// command line, or a number not whole or out of its range, is answered
// with an ERR line and exit status 2 (ChildOptions.h).
inline constexpr long long kMaxMemoryBytes = 1024LL * 1024 * 1024;
inline constexpr unsigned kMaxSeconds = 20;
inline constexpr char kMaxMemoryOption[] = "--max-memory=";
inline constexpr char kMaxSecondsOption[] = "--max-seconds=";

} // namespace kelvane::pdfpage
