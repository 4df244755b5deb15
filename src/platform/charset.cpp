#include "platform/charset.hpp"

#include <cctype>
#include <cstdlib>
#include <string>

namespace sky::platform {

Charset charsetFor(const char* lcAll, const char* lcCtype, const char* lang) {
    for (const char* value : {lcAll, lcCtype, lang}) {
        if (value == nullptr || *value == '\0') {
            continue;
        }
        // "en_US.UTF-8", "C.utf8", "de_DE.UTF-8@euro" all name it.
        std::string folded;
        for (const char* p = value; *p != '\0'; ++p) {
            if (*p != '-') {
                folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
            }
        }
        return folded.find("utf8") != std::string::npos ? Charset::Utf8 : Charset::Ascii;
    }
    return Charset::Ascii;
}

Charset charsetFromEnvironment() {
    return charsetFor(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

}  // namespace sky::platform
