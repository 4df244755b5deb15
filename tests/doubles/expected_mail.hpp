// The messenger mail as the tests expect it: the heading every release
// writes, and what each release mails for a visit that won nothing.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace sky::testing {

inline const std::vector<std::string> mailHeading{
    "",
    " `5  ***** YOU are stopped by a messenger with the following news! *****`0" + std::string(10, ' '),
    "  `%The `5MESSENGER `0is from `2SKYHOLLOW",
    "`0-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-`2",
    "`%You eagerly read it.`2",
    "",
};

inline const std::string badDay = "`%You REALLY ARE having a BAD DAY! Aren't you?`2";

inline const std::vector<std::string> tenExperience{
    "`5**** `%EXPERIENCE CHANGE `5****`2", "`0You now have `2 10 `0more experience points!`2", "`E10"};

// In 0.57, 0.54 and 0.53, as everyRelease() lists them: 0.57 says so when
// nothing changed, the others mail the ten experience every visit earns.
inline const std::array<std::vector<std::string>, 3> wonNothingMail{{{badDay}, tenExperience, tenExperience}};

// One mail block: the heading, then `lines`, each ended by CR LF.
inline std::string mailOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::vector<std::string>* part : {&mailHeading, &lines}) {
        for (const std::string& line : *part) {
            text += line + "\r\n";
        }
    }
    return text;
}

}  // namespace sky::testing
