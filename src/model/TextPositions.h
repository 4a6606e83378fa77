#pragma once

#include <QString>
#include <QStringView>

namespace nuvra::model::text {

// Positions in a text counted three ways: user-perceived characters (extended grapheme
// clusters), Unicode scalars, and UTF-16 units. The service counts its ranges in scalars,
// the shown text is cut by characters, and every stored entity range is in UTF-16 units.

// True when every UTF-16 unit is a character of its own (no surrogates, combining marks or
// CR LF pairs), so that the three counts agree and no segmentation is needed.
bool isOneUnitPerCharacter(QStringView text);

// True when every Unicode scalar is a character of its own: none has a grapheme break property
// that joins it to a neighbour (marks, joiners, prepended signs, Hangul jamo and syllables,
// regional indicators) and there is no CR. Then characters can be counted as scalars without
// segmenting the text.
bool isOneScalarPerCharacter(QStringView text);

qsizetype characterCount(const QString& text);
qsizetype scalarCount(QStringView text);

// The UTF-16 offset just after the first n characters (or scalars); the text's end when it has
// fewer. Negative n gives 0.
qsizetype offsetAfterCharacters(const QString& text, qsizetype n);
qsizetype offsetAfterScalars(QStringView text, qsizetype n);

} // namespace nuvra::model::text
