#pragma once

#include <QString>

#include <ostream>

// Readable failures: GoogleTest prints a QString that differs as its text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
