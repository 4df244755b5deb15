#include "players/mail.hpp"

#include <optional>

#include "base/endings.hpp"
#include "base/files.hpp"
#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "session/session.hpp"

namespace sky::players {

namespace {

constexpr int badFileName = 64;
// The messenger's line fills the rest of its 14-column print zone.
constexpr std::size_t printZone = 14;

constexpr std::array heading{
    text(""),
    text(" `5  ***** YOU are stopped by a messenger with the following news! *****`0"),
    text("  `%The `5MESSENGER `0is from `2SKYHOLLOW"),
    text("`0-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-`2"),
    text("`%You eagerly read it.`2"),
    text(""),
};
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
                block_.append(printZone - heading[i].before.size() % printZone, ' ');
            }
            block_.append("\r\n");
        }
    }

    template <typename Int>
    void deliver(const MailChange& change, Int& total, std::optional<std::int16_t> cap = std::nullopt) {
        if (total <= 0) {
            return;
        }
        if (change.delivery == Delivery::Capped && cap && total > *cap) {
            total = *cap;
        } else if (change.delivery == Delivery::One) {
            total = 1;
        }
        write(change.lines, total);
    }

    const Text& bytes() const { return block_; }

private:
    Text block_;
};

}  // namespace

Text mailFileName(const Session& s) {
    const std::string_view account = trim(s.lordAccount);
    // The name must stay in the host's directory.
    if (account.find('/') != std::string_view::npos || account.find('\\') != std::string_view::npos ||
        account.find("..") != std::string_view::npos) {
        throw ProgramError{badFileName, 0};
    }
    return "MAIL" + Text(account) + ".DAT";
}

void writeMessengerMail(Session& s) {
    const Text name = mailFileName(s);
    const MailForm& form = s.release.mail;
    SessionTotals& t = s.totals;
    MailBlock mail;
    mail.writeHeading();
    mail.deliver(form.strength, t.strength);
    mail.deliver(form.charm, t.charm);
    mail.deliver(form.defence, t.defence);
    mail.deliver(form.forestFights, t.forestFights, s.forestFightsCap);
    mail.deliver(form.humanFights, t.humanFights, s.humanFightsCap);
    mail.deliver(form.hitPoints, t.hitPoints);
    mail.deliver(form.skill, t.skill);
    mail.deliver(form.lays, t.lays);
    if (t.experience > 0) {
        mail.deliver(form.experience, t.experience);
    } else {
        mail.write(form.badDay);
    }
    mail.deliver(form.gold, t.gold);
    mail.deliver(form.kids, t.kids);
    mail.deliver(form.bonusPoints, t.bonusPoints);
    if (s.chancellorSeen != 0) {
        mail.write(form.chancellor);
    }
    // One write under the file's lock: the host never reads half a mail.
    appendBlock(name, mail.bytes());
}

}  // namespace sky::players
