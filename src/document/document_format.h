#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QString>
#include <QStringView>

class IllFormedBytes;
class TextBuffer;

// How a line feed of the text is written to a file.
enum class LineEnding { lf, crlf };
Q_DECLARE_METATYPE(LineEnding)

// The line ending of the platform the program runs on.
LineEnding platform_line_ending();

// A file's bytes as text: UTF-8 with one U+FFFD for each maximal subpart of an ill-formed
// sequence; a leading byte-order mark stays as U+FEFF, CR and NUL stay as characters.
QString decode_document(QByteArrayView bytes);

// The text as file bytes: UTF-8 without an added byte-order mark, each line feed written as
// the given line ending. On CR LF a carriage return that already stands before a line feed
// is written once, so that a CR LF file comes back unchanged instead of gaining a CR.
QByteArray encode_document(QStringView text, LineEnding line_ending);
// The same for the whole text of a buffer, encoded line by line without first joining the
// text into one string. The terminating line feed, which the user cannot delete, is not
// written: the file holds exactly the text the user sees, so that a file opened and saved
// unchanged keeps its bytes. Where ill_formed (if given) holds the bytes that a U+FFFD came
// from, those bytes are written in its place.
QByteArray encode_document(const TextBuffer &buffer, LineEnding line_ending,
                           const IllFormedBytes *ill_formed = nullptr);
