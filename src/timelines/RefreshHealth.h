#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nuvra::timelines {

// How a timeline's refreshes have gone lately, whoever asked for them (the timer, the column, the
// user): whether the latest that ran failed and what it said, and when one was last answered. A
// refresh that was skipped changes nothing. Main thread only.
class RefreshHealth {
public:
    struct Trouble {
        QString failure;                       // what the latest failed refresh said
        std::optional<QDateTime> lastAnswered; // none when no refresh was answered since launch
        friend bool operator==(const Trouble&, const Trouble&) = default;
    };

    // None while the latest refresh that ran was answered.
    const std::optional<Trouble>& trouble() const { return trouble_; }

    // A refresh ended at `now`: answered, failed with `failure`, or neither (skipped).
    void note(bool answered, const std::optional<QString>& failure, const QDateTime& now);

    // Calls `handler` each time trouble() changes, while the returned token is held.
    [[nodiscard]] std::shared_ptr<void> observe(std::function<void()> handler);

private:
    std::optional<Trouble> trouble_;
    std::optional<QDateTime> lastAnswered_;
    std::vector<std::weak_ptr<std::function<void()>>> observers_;
};

} // namespace nuvra::timelines
