#pragma once

#include <QString>

#include <optional>

// Draws a UTF-8 text file as a PDF of its own beside it (pages, word wrap, every character
// in an installed font that has it) and returns the PDF's path; nothing when the file cannot
// be read or the PDF cannot be written. The PDF is a new file that stays behind, like the
// text file: the print system reads it after the caller has ended.
std::optional<QString> write_print_pdf(const QString &text_path);
