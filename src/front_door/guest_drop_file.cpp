#include "front_door/guest_drop_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "base/files.hpp"

namespace sky::front_door {

namespace {

constexpr std::size_t comPortLine = 8;  // from 0
constexpr std::size_t fossilLine = 11;

// Restores the umask it tightened.
class TightUmask {
public:
    TightUmask() : old_(::umask(0027)) { ::umask(old_ | 0027); }
    ~TightUmask() { ::umask(old_); }
    TightUmask(const TightUmask&) = delete;
    TightUmask& operator=(const TightUmask&) = delete;

private:
    mode_t old_;
};

}  // namespace

std::optional<DropLines> guestLines(std::string_view templatePath) {
    DropLines lines;
    std::size_t count = 0;
    bool open = false;  // a line begun and not yet ended
    RawReader reader(templatePath);
    std::array<char, 4096> buffer{};
    for (std::int64_t left = reader.length(); left > 0 && count < lines.size();) {
        const auto size = static_cast<std::size_t>(std::min<std::int64_t>(left, buffer.size()));
        left -= static_cast<std::int64_t>(size);
        for (const char c : reader.read(buffer.data(), size)) {
            if (count == lines.size()) {
                break;
            }
            if (c == '\n') {
                ++count;
                open = false;
            } else {
                if (c != '\r' && c != '\0' && lines[count].size() < TextReader::longestLine) {
                    lines[count].push_back(c);
                }
                open = true;
            }
        }
    }
    if (open && count < lines.size()) {
        ++count;  // the last line, without its LF
    }
    if (count < lines.size()) {
        return std::nullopt;
    }
    lines[comPortLine] = "1";
    lines[fossilLine] = "FOSSIL";
    return lines;
}

void writeGuestDropFile(std::string_view path, const DropLines& lines) {
    Text contents;
    for (const Text& line : lines) {
        contents += line + "\r\n";
    }
    const TightUmask mask;
    replaceFile(path, contents);
}

Text callerName(const DropLines& lines) {
    return lines[6] + " " + lines[7];
}

}  // namespace sky::front_door
