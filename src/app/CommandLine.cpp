/*
 * Splits the program's arguments into a command word, positional arguments and options, and offers
 * checked conversions for the values. Parse only sorts the text; ranges and meanings are left to
 * each command, which fetches a value with Get and converts it with helpers such as ParseInt.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

namespace app {
namespace {
// An option must be in one of these two sets or Parse rejects it; being in this one makes it
// consume a value.
const std::set<std::string> kValued = {"--data-dir",     "--size",  "--seed",        "--frames",
                                       "--scene",        "--route", "--max-seconds", "--levels",
                                       "--out",          "--level", "--assets",      "--pin-tap-frames",
                                       "--idle-seconds", "--jobs",  "--labels-out",  "--route-seconds"};
const std::set<std::string> kFlags = {"--help", "--json", "--fullscreen", "--dev", "-h"};
}  // namespace

std::optional<std::string> CommandLine::Get(const std::string& name) const {
    auto it = options.find(name);
    if (it == options.end()) {
        return std::nullopt;
    }
    return it->second;
}

CommandLine CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is no option and is kept as an ordinary argument.
        if (a.rfind("-", 0) == 0 && a.size() > 1) {
            std::string name = a;
            std::optional<std::string> inlineValue;
            // Splits at the first equals sign, so "--out=a=b" gives the value "a=b".
            if (const size_t eq = a.find('='); eq != std::string::npos) {
                name = a.substr(0, eq);
                inlineValue = a.substr(eq + 1);
            }
            if (kFlags.count(name)) {
                cl.options[name == "-h" ? "--help" : name] = "";
            } else if (kValued.count(name)) {
                if (inlineValue) {
                    cl.options[name] = *inlineValue;
                } else if (i + 1 < args.size()) {
                    // The next argument is taken whatever it looks like, so "--seed -5" stores
                    // "-5". A repeated option keeps its last value.
                    cl.options[name] = args[++i];
                } else {
                    error = "option " + name + " needs a value";
                    return cl;
                }
            } else {
                error = "unknown option " + name;
                return cl;
            }
        } else if (cl.command.empty() && cl.positional.empty()) {
            cl.command = a;
        } else {
            cl.positional.push_back(a);
        }
    }
    return cl;
}

bool AbsolutePath(const std::string& path, std::string& out, std::string& error) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) {
        error = "cannot tell where '" + path + "' is (" + ec.message() +
                (ec == std::errc::no_such_file_or_directory ? "; was the working directory deleted?" : "") +
                ")";
        return false;
    }
    out = absolute.string();
    return true;
}

bool ParseInt(const std::string& text, long long min, long long max, long long& out) {
    if (text.empty()) {
        return false;
    }
    // strtoll reports overflow through errno and never clears it, so an old error would otherwise
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // `end` stops at the first character not used, so "12x" fails on the "x". `out` is untouched
    // on failure, and callers' defaults survive.
    if (errno != 0 || *end != '\0' || v < min || v > max) {
        return false;
    }
    out = v;
    return true;
}

}  // namespace app
