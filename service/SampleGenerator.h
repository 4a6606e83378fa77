#pragma once

#include <QByteArray>

namespace nuvra::service {

namespace SampleGenerator {
// The deterministic sample data set (users, tweets, lists, messages, trends) as JSON text.
QByteArray generate();
} // namespace SampleGenerator

} // namespace nuvra::service

// namespace SampleGenerator
