/*
 * Reaches totals of two widths through one 64-bit interface and applies gains by walking
 * totalFields. The check at compile time matters because a total missing from that list would be
 * skipped.
 */
#include "session/totals.hpp"

#include "base/numbers.hpp"

namespace sky {

namespace {

// Each member once, and all of them: together they fill the record.
constexpr bool eachTotalOnce() {
    std::size_t size = 0;
    for (std::size_t i = 0; i < totalFields.size(); ++i) {
        // totalIndex returns the first match, so a repeated member fails at its second place.
        if (totalIndex(totalFields[i].member) != i) {
            return false;
        }
        size += totalFields[i].member.size();
    }
    // Ten 2-byte and three 4-byte members make 32, without padding. An eleventh 2-byte one would
    // fail even when listed: 34 against 36.
    return size == sizeof(SessionTotals);
}
static_assert(eachTotalOnce());

}  // namespace

std::int64_t TotalMember::of(const SessionTotals& totals) const {
    return narrow_ != nullptr ? totals.*narrow_ : totals.*wide_;
}

void TotalMember::add(SessionTotals& totals, std::int64_t amount) const {
    if (narrow_ != nullptr) {
        addTo(totals.*narrow_, amount);
    } else {
        addTo(totals.*wide_, amount);
    }
}

void TotalMember::set(SessionTotals& totals, std::int64_t value) const {
    if (narrow_ != nullptr) {
        totals.*narrow_ = saturate<std::int16_t>(value);
    } else {
        totals.*wide_ = saturate<std::int32_t>(value);
    }
}

void addGains(SessionTotals& totals, const Gains& gains) {
    for (const TotalField& field : totalFields) {
        field.member.add(totals, field.member.of(gains));
    }
}

}  // namespace sky
