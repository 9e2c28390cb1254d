#pragma once

#include <QString>

namespace painter {

// The file handed to the editor, opened for reading as the entry at its
// name: a link is never followed, and anything but a regular file (a named
// pipe, a folder, a device) is refused without being opened for long, so
// nothing put in place of the file is read or can block the window.
class TempFileEntry {
public:
    static TempFileEntry Open(const QString& path);

    TempFileEntry(TempFileEntry&& other) noexcept;
    TempFileEntry& operator=(TempFileEntry&&) = delete;
    TempFileEntry(const TempFileEntry&) = delete;
    TempFileEntry& operator=(const TempFileEntry&) = delete;
    ~TempFileEntry();

    bool IsOpen() const { return descriptor_ >= 0; }
    int Descriptor() const { return descriptor_; }
    // Nothing is at the name.
    bool Gone() const { return gone_; }
    // Why it was not opened, for the user; empty when open.
    const QString& Refusal() const { return refusal_; }
    // A name that reaches exactly the file opened here, for readers that
    // open by name: whatever is put at the file's own name meanwhile, this
    // one still leads to the file that was checked.
    QString NameOfOpenedFile() const;

private:
    TempFileEntry() = default;

    int descriptor_ = -1;
    bool gone_ = false;
    QString refusal_;
};

}  // namespace painter
