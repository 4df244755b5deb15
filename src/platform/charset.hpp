// Which characters the sysop's terminal can show: UTF-8 when the locale says
// so, plain ASCII otherwise.
#pragma once

namespace sky::platform {

enum class Charset { Utf8, Ascii };

// The first of LC_ALL, LC_CTYPE and LANG that is set and not empty decides,
// as it does for the C library. Null pointers stand for unset variables.
Charset charsetFor(const char* lcAll, const char* lcCtype, const char* lang);
Charset charsetFromEnvironment();

}  // namespace sky::platform
