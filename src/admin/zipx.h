#pragma once

#include "progress.h"

#include <QString>
#include <atomic>
#include <stdexcept>

// The compressed backup file ".zipx": the length of the uncompressed file as 4
// bytes, unsigned little-endian, followed by one zlib stream (RFC 1950) of
// the whole file at the best compression. Nothing else: no name, no time.
// Files of 4 GiB or more cannot be stored.
//
// Both directions stream through small buffers, so neither holds the file
// in memory.
namespace Zipx {

// A file that could not be read, written, compressed or expanded.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// "a.Dat" gives "a.Dat.zipx".
QString compressedName(const QString& file);

// Writes `file` compressed to `target` (an owner-only file, replaced when it
// exists). Setting `*stop` makes it give up with Error. Throws Error; a
// failure leaves no `target`.
void compress(const QString& file, const QString& target, const std::atomic_bool* stop = nullptr);

// Expands the ".zipx" file `file` into `target` (an owner-only file, replaced
// when it exists). The stated length must be one the stream can give, the
// stream must give exactly that many bytes, end there and be the rest of the
// file; anything else (a truncated, damaged or lying file) is refused with
// Error and leaves no `target`.
void expand(const QString& file, const QString& target, Progress* progress = nullptr);

} // namespace Zipx
