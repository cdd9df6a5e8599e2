// Reading vexelor's command line: GNU style options, each checked as it is
// read, into a CommandLine record.
#include "app/command_line.h"

#include <cstdint>
#include <limits>

#include "viewer/parse_number.h"

namespace {

// A whole number as scripts write them: an optional sign, then decimal
// digits, "0x" or "$" and hex digits, or "%" and binary digits, and nothing
// else. False when the text is no such number or lies outside 64 bits.
bool ReadWholeNumber(const std::string& text, int64_t* value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) base = 16, i += 2;
    else if (i < text.size() && text[i] == '$') base = 16, i += 1;
    else if (i < text.size() && text[i] == '%') base = 2, i += 1;
    if (i == text.size()) return false;
    uint64_t magnitude = 0;
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    for (; i < text.size(); ++i) {
        const int d = DigitValue(text[i], base);
        if (d < 0) return false;
        if (magnitude > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    *value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// Walks the arguments, taking an option's values from those after it.
class Reader {
public:
    explicit Reader(const std::vector<std::string>& args) : args_(args) {}

    bool Done() const { return at_ >= args_.size(); }
    const std::string& Next() { return args_[at_++]; }

    // The next argument as the option's value; false with the error set
    // when there is none.
    bool Value(const std::string& option, std::string* value, CommandLine& c) {
        if (Done()) {
            c.error = "option " + option + " needs a value";
            return false;
        }
        *value = Next();
        return true;
    }

    // The next argument as a number from lo to hi.
    bool Number(const std::string& option, int64_t lo, int64_t hi, int64_t* value, CommandLine& c) {
        std::string text;
        if (!Value(option, &text, c)) return false;
        if (!ReadWholeNumber(text, value)) {
            c.error = "option " + option + ": '" + text + "' is not a whole number";
            return false;
        }
        if (*value < lo || *value > hi) {
            c.error = "option " + option + ": " + text + " is outside " + std::to_string(lo) + " to " +
                      std::to_string(hi);
            return false;
        }
        return true;
    }

private:
    const std::vector<std::string>& args_;
    size_t at_ = 0;
};

constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Sets the mode; a second one is an error.
bool SetMode(CommandLine& c, CommandMode mode, const std::string& option) {
    if (c.mode != CommandMode::kWindow) {
        c.error = "option " + option + " cannot be combined with another of --render, --cut, --select, --scan, --guess";
        return false;
    }
    c.mode = mode;
    return true;
}

// Reads one option (the argument starting with "--"); false with the error set.
bool ReadOption(const std::string& option, Reader& r, CommandLine& c) {
    int64_t n = 0;
    if (option == "--render") return SetMode(c, CommandMode::kRender, option) && r.Value(option, &c.out, c);
    if (option == "--cut") return SetMode(c, CommandMode::kCut, option) && r.Value(option, &c.out, c);
    if (option == "--scan") return SetMode(c, CommandMode::kScan, option);
    if (option == "--guess") return SetMode(c, CommandMode::kGuess, option);
    if (option == "--select") {
        if (!SetMode(c, CommandMode::kSelect, option)) return false;
        for (int32_t& corner : c.select) {
            if (!r.Number(option, kInt32Min, kInt32Max, &n, c)) return false;
            corner = static_cast<int32_t>(n);
        }
        return r.Value(option, &c.out, c);
    }
    if (option == "--width") return c.hasWidth = true, r.Number(option, 1, 257, &c.width, c);
    if (option == "--disp") return c.hasDisp = true, r.Number(option, kInt64Min, kInt64Max, &c.disp, c);
    if (option == "--offset") return c.hasOffset = true, r.Number(option, kInt32Min, kInt32Max, &c.offset, c);
    if (option == "--count") return c.hasCount = true, r.Number(option, 1, kInt64Max, &c.count, c);
    if (option == "--zoom") {
        if (!r.Number(option, 1, 8, &n, c)) return false;
        if (n != 1 && n != 2 && n != 8) {
            c.error = "option --zoom takes 1, 2 or 8";
            return false;
        }
        c.zoom = static_cast<int32_t>(n);
        return true;
    }
    if (option == "--grid") {
        c.grid = true;
        return r.Number(option, 1, 25, &c.gridX, c) && r.Number(option, 1, 25, &c.gridY, c);
    }
    if (option == "--columns") return c.columns = true;
    if (option == "--invert") return c.invert = true;
    if (option == "--align") return c.align = true;
    if (option == "--jpeg") return c.jpeg = true;
    if (option == "--json") return c.json = true;
    c.error = "unknown option " + option;
    return false;
}

// Whether the name ends with the ending, letter case disregarded.
bool EndsWithNoCase(const std::string& name, const std::string& ending) {
    if (name.size() < ending.size()) return false;
    for (size_t i = 0; i < ending.size(); ++i) {
        char a = name[name.size() - ending.size() + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != ending[i]) return false;
    }
    return true;
}

// What the mode needs and what it does not take; false with the error set.
bool CheckCombination(CommandLine& c) {
    const bool viewOptions = c.hasWidth || c.hasDisp || c.hasOffset || c.zoom != 1 || c.columns || c.invert ||
                             c.align || c.grid;
    if (c.mode == CommandMode::kWindow) {
        if (viewOptions || c.jpeg || c.json || c.hasCount)
            c.error = "view options need --render, --cut, --select or --guess";
    } else if (c.file.empty()) {
        c.error = "no file given";
    } else if (c.mode == CommandMode::kScan) {
        if (viewOptions || c.jpeg || c.hasCount) c.error = "--scan takes only --json";
    } else if (c.mode == CommandMode::kGuess) {
        if (c.jpeg || c.hasCount) c.error = "--guess takes view options and --json";
    } else if (c.json) {
        c.error = "--json goes with --scan or --guess";
    } else if (c.mode == CommandMode::kCut) {
        if (!c.hasCount) c.error = "--cut needs --count";
        else if (c.jpeg) c.error = "--jpeg goes with --render";
    } else if (c.hasCount) {
        c.error = "--count goes with --cut";
    } else if (c.mode == CommandMode::kSelect && c.jpeg) {
        c.error = "--jpeg goes with --render";
    } else if (c.mode == CommandMode::kSelect && (c.select[2] <= c.select[0] || c.select[3] <= c.select[1])) {
        // As in the window, where only a drag right and down can be saved.
        c.error = "--select: the selection must run right and down from X0 Y0 to X1 Y1";
    } else if (c.mode == CommandMode::kSelect &&
               (static_cast<int64_t>(c.select[2]) - c.select[0]) / c.zoom > c.width * 8) {
        // The window does not take such a drag either: "Save selected" stays off.
        c.error = "--select: the selection is wider than a row of cells (8 x width at the zoom)";
    }
    if (c.mode == CommandMode::kRender && EndsWithNoCase(c.out, ".jpg")) c.jpeg = true;
    return c.error.empty();
}

// A command line that asks for the mode and nothing else.
CommandLine OnlyMode(CommandMode mode) {
    CommandLine c;
    c.mode = mode;
    return c;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    Reader r(args);
    std::vector<std::string> files;
    bool optionsEnded = false;
    while (!r.Done()) {
        const std::string& a = r.Next();
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            files.push_back(a);  // "-" alone is a name too
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help" || a == "-h") {
            return OnlyMode(CommandMode::kHelp);
        } else if (a == "--version") {
            return OnlyMode(CommandMode::kVersion);
        } else if (!ReadOption(a, r, c)) {
            return c;
        }
    }
    if (files.size() > 1) {
        c.error = "one file at a time: '" + files[1] + "' is one too many";
        return c;
    }
    if (!files.empty()) c.file = files[0];
    CheckCombination(c);
    return c;
}

bool WantsCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-' && argv[i][1] != '\0') return true;
    return false;
}
