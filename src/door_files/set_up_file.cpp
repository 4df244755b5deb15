#include "door_files/set_up_file.hpp"

#include <algorithm>

#include "base/files.hpp"
#include "base/numbers.hpp"

namespace sky::door_files {

namespace {

bool yes(std::string_view text) {
    return upperCase(text) == "YES";
}

}  // namespace

Text SetUp::sysopName() const {
    if (!found) {
        return "";
    }
    return upperCase((*this)[SetUpLine::SysopFirstName]) + " " + upperCase((*this)[SetUpLine::SysopLastName]);
}

bool SetUp::logWriting() const {
    return yes((*this)[SetUpLine::LogWriting]);
}

bool SetUp::debug() const {
    return yes((*this)[SetUpLine::Debug]);
}

std::int16_t SetUp::encounterLimit() const {
    return std::clamp<std::int16_t>(toInt16(numericValue(trim((*this)[SetUpLine::EncounterLimit]))), 5, 50);
}

SetUp readSetUp(std::string_view path) {
    SetUp setUp;
    TextReader reader(path);
    for (Text& line : setUp.lines) {
        line = reader.nextLine();
    }
    setUp.found = true;
    return setUp;
}

}  // namespace sky::door_files
