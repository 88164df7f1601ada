#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// The parsed `tidehop` command line: a command word (empty: play in a window), its positional
/// arguments, and `--name value` / `--flag` options.
struct CommandLine {
    std::string command;
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  ///< flags map to ""

    bool Has(const std::string& name) const { return options.count(name) > 0; }
    std::optional<std::string> Get(const std::string& name) const;

    /// Parses argv (without the program name). Options that take a value are listed in `valued`; a
    /// missing value or an unknown option is an error text in `error`.
    static CommandLine Parse(const std::vector<std::string>& args, std::string& error);
};

/// `path` made absolute against the working directory; false with the reason in `error` when it cannot
/// be (a working directory that was deleted, a name too long for the system).
bool AbsolutePath(const std::string& path, std::string& out, std::string& error);

/// Reads a whole decimal number within [min, max]; false for anything else.
bool ParseInt(const std::string& text, long long min, long long max, long long& out);

}  // namespace app
