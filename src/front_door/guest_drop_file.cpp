#include "front_door/guest_drop_file.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "base/files.hpp"

namespace sky::front_door {

namespace {

using door_files::DropLine;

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

std::optional<door_files::DropFile> guestDropFile(std::string_view templatePath) {
    door_files::DropFile file;
    auto& lines = file.lines;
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
    file[DropLine::ComPort] = "1";
    file[DropLine::Fossil] = door_files::fossilDriver;
    return file;
}

void writeGuestDropFile(std::string_view path, const door_files::DropFile& file) {
    const TightUmask mask;
    door_files::writeDropFile(path, file);
}

Text callerName(const door_files::DropFile& file) {
    return file[DropLine::RealFirstName] + " " + file[DropLine::RealLastName];
}

}  // namespace sky::front_door
