#pragma once

#include "document/document_reading.h"
#include "document/file_failure.h"

#include <QString>

class IllFormedBytes;
class TextArea;

// What the open command does once its dialog has answered: reads and decodes the file in
// full, then replaces the text of the editing area, leaves the caret at the end of the new
// text and the view at its start. False, with the editing area untouched, when the file
// cannot be read or the reading was stopped; failure (if given) then says why. progress is
// told how the reading goes, as read_document_text says, which reads in pieces of piece_size.
// ill_formed, if given, then holds the bytes that the new text's U+FFFDs stand for.
bool load_document(TextArea &text_area, const QString &path, FileFailure *failure = nullptr,
                   const ReadProgress &progress = {}, qsizetype piece_size = document_piece_size,
                   IllFormedBytes *ill_formed = nullptr);
