#include "web/psf_font.hpp"

#include <zlib.h>

#include <memory>
#include <stdexcept>

#include "terminal/cp437.hpp"

namespace sky::web {

namespace {

std::uint32_t byteAt(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes.at(at));
}

std::uint32_t little32(std::string_view bytes, std::size_t at) {
    return byteAt(bytes, at) | byteAt(bytes, at + 1) << 8 | byteAt(bytes, at + 2) << 16 |
           byteAt(bytes, at + 3) << 24;
}

// One UTF-8 character of a PSF2 table, moving `at` past it.
char32_t nextUtf8(std::string_view bytes, std::size_t& at) {
    const std::uint32_t lead = byteAt(bytes, at++);
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    std::uint32_t code = more == 3 ? lead & 0x07 : more == 2 ? lead & 0x0F : more == 1 ? lead & 0x1F : lead;
    for (; more > 0; --more) {
        code = code << 6 | (byteAt(bytes, at++) & 0x3F);
    }
    return code;
}

}  // namespace

PsfFont PsfFont::load(const std::string& path) {
    const std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzopen(path.c_str(), "rb"), gzclose);
    if (!file) {
        throw std::runtime_error("cannot open the font " + path);
    }
    std::string bytes;
    char chunk[4096];
    for (int got = 0; (got = gzread(file.get(), chunk, sizeof chunk)) > 0;) {
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return parse(bytes);
}

PsfFont PsfFont::parse(std::string_view bytes) {
    PsfFont font;
    std::size_t start = 0;
    bool hasTable = false;
    bool utf8Table = false;
    try {
        if (bytes.size() >= 4 && byteAt(bytes, 0) == 0x36 && byteAt(bytes, 1) == 0x04) {
            const std::uint32_t mode = byteAt(bytes, 2);
            font.glyphs_ = (mode & 1) != 0 ? 512 : 256;
            font.width_ = 8;
            font.height_ = static_cast<int>(byteAt(bytes, 3));
            font.rowBytes_ = 1;
            hasTable = (mode & 6) != 0;
            start = 4;
        } else if (bytes.size() >= 32 && little32(bytes, 0) == 0x864AB572) {
            start = little32(bytes, 8);
            hasTable = (little32(bytes, 12) & 1) != 0;
            font.glyphs_ = little32(bytes, 16);
            font.height_ = static_cast<int>(little32(bytes, 24));
            font.width_ = static_cast<int>(little32(bytes, 28));
            font.rowBytes_ = (static_cast<std::size_t>(font.width_) + 7) / 8;
            utf8Table = true;
            if (little32(bytes, 20) != font.rowBytes_ * static_cast<std::size_t>(font.height_)) {
                throw std::out_of_range("glyph size");
            }
        } else {
            throw std::runtime_error("not a PSF font");
        }
        if (font.width_ < 1 || font.width_ > 64 || font.height_ < 1 || font.height_ > 64 ||
            font.glyphs_ < 1 || font.glyphs_ > 65536) {
            throw std::runtime_error("not a PSF font");
        }
        const std::size_t size = font.glyphs_ * font.rowBytes_ * static_cast<std::size_t>(font.height_);
        font.bitmaps_ = std::string(bytes.substr(start, size));
        if (font.bitmaps_.size() != size) {
            throw std::out_of_range("bitmaps");
        }
        std::size_t at = start + size;
        for (std::size_t glyph = 0; hasTable && glyph < font.glyphs_; ++glyph) {
            // Single characters up to the first sequence mark, then skip
            // the sequences to the glyph's terminator.
            bool inSequences = false;
            for (;;) {
                char32_t code = 0;
                if (utf8Table) {
                    const std::uint32_t lead = byteAt(bytes, at);
                    if (lead == 0xFF || lead == 0xFE) {
                        ++at;
                        if (lead == 0xFF) {
                            break;
                        }
                        inSequences = true;
                        continue;
                    }
                    code = nextUtf8(bytes, at);
                } else {
                    code = byteAt(bytes, at) | byteAt(bytes, at + 1) << 8;
                    at += 2;
                    if (code == 0xFFFF) {
                        break;
                    }
                    if (code == 0xFFFE) {
                        inSequences = true;
                        continue;
                    }
                }
                if (!inSequences) {
                    font.unicode_.emplace(code, glyph);
                }
            }
        }
    } catch (const std::out_of_range&) {
        throw std::runtime_error("PSF font cut short");
    }
    return font;
}

std::size_t PsfFont::glyphFor(char32_t code) const {
    if (unicode_.empty()) {
        const auto byte = terminal::unicodeToCp437(code);
        return byte ? *byte : '?';
    }
    if (const auto found = unicode_.find(code); found != unicode_.end()) {
        return found->second;
    }
    const auto question = unicode_.find(U'?');
    return question != unicode_.end() ? question->second : 0;
}

bool PsfFont::pixel(char32_t code, int x, int y) const {
    const std::size_t glyph = glyphFor(code) % glyphs_;
    const std::size_t row =
        (glyph * static_cast<std::size_t>(height_) + static_cast<std::size_t>(y)) * rowBytes_;
    const auto bits = static_cast<unsigned char>(bitmaps_[row + static_cast<std::size_t>(x) / 8]);
    return (bits & (0x80U >> (static_cast<unsigned>(x) % 8))) != 0;
}

}  // namespace sky::web
