/*
 * Translates the query string of a web page into the same options as the command line. Each
 * name=value pair is split off, decoded and checked against a short list of names, then turned
 * into a "--name=value" argument for parseCommandLine, so both routes share one set of validators.
 * Error text from that parser is captured in a string stream and reworded for the page. The dump
 * parameter has no flag and is handled here alone.
 */
#include "app/PageQuery.h"

#include <array>
#include <sstream>
#include <vector>

namespace orbiclast {
namespace {

// The flags a page may set: the rest (windows, folders, files to write) have no meaning there.
constexpr std::array<std::string_view, 7> kFlags = {"script", "frames",  "fixed-dt", "seed",
                                                    "planet", "quality", "ads"};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Malformed escapes stay as they are, as browsers leave them.
std::string decode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
                   hexDigit(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter 'A'.
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string knownNames() {
    std::string known;
    for (std::string_view flag : kFlags) known += std::string(flag) + ", ";
    return known + "dump";
}

// The parser's message speaks of flags ("--frames: ..."); the page's of parameters.
std::string pageMessage(std::string message) {
    const std::string hint = "\nRun with --help for more information.";
    // Drops the hint and whatever follows it, as a page has no --help.
    if (const size_t at = message.find(hint); at != std::string::npos) message.erase(at);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    // 11 is the length of the "orbiclast: " prefix.
    if (message.rfind("orbiclast: ", 0) == 0) message.erase(0, 11);
    for (std::string_view flag : kFlags) {
        const std::string dashed = "--" + std::string(flag);
        // The replacement lacks the dashes, so searching again from the same place cannot find it
        // twice and the loop ends.
        for (size_t at = message.find(dashed); at != std::string::npos;
             at = message.find(dashed, at)) {
            message.replace(at, dashed.size(), std::string(flag));
        }
    }
    return "the page's address is wrong: " + message;
}

}  // namespace

PageQueryResult parsePageQuery(std::string_view query) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    std::vector<std::string> args{"orbiclast"};
    PageOptions page;
    while (!query.empty()) {
        // Without a further '&', find returns npos and the minimum makes the rest of the query the
        // last pair.
        const size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        // Skips the '&' too, clamped for the last pair: "a=1&b=2" has end 3, loses 4 characters
        // and leaves "b=2".
        query.remove_prefix(std::min(end + 1, query.size()));
        if (pair.empty()) continue;
        const size_t equals = pair.find('=');
        // Decoding comes after the splitting, so an escaped '&' or '=' (%26, %3D) stays part of
        // the name or value.
        const std::string name = decode(pair.substr(0, equals));
        const std::string value =
            equals == std::string_view::npos ? std::string() : decode(pair.substr(equals + 1));
        if (name == "dump") {
            // A bare "dump" has an empty value and is refused too.
            if (value != "1" && value != "0") {
                return {std::nullopt,
                        "the page's address is wrong: dump must be 1 or 0, got '" + value + "'"};
            }
            page.dump = value == "1";
            continue;
        }
        bool known = false;
        for (std::string_view flag : kFlags) known = known || name == flag;
        if (!known) {
            return {std::nullopt, "the page's address is wrong: no parameter named '" + name +
                                      "'; known parameters: " + knownNames()};
        }
        // Recorded here because options.quality holds "high" by default and cannot show whether
        // the page asked for it.
        page.qualityGiven = page.qualityGiven || name == "quality";
        // One argument "--name=value", so that a value starting with '-' stays this flag's.
        args.push_back("--" + name + "=" + value);
    }
    std::vector<const char*> argv;
    // The pointers are taken only once args is complete, since a growing vector may move its
    // strings and leave them dangling.
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::ostringstream out;
    std::ostringstream err;
    CommandLineResult parsed =
        parseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    // Only names from kFlags reach the parser, so --help and --version cannot be the cause and err
    // holds the reason.
    if (!parsed.options) return {std::nullopt, pageMessage(err.str())};
    page.options = std::move(*parsed.options);
    return {std::move(page), {}};
}

}  // namespace orbiclast
