#pragma once

#include "model/Status.h"

#include <QImage>
#include <QString>

#include <optional>

namespace nuvra::app {

// What a new composer starts with; every part is optional:
// `openComposeWindow(account, {.inReplyTo = status})`.
struct ComposeContent {
    std::optional<QString> text;
    std::optional<model::Status> inReplyTo;
    std::optional<model::Status> quoting;
    std::optional<QImage> image;
};

} // namespace nuvra::app
