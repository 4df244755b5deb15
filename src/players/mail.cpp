#include "players/mail.hpp"

#include <algorithm>
#include <climits>

#include "base/endings.hpp"
#include "base/files.hpp"
#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "session/session.hpp"

namespace sky::players {

namespace {

// The messenger's line fills the rest of its 14-column print zone.
constexpr std::size_t printZone = 14;

constexpr std::array heading{
    mailText(""),
    mailText(" `5  ***** YOU are stopped by a messenger with the following news! *****`0"),
    mailText("  `%The `5MESSENGER `0is from `2SKYHOLLOW"),
    mailText("`0-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-`2"),
    mailText("`%You eagerly read it.`2"),
    mailText(""),
};
// An index into the heading above; it must move with its line.
constexpr std::size_t paddedHeadingLine = 1;

class MailBlock {
public:
    void write(std::span<const MailLine> lines, std::int64_t value = 0) {
        for (const MailLine& line : lines) {
            block_.append(line.before);
            if (line.number == Number::Amount) {
                block_.append(numberText(value));
            } else if (line.number == Number::Digits) {
                block_.append(digits(value));
            }
            block_.append(line.after).append("\r\n");
        }
    }

    void writeHeading() {
        for (std::size_t i = 0; i < heading.size(); ++i) {
            block_.append(heading[i].before);
            if (i == paddedHeadingLine) {
                // The line's 74 characters, backtick codes included, are 4 past a multiple of 14,
                // so 10 blanks bring it to 84. An exact multiple would get 14 more.
                block_.append(printZone - heading[i].before.size() % printZone, ' ');
            }
            block_.append("\r\n");
        }
    }

    void deliver(Session& s, const MailChange& change, TotalMember total) {
        const std::int64_t earned = total.of(s.totals);
        if (earned <= 0) {
            write(change.otherwise);
            return;
        }
        // With a cap of 10, a total of 12 becomes 10 and one of 7 stays. An asOne total of 3
        // becomes 1.
        if (change.cap != nullptr && earned > s.*change.cap) {
            total.set(s.totals, s.*change.cap);
        } else if (change.asOne) {
            total.set(s.totals, 1);
        }
        // Read again, so the lines carry the stored amount and not what was earned.
        write(change.lines, total.of(s.totals));
    }

    const Text& bytes() const { return block_; }

private:
    Text block_;
};

}  // namespace

Text mailFileName(std::string_view lordAccount) {
    const std::string_view account = trim(lordAccount);
    Text name = "MAIL" + Text(account) + ".DAT";
    // The name must stay in the host's directory, be one a file system
    // takes, and carry no control byte into a listing of it.
    const bool control = std::any_of(account.begin(), account.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    if (control || account.find('/') != std::string_view::npos ||
        account.find('\\') != std::string_view::npos || account.find("..") != std::string_view::npos ||
        name.size() > NAME_MAX) {
        throw ProgramError{errors::badFileName};
    }
    return name;
}

Text mailFileName(const Session& s) {
    return mailFileName(s.dropFile[door_files::DropLine::Account]);
}

void checkMailFile(const Session& s) {
    tryOpening(mailFileName(s), FileUse::Append);
}

void writeMessengerMail(Session& s) {
    // Comes first, so a refused name throws before any total is changed.
    const Text name = mailFileName(s);
    const MailForm& form = s.release.mail;
    MailBlock mail;
    mail.writeHeading();
    for (std::size_t i = 0; i < totalFields.size(); ++i) {
        // Changes and totals are paired by index alone, so both must keep the same order.
        mail.deliver(s, form.changes.at(i), totalFields.at(i).member);
    }
    if (s.chancellorSeen != 0) {
        mail.write(form.chancellor);
    }
    // One write under the file's lock: the host never reads half a mail.
    appendBlock(name, mail.bytes());
}

}  // namespace sky::players
