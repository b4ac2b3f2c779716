#include "app/ReplayScript.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include "platform/Files.h"
#include "platform/NumberText.h"

namespace orbiclast {
namespace {

// A replay is a few kilobytes; anything this large is the wrong file.
constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

enum class Arguments { Position, FingerPosition, Finger, Amount, KeyName, RestOfLine };

struct Command {
    std::string_view name;
    ReplayScript::Action action;
    Arguments arguments;
};

constexpr Command kCommands[] = {
    {"press", ReplayScript::Action::Press, Arguments::Position},
    {"move", ReplayScript::Action::Move, Arguments::Position},
    {"release", ReplayScript::Action::Release, Arguments::Position},
    {"touch-begin", ReplayScript::Action::TouchBegin, Arguments::FingerPosition},
    {"touch-move", ReplayScript::Action::TouchMove, Arguments::FingerPosition},
    {"touch-end", ReplayScript::Action::TouchEnd, Arguments::FingerPosition},
    {"touch-cancel", ReplayScript::Action::TouchCancel, Arguments::Finger},
    {"scroll", ReplayScript::Action::Scroll, Arguments::Amount},
    {"key", ReplayScript::Action::Key, Arguments::KeyName},
    {"select", ReplayScript::Action::Select, Arguments::RestOfLine},
    {"click", ReplayScript::Action::Click, Arguments::RestOfLine},
};

const char* usage(Arguments arguments) {
    switch (arguments) {
        case Arguments::Position:
            return "x y";
        case Arguments::FingerPosition:
            return "finger x y";
        case Arguments::Finger:
            return "finger";
        case Arguments::Amount:
            return "amount";
        case Arguments::KeyName:
            return "key-name";
        case Arguments::RestOfLine:
            return "name";
    }
    return "";
}

size_t argumentCount(Arguments arguments) {
    switch (arguments) {
        case Arguments::Position:
            return 2;
        case Arguments::FingerPosition:
            return 3;
        case Arguments::Finger:
        case Arguments::Amount:
        case Arguments::KeyName:
        case Arguments::RestOfLine:
            return 1;
    }
    return 0;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string_view> tokenize(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// Keeps messages readable when a line holds something long or binary.
std::string quoted(std::string_view token) {
    constexpr size_t kShown = 32;
    std::string out = "'";
    for (char c : token.substr(0, kShown)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (token.size() > kShown) out += "...";
    return out + "'";
}

std::optional<std::int64_t> parseWhole(std::string_view token, std::int64_t max) {
    if (token.empty() || token.size() > 18) return std::nullopt;
    for (char c : token) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || end != token.data() + token.size() || value > max) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseDecimal(std::string_view token, double maxMagnitude) {
    // from_chars also reads "nan", "inf" and hexadecimal-free exponents; only plain finite
    // decimals are wanted.
    for (char c : token) {
        const bool allowed =
            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e' || c == 'E' || c == '+';
        if (!allowed) return std::nullopt;
    }
    if (token.empty() || token.front() == '+') return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = NumberText::fromChars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(value) ||
        std::fabs(value) > maxMagnitude) {
        return std::nullopt;
    }
    return value;
}

std::string limit(double value) {
    return std::to_string(static_cast<long long>(value));
}

class Parser {
public:
    explicit Parser(std::string_view fileName) : fileName_(fileName) {}

    // Returns an error message, empty when the line was accepted.
    std::string line(std::string_view text, int number, std::vector<ReplayScript::Event>& out);

private:
    std::string fail(int number, const std::string& message) const {
        std::ostringstream s;
        s << fileName_ << ':' << number << ": " << message;
        return s.str();
    }
    std::string checkOrder(const ReplayScript::Event& event);

    std::string_view fileName_;
    std::int64_t lastFrame_ = 0;
    int lastFrameLine_ = 0;
    int pressLine_ = 0;                        // 0 while the pointer is up
    std::map<std::int64_t, int> fingersDown_;  // finger -> line of its touch-begin
};

std::string Parser::line(std::string_view text, int number, std::vector<ReplayScript::Event>& out) {
    if (const size_t hash = text.find('#'); hash != std::string_view::npos) {
        text = text.substr(0, hash);
    }
    const std::vector<std::string_view> tokens = tokenize(text);
    if (tokens.empty()) return {};

    ReplayScript::Event event;
    event.line = number;
    const auto frame = parseWhole(tokens[0], ReplayScript::kMaxFrame);
    if (!frame) {
        return fail(number, "expected a frame number (a whole number from 0 to " +
                                std::to_string(ReplayScript::kMaxFrame) + ") but found " +
                                quoted(tokens[0]));
    }
    event.frame = *frame;
    if (tokens.size() < 2) return fail(number, "missing command after the frame number");

    const Command* command = nullptr;
    for (const Command& candidate : kCommands) {
        if (candidate.name == tokens[1]) command = &candidate;
    }
    if (!command) {
        std::string names;
        for (const Command& candidate : kCommands) {
            names += (names.empty() ? "" : ", ") + std::string(candidate.name);
        }
        return fail(number, "unknown command " + quoted(tokens[1]) + " (known: " + names + ")");
    }
    event.action = command->action;

    if (command->arguments == Arguments::RestOfLine) {
        // Names may hold spaces ("Scene Mode"), so the text is taken whole, not as tokens.
        const size_t start = static_cast<size_t>(tokens[1].data() - text.data()) + tokens[1].size();
        std::string_view rest = text.substr(start);
        while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
        while (!rest.empty() && isBlank(rest.back())) rest.remove_suffix(1);
        if (rest.empty()) {
            return fail(number, "'" + std::string(command->name) + "' takes a name after it");
        }
        event.text = std::string(rest);
        if (std::string problem = checkOrder(event); !problem.empty()) return fail(number, problem);
        out.push_back(std::move(event));
        return {};
    }

    const size_t expected = argumentCount(command->arguments);
    const size_t given = tokens.size() - 2;
    if (given != expected) {
        return fail(number, "'" + std::string(command->name) + "' takes " +
                                std::to_string(expected) + " argument" +
                                (expected == 1 ? "" : "s") + " (" + usage(command->arguments) +
                                ") but has " + std::to_string(given));
    }

    size_t next = 2;
    if (command->arguments == Arguments::FingerPosition ||
        command->arguments == Arguments::Finger) {
        const auto finger = parseWhole(tokens[next], ReplayScript::kMaxFinger);
        if (!finger) {
            return fail(number, "expected a finger id (a whole number from 0 to " +
                                    std::to_string(ReplayScript::kMaxFinger) + ") but found " +
                                    quoted(tokens[next]));
        }
        event.finger = *finger;
        ++next;
    }
    if (command->arguments == Arguments::Position ||
        command->arguments == Arguments::FingerPosition) {
        for (float* coordinate : {&event.x, &event.y}) {
            const auto value = parseDecimal(tokens[next], ReplayScript::kMaxCoordinate);
            if (!value) {
                return fail(number, std::string("expected ") +
                                        (coordinate == &event.x ? "x" : "y") +
                                        " in pixels (a number of at most " +
                                        limit(ReplayScript::kMaxCoordinate) +
                                        " in size) but found " + quoted(tokens[next]));
            }
            *coordinate = static_cast<float>(*value);
            ++next;
        }
    }
    if (command->arguments == Arguments::Amount) {
        const auto value = parseDecimal(tokens[next], ReplayScript::kMaxScroll);
        if (!value) {
            return fail(number, "expected a scroll amount (a number of at most " +
                                    limit(ReplayScript::kMaxScroll) + " in size) but found " +
                                    quoted(tokens[next]));
        }
        event.amount = static_cast<float>(*value);
    }
    if (command->arguments == Arguments::KeyName) {
        std::string_view keyText = tokens[next];
        // Modifiers first: "Ctrl+Shift+Z". A lone "+" or a trailing one names no key.
        for (size_t plus = keyText.find('+');
             plus != std::string_view::npos && plus > 0 && plus + 1 < keyText.size();
             plus = keyText.find('+')) {
            const Key modifier = keyFromName(keyText.substr(0, plus));
            if (modifier == Key::Ctrl) {
                event.ctrl = true;
            } else if (modifier == Key::Shift) {
                event.shift = true;
            } else {
                return fail(number, "unknown modifier " + quoted(keyText.substr(0, plus)) +
                                        " (known: Ctrl, Shift)");
            }
            keyText = keyText.substr(plus + 1);
        }
        event.key = keyFromName(keyText);
        if (event.key == Key::Unknown) {
            return fail(number, "unknown key " + quoted(tokens[next]) +
                                    " (known: 0-9, A-Z, F1-F12, Escape, Space, Enter, Tab, "
                                    "Backspace, Left, Right, Up, Down, Ctrl, Shift)");
        }
    }

    if (std::string problem = checkOrder(event); !problem.empty()) return fail(number, problem);
    out.push_back(event);
    return {};
}

std::string Parser::checkOrder(const ReplayScript::Event& event) {
    using Action = ReplayScript::Action;
    if (event.frame < lastFrame_) {
        return "frame " + std::to_string(event.frame) + " is earlier than frame " +
               std::to_string(lastFrame_) + " on line " + std::to_string(lastFrameLine_) +
               "; frames must not decrease";
    }
    lastFrame_ = event.frame;
    lastFrameLine_ = event.line;

    const std::string finger = "finger " + std::to_string(event.finger);
    const auto down = fingersDown_.find(event.finger);
    switch (event.action) {
        case Action::Press:
            if (pressLine_ != 0) {
                return "press while the pointer is still pressed (since line " +
                       std::to_string(pressLine_) + ")";
            }
            pressLine_ = event.line;
            break;
        case Action::Release:
            if (pressLine_ == 0) return "release without a press";
            pressLine_ = 0;
            break;
        case Action::TouchBegin:
            if (down != fingersDown_.end()) {
                return finger + " is already down (since line " + std::to_string(down->second) +
                       ")";
            }
            if (fingersDown_.size() >= ReplayScript::kMaxFingersDown) {
                return finger + " would be finger " + std::to_string(fingersDown_.size() + 1) +
                       " on the screen; a touch screen takes at most " +
                       std::to_string(ReplayScript::kMaxFingersDown);
            }
            fingersDown_.emplace(event.finger, event.line);
            break;
        case Action::TouchMove:
        case Action::TouchEnd:
        case Action::TouchCancel:
            if (down == fingersDown_.end()) return finger + " is not down";
            if (event.action != Action::TouchMove) fingersDown_.erase(down);
            break;
        case Action::Move:
        case Action::Scroll:
        case Action::Key:
        case Action::Select:
        case Action::Click:
            break;
    }
    return {};
}

}  // namespace

ReplayScriptResult ReplayScript::parse(std::string_view text, std::string_view fileName) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    Parser parser(fileName);
    ReplayScript script;
    script.fileName_ = std::string(fileName);
    int number = 0;
    while (!text.empty() || number == 0) {
        ++number;
        const size_t end = text.find('\n');
        const std::string_view lineText = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (std::string error = parser.line(lineText, number, script.events_); !error.empty()) {
            return {std::nullopt, std::move(error)};
        }
    }
    return {std::move(script), {}};
}

ReplayScriptResult ReplayScript::load(const std::string& path) {
    FileRead read = Files::read(path, kMaxFileBytes);
    if (!read.ok) {
        return ReplayScriptResult{std::nullopt,
                                  path + ": cannot read replay script: " + read.reason};
    }
    return parse(read.content, path);
}

std::string ReplayScript::apply(std::int64_t frame, InputState& input,
                                const ReplayTargets& targets) {
    const auto failure = [this](const Event& e, const std::string& message) {
        next_ = events_.size();
        return fileName_ + ':' + std::to_string(e.line) + ": " + message;
    };
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const Event& e = events_[next_++];
        switch (e.action) {
            case Action::Press:
                input.mouseButtonDown(0, e.x, e.y);
                break;
            case Action::Move:
                input.mouseMove(e.x, e.y);
                break;
            case Action::Release:
                input.mouseButtonUp(0, e.x, e.y);
                break;
            case Action::TouchBegin:
                input.touchBegin(e.finger, e.x, e.y);
                break;
            case Action::TouchMove:
                input.touchMove(e.finger, e.x, e.y);
                break;
            case Action::TouchEnd:
                input.touchEnd(e.finger, e.x, e.y);
                break;
            case Action::TouchCancel:
                input.touchCancel(e.finger);
                break;
            case Action::Scroll:
                input.scroll(e.amount);
                break;
            case Action::Key:
                if (e.ctrl) input.keyDown(Key::Ctrl);
                if (e.shift) input.keyDown(Key::Shift);
                input.keyDown(e.key);
                input.keyUp(e.key);
                if (e.shift) input.keyUp(Key::Shift);
                if (e.ctrl) input.keyUp(Key::Ctrl);
                break;
            case Action::Select:
                if (!targets.selectTool || !targets.selectTool(e.text)) {
                    return failure(e, "select " + orbiclast::quoted(e.text) +
                                          ": this scene has no tools to select at frame " +
                                          std::to_string(frame));
                }
                break;
            case Action::Click:
                if (!targets.pressButton || !targets.pressButton(e.text)) {
                    return failure(e, "click " + orbiclast::quoted(e.text) +
                                          ": no active button of that " +
                                          "name or label at frame " + std::to_string(frame));
                }
                break;
        }
    }
    return {};
}

}  // namespace orbiclast
