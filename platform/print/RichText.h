#pragma once

#include <QString>

class QTextDocument;

namespace lm::print {

// The rich text of report bands, kept as Rich Text Format. The system writes and reads this
// subset of it:
//   {\rtf1 ... }                       the document group
//   {\fonttbl{\f0 name;}...}           fonts, selected in the text by \fN
//   {\colortbl;\red R\green G\blue B;} colours, selected by \cfN (0: the default colour)
//   \fsN                               size in half points
//   \b \b0  \i \i0  \ul \ul0 \ulnone   bold, italic, underline on and off
//   \ql \qc \qr \pard                  paragraph alignment (\pard: back to the band's own)
//   \par \line \tab                    paragraph end, line break inside it, tab
//   \uN  \'hh  \\ \{ \}                a Unicode character (followed by one substitute
//                                      character that is skipped, or as many as \ucN says),
//                                      a GBK byte, escaped characters
// Other control words are ignored, groups starting with \* are skipped, and text that is not
// RTF at all is taken as plain text.

// Replaces the document's content by the RTF text.
void readRtf(const QString &rtf, QTextDocument &document);
// The document as RTF of the subset above, on a single line (ASCII only: every other
// character as \uN).
QString writeRtf(const QTextDocument &document);
// The plain text of RTF text (paragraphs joined by "\n").
QString rtfPlainText(const QString &rtf);

} // namespace lm::print
