#pragma once

#include <QByteArray>
#include <QString>

// Reads a text file that a writer brings in, in the encoding its bytes are
// in: UTF-8 with or without a byte-order mark, UTF-16 with one (without
// one it is told apart from a binary file, and refused), and, for
// bytes that are not UTF-8, the encoding that ICU's charset detector names
// with confidence (GB18030 and GBK, Big5, Shift-JIS, EUC-KR, windows-1252
// among them). What cannot be read as text is refused with the reason; a
// text is never guessed into replacement characters.
class TextFileReader {
  public:
    enum class Refusal {
        none,
        // The file cannot be opened or read.
        unreadable,
        // It holds no text at all (nothing, or only a byte-order mark).
        empty,
        // Its bytes are no text in any encoding: NUL bytes, control
        // characters, or a byte-order mark that its bytes break.
        notText,
        // It is no UTF-8, and the detector names no encoding with confidence.
        unknownEncoding,
        // Text in UTF-16 without its byte-order mark: its units read as
        // text, but which byte of each comes first cannot be told with
        // confidence, and either order may read as text.
        unmarkedUtf16,
    };

    struct Result {
        QString text;
        // The encoding it was read as ("UTF-8", "UTF-16LE", "GB18030", ...);
        // empty when refused.
        QString encoding;
        Refusal refusal = Refusal::none;
        // The file system's reason when unreadable.
        QString error;

        bool isText() const { return refusal == Refusal::none; }
    };

    // The least confidence (of ICU's 0 to 100) at which a detected encoding
    // is taken.
    static constexpr int kLeastConfidence = 30;

    static Result read(const QString& path);
    static Result decode(const QByteArray& bytes);
};
