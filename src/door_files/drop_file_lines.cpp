#include "door_files/drop_file_lines.hpp"

#include "base/files.hpp"
#include "base/numbers.hpp"

namespace sky::door_files {

namespace {

// Numbers the door writes back without the blanks the host put before them.
bool trimmedOnWrite(DropLine line) {
    switch (line) {
        case DropLine::TimeLeft:
        case DropLine::ComPort:
        case DropLine::RemoteBaud:
        case DropLine::PortBaud:
            return true;
        default:
            return false;
    }
}

}  // namespace

Text dropFileName(std::int16_t node) {
    return "INFO." + digits(node);
}

DropFile readDropFile(std::string_view path) {
    return readDropFile(path, DropLine::GameMode);
}

DropFile readDropFile(std::string_view path, DropLine last) {
    DropFile file;
    TextReader reader(path);
    for (std::size_t i = 0; i <= static_cast<std::size_t>(last); ++i) {
        file.lines.at(i) = reader.nextLine();
    }
    return file;
}

Text dropFileText(const DropFile& file) {
    Text contents;
    for (std::size_t i = 0; i < dropFileLineCount; ++i) {
        const std::string_view value = file.lines.at(i);
        contents.append(trimmedOnWrite(static_cast<DropLine>(i)) ? trimLeft(value) : value).append("\r\n");
    }
    return contents;
}

void writeDropFile(std::string_view path, const DropFile& file) {
    replaceFile(path, dropFileText(file));
}

std::int16_t portNumber(std::string_view portLine) {
    return toInt16(numericValue(trim(portLine)));
}

bool fossilAsked(std::string_view fossilLine) {
    return trim(fossilLine) == fossilDriver;
}

}  // namespace sky::door_files
