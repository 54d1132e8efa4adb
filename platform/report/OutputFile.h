#pragma once
// The one way an output file is written. A regular file (or none yet) is written to a
// temporary file in the target's folder, unnamed where the file system allows it, and put
// in the target's place only once whole: every write, flush, fsync and close is checked,
// and on any failure (or a run stopped) the old file stays as it was. A symbolic link
// keeps being a link: the file it points to is the one replaced. A FIFO, a character
// device or "-" (standard output) is written in place and never replaced. Errors raise
// plat::Exception naming the file; a full disk (or a used-up quota) says so and names the
// file system's mount point.
//
// Permissions: a new file gets 0666 less the process's umask, as any file the user creates;
// a replaced file keeps the permission bits it had, so a file someone made private stays
// private.
#include <QIODevice>
#include <QString>
#include <functional>

// OutputFolder is declared beside it, for the callers that name both through this header.
#include "platform/report/OutputFolder.h"

namespace plat::report {

class OutputFile : public QIODevice {
public:
    // The name that stands for standard output.
    static constexpr const char* StandardOutput = "-";

    explicit OutputFile(const QString& fileName);
    // Uncommitted, the temporary file goes and the target is left as it was.
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const QString& fileName() const { return m_fileName; }
    // True once the target is written in place (a FIFO, a device, standard output).
    bool writesInPlace() const { return m_inPlace; }

    void openOrRaise();
    // Raises when a write has failed so far (for writers that do not check what a write
    // returns).
    void raiseIfFailed() const;
    // Writes out what is buffered, makes it durable, then puts the file in the target's
    // place.
    void commitOrRaise();

    // Called (process-wide) right before a finished file takes its target's place; it raises
    // to stop that, e.g. when the run has been interrupted. Empty: nothing is asked.
    static void setCommitGuard(std::function<void()> guard);
    // Asks the commit guard, if one is set (it raises what it raises): for OutputFolder, whose
    // folder takes its place under the same rule.
    static void checkCommitGuard();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 len) override;

private:
    [[noreturn]] void raise(const QString& reason) const;
    [[noreturn]] void raiseError(int error) const;
    QString reasonOf(int error) const;
    void note(int error);
    void writeOut();
    void openInPlace(const QByteArray& path, bool standardOutput);
    void openTemporary(const QByteArray& folder, int oldMode);
    void discard();

    QString m_fileName;
    QByteArray m_target; // the file replaced: symbolic links followed
    QByteArray m_temp;   // a named temporary file, when the file system has no unnamed ones
    int m_fd = -1;
    bool m_inPlace = false;
    bool m_ownsFd = true;
    bool m_committed = false;
    QByteArray m_buffer;
    QString m_reason; // of the first failure
};

} // namespace plat::report
