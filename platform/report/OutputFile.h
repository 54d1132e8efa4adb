#pragma once
// A file written beside its target and put in the target's place only once it is complete
// (QSaveFile), so a full disk or a killed run leaves the old file as it was. It also
// catches what QSaveFile lets through: a write that fails when the last buffered bytes go
// out on commit, and a short write. Errors raise plat::Exception naming the file.
#include <QSaveFile>

namespace plat::report {

class OutputFile : public QSaveFile {
public:
    using QSaveFile::QSaveFile;

    void openOrRaise();
    // Raises when a write has failed so far (for writers that do not check what a write
    // returns).
    void raiseIfFailed() const;
    // Writes out what is buffered, then puts the file in the target's place.
    void commitOrRaise();

protected:
    qint64 writeData(const char* data, qint64 len) override;

private:
    [[noreturn]] void raise(const QString& reason) const;
    void note(int error);
    QString m_reason; // of the first failed write
};

} // namespace plat::report
