// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace kelvane::platform {

// The command line of a helper process: named options "--name=value", each
// given at most once, and, where the helper takes one, a single free
// argument (a file's path). The parent writes these command lines, but a
// helper must never run on a limit or a descriptor it misread: a number is
// taken only whole and within its range, and anything not declared is
// refused, so that the helper answers its protocol's error instead.
class ChildOptions {
public:
    // name is written as on the command line, with its '=' ("--max-seconds=").
    // *value keeps what it holds when the option is not given.
    template <typename Int> void addInteger(const char *name, Int *value, Int min, Int max)
    {
        static_assert(std::is_integral_v<Int> && sizeof(Int) <= sizeof(std::int64_t));
        static_assert(std::uint64_t(std::numeric_limits<Int>::max())
                      <= std::uint64_t(std::numeric_limits<std::int64_t>::max()));
        addOption(name, std::int64_t(min), std::int64_t(max), [value](std::int64_t v) { *value = Int(v); });
    }
    // A non-empty text.
    void addText(const char *name, std::string *value);
    // The one argument that is not an option; without this, none is taken.
    void addFree(std::string *value);

    // Reads argv[1] to argv[argc - 1] and sets the values; on the first
    // fault, false with the reason in French in *error (one line, the
    // arguments quoted in part).
    bool parse(int argc, const char *const *argv, std::string *error);

private:
    struct Option {
        std::string name; // with its '='
        bool integer = false;
        std::int64_t min = 0, max = 0;
        std::function<void(std::int64_t)> setInteger;
        std::string *text = nullptr;
        bool seen = false;
    };

    void addOption(const char *name, std::int64_t min, std::int64_t max, std::function<void(std::int64_t)> set);
    bool parseOption(const std::string &argument, std::string *error);

    std::vector<Option> m_options;
    std::string *m_free = nullptr;
};

} // namespace kelvane::platform
