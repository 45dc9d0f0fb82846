// SPDX-License-Identifier: GPL-3.0-or-later
// Built with the flags every program of the tree gets, and never run: its
// one read into a buffer of known size, with a length known only at run
// time, is what _FORTIFY_SOURCE turns into a checked call (__fgets_chk), so
// hardening-check can tell the flag is in effect even where a program
// happens to have no such call.
#include <cstdio>

int main(int argc, char **)
{
    char line[32];
    if (std::fgets(line, argc * 16, stdin))
        std::fputs(line, stdout);
    return 0;
}
