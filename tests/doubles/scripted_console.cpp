/*
 * Plays the sysop's keyboard and screen, and the random numbers, from values a test sets
 * beforehand. readKey releases keys by count of looks or by virtual time, and nextEventAfter
 * reports the next timed key or closing request.
 */
#include "doubles/scripted_console.hpp"

#include <algorithm>

namespace sky::testing {

ScriptedConsole::ScriptedConsole(VirtualClock& clock) : clock_(clock) {
    clock_.watch(*this);
}

void ScriptedConsole::press(std::int64_t atMs, terminal::LocalKey key) {
    script_.push_back({atMs, key});
    // readKey takes from the front, so the list stays in time order; the stable sort keeps keys
    // given for the same time in the order they were pressed.
    std::stable_sort(script_.begin(), script_.end(),
                     [](const Press& a, const Press& b) { return a.at < b.at; });
}

std::optional<terminal::LocalKey> ScriptedConsole::readKey() {
    ++looks_;
    for (auto it = byLook_.begin(); it != byLook_.end(); ++it) {
        // Not an exact match, because one look yields one key: two keys set for look 3 come out at
        // looks 3 and 4.
        if (it->look <= looks_) {
            const terminal::LocalKey key = it->key;
            byLook_.erase(it);
            return key;
        }
    }
    if (script_.empty() || script_.front().at > clock_.elapsed()) {
        return std::nullopt;
    }
    const terminal::LocalKey key = script_.front().key;
    script_.erase(script_.begin());
    return key;
}

void ScriptedConsole::show(const terminal::Screen& screen, bool settle) {
    shown_ = screen;
    if (settle) {
        ++settles_;
    }
}

std::optional<std::int64_t> ScriptedConsole::nextEventAfter(std::int64_t now) const {
    std::optional<std::int64_t> next;
    if (!script_.empty() && script_.front().at > now) {
        next = script_.front().at;
    }
    if (closeAt_ && *closeAt_ > now && (!next || *closeAt_ < *next)) {
        next = closeAt_;
    }
    return next;
}

float ScriptedRandom::fraction() {
    // Needed before the clamp below, where size() - 1 would wrap around for an empty list.
    if (fractions_.empty()) {
        return 0.0F;
    }
    const float value = fractions_[std::min(next_, fractions_.size() - 1)];
    ++next_;
    return value;
}

}  // namespace sky::testing
