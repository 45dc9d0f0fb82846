// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/child/ChildOptions.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace kelvane::platform {

namespace {

// An argument as it may appear in an answer of one line: cut short, its
// control characters replaced.
std::string quoted(std::string_view text)
{
    constexpr std::size_t kShown = 64;
    std::string out = "« ";
    for (char c : text.substr(0, kShown))
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    if (text.size() > kShown)
        out += "…";
    return out + " »";
}

// The option's name as the user reads it, without its '='.
std::string shownName(const std::string &name)
{
    return quoted(std::string_view(name).substr(0, name.size() - 1));
}

} // namespace

void ChildOptions::addOption(const char *name, std::int64_t min, std::int64_t max,
                             std::function<void(std::int64_t)> set)
{
    Option option;
    option.name = name;
    option.integer = true;
    option.min = min;
    option.max = max;
    option.setInteger = std::move(set);
    m_options.push_back(std::move(option));
}

void ChildOptions::addText(const char *name, std::string *value)
{
    Option option;
    option.name = name;
    option.text = value;
    m_options.push_back(std::move(option));
}

void ChildOptions::addFree(std::string *value)
{
    m_free = value;
}

bool ChildOptions::parse(int argc, const char *const *argv, std::string *error)
{
    bool freeSeen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.empty()) {
            *error = "argument vide";
            return false;
        }
        if (argument.front() == '-') {
            if (!parseOption(argument, error))
                return false;
            continue;
        }
        if (!m_free || freeSeen) {
            *error = "argument inattendu : " + quoted(argument);
            return false;
        }
        *m_free = argument;
        freeSeen = true;
    }
    return true;
}

bool ChildOptions::parseOption(const std::string &argument, std::string *error)
{
    const std::size_t equals = argument.find('=');
    // "--name" alone names the option too, without its value.
    const std::string name = equals == std::string::npos ? argument + '=' : argument.substr(0, equals + 1);
    Option *option = nullptr;
    for (Option &candidate : m_options) {
        if (candidate.name == name)
            option = &candidate;
    }
    if (!option) {
        *error = "option inconnue : " + quoted(argument);
        return false;
    }
    const std::string_view value = equals == std::string::npos ? std::string_view()
                                                               : std::string_view(argument).substr(equals + 1);
    if (value.empty()) {
        *error = "option " + shownName(option->name) + " sans valeur";
        return false;
    }
    if (option->seen) {
        *error = "option " + shownName(option->name) + " donnée deux fois";
        return false;
    }
    option->seen = true;
    if (!option->integer) {
        *option->text = std::string(value);
        return true;
    }
    // from_chars takes no sign but '-', no blank and no base prefix: the
    // whole value must be the decimal number.
    std::int64_t number = 0;
    const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), number);
    const std::string what = "option " + shownName(option->name) + " : " + quoted(value);
    if (status == std::errc::invalid_argument || end != value.data() + value.size())
        *error = what + " n'est pas un nombre entier";
    else if (status != std::errc() || number < option->min || number > option->max)
        *error = what + " hors des limites (" + std::to_string(option->min) + " à " + std::to_string(option->max) + ")";
    else {
        option->setInteger(number);
        return true;
    }
    return false;
}

} // namespace kelvane::platform
